#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A deflated data set (transfer syntax 1.2.840.10008.1.2.1.99) cannot be read
// on demand: the toolkit reads every value of it at once, into a buffer of its
// declared length, whatever the file holds. Such a file is inflated first, as
// the bare explicit VR little endian data set it stands for, into a file of
// its own, so that the toolkit reads it from a file whose end it can see.

// Where the deflated data set of a file starts; nothing when the file is not
// deflated (or holds no meta header that says so).
std::optional<uint64_t> inicioDeflado(const std::string& fichero);

// Inflates the data set from `inicio` into `destino`, at most `limite` bytes.
// Throws ErrorLectura naming `fichero` when the stream is damaged or inflates
// beyond `limite`; a stream that ends early gives what it holds.
void desinflaDicom(const std::string& fichero, uint64_t inicio, const std::string& destino, uint64_t limite);
