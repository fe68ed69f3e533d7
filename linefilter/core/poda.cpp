#include "poda.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>
#include <iostream>
#include <vector>

#include "enteros.h"

namespace {

constexpr double kPi = 3.1415926536;
constexpr double kFraccionFondo = 0.2;
constexpr int kTolerancia = 5;
constexpr int kToleranciaMismoSigno = 20;

// -1 from the vertical on (its tangent is huge, and a floor that does not fit
// 32 bits counts as negative), +1 for directions below it.
int claseSigno(const Segmento& s) {
  const double f = std::floor(s.pendiente);
  if (!(f >= -2147483648.0 && f <= 2147483647.0)) return -1;
  return f < 0 ? -1 : 1;
}

// The erase rule shared by both passes, for a redundant pair i < j. Returns
// true when the inner loop ends; otherwise it goes on at the same j.
bool borraRedundante(std::deque<Segmento>& lista, int& i, int j) {
  if (lista[j].longitud > lista[i].longitud) {
    lista.erase(lista.begin() + i);
    // The element that moved into position i is compared as an earlier
    // segment again only when j was not the last one.
    if (j < static_cast<int>(lista.size())) --i;
    return true;
  }
  lista.erase(lista.begin() + j);
  return false;
}

}  // namespace

bool esFondo(const uint16_t* imagen, const Dimensiones* dims, int x, int y) {
  const int columnas = dims->dim0;
  const int filas = dims->dim1;
  if (!(x > 0 && x < columnas && y > 0 && y < filas)) return false;
  return imagen[static_cast<std::size_t>(y) * static_cast<std::size_t>(columnas) + static_cast<std::size_t>(x)] <=
         255;
}

namespace {

constexpr int kBloque = 8;

// The walk's positions along one axis for samples k ... k + kBloque - 1, each
// (b - a) k / d + a as the walk computes it. The divisions, the slow part of
// a sample, run side by side, and no sample waits for the last one's pixel.
[[gnu::target_clones("avx512f", "avx2", "default")]] void posicionesBloque(double a, double b, double d, int k,
                                                                           double* v) {
  for (int l = 0; l < kBloque; ++l) v[l] = (b - a) * (static_cast<double>(k) + l) / d + a;
}

// How many of n samples at (xs, ys) lie on background pixels, off column 0
// and row 0, the background read from bits (palabras words a row). A
// sample's pixel is the floor of its position. No branch depends on the
// slice, whose background and regions alternate unpredictably along a
// walk: only a pixel on the slice is read, elsewhere the first word is
// (a slice of one row or column has no pixel (1, 1) to stand in).
// Where the machine has them, the floors are single instructions.
[[gnu::target_clones("avx512f", "avx2", "default")]] int fondoEnBits(const double* xs, const double* ys, int n,
                                                                      int columnas, int filas, const uint64_t* bits,
                                                                      std::size_t palabras) {
  int aciertos = 0;
  for (int l = 0; l < n; ++l) {
    // A floor off the slice (or not a number) is no pixel, whatever it
    // would convert to.
    const double fx = std::floor(xs[l]), fy = std::floor(ys[l]);
    const bool dentro = (fx > 0) & (fx < columnas) & (fy > 0) & (fy < filas);
    const int x = dentro ? static_cast<int>(fx) : 0, y = dentro ? static_cast<int>(fy) : 0;
    const uint64_t palabra = bits[static_cast<std::size_t>(y) * palabras + static_cast<std::size_t>(x >> 6)];
    aciertos += dentro & static_cast<int>((palabra >> (x & 63)) & 1);
  }
  return aciertos;
}

// The walk from p toward q, whose sample k lies at (q - p) k / d + p.
class Camino {
 public:
  // With sumas, the samples read its background bits instead of the slice.
  Camino(const uint16_t* imagen, const Dimensiones* dims, PuntoReal p, PuntoReal q, double d,
         const SumasFondo* sumas)
      : imagen_(imagen),
        dims_(dims),
        sumas_(sumas),
        columnas_(dims->dim0),
        filas_(dims->dim1),
        p_(p),
        q_(q),
        d_(d),
        carriles_(sumas && sumas->indicesDe32Bits() && carrilesDeLaMaquina() >= 16) {}

