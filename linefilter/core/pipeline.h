#pragma once

#include <cstdint>
#include <string>

#include "registro.h"
#include "segmentos.h"
#include "tipos.h"

// What a run's detection found: the segments painted and the two histograms
// written to the result files. `hecha` is false for a run without "dl".
struct ResultadoDeteccion {
  bool hecha = false;
  MapaSegmentos segmentos;
  Histograma longitudes, angulos;
};

// The line detector's whole run on one slice: optional smoothing, gradient,
// the contrast stretch, optional thresholding and, with "dl", detection,
// painting and the four result files in carpetaDatos (created when missing).
// Rewrites the first dim0*dim1 samples in place; with detection it exchanges
// the two fields of dims and leaves them so. A parameter that is not a number
// throws the standard conversion errors before anything is changed. The
// run's lines go to the sink; a run its follower stops throws RunDetenida
// before it paints or writes anything. Gives what the detection found.
ResultadoDeteccion procesaImagen(const Registro& registro, uint16_t* muestras, Dimensiones* dims,
                                 MapaParametros parametros, const std::string& carpetaDatos = "./data");

// The same run through the plain readings of its stages (the diffusion and
// gradient as their schemes read, then converted; the full ray walk and the
// pruning that erases position by position): the check the run is held to.
ResultadoDeteccion procesaImagenReferencia(const Registro& registro, uint16_t* muestras, Dimensiones* dims,
                                           MapaParametros parametros, const std::string& carpetaDatos = "./data");

// Paints the segments into the image (detection frame, dims {C, R}) with the
// image's maximum minus 150 in 16-bit arithmetic. With tipo 'c' the image is
// cleared first, so only the segments remain. Column 0 and row 0 are never
// painted.
void pintaSegmentos(const Registro& registro, uint16_t* imagen, const Dimensiones* dims, const MapaSegmentos& segmentos,
                    char tipo);
