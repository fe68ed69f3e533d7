#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

#include "fondo.h"
#include "registro.h"
#include "segmento.h"
#include "tipos.h"

// How the search runs: `porCajas` finds each region's pixels and outline once,
// stops a ray where it leaves its region's outline and prunes over linked
// lists; `completo` scans the whole slice for every region, walks every ray to
// the grid's edge and erases from the lists in place, the plain reading kept
// to check the other against. Both give the same result.
enum class Recorrido { porCajas, completo };

// Finds the straight segments inside the 255-valued regions of the slice.
// dims reads {C, R}: R rows of C samples, sample (x, y) at y*C + x. On return
// the slice holds region labels and dims reads {C, R} again. A speed of 0 or
// less is taken as 1 (said in the sink's warnings).
MapaSegmentos hallaSegmentos(const Registro& registro, uint16_t* imagen, Dimensiones* dims, int speed, int nAng,
                             int lMinLine, int minSize, int maxSize,
                             Recorrido recorrido = Recorrido::porCajas);

// hallaSegmentos in its two halves, for the benchmarks to time apart: the
// search leaves the slice labelled and gives the groups of segments found,
// which the pruning then thins.
struct Hallazgos {
  MapaSegmentos grupos;
  Recorrido recorrido = Recorrido::porCajas;
  // The angular step 2 pi / nAng.
  double paso = 0;
  // The labelled slice's background, where the search runs by boxes.
  std::optional<SumasFondo> fondo;
};
Hallazgos buscaSegmentos(const Registro& registro, uint16_t* imagen, Dimensiones* dims, int speed, int nAng,
                         int lMinLine, int minSize, int maxSize, Recorrido recorrido = Recorrido::porCajas);
MapaSegmentos podaHallazgos(const Registro& registro, const uint16_t* imagen, const Dimensiones* dims,
                            Hallazgos hallazgos);

// Casts the ray from pixel (x0, y0) in direction theta through the region
// `etiqueta`; the record is valid only when the ray met more than minRun
// matching samples (one more than each run's length) before leaving the grid.
Segmento trazaSegmento(const uint16_t* imagen, const Dimensiones* dims, int x0, int y0,
                       double theta, int minRun, int etiqueta);

// Groups the segments by label: key g holds, in input order, the segments of
// label lo + g, lo being the smallest label present; unused labels in between
// give empty groups.
MapaSegmentos agrupaPorEtiqueta(std::deque<Segmento> segmentos);
