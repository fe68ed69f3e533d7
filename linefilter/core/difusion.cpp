#include "difusion.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "cociente.h"
#include "exponencial.h"
#include "paralelo.h"

namespace {

std::size_t numMuestras(const Dimensiones& d) {
  if (d.dim0 <= 0 || d.dim1 <= 0) return 0;
  return static_cast<std::size_t>(d.dim0) * static_cast<std::size_t>(d.dim1);
}

constexpr int kDirecciones = 8;

// Difference kernels in the order N, S, W, E, NE, SE, SW, NW: -1 at the
// centre, +1 at the neighbour ([a][b], a along the outer index).
const std::array<Filas<float>, kDirecciones>& nucleosDiferencia() {
  static const std::array<Filas<float>, kDirecciones> nucleos = [] {
    constexpr int vecino[kDirecciones][2] = {{0, 1}, {2, 1}, {1, 0}, {1, 2},
                                             {0, 2}, {2, 2}, {2, 0}, {0, 0}};
    std::array<Filas<float>, kDirecciones> k;
    for (int d = 0; d < kDirecciones; ++d) {
      k[d] = nuevasFilas<float>(3, 3);
      k[d][1][1] = -1.0f;
      k[d][vecino[d][0]][vecino[d][1]] = 1.0f;
    }
    return k;
  }();
  return nucleos;
}

// 1/(paso*paso) as an integer quotient; a step of 0 has no meaning as a grid
// spacing and weighs nothing instead of dividing by zero.
float pesoEje(int paso) {
  const int64_t cuadrado = int64_t{paso} * paso;
  return cuadrado == 0 ? 0.0f : static_cast<float>(1 / cuadrado);
}

}  // namespace

std::vector<float> correlacionEnmascarada(const float* imagen, const Dimensiones& dims,
                                          const Filas<float>& nucleo, int k) {
  if (k < 0 || nucleo.size() < static_cast<std::size_t>(k))
    throw std::invalid_argument("kernel smaller than its size");
  for (int a = 0; a < k; ++a)
    if (nucleo[a].size() < static_cast<std::size_t>(k))
      throw std::invalid_argument("kernel smaller than its size");

  const std::size_t n = numMuestras(dims);
  std::vector<float> salida(n);
  if (n == 0) return salida;

  const std::size_t n0 = static_cast<std::size_t>(dims.dim0);
  const std::size_t n1 = static_cast<std::size_t>(dims.dim1);
  const std::size_t r = static_cast<std::size_t>(k / 2);
  const std::size_t ancho = n1 + 2 * r;
  // The frame of -1 is never counted, so a window at the border averages over
  // the samples inside the image only.
  std::vector<float> p((n0 + 2 * r) * ancho, -1.0f);
  for (std::size_t i = 0; i < n0; ++i)
    for (std::size_t j = 0; j < n1; ++j) p[(i + r) * ancho + j + r] = imagen[i * n1 + j];

  for (std::size_t i = 0; i < n0; ++i) {
    for (std::size_t j = 0; j < n1; ++j) {
      float suma = 0.0f;
      int cuenta = 0;
      for (int a = 0; a < k; ++a) {
        const float* fila = &p[(i + a) * ancho + j];
        for (int b = 0; b < k; ++b) {
          const float v = fila[b];
          // Zero, the frame and NaN all fail this test.
          if (v > 0.0f) {
            suma += v * nucleo[a][b];
            ++cuenta;
          }
        }
      }
      salida[i * n1 + j] = suma / static_cast<float>(cuenta);
    }
  }
  return salida;
}

std::vector<float> sumaPonderada8(int dx, int dy, double dd, const Dimensiones& dims,
                                  const float* fN, const float* fS, const float* fW,
                                  const float* fE, const float* fNE, const float* fSE,
                                  const float* fSW, const float* fNW) {
  const float wy = pesoEje(dy);
  const float wx = pesoEje(dx);
  const float wd = static_cast<float>(1.0 / (dd * dd));
  const std::size_t n = numMuestras(dims);
  std::vector<float> s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = wy * fN[i] + wy * fS[i] + wx * fW[i] + wx * fE[i] + wd * fNE[i] + wd * fSE[i] +
           wd * fSW[i] + wd * fNW[i];
  return s;
}

