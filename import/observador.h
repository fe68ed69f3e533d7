#pragma once

#include <string>

#include <QString>

#include "bitacora.h"

// What a reader tells while it works: progress over a long read, warnings
// the user must see although a volume still results (a file shorter than its
// header says), and its log lines. The viewer shows a progress dialog and a
// message box, the tools a bar and lines on stderr; tests pass the silent
// default, whose log lines still go to the standard streams.
class ObservadorLectura {
 public:
  virtual ~ObservadorLectura() = default;
  virtual void progresoInicio(const QString& /*etiqueta*/, const QString& /*cancelar*/,
                              int /*minimo*/, int /*maximo*/) {}
  virtual void progresoValor(int /*valor*/) {}
  virtual void progresoFin() {}
  virtual void aviso(const std::string& /*ruta*/, const std::string& /*texto*/) {}
  virtual const Bitacora& bitacora() const { return bitacoraEstandar(); }
};

// The progress of one read or save, opened on construction and closed
// however the work ends.
class ProgresoLectura {
 public:
  ProgresoLectura(ObservadorLectura& o, const QString& etiqueta, int maximo,
                  const QString& cancelar = QStringLiteral("Cancelar"))
      : o_(o) {
    o_.progresoInicio(etiqueta, cancelar, 0, maximo);
  }
  ~ProgresoLectura() { o_.progresoFin(); }
  ProgresoLectura(const ProgresoLectura&) = delete;
  ProgresoLectura& operator=(const ProgresoLectura&) = delete;
  void valor(int v) { o_.progresoValor(v); }

 private:
  ObservadorLectura& o_;
};

// The observer that shows no progress and no warning; its log lines go to
// the standard streams.
ObservadorLectura& observadorMudo();
// The observer that shows no progress and no warning, and drops every log
// line: where the lines would swamp the output (a fuzz target, a benchmark).
ObservadorLectura& observadorCallado();

// The observer of the command-line tools: a progress bar on stderr when it is
// a terminal (a log file gets no carriage returns), each warning as the
// line "TOOL: PATH: warning: TEXT", and every log line on stderr.
class ObservadorTerminal : public ObservadorLectura {
 public:
  explicit ObservadorTerminal(std::string herramienta);
  void progresoInicio(const QString& etiqueta, const QString& cancelar, int minimo, int maximo) override;
  void progresoValor(int valor) override;
  void progresoFin() override;
  void aviso(const std::string& ruta, const std::string& texto) override;
  const Bitacora& bitacora() const override { return bitacoraErrores(); }

 private:
  std::string herramienta_;
  std::string etiqueta_;
  bool terminal_;
  bool dibujada_ = false;
  int minimo_ = 0;
  int maximo_ = 0;
  int ultimo_ = -1;
};
