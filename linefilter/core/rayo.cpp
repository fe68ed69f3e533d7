#include "rayo.h"

#include <cmath>

#include "segmentos.h"

// The ray walk as the detection reads: sample by sample over the slice, to
// the grid's edge. The walk within a search (rayo_rapido.cpp) is held to it.

Segmento trazaSegmento(const uint16_t* imagen, const Dimensiones* dims, int x0, int y0, double theta, int minRun,
                       int etiqueta) {
  const Rayo rayo(imagen, dims, x0, y0, theta, etiqueta);

  // Counting pass: every run adds its length plus one; gaps of any length
  // are bridged while the last position stays strictly inside the grid.
  double X = 0, Y = 0;
  int cuenta = 0;
  bool largo = false;
  for (int i = 0;; ++i) {
    if (i > 0 && !rayo.dentroEstricto(X, Y)) break;
    X = rayo.x(i);
    Y = rayo.y(i);
    if (rayo.coincide(i)) {
      const int j = rayo.finDeTramo(i);
      cuenta += j - i + 1;
      X = rayo.x(j);
      Y = rayo.y(j);
      // The loop's own step then skips sample j + 1 untested.
      i = j + 1;
      if (cuenta > minRun) {
        largo = true;
        break;
      }
    }
  }
  if (!largo) return Segmento();

  // Locating pass: runs are followed only where the sample two past a run's
  // end matches again, and each run visited sets the start anew.
  double sx = rayo.x(0), sy = rayo.y(0);
  for (int j = 0;;) {
    X = rayo.x(j);
    Y = rayo.y(j);
    if (!rayo.coincide(j)) break;
    sx = X;
    sy = Y;
    const int k = rayo.finDeTramo(j);
    X = rayo.x(k);
    Y = rayo.y(k);
    j = k + 2;
    if (!(j < cuenta)) break;
  }
  return segmentoDeRayo(sx, sy, X, Y, theta, std::tan(theta), etiqueta);
}
