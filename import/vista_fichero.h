#pragma once

#include <optional>
#include <string>

// What a file's header says about how its samples are to be looked at,
// beside what the readers build from it.

// What one DICOM file says about how its samples are to be looked at: whether
// they are signed (Pixel Representation 1, or a negative Rescale Intercept,
// which the series reader applies) and the first Window Center / Width.
// Every field is empty or false when the file lacks it or cannot be loaded.
struct VistaDicom {
  bool representacionConSigno = false;  // Pixel Representation is 1
  double intercepto = 0;                // Rescale Intercept
  std::optional<double> centro;         // Window Center
  std::optional<double> ancho;          // Window Width
};

VistaDicom leerVistaDicom(const std::string& fichero);

// Whether an Analyze (or NIfTI-1) header declares signed samples: signed
// 8-bit is not an Analyze type; short, int, float and double are signed;
// unsigned char (2), unsigned short (512) and the old unsigned code 3 are
// not. Given the .hdr or the .img beside it; nullopt when the header cannot
// be read.
std::optional<bool> analyzeConSigno(const std::string& fichero);
