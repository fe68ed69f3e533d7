#pragma once

#include <cmath>

// exp(-q) rounded to float without the library where that is provably the
// same float. On 0 <= q <= 1/16 the degree-5 polynomial interpolating exp(-q)
// at the six Chebyshev nodes of that range is within 2 (1/64)^6 / 6! <
// 2^-44 of it (the interpolation bound, as no derivative of exp(-q) exceeds
// 1 there), its coefficients' and Horner's rounding add less than 2^-49 and
// the library's own result is within 2^-52 of the true value; so both lie
// within 2^-40 of `e`, and where no rounding boundary lies that near e, they
// round to the same float as e. `fiable` is false otherwise (near a
// boundary, q outside the range, NaN). bench/exponencial_exhaustiva checks
// every float q of the range against the library.
template <bool kFma>
[[gnu::always_inline]] inline float expNegativaRapida(float q, bool& fiable) {
  const double x = q;
  const auto paso = [x](double e, double c) { return kFma ? std::fma(e, x, c) : e * x + c; };
  double e = paso(-0x1.08acad4f41af7p-7, 0x1.552fc5e408080p-5);
  e = paso(e, -0x1.555507a0dd55fp-3);
  e = paso(e, 0x1.ffffff6e7f3d5p-2);
  e = paso(e, -0x1.ffffffff9c4a7p-1);
  e = paso(e, 0x1.ffffffffffe9ep-1);
  // The boundaries around f are the midpoints to its neighbours: 2^-25 from
  // f for f in [1/2, 1) (e lies in [0.93, 1] here), and no nearer for f = 1.
  // e - f is exact, the two being that close.
  const float f = static_cast<float>(e);
  const double resto = e - static_cast<double>(f);
  fiable = (x <= 0.0625) & (std::fabs(resto) < 0x1p-25 - 0x1p-40);
  return f;
}
