#include "lector_tiff.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <tiffio.h>

#include "errores.h"
#include "limites_imagen.h"

namespace {

// How many pixels one byte of the file can describe at best: deflate reaches
// about 1000:1, and on a bilevel page (fax coding, or deflate on bits) several
// thousand pixels a byte.
uint64_t pixelesPorByte(TIFF* tif) {
  uint16_t bits = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  return bits >= 8 ? 1024 : 8192;
}
// libtiff's own buffers (a strip, a tile) beyond this are refused by libtiff.
constexpr tmsize_t kReservaMaxima = tmsize_t{1} << 30;

// One open TIFF file whose errors libtiff reports to us rather than to the
// process's standard error.
class Tiff {
 public:
  explicit Tiff(const std::string& ruta) : ruta_(ruta) {
    TIFFOpenOptions* opciones = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opciones, &Tiff::error, this);
    TIFFOpenOptionsSetWarningHandlerExtR(opciones, &Tiff::advertencia, this);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opciones, kReservaMaxima);
    tif_ = TIFFOpenExt(ruta.c_str(), "r", opciones);
    TIFFOpenOptionsFree(opciones);
    if (!tif_) throw ErrorLectura(ruta, "libtiff cannot open the file" + motivo());
  }
  ~Tiff() {
    if (tif_) TIFFClose(tif_);
  }
  Tiff(const Tiff&) = delete;
  Tiff& operator=(const Tiff&) = delete;

  TIFF* get() const { return tif_; }
  bool hayErrores() const { return !errores_.empty(); }
  // Each page is judged by its own errors.
  void olvidaErrores() { errores_.clear(); }
  // ": " and libtiff's first message, or nothing.
  std::string motivo() const { return errores_.empty() ? std::string() : ": " + errores_; }

  void extension(uint32_t& ancho, uint32_t& alto) const {
    ancho = alto = 0;
    if (!TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &ancho) || !TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &alto))
      throw ErrorLectura(ruta_, "the picture gives no width or length");
  }

 private:
  static int error(TIFF*, void* propio, const char* modulo, const char* formato, va_list args) {
    auto* t = static_cast<Tiff*>(propio);
    if (t->errores_.empty()) {
      char texto[512];
      std::vsnprintf(texto, sizeof texto, formato, args);
      // libtiff names the file as the module of its open errors; the report
      // names it already.
      const bool conModulo = modulo && *modulo && t->ruta_ != modulo;
      t->errores_ = (conModulo ? std::string(modulo) + ": " : std::string()) + texto;
    }
    return 1;  // handled: nothing reaches the global handler
  }
  // Unknown tags and the like: libtiff reads on, and so do we.
  static int advertencia(TIFF*, void*, const char*, const char*, va_list) { return 1; }

  std::string ruta_;
  TIFF* tif_ = nullptr;
  std::string errores_;
};

// Grey pages read sample by sample rather than through the RGBA interface,
// which keeps 8 bits: 16-bit integer and 32-bit float grey.
enum class Profundidad { Rgba, Entero16, Flotante32 };

Profundidad profundidad(TIFF* tif) {
  uint16_t muestras = 1, bits = 1, formato = SAMPLEFORMAT_UINT, fotometria = PHOTOMETRIC_MINISBLACK;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &muestras);
  // A palette's indices are not grey levels.
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &fotometria) && fotometria != PHOTOMETRIC_MINISBLACK &&
      fotometria != PHOTOMETRIC_MINISWHITE)
    return Profundidad::Rgba;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &formato);
  if (muestras != 1) return Profundidad::Rgba;
  if (bits == 16 && (formato == SAMPLEFORMAT_UINT || formato == SAMPLEFORMAT_INT)) return Profundidad::Entero16;
  if (bits == 32 && formato == SAMPLEFORMAT_IEEEFP) return Profundidad::Flotante32;
  return Profundidad::Rgba;
}

