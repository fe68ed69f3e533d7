#include "filtro_plugin.h"

#include <exception>
#include <iostream>
#include <streambuf>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include "dialog.h"
#include "ejecucion.h"
#include "filtervolume.h"
#include "parametros.h"
#include "rutas.h"

namespace {

// The run's warnings: passed through to stderr unchanged, with the lines that
// say a result file or its folder could not be written kept aside, so that
// the user is told in the window too.
class EscuchaAvisos : public std::streambuf {
 public:
  explicit EscuchaAvisos(std::streambuf* destino) : destino_(destino) {}
  const QStringList& fallos() {
    termina();
    return fallos_;
  }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return destino_->pubsync() == 0 ? 0 : traits_type::eof();
    if (c == '\n')
      termina();
    else
      linea_.push_back(static_cast<char>(c));
    return destino_->sputc(static_cast<char>(c));
  }
  int sync() override { return destino_->pubsync(); }

 private:
  void termina() {
    if (linea_.rfind("Can't write: ", 0) == 0 || linea_.rfind("Can't create: ", 0) == 0)
      fallos_ << QString::fromLocal8Bit(linea_.c_str());
    linea_.clear();
  }

  std::streambuf* destino_;
  std::string linea_;
  QStringList fallos_;
};

}  // namespace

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

void FiltroPlugin::runFilter(FilterVolume* volume, QWidget* parent) {
  setProperty(OSMAVU_FILTER_ERROR_PROPERTY, QString());
  setProperty(OSMAVU_FILTER_ABANDONED_PROPERTY, false);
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
    EscuchaAvisos escucha(std::cerr.rdbuf());
    std::ostream avisos(&escucha);
    ejecutaPipeline(Registro{std::cout, avisos}, volume->samples(), &dims, *parametros,
                    QFile::encodeName(carpeta.ruta).toStdString());
    avisos.flush();
    if (!carpeta.motivo.isEmpty()) avisaCarpeta(carpeta, parent);
    const QStringList& fallos = escucha.fallos();
    if (!fallos.isEmpty())
      QMessageBox::warning(parent, QStringLiteral("Trelkin Full"),
                           tr("The slice was filtered, but not every result file could be written "
                              "to %1:\n%2")
                               .arg(QDir::toNativeSeparators(QFileInfo(carpeta.ruta).absoluteFilePath()),
                                    fallos.join(QLatin1Char('\n'))));
  } catch (const std::exception& e) {
    const std::string texto = motivoDeParada(e);
    const QString motivo = QString::fromLocal8Bit(texto.c_str());
    setProperty(OSMAVU_FILTER_ERROR_PROPERTY, motivo);
    std::cerr << "trelkinFull: the filter run stopped: " << texto << '\n';
    QMessageBox::warning(parent, QStringLiteral("Trelkin Full"),
                         tr("The filter run stopped: %1\nThe image is left as it was.").arg(motivo));
  }
}
