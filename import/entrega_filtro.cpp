/*
 * Shapes what the filter is given from a volume: its attributes less the seed keys, and one
 * slice's samples as unsigned 16-bit values.
 */
#include "entrega_filtro.h"

#include <algorithm>

#include "muestras.h"

AttributeMap atributosParaFiltro(const Cubo& volumen) {
  AttributeMap atributos = volumen.atributos();
  for (const char* clave : {"csX", "csY", "csZ", "sRadio"}) atributos.erase(clave);
  return atributos;
}

void copiaCorteParaFiltro(const Cubo& volumen, int k, uint16_t* destino, std::size_t porCorte) {
  const Corte* corte = k < volumen.cortesPresentes() ? volumen.corte(k) : nullptr;
  if (!corte) return;
  const Muestras<uint16_t> muestras = corte->comoUShort();
  // Copies the shorter of the two lengths.
  std::copy_n(muestras.data(), std::min(porCorte, muestras.size()), destino);
}
