// fuzz-libs: osmavu_import z
// A volume of the Analyze family as other tools write it, through the open
// path users take: recognition, gzip, NIfTI-1 and NIfTI-2 headers in either
// byte order, vox_offset, 4-D extents and every sample type.
#include <cstring>
#include <string>

#include <zlib.h>

#include <QStringList>

#include "apertura.h"
#include "errores.h"
#include "objetivo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  silencia();
  // The ".nii" extension lets the open path treat the input as a single-file NIfTI.
  const std::string ruta = ficheroDeEntrada(datos, tamano, ".nii");
  try {
    abreLista(QStringList{QString::fromStdString(ruta)}, observadorCallado());
  } catch (const ErrorLectura&) {
  }
  return 0;
}

namespace {

// Writes the low n bytes of v at pos, low byte first unless grande. For example, 348 with n=4
// gives 5C 01 00 00, or 00 00 01 5C when grande.
void pon(std::string& b, std::size_t pos, uint64_t v, int n, bool grande) {
  for (int i = 0; i < n; ++i) b[pos + std::size_t(i)] = char(v >> (8 * (grande ? n - 1 - i : i)));
}
// These return the raw bit patterns of a float or double, so pon can write them in either byte
// order.
uint64_t bitsF(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}
uint64_t bitsD(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

// A single-file NIfTI of the given version with extents x, y, z (and t
// volumes) of `tipo` samples of `bytes` bytes each, patterned.
std::string nifti(int version, bool grande, int x, int y, int z, int t, int tipo, int bytes) {
  // Samples start four zero bytes past the header, at 352 for version 1 and 544 for version 2.
  const std::size_t cabecera = version == 2 ? 540 : 348;
  const std::size_t inicio = cabecera + 4;
  std::string b(inicio, '\0');
  // dim[0] counts the extents in use, 4 only when there is more than one volume. The unused
  // extents are 1.
  const int dims[8] = {t > 1 ? 4 : 3, x, y, z, t, 1, 1, 1};
  if (version == 2) {
    // NIfTI-2 layout: header size 540, magic at 4, datatype at 12, bitpix at 14, eight 64-bit
    // extents from 16, doubles 0.5, 1.0 and 1.5 as pixdim[1..3] from 112, and vox_offset as a
    // 64-bit integer at 168.
    pon(b, 0, 540, 4, grande);
    std::memcpy(&b[4], "n+2\0\r\n\032\n", 8);
    pon(b, 12, uint64_t(tipo), 2, grande);
    pon(b, 14, uint64_t(bytes * 8), 2, grande);
    for (int i = 0; i < 8; ++i) pon(b, 16 + 8 * std::size_t(i), uint64_t(dims[i]), 8, grande);
    for (int i = 1; i < 4; ++i) pon(b, 104 + 8 * std::size_t(i), bitsD(0.5 * i), 8, grande);
    pon(b, 168, inicio, 8, grande);
  } else {
    // NIfTI-1 layout: 16-bit extents from 40, datatype at 70 and bitpix at 72, float pixdims from
    // 80, and vox_offset stored as a float at 108.
    pon(b, 0, 348, 4, grande);
    for (int i = 0; i < 8; ++i) pon(b, 40 + 2 * std::size_t(i), uint64_t(dims[i]), 2, grande);
    pon(b, 70, uint64_t(tipo), 2, grande);
    pon(b, 72, uint64_t(bytes * 8), 2, grande);
    for (int i = 1; i < 4; ++i) pon(b, 76 + 4 * std::size_t(i), bitsF(0.5f * float(i)), 4, grande);
    pon(b, 108, bitsF(float(inicio)), 4, grande);
    // The version-1 magic sits in the last four header bytes.
    std::memcpy(&b[344], "n+1\0", 4);
  }
  const std::size_t n = std::size_t(x) * y * z * t;
  // Sample bytes follow the pattern k*37+11, truncated to a char. n1_s16 holds 4*3*2 samples of 2
  // bytes, so 48 bytes, making a 400-byte file.
  for (std::size_t k = 0; k < n * std::size_t(bytes); ++k) b.push_back(char(k * 37 + 11));
  return b;
}

std::string gzip(const std::string& datos) {
  z_stream z{};
  // windowBits of 16 + MAX_WBITS makes zlib write a gzip wrapper rather than a zlib one.
  deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound plus slack lets one Z_FINISH call hold the whole output. The string is then cut
  // to total_out.
  std::string salida(deflateBound(&z, uLong(datos.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(datos.data()));
  z.avail_in = uInt(datos.size());
  z.next_out = reinterpret_cast<Bytef*>(salida.data());
  z.avail_out = uInt(salida.size());
  deflate(&z, Z_FINISH);
  salida.resize(z.total_out);
  deflateEnd(&z);
  return salida;
}

}  // namespace

void escribeSemillas(const std::string& carpeta) {
  escribeFichero(carpeta, "n1_s16", nifti(1, false, 4, 3, 2, 1, 4, 2));
  escribeFichero(carpeta, "n1_be_f32", nifti(1, true, 3, 3, 2, 1, 16, 4));
  escribeFichero(carpeta, "n2_u8", nifti(2, false, 5, 2, 2, 1, 2, 1));
  escribeFichero(carpeta, "n2_be_f64", nifti(2, true, 2, 2, 2, 1, 64, 8));
  // A 4-D volume of 3*2*2*3 = 36 four-byte samples, so 144 data bytes with dim[0] = 4.
  escribeFichero(carpeta, "n1_4d_s32", nifti(1, false, 3, 2, 2, 3, 8, 4));
  escribeFichero(carpeta, "n1_s16.gz", gzip(nifti(1, false, 4, 3, 2, 1, 4, 2)));
  escribeFichero(carpeta, "n2_u16.gz", gzip(nifti(2, false, 3, 3, 3, 1, 512, 2)));
  escribeFichero(carpeta, "n1_be_4d.gz", gzip(nifti(1, true, 2, 3, 2, 2, 4, 2)));
}
