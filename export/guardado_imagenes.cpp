/*
 * Renders slices of a volume as pictures and writes them to disk. imagenCorte maps each 16-bit
 * sample through a display window to a grey level, reading the samples column by column, and
 * guardarImagen writes a QImage according to its extension: TIFF through libtiff, other formats
 * through QImageWriter. guardarCorte16 writes one slice without a window, either as raw
 * little-endian bytes or as a 16-bit grey picture. guardarCortes saves every slice under numbered
 * names and collects each failure instead of stopping. Each writer throws ErrorEscritura and
 * removes a file it created but could not finish.
 */
#include "guardado_imagenes.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QObject>
#include <QRegularExpression>

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include "lectura_comun.h"

namespace {

// Worked case: inferior 100 and superior 355 give escala 1.0f, so v 200 hands 100.0f to truncaA32,
// v 99 gives 0 and v 356 gives 255.
int grisVentana(int v, int inferior, int superior, float escala) {
  if (v < inferior) return 0;
  if (v > superior) return 255;
  // Single precision on purpose: the scale is rounded to float and the
  // product taken in float, as the display does, so that a saved picture
  // matches the screen to the bit. A window of zero width maps its one
  // value to black (0 times an infinite scale is not a number).
  const int64_t desde = int64_t(v) - int64_t(inferior);
  // The difference is taken in 64 bits so that extreme int bounds cannot overflow it.
  if (desde == 0) return 0;
  return truncaA32(static_cast<float>(desde) * escala);
}

// libtiff error handler that keeps only the first message, formatted into at most 511 characters
// and prefixed by the module name, in the string passed as datos. Later errors leave that message
// unchanged.
int recogeErrorTiff(TIFF*, void* datos, const char* modulo, const char* formato, va_list args) {
  auto* mensaje = static_cast<std::string*>(datos);
  if (mensaje->empty()) {
    char texto[512];
    std::vsnprintf(texto, sizeof texto, formato, args);
    *mensaje = modulo ? std::string(modulo) + ": " + texto : std::string(texto);
  }
  return 1;
}

// Warnings are dropped, so they neither print nor count as a failure.
int callaAvisoTiff(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The toolkit here has no TIFF writer of its own, so TIFF goes through
// libtiff, top row first, one strip of rows at a time: a 16-bit grey picture
// as 16-bit grey samples, any other as 8-bit RGB.
void guardarTiff(const QImage& imagen, const std::string& ruta) {
  const bool gris16 = imagen.format() == QImage::Format_Grayscale16;
  // A 16-bit grey picture is kept as it is; anything else is converted to 8 bits per channel RGB,
  // the layout the tags below declare.
  const QImage rgb = gris16 ? imagen : imagen.convertToFormat(QImage::Format_RGB888);
  std::string mensaje;
  TIFFOpenOptions* opciones = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opciones, recogeErrorTiff, &mensaje);
  TIFFOpenOptionsSetWarningHandlerExtR(opciones, callaAvisoTiff, nullptr);
  // The file is created here rather than by libtiff, so that a name that
  // cannot be created is told apart from one created and then not written,
  // which must not be left behind.
  const int fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    const int error = errno;
    TIFFOpenOptionsFree(opciones);
    throw ErrorEscritura(ruta, "cannot be created: " + std::string(std::strerror(error)));
  }
  TIFF* tif = TIFFFdOpenExt(fd, ruta.c_str(), "w", opciones);
  // The options are needed only for opening and are freed at once.
  TIFFOpenOptionsFree(opciones);
  if (!tif) {
    ::close(fd);
    // The file created above is removed when libtiff cannot open it.
    std::remove(ruta.c_str());
    throw ErrorEscritura(ruta, "cannot be written: " + (mensaje.empty() ? std::string("TIFF error") : mensaje));
  }
  const uint32_t ancho = static_cast<uint32_t>(rgb.width());
  const uint32_t alto = static_cast<uint32_t>(rgb.height());
  // The chain stops at the first TIFFSetField that fails; the sample format tag is set only for
  // 16-bit grey.
  bool bien = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, ancho) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, alto) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, gris16 ? 16 : 8) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, gris16 ? 1 : 3) &&
              (!gris16 || TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT)) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, gris16 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
              TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  for (uint32_t y = 0; bien && y < alto; ++y) {
    // libtiff takes a non-const row; it does not alter it.
    void* fila = const_cast<uchar*>(rgb.constScanLine(int(y)));
    // One row per call, top row first; the first failure ends the loop.
    bien = TIFFWriteScanline(tif, fila, y, 0) == 1;
  }
  TIFFClose(tif);
  // An error reported to the handler also fails the save even when every call returned success,
  // such as one raised inside TIFFClose, which returns nothing.
  if (!bien || !mensaje.empty()) {
    std::remove(ruta.c_str());
    throw ErrorEscritura(ruta, "cannot be written: " + (mensaje.empty() ? std::string("TIFF error") : mensaje));
  }
}

}  // namespace

