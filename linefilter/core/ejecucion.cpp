/*
 * Runs the detection pipeline on a private copy of the caller's samples and extents, and reports a
 * stopped run and its progress as text for the user. The sample count is checked against int
 * before anything is allocated. The caller's buffers change only after procesaImagen returns
 * normally.
 */
#include "ejecucion.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "pipeline.h"

ResultadoDeteccion ejecutaPipeline(const Registro& registro, uint16_t* muestras, Dimensiones* dims,
                                   const MapaParametros& parametros, const std::string& carpetaDatos) {
  if (dims->dim0 < 0 || dims->dim1 < 0) throw std::length_error("the slice has negative extents");
  // The product is taken in long long so that, say, 50000 × 50000 = 2.5e9 is seen to exceed
  // INT_MAX instead of wrapping first.
  const long long n = static_cast<long long>(dims->dim0) * dims->dim1;
  if (n > std::numeric_limits<int>::max())
    throw std::length_error("the slice has more samples than the filter can count");
  std::vector<uint16_t> copia(muestras, muestras + n);
  Dimensiones d = *dims;
  ResultadoDeteccion deteccion = procesaImagen(registro, copia.data(), &d, parametros, carpetaDatos);
  // Only the first n samples are copied back; d may hold new extents, which are handed to the
  // caller on the next line.
  std::copy(copia.begin(), copia.end(), muestras);
  *dims = d;
  return deteccion;
}

std::string motivoDeParada(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "not enough memory for this slice with these parameters";
  return e.what();
}

std::string textoAvance(const char* etapa, int hecho, int total) {
  std::string texto = etapa;
  if (total <= 0) return texto;
  // The unit is chosen by comparing the stage's text, so textoAvance(kEtapaSuavizado, 3, 10) gives
  // the stage, then ": iteration 3 of 10".
  const char* unidad = std::strcmp(etapa, kEtapaSuavizado) == 0  ? "iteration "
                       : std::strcmp(etapa, kEtapaBusqueda) == 0 ? "region "
                                                                  : "step ";
  return texto + ": " + unidad + std::to_string(hecho) + " of " + std::to_string(total);
}
