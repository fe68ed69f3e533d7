#include "camino.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFraccionFondo = 0.2;

}  // namespace

bool esFondo(const uint16_t* imagen, const Dimensiones* dims, int x, int y) {
  const int columnas = dims->dim0;
  const int filas = dims->dim1;
  if (!(x > 0 && x < columnas && y > 0 && y < filas)) return false;
  return imagen[static_cast<std::size_t>(y) * static_cast<std::size_t>(columnas) + static_cast<std::size_t>(x)] <=
         255;
}

void posicionesBloque(double a, double b, double d, int k, double* v) {
  segunCarriles([=]() __attribute__((always_inline)) {
    for (int l = 0; l < kBloque; ++l) v[l] = (b - a) * (static_cast<double>(k) + l) / d + a;
  });
}

double margenDelProducto(double a, double b, double d) {
  const double m = std::fabs(b - a);
  if (m == 0 || (m == d && m == std::floor(m) && m < 0x1p21)) return 0;
  return 0x1p-48 * (m + std::fabs(a)) + 0x1p-1000;
}

bool pisosBloque(double a, double r, double e, int k, double* v) {
  return segunCarriles([=]() __attribute__((always_inline)) {
    int seguros = 1;
    for (int l = 0; l < kBloque; ++l) {
      const double p = (static_cast<double>(k) + l) * r + a;
      const double bajo = std::floor(p - e);
      v[l] = bajo;
      seguros &= bajo == std::floor(p + e);
    }
    return seguros != 0;
  });
}

int fondoEnBits(const double* xs, const double* ys, int n, int columnas, int filas, const uint64_t* bits,
                std::size_t palabras) {
  return segunCarriles([=]() __attribute__((always_inline)) {
    int aciertos = 0;
    for (int l = 0; l < n; ++l) {
      // A floor off the slice (or not a number) is no pixel, whatever it
      // would convert to.
      const double fx = std::floor(xs[l]), fy = std::floor(ys[l]);
      const bool dentro = (fx > 0) & (fx < columnas) & (fy > 0) & (fy < filas);
      const int x = dentro ? static_cast<int>(fx) : 0, y = dentro ? static_cast<int>(fy) : 0;
      const uint64_t palabra = bits[static_cast<std::size_t>(y) * palabras + static_cast<std::size_t>(x >> 6)];
      aciertos += dentro & static_cast<int>((palabra >> (x & 63)) & 1);
    }
    return aciertos;
  });
}

namespace {

// Whether more than umbral of the samples 0 ... pasos - 1 are background,
// given that aciertos of the first block's (those before desde, the
// block's end) are, passing over the stretches whose boxes hold too little
// background: the stretch is halved while its bound leaves the answer
// open, and short ones are walked, the earlier half first, in the plain
// walk's order.
bool masFondoQue(const Camino& camino, int pasos, int umbral, int desde, long long aciertos) {
  struct Tramo {
    int desde, hasta, cota;
  };
  // Halving a stretch of at most 2^31 samples leaves at most 32 pending.
  Tramo pila[64];
  int n = 0;
  // No box is asked before the first block. A path through a sparse region
  // meets background there, and is walked on, as the plain walk does, for
  // as long as its background keeps the pace crossing asks (umbral in
  // pasos): it mostly crosses before its boxes would have said anything,
  // and in a larger region, whose paths are longer, it would ask them all
  // the more often. One inside a solid region meets none, and its boxes
  // then end it.
  if (aciertos > umbral) return true;
  // Then on to sample 64 if the block met any, and 64 samples at a time.
  const auto alPaso = [&] {
    return desde == kBloque ? aciertos > 0
                            : aciertos * static_cast<long long>(pasos) >= static_cast<long long>(umbral) * desde;
  };
  while (desde < pasos && alPaso()) {
    const int hasta = std::min(pasos, (desde / 64 + 1) * 64);
    aciertos += camino.fondo(desde, hasta, static_cast<int>(umbral - aciertos));
    desde = hasta;
    if (aciertos > umbral) return true;
  }
  if (desde == pasos) return false;
  long long pendiente = camino.cota(desde, pasos);
  if (aciertos + pendiente <= umbral) return false;
  pila[n++] = {desde, pasos, static_cast<int>(pendiente)};
  while (n > 0) {
    const Tramo t = pila[--n];
    const int largo = t.hasta - t.desde;
    // A short stretch, or one whose bound says nothing, is walked.
    if (largo <= 16 || (largo <= 64 && t.cota >= largo)) {
      aciertos += camino.fondo(t.desde, t.hasta, static_cast<int>(umbral - aciertos));
      pendiente -= t.cota;
      if (aciertos > umbral) return true;
    } else {
      const int medio = t.desde + largo / 2;
      const int c1 = camino.cota(t.desde, medio), c2 = camino.cota(medio, t.hasta);
      pendiente += static_cast<long long>(c1) + c2 - t.cota;
      if (c2 > 0) pila[n++] = {medio, t.hasta, c2};
      if (c1 > 0) pila[n++] = {t.desde, medio, c1};
    }
    if (aciertos + pendiente <= umbral) return false;
  }
  return aciertos > umbral;
}

// The walk of cruzaFondo set up and, with the sums, its first block
// counted: a walk's first samples wait on its length's square root and on
// their own divisions, so the two walks of a pair, set up one after the
// other, have theirs read side by side.
class Travesia {
 public:
  Travesia(const uint16_t* imagen, const Dimensiones* dims, PuntoReal p, PuntoReal q, int tol,
           const SumasFondo* sumas)
      : d_(std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y))),
        pasos_(truncaEntero32(std::floor(d_))),
        // The walk stops at the first sample that makes the background
        // exceed both bounds: it crosses when all its samples hold more
        // than their larger.
        umbral_(std::max(tol, truncaEntero32(std::floor(kFraccionFondo * d_)))),
        camino_(imagen, dims, p, q, d_, sumas) {
    if (!camino_.conSumas() || !(pasos_ > 0)) return;
    desde_ = std::min(pasos_, kBloque);
    aciertos_ = camino_.fondo(0, desde_, umbral_);
  }

  bool cruza() const {
    if (!(pasos_ > 0)) return false;
    if (!camino_.conSumas()) return camino_.fondo(0, pasos_, umbral_) > umbral_;
    return masFondoQue(camino_, pasos_, umbral_, desde_, aciertos_);
  }

 private:
  double d_;
  int pasos_, umbral_;
  Camino camino_;
  int desde_ = 0;
  long long aciertos_ = 0;
};

}  // namespace

bool cruzaFondo(const uint16_t* imagen, const Dimensiones* dims, PuntoReal p, PuntoReal q, int tol,
                const SumasFondo* sumas) {
  return Travesia(imagen, dims, p, q, tol, sumas).cruza();
}

bool redundantes(const uint16_t* imagen, const Dimensiones* dims, const Segmento& a,
                 const Segmento& b, int tol, const SumasFondo* sumas, RecuerdoInicios* recuerdo) {
  const PuntoReal p{a.x1, a.y1}, q{b.x1, b.y1};
  if (recuerdo && recuerdo->recuerda(p, q, tol))
    return !(recuerdo->cruza && Travesia(imagen, dims, {a.x2, a.y2}, {b.x2, b.y2}, tol, sumas).cruza());
  const Travesia inicios(imagen, dims, p, q, tol, sumas);
  const Travesia finales(imagen, dims, {a.x2, a.y2}, {b.x2, b.y2}, tol, sumas);
  const bool cruzan = inicios.cruza();
  if (recuerdo) *recuerdo = {p, q, tol, cruzan, true};
  return !(cruzan && finales.cruza());
}