// The page's samples, row by row from the top (w x h), as their values: a
// signed 16-bit page gives its signed values. libtiff undoes the coding, the
// predictor and the byte order. False at the first strip or tile it cannot
// read; what came before it is kept, the rest stays 0.
bool leeGris(TIFF* tif, uint32_t w, uint32_t h, Profundidad p, double* valores) {
  uint16_t formato = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &formato);
  const std::size_t bytesMuestra = p == Profundidad::Flotante32 ? 4 : 2;
  const auto valor = [&](const unsigned char* b, std::size_t k) -> double {
    if (p == Profundidad::Flotante32) {
      float f;
      std::memcpy(&f, b + 4 * k, 4);
      return f;
    }
    uint16_t u;
    std::memcpy(&u, b + 2 * k, 2);
    return formato == SAMPLEFORMAT_INT ? double(static_cast<int16_t>(u)) : double(u);
  };
  // A block of bw x bh samples whose top-left sample is (x0, y0).
  const auto copia = [&](const std::vector<unsigned char>& b, uint32_t x0, uint32_t y0, uint32_t bw, uint32_t bh) {
    for (uint32_t y = 0; y < bh && y < h - y0; ++y)
      for (uint32_t x = 0; x < bw && x < w - x0; ++x)
        valores[std::size_t(y0 + y) * w + (x0 + x)] = valor(b.data(), std::size_t(y) * bw + x);
  };
  if (TIFFIsTiled(tif)) {
    uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    const tmsize_t tamano = TIFFTileSize(tif);
    if (tw == 0 || th == 0 || tamano <= 0 || uint64_t(tamano) < uint64_t(tw) * th * bytesMuestra) return false;
    std::vector<unsigned char> b(static_cast<std::size_t>(tamano));
    for (uint64_t y = 0; y < h; y += th)
      for (uint64_t x = 0; x < w; x += tw) {
        if (TIFFReadTile(tif, b.data(), uint32_t(x), uint32_t(y), 0, 0) < 0) return false;
        copia(b, uint32_t(x), uint32_t(y), tw, th);
      }
    return true;
  }
  uint32_t filasTira = h;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &filasTira);
  filasTira = std::clamp<uint32_t>(filasTira, 1, h);
  const tmsize_t tamano = TIFFStripSize(tif);
  if (tamano <= 0 || uint64_t(tamano) < uint64_t(filasTira) * w * bytesMuestra) return false;
  std::vector<unsigned char> b(static_cast<std::size_t>(tamano));
  for (uint64_t y = 0; y < h; y += filasTira) {
    const uint32_t filas = static_cast<uint32_t>(std::min<uint64_t>(filasTira, h - y));
    const uint32_t tira = static_cast<uint32_t>(y / filasTira);
    if (TIFFReadEncodedStrip(tif, tira, b.data(), tmsize_t(std::size_t(filas) * w * bytesMuestra)) < 0) return false;
    copia(b, 0, uint32_t(y), w, filas);
  }
  return true;
}

// The pages of a file that are slices: every page but the reduced-resolution
// copies (thumbnails) some writers add after the first.
std::vector<tdir_t> paginas(TIFF* tif) {
  std::vector<tdir_t> p;
  const tdir_t n = TIFFNumberOfDirectories(tif);
  for (tdir_t d = 0; d < n; ++d) {
    if (!TIFFSetDirectory(tif, d)) break;
    uint32_t tipo = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SUBFILETYPE, &tipo);
    if (d > 0 && (tipo & FILETYPE_REDUCEDIMAGE)) continue;
    p.push_back(d);
  }
  return p;
}

