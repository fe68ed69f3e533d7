/*
 * Loads pictures the Qt toolkit can read, one file a slice, into a Cubo of unsigned 16-bit slices.
 * cargaImagen checks the picture's extent against the file's size both before and after Qt decodes
 * it. leerImagenQt takes the first picture's size as the volume's geometry and writes each picture
 * into its slice column by column; a picture of another size is cropped or zero-padded, with a
 * warning. 16-bit grey pictures keep their values, and all others become a weighted grey level
 * from 0 to 255.
 */
#include "imagen_qt.h"

#include <algorithm>
#include <ostream>

#include <QImage>
#include <QImageReader>

#include "errores.h"
#include "limites_imagen.h"

namespace {

// Deflate on 1-bit rows: about 1000:1 on bytes of eight pixels.
constexpr uint64_t kPixelesPorByte = 8192;

QImage cargaImagen(const QString& ruta) {
  const std::string ruta8 = rutaLocal(ruta);
  QImageReader lector(ruta);
  // The size is known from the header: refuse an absurd claim before the
  // toolkit reserves the picture.
  const QSize declarado = lector.size();
  if (declarado.isValid())
    compruebaExtension(ruta8, declarado.width(), declarado.height(), bytesFichero(ruta8), kPixelesPorByte);
  QImage imagen = lector.read();
  if (imagen.isNull())
    throw ErrorLectura(ruta8, "the picture cannot be loaded: " + lector.errorString().toStdString());
  // Checked again on the decoded picture, since the header may give no size or a different one.
  compruebaExtension(ruta8, imagen.width(), imagen.height(), bytesFichero(ruta8), kPixelesPorByte);
  return imagen;
}

}  // namespace

std::unique_ptr<Cubo> leerImagenQt(const QStringList& ficheros, ObservadorLectura& observador) {
  if (ficheros.isEmpty()) throw ErrorLectura("", "no file was chosen");
  const Bitacora& log = observador.bitacora();
  log.depuracion().noquote() << "Leyendo QT";
  const int n = static_cast<int>(ficheros.size());
  QImage imagen = cargaImagen(ficheros.first());
  // Only the first picture's depth and grey flags are logged.
  log.salida << "Número de Bits: " << imagen.depth() << "\n"
            << "allGray: " << (imagen.allGray() ? 1 : 0) << "\n"
            << "Bit Plane Count: " << imagen.bitPlaneCount() << std::endl;

  const AttributeMap atributos = atributosImagen("1", std::string());
  const int ancho = imagen.width();
  const int alto = imagen.height();
  const Geometria geometria = nuevaGeometria(ancho, alto);
  auto cubo = std::make_unique<Cubo>(geometria, n, atributos);
  ProgresoLectura progreso(observador, QStringLiteral("Leyendo imagenes ..."), n);

  for (int i = 0; i < n; ++i) {
    log.depuracion().noquote() << ficheros[i];
    // Slice 0 reuses the picture already loaded for the geometry, so the first file is decoded
    // only once.
    if (i > 0) imagen = cargaImagen(ficheros[i]);
    if (imagen.format() == QImage::Format_Grayscale16) {
      // 16-bit grey keeps its sample values.
      auto muestras = std::make_unique<uint16_t[]>(geometria->numMuestras());  // zeroed
      const int anchoComun = std::min(ancho, imagen.width());
      const int altoComun = std::min(alto, imagen.height());
      for (int y = 0; y < altoComun; ++y) {
        const auto* fila = reinterpret_cast<const uint16_t*>(imagen.constScanLine(y));
        // The slice is stored with the row index fastest: with alto 3, pixel (2, 1) goes to sample
        // 2 * 3 + 1 = 7.
        for (int x = 0; x < anchoComun; ++x) muestras[std::size_t(x) * alto + y] = fila[x];
      }
      if (imagen.width() != ancho || imagen.height() != alto)
        avisoTamanoDistinto(observador, rutaLocal(ficheros[i]), imagen.width(), imagen.height(), ancho, alto);
      cubo->ponCorte(std::make_unique<CorteUnsignedShort>(std::move(muestras), 0, 65535, geometria), i);
      progreso.valor(i + 1);
      continue;
    }
    // Straight (not premultiplied) colour, as the toolkit reports a pixel.
    const QImage argb = imagen.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) throw ErrorLectura(rutaLocal(ficheros[i]), "not enough memory to convert the picture");
    auto muestras = std::make_unique<uint16_t[]>(geometria->numMuestras());  // zeroed
    const int anchoComun = std::min(ancho, argb.width());
    const int altoComun = std::min(alto, argb.height());
    for (int y = 0; y < altoComun; ++y) {
      const auto* fila = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < anchoComun; ++x) {
        const QRgb c = fila[x];
        // The weights sum to 32, so white gives 255 and pure red gives 255 * 11 / 32 = 87 after
        // integer division; the result never exceeds 255, which matches the slice's limits.
        muestras[std::size_t(x) * alto + y] =
            static_cast<uint16_t>((qRed(c) * 11 + qGreen(c) * 16 + qBlue(c) * 5) / 32);
      }
    }
    if (argb.width() != ancho || argb.height() != alto)
      avisoTamanoDistinto(observador, rutaLocal(ficheros[i]), argb.width(), argb.height(), ancho, alto);
    cubo->ponCorte(std::make_unique<CorteUnsignedShort>(std::move(muestras), 0, 255, geometria), i);
    progreso.valor(i + 1);
  }
  return cubo;
}
