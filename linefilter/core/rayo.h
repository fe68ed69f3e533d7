#pragma once

// The ray walk of the detection: a ray cast from a region's pixel at one
// angle, its counting pass (how much of it the region holds) and its
// locating pass (where its segment lies). rayo.cpp walks it plainly, sample
// by sample over the slice (trazaSegmento); rayo_rapido.cpp walks it within
// a search of its region and angle (Busqueda), by the region's map and
// outline, and gives the same segment.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "banda.h"
#include "pasos.h"
#include "region.h"
#include "segmento.h"
#include "tipos.h"

// The first sample from which on a ray's count, cuenta so far, could no
// longer pass minRun: nothing from fin on matches, and a run adds at most
// one more than its length.
inline long long agotadoDesde(int fin, int cuenta, int minRun) {
  return static_cast<long long>(fin) + std::min(0, 1 + cuenta - minRun);
}

// What a search knows of one of its rays before casting it: the first sample
// from which on none lies inside the outline (Busqueda::fines) and where its
// band bound lies (CotaBanda::banda).
struct Partida {
  int fin = std::numeric_limits<int>::max();
  std::size_t banda = 0;
};

// One of the outline's lines u.p <= cota the rays can leave by, with the
// inverse of its slope against them.
struct Salida {
  double ux, uy, cota, inverso;
};

// Where the start pixels of a region lie along the outline's directions:
// row d holds u_d . p of each pixel, the same for every angle.
void proyecta(const std::vector<std::pair<int, int>>& pixeles, std::vector<double>& proyecciones);

// What the rays of one angle through one region share: the region's outline
// and map, the angle's offsets, the band bound where there is one (set once
// built), and the outline's lines the rays can leave by (see fines), each
// with its bound and the inverse of its slope against the rays.
struct Busqueda {
  static constexpr double kMargen = 1e-6;
  static constexpr double kMinimaInclinacion = 0.1;

  Busqueda(const ContornoRegion& c, const MapaRegion& m, const PasosAngulo& p);

  // For each start pixel, the first sample from which on every sample of
  // its ray lies beyond one of the outline's lines. For a line u.p <= h the
  // exact position x0 + k d passes h + margin once k > (h + margin - u.x0) /
  // (u.d). The computed samples stray from the exact line by some 1e-12,
  // the outline's bounds and the product by the slope's inverse err by as
  // little, and the margin of 1e-6 covers them all; so a sample past that k
  // lies outside the outline, and so does the pixel square holding it. Lines
  // almost parallel to the rays are skipped, their bound being weak, but for
  // the box's sides (directions 0 and pi/2): the bound they give is far off
  // then, or infinite, yet its error relative to the distance it measures is
  // as small. With them, a sample before fin lies less than a step and the
  // margin past each side, so in the box's frame of two pixels (MapaRegion).
  // One pass for all of an angle's start pixels, with no division for any.
  // Returns the greatest.
  // proyecciones are the pixels' (see proyecta).
  int fines(const std::vector<double>& proyecciones, std::size_t n, std::vector<int>& fin,
            std::vector<double>& limites) const;

  // Whether the band bound holds for a ray: its samples up to fin are all
  // tabulated.
  bool conBanda(const Partida& p) const { return banda && p.fin <= pasos->largo; }

  // Whether, cuenta counted before a search from sample u, the band shows
  // that the ray from (x0, y0) can no longer pass minRun.
  bool bandaAgota(int x0, int y0, const Partida& p, int u, int cuenta, int minRun) const {
    return conBanda(p) && u < p.fin && cuenta + banda->cota(x0, y0, p.banda, u) <= minRun;
  }

  // Whether the ray from (x0, y0) is too short before it is cast: the first
  // tests of its counting pass (cuentaPorMascaras), which would end it at
  // once. Most rays of a sparse region end so.
  bool sinEsperanza(int x0, int y0, const Partida& p, int minRun) const {
    return agotadoDesde(p.fin, 0, minRun) <= 0 || bandaAgota(x0, y0, p, 0, 0, minRun);
  }

  const ContornoRegion* contorno;
  const MapaRegion* mapa;
  const PasosAngulo* pasos;
  // Where the map is read in lanes, its offsets of the angle's samples
  // (MapaRegion::desplazamientos) as far as the table goes or the greatest
  // fin.
  const int32_t* desplazamientos = nullptr;
  const CotaBanda* banda = nullptr;
  std::array<Salida, ContornoRegion::kDirecciones> salidas{};
};