  bool conSumas() const { return sumas_ != nullptr; }

  // The background samples among desde ... hasta - 1, counted a block of
  // samples at a time until there are more than basta (a count past basta
  // may then exceed it by a few).
  int fondo(int desde, int hasta, int basta) const {
    if (carriles_) return fondoAvx512(desde, hasta, basta);
    int aciertos = 0;
    double xs[kBloque], ys[kBloque];
    for (int k = desde; k < hasta; k += kBloque) {
      posicionesBloque(p_.x, q_.x, d_, k, xs);
      posicionesBloque(p_.y, q_.y, d_, k, ys);
      const int n = std::min(kBloque, hasta - k);
      if (sumas_) {
        aciertos += fondoEnBits(xs, ys, n, columnas_, filas_, sumas_->bits(), sumas_->palabrasFila());
      } else {
        for (int l = 0; l < n; ++l) aciertos += esFondo(imagen_, dims_, pisoEntero32(xs[l]), pisoEntero32(ys[l]));
      }
      if (aciertos > basta) return aciertos;
    }
    return aciertos;
  }

  // At least the background samples among desde ... hasta - 1: twice the
  // background of the box their pixels lie in, as a pixel holds two samples
  // at most (they are a unit apart, its diagonal is shorter than two). Each
  // coordinate of a sample is computed by steps that only grow, or only
  // shrink, with k, so the pixels of the samples between two lie between
  // theirs.
  // Only with sumas.
  int cota(int desde, int hasta) const {
    const int n = hasta - desde;
    const double xa = std::floor(posicion(p_.x, q_.x, desde)), xb = std::floor(posicion(p_.x, q_.x, hasta - 1));
    const double ya = std::floor(posicion(p_.y, q_.y, desde)), yb = std::floor(posicion(p_.y, q_.y, hasta - 1));
    // Column 0 and row 0 are never background; nor is anything off the slice.
    const double x0 = std::max(std::min(xa, xb), 1.0), x1 = std::min(std::max(xa, xb), columnas_ - 1.0);
    const double y0 = std::max(std::min(ya, yb), 1.0), y1 = std::min(std::max(ya, yb), filas_ - 1.0);
    if (!(x0 <= x1 && y0 <= y1)) return 0;
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > SumasFondo::kAreaMaxima) return n;
    const int fondo =
        sumas_->enCaja(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1));
    return static_cast<int>(std::min<long long>(n, 2LL * fondo));
  }

 private:
  double posicion(double a, double b, int k) const { return (b - a) * static_cast<double>(k) / d_ + a; }

  // fondo with sumas, a block in one vector of doubles: the positions by the
  // same operations as posicionesBloque, then fondoEnBits's test lane by
  // lane, the words of the samples on the slice gathered.
  [[gnu::target("avx512f")]] int fondoAvx512(int desde, int hasta, int basta) const {
    const __m512d ax = _mm512_set1_pd(p_.x), dx = _mm512_set1_pd(q_.x - p_.x);
    const __m512d ay = _mm512_set1_pd(p_.y), dy = _mm512_set1_pd(q_.y - p_.y);
    const __m512d d = _mm512_set1_pd(d_), cero = _mm512_setzero_pd();
    const __m512d columnas = _mm512_set1_pd(columnas_), filas = _mm512_set1_pd(filas_);
    const __m512d carril = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i palabras = _mm256_set1_epi32(static_cast<int>(sumas_->palabrasFila()));
    const __m256i seisTres = _mm256_set1_epi32(63);
    const __m512i uno = _mm512_set1_epi64(1);
    const auto* bits = reinterpret_cast<const long long*>(sumas_->bits());
    int aciertos = 0;
    for (int k = desde; k < hasta; k += kBloque) {
      const int n = std::min(kBloque, hasta - k);
      const __m512d kk = _mm512_add_pd(_mm512_set1_pd(static_cast<double>(k)), carril);
      const __m512d x = _mm512_add_pd(_mm512_div_pd(_mm512_mul_pd(dx, kk), d), ax);
      const __m512d y = _mm512_add_pd(_mm512_div_pd(_mm512_mul_pd(dy, kk), d), ay);
      // Every step is masked, the lanes past n and off the slice left 0 (and
      // GCC 12 then does not warn of the unmasked forms' undefined fill).
      const __mmask8 muestras = static_cast<__mmask8>((1u << n) - 1);
      const __m512d fx = _mm512_maskz_roundscale_pd(muestras, x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
      const __m512d fy = _mm512_maskz_roundscale_pd(muestras, y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
      // Ordered comparisons: a lane that is not a number is off the slice.
      __mmask8 dentro = _mm512_mask_cmp_pd_mask(muestras, fx, cero, _CMP_GT_OQ);
      dentro = _mm512_mask_cmp_pd_mask(dentro, fx, columnas, _CMP_LT_OQ);
      dentro = _mm512_mask_cmp_pd_mask(dentro, fy, cero, _CMP_GT_OQ);
      dentro = _mm512_mask_cmp_pd_mask(dentro, fy, filas, _CMP_LT_OQ);
      // Only lanes on the slice are converted and read.
      const __m256i ix = _mm512_maskz_cvttpd_epi32(dentro, fx), iy = _mm512_maskz_cvttpd_epi32(dentro, fy);
      const __m256i indice = _mm256_add_epi32(_mm256_mullo_epi32(iy, palabras), _mm256_srli_epi32(ix, 6));
      const __m512i palabra = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), dentro, indice, bits, 8);
      const __m512i bit =
          _mm512_maskz_srlv_epi64(dentro, palabra, _mm512_maskz_cvtepi32_epi64(dentro, _mm256_and_si256(ix, seisTres)));
      aciertos += __builtin_popcount(_mm512_mask_test_epi64_mask(dentro, bit, uno));
      if (aciertos > basta) return aciertos;
    }
    return aciertos;
  }

  const uint16_t* imagen_;
  const Dimensiones* dims_;
  const SumasFondo* sumas_;
  int columnas_, filas_;
  PuntoReal p_, q_;
  double d_;
  bool carriles_;
};