namespace {

// The run's opening lines; false for an option without a conduction, which
// leaves the image as it is.
bool anunciaDifusion(int iteraciones, int opcion, int kappa, double delta_t) {
  std::cout << "Anisotropico devuelve float" << std::endl;
  std::cout << "iteraciones " << iteraciones << std::endl;
  std::cout << "opcion " << opcion << std::endl;
  std::cout << "kappa " << kappa << std::endl;
  std::cout << "delta_t " << delta_t << std::endl;
  if (opcion == 1 || opcion == 2) return true;
  std::cerr << "difusionAnisotropica: conduction option " << opcion
            << " unknown, image left unsmoothed" << std::endl;
  return false;
}

// The conduction of one difference, as both readings compute it.
inline float conduccion(float gradiente, float kappaF, int opcion) {
  const float t = gradiente / kappaF;
  const float q = t * t;
  return opcion == 1 ? static_cast<float>(std::exp(-static_cast<double>(q)))
                     : static_cast<float>(1.0 / static_cast<double>(q + 1.0f));
}

// The conduction of one difference g by the fast reading: for opcion 1
// (kExp) expNegativaRapida's float, for opcion 2 the plain formula, or NaN
// with fiable false where the reading cannot vouch for it. The choice is
// made before any use of the value, which keeps the callers' loops
// vectorisable. g / kappa is taken without the divider: where that may
// miss the division's float, among the subnormals, its square is 0 either
// way.
template <bool kFma, bool kExp>
[[gnu::always_inline]] inline float conduccionRapida(float g, Divisor kappa, bool& fiable) {
  const float t = cocienteRapido<kFma>(g, kappa);
  const float q = t * t;
  if constexpr (kExp) {
    const float e = expNegativaRapida<kFma>(q, fiable);
    return fiable ? e : std::numeric_limits<float>::quiet_NaN();
  } else {
    // Only a NaN quotient makes it doubtful, and its conduction is NaN.
    fiable = t == t;
    return static_cast<float>(1.0 / static_cast<double>(q + 1.0f));
  }
}

// The conductions of n differences, the library taken only where the fast
// reading cannot vouch for its float. A doubtful one is marked NaN in the
// vector pass and taken again after it (so is a NaN difference, whose
// conduction the library gives as NaN again).
template <bool kFma, bool kExp>
[[gnu::always_inline]] inline void conduccionesCon(const float* g, float* c, std::size_t n, float kappaF,
                                                    int opcion) {
  const Divisor kappa = divisor(kappaF);
  int dudosas = 0;
#pragma GCC ivdep
  for (std::size_t j = 0; j < n; ++j) {
    bool fiable;
    c[j] = conduccionRapida<kFma, kExp>(g[j], kappa, fiable);
    dudosas += !fiable;
  }
  if (dudosas == 0) return;
  for (std::size_t j = 0; j < n; ++j)
    if (std::isnan(c[j])) c[j] = conduccion(g[j], kappaF, opcion);
}

template <bool kFma>
[[gnu::always_inline]] inline void conduccionesDe(const float* g, float* c, std::size_t n, float kappaF,
                                                   int opcion) {
  if (opcion == 1)
    conduccionesCon<kFma, true>(g, c, n, kappaF, opcion);
  else
    conduccionesCon<kFma, false>(g, c, n, kappaF, opcion);
}

inline float positivo(float v) { return v > 0.0f ? v : 0.0f; }

// A window's count, a whole number 0 ... 9, as the divisor of its
// differences: the fast quotient may take any of them.
inline Divisor divisorCuenta(float n) { return {n, 1.0f / n}; }

// What one iteration needs besides the two framed images (frames of -1, rows
// of ancho = n1 + 2 samples; it reads p and writes the interior of q).
struct PasoDifusion {
  const float* p;
  float* q;
  std::size_t ancho, n1;
  float kappaF;
  Divisor kappa;
  int opcion;
  float wy, wx, wd;
  double delta_t;
  // Whether the differences' quotients by the windows' counts may be taken
  // without the divider: p holds no positive value below 2^-98 (its
  // nonzero differences are then at least 2^-121, their quotients normal).
  bool cocientesRapidos;
  // Set when q is given such a value.
  std::atomic<bool>* pequenas;
};

// Whether v holds a positive value below 2^-98.
[[gnu::always_inline]] inline bool hayPequenas(const float* v, std::size_t n) {
  int hay = 0;
  for (std::size_t j = 0; j < n; ++j) hay |= (v[j] > 0.0f) & (v[j] < 0x1p-98f);
  return hay != 0;
}

// A row of values with one spare element either side, so that j - 1 and
// j + 1 may be read at the ends.
class FilaAmplia {
 public:
  explicit FilaAmplia(std::size_t n, float aparte = 0.0f) : v_(n + 2, aparte) {}
  float* operator*() { return v_.data() + 1; }
  const float* operator*() const { return v_.data() + 1; }

