/*
 * Decodes the fixed fields of 348-byte (Analyze 7.5, NIfTI-1) and 540-byte (NIfTI-2) volume
 * headers in either byte order. tamanoCabeceraVolumen finds the header size and byte order from
 * its first four bytes. interpretaCabeceraVolumen then reads each field at its offset through the
 * small typed readers, all built on enteroOrdenado. The CabeceraVolumen methods turn the stored
 * dim[] into the extents and volume count the reader uses.
 */
#include "nifti.h"

#include <cmath>
#include <cstring>

namespace {

int16_t i16(const unsigned char* b, bool g) { return static_cast<int16_t>(enteroOrdenado(b, 2, g)); }
int32_t i32(const unsigned char* b, bool g) { return static_cast<int32_t>(enteroOrdenado(b, 4, g)); }
int64_t i64(const unsigned char* b, bool g) { return static_cast<int64_t>(enteroOrdenado(b, 8, g)); }
// The float is rebuilt from its bit pattern with memcpy, so once enteroOrdenado has put the bytes
// in order, the value does not depend on how the header stored them.
float f32(const unsigned char* b, bool g) {
  const uint32_t bits = static_cast<uint32_t>(enteroOrdenado(b, 4, g));
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
double f64(const unsigned char* b, bool g) {
  const uint64_t bits = enteroOrdenado(b, 8, g);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

bool magia(const unsigned char* b, const char* texto) { return std::memcmp(b, texto, 4) == 0; }

}  // namespace

// Assembles the number most significant byte first: big-endian takes b[0] … b[n-1] in order,
// little-endian walks from b[n-1] down. For example, bytes 5C 01 give 0x5C01 big-endian and 0x015C
// = 348 little-endian.
uint64_t enteroOrdenado(const unsigned char* b, int n, bool grandeFinal) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[grandeFinal ? i : n - 1 - i];
  return v;
}

int tamanoCabeceraVolumen(const unsigned char* b, bool& grandeFinal) {
  // Little-endian is tried first. Read in the other order, 348 and 540 become numbers that are
  // neither, so at most one order matches.
  for (bool g : {false, true}) {
    const int32_t n = i32(b, g);
    if (n == 348 || n == 540) {
      grandeFinal = g;
      return n;
    }
  }
  return 0;
}

CabeceraVolumen interpretaCabeceraVolumen(const unsigned char* h, int tamano, bool g) {
  CabeceraVolumen c;
  c.grandeFinal = g;
  if (tamano == 540) {
    c.familia = FamiliaCabecera::Nifti2;
    c.unFichero = magia(h + 4, "n+2");
    c.tipo = i16(h + 12, g);
    for (int i = 0; i < 8; ++i) c.dim[i] = i64(h + 16 + 8 * i, g);
    for (int i = 1; i < 4; ++i) c.pixdim[i] = f64(h + 104 + 8 * i, g);
    // A negative vox_offset marks the offset invalid and leaves it 0, rather than casting it to a
    // huge unsigned value.
    const int64_t vox = i64(h + 168, g);
    c.desplazamientoValido = vox >= 0;
    c.desplazamiento = c.desplazamientoValido ? static_cast<uint64_t>(vox) : 0;
  } else {
    // Both magics mark NIfTI-1, but only "n+1" means the samples follow in the same file.
    const bool n1 = magia(h + 344, "n+1") || magia(h + 344, "ni1");
    c.familia = n1 ? FamiliaCabecera::Nifti1 : FamiliaCabecera::Analyze;
    c.unFichero = magia(h + 344, "n+1");
    c.tipo = i16(h + 70, g);
    for (int i = 0; i < 8; ++i) c.dim[i] = i16(h + 40 + 2 * i, g);
    for (int i = 1; i < 4; ++i) c.pixdim[i] = f32(h + 76 + 4 * i, g);
    if (n1) {
      // vox_offset is a float holding a whole number of bytes.
      const float vox = f32(h + 108, g);
      // The offset must be finite, non-negative, whole and below 1e15 before the cast to uint64_t;
      // a fractional or NaN value is marked invalid.
      c.desplazamientoValido = std::isfinite(vox) && vox >= 0.0f && vox < 1e15f && std::floor(vox) == vox;
      c.desplazamiento = c.desplazamientoValido ? static_cast<uint64_t>(vox) : 0;
    } else {
      const char* u = reinterpret_cast<const char*>(h + 60);
      c.unidades.assign(u, strnlen(u, 8));
      c.pitch = f32(h + 120, g);
      c.orientacion = static_cast<signed char>(h[252]);
    }
  }
  // A header whose samples are in another file keeps no offset, whatever vox_offset held.
  if (!c.unFichero) c.desplazamiento = 0;
  return c;
}

int64_t CabeceraVolumen::extension(int eje) const {
  if (familia == FamiliaCabecera::Analyze) return dim[eje];
  // For NIfTI an axis beyond dim[0] has extent 1. For example, dim[0] = 2 gives cortes() = 1
  // whatever dim[3] holds.
  return eje <= dim[0] ? dim[eje] : 1;
}

int64_t CabeceraVolumen::volumenes() const {
  if (familia == FamiliaCabecera::Analyze) return 1;
  int64_t n = 1;
  // Only axes 4 to 7 that lie within dim[0] count, and the product saturates at INT64_MAX. For
  // example, dim[0] = 5, dim[4] = 10 and dim[5] = 3 give 30 volumes.
  for (int eje = 4; eje <= dim[0] && eje < 8; ++eje) {
    // An extent of 0 or less along a further axis is read as 1, as NIfTI
    // readers do.
    if (dim[eje] > 1) n = dim[eje] > INT64_MAX / n ? INT64_MAX : n * dim[eje];
  }
  return n;
}

std::string CabeceraVolumen::nombreFamilia() const {
  switch (familia) {
    case FamiliaCabecera::Nifti1: return "NIfTI-1";
    case FamiliaCabecera::Nifti2: return "NIfTI-2";
    default: return "Analyze";
  }
}
