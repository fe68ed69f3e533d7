#pragma once

// The pruning's walk between two points of two segments (cruzaFondo), which
// counts the background samples along it: block by block in vector lanes
// where the machine has them (cpu.h), and passing over the stretches whose
// boxes hold too little background to matter.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cpu.h"
#include "enteros.h"
#include "fondo.h"
#include "poda.h"
#include "tipos.h"

// The samples of a walk counted side by side.
constexpr int kBloque = 8;

// The walk's positions along one axis for samples k ... k + kBloque - 1, each
// (b - a) k / d + a as the walk computes it. The divisions, the slow part of
// a sample, run side by side, and no sample waits for the last one's pixel.
void posicionesBloque(double a, double b, double d, int k, double* v);

// How far a position taken as k r + a, with r = (b - a) / d, may stray from
// the walk's own (b - a) k / d + a, for 0 <= k <= d: some 6 units of the
// last place of |b - a| + |a|, taken with room to spare. 0 where the two
// agree exactly: b = a, or b - a = +-d a whole number (its products by k
// are exact, so its quotients are +-k, and r is +-1).
double margenDelProducto(double a, double b, double d);

// The floors of those positions, taken as k r + a without a division; false
// where one might differ from the walk's, its position lying within e of a
// whole number (or not a number).
bool pisosBloque(double a, double r, double e, int k, double* v);

// How many of n samples at (xs, ys) lie on background pixels, off column 0
// and row 0, the background read from bits (palabras words a row). A
// sample's pixel is the floor of its position. No branch depends on the
// slice, whose background and regions alternate unpredictably along a
// walk: only a pixel on the slice is read, elsewhere the first word is
// (a slice of one row or column has no pixel (1, 1) to stand in).
// Where the machine has them, the floors are single instructions.
int fondoEnBits(const double* xs, const double* ys, int n, int columnas, int filas, const uint64_t* bits,
                std::size_t palabras);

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
        rx_((q.x - p.x) / d),
        ry_((q.y - p.y) / d),
        ex_(margenDelProducto(p.x, q.x, d)),
        ey_(margenDelProducto(p.y, q.y, d)),
        carriles_(sumas && sumas->indicesDe32Bits() && carriles() == Carriles::avx512) {}

  bool conSumas() const { return sumas_ != nullptr; }

  // The background samples among desde ... hasta - 1, counted a block of
  // samples at a time until there are more than basta (a count past basta
  // may then exceed it by a few).
  int fondo(int desde, int hasta, int basta) const {
    if constexpr (kConVectores)
      if (carriles_) return fondoAvx512(desde, hasta, basta);
    int aciertos = 0;
    double xs[kBloque], ys[kBloque];
    for (int k = desde; k < hasta; k += kBloque) {
      // Floors, which is all the tests below take of a position.
      if (!(pisosBloque(p_.x, rx_, ex_, k, xs) & pisosBloque(p_.y, ry_, ey_, k, ys))) {
        posicionesBloque(p_.x, q_.x, d_, k, xs);
        posicionesBloque(p_.y, q_.y, d_, k, ys);
      }
      const int n = std::min(kBloque, hasta - k);
      if (sumas_) {
        const int enBloque = fondoEnBits(xs, ys, n, columnas_, filas_, sumas_->bits(), sumas_->palabrasFila());
        aciertos += enBloque;
        if (enBloque == kBloque) {
          const int salto = tramoDespejado(static_cast<int>(std::floor(xs[kBloque - 1])),
                                           static_cast<int>(std::floor(ys[kBloque - 1])), k, hasta);
          aciertos += salto;
          k += salto;
        }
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

  // After a block of samples k ... k + kBloque - 1 all on background, the
  // last one's pixel (x, y): how many samples after the block are too. The
  // pixel of sample k + kBloque - 1 + m lies within m + 1 columns and rows
  // of (x, y) (a unit step moves a position by at most 1 along each axis,
  // and the computed positions stray from the line by some 1e-12), so the
  // next despejado - 1 samples lie on the open background around it, off
  // column 0 and row 0. None past hasta is counted.
  int tramoDespejado(int x, int y, int k, int hasta) const {
    return std::max(0, std::min(sumas_->despejado(x, y) - 1, hasta - (k + kBloque)));
  }

  // fondo with sumas, a block in one vector of doubles: the floors as
  // pisosBloque takes them, or where it cannot as posicionesBloque does,
  // then fondoEnBits's test lane by lane, the words of the samples on the
  // slice gathered.
  int fondoAvx512(int desde, int hasta, int basta) const;  // camino_avx.cpp

  const uint16_t* imagen_;
  const Dimensiones* dims_;
  const SumasFondo* sumas_;
  int columnas_, filas_;
  PuntoReal p_, q_;
  double d_;
  // The steps of a sample's position along each axis, and the margins a
  // position taken by them may stray by (see pisosBloque).
  double rx_, ry_, ex_, ey_;
  bool carriles_;
};
