#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "etiquetado.h"
#include "pasos.h"
#include "region.h"
#include "registro.h"
#include "segmento.h"
#include "tipos.h"

// The search by boxes: the kept regions' rays, cast from each region's
// pixels on the search grid (regiones) at the nAng / 2 angles of pasos by
// trazaEnBusqueda, the regions side by side. Gives each kept region's
// segments, in the order the plain walk finds them: start pixel by start
// pixel, and by angle within each. The slice does not change while the rays
// are cast, so where each region lies is found once instead of scanning the
// slice per region; each region's segments are kept apart, to be grouped
// in region order afterwards, which is the order of the plain walk. Each
// region done is told to the sink's follower, and a stop is checked at
// every angle.
std::vector<std::deque<Segmento>> buscaPorCajas(const Registro& registro, const uint16_t* imagen,
                                                const Dimensiones* dims, int nAng, int lMinLine,
                                                const ListaRegiones& kept,
                                                const RegionesABuscar& regiones,
                                                const std::vector<PasosAngulo>& pasos);
