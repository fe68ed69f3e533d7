#pragma once

// What osmavu-info and osmavu-convert answer alike on their command line.
// Built into each tool, whose target gives OSMAVU_VERSION.

#include <cstdio>
#include <string>

struct LineaOrdenes {
  const char* programa;
  const char* uso;
  // -h also asks for the usage text.
  bool tomaH = false;

  // --help (or -h, where taken) and --version: the usage text, or the tool's
  // name and version, on standard output. True once answered; the tool then
  // ends with status 0.
  bool respondeAyudaOVersion(const std::string& argumento) const {
    if (argumento == "--help" || (tomaH && argumento == "-h")) {
      std::fputs(uso, stdout);
      return true;
    }
    if (argumento == "--version") {
      std::printf("%s %s\n", programa, OSMAVU_VERSION);
      return true;
    }
    return false;
  }

  // A usage error: the reason, then the usage text, on standard error.
  // Returns the exit status of a usage error, 2.
  int errorDeUso(const std::string& motivo) const {
    std::fprintf(stderr, "%s: %s\n%s", programa, motivo.c_str(), uso);
    return 2;
  }
};
