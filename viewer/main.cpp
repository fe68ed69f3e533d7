#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include "visualizador.h"

int main(int argc, char* argv[]) {
  // Answered before the toolkit starts, so that it needs no display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("osmavu " OSMAVU_VERSION "\n", stdout);
    return 0;
  }
  QApplication aplicacion(argc, argv);
  // Ties the window to its menu entry, whose icon the desktop then shows for it.
  QGuiApplication::setDesktopFileName(QStringLiteral("osmavu"));

  // What is left after the toolkit took its own options: files to open as if
  // chosen in the first file dialog.
  OpcionesVisualizador opciones;
  for (int i = 1; i < argc; ++i) opciones.ficherosIniciales << QString::fromLocal8Bit(argv[i]);
  // A single folder is opened as the folder choice would open it.
  if (opciones.ficherosIniciales.size() == 1 && QFileInfo(opciones.ficherosIniciales.first()).isDir())
    opciones.carpetaInicial = opciones.ficherosIniciales.takeFirst();

  auto* ventana = new Visualizador(nullptr, std::move(opciones));
  ventana->show();
  const int estado = aplicacion.exec();
  delete ventana;
  return estado;
}
