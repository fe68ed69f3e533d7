#pragma once

#include <ostream>
#include <string>
#include <vector>

// Where the detector's lines go, as its caller chooses: `salida` takes the
// lines the run is specified to print (the stages' values, the counts, the
// segments), `avisos` what it says of a mend or of a file or folder it could
// not write. The plug-in and the batch tool pass the standard output and
// the standard error. Every function of the core that writes a line takes
// one, first.
struct Registro {
  std::ostream& salida;
  std::ostream& avisos;
  // When given, also collects the warnings about a result file or folder
  // that could not be written, for a caller that must tell the user.
  std::vector<std::string>* noEscritos = nullptr;

  void avisaNoEscrito(const std::string& linea) const {
    avisos << linea << '\n';
    if (noEscritos) noEscritos->push_back(linea);
  }
};