// A page through the RGBA interface (8-bit and colour pictures): the raster
// in top-right orientation handed to `usa`.
template <class Usa>
void leeRgba(Tiff& t, const std::string& ruta, uint32_t w, uint32_t h, ObservadorLectura& observador, Usa usa) {
  // A picture of a kind the RGBA interface cannot convert is refused before
  // anything is reserved; with errors not stopping the read it would
  // otherwise come out blank.
  char porque[1024] = "";
  if (!TIFFRGBAImageOK(t.get(), porque))
    throw ErrorLectura(ruta, std::string("libtiff cannot decode the picture: ") + porque);
  const std::size_t pixeles = std::size_t(w) * h;
  auto raster = std::make_unique<uint32_t[]>(pixeles);  // zeroed: what libtiff skips stays 0
  if (!TIFFReadRGBAImageOriented(t.get(), w, h, raster.get(), ORIENTATION_TOPRIGHT, 0))
    throw ErrorLectura(ruta, "libtiff cannot decode the picture" + t.motivo());
  if (t.hayErrores()) {
    // Read on past errors, libtiff leaves the last good strip's pixels in
    // the strips it could not read. Read again, stopping at the first bad
    // strip: what came before it is the picture, the rest 0.
    std::fill(raster.get(), raster.get() + pixeles, 0u);
    TIFFReadRGBAImageOriented(t.get(), w, h, raster.get(), ORIENTATION_TOPRIGHT, 1);
    observador.aviso(ruta, "the picture is damaged" + t.motivo() + "; it is read up to the damage, the rest is 0");
  }
  usa(raster.get());
}

// A picture's pixels (x, y), x < ancho and y < alto, into a slice's columns
// (sample x * altoCorte + y), a square of pixels at a time: straight down
// the columns, a tall picture's rows would each bring a cache line in for
// one pixel.
template <class Pixel>
void aColumnas(int ancho, int alto, int altoCorte, double* destino, Pixel pixel) {
  constexpr int kLado = 64;
  for (int x0 = 0; x0 < ancho; x0 += kLado)
    for (int y0 = 0; y0 < alto; y0 += kLado)
      for (int x = x0; x < std::min(ancho, x0 + kLado); ++x) {
        double* columna = destino + std::size_t(x) * std::size_t(altoCorte);
        for (int y = y0; y < std::min(alto, y0 + kLado); ++y) columna[y] = pixel(x, y);
      }
}

}  // namespace

