/*
 * Reads one DICOM file and fills a VistaDicom from its Pixel Representation, its Rescale Intercept
 * and the first values of its Window Center and Width. numero turns a missing, unreadable or
 * non-finite value into nullopt.
 */
#include "ventana_dicom.h"

#include <cmath>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

namespace {

std::optional<double> numero(DcmDataset& ds, const DcmTagKey& tag) {
  Float64 v = 0;
  if (ds.findAndGetFloat64(tag, v, 0).bad() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

VistaDicom leerVistaDicom(const std::string& fichero) {
  VistaDicom v;
  DcmFileFormat ff;
  // A file that does not load yields the default VistaDicom: unsigned, intercept 0, no window.
  if (ff.loadFile(fichero.c_str(), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect).bad()) return v;
  DcmDataset& ds = *ff.getDataset();
  Uint16 representacion = 0;
  v.representacionConSigno = ds.findAndGetUint16(DCM_PixelRepresentation, representacion).good() &&
                             representacion == 1;
  v.intercepto = numero(ds, DCM_RescaleIntercept).value_or(0);
  v.centro = numero(ds, DCM_WindowCenter);
  v.ancho = numero(ds, DCM_WindowWidth);
  return v;
}