 private:
  std::vector<float> v_;
};

// Runs bloque(desde, hasta) over a row of n1 samples in blocks: a vector's
// worth at each end on its own, where the first two and the last two
// samples' windows or neighbours' windows reach past the row and so count
// otherwise, and 64 at a time between, where in a slice without zeros every
// window is full. One call, so that the block's passes are compiled once.
// The places are signed: the blocks read the frame at j - 1.
template <typename Bloque>
[[gnu::always_inline]] inline void enBloques(std::size_t n1, Bloque bloque) {
  constexpr std::ptrdiff_t kBloque = 64, kExtremo = 16;
  const auto n = static_cast<std::ptrdiff_t>(n1);
  for (std::ptrdiff_t b = 0; b < n;) {
    const std::ptrdiff_t fin = b == 0 ? std::min(n, kExtremo)
                               : n - b <= kExtremo ? n
                                                   : std::min(b + kBloque, n - kExtremo);
    bloque(b, fin);
    b = fin;
  }
}

// Rows [desde, hasta) of one iteration, row by row in two passes simple
// enough for the compiler to vectorise.
//
// The eight masked differences of a sample share their window, so its count
// of positive samples is taken once. Of the kernel's weights only the centre
// (-1) and the neighbour (+1) are not 0, and adding v * 0 = +0 never changes
// the running sum, so the masked sum is positivo(neighbour) - positivo(centre)
// exactly. The sum toward a neighbour is the exact negation of the
// neighbour's sum back toward the sample, so where both windows count alike
// (and hold a positive sample, else both differences are NaN) the two
// conductions are equal and the fluxes exact negations. So the first pass
// takes each sample's forward fluxes (toward S, E, SE and SW) and the second
// adds its eight, the backward ones (N, W, NE and NW) being its neighbours'
// forward ones negated. Only for a sample whose window counts otherwise
// than a neighbour's (at the border, beside zeros), looked for block by
// block, are its backward fluxes taken anew. A negated flux may be -0 where
// the direct one is +0; the sum it enters, and so the sample, are the same.
template <bool kFma, bool kCociente>
class BandaDifusion {
 public:
  BandaDifusion(const PasoDifusion& paso) : d_(paso), anterior_(paso.n1), actual_(paso.n1) {}

  [[gnu::always_inline]] void itera(std::size_t desde, std::size_t hasta) {
    if (desde > 0) adelante(desde - 1, anterior_);
    bool pequenas = false;
    for (std::size_t i = desde; i < hasta; ++i) {
      adelante(i, actual_);
      suma(i, i > 0);
      pequenas |= hayPequenas(d_.q + (i + 1) * d_.ancho + 1, d_.n1);
      std::swap(anterior_, actual_);
    }
    if (pequenas) d_.pequenas->store(true, std::memory_order_relaxed);
  }

 private:
  // What a row's samples hand on: their counts and their forward fluxes.
  // The spare counts beyond the row's ends match no count.
  struct Adelante {
    explicit Adelante(std::size_t n) : cuenta(n, -1.0f), fS(n), fE(n), fSE(n), fSW(n) {}
    FilaAmplia cuenta, fS, fE, fSE, fSW;
  };

  const float* fila(std::size_t i) const { return d_.p + (i + 1) * d_.ancho + 1; }

  // A flux as the plain reading takes it: the library's conduction times the difference.
  float flujo(float g) const { return conduccion(g, d_.kappaF, d_.opcion) * g; }

  // The flux of a difference of positive samples over the window's count
  // (taken without the divider with kCociente) by the fast conduction, or
  // NaN (and not fiable) where that cannot vouch for it.
  template <bool kExp>
  [[gnu::always_inline]] static float flujoRapido(float diferencia, Divisor cuenta, Divisor kappa, bool& fiable) {
    const float g = cocienteRapido<kFma && kCociente>(diferencia, cuenta);
    return conduccionRapida<kFma, kExp>(g, kappa, fiable) * g;
  }

  [[gnu::always_inline]] void adelante(std::size_t i, Adelante& f) const {
    if (d_.opcion == 1)
      adelanteCon<true>(i, f);
    else
      adelanteCon<false>(i, f);
  }

