#pragma once

#include <string>

// DICOM that the key table's tests miss. False for a file that cannot be read.

// "DICM" at byte 128, whatever the preamble holds: dual-personality files
// whose preamble is a TIFF or Analyze header. Tried before the key table.
bool tieneMarcaDicom(const std::string& ruta);

// A data set stored without preamble and meta header: its first element a
// plausible tag of group 0x0002 or 0x0008, in any of the four encodings the
// toolkit reads (explicit or implicit VR, either byte order), and the element
// after it in order. Tried beside the lead-value test, after the trailer
// tests, so that raw files whose first samples happen to look like an element
// keep their keys.
bool empiezaConjuntoDicom(const std::string& ruta);

// Either of the two: the folder test.
bool esFicheroDicom(const std::string& ruta);

// Whether the two bytes at `vr` name a value representation (PS3.5), and
// whether it is one of those with a 2-byte reserved field and a 4-byte length
// in explicit VR.
bool vrDicom(const char* vr, bool& larga);
