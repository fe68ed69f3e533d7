#pragma once

#include <cstddef>
#include <cstdint>

#include "atributos.h"
#include "cubo.h"

// What a volume hands the filter, the same from the window's host and from
// trelkin, so that both runs see the same samples and keys.

// The volume's attributes less the seed keys (csX, csY, csZ, sRadio): the
// filter takes its seed from its own parameters, never from a stored volume.
AttributeMap atributosParaFiltro(const Cubo& volumen);

// Slice k's samples as stored, into `destino`, which holds `porCorte` samples;
// a slice the reader never filled, or the part of one it did not reach, stays
// as `destino` was (zeros, as the buffers are made).
void copiaCorteParaFiltro(const Cubo& volumen, int k, uint16_t* destino, std::size_t porCorte);
