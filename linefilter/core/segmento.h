#pragma once

#include <deque>
#include <map>

#include "registro.h"

// One straight segment in the detection frame (x along the columns, y along
// the rows; angles in radians from +x toward +y).
struct Segmento {
  double cx = 0, cy = 0;
  double x1 = 0, y1 = 0;
  double x2 = 0, y2 = 0;
  double longitud = 0;
  double angulo = 0;
  double pendiente = 0;
  int etiqueta = 0;
  bool valido = false;

  // A record without a segment.
  Segmento() = default;
  // A found segment: valid, with the slope of its angle; start, end and label
  // are set afterwards.
  Segmento(double cx, double cy, double longitud, double angulo);
  // The same, its slope (the tangent of angulo) already known.
  Segmento(double cx, double cy, double longitud, double angulo, double pendiente);
};

// Segments grouped by region, keys 0, 1, ... without gaps.
using MapaSegmentos = std::map<int, std::deque<Segmento>>;

// The line the pruning prints for a segment after each pass: its label,
// length, the distance of its centre from the corner, its angle in degrees
// and its slope.
void escribeLineaSegmento(const Registro& registro, const Segmento& s);
