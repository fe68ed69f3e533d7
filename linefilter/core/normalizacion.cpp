#include "normalizacion.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "enteros.h"

namespace {

uint16_t bajos16(int64_t v) { return static_cast<uint16_t>(static_cast<uint64_t>(v)); }

}  // namespace

void minMaxImagen(const uint16_t* imagen, const Dimensiones& dims, int& maximo, int& minimo) {
  maximo = 0;
  minimo = 65535;
  const std::size_t n = numMuestras(dims);
  for (std::size_t i = 0; i < n; ++i) {
    if (imagen[i] > maximo) maximo = imagen[i];
    if (imagen[i] < minimo) minimo = imagen[i];
  }
}

Histograma histograma(const uint16_t* imagen, const Dimensiones& dims) {
  int maximo = 0;
  int minimo = 0;
  minMaxImagen(imagen, dims, maximo, minimo);
  Histograma h;
  h.nBins = maximo + 1;
  h.valores.resize(h.nBins);
  h.cuentas.assign(h.nBins, 0);
  for (int b = 0; b < h.nBins; ++b) h.valores[b] = b;
  const std::size_t n = numMuestras(dims);
  for (std::size_t i = 0; i < n; ++i) ++h.cuentas[imagen[i]];
  return h;
}

void normalizaCDF(const Registro& registro, uint16_t* imagen, const Dimensiones& dims, int salidaMin, int salidaMax,
                  int porcentaje) {
  const std::size_t n = numMuestras(dims);
  const Histograma h = histograma(imagen, dims);
  // 64-bit so that a large image times the percentage cannot overflow.
  const int64_t umbral = static_cast<int64_t>(n) * porcentaje / 100;

  int bajo = salidaMax;
  int64_t suma = 0;
  for (int b = 0; b < h.nBins; ++b) {
    suma += h.cuentas[b];
    if (suma > umbral) {
      bajo = h.valores[b];
      break;
    }
  }
  registro.salida << "MIN CDF: " << bajo << std::endl;

  // Bin 0 stays out of the upper cut: a mostly black image keeps its scale.
  int alto = salidaMax;
  suma = 0;
  for (int b = h.nBins - 1; b >= 1; --b) {
    suma += h.cuentas[b];
    if (suma > umbral) {
      alto = h.valores[b];
      break;
    }
  }
  registro.salida << "MAX CDF: " << alto << std::endl;

  const float escala = static_cast<float>(int64_t{salidaMax} - salidaMin) /
                       static_cast<float>(int64_t{alto} - bajo);
  const float base = static_cast<float>(salidaMin);
  // Every sample lies in the histogram's bins: each value is mapped once,
  // and the slice read through the table.
  std::vector<uint16_t> tabla(static_cast<std::size_t>(h.nBins));
  for (int v = 0; v < h.nBins; ++v) {
    if (v < bajo)
      tabla[static_cast<std::size_t>(v)] = bajos16(salidaMin);
    else if (v <= alto)
      // A NaN (a uniform image's 0 times its infinite scale) truncates to
      // INT32_MIN, whose low 16 bits are 0.
      tabla[static_cast<std::size_t>(v)] = bajos16(truncaEntero32(static_cast<float>(v - bajo) * escala + base));
    else
      tabla[static_cast<std::size_t>(v)] = bajos16(salidaMax);
  }
  for (std::size_t i = 0; i < n; ++i) imagen[i] = tabla[imagen[i]];
}

void umbralizacion(const Registro& registro, uint16_t* imagen, const Dimensiones& dims, int th) {
  int maximo = 0;
  int minimo = 0;
  minMaxImagen(imagen, dims, maximo, minimo);
  registro.salida << "MAX MIN " << maximo << " " << minimo << std::endl;
  const std::size_t n = numMuestras(dims);
  for (std::size_t i = 0; i < n; ++i)
    imagen[i] = static_cast<uint16_t>(imagen[i] > th ? maximo : minimo);
}
