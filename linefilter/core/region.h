#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "cpu.h"
#include "etiquetado.h"
#include "pasos.h"

// The inclusive box of a region's pixels.
struct CajaRegion {
  int x0 = std::numeric_limits<int>::max(), y0 = std::numeric_limits<int>::max();
  int x1 = -1, y1 = -1;
};

// Where a region lies: the box of its pixels and, for eight directions u
// (angles 0, pi/8, ..., 7pi/8), the least and greatest u.p over the corners
// of its pixel squares: a convex outline holding every pixel of the region.
struct ContornoRegion {
  static constexpr std::size_t kDirecciones = 8;
  static const std::array<double, 2>& direccion(std::size_t m);

  ContornoRegion();
  void incluye(int x, int y);

  CajaRegion caja;
  std::array<double, kDirecciones> minimo, maximo;
};

// The pixels of a region's box that hold its label, a bit each, row by row,
// in a frame of kBorde unset pixels. A ray reads these instead of the slice:
// a few kilobytes for most regions, which stay in the cache where the
// slice's rows they cross would not.
//
// The vector reads take a sample's bit by its place in the framed box, the
// ray's start's place plus the angle's offset for the sample (see
// desplazamientos), with no test of the box: the samples before a ray's
// fin stay within the frame (see Busqueda::fines), so the place never wraps
// to another row.
class MapaRegion {
 public:
  static constexpr int kBorde = 2;

  void rellena(const uint16_t* imagen, int columnas, const CajaRegion& caja, int etiqueta) {
    caja_ = caja;
    ancho_ = static_cast<std::size_t>(caja.x1 - caja.x0 + 1 + 2 * kBorde);
    const std::size_t alto = static_cast<std::size_t>(caja.y1 - caja.y0 + 1 + 2 * kBorde);
    bits_.assign((ancho_ * alto + 63) / 64 + 1, 0);
    carriles_ = ancho_ * alto > static_cast<std::size_t>(INT32_MAX) ? Carriles::ninguno : carriles();
    for (int y = caja.y0; y <= caja.y1; ++y) {
      const uint16_t* fila = imagen + static_cast<std::size_t>(y) * static_cast<std::size_t>(columnas);
      std::size_t j = lugar(caja.x0, y);
      for (int x = caja.x0; x <= caja.x1; ++x, ++j)
        bits_[j >> 6] |= static_cast<uint64_t>(fila[x] == etiqueta) << (j & 63);
    }
  }

  // The bit of pixel (x, y) of the box, or of the frame's first pixel (unset)
  // when dentro is false: the index is chosen, not branched on.
  bool tiene(bool dentro, int x, int y) const {
    const std::size_t j = dentro ? lugar(x, y) : 0;
    return (bits_[j >> 6] >> (j & 63)) & 1;
  }

  // The place of pixel (x, y), within the frame, in the framed box.
  std::size_t lugar(int x, int y) const {
    return static_cast<std::size_t>(y - caja_.y0 + kBorde) * ancho_ + static_cast<std::size_t>(x - caja_.x0 + kBorde);
  }

  // What the places of the samples k < hasta of the rays of an angle add to
  // their start's: dy[k] times the framed width plus dx[k]; then a vector's
  // worth of zeros, as the reads take whole vectors.
  void desplazamientos(const PasosAngulo& p, int hasta, std::vector<int32_t>& d) const {
    const std::size_t n = static_cast<std::size_t>(std::max(hasta, 0));
    d.assign(n + PasosAngulo::kRelleno, 0);
    const auto ancho = static_cast<int64_t>(ancho_);
    // Only the places of samples inside the frame are used, and those fit.
    for (std::size_t k = 0; k < n; ++k) d[k] = static_cast<int32_t>(p.dy[k] * ancho + p.dx[k]);
  }

  // Bit b tells whether the sample at place base + d[b] is set, for n <= 64
  // samples, eight at a time: d is read up to the next multiple of 8, the
  // lanes from n on count as unset (region_avx.cpp).
  uint64_t bitsAvx2(const int32_t* d, int base, int n) const;
  // bitsAvx2 sixteen at a time, d read up to the next multiple of 16.
  uint64_t bitsAvx512(const int32_t* d, int base, int n) const;

  // Whether the lanes run here: the machine has them and every place in the
  // framed box fits a lane.
  bool vectorial() const { return carriles_ != Carriles::ninguno; }
  uint64_t bits(const int32_t* d, int base, int n) const {
    if constexpr (kConVectores) return carriles_ == Carriles::avx512 ? bitsAvx512(d, base, n) : bitsAvx2(d, base, n);
    return 0;
  }

 private:
  Carriles carriles_ = Carriles::ninguno;
  CajaRegion caja_;
  std::size_t ancho_ = 0;
  std::vector<uint64_t> bits_;
};

// Where the regions to search lie: each kept label's outline over the whole
// slice, and its pixels on the search grid in the order of the full scan
// (columns x = 0, speed, ..., and in each the rows y = 0, speed, ...).
struct RegionesABuscar {
  std::vector<int> indice;  // label -> entry, -1 when the label is not searched
  std::vector<ContornoRegion> contornos;
  std::vector<std::vector<std::pair<int, int>>> pixeles;
};

RegionesABuscar localizaRegiones(const uint16_t* imagen, int columnas, int filas, int speed,
                                 const ListaRegiones& kept);
