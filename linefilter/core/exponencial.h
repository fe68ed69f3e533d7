#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// exp(-q) rounded to float without the library where that is provably the
// same float. The first two readings below work on 0 <= q <= 1/16 (the
// differences of smooth slices) in single-precision lanes, the last on
// every q in double-precision ones. On 0 <= q <= 1/16 exp(-q) lies in
// [0.93, 1]: there the rounding boundaries around a float f are the
// midpoints to its neighbours, 2^-25 from f (none nearer for f = 1), and the
// library's exp, within 2^-52 of the true value, rounds to f wherever the
// true value lies within 2^-25 - 2^-52 of f. Each reading computes an
// estimate e with a bound on its error and vouches for f = float(e)
// (`fiable`) only where e - f leaves room for that bound; q outside the
// range and NaN are never vouched for. bench/exponencial_exhaustiva checks
// every float q of each reading's range against the library.

// Without FMA, in double precision: the degree-5 polynomial interpolating
// exp(-q) at the six Chebyshev nodes of the range is within 2 (1/64)^6 / 6!
// < 2^-44 of it (the interpolation bound, as no derivative of exp(-q)
// exceeds 1 there), its coefficients' and Horner's rounding add less than
// 2^-49, so e lies within 2^-43 of the true value; e - f is exact, the two
// being that close.
[[gnu::always_inline]] inline float expNegativaDoble(float q, bool& fiable) {
  const double x = q;
  double e = -0x1.08acad4f41af7p-7 * x + 0x1.552fc5e408080p-5;
  e = e * x - 0x1.555507a0dd55fp-3;
  e = e * x + 0x1.ffffff6e7f3d5p-2;
  e = e * x - 0x1.ffffffff9c4a7p-1;
  e = e * x + 0x1.ffffffffffe9ep-1;
  const float f = static_cast<float>(e);
  const double resto = e - static_cast<double>(f);
  fiable = (x <= 0.0625) & (std::fabs(resto) < 0x1p-25 - 0x1p-40);
  return f;
}

// With FMA, in single precision, which takes half the instructions: exp(-q)
// = 1 - q + q^2 P(q), P(q) = 1/2 - q/6 + q^2/24 - q^3/120 + ..., its
// truncation after q^3 under 2^-25.5. s = 1 - q rounded and its rounding
// error t = (1 - s) - q are exact (Fast2Sum), p is within 2^-24 of P(q) (by
// Estrin's scheme, the chain of dependent steps being what the diffusion
// waits on), q2 = q^2 is rounded once and so is w = q2 p + t; so e = s + w
// is within 2^-24 (|w| + 1.5 q^2) <= 2^-23 q^2 + 2^-49 of exp(-q), and
// e - f = (s - f) + w is exact (s, f and w are close enough for no bit to
// be lost). The bound grows with q^2, so small differences, the common
// ones, are nearly always vouched for.
template <bool kFma>
[[gnu::always_inline]] inline float expNegativaRapida(float q, bool& fiable) {
  if constexpr (kFma) {
    const float q2 = q * q;
    const float p = std::fma(q2, std::fma(-0x1.111112p-7f, q, 0x1.555556p-5f), std::fma(-0x1.555556p-3f, q, 0.5f));
    const float s = 1.0f - q;
    const float w = std::fma(q2, p, (1.0f - s) - q);
    const float f = s + w;
    const float resto = (s - f) + w;
    fiable = (q <= 0.0625f) & (std::fabs(resto) < std::fma(q2, -0x1p-23f, 0x1p-25f - 0x1p-47f));
    return f;
  } else {
    return expNegativaDoble(q, fiable);
  }
}

// a * b + c, fused where the lanes have FMA.
template <bool kFma>
[[gnu::always_inline]] inline double productoMas(double a, double b, double c) {
  if constexpr (kFma)
    return std::fma(a, b, c);
  else
    return a * b + c;
}

// exp(-q) for every q, in double precision, for the differences the readings
// above cannot vouch for. Past q = 110 the float is 0 (exp(-q) < 2^-150),
// so q is taken no further. exp(-q) = 2^k exp(r): k = -q / ln 2 rounded (by
// the shift 1.5 * 2^52, whose low bits then hold k), r = -q - k ln 2 with
// ln 2 in two parts, the first short enough for k times it to be exact, and
// the subtraction exact by Sterbenz's lemma; |r| <= 0.36 even where k is
// rounded off by one. exp(r) by its Taylor polynomial of degree 12,
// truncated under 2^-51 relatively; with the roundings e lies within 2^-48
// of exp(-q) relatively, the library within 2^-52, both within e 2^-44.
// The float f = float(e) is vouched for where e - e 2^-44 and e + e 2^-44
// round to it alike, which holds for subnormal floats and 0 as well; NaN
// is never vouched for, nor is a negative q. Of the 2^31 floats from 0 to
// infinity 471 are left to the library (bench/exponencial_exhaustiva).
template <bool kFma>
[[gnu::always_inline]] inline float expNegativaAmplia(float q, bool& fiable) {
  // |q| taken no further than 110 on its bits, which keeps the loops free
  // of a branch (a float comparison would be one, as the conversion after
  // it may trap).
  constexpr uint32_t kTope = std::bit_cast<uint32_t>(110.0f);
  const uint32_t bits = std::bit_cast<uint32_t>(q) & 0x7fffffffu;
  const double x = -static_cast<double>(std::bit_cast<float>(bits < kTope ? bits : kTope));
  const double desplazado = productoMas<kFma>(x, 0x1.71547652b82fep0, 0x1.8p52);
  const double k = desplazado - 0x1.8p52;
  double r = productoMas<kFma>(k, -0x1.62e42fefa3800p-1, x);
  r = productoMas<kFma>(k, -0x1.ef35793c76730p-45, r);
  double p = 1.0 / 479001600.0;
  p = productoMas<kFma>(p, r, 1.0 / 39916800.0);
  p = productoMas<kFma>(p, r, 1.0 / 3628800.0);
  p = productoMas<kFma>(p, r, 1.0 / 362880.0);
  p = productoMas<kFma>(p, r, 1.0 / 40320.0);
  p = productoMas<kFma>(p, r, 1.0 / 5040.0);
  p = productoMas<kFma>(p, r, 1.0 / 720.0);
  p = productoMas<kFma>(p, r, 1.0 / 120.0);
  p = productoMas<kFma>(p, r, 1.0 / 24.0);
  p = productoMas<kFma>(p, r, 1.0 / 6.0);
  p = productoMas<kFma>(p, r, 0.5);
  p = productoMas<kFma>(p, r, 1.0);
  p = productoMas<kFma>(p, r, 1.0);
  const double escala = std::bit_cast<double>((std::bit_cast<uint64_t>(desplazado) + 1023) << 52);
  const double e = p * escala;
  const double margen = e * 0x1p-44;
  const float f = static_cast<float>(e);
  fiable = (q >= 0.0f) & (static_cast<float>(e - margen) == f) & (static_cast<float>(e + margen) == f);
  return f;
}
