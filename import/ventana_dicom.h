#pragma once

#include <optional>
#include <string>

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
