/*
 * cabeceraAjena fills the header fields for the chosen version at that version's offsets, in
 * either byte order. muestrasAjenas packs sample bit patterns the same way, and gzip wraps
 * whatever the tests join. The test files combine them into .nii, .hdr and .img files.
 */
#pragma once

// Volumes of the Analyze family as other tools write them (NIfTI-1, NIfTI-2,
// either byte order, gzip-compressed), written byte by byte for the tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "ficheros_prueba.h"

// Nifti1Par is the .hdr/.img pair marked "ni1"; Nifti1 and Nifti2 are single files.
enum class Version { Analyze, Nifti1Par, Nifti1, Nifti2 };

struct VolumenAjeno {
  Version version = Version::Nifti1;
  bool grande = false;  // big-endian
  // dim[0] counts the axes; the defaults describe a volume of 2 by 3 by 1.
  int64_t dim[8] = {3, 2, 3, 1, 1, 1, 1, 1};
  int16_t tipo = 4;
  double pixdim[4] = {1, 0.5, 0.75, 2.5};
  int64_t voxOffset = -1;  // -1: just after the header (352, or 544)
  int bytesMuestra = 2;
};

// Writes the low n bytes of v, least significant first unless grande: 0xFF38 with n 2 gives 38 FF,
// or FF 38 when grande.
inline void ponN(Bytes& b, std::size_t pos, uint64_t v, int n, bool grande) {
  for (int i = 0; i < n; ++i) b[pos + std::size_t(i)] = static_cast<unsigned char>(v >> (8 * (grande ? n - 1 - i : i)));
}

// memcpy keeps the bit pattern instead of converting the value.
inline uint64_t bitsDe(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}
inline uint64_t bitsDe(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

inline bool unFichero(const VolumenAjeno& v) { return v.version == Version::Nifti1 || v.version == Version::Nifti2; }

inline Bytes cabeceraAjena(const VolumenAjeno& v) {
  const bool g = v.grande;
  if (v.version == Version::Nifti2) {
    Bytes b(544, 0);
    ponN(b, 0, 540, 4, g);
    std::memcpy(&b[4], "n+2\0\r\n\032\n", 8);
    ponN(b, 12, uint64_t(v.tipo), 2, g);
    ponN(b, 14, uint64_t(v.bytesMuestra * 8), 2, g);
    for (int i = 0; i < 8; ++i) ponN(b, 16 + 8 * std::size_t(i), uint64_t(v.dim[i]), 8, g);
    for (int i = 1; i < 4; ++i) ponN(b, 104 + 8 * std::size_t(i), bitsDe(v.pixdim[i]), 8, g);
    ponN(b, 168, uint64_t(v.voxOffset < 0 ? 544 : v.voxOffset), 8, g);
    return b;
  }
  // A pair's header is 348 bytes; a single file's header is 352, where its samples start by
  // default.
  Bytes b(unFichero(v) ? 352 : 348, 0);
  ponN(b, 0, 348, 4, g);
  for (int i = 0; i < 8; ++i) ponN(b, 40 + 2 * std::size_t(i), uint64_t(v.dim[i]), 2, g);
  ponN(b, 70, uint64_t(v.tipo), 2, g);
  ponN(b, 72, uint64_t(v.bytesMuestra * 8), 2, g);
  for (int i = 1; i < 4; ++i) ponN(b, 76 + 4 * std::size_t(i), bitsDe(float(v.pixdim[i])), 4, g);
  if (v.version != Version::Analyze) {
    // NIfTI-1 stores vox_offset as a float, while NIfTI-2 stores it as an 8-byte integer.
    ponN(b, 108, bitsDe(float(v.voxOffset < 0 ? 352 : v.voxOffset)), 4, g);
    // Copies four bytes: the magic and its terminating zero.
    std::memcpy(&b[344], unFichero(v) ? "n+1" : "ni1", 4);
  }
  return b;
}

// Samples of `bytes` bytes each (their bit patterns) in the volume's order.
inline Bytes muestrasAjenas(const std::vector<uint64_t>& bits, int bytes, bool grande) {
  Bytes b(bits.size() * std::size_t(bytes));
  for (std::size_t k = 0; k < bits.size(); ++k) ponN(b, k * std::size_t(bytes), bits[k], bytes, grande);
  return b;
}

inline Bytes gzip(const Bytes& datos) {
  z_stream z{};
  // 16 + MAX_WBITS asks zlib for a gzip wrapper. A buffer sized from deflateBound lets one
  // Z_FINISH call end the stream, and resize keeps total_out bytes.
  deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes salida(deflateBound(&z, uLong(datos.size())) + 32);
  z.next_in = const_cast<Bytef*>(datos.data());
  z.avail_in = uInt(datos.size());
  z.next_out = salida.data();
  z.avail_out = uInt(salida.size());
  deflate(&z, Z_FINISH);
  salida.resize(z.total_out);
  deflateEnd(&z);
  return salida;
}