  // With kExp the conductions come from expNegativaRapida; a flux it cannot
  // vouch for is marked NaN and taken again after the pass (as is a NaN
  // difference's, which is NaN again).
  template <bool kExp>
  [[gnu::always_inline]] void adelanteCon(std::size_t i, Adelante& f) const {
    const std::size_t n1 = d_.n1, a = d_.ancho;
    const float* m = fila(i);
    const float* arriba = m - a;
    const float* abajo = m + a;
    float* cuenta = *f.cuenta;
    float* fS = *f.fS;
    float* fE = *f.fE;
    float* fSE = *f.fSE;
    float* fSW = *f.fSW;
    const Divisor kappa = d_.kappa;
    // The forward fluxes of sample j, its window's count cuentaN; in a full
    // window every sample is positive already. Written out per direction: a
    // loop over the four would be vectorised across them instead of across
    // the samples. A NaN difference (of a quotient left to the division, or
    // of a window without a positive sample) makes a NaN flux, not fiable.
    // Returns how many are not. (The GNU spelling of always_inline: the
    // standard one is not applied to a lambda's call.)
    const auto flujos = [&](std::ptrdiff_t j, Divisor cuentaN, auto llena) __attribute__((always_inline)) {
      const auto v = [](float x) { return decltype(llena)::value ? x : positivo(x); };
      const float c = v(m[j]);
      bool s, e, se, sw;
      fS[j] = flujoRapido<kExp>(v(abajo[j]) - c, cuentaN, kappa, s);
      fE[j] = flujoRapido<kExp>(v(m[j + 1]) - c, cuentaN, kappa, e);
      fSE[j] = flujoRapido<kExp>(v(abajo[j + 1]) - c, cuentaN, kappa, se);
      fSW[j] = flujoRapido<kExp>(v(abajo[j - 1]) - c, cuentaN, kappa, sw);
      return !s + !e + !se + !sw;
    };
    // Block by block, so that the few fluxes taken again are looked for
    // only where they are.
    enBloques(n1, [&](std::ptrdiff_t b, std::ptrdiff_t fin) __attribute__((always_inline)) {
      int dudosas = 0;
      // Where every window of the block is full, as inside any slice without
      // zeros, its count is 9 and the count quotients need no reciprocal.
      int llenas = 1;
      for (std::ptrdiff_t j = b; j < fin; ++j)
        llenas &= (arriba[j - 1] > 0.0f) & (arriba[j] > 0.0f) & (arriba[j + 1] > 0.0f) & (m[j - 1] > 0.0f) &
                  (m[j] > 0.0f) & (m[j + 1] > 0.0f) & (abajo[j - 1] > 0.0f) & (abajo[j] > 0.0f) &
                  (abajo[j + 1] > 0.0f);
      if (llenas) {
        const Divisor nueve = divisorCuenta(9.0f);
#pragma GCC ivdep
        for (std::ptrdiff_t j = b; j < fin; ++j) {
          cuenta[j] = 9.0f;
          dudosas += flujos(j, nueve, std::true_type{});
        }
      } else {
#pragma GCC ivdep
        for (std::ptrdiff_t j = b; j < fin; ++j) {
          const float n = static_cast<float>((arriba[j - 1] > 0.0f) + (arriba[j] > 0.0f) + (arriba[j + 1] > 0.0f) +
                                             (m[j - 1] > 0.0f) + (m[j] > 0.0f) + (m[j + 1] > 0.0f) +
                                             (abajo[j - 1] > 0.0f) + (abajo[j] > 0.0f) + (abajo[j + 1] > 0.0f));
          cuenta[j] = n;
          dudosas += flujos(j, divisorCuenta(n), std::false_type{});
        }
      }
      if (dudosas == 0) return;
      for (std::ptrdiff_t j = b; j < fin; ++j) {
        const float c = positivo(m[j]);
        const float nf = cuenta[j];
        if (std::isnan(fS[j])) fS[j] = flujo((positivo(abajo[j]) - c) / nf);
        if (std::isnan(fE[j])) fE[j] = flujo((positivo(m[j + 1]) - c) / nf);
        if (std::isnan(fSE[j])) fSE[j] = flujo((positivo(abajo[j + 1]) - c) / nf);
        if (std::isnan(fSW[j])) fSW[j] = flujo((positivo(abajo[j - 1]) - c) / nf);
      }
    });
  }

