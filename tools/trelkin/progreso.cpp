#include "progreso.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ejecucion.h"

ProgresoTerminal::ProgresoTerminal() : activo_(isatty(STDERR_FILENO) && !std::getenv(kVariableHijo)) {
  seguimiento_.avisa = [this](const char* etapa, int hecho, int total) {
    // A new stage is drawn at once, its steps ten times a second at most.
    const auto ahora = std::chrono::steady_clock::now();
    if (etapa_ == etapa && ahora - ultimo_ < std::chrono::milliseconds(100)) return;
    etapa_ = etapa;
    ultimo_ = ahora;
    dibuja("trelkin: " + textoAvance(etapa, hecho, total));
  };
}

ProgresoTerminal::~ProgresoTerminal() {
  if (activo_ && ancho_ > 0) dibuja(std::string());
}

void ProgresoTerminal::dibuja(const std::string& texto) {
  // Spaces over what a longer line left, then back to the start.
  std::string linea = "\r" + texto;
  if (texto.size() < ancho_) linea.append(ancho_ - texto.size(), ' ');
  linea += '\r';
  ancho_ = texto.size();
  std::fputs(linea.c_str(), stderr);
  std::fflush(stderr);
}
