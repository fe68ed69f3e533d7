#include "pasos.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether x0 + t may round up to the integer above x0 + floor(t) for some
// integer x0 that leaves the sum within [-lado - 3, lado + 3] (a sum further
// out is off the slice either way): there the doubles lie at most
// 2^(e - 53) apart, e the exponent of that bound, and the sum rounds up only
// from within half of that below the integer. The threshold is eight times
// that, which also covers the rounding of the fraction itself (2^-53 at most,
// for -1/2 < t < 0).
bool cercaDelEnteroSiguiente(double t, double umbral) {
  const double f = std::floor(t);
  return 1.0 - (t - f) <= umbral;
}

}  // namespace

PisoExacto::PisoExacto(double t) {
  if (!(t != 0 && std::fabs(t) <= 1)) return;
  int e;
  const double f = std::frexp(t, &e);  // t = f 2^e, 1/2 <= |f| < 1, e <= 1
  mantisa_ = static_cast<long long>(std::ldexp(f, 53));
  desplazamiento_ = 53 - e;
}

PasosAngulo pasosAngulo(double theta, int largoMaximo, int lado) {
  PasosAngulo p;
  p.cos = std::cos(theta);
  p.sin = std::sin(theta);
  p.tan = std::tan(theta);
  int exponente;
  std::frexp(static_cast<double>(std::max(lado, 0)) + 3.0, &exponente);
  const double umbral = std::ldexp(1.0, exponente - 51);
  const int n = std::max(largoMaximo, 0);
  p.dx.reserve(static_cast<std::size_t>(n) + PasosAngulo::kRelleno);
  p.dy.reserve(static_cast<std::size_t>(n) + PasosAngulo::kRelleno);
  for (int k = 0; k < n; ++k) {
    // The very products the ray computes.
    const double tx = static_cast<double>(k) * p.cos, ty = static_cast<double>(k) * p.sin;
    if (cercaDelEnteroSiguiente(tx, umbral) || cercaDelEnteroSiguiente(ty, umbral)) break;
    p.dx.push_back(static_cast<int32_t>(std::floor(tx)));
    p.dy.push_back(static_cast<int32_t>(std::floor(ty)));
  }
  p.largo = static_cast<int>(p.dx.size());

  p.mayorX = std::fabs(p.cos) >= std::fabs(p.sin);
  p.pendienteMayor = p.mayorX ? p.sin / p.cos : p.cos / p.sin;
  const PisoExacto piso(p.pendienteMayor);
  const std::vector<int32_t>& mayor = p.mayorX ? p.dx : p.dy;
  const std::vector<int32_t>& menor = p.mayorX ? p.dy : p.dx;
  int enLinea = 0;
  for (int k = 0; k < p.largo; ++k) {
    const int desvio = static_cast<int>(menor[k] - piso(mayor[k]));
    p.desvioMin = k == 0 ? desvio : std::min(p.desvioMin, desvio);
    p.desvioMax = k == 0 ? desvio : std::max(p.desvioMax, desvio);
    // The offsets along the major axis only grow or only shrink with k.
    enLinea = k > 0 && mayor[k] == mayor[k - 1] ? enLinea + 1 : 1;
    p.porLinea = std::max(p.porLinea, enLinea);
  }
  // Readers taking sixteen at a time may read past the end.
  p.dx.resize(p.dx.size() + PasosAngulo::kRelleno, 0);
  p.dy.resize(p.dy.size() + PasosAngulo::kRelleno, 0);
  return p;
}
