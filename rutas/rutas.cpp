#include "rutas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// The first of the working directory, the executable's folder and the
// install's folder `instalada` (relative to the executable's) that holds
// `relativa`.
QString buscaJuntoAlPrograma(const QString& relativa, const QString& instalada) {
  if (QFileInfo::exists(relativa)) return relativa;
  const QString programa = QCoreApplication::applicationDirPath();
  if (programa.isEmpty()) return relativa;
  const QDir dir(programa);
  for (const QString& candidata : {dir.filePath(relativa), dir.filePath(instalada + QLatin1Char('/') + relativa)}) {
    if (QFileInfo::exists(candidata)) return QDir::cleanPath(candidata);
  }
  return relativa;
}

// Writable as the run will write it: a file can be made there. Asking the
// permission bits would say yes to root on a read-only file system.
bool sePuedeEscribir(const QString& carpeta) {
  if (!QFileInfo(carpeta).isDir()) return false;
  QTemporaryFile prueba(carpeta + QStringLiteral("/.osmavu-XXXXXX"));
  return prueba.open();
}

}  // namespace

QString rutaRecurso(const QString& relativa) {
  return buscaJuntoAlPrograma(relativa, QStringLiteral(OSMAVU_DATOS_INSTALADOS));
}

QString rutaPlugin(const QString& fichero) {
  return buscaJuntoAlPrograma(QStringLiteral("./") + fichero, QStringLiteral(OSMAVU_PLUGIN_INSTALADO));
}

CarpetaResultados carpetaResultadosLocal() {
  const QString local = QStringLiteral("./data");
  if (sePuedeEscribir(local)) return {local, {}};
  if (!QFileInfo::exists(local) && QDir().mkpath(local) && sePuedeEscribir(local)) return {local, {}};

  const QString aqui = QDir::current().absoluteFilePath(QStringLiteral("data"));  // "/data", not "//data"
  const QString motivo = QFileInfo(local).isDir() ? QStringLiteral("%1 cannot be written").arg(aqui)
                                                  : QStringLiteral("%1 cannot be created").arg(aqui);
  QString usuario = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (usuario.isEmpty()) usuario = QDir::homePath() + QStringLiteral("/.local/share");
  const QString ruta = usuario + QStringLiteral("/osmavu/data");
  QDir().mkpath(ruta);
  return {ruta, motivo};
}

CarpetaResultados carpetaResultados() {
  if (!sePuedeEscribir(QStringLiteral("./data"))) {
    const QString programa = QCoreApplication::applicationDirPath();
    const QString junto = programa + QStringLiteral("/data");
    if (!programa.isEmpty() && sePuedeEscribir(junto)) return {junto, {}};
  }
  return carpetaResultadosLocal();
}
