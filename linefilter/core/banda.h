#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "cpu.h"
#include "pasos.h"

// A bound on what is left of a ray that the region's outline cannot give:
// in a sparse region (the thin networks a noisy slice leaves) a ray crosses
// long stretches near no region pixel, which the outline still counts as
// possible matches.
//
// Take the ray's major axis and its tangent t against it (PasosAngulo), and
// S(M) = floor(M t) exactly. Sample k of the ray from pixel (x0, y0) lies on
// line M = M0 + mayor_k across that axis, at minor coordinate m0 + menor_k.
// For any reals A and B, floor(A + B) - floor(A) is floor(B) or one more;
// so S(M) - S(M0) is floor(mayor_k t) or one more, and the sample lies at
// m0 - S(M0) + S(M) + e with e in [desvioMin - 1, desvioMax], the angle's
// own range (3 wide on most angles, 2 along the axes). So only the samples
// on lines whose band m0 - S(M0) + S(M) + [lo, hi] holds a region pixel can
// match; and such lines, one after another, hold consecutive samples: at
// most porLinea a line, and as the ray advances |c| >= 1/sqrt(2) along the
// axis a sample, at most floor(L / |c|) + 1 on L lines. A search from u adds,
// for each run it finds, one more than the run's length, and a run that ends
// inside such a stretch of n samples leaves the next two untested; so the
// runs in it add at most n + 1. CotaBanda sums that over the stretches from
// each line on, in the ray's direction, for every band. No rounding enters
// but the products of the step, whose error is far below the margin taken.

// The pixels of one region's box, a bit each, along both axes, and the same
// widened across each line by [lo, hi].
class LineasRegion {
 public:
  // The box's columns x0 ... x1 and rows y0 ... y1 of the slice (columnas
  // wide), bit set where the pixel holds etiqueta; and the start pixels of
  // the rays to be bounded, pixels of the region. The box's bits are read
  // from the slice, which must stay as it is, when first asked for: most
  // searches build no table (see CotaBanda::prepara) and need none.
  void rellena(const uint16_t* imagen, int columnas, int x0, int y0, int x1, int y1, int etiqueta,
               const std::vector<std::pair<int, int>>& inicios);

  // Line i across major axis x (column x0 + i) or y (row y0 + i): the least
  // and greatest other coordinate of a start pixel on it, or lo > hi where
  // there is none.
  struct Extension {
    int lo, hi;
  };
  const std::vector<Extension>& inicios(bool mayorX) const { return mayorX ? iniciosColumna_ : iniciosFila_; }

  int x0() const { return x0_; }
  int y0() const { return y0_; }
  int ancho() const { return ancho_; }
  int alto() const { return alto_; }

  // Line i across major axis x (column x0 + i, bits by row) or y (row
  // y0 + i, bits by column), widened: bit r + kMargen of the result is set
  // when any of the line's bits r + lo ... r + hi is.
  static constexpr int kMargen = 64;
  const uint64_t* ensanchada(bool mayorX, int i, int lo, int hi);
  int palabrasEnsanchadas(bool mayorX) const { return palabras(mayorX) + 2; }

 private:
  int palabras(bool mayorX) const { return ((mayorX ? alto_ : ancho_) + 63) / 64; }
  void leeBits();

  int x0_ = 0, y0_ = 0, ancho_ = 0, alto_ = 0;
  const uint16_t* imagen_ = nullptr;
  int columnas_ = 0, etiqueta_ = 0;
  bool bitsLeidos_ = false;
  std::vector<uint64_t> porColumna_, porFila_;
  std::vector<Extension> iniciosColumna_, iniciosFila_;
  // The widened lines of the last (axis, lo, hi) asked for.
  std::vector<uint64_t> ensanchadas_;
  bool hechas_ = false, mayorXHechas_ = false;
  int loHechas_ = 0, hiHechas_ = 0;
};

