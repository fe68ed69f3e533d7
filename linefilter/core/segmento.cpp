/*
 * Builds found segments, the four-argument form taking its slope as the tangent of the angle, and
 * prints a segment's pruning line.
 */
#include "segmento.h"

#include <cmath>
#include <ostream>

#include "tipos.h"

Segmento::Segmento(double cx_, double cy_, double longitud_, double angulo_)
    : Segmento(cx_, cy_, longitud_, angulo_, std::tan(angulo_)) {}

Segmento::Segmento(double cx_, double cy_, double longitud_, double angulo_, double pendiente_)
    : cx(cx_), cy(cy_), longitud(longitud_), angulo(angulo_), pendiente(pendiente_), valido(true) {}

void escribeLineaSegmento(const Registro& registro, const Segmento& s) {
  // The distance is measured from (0, 0), and kPi turns the angle into degrees.
  registro.salida << s.etiqueta << ", " << s.longitud << ", " << std::sqrt(s.cx * s.cx + s.cy * s.cy)
            << ", " << s.angulo * 180 / kPi << ", " << s.pendiente << '\n';
}