QString extensionDeFiltro(const QString& filtro) {
  // Takes the first "*.ext" of a filter: "Images (*.png *.jpg)" gives ".png", and no match gives
  // an empty string.
  static const QRegularExpression patron(QStringLiteral("\\*(\\.[A-Za-z0-9]+)"));
  const QRegularExpressionMatch m = patron.match(filtro);
  return m.hasMatch() ? m.captured(1) : QString();
}

QString conExtensionDelFiltro(const QString& nombre, const QString& filtro) {
  // An empty name, or one that already has any suffix, is kept: "corte" with "*.png" gives
  // "corte.png", while "corte.tif" stays as it is.
  if (nombre.isEmpty() || !QFileInfo(nombre).suffix().isEmpty()) return nombre;
  return nombre + extensionDeFiltro(filtro);
}

QImage imagenCorte(const Muestras<uint16_t>& muestras, int ancho, int alto, int inferior, int superior) {
  if (ancho <= 0 || alto <= 0) return QImage();
  QImage imagen(ancho, alto, QImage::Format_RGB32);
  // The scale is computed in double and rounded to float once for every pixel. When superior
  // equals inferior it is infinite, which grisVentana never multiplies.
  const float escala = static_cast<float>(255.0 / (double(superior) - double(inferior)));
  const std::size_t n = muestras.size();
  for (int y = 0; y < alto; ++y) {
    QRgb* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
    for (int x = 0; x < ancho; ++x) {
      // Samples are stored column by column: with ancho 3 and alto 2, pixel (x 2, y 1) reads
      // sample 5. An index past the end of a short vector reads 0.
      const std::size_t i = std::size_t(x) * std::size_t(alto) + std::size_t(y);
      const int g = grisVentana(i < n ? muestras[i] : 0, inferior, superior, escala);
      fila[x] = qRgb(g, g, g);
    }
  }
  return imagen;
}

QImage imagenCorte(const Corte& corte, const EstadoVista& vista) {
  const Geometria& g = corte.geometria();
  // A slice without geometry gives ancho and alto 0, and so a null picture.
  return imagenCorte(corte.comoUShort(), g ? g->ancho() : 0, g ? g->alto() : 0, vista.inferior(),
                     vista.superior());
}

QString nombreNumerado(const QString& ruta, int n) {
  // Drops the last four characters (a dot and a three-letter extension) and appends a four-digit
  // number: "out.png" with 7 gives "out_0007".
  return ruta.left(std::max<qsizetype>(0, ruta.size() - 4)) + QLatin1Char('_') + QString::asprintf("%04d", n);
}

// The extension is rebuilt from the last three characters, so "out.png" gives ".png".
QString extensionNumerada(const QString& ruta) { return QLatin1Char('.') + ruta.right(3); }

void guardarImagen(const QImage& imagen, const QString& nombre) {
  const std::string ruta = rutaLocal(nombre);
  if (imagen.isNull()) throw ErrorEscritura(ruta, "there is no picture to write");
  // The format comes from the lower-cased suffix, so "A.PNG" is written as png.
  const QByteArray formato = QFileInfo(nombre).suffix().toLower().toLatin1();
  if (formato == "tif" || formato == "tiff") {
    guardarTiff(imagen, ruta);
    return;
  }
  if (formato.isEmpty() || !QImageWriter::supportedImageFormats().contains(formato))
    throw ErrorEscritura(ruta, "no picture format is known for the extension \"" + formato.toStdString() + "\"");

  QFile fichero(nombre);
  // The file is opened before encoding, so a name that cannot be created is reported apart from a
  // write that fails.
  if (!fichero.open(QIODevice::WriteOnly))
    throw ErrorEscritura(ruta, "cannot be created: " + fichero.errorString().toStdString());
  QImageWriter escritor(&fichero, formato);
  const bool escrito = escritor.write(imagen);
  // The flush is checked so that bytes still buffered that cannot reach the disk also fail the
  // save. The reason comes from the file when encoding succeeded, and otherwise from the writer.
  const bool volcado = escrito && fichero.flush();
  fichero.close();
  if (!escrito || !volcado) {
    const std::string motivo =
        escrito ? fichero.errorString().toStdString() : escritor.errorString().toStdString();
    // The unfinished file is removed before throwing.
    fichero.remove();
    throw ErrorEscritura(ruta, "cannot be written: " + motivo);
  }
}

