/*
 * Small helpers shared by the readers: paths in the local 8-bit encoding, file sizes that report
 * failure as -1 or 0, little-endian decoding of words and doubles regardless of host byte order,
 * and saturating bounds on how many bytes padding or decompression can credibly yield.
 */
#include "lectura_comun.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

std::string rutaLocal(const QString& ruta) { return ruta.toLocal8Bit().toStdString(); }

int64_t tamanoFichero(const std::string& ruta) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ruta, ec)) return -1;
  const auto n = std::filesystem::file_size(ruta, ec);
  // A size too large for int64_t is treated like a failure.
  if (ec || n > static_cast<uintmax_t>(std::numeric_limits<int64_t>::max())) return -1;
  return static_cast<int64_t>(n);
}

uint64_t bytesFichero(const std::string& ruta) {
  const int64_t n = tamanoFichero(ruta);
  return n < 0 ? 0 : static_cast<uint64_t>(n);
}

double dobleLE(const unsigned char* b) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

uint16_t palabraLE(const unsigned char* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }

uint64_t productoSaturado(uint64_t a, uint64_t b) {
  // When a * b would overflow, the result saturates at the maximum; a zero factor gives 0.
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::numeric_limits<uint64_t>::max();
  return a * b;
}

uint64_t rellenoCreible(uint64_t presentes) {
  return std::max(productoSaturado(kFactorRelleno, presentes), kRellenoMinimo);
}

uint64_t descompresionCreible(uint64_t comprimidos) {
  return std::max(productoSaturado(kFactorCompresion, comprimidos), kDescompresionMinima);
}
