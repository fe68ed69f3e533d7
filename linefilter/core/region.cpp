/*
 * Builds the outlines and start pixels of the regions a search will cast rays through.
 * localizaRegiones gives each kept label an entry, widens its ContornoRegion with every labelled
 * pixel of the slice through incluye, then gathers its pixels on the speed-spaced grid. incluye
 * projects each pixel square on the eight fixed directions that direccion tabulates once.
 */
#include "region.h"

#include <algorithm>
#include <cmath>

#include "tipos.h"

const std::array<double, 2>& ContornoRegion::direccion(std::size_t m) {
  static const std::array<std::array<double, 2>, kDirecciones> u = [] {
    std::array<std::array<double, 2>, kDirecciones> v{};
    for (std::size_t i = 0; i < kDirecciones; ++i) {
      const double a = static_cast<double>(i) * kPi / kDirecciones;
      v[i] = {std::cos(a), std::sin(a)};
    }
    return v;
  }();
  return u[m];
}

// Empty bounds, so the first incluye sets both minimo and maximo.
ContornoRegion::ContornoRegion() {
  minimo.fill(std::numeric_limits<double>::infinity());
  maximo.fill(-std::numeric_limits<double>::infinity());
}

void ContornoRegion::incluye(int x, int y) {
  caja.x0 = std::min(caja.x0, x);
  caja.x1 = std::max(caja.x1, x);
  caja.y0 = std::min(caja.y0, y);
  caja.y1 = std::max(caja.y1, y);
  for (std::size_t m = 0; m < kDirecciones; ++m) {
    const double ux = direccion(m)[0], uy = direccion(m)[1];
    // The square [x, x+1) x [y, y+1): its corner farthest along u and the one
    // farthest against it.
    const double base = ux * x + uy * y;
    // For u near (0.707, 0.707) and pixel (2, 3): base 3.54, so minimo takes 3.54 and maximo takes
    // 3.54 + 1.41 = 4.95.
    minimo[m] = std::min(minimo[m], base + std::min(0.0, ux) + std::min(0.0, uy));
    maximo[m] = std::max(maximo[m], base + std::max(0.0, ux) + std::max(0.0, uy));
  }
}

RegionesABuscar localizaRegiones(const uint16_t* imagen, int columnas, int filas, int speed,
                                 const ListaRegiones& kept) {
  RegionesABuscar r;
  // One slot per uint16_t value, so any pixel indexes it directly; a duplicate or out-of-range
  // label gets no second entry.
  r.indice.assign(65536, -1);
  for (int k = 0; k < kept.numRegiones; ++k) {
    const int e = kept.etiquetas[k];
    if (e < 0 || e > 65535 || r.indice[e] >= 0) continue;
    r.indice[e] = static_cast<int>(r.contornos.size());
    r.contornos.emplace_back();
  }
  r.pixeles.resize(r.contornos.size());
  for (int y = 0; y < filas; ++y) {
    const uint16_t* fila = imagen + static_cast<std::size_t>(y) * static_cast<std::size_t>(columnas);
    for (int x = 0; x < columnas; ++x) {
      const int n = r.indice[fila[x]];
      if (n >= 0) r.contornos[n].incluye(x, y);
    }
  }
  // Columns outer, rows inner, as the full scan visits them.
  for (int x = 0; x < columnas; x += speed)
    for (int y = 0; y < filas; y += speed) {
      const int n = r.indice[imagen[static_cast<std::size_t>(y) * static_cast<std::size_t>(columnas) +
                                    static_cast<std::size_t>(x)]];
      if (n >= 0) r.pixeles[n].emplace_back(x, y);
    }
  return r;
}
