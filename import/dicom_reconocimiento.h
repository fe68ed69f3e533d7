#pragma once

#include <string>

// DICOM that the key table's tests miss: "DICM" at byte 128 whatever the
// preamble holds (dual-personality files whose preamble is a TIFF or Analyze
// header), and a data set stored without preamble and meta header, whose first
// element is a plausible tag of group 0x0002 or 0x0008 in any of the four
// encodings the toolkit reads (explicit or implicit VR, either byte order).
// False for a file that cannot be read.
bool esFicheroDicom(const std::string& ruta);
