#pragma once

#include <cstdint>
#include <deque>

#include "fondo.h"
#include "registro.h"
#include "segmento.h"
#include "tipos.h"

// Pruning of one region's segments against the labelled slice (labels >= 256
// on region samples), dims reading {C, R}. Of a redundant pair the shorter is
// erased; of two equally long ones, the later. The linked passes may be
// given the slice's background sums (SumasFondo) to pass over stretches of
// the walks that hold too little background to matter; the result is the
// same with or without them.

// Compares every pair whose slopes lean the same way, tolerance 5. With a
// sink, its follower may stop the pass at each segment (RunDetenida), as
// it may the next one's.
std::deque<Segmento> optimiza0(const uint16_t* imagen, const Dimensiones* dims,
                               std::deque<Segmento> segmentos, const SumasFondo* sumas = nullptr,
                               const Registro* registro = nullptr);

// Compares every pair whose directions differ by at most `paso` (or are that
// close to opposite), printing "signo: " for each; tolerance 5 across the
// vertical, 20 otherwise.
std::deque<Segmento> optimiza1(const Registro& registro, const uint16_t* imagen, const Dimensiones* dims,
                               std::deque<Segmento> segmentos, double paso,
                               const SumasFondo* sumas = nullptr);

// The same passes erasing from the list itself, position by position, as the
// rules read: the check the linked passes above are held to.
std::deque<Segmento> optimiza0Referencia(const uint16_t* imagen, const Dimensiones* dims,
                                         std::deque<Segmento> segmentos);
std::deque<Segmento> optimiza1Referencia(const Registro& registro, const uint16_t* imagen, const Dimensiones* dims,
                                         std::deque<Segmento> segmentos, double paso);

struct PuntoReal {
  double x = 0;
  double y = 0;
};

// The verdict on the last path between two starts a pass walked. A pass
// compares one segment with each later one in turn, and those come in runs
// cast from one start pixel: the same path, walked again and again.
struct RecuerdoInicios {
  bool recuerda(PuntoReal p, PuntoReal q, int t) const {
    return lleno && p.x == desde.x && p.y == desde.y && q.x == hasta.x && q.y == hasta.y && t == tol;
  }
  PuntoReal desde, hasta;
  int tol = 0;
  bool cruza = false;
  bool lleno = false;
};

// Two segments are distinct only when both the path between their starts and
// the path between their ends cross background. With recuerdo, the path
// between the starts is walked only when it is not the one last asked.
bool redundantes(const uint16_t* imagen, const Dimensiones* dims, const Segmento& a,
                 const Segmento& b, int tol, const SumasFondo* sumas = nullptr,
                 RecuerdoInicios* recuerdo = nullptr);

// True when more than max(tol, floor(0.2 d)) of the floor(d) samples of the
// path from p toward q are background. With the slice's background sums,
// stretches that cannot change the answer are not walked.
bool cruzaFondo(const uint16_t* imagen, const Dimensiones* dims, PuntoReal p, PuntoReal q, int tol,
                const SumasFondo* sumas = nullptr);

// Inside the grid, off column 0 and row 0, and holding no region label.
bool esFondo(const uint16_t* imagen, const Dimensiones* dims, int x, int y);