class CotaBanda {
 public:
  // Whether the counts can be built: they are built in vector lanes
  // (AVX-512BW or AVX2), the widest in use (cpu.h).
  static bool disponible();

  // The counts for the rays of `pasos` from the start pixels of `lineas`
  // (only theirs are asked for); false when none are kept (no start pixel,
  // or the box is too large for them: more than `limite` counts).
  bool prepara(LineasRegion& lineas, const PasosAngulo& pasos,
               std::size_t limite = std::numeric_limits<std::size_t>::max());

  // Where the counts of the ray from (x0, y0), a pixel of the region, lie.
  std::size_t banda(int x0, int y0) const {
    const int mayor0 = mayorX_ ? x0 : y0, menor0 = mayorX_ ? y0 : x0;
    return static_cast<std::size_t>(menor0 - piso(mayor0) - jMin_);
  }

  // At most how much the count of the ray from (x0, y0) can grow over its
  // samples u, u + 1, ..., all below the angle's table length, searching
  // for a run from u on; banda is the ray's.
  int cota(int x0, int y0, std::size_t banda, int u) const {
    const int mayor = mayorX_ ? x0 + dx_[u] : y0 + dy_[u];
    const long long p = adelante_ ? mayor - mayorLo_ : mayorHi_ - mayor;
    if (p >= lineas_) return 0;
    return cuentas_[static_cast<std::size_t>(p) * paso_ + banda];
  }

 private:
  long long piso(int mayor) const { return piso_(mayor); }

  bool mayorX_ = true, adelante_ = true;
  PisoExacto piso_;
  int mayorLo_ = 0, mayorHi_ = 0, lineas_ = 0;
  long long jMin_ = 0;
  std::size_t paso_ = 0;
  const int32_t* dx_ = nullptr;
  const int32_t* dy_ = nullptr;
  // Line p from the box's first in the ray's direction, band j - jMin_: the
  // bound from line p on (see above). Row lineas_ is 0.
  std::vector<uint16_t> cuentas_;
  std::vector<uint16_t> largos_, despues_;
};

// The counts' rows in vector lanes (banda_avx.cpp), which CotaBanda builds
// its table with.
namespace banda_detalle {

// The 64 bits of w (nw words) from bit pos on; bits outside w read 0.
inline uint64_t extrae(const uint64_t* w, int nw, long long pos) {
  if (pos <= -64 || pos >= 64LL * nw) return 0;
  const long long q = pos >= 0 ? pos / 64 : -((-pos + 63) / 64);
  const int s = static_cast<int>(pos - 64 * q);
  const uint64_t bajo = q >= 0 ? w[q] : 0;
  const uint64_t alto = q + 1 < nw ? w[q + 1] : 0;
  return s == 0 ? bajo : (bajo >> s) | (alto << (64 - s));
}

// What each band's running stretch needs as the rows are built from the
// last line back: its length so far (0 where the line holds no pixel in the
// band) and the entry of the line just past it.
struct Tramos {
  uint16_t* largo;
  uint16_t* despues;
};

// Row aqui of the counts from row sig, the widened line w (its bits from
// desde on, paso entries, a multiple of 64) telling which bands hold a
// pixel: where one does, the stretch grows by this line and the entry is
// the bound of its samples, porLinea times its length L at most and at most
// L + floor(L m / 2^16) + 1, plus one, plus the entry past the stretch;
// elsewhere the entry is sig's and the stretch ends, which is all there is
// to do for 64 bands without a pixel (most, in a sparse region).
void filaAvx512(const uint64_t* w, int nw, long long desde, const uint16_t* sig, uint16_t* aqui, std::size_t paso,
                Tramos t, int porLinea, int m);
void filaAvx2(const uint64_t* w, int nw, long long desde, const uint16_t* sig, uint16_t* aqui, std::size_t paso,
              Tramos t, int porLinea, int m);

}  // namespace banda_detalle
