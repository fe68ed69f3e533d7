/*
 * Builds the text summaries shown for a loaded volume. Extents come from its geometry, and pixel
 * sizes and thickness from its attributes. atributo looks each key up with at() and converts the
 * text with atof, so a value that is not a number reads as 0.
 */
#include "resumen.h"

#include <cstdlib>
#include <stdexcept>

namespace {

double atributo(const Cubo& v, const char* clave) {
  return std::atof(v.atributosRef().at(clave).c_str());
}

}  // namespace

QString resumenAdquisicion(const Cubo& volumen, const Bitacora& log) {
  // Only a CuboSinograma carries the two distances, so any other volume is refused with
  // invalid_argument before anything is logged.
  const auto* sino = dynamic_cast<const CuboSinograma*>(&volumen);
  if (!sino) throw std::invalid_argument("an acquisition summary needs an acquisition volume");
  const Geometria& g = volumen.geometria();
  // Channels are the geometry's height and projections its width. For example, a geometry 360 wide
  // and 512 high reads as 512 channels and 360 projections.
  const QString texto =
      QStringLiteral("Numero de Canales: %1").arg(g->alto()) +
      QStringLiteral("\nNumero de Proyecciones: %1").arg(g->ancho()) +
      QStringLiteral("\nCortes Seleccionados: %1").arg(volumen.numCortes()) +
      QStringLiteral("\nPixel x (mm): %1").arg(atributo(volumen, "PixelDimx")) +
      QStringLiteral("\nPixel y (mm): %1").arg(atributo(volumen, "PixelDimy")) +
      QStringLiteral("\nSlice Thickness (mm): %1").arg(atributo(volumen, "ST")) +
      QStringLiteral("\nDistancia foco-objeto: %1").arg(double(sino->distanciaFocoObjeto())) +
      QStringLiteral("\nDistancia foco-detector: %1").arg(double(sino->distanciaFocoDetector()));
  // The same text is written to the debug log under its heading and then returned.
  log.depuracion().noquote() << QStringLiteral("Información Cabecera");
  log.depuracion().noquote() << texto;
  return texto;
}

QString resumenVolumen(const Cubo& volumen) {
  const Geometria& g = volumen.geometria();
  // The first line shows the ST attribute, and the slice count is passed to arg as a double.
  return QStringLiteral("Ancho del Corte: %1").arg(atributo(volumen, "ST")) +
         QStringLiteral("\nNumero de Cortes: %1").arg(double(volumen.numCortes())) +
         QStringLiteral("\nAncho de la Imagen: %1").arg(g->ancho()) +
         QStringLiteral("\nAlto de la Imagen: %1").arg(g->alto()) +
         QStringLiteral("\nPixel x (mm): %1").arg(atributo(volumen, "PixelDimx")) +
         QStringLiteral("\nPixel y (mm): %1").arg(atributo(volumen, "PixelDimy"));
}

QString resumenHis(const Cubo& volumen) {
  // Read although not shown: a His volume always carries it.
  atributo(volumen, "ST");
  // Unlike resumenVolumen, this summary starts with a newline and shows neither thickness nor
  // slice count.
  const Geometria& g = volumen.geometria();
  return QStringLiteral("\nAncho de la Imagen: %1").arg(g->ancho()) +
         QStringLiteral("\nAlto de la Imagen: %1").arg(g->alto()) +
         QStringLiteral("\nPixel x (mm): %1").arg(atributo(volumen, "PixelDimx")) +
         QStringLiteral("\nPixel y (mm): %1").arg(atributo(volumen, "PixelDimy"));
}