// Whether more than umbral of the samples 0 ... pasos - 1 are background,
// given that aciertos of the first block's (those before desde, the
// block's end) are, passing over the stretches whose boxes hold too little
// background: the stretch is halved while its bound leaves the answer
// open, and short ones are walked, the earlier half first, in the plain
// walk's order.
bool masFondoQue(const Camino& camino, int pasos, int umbral, int desde, long long aciertos) {
  struct Tramo {
    int desde, hasta, cota;
  };
  // Halving a stretch of at most 2^31 samples leaves at most 32 pending.
  Tramo pila[64];
  int n = 0;
  // No box is asked before the first block. A path through a sparse region
  // meets background there, and is walked on, as the plain walk does, for
  // as long as its background keeps the pace crossing asks (umbral in
  // pasos): it mostly crosses before its boxes would have said anything,
  // and in a larger region, whose paths are longer, it would ask them all
  // the more often. One inside a solid region meets none, and its boxes
  // then end it.
  if (aciertos > umbral) return true;
  // Then on to sample 64 if the block met any, and 64 samples at a time.
  const auto alPaso = [&] {
    return desde == kBloque ? aciertos > 0
                            : aciertos * static_cast<long long>(pasos) >= static_cast<long long>(umbral) * desde;
  };
  while (desde < pasos && alPaso()) {
    const int hasta = std::min(pasos, (desde / 64 + 1) * 64);
    aciertos += camino.fondo(desde, hasta, static_cast<int>(umbral - aciertos));
    desde = hasta;
    if (aciertos > umbral) return true;
  }
  if (desde == pasos) return false;
  long long pendiente = camino.cota(desde, pasos);
  if (aciertos + pendiente <= umbral) return false;
  pila[n++] = {desde, pasos, static_cast<int>(pendiente)};
  while (n > 0) {
    const Tramo t = pila[--n];
    const int largo = t.hasta - t.desde;
    // A short stretch, or one whose bound says nothing, is walked.
    if (largo <= 16 || (largo <= 64 && t.cota >= largo)) {
      aciertos += camino.fondo(t.desde, t.hasta, static_cast<int>(umbral - aciertos));
      pendiente -= t.cota;
      if (aciertos > umbral) return true;
    } else {
      const int medio = t.desde + largo / 2;
      const int c1 = camino.cota(t.desde, medio), c2 = camino.cota(medio, t.hasta);
      pendiente += static_cast<long long>(c1) + c2 - t.cota;
      if (c2 > 0) pila[n++] = {medio, t.hasta, c2};
      if (c1 > 0) pila[n++] = {t.desde, medio, c1};
    }
    if (aciertos + pendiente <= umbral) return false;
  }
  return aciertos > umbral;
}