  // A sample after the step: its eight fluxes weighed and added in the
  // order N, S, W, E, NE, SE, SW, NW, in single precision, then the step
  // taken in double precision.
  [[gnu::always_inline]] static float actualizada(float v, float fN, float fS, float fW, float fE, float fNE,
                                                  float fSE, float fSW, float fNW, float wy, float wx, float wd,
                                                  double dt) {
    const float s = wy * fN + wy * fS + wx * fW + wx * fE + wd * fNE + wd * fSE + wd * fSW + wd * fNW;
    return static_cast<float>(static_cast<double>(v) + static_cast<double>(s) * dt);
  }

  [[gnu::always_inline]] void suma(std::size_t i, bool hayAnterior) const {
    if (d_.opcion == 1)
      sumaCon<true>(i, hayAnterior);
    else
      sumaCon<false>(i, hayAnterior);
  }

  template <bool kExp>
  [[gnu::always_inline]] void sumaCon(std::size_t i, bool hayAnterior) const {
    const std::size_t n1 = d_.n1, a = d_.ancho;
    const float* m = fila(i);
    const float* arriba = m - a;
    float* salida = d_.q + (i + 1) * d_.ancho + 1;
    const float* cuenta = *actual_.cuenta;
    const float* cuentaArriba = *anterior_.cuenta;
    const float *fS = *actual_.fS, *fE = *actual_.fE, *fSE = *actual_.fSE, *fSW = *actual_.fSW;
    const float *fSArriba = *anterior_.fS, *fSEArriba = *anterior_.fSE, *fSWArriba = *anterior_.fSW;
    const float wy = d_.wy, wx = d_.wx, wd = d_.wd;
    const Divisor kappa = d_.kappa;
    const double dt = d_.delta_t;
    enBloques(n1, [&](std::ptrdiff_t b, std::ptrdiff_t fin) __attribute__((always_inline)) {
      int distintas = !hayAnterior;
      for (std::ptrdiff_t j = b; j < fin; ++j) {
        const float n = cuenta[j];
        distintas |= (n == 0.0f) | (cuenta[j - 1] != n) | (cuentaArriba[j] != n) | (cuentaArriba[j + 1] != n) |
                     (cuentaArriba[j - 1] != n);
      }
      if (!distintas) {
#pragma GCC ivdep
        for (std::ptrdiff_t j = b; j < fin; ++j)
          salida[j] = actualizada(m[j], -fSArriba[j], fS[j], -fE[j - 1], fE[j], -fSWArriba[j + 1], fSE[j], fSW[j],
                                  -fSEArriba[j - 1], wy, wx, wd, dt);
        return;
      }
      // Some sample here has a neighbour that counts otherwise (the row's
      // ends, zeros, the slice's first row). Toward a neighbour that counts
      // alike the flux is still its forward one negated; toward any other
      // it is taken anew, in lanes, by the fast conduction, NaN where that
      // cannot vouch for it. A NaN flux makes the sample NaN, and such a
      // sample is taken once more as the plain reading takes it: so are
      // those whose fluxes are NaN of themselves, as it gives them.
      int dudosas = 0;
#pragma GCC ivdep
      for (std::ptrdiff_t j = b; j < fin; ++j) {
        const float n = cuenta[j];
        const float c = positivo(m[j]);
        const bool conN = hayAnterior & (n != 0.0f);
        const Divisor cuentaN = divisorCuenta(n);
        bool fiable;  // unread: a flux it would deny is NaN
        const float nN = flujoRapido<kExp>(positivo(arriba[j]) - c, cuentaN, kappa, fiable);
        const float nW = flujoRapido<kExp>(positivo(m[j - 1]) - c, cuentaN, kappa, fiable);
        const float nNE =
            flujoRapido<kExp>(positivo(arriba[j + 1]) - c, cuentaN, kappa, fiable);
        const float nNW =
            flujoRapido<kExp>(positivo(arriba[j - 1]) - c, cuentaN, kappa, fiable);
        const float fN = conN & (cuentaArriba[j] == n) ? -fSArriba[j] : nN;
        const float fW = (n != 0.0f) & (cuenta[j - 1] == n) ? -fE[j - 1] : nW;
        const float fNE = conN & (cuentaArriba[j + 1] == n) ? -fSWArriba[j + 1] : nNE;
        const float fNW = conN & (cuentaArriba[j - 1] == n) ? -fSEArriba[j - 1] : nNW;
        const float v = actualizada(m[j], fN, fS[j], fW, fE[j], fNE, fSE[j], fSW[j], fNW, wy, wx, wd, dt);
        salida[j] = v;
        dudosas += v != v;
      }
      if (dudosas == 0) return;
      for (std::ptrdiff_t j = b; j < fin; ++j) {
        if (!std::isnan(salida[j])) continue;
        const float n = cuenta[j];
        const float c = positivo(m[j]);
        const auto hacia = [&](bool igual, float suyo, float vecino) {
          return igual && n != 0.0f ? -suyo : flujo((positivo(vecino) - c) / n);
        };
        const float fN = hacia(hayAnterior && cuentaArriba[j] == n, fSArriba[j], arriba[j]);
        const float fW = hacia(cuenta[j - 1] == n, fE[j - 1], m[j - 1]);
        const float fNE = hacia(hayAnterior && cuentaArriba[j + 1] == n, fSWArriba[j + 1], arriba[j + 1]);
        const float fNW = hacia(hayAnterior && cuentaArriba[j - 1] == n, fSEArriba[j - 1], arriba[j - 1]);
        salida[j] = actualizada(m[j], fN, fS[j], fW, fE[j], fNE, fSE[j], fSW[j], fNW, wy, wx, wd, dt);
      }
    });
  }

