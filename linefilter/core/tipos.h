#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Extents of the one 2-D image every filter works on: the sample at outer
// index i (< dim0) and inner index j (< dim1) lies at i*dim1 + j.
struct Dimensiones {
  int dim0 = 0;
  int dim1 = 0;
};

// How many samples the extents hold; a negative or zero extent holds none.
inline std::size_t numMuestras(const Dimensiones& d) {
  if (d.dim0 <= 0 || d.dim1 <= 0) return 0;
  return static_cast<std::size_t>(d.dim0) * static_cast<std::size_t>(d.dim1);
}

// Pi as the detector and its statistics take it, and the detector's full
// turn, written as its angles are.
inline constexpr double kPi = 3.1415926536;
inline constexpr double kDosPi = 6.2831853072;

// The run's parameters. A key's presence switches a stage on; inserting a key
// that is present keeps the present value.
using MapaParametros = std::unordered_map<std::string, std::string>;

// A parameter as the standard text-to-int conversion reads it (base 10,
// leading blanks and sign, trailing text ignored). Throws std::invalid_argument
// "invalid stoi argument" or std::out_of_range "stoi argument out of range".
int aEntero(const std::string& texto);

// The value under a key; an absent key reads as the empty text.
std::string parametro(const MapaParametros& mapa, const std::string& clave);

// Counts per bin: the image histograms of the stretch, and the length and
// angle histograms of the result files.
struct Histograma {
  int nBins = 0;
  std::vector<int> valores;
  std::vector<int> cuentas;
};

// Rows form of an image: element [i][j] is sample (i, j); the row count is
// dim0 and the row length dim1.
template <class T>
using Filas = std::vector<std::vector<T>>;

// A copy of a flat image in rows form.
Filas<uint16_t> aFilas(const uint16_t* imagen, const Dimensiones& dims);

// A rows form of the given size, every element 0. A negative size counts as 0.
template <class T>
Filas<T> nuevasFilas(int filas, int columnas) {
  const std::size_t nf = filas > 0 ? static_cast<std::size_t>(filas) : 0;
  const std::size_t nc = columnas > 0 ? static_cast<std::size_t>(columnas) : 0;
  return Filas<T>(nf, std::vector<T>(nc));
}

// A value truncated toward zero to 64 bits, keeping the low 16: negative
// values wrap, NaN and values beyond the 64-bit range give 0.
uint16_t dobleAU16(double v);
