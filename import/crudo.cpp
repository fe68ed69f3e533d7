/*
 * Implements the raw readers' shared helpers: a check that refuses a claimed sample size beyond
 * what the files could credibly fill, a chunked read that stops at a short count, an opener giving
 * null when the size is unknown, and batching of a file list's warnings.
 */
#include "crudo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "errores.h"

void compruebaReserva(const std::string& ruta, uint64_t bytesMemoria, uint64_t bytesFicheros,
                      const std::string& que, const std::string& conclusion) {
  if (bytesMemoria > rellenoCreible(bytesFicheros))
    throw ErrorLectura(ruta, que + " would take " +
                                 (bytesMemoria == std::numeric_limits<uint64_t>::max()
                                      ? std::string("more bytes than can be counted")
                                      : std::to_string(bytesMemoria) + " bytes") +
                                 " but the files hold only " + std::to_string(bytesFicheros) +
                                 " bytes: " + conclusion);
}

uint64_t leeHasta(std::FILE* f, char* destino, uint64_t bytes) {
  uint64_t total = 0;
  while (total < bytes) {
    // Requests at most 2^30 bytes at a time so the cast to size_t cannot truncate; 3 GiB takes
    // three freads.
    const std::size_t pedido = static_cast<std::size_t>(std::min<uint64_t>(bytes - total, uint64_t{1} << 30));
    const std::size_t n = std::fread(destino + total, 1, pedido, f);
    total += n;
    if (n < pedido) break;
  }
  return total;
}

FicheroAbierto abreBinario(const std::string& ruta, int64_t& tamano) {
  tamano = tamanoFichero(ruta);
  // A negative size skips fopen, leaving a null pointer that unique_ptr never passes to fclose.
  return FicheroAbierto(tamano < 0 ? nullptr : std::fopen(ruta.c_str(), "rb"), &std::fclose);
}

void AvisosLectura::entrega() {
  constexpr std::size_t kUnoAUno = 3;
  const std::size_t n = avisos_.size();
  // Four warnings are all shown singly; five give three singly plus one line saying "and 2 more".
  const std::size_t sueltos = n > kUnoAUno + 1 ? kUnoAUno : n;
  for (std::size_t i = 0; i < sueltos; ++i) o_.aviso(avisos_[i].first, avisos_[i].second);
  if (sueltos < n)
    o_.aviso(avisos_[sueltos].first,
             "and " + std::to_string(n - sueltos) +
                 " more files of the list were not read whole (this one the first of them: " +
                 avisos_[sueltos].second + ")");
  avisos_.clear();
}
