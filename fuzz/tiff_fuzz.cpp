// fuzz-libs: osmavu_import tiff Qt6::Core
// A TIFF the user picks, straight into its reader: libtiff's parsing and
// decoding, and the reader's size checks.
#include <cstdint>
#include <filesystem>
#include <vector>

#include <tiffio.h>

#include <QStringList>

#include "errores.h"
#include "lector_tiff.h"
#include "objetivo.h"

// Each input is written to a temporary .tif file and passed to the TIFF reader as a one-file list.
// An ErrorLectura, the reader's way of rejecting a bad file, is caught and dropped, so any other
// exception leaves the harness.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  silencia();
  const std::string ruta = ficheroDeEntrada(datos, tamano, ".tif");
  try {
    leerTiff(QStringList{QString::fromStdString(ruta)}, observadorCallado());
  } catch (const ErrorLectura&) {
  }
  return 0;
}

namespace {
// Writes a small little-endian TIFF ("wl") with the given shape and compression, so the fuzzer
// starts from files that libtiff accepts. If the file cannot be created, no seed is written.
void semilla(const std::string& ruta, uint32_t ancho, uint32_t alto, uint16_t componentes, uint16_t bits,
             uint16_t compresion, uint32_t filasPorTira) {
  TIFF* t = TIFFOpen(ruta.c_str(), "wl");
  if (!t) return;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, ancho);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, alto);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, componentes);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, componentes >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compresion);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, filasPorTira);
  // Bytes a row takes, plus one so that rows whose bit count is not a multiple of 8 still fit. For
  // 16 samples of 1 bit: 16*1*1/8 + 1 = 3 bytes.
  std::vector<uint8_t> fila(std::size_t(ancho) * componentes * bits / 8 + 1);
  for (uint32_t y = 0; y < alto; ++y) {
    // The bytes change along the row and from row to row, so the compressed strips differ. For
    // example, byte 2 of row 1 is 2*7 + 13 = 27.
    for (std::size_t i = 0; i < fila.size(); ++i) fila[i] = uint8_t(i * 7 + y * 13);
    TIFFWriteScanline(t, fila.data(), y, 0);
  }
  TIFFClose(t);
}
}  // namespace

void escribeSemillas(const std::string& carpeta) {
  std::filesystem::create_directories(carpeta);
  // The seeds cover grey at 1, 8 and 16 bits and RGB, each without compression or with LZW,
  // Deflate or PackBits. Strips run from one row each (rgb_tiras) to the whole image in one strip
  // (gris8: 6 rows).
  semilla(carpeta + "/gris8.tif", 8, 6, 1, 8, COMPRESSION_NONE, 6);
  semilla(carpeta + "/rgb_tiras.tif", 5, 4, 3, 8, COMPRESSION_NONE, 1);
  semilla(carpeta + "/gris16_lzw.tif", 6, 5, 1, 16, COMPRESSION_LZW, 2);
  semilla(carpeta + "/rgb_deflate.tif", 7, 3, 3, 8, COMPRESSION_ADOBE_DEFLATE, 3);
  semilla(carpeta + "/bits_packbits.tif", 16, 4, 1, 1, COMPRESSION_PACKBITS, 4);
}
