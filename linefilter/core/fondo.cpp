#include "fondo.h"

#include <algorithm>
#include <cstddef>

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
  // Only whole squares can be open; a slice's last partial ones are not.
  const std::size_t tc = c / t, tr = filas / t;
  teselasFila_ = (c + t - 1) / t;
  teselas_.assign(std::max<std::size_t>(teselasFila_ * ((filas + t - 1) / t), 1), 0);
  // A square is open when its kTesela rows each hold kTesela background bits.
  for (std::size_t ty = 0; ty < tr; ++ty)
    for (std::size_t tx = 0; tx < tc; ++tx) {
      bool abierta = true;
      for (std::size_t y = ty * t; y < (ty + 1) * t && abierta; ++y) {
        const uint64_t palabra = bits_[y * palabrasFila_ + (tx * t) / 64];
        abierta = ((palabra >> ((tx * t) & 63)) & 0xFF) == 0xFF;
      }
      // Distance to the squares around the slice, for a start.
      const std::size_t borde = std::min({tx + 1, ty + 1, teselasFila_ - tx, (filas + t - 1) / t - ty, 255ul});
      teselas_[ty * teselasFila_ + tx] = abierta ? static_cast<uint8_t>(borde) : 0;
    }
  // Two sweeps over the squares' eight neighbours give the distance to the
  // nearest closed one, across or diagonally.
  const std::size_t ancho = teselasFila_, alto = (filas + t - 1) / t;
  const auto en = [&](std::size_t x, std::size_t y) -> uint8_t& { return teselas_[y * ancho + x]; };
  for (std::size_t y = 0; y < alto; ++y)
    for (std::size_t x = 0; x < ancho; ++x) {
      uint8_t& d = en(x, y);
      if (d == 0) continue;
      unsigned m = d;
      if (x > 0) m = std::min<unsigned>(m, en(x - 1, y) + 1u);
      if (y > 0) {
        m = std::min<unsigned>(m, en(x, y - 1) + 1u);
        if (x > 0) m = std::min<unsigned>(m, en(x - 1, y - 1) + 1u);
        if (x + 1 < ancho) m = std::min<unsigned>(m, en(x + 1, y - 1) + 1u);
      }
      d = static_cast<uint8_t>(m);
    }
  for (std::size_t y = alto; y-- > 0;)
    for (std::size_t x = ancho; x-- > 0;) {
      uint8_t& d = en(x, y);
      if (d == 0) continue;
      unsigned m = d;
      if (x + 1 < ancho) m = std::min<unsigned>(m, en(x + 1, y) + 1u);
      if (y + 1 < alto) {
        m = std::min<unsigned>(m, en(x, y + 1) + 1u);
        if (x + 1 < ancho) m = std::min<unsigned>(m, en(x + 1, y + 1) + 1u);
        if (x > 0) m = std::min<unsigned>(m, en(x - 1, y + 1) + 1u);
      }
      d = static_cast<uint8_t>(m);
    }
}
