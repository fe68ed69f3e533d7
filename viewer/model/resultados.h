#pragma once

#include <vector>

#include <QString>

#include "filterresults.h"

// What the results panel says of a detection: how many segments, and their
// mean and median length (0 without segments).
struct ResumenDeteccion {
  int cuenta = 0;
  double media = 0;
  double mediana = 0;
};
ResumenDeteccion resumeDeteccion(const std::vector<DetectedSegment>& segmentos);

// The segments as a table for a spreadsheet: a header line, then one line
// per segment in the given order, numbers with a point and as many digits
// as tell them apart.
QString textoCsv(const std::vector<DetectedSegment>& segmentos);
