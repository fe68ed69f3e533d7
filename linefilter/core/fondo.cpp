#include "fondo.h"

#include <algorithm>
#include <cstddef>
#include <utility>

SumasFondo::SumasFondo(const uint16_t* imagen, int columnas, int filas)
    : columnas_(std::max(columnas, 0)), palabrasFila_((static_cast<std::size_t>(columnas_) + 63) / 64) {
  const std::size_t c = static_cast<std::size_t>(columnas_), r = static_cast<std::size_t>(std::max(filas, 0));
  const std::size_t ancho = c + 1;
  sumas_.assign(ancho * (r + 1), 0);
  // At least the first word, which the walks read for samples off the slice.
  bits_.assign(std::max<std::size_t>(palabrasFila_ * r, 1), 0);
  // Row 0 holds no background, so its sums stay those of the row above: 0.
  for (std::size_t y = 1; y < r; ++y) {
    const uint16_t* fila = imagen + y * c;
    const uint16_t* arriba = sumas_.data() + y * ancho;
    uint16_t* aqui = sumas_.data() + (y + 1) * ancho;
    uint16_t enFila = 0;
    // Column 0 is not background either.
    aqui[1] = arriba[1];
    uint64_t* bits = bits_.data() + y * palabrasFila_;
    for (std::size_t x = 1; x < c; ++x) {
      const bool fondo = fila[x] <= 255;
      enFila = static_cast<uint16_t>(enFila + fondo);
      aqui[x + 1] = static_cast<uint16_t>(arriba[x + 1] + enFila);
      bits[x >> 6] |= static_cast<uint64_t>(fondo) << (x & 63);
    }
  }
  despeja(r);
}

void SumasFondo::despeja(std::size_t filas) {
  const std::size_t c = static_cast<std::size_t>(columnas_), t = kTesela;
  teselasFila_ = (c + t - 1) / t;
  const std::size_t alto = (filas + t - 1) / t;
  teselas_.assign(std::max<std::size_t>(teselasFila_ * alto, 1), 0);
  // A square is open when its kTesela rows each hold kTesela background
  // bits; a slice's last partial squares are not. Its distance to the
  // squares around the slice, for a start.
  for (std::size_t ty = 0; ty < filas / t; ++ty)
    for (std::size_t tx = 0; tx < c / t; ++tx) {
      bool abierta = true;
      for (std::size_t y = ty * t; y < (ty + 1) * t && abierta; ++y)
        abierta = ((bits_[y * palabrasFila_ + tx * t / 64] >> (tx * t % 64)) & 0xFF) == 0xFF;
      const std::size_t borde = std::min({tx + 1, ty + 1, teselasFila_ - tx, alto - ty, std::size_t{255}});
      teselas_[ty * teselasFila_ + tx] = abierta ? static_cast<uint8_t>(borde) : 0;
    }
  // Two sweeps, each over the four neighbours already swept, give the
  // distance to the nearest closed square, across or diagonally.
  const long ancho = static_cast<long>(teselasFila_), altoL = static_cast<long>(alto);
  const auto barre = [&](long x, long y, long s) {
    uint8_t& d = teselas_[static_cast<std::size_t>(y * ancho + x)];
    if (d == 0) return;
    unsigned m = d;
    for (const auto& [dx, dy] : {std::pair{-s, 0L}, {0L, -s}, {-s, -s}, {s, -s}}) {
      const long u = x + dx, v = y + dy;
      if (u >= 0 && u < ancho && v >= 0 && v < altoL)
        m = std::min(m, teselas_[static_cast<std::size_t>(v * ancho + u)] + 1u);
    }
    d = static_cast<uint8_t>(m);
  };
  for (long y = 0; y < altoL; ++y)
    for (long x = 0; x < ancho; ++x) barre(x, y, 1);
  for (long y = altoL - 1; y >= 0; --y)
    for (long x = ancho - 1; x >= 0; --x) barre(x, y, -1);
}