// The walk of cruzaFondo set up and, with the sums, its first block
// counted: a walk's first samples wait on its length's square root and on
// their own divisions, so the two walks of a pair, set up one after the
// other, have theirs read side by side.
class Travesia {
 public:
  Travesia(const uint16_t* imagen, const Dimensiones* dims, PuntoReal p, PuntoReal q, int tol,
           const SumasFondo* sumas)
      : d_(std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y))),
        pasos_(truncaEntero32(std::floor(d_))),
        // The walk stops at the first sample that makes the background
        // exceed both bounds: it crosses when all its samples hold more
        // than their larger.
        umbral_(std::max(tol, truncaEntero32(std::floor(kFraccionFondo * d_)))),
        camino_(imagen, dims, p, q, d_, sumas) {
    if (!camino_.conSumas() || !(pasos_ > 0)) return;
    desde_ = std::min(pasos_, kBloque);
    aciertos_ = camino_.fondo(0, desde_, umbral_);
  }

  bool cruza() const {
    if (!(pasos_ > 0)) return false;
    if (!camino_.conSumas()) return camino_.fondo(0, pasos_, umbral_) > umbral_;
    return masFondoQue(camino_, pasos_, umbral_, desde_, aciertos_);
  }

 private:
  double d_;
  int pasos_, umbral_;
  Camino camino_;
  int desde_ = 0;
  long long aciertos_ = 0;
};

}  // namespace

bool cruzaFondo(const uint16_t* imagen, const Dimensiones* dims, PuntoReal p, PuntoReal q, int tol,
                const SumasFondo* sumas) {
  return Travesia(imagen, dims, p, q, tol, sumas).cruza();
}

bool redundantes(const uint16_t* imagen, const Dimensiones* dims, const Segmento& a,
                 const Segmento& b, int tol, const SumasFondo* sumas) {
  const Travesia inicios(imagen, dims, {a.x1, a.y1}, {b.x1, b.y1}, tol, sumas);
  const Travesia finales(imagen, dims, {a.x2, a.y2}, {b.x2, b.y2}, tol, sumas);
  return !(inicios.cruza() && finales.cruza());
}

