#include "filtro_plugin.h"

#include <cmath>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QInputEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>

#include "dialog.h"
#include "ejecucion.h"
#include "filtervolume.h"
#include "parametros.h"
#include "rutas.h"

namespace {

// Below this a run ends before its progress dialog would show.
constexpr int kEsperaProgreso = 500;

// The detection's segments in the frame of the slice handed over (`alto`
// samples per column): the detection frame reads the slice's columns as its
// rows, so its x is the slice's y. A segment runs from its start along its
// angle for its length, as it is painted.
DetectionResults resultadosDe(const ResultadoDeteccion& d, int ancho, int alto, const QString& carpeta) {
  DetectionResults r;
  r.width = ancho;
  r.height = alto;
  r.folder = carpeta;
  for (const auto& [grupo, segmentos] : d.segmentos)
    for (const Segmento& s : segmentos) {
      DetectedSegment m;
      m.x1 = s.y1;
      m.y1 = s.x1;
      m.x2 = s.y1 + s.longitud * std::sin(s.angulo);
      m.y2 = s.x1 + s.longitud * std::cos(s.angulo);
      m.length = s.longitud;
      m.angle = s.angulo * 180 / kPi;
      m.region = grupo;
      r.segments.push_back(m);
    }
  r.lengths = {d.longitudes.valores, d.longitudes.cuentas};
  r.angles = {d.angulos.valores, d.angulos.cuentas};
  return r;
}

// The busy cursor while a run is under way.
struct CursorOcupado {
  CursorOcupado() { QApplication::setOverrideCursor(Qt::BusyCursor); }
  ~CursorOcupado() { QApplication::restoreOverrideCursor(); }
};

// While a run is under way the user's input reaches only its progress
// dialog. The run waits for its thread in an event loop, and until the
// dialog shows (a short run never shows it) nothing modal keeps the window
// from taking a click or a key: opening another file, or closing the
// window, would free the volume the run reads and writes back.
class SoloElDialogo : public QObject {
 public:
  explicit SoloElDialogo(const QWidget& dialogo) : dialogo_(dialogo) { qApp->installEventFilter(this); }
  ~SoloElDialogo() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* receptor, QEvent* e) override {
    const bool entrada = dynamic_cast<QInputEvent*>(e) || e->type() == QEvent::Close ||
                         e->type() == QEvent::Shortcut || e->type() == QEvent::ShortcutOverride;
    if (!entrada) return false;
    const auto* w = qobject_cast<const QWidget*>(receptor);
    if (w && (w == &dialogo_ || dialogo_.isAncestorOf(w))) return false;
    // Ignored, so that a window asked to close stays open.
    e->ignore();
    return true;
  }

 private:
  const QWidget& dialogo_;
};

}  // namespace

ResultadoDeteccion FiltroPlugin::ejecutaConProgreso(std::vector<std::string>& noEscritos, uint16_t* muestras,
                                                    Dimensiones* dims, const MapaParametros& parametros,
                                                    const std::string& carpeta, QWidget* parent) {
  QProgressDialog progreso(tr("Line detection"), tr("Cancel"), 0, 0, parent);
  progreso.setObjectName(QStringLiteral("progresoDeteccion"));
  progreso.setWindowTitle(QStringLiteral("Trelkin Full"));
  progreso.setWindowModality(Qt::ApplicationModal);
  progreso.setMinimumDuration(kEsperaProgreso);
  progreso.setAutoReset(false);
  progreso.setAutoClose(false);

  Seguimiento seguimiento;
  // From the run's threads: the dialog is updated in its own. Calls still
  // queued when it goes are dropped with it.
  seguimiento.avisa = [&progreso](const char* etapa, int hecho, int total) {
    const QString texto = QString::fromStdString(textoAvance(etapa, hecho, total));
    QMetaObject::invokeMethod(
        &progreso,
        [&progreso, texto, hecho, total] {
          if (progreso.wasCanceled()) return;
          progreso.setLabelText(texto);
          progreso.setMaximum(total);
          progreso.setValue(hecho);
        },
        Qt::QueuedConnection);
  };
  connect(&progreso, &QProgressDialog::canceled, &progreso, [&] {
    seguimiento.parar = true;
    progreso.setLabelText(tr("Cancelling…"));
  });

  const CursorOcupado cursor;
  const SoloElDialogo soloElDialogo(progreso);
  std::exception_ptr fallo;
  ResultadoDeteccion deteccion;
  QEventLoop bucle;
  std::thread hilo([&] {
    try {
      deteccion = ejecutaPipeline(Registro{std::cout, std::cerr, &noEscritos, &seguimiento}, muestras, dims,
                                  parametros, carpeta);
    } catch (...) {
      fallo = std::current_exception();
    }
    QMetaObject::invokeMethod(&bucle, &QEventLoop::quit, Qt::QueuedConnection);
  });
  bucle.exec();
  hilo.join();
  if (fallo) std::rethrow_exception(fallo);
  return deteccion;
}