  PasoDifusion d_;
  Adelante anterior_, actual_;
};

// The rows of one iteration with FMA: the count quotients without the
// divider unless the image read holds tiny samples.
[[gnu::always_inline]] inline void iteraConFma(const PasoDifusion& paso, std::size_t desde, std::size_t hasta) {
  if (paso.cocientesRapidos)
    BandaDifusion<true, true>(paso).itera(desde, hasta);
  else
    BandaDifusion<true, false>(paso).itera(desde, hasta);
}

// The same passes compiled three times, for processors with AVX-512, with
// AVX2 and with neither; each performs the same operations on every value.
// GCC otherwise keeps to 256-bit vectors; clang has no such setting here.
#if defined(__clang__)
#define OSMAVU_AVX512 gnu::target("avx512f,avx512vl,avx512dq,avx2,fma")
#else
#define OSMAVU_AVX512 gnu::target("avx512f,avx512vl,avx512dq,avx2,fma,prefer-vector-width=512")
#endif
#define OSMAVU_AVX2 gnu::target("avx2,fma")

[[OSMAVU_AVX512]] void iteraFilasAvx512(const PasoDifusion& paso, std::size_t desde, std::size_t hasta) {
  iteraConFma(paso, desde, hasta);
}

[[OSMAVU_AVX512]] void conduccionesAvx512(const float* g, float* c, std::size_t n, float kappaF, int opcion) {
  conduccionesDe<true>(g, c, n, kappaF, opcion);
}

[[OSMAVU_AVX2]] void iteraFilasAvx2(const PasoDifusion& paso, std::size_t desde, std::size_t hasta) {
  iteraConFma(paso, desde, hasta);
}

[[OSMAVU_AVX2]] void conduccionesAvx2(const float* g, float* c, std::size_t n, float kappaF, int opcion) {
  conduccionesDe<true>(g, c, n, kappaF, opcion);
}

#undef OSMAVU_AVX512
#undef OSMAVU_AVX2

void iteraFilasBase(const PasoDifusion& paso, std::size_t desde, std::size_t hasta) {
  BandaDifusion<false, false>(paso).itera(desde, hasta);
}

void conduccionesBase(const float* g, float* c, std::size_t n, float kappaF, int opcion) {
  conduccionesDe<false>(g, c, n, kappaF, opcion);
}

// One compiled reading of the iteration and of the conductions.
struct Juego {
  void (*iteraFilas)(const PasoDifusion&, std::size_t, std::size_t);
  void (*conducciones)(const float*, float*, std::size_t, float, int);
};

std::atomic<JuegoDifusion> juegoPedido{JuegoDifusion::automatico};
std::atomic<bool> siempreConDivisor{false};

// The widest reading the processor has, no wider than asked for.
Juego juego() {
  static const bool hayAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  static const bool hayAvx512 =
      hayAvx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512dq");
  const JuegoDifusion pedido = juegoPedido.load(std::memory_order_relaxed);
  if (hayAvx512 && pedido == JuegoDifusion::automatico) return {iteraFilasAvx512, conduccionesAvx512};
  if (hayAvx2 && pedido != JuegoDifusion::basico) return {iteraFilasAvx2, conduccionesAvx2};
  return {iteraFilasBase, conduccionesBase};
}

// dobleAU16 of each value, in lanes: a value that fits 32 bits keeps the
// same low 16 bits truncated to 32 as to 64; the few others (and NaN) are
// taken again one by one.
[[gnu::target_clones("avx512f", "avx2", "default")]] void aU16(const float* valores, uint16_t* salida,
                                                               std::size_t n) {
  int fuera = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float v = valores[i];
    const bool cabe = std::fabs(v) < 0x1p31f;
    salida[i] = static_cast<uint16_t>(static_cast<int32_t>(cabe ? v : 0.0f));
    fuera |= !cabe;
  }
  if (!fuera) return;
  for (std::size_t i = 0; i < n; ++i)
    if (!(std::fabs(valores[i]) < 0x1p31f)) salida[i] = dobleAU16(valores[i]);
}

