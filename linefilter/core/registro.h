#pragma once

#include <ostream>

// Where the detector's lines go, as its caller chooses: `salida` takes the
// lines the run is specified to print (the stages' values, the counts, the
// segments), `avisos` what it says of a mend or of a file or folder it could
// not write. The plug-in and the batch tool pass the standard output and
// the standard error. Every function of the core that writes a line takes
// one, first.
struct Registro {
  std::ostream& salida;
  std::ostream& avisos;
};