void FiltroPlugin::avisaCarpeta(const CarpetaResultados& carpeta, QWidget* parent) {
  const QString texto = tr("%1, so the result files were written to %2").arg(carpeta.motivo, carpeta.ruta);
  std::cerr << "trelkinFull: " << texto.toStdString() << '\n';
  // Once per folder: a manual session reruns the filter at every right click.
  if (avisada_ == carpeta.ruta) return;
  avisada_ = carpeta.ruta;
  QMessageBox::information(parent, QStringLiteral("Trelkin Full"), texto + QLatin1Char('.'));
}

QStringList FiltroPlugin::filterNames() const { return {QStringLiteral("Trelkin Full")}; }

std::optional<MapaParametros> FiltroPlugin::pideParametros(const FilterVolume& volume) {
  const FilterVolume::Posicion& p = volume.position();
  // The dialog opens on the parameters of the last run that went ahead.
  QSettings ajustes(QStringLiteral("osmavu"), QStringLiteral("trelkinFull"));
  Dialog dialogo;
  dialogo.ponValores(valoresRecordados(ajustes));
  dialogo.exec();
  if (!dialogo.aceptado()) return std::nullopt;
  recuerdaValores(ajustes, dialogo.valores());
  return construyeMapa(volume.attributes(), PosicionSemilla{p.x, p.y, p.z}, dialogo.valores());
}

bool FiltroPlugin::lastResults(DetectionResults* results) const {
  if (!resultados_) return false;
  if (results) *results = *resultados_;
  return true;
}

void FiltroPlugin::runFilter(FilterVolume* volume, QWidget* parent) {
  setProperty(OSMAVU_FILTER_ERROR_PROPERTY, QString());
  setProperty(OSMAVU_FILTER_ABANDONED_PROPERTY, false);
  resultados_.reset();
  if (!volume) return;
  alto_ = volume->height();
  ancho_ = volume->width();
  profundidad_ = volume->depth();
  try {
    const std::optional<MapaParametros> parametros = pideParametros(*volume);
    if (!parametros) {
      setProperty(OSMAVU_FILTER_ABANDONED_PROPERTY, true);
      std::cerr << "trelkinFull: the parameter dialog was closed without Run; the image is left "
                   "as it was\n";
      return;
    }
    Dimensiones dims{ancho_, alto_};
    const CarpetaResultados carpeta = carpetaResultados();
    std::vector<std::string> noEscritos;
    const ResultadoDeteccion deteccion = ejecutaConProgreso(
        noEscritos, volume->samples(), &dims, *parametros, QFile::encodeName(carpeta.ruta).toStdString(), parent);
    if (deteccion.hecha)
      resultados_ = resultadosDe(deteccion, ancho_, alto_, QFileInfo(carpeta.ruta).absoluteFilePath());
    if (!carpeta.motivo.isEmpty()) avisaCarpeta(carpeta, parent);
    QStringList fallos;
    for (const std::string& linea : noEscritos) fallos << QString::fromLocal8Bit(linea.c_str());
    if (!fallos.isEmpty())
      QMessageBox::warning(parent, QStringLiteral("Trelkin Full"),
                           tr("The slice was filtered, but not every result file could be written "
                              "to %1:\n%2")
                               .arg(QDir::toNativeSeparators(QFileInfo(carpeta.ruta).absoluteFilePath()),
                                    fallos.join(QLatin1Char('\n'))));
  } catch (const RunDetenida&) {
    setProperty(OSMAVU_FILTER_ABANDONED_PROPERTY, true);
    std::cerr << "trelkinFull: the run was cancelled; the image and the result files are left as they were\n";
  } catch (const std::exception& e) {
    const std::string texto = motivoDeParada(e);
    const QString motivo = QString::fromLocal8Bit(texto.c_str());
    setProperty(OSMAVU_FILTER_ERROR_PROPERTY, motivo);
    std::cerr << "trelkinFull: the filter run stopped: " << texto << '\n';
    QMessageBox::warning(parent, QStringLiteral("Trelkin Full"),
                         tr("The filter run stopped: %1\nThe image is left as it was.").arg(motivo));
  }
}
