#pragma once

#include <QString>

// What the programs run with lies in the working directory, as the run
// folder lays it out. An installed program also finds it beside its
// executable and, last, in the install's own folders (<prefix>/lib/osmavu for
// the plug-in, <prefix>/share/osmavu for icons, palettes and the sample).

// A file of the run folder ("./images/open.png", "./fichero/fichero_datos"):
// in the working directory when it is there, else beside the executable, else
// in the install's data folder. The relative path itself when none holds it.
QString rutaRecurso(const QString& relativa);

// The plug-in library `fichero` ("trelkinFull.so"): "./" + fichero in the
// working directory, else beside the executable, else in the install's plug-in
// folder. "./" + fichero when none holds it.
QString rutaPlugin(const QString& fichero);

// Where a filter run leaves its result files.
struct CarpetaResultados {
  QString ruta;
  // Empty when the results go where they always went; otherwise why they
  // could not, for the user to be told where they went instead.
  QString motivo;
};

// ./data in the working directory, created when missing. When it can be
// neither created nor written (a program started from a menu in "/"), the
// data folder under the user's data location (~/.local/share/osmavu/data),
// created, with the reason.
CarpetaResultados carpetaResultadosLocal();

// The viewer's filter run: as carpetaResultadosLocal, except that a writable
// data folder beside the executable (the run folder's) is taken before ./data
// is created.
CarpetaResultados carpetaResultados();
