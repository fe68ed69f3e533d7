#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "lectura_comun.h"
#include "observador.h"

// What the raw acquisition readers (XDAS, flat panel, PelixOld, His) share:
// opening and reading their files, the warnings of a list of files, and the
// check that keeps a corrupt header from claiming memory the files could
// never fill.

// Refuses (ErrorLectura on `ruta`) a volume whose samples would take
// `bytesMemoria` while the files hold only `bytesFicheros`: a short file is
// read as far as it goes with the rest 0, but a claim beyond rellenoCreible of
// the files is a corrupt header. `que` names the claim in the message.
void compruebaReserva(const std::string& ruta, uint64_t bytesMemoria, uint64_t bytesFicheros,
                      const std::string& que, const std::string& conclusion = "the header is corrupt");

// An open file, closed however the read ends.
using FicheroAbierto = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
// Opens a regular file for reading and gives its size; null when it cannot.
FicheroAbierto abreBinario(const std::string& ruta, int64_t& tamano);

// Reads up to `bytes` bytes at the current position; returns how many came.
uint64_t leeHasta(std::FILE* f, char* destino, uint64_t bytes);

// The warnings of a read of many files, given to the observer when the read
// is done: the first few one by one, the rest as one line, so that a list of
// a hundred short files does not raise a hundred message boxes.
class AvisosLectura {
 public:
  explicit AvisosLectura(ObservadorLectura& o) : o_(o) {}
  void anade(const std::string& ruta, const std::string& texto) { avisos_.emplace_back(ruta, texto); }
  void entrega();

 private:
  ObservadorLectura& o_;
  std::vector<std::pair<std::string, std::string>> avisos_;
};
