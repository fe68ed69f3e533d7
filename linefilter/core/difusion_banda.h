#pragma once

// One iteration of the fast diffusion over a band of rows, written for the
// compiler to vectorise: difusion_rapida.cpp compiles it once for each
// lanes (with FMA or without) and chooses by the machine's.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "cociente.h"
#include "difusion_comun.h"
#include "exponencial.h"

namespace difusion_detalle {

// The conduction of one difference g by the fast reading: for opcion 1
// (kExp) expNegativaRapida's float (expNegativaAmplia's with kAmplia), for
// opcion 2 the plain formula, or NaN with fiable false where the reading
// cannot vouch for it. A NaN difference (a window without a positive
// sample) has a NaN conduction in every reading: with kVacias that one is
// vouched for (without, where no window can be empty, a NaN goes the
// doubtful way, to the same NaN).
// The choice is made before any use of the value, which keeps the callers'
// loops vectorisable. g / kappa is taken without the divider: where that
// may miss the division's float, among the subnormals, its square is 0
// either way; an infinite g gives NaN there, not vouched for.
template <bool kFma, bool kExp, bool kAmplia = false, bool kVacias = true>
[[gnu::always_inline]] inline float conduccionRapida(float g, Divisor kappa, bool& fiable) {
  const float t = cocienteRapido<kFma>(g, kappa);
  const float q = t * t;
  const bool nan = kVacias && g != g;
  if constexpr (kExp) {
    float e;
    if constexpr (kAmplia)
      e = expNegativaAmplia<kFma>(q, fiable);
    else
      e = expNegativaRapida<kFma>(q, fiable);
    // Neither exponential vouches for a NaN q: a NaN g's conduction is NaN here.
    const float c = fiable ? e : std::numeric_limits<float>::quiet_NaN();
    fiable |= nan;
    return c;
  } else {
    fiable = (t == t) | nan;
    return static_cast<float>(1.0 / static_cast<double>(q + 1.0f));
  }
}

// The conductions of n differences, the library taken only where the fast
// reading cannot vouch for its float. A doubtful one is marked NaN in the
// vector pass and taken again after it over the whole range in double
// precision, and the few left after that by the library.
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
  int quedan = 0;
#pragma GCC ivdep
  for (std::size_t j = 0; j < n; ++j) {
    bool fiable;
    const float otra = conduccionRapida<kFma, kExp, true>(g[j], kappa, fiable);
    const bool dudosa = c[j] != c[j];
    c[j] = dudosa ? otra : c[j];
    quedan += dudosa & !fiable;
  }
  if (quedan == 0) return;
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
  // Where the band adds how many conductions it left to the library.
  std::atomic<uint64_t>* deLaBiblioteca;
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
  // Up to this many doubtful conductions in a block (of 64 samples, four
  // each) go to the library one by one; more, and the whole block is taken
  // again in double-precision lanes, which costs about as much.
  static constexpr int kPocasDudosas = 16;
  // A block with more than this many doubtful conductions (a quarter) has
  // the next kAmpliasSeguidas taken over the whole range from the start.
  static constexpr int kMuchasDudosas = 64, kAmpliasSeguidas = 3;
  // Where counts change, a block's sums are taken this many samples apart.
  static constexpr std::ptrdiff_t kCuarto = 16;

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
    if (deLaBiblioteca_ > 0) d_.deLaBiblioteca->fetch_add(deLaBiblioteca_, std::memory_order_relaxed);
  }

 private:
  // What a row's samples hand on: their counts and their forward fluxes.
  // The spare counts beyond the row's ends match no count.
  struct Adelante {
    explicit Adelante(std::size_t n) : cuenta(n, -1.0f), fS(n), fE(n), fSE(n), fSW(n) {}
    FilaAmplia cuenta, fS, fE, fSE, fSW;
  };

  const float* fila(std::size_t i) const { return d_.p + (i + 1) * d_.ancho + 1; }

  // A flux as the plain reading takes it: the library's conduction times the
  // difference (counted, off the vector passes).
  float flujo(float g) {
    ++deLaBiblioteca_;
    return conduccion(g, d_.kappaF, d_.opcion) * g;
  }

  // The flux of a difference of positive samples over the window's count
  // (taken without the divider with kCociente) by the fast conduction
  // (over the whole range in double precision with kAmplia), or NaN (and
  // not fiable) where that cannot vouch for it.
  template <bool kExp, bool kAmplia = false, bool kVacias = true>
  [[gnu::always_inline]] static float flujoRapido(float diferencia, Divisor cuenta, Divisor kappa, bool& fiable) {
    const float g = cocienteRapido<kFma && kCociente>(diferencia, cuenta);
    return conduccionRapida<kFma, kExp, kAmplia, kVacias>(g, kappa, fiable) * g;
  }

  [[gnu::always_inline]] void adelante(std::size_t i, Adelante& f) {
    if (d_.opcion == 1)
      adelanteCon<true>(i, f);
    else
      adelanteCon<false>(i, f);
  }

  // With kExp the conductions come from expNegativaRapida; a flux it cannot
  // vouch for is marked NaN and taken again after the pass, over the whole
  // range in double precision where there are many, and the few left by
  // the library.
  template <bool kExp>
  [[gnu::always_inline]] void adelanteCon(std::size_t i, Adelante& f) {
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
    // the samples. A window without a positive sample makes NaN fluxes,
    // vouched for. Returns how many are not. (The GNU spelling of
    // always_inline: the standard one is not applied to a lambda's call.)
    const auto flujos = [&](std::ptrdiff_t j, Divisor cuentaN, auto llena, auto amplia)
                            __attribute__((always_inline)) {
      constexpr bool kLlena = decltype(llena)::value, kAmplia = decltype(amplia)::value;
      const auto v = [](float x) { return kLlena ? x : positivo(x); };
      const float c = v(m[j]);
      bool s, e, se, sw;
      fS[j] = flujoRapido<kExp, kAmplia, !kLlena>(v(abajo[j]) - c, cuentaN, kappa, s);
      fE[j] = flujoRapido<kExp, kAmplia, !kLlena>(v(m[j + 1]) - c, cuentaN, kappa, e);
      fSE[j] = flujoRapido<kExp, kAmplia, !kLlena>(v(abajo[j + 1]) - c, cuentaN, kappa, se);
      fSW[j] = flujoRapido<kExp, kAmplia, !kLlena>(v(abajo[j - 1]) - c, cuentaN, kappa, sw);
      return !s + !e + !se + !sw;
    };
    // Block by block, so that the few fluxes taken again are looked for
    // only where they are.
    enBloques(n1, [&](std::ptrdiff_t b, std::ptrdiff_t fin) __attribute__((always_inline)) {
      // Where every window of the block is full, as inside any slice without
      // zeros, its count is 9 and the count quotients need no reciprocal;
      // where none holds a positive sample, as in the air around a body,
      // every flux is NaN; where every sample the windows hold is one and
      // the same positive value, as in a flat region, every difference is
      // +0 and so is every flux.
      // The block's windows together cover columns b - 1 ... fin of the
      // three rows: each sample there is read once, the two outer columns
      // apart, so that the loop keeps the block's length.
      const auto positivos = [&](std::ptrdiff_t j) __attribute__((always_inline)) {
        return (arriba[j] > 0.0f) + (m[j] > 0.0f) + (abajo[j] > 0.0f);
      };
      const int bordes = positivos(b - 1) + positivos(fin);
      int llenas = bordes == 6, alguna = bordes > 0, igual = 1;
      const float primera = m[b];
      for (std::ptrdiff_t j = b; j < fin; ++j) {
        llenas &= (arriba[j] > 0.0f) & (m[j] > 0.0f) & (abajo[j] > 0.0f);
        alguna |= (arriba[j] > 0.0f) | (m[j] > 0.0f) | (abajo[j] > 0.0f);
        igual &= m[j] == primera;
      }
      const auto rellena = [&](float n, float flujo) __attribute__((always_inline)) {
        for (std::ptrdiff_t j = b; j < fin; ++j) {
          cuenta[j] = n;
          fS[j] = fE[j] = fSE[j] = fSW[j] = flujo;
        }
      };
      if (!alguna) return rellena(0.0f, std::numeric_limits<float>::quiet_NaN());
      if (llenas && igual) {
        for (std::ptrdiff_t j = b - 1; j <= fin; ++j)
          igual &= (arriba[j] == primera) & (m[j] == primera) & (abajo[j] == primera);
        if (igual) return rellena(9.0f, 0.0f);
      }
      const auto pasada = [&](auto amplia) __attribute__((always_inline)) {
        int dudosas = 0;
        if (llenas) {
          const Divisor nueve = divisorCuenta(9.0f);
#pragma GCC ivdep
          for (std::ptrdiff_t j = b; j < fin; ++j) {
            cuenta[j] = 9.0f;
            dudosas += flujos(j, nueve, std::true_type{}, amplia);
          }
        } else {
#pragma GCC ivdep
          for (std::ptrdiff_t j = b; j < fin; ++j) {
            const float n = static_cast<float>((arriba[j - 1] > 0.0f) + (arriba[j] > 0.0f) + (arriba[j + 1] > 0.0f) +
                                               (m[j - 1] > 0.0f) + (m[j] > 0.0f) + (m[j + 1] > 0.0f) +
                                               (abajo[j - 1] > 0.0f) + (abajo[j] > 0.0f) + (abajo[j + 1] > 0.0f));
            cuenta[j] = n;
            dudosas += flujos(j, divisorCuenta(n), std::false_type{}, amplia);
          }
        }
        return dudosas;
      };
      // After a block that left many fluxes doubtful, as noisy and
      // high-contrast slices do, the next few are taken over the whole
      // range at once: the first pass would leave most of theirs doubtful
      // too, and taking them again would cost it on top.
      const bool amplia = kExp && amplias_ > 0;
      const int dudosas = amplia ? pasada(std::true_type{}) : pasada(std::false_type{});
      if (amplia)
        --amplias_;
      else if (dudosas > kMuchasDudosas)
        amplias_ = kAmpliasSeguidas;
      if (dudosas == 0) return;
      if (!amplia && dudosas > kPocasDudosas) {
        int quedan = 0;
#pragma GCC ivdep
        for (std::ptrdiff_t j = b; j < fin; ++j) {
          const float c = positivo(m[j]);
          const Divisor cuentaN = divisorCuenta(cuenta[j]);
          const auto otraVez = [&](float& flujo, float vecino) __attribute__((always_inline)) {
            bool fiable;
            const float r = flujoRapido<kExp, true>(positivo(vecino) - c, cuentaN, kappa, fiable);
            const bool dudosa = flujo != flujo;
            flujo = dudosa ? r : flujo;
            // r != r adds nothing (r is NaN where not fiable) but keeps r
            // computed in every lane: taken only where chosen, it would be
            // a branch, and no vector loop without AVX-512's masks.
            return dudosa & !fiable & (r != r);
          };
          quedan += otraVez(fS[j], abajo[j]) + otraVez(fE[j], m[j + 1]) + otraVez(fSE[j], abajo[j + 1]) +
                    otraVez(fSW[j], abajo[j - 1]);
        }
        if (quedan == 0) return;
      }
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

  [[gnu::always_inline]] void suma(std::size_t i, bool hayAnterior) {
    if (d_.opcion == 1)
      sumaCon<true>(i, hayAnterior);
    else
      sumaCon<false>(i, hayAnterior);
  }

  template <bool kExp>
  [[gnu::always_inline]] void sumaCon(std::size_t i, bool hayAnterior) {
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
    // Sample j where some neighbour counts otherwise (the row's ends, zeros,
    // the slice's first row). Toward a neighbour that counts alike the flux
    // is still its forward one negated; toward any other it is taken anew,
    // in lanes, by the fast conduction (over the whole range in double
    // precision with kAmplia), NaN where that cannot vouch for it.
    const auto mezclada = [&](std::ptrdiff_t j, auto amplia) __attribute__((always_inline)) {
      constexpr bool kAmplia = decltype(amplia)::value;
      const float n = cuenta[j];
      const float c = positivo(m[j]);
      const bool conN = hayAnterior & (n != 0.0f);
      const Divisor cuentaN = divisorCuenta(n);
      bool fiable;  // unread: a flux it would deny is NaN, as is one of an empty window
      const float nN = flujoRapido<kExp, kAmplia, false>(positivo(arriba[j]) - c, cuentaN, kappa, fiable);
      const float nW = flujoRapido<kExp, kAmplia, false>(positivo(m[j - 1]) - c, cuentaN, kappa, fiable);
      const float nNE = flujoRapido<kExp, kAmplia, false>(positivo(arriba[j + 1]) - c, cuentaN, kappa, fiable);
      const float nNW = flujoRapido<kExp, kAmplia, false>(positivo(arriba[j - 1]) - c, cuentaN, kappa, fiable);
      const float fN = conN & (cuentaArriba[j] == n) ? -fSArriba[j] : nN;
      const float fW = (n != 0.0f) & (cuenta[j - 1] == n) ? -fE[j - 1] : nW;
      const float fNE = conN & (cuentaArriba[j + 1] == n) ? -fSWArriba[j + 1] : nNE;
      const float fNW = conN & (cuentaArriba[j - 1] == n) ? -fSEArriba[j - 1] : nNW;
      return actualizada(m[j], fN, fS[j], fW, fE[j], fNE, fSE[j], fSW[j], fNW, wy, wx, wd, dt);
    };
    // A sample whose window holds no positive sample, or which is NaN
    // already, is NaN in every reading; any other NaN comes of a flux the
    // fast conduction could not vouch for.
    const auto dudosa = [&](std::ptrdiff_t j, float v) __attribute__((always_inline)) {
      return (v != v) & (cuenta[j] != 0.0f) & (m[j] == m[j]);
    };
    // The samples b ... fin - 1 when every window is empty, or when every
    // neighbour counts alike; false, having written nothing, otherwise.
    const auto sencillas = [&](std::ptrdiff_t b, std::ptrdiff_t fin) __attribute__((always_inline)) {
      // Every sample counts as its neighbours do exactly when the counts of
      // columns b - 1 ... fin - 1 of this row and b - 1 ... fin of the row
      // above are all one, and it is not 0.
      const float n = cuenta[b];
      int iguales = 1, arribaIguales = 1;
      for (std::ptrdiff_t j = b; j < fin; ++j) {
        iguales &= cuenta[j] == n;
        arribaIguales &= cuentaArriba[j] == n;
      }
      const bool vacias = iguales && n == 0.0f;
      const bool distintas = !hayAnterior || !iguales || !arribaIguales || n == 0.0f || cuenta[b - 1] != n ||
                             cuentaArriba[b - 1] != n || cuentaArriba[fin] != n;
      if (vacias) {
        std::fill(salida + b, salida + fin, std::numeric_limits<float>::quiet_NaN());
        return true;
      }
      if (distintas) return false;
#pragma GCC ivdep
      for (std::ptrdiff_t j = b; j < fin; ++j)
        salida[j] = actualizada(m[j], -fSArriba[j], fS[j], -fE[j - 1], fE[j], -fSWArriba[j + 1], fSE[j], fSW[j],
                                -fSEArriba[j - 1], wy, wx, wd, dt);
      return true;
    };
    // The samples b ... fin - 1 where some neighbour counts otherwise.
    const auto mezcladas = [&](std::ptrdiff_t b, std::ptrdiff_t fin) __attribute__((always_inline)) {
      int dudosas = 0;
#pragma GCC ivdep
      for (std::ptrdiff_t j = b; j < fin; ++j) {
        const float v = mezclada(j, std::false_type{});
        salida[j] = v;
        dudosas += dudosa(j, v);
      }
      if (dudosas == 0) return;
      // Many doubtful samples again over the whole range, then the few left
      // as the plain reading takes them.
      if (dudosas > kPocasDudosas / 4) {
        int quedan = 0;
#pragma GCC ivdep
        for (std::ptrdiff_t j = b; j < fin; ++j) {
          const bool otraVez = dudosa(j, salida[j]);
          const float w = mezclada(j, std::true_type{});
          salida[j] = otraVez ? w : salida[j];
          quedan += otraVez & (w != w);
        }
        if (quedan == 0) return;
      }
      for (std::ptrdiff_t j = b; j < fin; ++j) {
        if (!dudosa(j, salida[j])) continue;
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
    };
    // A block that is neither is taken a quarter at a time: the edge of a
    // zero region, where counts change, spoils only the quarters it
    // touches, and the others keep the plain sum.
    enBloques(n1, [&](std::ptrdiff_t b, std::ptrdiff_t fin) __attribute__((always_inline)) {
      if (sencillas(b, fin)) return;
      for (std::ptrdiff_t c = b; c < fin; c += kCuarto) {
        const std::ptrdiff_t hasta = std::min(fin, c + kCuarto);
        if (!sencillas(c, hasta)) mezcladas(c, hasta);
      }
    });
  }

  PasoDifusion d_;
  Adelante anterior_, actual_;
  uint64_t deLaBiblioteca_ = 0;
  // How many blocks more are taken over the whole range from the start.
  int amplias_ = 0;
};

// The rows of one iteration with FMA: the count quotients without the
// divider unless the image read holds tiny samples.
[[gnu::always_inline]] inline void iteraConFma(const PasoDifusion& paso, std::size_t desde, std::size_t hasta) {
  if (paso.cocientesRapidos)
    BandaDifusion<true, true>(paso).itera(desde, hasta);
  else
    BandaDifusion<true, false>(paso).itera(desde, hasta);
}

}  // namespace difusion_detalle
