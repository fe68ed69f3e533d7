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
}