// The fast diffusion of a non-empty image by at least one iteration of a
// known option, each row of the result handed to entrega(row, i) as the
// last step reads it: the callers keep it in the form they need without a
// full-size copy of their own. The input is read only before the first
// iteration, so the result may go back into it.
template <typename Entrega>
void difunde(const uint16_t* imagen, const Dimensiones& dims, int iteraciones, int opcion, int kappa,
             double delta_t, Entrega entrega) {
  const std::size_t n0 = static_cast<std::size_t>(dims.dim0);
  const std::size_t n1 = static_cast<std::size_t>(dims.dim1);
  const std::size_t ancho = n1 + 2;
  // Two framed images, allocated once: each iteration reads one and writes
  // the other's interior; the frames of -1 are never written. Only what is
  // read before it is written is set: p whole, q's frame (its interior is
  // first written by iteration 0). Each band sets its own rows, and so
  // touches their pages first on its own core.
  const std::size_t total = (n0 + 2) * ancho;
  const auto p = std::make_unique_for_overwrite<float[]>(total), q = std::make_unique_for_overwrite<float[]>(total);
  const auto preparaFilas = [&](std::size_t desde, std::size_t hasta) {
    if (desde == 0) {
      std::fill_n(&p[0], ancho, -1.0f);
      std::fill_n(&q[0], ancho, -1.0f);
    }
    if (hasta == n0) {
      std::fill_n(&p[(n0 + 1) * ancho], ancho, -1.0f);
      std::fill_n(&q[(n0 + 1) * ancho], ancho, -1.0f);
    }
    for (std::size_t i = desde; i < hasta; ++i) {
      float* fp = &p[(i + 1) * ancho];
      float* fq = &q[(i + 1) * ancho];
      fp[0] = fq[0] = fp[n1 + 1] = fq[n1 + 1] = -1.0f;
      std::copy_n(imagen + i * n1, n1, fp + 1);
    }
  };

  const float kappaF = static_cast<float>(kappa);
  const Divisor divisorKappa = divisor(kappaF);
  const float wy = pesoEje(1), wx = pesoEje(1);
  const float wd = static_cast<float>(1.0 / (std::sqrt(2.0) * std::sqrt(2.0)));
  // Step 0 sets the images, step k = 1 ... iteraciones takes iteration k - 1,
  // reading one image and writing the other by k's parity, and the last
  // step copies the last image out. pequenas[k] tells whether the image
  // iteration k reads was given a positive value below 2^-98 (the slice's
  // own samples are whole numbers).
  const float* ultima = iteraciones % 2 == 0 ? p.get() : q.get();
  std::vector<std::atomic<bool>> pequenas(static_cast<std::size_t>(iteraciones) + 1);
  const bool conDivisor = siempreConDivisor.load(std::memory_order_relaxed);
  enBandasPorPasos(n0, n1, iteraciones + 2,
                   [&, itera = juego().iteraFilas](std::size_t desde, std::size_t hasta, int k) {
                     if (k == 0) {
                       preparaFilas(desde, hasta);
                     } else if (k <= iteraciones) {
                       const bool par = k % 2 == 1;
                       const auto it = static_cast<std::size_t>(k - 1);
                       const PasoDifusion paso{par ? p.get() : q.get(),
                                               par ? q.get() : p.get(),
                                               ancho,
                                               n1,
                                               kappaF,
                                               divisorKappa,
                                               opcion,
                                               wy,
                                               wx,
                                               wd,
                                               delta_t,
                                               !conDivisor && !pequenas[it].load(std::memory_order_relaxed),
                                               &pequenas[it + 1]};
                       itera(paso, desde, hasta);
                     } else {
                       for (std::size_t i = desde; i < hasta; ++i) entrega(ultima + (i + 1) * ancho + 1, i);
                     }
                   });
}

}  // namespace

