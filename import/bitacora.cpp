#include "bitacora.h"

#include <iostream>

#include <QString>

QDebug Bitacora::depuracion() const {
  if (depura) return qDebug();
  // The line is formatted into a string that the next dropped line reuses.
  thread_local QString descartada;
  descartada.clear();
  return QDebug(&descartada);
}

const Bitacora& bitacoraEstandar() {
  static const Bitacora b{std::cout, std::cerr};
  return b;
}

const Bitacora& bitacoraErrores() {
  static const Bitacora b{std::cerr, std::cerr};
  return b;
}

const Bitacora& bitacoraMuda() {
  // An ostream without a buffer fails every write and keeps nothing.
  static std::ostream nada(nullptr);
  static const Bitacora b{nada, nada, false};
  return b;
}
