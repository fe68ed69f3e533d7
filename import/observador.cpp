/*
 * Provides the two shared silent observers, and the terminal observer of the command-line tools.
 * The terminal observer draws a one-line progress bar on stderr and closes that bar before
 * printing any warning.
 */
#include "observador.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

ObservadorLectura& observadorMudo() {
  static ObservadorLectura mudo;
  return mudo;
}

ObservadorLectura& observadorCallado() {
  // A local subclass that only swaps the log for bitacoraMuda; progress and warnings keep the base
  // class's empty bodies.
  class Callado : public ObservadorLectura {
   public:
    const Bitacora& bitacora() const override { return bitacoraMuda(); }
  };
  static Callado callado;
  return callado;
}

ObservadorTerminal::ObservadorTerminal(std::string herramienta)
    : herramienta_(std::move(herramienta)), terminal_(isatty(STDERR_FILENO) != 0) {}

void ObservadorTerminal::progresoInicio(const QString& etiqueta, const QString&, int minimo, int maximo) {
  etiqueta_ = etiqueta.toStdString();
  minimo_ = minimo;
  maximo_ = maximo;
  ultimo_ = -1;
}

void ObservadorTerminal::progresoValor(int valor) {
  // No bar is drawn when stderr is not a terminal or the range is empty, which also keeps tramo
  // from being 0 in the division below.
  if (!terminal_ || maximo_ <= minimo_) return;
  constexpr int kAncho = 40;
  const long long tramo = static_cast<long long>(maximo_) - minimo_;
  // The step valor counts as done, so the count is valor - minimo + 1, clamped to the span. For
  // example, minimo 0, maximo 10 and valor 4 give hecho 5, which fills 20 of the 40 cells.
  const long long hecho = std::clamp<long long>(static_cast<long long>(valor) - minimo_ + 1, 0, tramo);
  const int llenas = static_cast<int>(hecho * kAncho / tramo);
  // The line is redrawn only when the filled width changes, so a long read does not repeat
  // identical bars.
  if (llenas == ultimo_) return;
  ultimo_ = llenas;
  std::fprintf(stderr, "\r%s [%-*s] %lld/%lld", etiqueta_.c_str(), kAncho,
               std::string(static_cast<std::size_t>(llenas), '#').c_str(), hecho, tramo);
  std::fflush(stderr);
  dibujada_ = true;
}

void ObservadorTerminal::progresoFin() {
  if (dibujada_) std::fprintf(stderr, "\n");
  dibujada_ = false;
  ultimo_ = -1;
}

void ObservadorTerminal::aviso(const std::string& ruta, const std::string& texto) {
  // A drawn bar's line is ended first so the warning starts on its own line; ultimo_ -1 then makes
  // the next progresoValor redraw the bar.
  progresoFin();
  // The documented lines on stdout come first, as they were written.
  std::cout.flush();
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s: warning: %s\n", herramienta_.c_str(), ruta.c_str(), texto.c_str());
}
