// fuzz-libs: osmavu_import tiff
// A TIFF of many pages (an ImageJ stack, a detector series), through the open
// path users take: either byte order, grey pages of 8 and 16 bits and float,
// strips and tiles, pages of another size.
#include <cstdint>
#include <filesystem>
#include <vector>

#include <tiffio.h>

#include <QStringList>

#include "apertura.h"
#include "errores.h"
#include "objetivo.h"

// The input goes through abreLista, the list-opening entry, rather than straight into the TIFF
// reader. ErrorLectura is caught as the expected rejection of a bad file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  silencia();
  const std::string ruta = ficheroDeEntrada(datos, tamano, ".tif");
  try {
    abreLista(QStringList{QString::fromStdString(ruta)}, observadorCallado());
  } catch (const ErrorLectura&) {
  }
  return 0;
}

namespace {

// One page of a seed: its size, bits per sample, TIFF sample format (unsigned or IEEE float),
// compression and the side of its square tiles.
struct Pagina {
  uint32_t ancho, alto;
  uint16_t bits, formato, compresion;
  uint32_t tesela;  // 0: strips of two rows
};

// Writes each page as its own directory: tags first, then the pixels, then TIFFWriteDirectory. The
// mode picks the byte order, "wb" big-endian and "wl" little-endian. If the file cannot be opened,
// nothing is written.
void escribe(const std::string& ruta, const char* modo, const std::vector<Pagina>& paginas) {
  TIFF* t = TIFFOpen(ruta.c_str(), modo);
  if (!t) return;
  for (const Pagina& p : paginas) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.ancho);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.alto);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bits);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, p.formato);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, p.compresion);
    // Bytes per sample. The seeds use only 8, 16 and 32 bits, so the division drops nothing.
    const std::size_t bytes = p.bits / 8;
    if (p.tesela) {
      TIFFSetField(t, TIFFTAG_TILEWIDTH, p.tesela);
      TIFFSetField(t, TIFFTAG_TILELENGTH, p.tesela);
      std::vector<uint8_t> b(std::size_t(p.tesela) * p.tesela * bytes);
      // Tiles step across the page by the tile side. A 20x18 page with 16-pixel tiles writes 2x2 =
      // 4 tiles, and those on the right and bottom edges reach past the image.
      for (uint32_t y = 0; y < p.alto; y += p.tesela)
        for (uint32_t x = 0; x < p.ancho; x += p.tesela) {
          for (std::size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 5 + x + y);
          TIFFWriteTile(t, b.data(), x, y, 0, 0);
        }
    } else {
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(2));
      std::vector<uint8_t> fila(std::size_t(p.ancho) * bytes);
      for (uint32_t y = 0; y < p.alto; ++y) {
        for (std::size_t i = 0; i < fila.size(); ++i) fila[i] = uint8_t(i * 7 + y * 13);
        TIFFWriteScanline(t, fila.data(), y, 0);
      }
    }
    // Closes this page's directory, so the next page's tags start a new one instead of overwriting
    // this page's.
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}

}  // namespace

void escribeSemillas(const std::string& carpeta) {
  std::filesystem::create_directories(carpeta);
  const uint16_t u = SAMPLEFORMAT_UINT, f = SAMPLEFORMAT_IEEEFP;
  escribe(carpeta + "/pila16_be.tif", "wb", {{6, 5, 16, u, COMPRESSION_NONE, 0}, {6, 5, 16, u, COMPRESSION_NONE, 0},
                                             {6, 5, 16, u, COMPRESSION_NONE, 0}});
  escribe(carpeta + "/pila8_le_lzw.tif", "wl", {{5, 4, 8, u, COMPRESSION_LZW, 0}, {5, 4, 8, u, COMPRESSION_LZW, 0}});
  escribe(carpeta + "/flotante_teselas.tif", "wb",
          {{20, 18, 32, f, COMPRESSION_ADOBE_DEFLATE, 16}, {20, 18, 32, f, COMPRESSION_ADOBE_DEFLATE, 16}});
  // One file whose pages differ in size and depth (4x4 and 7x3 at 16 bits, then 4x4 at 8 bits) and
  // in compression.
  escribe(carpeta + "/tamanos_distintos.tif", "wl",
          {{4, 4, 16, u, COMPRESSION_PACKBITS, 0}, {7, 3, 16, u, COMPRESSION_NONE, 0}, {4, 4, 8, u, COMPRESSION_NONE, 0}});
}
