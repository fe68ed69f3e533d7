#pragma once

#include <chrono>
#include <string>

#include "registro.h"

// The run's progress as one line on stderr, redrawn in place, only when
// stderr is a terminal (and not in a batch's child, whose lines would cross
// the others'): what goes to stdout, and stderr sent to a file, stay as
// they are. The line is cleared when the run ends.
class ProgresoTerminal {
 public:
  ProgresoTerminal();
  ~ProgresoTerminal();
  ProgresoTerminal(const ProgresoTerminal&) = delete;
  ProgresoTerminal& operator=(const ProgresoTerminal&) = delete;

  // What to hand the run: none when nothing is shown.
  Seguimiento* seguimiento() { return activo_ ? &seguimiento_ : nullptr; }

  // The environment variable that marks a batch's child.
  static constexpr const char* kVariableHijo = "TRELKIN_LOTE_HIJO";

 private:
  void dibuja(const std::string& texto);

  bool activo_ = false;
  Seguimiento seguimiento_;
  std::string etapa_;
  std::chrono::steady_clock::time_point ultimo_{};
  std::size_t ancho_ = 0;
};
