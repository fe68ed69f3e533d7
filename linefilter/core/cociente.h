#pragma once

#include <cmath>
#include <limits>

// A divisor b and, where the fast quotient below may take it, its
// reciprocal rounded to float; NaN where it may not.
struct Divisor {
  float b, inverso;
};

// A positive integer divisor whose odd part is below 2^19 (see
// cocienteRapido), as the smoothing's kappa and the windows' counts are.
inline Divisor divisor(float b) {
  float impar = b;
  while (impar >= 2.0f && std::fmod(impar, 2.0f) == 0.0f) impar /= 2.0f;
  const bool sirve = b >= 1.0f && b <= 0x1p24f && std::floor(b) == b && impar < 0x1p19f;
  return {b, sirve ? 1.0f / b : std::numeric_limits<float>::quiet_NaN()};
}

// a / d.b as the division rounds it, without the divider where there is FMA
// (the divider bounds the diffusion otherwise), for a quotient in the
// normal range. With y = d.inverso within 2^-24 of 1/b relatively, q0 = a y
// rounded is within 2 ulps of the quotient Q; r = a - b q0 rounded is within
// 2^-24 of itself; so q0 + r y rounded once is the rounding of a value
// within (Q - q0)(b y - 1) + (r's error) y, under 2^-22 of an ulp, of Q. For
// an integer b of odd part B, a is a whole number of Q's ulps times a power
// of two no smaller than b's, so Q is a whole number of ulps divided by B,
// at least 1/(2B) of an ulp from any midpoint between floats: beyond 2^-20
// for B < 2^19, and both round alike. Among the subnormals a is no longer a
// whole number of such ulps, and an even b can put Q on a midpoint: a
// subnormal quotient is not vouched for. A zero gives +0, where the
// division keeps a -0's sign.
// A divisor without a reciprocal, and an infinite or NaN a, give NaN.
// bench/cociente_exhaustivo checks every float a for the diffusion's
// divisors.
template <bool kFma>
[[gnu::always_inline]] inline float cocienteRapido(float a, Divisor d) {
  if constexpr (kFma) {
    const float q0 = a * d.inverso;
    return std::fma(std::fma(-q0, d.b, a), d.inverso, q0);
  } else {
    return a / d.b;
  }
}