// Transposes column-order samples into the rows of a 16-bit grey picture; muestras must hold ancho
// x alto values. A picture that cannot be allocated is null and is returned as it is.
QImage imagenCorte16(const uint16_t* muestras, int ancho, int alto) {
  if (ancho <= 0 || alto <= 0) return QImage();
  QImage imagen(ancho, alto, QImage::Format_Grayscale16);
  if (imagen.isNull()) return imagen;
  for (int y = 0; y < alto; ++y) {
    auto* fila = reinterpret_cast<uint16_t*>(imagen.scanLine(y));
    for (int x = 0; x < ancho; ++x) fila[x] = muestras[std::size_t(x) * std::size_t(alto) + std::size_t(y)];
  }
  return imagen;
}

void guardarCorte16(const QString& nombre, const uint16_t* muestras, int ancho, int alto) {
  const QString extension = QFileInfo(nombre).suffix().toLower();
  if (extension == QLatin1String("raw")) {
    const std::string ruta = rutaLocal(nombre);
    // Negative extents count as 0, which gives an empty file.
    const std::size_t n = std::size_t(std::max(ancho, 0)) * std::size_t(std::max(alto, 0));
    std::vector<unsigned char> bytes(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
      // Raw bytes with no header, low byte first: 0x1234 becomes 34 12.
      bytes[2 * i] = static_cast<unsigned char>(muestras[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<unsigned char>(muestras[i] >> 8);
    }
    std::FILE* f = std::fopen(ruta.c_str(), "wb");
    if (!f) throw ErrorEscritura(ruta, "cannot be created: " + std::string(std::strerror(errno)));
    const bool escrito = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int error = errno;
    if (std::fclose(f) != 0 || !escrito) {
      std::remove(ruta.c_str());
      throw ErrorEscritura(ruta, "cannot be written: " + std::string(std::strerror(escrito ? errno : error)));
    }
    return;
  }
  // Extensions other than png, tif and tiff are refused before any picture is made.
  if (extension != QLatin1String("png") && extension != QLatin1String("tif") && extension != QLatin1String("tiff"))
    throw ErrorEscritura(rutaLocal(nombre), "16-bit slices are written as .raw, .png or .tif, not \"" +
                                                extension.toStdString() + "\"");
  const QImage imagen = imagenCorte16(muestras, ancho, alto);
  // imagenCorte16 returns a null picture both for non-positive extents and when allocation fails,
  // and either case is reported here.
  if (imagen.isNull()) throw ErrorEscritura(rutaLocal(nombre), "the picture is too large to make");
  guardarImagen(imagen, nombre);
}

std::vector<ErrorEscritura> guardarCortes(const Cubo& cubo, int inferior, int superior, const QString& ruta,
                                          ObservadorLectura& observador) {
  std::vector<ErrorEscritura> fallos;
  // Progress runs over numCortes slices, including slots that hold no slice.
  ProgresoLectura progreso(observador, QObject::tr("Saving the slices..."), cubo.numCortes(), QString());
  const int ancho = cubo.geometria() ? cubo.geometria()->ancho() : 0;
  const int alto = cubo.geometria() ? cubo.geometria()->alto() : 0;
  const QString extension = extensionNumerada(ruta);
  for (int i = 0; i < cubo.numCortes(); ++i) {
    // Slots past cortesPresentes, and null slices, get empty samples, so they are saved as
    // pictures whose samples all read as 0.
    const Corte* corte = i < cubo.cortesPresentes() ? cubo.corte(i) : nullptr;
    const QImage imagen = corte ? imagenCorte(corte->comoUShort(), ancho, alto, inferior, superior)
                                : imagenCorte(Muestras<uint16_t>(), ancho, alto, inferior, superior);
    // Numbered from 1: with ruta "out.png" the slices become out_0001.png, out_0002.png and so on.
    const QString nombre = nombreNumerado(ruta, i + 1) + extension;
    observador.bitacora().salida << "Salvando " << rutaLocal(nombre) << " " << std::endl;
    // A failed slice is recorded and the loop goes on, so one bad file does not stop the rest and
    // the caller gets every failure.
    try {
      guardarImagen(imagen, nombre);
    } catch (const ErrorEscritura& e) {
      fallos.push_back(e);
    }
    progreso.valor(i + 1);
  }
  return fallos;
}

std::vector<ErrorEscritura> guardarCortes(const Cubo& cubo, const EstadoVista& vista, const QString& ruta,
                                          ObservadorLectura& observador) {
  // Uses the view's current window bounds as the grey range.
  return guardarCortes(cubo, vista.inferior(), vista.superior(), ruta, observador);
}
