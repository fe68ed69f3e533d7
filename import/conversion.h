#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bitacora.h"
#include "cubo.h"

// The 16-bit display volumes derived from a read volume, which stays as it is.
// Both share the source's geometry and copy its attributes; a missing pixel
// size attribute raises the standard out-of-range error.

// Each slice stretched from its own limits to 0..65535; the new limits are 0
// and 65535. A slice whose limits are equal becomes all 0. The pixel sizes go
// to the debug log.
std::unique_ptr<Cubo> escalarA16Bits(const Cubo& volumen, const Bitacora& log);
// Each sample v becomes 65535 - v; the slices keep the source's limits.
std::unique_ptr<Cubo> invertir16Bits(const Cubo& volumen);

// The float rule of the Analyze reader: samples stretched over the whole
// volume (not slice by slice) to 0..32767 in single precision, the bounds
// clamped at ±999999; a volume of one value becomes all 0. Slice i of
// `leidos` goes to destinos[i], which holds as many samples.
void estiraFlotantes(const std::vector<std::vector<float>>& leidos, const std::vector<int16_t*>& destinos);
// The same rule as a display volume of a read volume of float samples (float
// TIFF pages): 0..32767, each slice carrying its own least and greatest value.
std::unique_ptr<Cubo> escalarFlotantesA16Bits(const Cubo& volumen);
