#pragma once

#include <ostream>

#include <QDebug>

// Where the readers and writers of files put their log lines, as the caller
// chooses: `salida` takes the lines printed on the standard output, `errores`
// those of the standard error, and depuracion() opens one line of the debug
// log. The window and the plug-in keep the standard streams; the tools send
// the standard output's lines to stderr, so that their own stdout carries
// their report only; the fuzz targets drop everything.
struct Bitacora {
  std::ostream& salida;
  std::ostream& errores;
  // false: the debug lines are dropped.
  bool depura = true;

  QDebug depuracion() const;
};

// std::cout, std::cerr and the debug log.
const Bitacora& bitacoraEstandar();
// The tools': both streams to std::cerr, the debug log as it is.
const Bitacora& bitacoraErrores();
// Nothing at all.
const Bitacora& bitacoraMuda();
