#pragma once

// Synthetic slices for the benchmarks, the same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Samples from a fixed generator, so that every run has the same scene.
class Azar {
 public:
  explicit Azar(uint32_t semilla) : estado_(semilla) {}
  uint32_t operator()(uint32_t n) {
    estado_ = estado_ * 1664525u + 1013904223u;
    return (estado_ >> 8) % n;
  }

 private:
  uint32_t estado_;
};

// Bars of 60 ... 200 samples, 3 ... 6 thick, at any angle, value about 3000,
// one per 64 x 64 block on average, over uniform noise 0 ... 999. A fixed
// linear congruential generator keeps every run on the same slice.
inline std::vector<uint16_t> barrasConRuido(int lado) {
  Azar azar(12345);
  std::vector<uint16_t> v(static_cast<std::size_t>(lado) * lado);
  for (uint16_t& m : v) m = static_cast<uint16_t>(azar(1000));
  const int barras = (lado / 64) * (lado / 64);
  for (int b = 0; b < barras; ++b) {
    const double cx = azar(lado), cy = azar(lado);
    const double largo = 60 + azar(141), grueso = 3 + azar(4);
    const double ang = azar(3600) * 3.141592653589793 / 3600;
    const double ux = std::cos(ang), uy = std::sin(ang);
    for (double t = -largo / 2; t <= largo / 2; t += 0.5)
      for (double u = -grueso / 2; u <= grueso / 2; u += 0.5) {
        const int x = static_cast<int>(std::lround(cx + t * ux - u * uy));
        const int y = static_cast<int>(std::lround(cy + t * uy + u * ux));
        if (x >= 0 && x < lado && y >= 0 && y < lado)
          v[static_cast<std::size_t>(y) * lado + x] = static_cast<uint16_t>(2800 + azar(400));
      }
  }
  return v;
}

// A binary slice (255 on 0) for detection alone: a solid square of 300 x 300
// (of lado / 7 on smaller slices), a solid disc, and a comb of 40 parallel
// bars 4 wide and half the slice long, 10 apart.
inline std::vector<uint16_t> escenaDificil(int lado) {
  std::vector<uint16_t> v(static_cast<std::size_t>(lado) * lado, 0);
  auto pon = [&](int x, int y) {
    if (x >= 0 && x < lado && y >= 0 && y < lado) v[static_cast<std::size_t>(y) * lado + x] = 255;
  };
  const int cuadrado = lado >= 2048 ? 300 : lado / 7;
  for (int y = 0; y < cuadrado; ++y)
    for (int x = 0; x < cuadrado; ++x) pon(lado / 10 + x, lado / 10 + y);
  const int r = cuadrado / 2, cx = lado * 3 / 4, cy = lado / 5;
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r) pon(cx + x, cy + y);
  for (int b = 0; b < 40; ++b)
    for (int y = lado / 2; y < lado / 2 + lado / 2 - 8; ++y)
      for (int g = 0; g < 4; ++g) pon(lado / 20 + b * 10 + g, y);
  return v;
}


// The scenes that tell the diffusion's kinds of windows apart. barrasConRuido
// with zeros: over the whole slice, over its left half, or in squares of 4
// ... 40 samples scattered over about a quarter of it. Then noise that jumps
// between 100 and 20000 (differences the fast exponential meets rarely on
// smooth slices), one value throughout, and every 16-bit value at random.
inline std::vector<uint16_t> todoCeros(int lado) { return std::vector<uint16_t>(static_cast<std::size_t>(lado) * lado, 0); }

inline std::vector<uint16_t> mitadCeros(int lado) {
  std::vector<uint16_t> v = barrasConRuido(lado);
  for (int y = 0; y < lado; ++y)
    for (int x = 0; x < lado / 2; ++x) v[static_cast<std::size_t>(y) * lado + x] = 0;
  return v;
}

inline std::vector<uint16_t> cerosDispersos(int lado) {
  std::vector<uint16_t> v = barrasConRuido(lado);
  Azar azar(777);
  const std::size_t n = v.size();
  for (std::size_t cubierto = 0; cubierto < n / 4;) {
    const int l = 4 + static_cast<int>(azar(37));
    const int x0 = static_cast<int>(azar(static_cast<uint32_t>(lado))), y0 = static_cast<int>(azar(static_cast<uint32_t>(lado)));
    for (int y = y0; y < std::min(lado, y0 + l); ++y)
      for (int x = x0; x < std::min(lado, x0 + l); ++x) v[static_cast<std::size_t>(y) * lado + x] = 0;
    cubierto += static_cast<std::size_t>(l) * l;
  }
  return v;
}

inline std::vector<uint16_t> ruidoContrastado(int lado) {
  std::vector<uint16_t> v(static_cast<std::size_t>(lado) * lado);
  Azar azar(99);
  for (uint16_t& m : v) m = azar(2) ? 20000 : 100;
  return v;
}

inline std::vector<uint16_t> uniforme(int lado) { return std::vector<uint16_t>(static_cast<std::size_t>(lado) * lado, 1000); }

inline std::vector<uint16_t> azar16(int lado) {
  std::vector<uint16_t> v(static_cast<std::size_t>(lado) * lado);
  Azar azar(4321);
  for (uint16_t& m : v) m = static_cast<uint16_t>(azar(65536));
  return v;
}
