/*
 * Builds new turned or mirrored copies of a slice whose samples are stored column by column
 * (column x, row y at x*alto + y). Each function sizes its result with conForma and then fills
 * every destination sample from one source sample, so the input buffer is only read.
 */
#include "orientacion.h"

#include <cstddef>

namespace {

// Column-major position: 10-row columns put (2, 3) at 2*10 + 3 = 23, computed in size_t so that
// large slices do not overflow int.
std::size_t indice(int x, int y, int alto) {
  return static_cast<std::size_t>(x) * static_cast<std::size_t>(alto) + static_cast<std::size_t>(y);
}

Imagen16 conForma(int ancho, int alto) {
  Imagen16 r;
  r.ancho = ancho;
  r.alto = alto;
  // indice(ancho, 0, alto) is ancho*alto, the full sample count; a zero or negative side leaves
  // the vector empty.
  if (ancho > 0 && alto > 0) r.muestras.resize(indice(ancho, 0, alto));
  return r;
}

}  // namespace

Imagen16 giraDerecha(const Imagen16& im) {
  const int W = im.ancho, H = im.alto;
  Imagen16 r = conForma(H, W);
  // Destination (x, y) reads source column y, row H-1-x; for the source's top-left (0, 0) that
  // gives x = H-1, y = 0, the turned picture's top-right.
  for (int x = 0; x < r.ancho; ++x)
    for (int y = 0; y < r.alto; ++y) r.muestras[indice(x, y, r.alto)] = im.muestras[indice(y, H - 1 - x, H)];
  return r;
}

Imagen16 giraIzquierda(const Imagen16& im) {
  const int W = im.ancho, H = im.alto;
  Imagen16 r = conForma(H, W);
  for (int x = 0; x < r.ancho; ++x)
    for (int y = 0; y < r.alto; ++y) r.muestras[indice(x, y, r.alto)] = im.muestras[indice(W - 1 - y, x, H)];
  return r;
}

Imagen16 espejoHorizontal(const Imagen16& im) {
  const int W = im.ancho, H = im.alto;
  Imagen16 r = conForma(W, H);
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y) r.muestras[indice(x, y, H)] = im.muestras[indice(W - 1 - x, y, H)];
  return r;
}

Imagen16 espejoVertical(const Imagen16& im) {
  const int W = im.ancho, H = im.alto;
  Imagen16 r = conForma(W, H);
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y) r.muestras[indice(x, y, H)] = im.muestras[indice(x, H - 1 - y, H)];
  return r;
}
