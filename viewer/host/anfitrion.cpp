/*
 * Runs a filter plugin over the working volume and writes the filter's output back into it. The
 * volume must be complete, and each slice must fit the int size limit. The slices are copied into
 * one contiguous 16-bit buffer, which is wrapped in a FilterVolume along with the volume's
 * attributes, the first file's name and, in mode "m", the border points. The plugin reports
 * failure or abandonment through properties on its root object, which are read after runFilter. On
 * success, every slice is replaced with the buffer contents, and any detection results are handed
 * back.
 */
#include "anfitrion.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <QObject>
#include <QPluginLoader>

#include "entrega_filtro.h"
#include "filterinterface.h"
#include "filtervolume.h"
#include "rutas.h"

namespace {

// Stores the reason only when the caller passed a place for it, and returns false so checks can
// end with return falla(...).
bool falla(QString* error, const QString& motivo) {
  if (error) *error = motivo;
  return false;
}

}  // namespace

bool aplicaFiltro(Cubo& trabajo, const EstadoVista& vista, const QString& primerFichero,
                  const std::string& modo, const QString& rutaPlugin, QWidget* parent,
                  QString* error, bool* abandonada, bool* avisado,
                  std::optional<DetectionResults>* resultados) {
  // The out-parameters are cleared first, so every early return leaves no values from a previous
  // run.
  if (abandonada) *abandonada = false;
  if (resultados) resultados->reset();
  if (avisado) *avisado = false;
  if (error) error->clear();
  // The parameter dialog runs a nested event loop; a second run started from
  // it would rebuild the volume under the first.
  static bool enCurso = false;
  if (enCurso) return falla(error, QObject::tr("A filter run is already under way."));
  enCurso = true;
  // The custom deleter clears the flag on every return path, including an exception thrown by the
  // filter.
  const std::unique_ptr<bool, void (*)(bool*)> libera(&enCurso, [](bool* b) { *b = false; });

  // The loader is dropped after the run but the library stays loaded, so its
  // root object survives for the next run.
  QPluginLoader cargador(rutaPlugin);
  QObject* raiz = cargador.instance();
  if (!raiz)
    return falla(error, QObject::tr("%1: %2").arg(rutaPlugin, cargador.errorString()));
  auto* filtro = qobject_cast<FilterInterface*>(raiz);
  if (!filtro)
    return falla(error, QObject::tr("%1: the library does not provide the filter interface %2")
                            .arg(rutaPlugin, QStringLiteral(OSMAVU_FILTER_INTERFACE_IID)));

  const Geometria& geometria = trabajo.geometria();
  // A null geometry counts as zero width and height, so the check below refuses it.
  const int w = geometria ? geometria->ancho() : 0;
  const int h = geometria ? geometria->alto() : 0;
  const int d = trabajo.numCortes();
  if (w <= 0 || h <= 0 || d <= 0)
    return falla(error, QObject::tr("The volume has no samples to filter."));
  // A volume missing any slice is refused, because the filter would otherwise read unfilled buffer
  // space.
  if (trabajo.cortesPresentes() < d)
    return falla(error, QObject::tr("The volume holds %1 of its %2 slices.")
                            .arg(trabajo.cortesPresentes())
                            .arg(d));
  const std::size_t porCorte = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // The pixel count per slice is computed in size_t and must still fit an int. For example, 50000
  // by 50000 gives 2500000000, which is above 2147483647 and is refused.
  if (porCorte > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return falla(error, QObject::tr("The slices are too large for the filter."));

  // Slice k occupies samples k*porCorte up to (k+1)*porCorte - 1, in order.
  std::vector<uint16_t> buffer(porCorte * static_cast<std::size_t>(d));
  for (int k = 0; k < d; ++k)
    copiaCorteParaFiltro(trabajo, k, buffer.data() + porCorte * static_cast<std::size_t>(k), porCorte);

  // registro points into buffer, and the filter's results are read back from that same buffer, so
  // buffer must stay alive and in place until the copy-back loop.
  FilterVolume registro(buffer.data(), w, h, d);
  registro.setAttributes(atributosParaFiltro(trabajo).mapa());
  const QByteArray nombre = primerFichero.toUtf8();
  registro.setName(nombre.toStdString());
  // Border points are sent only in mode "m" with a border present, flattened as x, y, z triples.
  if (modo == "m" && vista.borde()) {
    std::vector<int> puntos;
    for (const Punto& p : vista.borde()->puntos()) {
      puntos.push_back(p.x);
      puntos.push_back(p.y);
      puntos.push_back(p.z);
    }
    registro.setPoints(std::move(puntos));
  }

  // The root object can outlive the loader and be reused, so both properties are reset to keep a
  // previous run's report from being read as this one's.
  raiz->setProperty(OSMAVU_FILTER_ERROR_PROPERTY, QString());
  raiz->setProperty(OSMAVU_FILTER_ABANDONED_PROPERTY, false);
  filtro->runFilter(&registro, parent);
  const QString fallo = raiz->property(OSMAVU_FILTER_ERROR_PROPERTY).toString();
  // A reported error wins over abandonment. avisado then tells the caller that the failure text
  // came from the filter itself.
  if (!fallo.isEmpty()) {
    if (avisado) *avisado = true;
    return falla(error, fallo);
  }
  // On abandonment the result is still true, and the volume is left exactly as it was.
  if (raiz->property(OSMAVU_FILTER_ABANDONED_PROPERTY).toBool()) {
    if (abandonada) *abandonada = true;
    return true;
  }

  // The rebuilt slices take the view's geometry when it has one, and the volume's own geometry
  // otherwise.
  const Geometria& geometriaVista = vista.geometria() ? vista.geometria() : geometria;
  for (int k = 0; k < d; ++k) {
    auto muestras = std::make_unique<uint16_t[]>(porCorte);
    std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(porCorte * static_cast<std::size_t>(k)),
                porCorte, muestras.get());
    trabajo.ponCorte(std::make_unique<CorteUnsignedShort>(std::move(muestras), 0, 65535, geometriaVista),
                     k);
  }
  DetectionResults hallado;
  // Results are stored only when the caller asked for them, the plugin implements
  // FilterResultsInterface, and lastResults succeeds; otherwise resultados stays empty.
  if (auto* conResultados = qobject_cast<FilterResultsInterface*>(raiz);
      resultados && conResultados && conResultados->lastResults(&hallado))
    *resultados = std::move(hallado);
  return true;
}

QString rutaPluginPorDefecto() {
#ifdef Q_OS_WIN
  // The library file name depends on the platform, and rutaPlugin resolves it to a full path.
  const QString fichero = QStringLiteral("trelkinFull.dll");
#else
  const QString fichero = QStringLiteral("trelkinFull.so");
#endif
  return rutaPlugin(fichero);
}
