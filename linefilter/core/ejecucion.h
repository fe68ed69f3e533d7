#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "pipeline.h"
#include "registro.h"
#include "tipos.h"

// One run of the detector as the plug-in and the batch tool make it: on a
// copy of the first dim0*dim1 samples and of dims, written back only when the
// run completes, so that a run stopped by any error or by its follower
// (RunDetenida) leaves the caller's samples and extents as they were. The
// result files go to carpetaDatos. Throws what the pipeline throws, and
// std::length_error for negative extents or ones the pipeline cannot count
// in an int. Gives what the detection found.
ResultadoDeteccion ejecutaPipeline(const Registro& registro, uint16_t* muestras, Dimensiones* dims,
                                   const MapaParametros& parametros, const std::string& carpetaDatos);

// What to tell the user of an exception that stopped a run: its own text,
// but for running out of memory, which "std::bad_alloc" does not say.
std::string motivoDeParada(const std::exception& e);

// How far a run is, as the plug-in's progress dialog and the batch tool's
// terminal line show it: "Searching for segments: region 12 of 300", or the
// stage alone where it counts nothing.
std::string textoAvance(const char* etapa, int hecho, int total);
