#include "gradiente.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "cpu.h"
#include "paralelo.h"

// The gradient's fast reading: the flat image a few rows at a time, over
// bands of rows side by side, each loop in the widest lanes the machine
// has. It gives the plain reading's samples (gradiente.cpp) on every image.

namespace {

// suma[y] += desde[y] * peso, in the widest lanes in use: the same
// operations on every value whatever the lanes.
void acumula(double* suma, const double* desde, double peso, std::size_t n) {
  segunCarriles([=]() __attribute__((always_inline)) {
    for (std::size_t y = 0; y < n; ++y) suma[y] += desde[y] * peso;
  });
}

// The n samples of origen (a row of n1) from r before it on, the nearest
// one repeated where that lies outside the row: r first ones, then the row
// as it is, in lanes, then the last ones.
void rellena(const uint16_t* origen, double* destino, std::size_t n1, std::size_t r, std::size_t n) {
  segunCarriles([=]() __attribute__((always_inline)) {
    std::size_t t = 0;
    for (; t < n && t < r; ++t) destino[t] = origen[0];
    const std::size_t dentro = std::min(n, r + n1);
    for (; t < dentro; ++t) destino[t] = origen[t - r];
    for (; t < n; ++t) destino[t] = origen[n1 - 1];
  });
}

// Row x of the magnitudes from the smoothed rows either side (menos, mas)
// and its own (actual), n1 samples: one-sided at the row's ends, 0 along a
// row of one. The magnitude of differences of values in [0, 65535] is below 2^17, so
// truncating it to 32 bits keeps the low 16 bits dobleAU16 keeps, and lets
// the lanes convert it.
void magnitudes(const double* menos, const double* actual, const double* mas, double factor, std::size_t n1,
                uint16_t* fila) {
  segunCarriles([=]() __attribute__((always_inline)) {
    const auto magnitud = [](double gi, double gj) __attribute__((always_inline)) {
      return static_cast<uint16_t>(static_cast<int32_t>(std::sqrt(gj * gj + gi * gi)));
    };
    if (n1 == 1) {
      fila[0] = magnitud((mas[0] - menos[0]) * factor, 0.0);
      return;
    }
    fila[0] = magnitud((mas[0] - menos[0]) * factor, actual[1] - actual[0]);
    for (std::size_t y = 1; y + 1 < n1; ++y)
      fila[y] = magnitud((mas[y] - menos[y]) * factor, (actual[y + 1] - actual[y - 1]) * 0.5);
    fila[n1 - 1] = magnitud((mas[n1 - 1] - menos[n1 - 1]) * factor, actual[n1 - 1] - actual[n1 - 2]);
  });
}

// The smoothed rows of a flat image, one at a time: row x of the sums
// filtroGradiente makes, each added up in its order (kernel rows a, and in
// each the columns b) from 0.
class Suavizado {
 public:
  Suavizado(const uint16_t* entrada, std::size_t n0, std::size_t n1, int w, double s)
      : entrada_(entrada), n0_(n0), n1_(n1), w_(static_cast<std::size_t>(w)), r_(w - (w + 1) / 2),
        relleno_(n1 + w_), pesos_(w_ * w_) {
    const Filas<double> k = nucleoGaussiano(w, s);
    for (std::size_t a = 0; a < w_; ++a)
      for (std::size_t b = 0; b < w_; ++b) pesos_[a * w_ + b] = k[a][b];
  }

  void fila(std::size_t x, double* suma) {
    std::fill_n(suma, n1_, 0.0);
    for (std::size_t a = 0; a < w_; ++a) {
      // Row x + a of the framed image: the nearest row and column repeated.
      const long i = std::clamp(static_cast<long>(x + a) - r_, 0L, static_cast<long>(n0_) - 1);
      const uint16_t* origen = entrada_ + static_cast<std::size_t>(i) * n1_;
      rellena(origen, relleno_.data(), n1_, static_cast<std::size_t>(r_), w_ + n1_ - 1);
      for (std::size_t b = 0; b < w_; ++b) acumula(suma, relleno_.data() + b, pesos_[a * w_ + b], n1_);
    }
  }

 private:
  const uint16_t* entrada_;
  std::size_t n0_, n1_, w_;
  long r_;
  std::vector<double> relleno_;
  std::vector<double> pesos_;
};

}  // namespace

void gradienteAU16(const uint16_t* entrada, const Dimensiones& dims, int w, int s, uint16_t* salida) {
  if (numMuestras(dims) == 0) return;
  const std::size_t n0 = static_cast<std::size_t>(dims.dim0);
  const std::size_t n1 = static_cast<std::size_t>(dims.dim1);
  if (w <= 0) {
    // Nothing is smoothed into the sums, so every difference is 0.
    std::fill_n(salida, n0 * n1, dobleAU16(0.0));
    return;
  }
  // Each band reads its rows and the one on either side from the input, so
  // the output may only be written once every band has read what it needs:
  // each band first fills its rows of a slice of its own (touching their
  // pages on its own core), then, at the next step, copies them out.
  const auto resultado = std::make_unique_for_overwrite<uint16_t[]>(n0 * n1);
  enBandasPorPasos(n0, n1, 2, [&](std::size_t desde, std::size_t hasta, int paso) {
    if (desde >= hasta) return;
    if (paso == 1) {
      std::copy(&resultado[desde * n1], &resultado[hasta * n1], salida + desde * n1);
      return;
    }
    Suavizado suavizado(entrada, n0, n1, w, static_cast<double>(s));
    // The smoothed rows x - 1, x and x + 1 for output row x, where they exist.
    std::vector<double> antes(n1), actual(n1), despues(n1);
    if (desde > 0) suavizado.fila(desde - 1, antes.data());
    suavizado.fila(desde, actual.data());
    for (std::size_t x = desde; x < hasta; ++x) {
      if (x + 1 < n0) suavizado.fila(x + 1, despues.data());
      // One-sided at the two ends; along an extent of 1 the row is its own
      // neighbour, and the difference 0. The factor is exact: x * 1.0 is x.
      const double* mas = x + 1 < n0 ? despues.data() : actual.data();
      const double* menos = x > 0 ? antes.data() : actual.data();
      const bool centrada = x > 0 && x + 1 < n0;
      magnitudes(menos, actual.data(), mas, centrada ? 0.5 : 1.0, n1, &resultado[x * n1]);
      std::swap(antes, actual);
      std::swap(actual, despues);
    }
  });
}

