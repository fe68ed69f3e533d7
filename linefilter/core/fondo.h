#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The background of a labelled slice (the pixels esFondo counts: off column
// 0 and row 0, holding no region label) summed from the top-left corner, so
// that the background inside any box is four reads. The pruning's walks
// between segments use it to pass over stretches whose box holds too little
// background to matter without visiting their samples.
//
// The sums are kept modulo 2^16, two bytes a pixel: a difference of them is
// exact for any box of fewer than 2^16 pixels, and only such boxes are asked.
// The background is also kept a bit a pixel, for the walks' own samples: a
// sixteenth of the slice's size, it stays in the cache where the slice's
// rows that a steep walk crosses would not.
class SumasFondo {
 public:
  static constexpr long long kAreaMaxima = 65535;
  static constexpr int kTesela = 8;

  SumasFondo(const uint16_t* imagen, int columnas, int filas);

  // Background pixels in columns x0 ... x1 and rows y0 ... y1, a box inside
  // the slice of at most kAreaMaxima pixels.
  int enCaja(int x0, int y0, int x1, int y1) const {
    const std::size_t ancho = static_cast<std::size_t>(columnas_) + 1;
    const std::size_t a = static_cast<std::size_t>(y0) * ancho, b = static_cast<std::size_t>(y1 + 1) * ancho;
    const auto x0s = static_cast<std::size_t>(x0), x1s = static_cast<std::size_t>(x1 + 1);
    return static_cast<uint16_t>(sumas_[b + x1s] - sumas_[a + x1s] - sumas_[b + x0s] + sumas_[a + x0s]);
  }

  // The background a bit a pixel: bit x & 63 of word y * palabrasFila() +
  // x / 64 for pixel (x, y). There is a first word even for a slice without
  // pixels.
  const uint64_t* bits() const { return bits_.data(); }
  std::size_t palabrasFila() const { return palabrasFila_; }
  // Whether every word's index fits 32 bits, as vector lanes take it.
  bool indicesDe32Bits() const { return bits_.size() <= 2147483647u; }

  // How far open background reaches around pixel (x, y) of the slice: every
  // pixel within that many columns and rows of it is background. Read from
  // squares of kTesela x kTesela pixels, so a multiple of kTesela, or 0. A
  // walk through open background counts its samples in strides this long.
  int despejado(int x, int y) const {
    const std::size_t t = static_cast<std::size_t>(y / kTesela) * teselasFila_ + static_cast<std::size_t>(x / kTesela);
    return kTesela * std::max(teselas_[t] - 1, 0);
  }

 private:
  // Fills teselas_ from the bits.
  void despeja(std::size_t filas);

  int columnas_;
  std::size_t palabrasFila_;
  std::vector<uint64_t> bits_;
  // The squares of kTesela x kTesela pixels, from the top-left corner, rows
  // of teselasFila_: 0 for one holding a pixel that is not background or
  // lying off the slice (closed), else how many squares away, across or
  // diagonally, the nearest closed one lies (the squares around the slice
  // count as closed), at most 255.
  std::size_t teselasFila_ = 0;
  std::vector<uint8_t> teselas_;
  // (filas + 1) rows of (columnas + 1): entry (y, x) holds the background of
  // the pixels above row y and left of column x.
  std::vector<uint16_t> sumas_;
};