namespace {

// The plain reading of a pruning pass: pairs i < j by position in the list,
// erasing from the list itself.
template <typename Redundante>
std::deque<Segmento> podaPorPosiciones(std::deque<Segmento> lista, Redundante redundante) {
  for (int i = 0; i < static_cast<int>(lista.size()); ++i) {
    for (int j = i + 1; j < static_cast<int>(lista.size());) {
      if (redundante(lista[i], lista[j])) {
        if (borraRedundante(lista, i, j)) break;
        continue;
      }
      ++j;
    }
  }
  return lista;
}

// The same pass over a linked list of the segments: an erasure unlinks one
// element instead of moving every later one, and each position rule of the
// plain reading becomes a step along the links. After the earlier segment of
// a pair is erased the pass goes on from the element that moved into its
// place, or, when the later one was the last, from the one after that.
template <typename Redundante>
std::deque<Segmento> podaEnlazada(std::deque<Segmento> lista, Redundante redundante) {
  const int n = static_cast<int>(lista.size());
  const int fin = n;
  std::vector<int> siguiente(static_cast<std::size_t>(n)), anterior(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    siguiente[k] = k + 1;
    anterior[k] = k - 1;
  }
  int primero = n > 0 ? 0 : fin;
  std::vector<bool> vivo(static_cast<std::size_t>(n), true);
  auto borra = [&](int k) {
    if (anterior[k] >= 0) siguiente[anterior[k]] = siguiente[k];
    else primero = siguiente[k];
    if (siguiente[k] != fin) anterior[siguiente[k]] = anterior[k];
    vivo[k] = false;
  };
  for (int i = primero; i != fin;) {
    int proximo = -1;
    for (int j = siguiente[i]; j != fin;) {
      if (!redundante(lista[i], lista[j])) {
        j = siguiente[j];
        continue;
      }
      if (lista[j].longitud > lista[i].longitud) {
        const bool ultimo = siguiente[j] == fin;
        const int sucesor = siguiente[i];
        borra(i);
        proximo = ultimo ? siguiente[sucesor] : sucesor;
        break;
      }
      const int despues = siguiente[j];
      borra(j);
      j = despues;
    }
    i = proximo >= 0 ? proximo : siguiente[i];
  }
  std::deque<Segmento> quedan;
  for (int k = 0; k < n; ++k)
    if (vivo[k]) quedan.push_back(std::move(lista[k]));
  return quedan;
}

auto criterio0(const uint16_t* imagen, const Dimensiones* dims, const SumasFondo* sumas = nullptr) {
  return [=](const Segmento& si, const Segmento& sj) {
    return claseSigno(si) * claseSigno(sj) >= 0 && redundantes(imagen, dims, si, sj, kTolerancia, sumas);
  };
}

auto criterio1(const uint16_t* imagen, const Dimensiones* dims, double paso,
               const SumasFondo* sumas = nullptr) {
  return [=](const Segmento& si, const Segmento& sj) {
    const double dTheta = std::fabs(si.angulo - sj.angulo);
    if (!(dTheta <= paso || dTheta >= kPi - paso)) return false;
    const int signo = claseSigno(si) * claseSigno(sj);
    std::cout << "signo: " << signo << '\n';
    const int tol = signo < 0 ? kTolerancia : kToleranciaMismoSigno;
    return redundantes(imagen, dims, si, sj, tol, sumas);
  };
}

}  // namespace

std::deque<Segmento> optimiza0(const uint16_t* imagen, const Dimensiones* dims,
                               std::deque<Segmento> lista, const SumasFondo* sumas) {
  return podaEnlazada(std::move(lista), criterio0(imagen, dims, sumas));
}

std::deque<Segmento> optimiza1(const uint16_t* imagen, const Dimensiones* dims,
                               std::deque<Segmento> lista, double paso, const SumasFondo* sumas) {
  return podaEnlazada(std::move(lista), criterio1(imagen, dims, paso, sumas));
}

std::deque<Segmento> optimiza0Referencia(const uint16_t* imagen, const Dimensiones* dims,
                                         std::deque<Segmento> lista) {
  return podaPorPosiciones(std::move(lista), criterio0(imagen, dims));
}

std::deque<Segmento> optimiza1Referencia(const uint16_t* imagen, const Dimensiones* dims,
                                         std::deque<Segmento> lista, double paso) {
  return podaPorPosiciones(std::move(lista), criterio1(imagen, dims, paso));
}
