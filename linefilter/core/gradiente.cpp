#include "gradiente.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>

#include "difusion.h"
#include "paralelo.h"

namespace {

// Guards against a rows form that does not hold the extents it comes with.
void compruebaFilas(const auto& forma, std::size_t filas, std::size_t columnas) {
  if (forma.size() < filas) throw std::invalid_argument("rows form shorter than its extents");
  for (std::size_t i = 0; i < filas; ++i)
    if (forma[i].size() < columnas) throw std::invalid_argument("row shorter than its extents");
}

std::size_t extension(int d) { return d > 0 ? static_cast<std::size_t>(d) : 0; }

// Added to both divisors so that a deviation of 0 gives a one-hot kernel
// instead of dividing by 0.
constexpr double kEpsilon = 2.2204e-16;

}  // namespace

Filas<uint16_t> aFilas(const uint16_t* imagen, const Dimensiones& dims) {
  const std::size_t n0 = extension(dims.dim0);
  const std::size_t n1 = extension(dims.dim1);
  Filas<uint16_t> filas(n0);
  for (std::size_t i = 0; i < n0; ++i) filas[i].assign(imagen + i * n1, imagen + (i + 1) * n1);
  return filas;
}

Filas<double> nucleoGaussiano(int w, double sigma) {
  Filas<double> g = nuevasFilas<double>(w, w);
  if (w <= 0) return g;
  const int medio = (w - 1) / 2;
  const double denominador = sigma * 2 * sigma + kEpsilon;
  double suma = 0.0;
  for (int a = 0; a < w; ++a) {
    const int ca = a - medio;
    for (int b = 0; b < w; ++b) {
      const int cb = b - medio;
      g[a][b] = std::exp(-static_cast<double>(cb * cb + ca * ca) / denominador);
      suma += g[a][b];
    }
  }
  const double total = suma + kEpsilon;
  for (auto& fila : g)
    for (double& v : fila) v /= total;
  return g;
}

Filas<uint16_t> rellenaReplicando(const Filas<uint16_t>& filas, const Dimensiones& dims, int r) {
  const long p0 = std::max(0L, long{dims.dim0} + 2L * r);
  const long p1 = std::max(0L, long{dims.dim1} + 2L * r);
  Filas<uint16_t> p = nuevasFilas<uint16_t>(static_cast<int>(p0), static_cast<int>(p1));
  if (dims.dim0 <= 0 || dims.dim1 <= 0) return p;
  compruebaFilas(filas, extension(dims.dim0), extension(dims.dim1));
  for (long i = 0; i < p0; ++i) {
    const auto& origen = filas[std::clamp(i - r, 0L, long{dims.dim0} - 1)];
    for (long j = 0; j < p1; ++j) p[i][j] = origen[std::clamp(j - r, 0L, long{dims.dim1} - 1)];
  }
  return p;
}

Filas<double> gradienteMagnitud(const Filas<double>& a, const Dimensiones& dims) {
  const std::size_t n0 = extension(dims.dim0);
  const std::size_t n1 = extension(dims.dim1);
  compruebaFilas(a, n0, n1);
  Filas<double> resultado = nuevasFilas<double>(dims.dim0, dims.dim1);
  // One-sided at the two ends; a single sample along an index has no
  // neighbour to differ from, so its difference is 0.
  auto diferencia = [](std::size_t k, std::size_t n, auto valor) -> double {
    if (n < 2) return 0.0;
    if (k == 0) return valor(1) - valor(0);
    if (k == n - 1) return valor(n - 1) - valor(n - 2);
    return (valor(k + 1) - valor(k - 1)) * 0.5;
  };
  for (std::size_t i = 0; i < n0; ++i) {
    for (std::size_t j = 0; j < n1; ++j) {
      const double gj = diferencia(j, n1, [&](std::size_t q) { return a[i][q]; });
      const double gi = diferencia(i, n0, [&](std::size_t p) { return a[p][j]; });
      resultado[i][j] = std::sqrt(gj * gj + gi * gi);
    }
  }
  return resultado;
}

Filas<double> filtroGradiente(const Filas<uint16_t>& filas, const Dimensiones& dims, int w, int s) {
  const Filas<double> k = nucleoGaussiano(w, static_cast<double>(s));
  const int r = w - (w + 1) / 2;
  const Filas<uint16_t> p = rellenaReplicando(filas, dims, r);

  const std::size_t n0 = extension(dims.dim0);
  const std::size_t n1 = extension(dims.dim1);
  Filas<double> suavizada = nuevasFilas<double>(dims.dim0, dims.dim1);
  if (w > 0) {
    // The window of output (x, y) starts r samples before it, at P[x][y]:
    // centred for odd w, one sample toward the lower indices for even w.
    for (std::size_t x = 0; x < n0; ++x) {
      for (std::size_t y = 0; y < n1; ++y) {
        double acumulado = 0.0;
        for (int a = 0; a < w; ++a) {
          const auto& fila = p[x + a];
          for (int b = 0; b < w; ++b)
            acumulado += static_cast<double>(fila[y + b]) * k[a][b];
        }
        suavizada[x][y] = acumulado;
      }
    }
  }
  return gradienteMagnitud(suavizada, dims);
}

namespace {

// suma[y] += desde[y] * peso, in the widest lanes the machine has: the
// same operations on every value whatever the lanes.
[[gnu::target_clones("avx512f", "avx2", "default")]] void acumula(double* suma, const double* desde, double peso,
                                                                  std::size_t n) {
  for (std::size_t y = 0; y < n; ++y) suma[y] += desde[y] * peso;
}

// The n samples of origen (a row of n1) from r before it on, the nearest
// one repeated where that lies outside the row: r first ones, then the row
// as it is, in lanes, then the last ones.
[[gnu::target_clones("avx512f", "avx2", "default")]] void rellena(const uint16_t* origen, double* destino,
                                                                   std::size_t n1, std::size_t r, std::size_t n) {
  std::size_t t = 0;
  for (; t < n && t < r; ++t) destino[t] = origen[0];
  const std::size_t dentro = std::min(n, r + n1);
  for (; t < dentro; ++t) destino[t] = origen[t - r];
  for (; t < n; ++t) destino[t] = origen[n1 - 1];
}

// Row x of the magnitudes from the smoothed rows either side (menos, mas)
// and its own (actual), n1 samples: one-sided at the row's ends, 0 along a
// row of one. The magnitude of differences of values in [0, 65535] is below 2^17, so
// truncating it to 32 bits keeps the low 16 bits dobleAU16 keeps, and lets
// the lanes convert it.
[[gnu::target_clones("avx512f", "avx2", "default")]] void magnitudes(const double* menos, const double* actual,
                                                                     const double* mas, double factor, std::size_t n1,
                                                                     uint16_t* fila) {
  const auto magnitud = [](double gi, double gj) {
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
  const std::size_t n0 = extension(dims.dim0);
  const std::size_t n1 = extension(dims.dim1);
  if (n0 == 0 || n1 == 0) return;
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

std::vector<uint16_t> gradienteAU16Referencia(const uint16_t* entrada, const Dimensiones& dims, int w, int s) {
  std::vector<uint16_t> salida;
  for (const std::vector<double>& fila : filtroGradiente(aFilas(entrada, dims), dims, w, s))
    for (double g : fila) salida.push_back(dobleAU16(g));
  return salida;
}
