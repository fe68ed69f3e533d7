// The save commands: the picture on display, the working volume as an
// Analyze pair, or every slice as a numbered picture.
#include <iostream>
#include <optional>
#include <vector>

#include <QDebug>

#include "escritor_analyze.h"
#include "guardado_imagenes.h"
#include "observador_visor.h"
#include "visualizador.h"

namespace {

QString textoFallo(const ErrorEscritura& e) {
  return QString::fromLocal8Bit(e.ruta().c_str()) + QStringLiteral(": ") + QString::fromStdString(e.motivo());
}

}  // namespace

void Visualizador::guardar() {
  QString filtro;
  const QString nombre = conExtensionDelFiltro(
      dialogos_->nombreGuardar(this, tr(kTituloGuardar), QStringLiteral("."), tr(kFiltroGuardar), &filtro), filtro);
  if (nombre.isEmpty()) {
    qDebug().noquote().nospace() << "No guarda: " << nombre;
    return;
  }
  if (!modelo_.procesado()) {
    informaError(tr("Cannot save %1:\nthere is no volume to save.").arg(nombre));
    return;
  }
  try {
    if (esNombreAnalyze(nombre)) {
      const std::optional<char> tipo =
          dialogos_->tipoDato(alteracionesPorTipo(*modelo_.procesado(), modelo_.conSigno()));
      if (!tipo) return;  // cancelled: nothing is written
      guardarVolumenAnalyze(*modelo_.procesado(), nombre, *tipo, bitacoraEstandar());
    } else {
      guardarImagen(imagen_, nombre);
    }
  } catch (const ErrorEscritura& e) {
    informaError(tr("Cannot save %1:\n%2").arg(nombre, textoFallo(e)));
  } catch (const std::exception& e) {
    // Running out of memory for the sample buffer, for one.
    informaError(tr("Cannot save %1:\n%2").arg(nombre, QString::fromLocal8Bit(e.what())));
  }
}

void Visualizador::guardarTodas() {
  // The proposed name carries the first format's extension: a name without
  // one would be cut into a wrong extension for every slice.
  const QString propuesto =
      nombreBase(modelo_.vista().nombre()) + extensionDeFiltro(tr(kFiltroGuardarTodas).section(QStringLiteral(";;"), 0, 0));
  QString filtro;
  const QString nombre = conExtensionDelFiltro(
      dialogos_->nombreGuardar(this, tr(kTituloGuardar), propuesto, tr(kFiltroGuardarTodas), &filtro), filtro);
  if (nombre.isEmpty()) {
    std::cout << "Error Salvando" << std::endl;
    return;
  }
  if (!modelo_.procesado()) {
    informaError(tr("Cannot save %1:\nthere is no volume to save.").arg(nombre));
    return;
  }
  // A slice that cannot be written does not stop the others; the user hears
  // of all of them once the series is done.
  std::vector<ErrorEscritura> fallos;
  try {
    const EstadoVista vista = modelo_.vista();
    ObservadorVisor progreso(this, *dialogos_);
    fallos = guardarCortes(*modelo_.procesado(), vista, nombre, progreso);
  } catch (const std::exception& e) {
    informaError(tr("Cannot save %1:\n%2").arg(nombre, QString::fromLocal8Bit(e.what())));
    return;
  }
  if (fallos.empty()) return;
  // One line a slice in a scrollable list: a box as tall as the failures of a
  // long series put its OK button off the screen.
  QStringList lineas;
  for (const ErrorEscritura& e : fallos) lineas << textoFallo(e);
  const QString texto = tr("%n of the %1 slices could not be saved:", nullptr, int(fallos.size()))
                            .arg(modelo_.procesado()->numCortes());
  std::cerr << "osmavu: " << texto.toLocal8Bit().constData() << '\n';
  for (const QString& linea : lineas) std::cerr << "osmavu:   " << linea.toLocal8Bit().constData() << '\n';
  dialogos_->lista(QStringLiteral("Dravoni"), texto, lineas);
}