std::vector<float> difusionAnisotropica(const uint16_t* imagen, const Dimensiones& dims,
                                        int iteraciones, int opcion, int kappa, double delta_t) {
  const std::size_t n = numMuestras(dims);
  if (!anunciaDifusion(iteraciones, opcion, kappa, delta_t) || n == 0 || iteraciones <= 0)
    return std::vector<float>(imagen, imagen + n);
  std::vector<float> img(n);
  const std::size_t n1 = static_cast<std::size_t>(dims.dim1);
  difunde(imagen, dims, iteraciones, opcion, kappa, delta_t,
          [&](const float* fila, std::size_t i) { std::copy_n(fila, n1, &img[i * n1]); });
  return img;
}

void difusionAU16(const uint16_t* imagen, const Dimensiones& dims, int iteraciones, int opcion, int kappa,
                  double delta_t, uint16_t* salida) {
  const std::size_t n = numMuestras(dims);
  if (!anunciaDifusion(iteraciones, opcion, kappa, delta_t) || n == 0 || iteraciones <= 0) {
    if (salida != imagen) std::copy_n(imagen, n, salida);
    return;
  }
  const std::size_t n1 = static_cast<std::size_t>(dims.dim1);
  difunde(imagen, dims, iteraciones, opcion, kappa, delta_t,
          [&](const float* fila, std::size_t i) { aU16(fila, salida + i * n1, n1); });
}

std::vector<float> difusionAnisotropicaReferencia(const uint16_t* imagen, const Dimensiones& dims,
                                                  int iteraciones, int opcion, int kappa, double delta_t) {
  const std::size_t n = numMuestras(dims);
  std::vector<float> img(imagen, imagen + n);
  if (!anunciaDifusion(iteraciones, opcion, kappa, delta_t)) return img;
  const float kappaF = static_cast<float>(kappa);
  const auto& nucleos = nucleosDiferencia();

  std::array<std::vector<float>, kDirecciones> coeficiente;
  std::array<std::vector<float>, kDirecciones> flujo;
  for (int d = 0; d < kDirecciones; ++d) {
    coeficiente[d].resize(n);
    flujo[d].resize(n);
  }
  const double dd = std::sqrt(2.0);

  for (int it = 0; it < iteraciones; ++it) {
    std::array<std::vector<float>, kDirecciones> gradiente;
    for (int d = 0; d < kDirecciones; ++d)
      gradiente[d] = correlacionEnmascarada(img.data(), dims, nucleos[d], 3);

    for (int d = 0; d < kDirecciones; ++d) {
      for (std::size_t i = 0; i < n; ++i) {
        coeficiente[d][i] = conduccion(gradiente[d][i], kappaF, opcion);
        flujo[d][i] = coeficiente[d][i] * gradiente[d][i];
      }
    }

    const std::vector<float> s =
        sumaPonderada8(1, 1, dd, dims, flujo[0].data(), flujo[1].data(), flujo[2].data(),
                       flujo[3].data(), flujo[4].data(), flujo[5].data(), flujo[6].data(),
                       flujo[7].data());
    for (std::size_t i = 0; i < n; ++i)
      img[i] = static_cast<float>(static_cast<double>(img[i]) + static_cast<double>(s[i]) * delta_t);
  }
  return img;
}

void cocientesConDivisor(bool siempre) { siempreConDivisor.store(siempre, std::memory_order_relaxed); }

bool juegoDifusion(JuegoDifusion pedido) {
  juegoPedido.store(pedido, std::memory_order_relaxed);
  return juego().iteraFilas != iteraFilasBase;
}

std::vector<float> conducciones(const std::vector<float>& gradientes, int kappa, int opcion) {
  std::vector<float> c(gradientes.size());
  const float kappaF = static_cast<float>(kappa);
  juego().conducciones(gradientes.data(), c.data(), c.size(), kappaF, opcion);
  return c;
}

uint16_t dobleAU16(double v) {
  // NaN and values beyond the 64-bit range would be undefined to convert;
  // they give what the hardware gives, 0 in the low bits.
  if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
  return static_cast<uint16_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

std::vector<uint16_t> flotanteAU16(const float* valores, int cuenta) {
  const std::size_t n = cuenta > 0 ? static_cast<std::size_t>(cuenta) : 0;
  std::vector<uint16_t> salida(n);
  aU16(valores, salida.data(), n);
  return salida;
}