// Sample k of a ray: (x0 + k cos t, y0 + k sin t). It matches when its pixel
// lies inside the grid and holds the label.
//
// A ray may be given what the rays of its angle through its region share
// (see Busqueda). Matching then reads the region's map and needs no test
// against the grid, since the outline's box lies inside it; the pixels of
// its samples are found by the angle's offsets without computing their
// positions; and the ray knows the first sample from which on it lies beyond
// one of the outline's lines: no sample from there on can match.
class Rayo {
 public:
  Rayo(const uint16_t* imagen, const Dimensiones* dims, int x0, int y0, double theta, int etiqueta,
       const Busqueda* busqueda = nullptr, int fin = std::numeric_limits<int>::max())
      : imagen_(imagen),
        columnas_(dims->dim0),
        filas_(dims->dim1),
        x0_(x0),
        y0_(y0),
        cos_(busqueda ? busqueda->pasos->cos : std::cos(theta)),
        sin_(busqueda ? busqueda->pasos->sin : std::sin(theta)),
        etiqueta_(etiqueta),
        caja_(busqueda ? &busqueda->contorno->caja : nullptr),
        mapa_(busqueda ? busqueda->mapa : nullptr),
        dx_(busqueda ? busqueda->pasos->dx.data() : nullptr),
        dy_(busqueda ? busqueda->pasos->dy.data() : nullptr),
        desplazamientos_(busqueda ? busqueda->desplazamientos : nullptr),
        lugar_(desplazamientos_ ? static_cast<int>(mapa_->lugar(x0, y0)) : 0),
        largo_(busqueda ? busqueda->pasos->largo : 0),
        fin_(busqueda ? fin : std::numeric_limits<int>::max()) {}

  double x(int k) const { return x0_ + k * cos_; }
  double y(int k) const { return y0_ + k * sin_; }

  // Without an outline; with one, see mascara.
  bool coincide(int k) const {
    // Bounds are tested on the floored reals, so a far position is never
    // converted to an int that does not fit.
    const double px = std::floor(x(k));
    const double py = std::floor(y(k));
    if (!(px >= 0 && px < columnas_ && py >= 0 && py < filas_)) return false;
    const std::size_t i = static_cast<std::size_t>(py) * static_cast<std::size_t>(columnas_) +
                          static_cast<std::size_t>(px);
    return imagen_[i] == etiqueta_;
  }

  // The first index >= k whose sample does not match, without an outline.
  // The ray leaves the grid after finitely many unit steps, so this always
  // ends.
  int finDeTramo(int k) const {
    while (coincide(k)) ++k;
    return k;
  }

  bool dentroEstricto(double X, double Y) const { return X > 0 && X < columnas_ && Y > 0 && Y < filas_; }
  bool dentroEstricto(int k) const { return dentroEstricto(x(k), y(k)); }

  // With an outline only. Bit b tells whether sample desde + b matches, for
  // the first n <= 64 samples; those from fin_ on cannot and are left 0. No
  // branch depends on the image, so a noisy region costs no mispredictions.
  uint64_t mascara(int desde, int n) const;

  // The first k >= 1 whose sample is not strictly inside the grid. From
  // sample 1 on each coordinate moves monotonically and starts inside the
  // closed grid, so the samples strictly inside form a run from 1: an
  // estimate from the line's exit, corrected by testing the computed samples.
  int primeraFueraDeLaMalla() const;

  int fin() const { return fin_; }
  int inicioX() const { return x0_; }
  int inicioY() const { return y0_; }

 private:
  // Whether sample k, 0 <= k < largo_, lies in the box, and then its pixel.
  bool enCajaTabulada(int k, int& px, int& py) const;

  const uint16_t* imagen_;
  int columnas_;
  int filas_;
  int x0_;
  int y0_;
  double cos_;
  double sin_;
  int etiqueta_;
  const CajaRegion* caja_;
  const MapaRegion* mapa_;
  const int32_t* dx_;
  const int32_t* dy_;
  const int32_t* desplazamientos_;
  int lugar_;
  int largo_;
  int fin_;
};

// The segment of a ray from its start (sx, sy) to its end (X, Y).
inline Segmento segmentoDeRayo(double sx, double sy, double X, double Y, double theta, double pendiente,
                               int etiqueta) {
  const double dx = sx - X;
  const double dy = sy - Y;
  Segmento s((sx + X) / 2, (sy + Y) / 2, std::sqrt(dx * dx + dy * dy), theta, pendiente);
  s.x1 = sx;
  s.y1 = sy;
  s.x2 = X;
  s.y2 = Y;
  s.etiqueta = etiqueta;
  return s;
}

// trazaSegmento within a search: the counting pass ends as soon as what is
// left of the ray inside the outline could no longer make it long: the rest
// of the walk would count too little, or step over background only. tramos
// is room for the counting pass's runs.
Segmento trazaEnBusqueda(const uint16_t* imagen, const Dimensiones* dims, int x0, int y0, double theta, int minRun,
                         int etiqueta, const Busqueda& busqueda, Partida partida,
                         std::vector<std::pair<int, int>>& tramos);
