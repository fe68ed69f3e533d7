#pragma once

#include <cstdint>
#include <string>

#include <QString>

// What every reader takes of a file before its format: the path as the C
// libraries open it, its size, little-endian numbers, and how much memory a
// header's claim may take beside the bytes the file really holds.

// A chosen path in the local 8-bit encoding, as the C libraries take it.
std::string rutaLocal(const QString& ruta);

// Size of a regular file in bytes; -1 when it does not exist, is a folder or
// its size cannot be asked.
int64_t tamanoFichero(const std::string& ruta);
// The same, 0 where tamanoFichero gives -1.
uint64_t bytesFichero(const std::string& ruta);

double dobleLE(const unsigned char* b);
uint16_t palabraLE(const unsigned char* b);

// a * b, or UINT64_MAX when the product does not fit.
uint64_t productoSaturado(uint64_t a, uint64_t b);

// A copy cut short is read as far as it goes and the rest is 0, but a header
// that claims far more than the file holds is corrupt: the claim may take
// kFactorRelleno times the bytes present, or kRellenoMinimo for a file of a
// few bytes. Files are written whole, so a cut copy that still holds a
// sixteenth of its claim is worth showing; below that it would be a volume
// of zeros, and a few corrupt bytes must not claim gigabytes.
constexpr uint64_t kFactorRelleno = 16;
constexpr uint64_t kRellenoMinimo = uint64_t{16} << 20;
uint64_t rellenoCreible(uint64_t presentes);

// Compressed data may decode to kFactorCompresion times its bytes (beyond
// what lossless coding of real images reaches), or to kDescompresionMinima
// whatever its size: a blank frame of a few bytes decodes to megabytes.
constexpr uint64_t kFactorCompresion = 1024;
constexpr uint64_t kDescompresionMinima = uint64_t{256} << 20;
uint64_t descompresionCreible(uint64_t comprimidos);
