#pragma once

#include <cstdint>
#include <vector>

// Where the samples of the rays at one angle fall relative to their start
// pixel. A ray from the integer pixel (x0, y0) puts sample k at
// (x0 + k cos t, y0 + k sin t) in doubles, and its pixel is the floor of
// each; x0 + floor(k cos t) is that floor unless the rounded sum reaches the
// next integer, which needs k cos t within a few units of the last place
// below one. Those k are rare (on a 2048-pixel slice the product must lie
// within 2e-12 below an integer) and end the table: from `largo` on a ray
// computes its samples itself. So for k < largo the offsets are exact for
// every start pixel of a slice whose sides are at most `lado`, wherever a
// sample can fall on the slice.
struct PasosAngulo {
  // Entries past largo, of no meaning, for readers that take sixteen at a time.
  static constexpr int kRelleno = 16;

  double cos = 1, sin = 0;
  double tan = 0;  // the slope of the segments found at this angle
  int largo = 0;
  std::vector<int32_t> dx, dy;  // largo + kRelleno entries

  // How the samples lie across the rays' major axis (x where |cos| >= |sin|,
  // else y), for k < largo: with t the tangent against that axis and
  // (mayor_k, menor_k) sample k's offsets along and across it, menor_k -
  // floor(mayor_k t), the floor exact, lies in [desvioMin, desvioMax]; and
  // at most porLinea samples share a line across the axis.
  bool mayorX = true;
  double pendienteMayor = 0;
  int desvioMin = 0, desvioMax = 0, porLinea = 1;
};

// floor(m t) exactly, t taken as the rational number the double is, for
// |t| <= 1 and |m| < 2^62: no rounding of the product can move the floor.
class PisoExacto {
 public:
  explicit PisoExacto(double t = 0);
  long long operator()(long long m) const {
    const __int128 p = static_cast<__int128>(m) * mantisa_;
    // An arithmetic shift floors; past 127 places only the sign is left.
    return desplazamiento_ < 127 ? static_cast<long long>(p >> desplazamiento_) : (p < 0 ? -1 : 0);
  }

 private:
  long long mantisa_ = 0;  // t = mantisa_ 2^-desplazamiento_
  int desplazamiento_ = 0;
};

// The table of angle theta for samples 0 ... largoMaximo - 1 at most, on
// slices of at most lado columns and rows.
PasosAngulo pasosAngulo(double theta, int largoMaximo, int lado);
