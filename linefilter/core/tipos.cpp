/*
 * Parameter reading and image conversions for the core: text to int with stoi's exceptions, a
 * lookup that gives empty text when the key is absent, a flat-to-rows copy, and a double-to-16-bit
 * conversion kept clear of undefined casts.
 */
#include "tipos.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>

int aEntero(const std::string& texto) {
  const char* inicio = texto.c_str();
  char* fin = nullptr;
  // errno is cleared first, so ERANGE afterwards can only come from this call.
  errno = 0;
  const long v = std::strtol(inicio, &fin, 10);
  if (fin == inicio) throw std::invalid_argument("invalid stoi argument");
  // The int bounds matter where long is wider than int.
  if (errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    throw std::out_of_range("stoi argument out of range");
  return static_cast<int>(v);
}

std::string parametro(const MapaParametros& mapa, const std::string& clave) {
  auto it = mapa.find(clave);
  return it == mapa.end() ? std::string() : it->second;
}

Filas<uint16_t> aFilas(const uint16_t* imagen, const Dimensiones& dims) {
  const std::size_t n0 = dims.dim0 > 0 ? static_cast<std::size_t>(dims.dim0) : 0;
  const std::size_t n1 = dims.dim1 > 0 ? static_cast<std::size_t>(dims.dim1) : 0;
  Filas<uint16_t> filas(n0);
  // Row i copies the dim1 samples from i*dim1; a non-positive extent gives no rows or empty ones.
  for (std::size_t i = 0; i < n0; ++i) filas[i].assign(imagen + i * n1, imagen + (i + 1) * n1);
  return filas;
}

uint16_t dobleAU16(double v) {
  // NaN and values beyond the 64-bit range would be undefined to convert;
  // they give what the hardware gives, 0 in the low bits.
  if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
  return static_cast<uint16_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}