LecturaTiff leerTiffPaginas(const QStringList& ficheros, ObservadorLectura& observador) {
  if (ficheros.isEmpty()) throw ErrorLectura("", "no file was chosen");
  std::ostream& salida = observador.bitacora().salida;
  salida << "Reading Tiff" << std::endl;
  const int n = static_cast<int>(ficheros.size());
  const std::string primera = rutaLocal(ficheros.first());

  uint32_t anchoT = 0, altoT = 0;
  uint64_t densidad = 0;
  bool primeraFlotante = false;
  std::size_t paginasPrimera = 1;
  {
    Tiff t(primera);
    t.extension(anchoT, altoT);
    densidad = pixelesPorByte(t.get());
    primeraFlotante = profundidad(t.get()) == Profundidad::Flotante32;
    paginasPrimera = std::max<std::size_t>(paginas(t.get()).size(), 1);
  }
  salida << "W H NdC: " << anchoT << " " << altoT << " " << n << std::endl;
  compruebaExtension(primera, anchoT, altoT, bytesFichero(primera), densidad);
  const int ancho = static_cast<int>(anchoT);
  const int alto = static_cast<int>(altoT);

  const AttributeMap atributos = atributosImagen("0.1", primera);
  const Geometria geometria = nuevaGeometria(ancho, alto);
  // One file of many pages moves the progress page by page.
  const bool porPaginas = n == 1;
  ProgresoLectura progreso(observador, QStringLiteral("Leyendo imagenes ..."),
                           porPaginas ? static_cast<int>(paginasPrimera) : n);
  std::vector<std::unique_ptr<CorteDouble>> cortes;

  for (int i = 0; i < n; ++i) {
    const std::string ruta = rutaLocal(ficheros[i]);
    salida << ruta << std::endl;
    Tiff t(ruta);
    const std::vector<tdir_t> pags = paginas(t.get());
    if (pags.empty()) throw ErrorLectura(ruta, "libtiff cannot read the file's first page" + t.motivo());
    // Every page becomes a slice of the first page's size: the file must be
    // able to hold that many pixels.
    const uint64_t pixelesFichero = uint64_t(pags.size()) * geometria->numMuestras();
    const uint64_t bytes = bytesFichero(ruta);
    if (pags.size() > 1 && pixelesFichero > (uint64_t{1} << 24) && pixelesFichero / densidad > bytes)
      throw ErrorLectura(ruta, "the file's " + std::to_string(pags.size()) + " pages of " + std::to_string(ancho) +
                                   " x " + std::to_string(alto) + " pixels are far more than a file of " +
                                   std::to_string(bytes) + " bytes can hold");
    for (std::size_t k = 0; k < pags.size(); ++k) {
      const std::string nombre = pags.size() > 1 ? ruta + " (page " + std::to_string(k + 1) + ")" : ruta;
      if (!TIFFSetDirectory(t.get(), pags[k]))
        throw ErrorLectura(nombre, "libtiff cannot read the page" + t.motivo());
      t.olvidaErrores();
      uint32_t w = 0, h = 0;
      t.extension(w, h);
      compruebaExtension(nombre, w, h, bytes, pixelesPorByte(t.get()));
      uint16_t compresion = COMPRESSION_NONE;
      TIFFGetFieldDefaulted(t.get(), TIFFTAG_COMPRESSION, &compresion);
      if (!TIFFIsCODECConfigured(compresion))
        throw ErrorLectura(nombre, "libtiff cannot decode the picture's compression " + std::to_string(compresion));
      const Profundidad p = profundidad(t.get());
      auto muestras = std::make_unique<double[]>(geometria->numMuestras());  // zeroed
      const int anchoComun = std::min<int64_t>(ancho, w);
      const int altoComun = std::min<int64_t>(alto, h);
      if (p == Profundidad::Rgba) {
        leeRgba(t, nombre, w, h, observador, [&](const uint32_t* raster) {
          // Row 0 at the top, columns from the right: the element at row y,
          // column w - 1 - x is the picture's pixel (x, y).
          aColumnas(anchoComun, altoComun, alto, muestras.get(), [&](int x, int y) {
            return double(raster[std::size_t(y) * w + (w - 1 - uint32_t(x))] & 0xFFFFu);
          });
        });
      } else {
        std::vector<double> valores(std::size_t(w) * h, 0.0);
        if (!leeGris(t.get(), w, h, p, valores.data()))
          observador.aviso(nombre, "the picture is damaged" + t.motivo() +
                                       "; it is read up to the damage, the rest is 0");
        aColumnas(anchoComun, altoComun, alto, muestras.get(),
                  [&](int x, int y) { return valores[std::size_t(y) * w + x]; });
      }
      if (w != anchoT || h != altoT) avisoTamanoDistinto(observador, nombre, int(w), int(h), ancho, alto);
      // A float volume is shown by its values over the whole volume: its
      // slices carry their own limits. Any other keeps the 16-bit range.
      double inferior = 0.0, superior = 65535.0;
      if (primeraFlotante) {
        inferior = std::numeric_limits<double>::infinity();
        superior = -inferior;
        for (std::size_t m = 0; m < geometria->numMuestras(); ++m)
          if (std::isfinite(muestras[m])) {
            inferior = std::min(inferior, muestras[m]);
            superior = std::max(superior, muestras[m]);
          }
        if (inferior > superior) inferior = superior = 0.0;
      }
      cortes.push_back(std::make_unique<CorteDouble>(std::move(muestras), inferior, superior, geometria));
      if (porPaginas) progreso.valor(static_cast<int>(k + 1));
    }
    if (!porPaginas) progreso.valor(i + 1);
  }

  auto cubo = std::make_unique<CuboSinograma>(geometria, static_cast<int>(cortes.size()), 1.0f, 1.0f, atributos);
  for (std::size_t i = 0; i < cortes.size(); ++i) cubo->ponCorte(std::move(cortes[i]), static_cast<int>(i));
  return {std::move(cubo), primeraFlotante};
}

std::unique_ptr<Cubo> leerTiff(const QStringList& ficheros, ObservadorLectura& observador) {
  return leerTiffPaginas(ficheros, observador).cubo;
}
