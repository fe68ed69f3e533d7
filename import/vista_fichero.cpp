/*
 * Reads how one file's samples are to be shown. leerVistaDicom fills a VistaDicom from a DICOM
 * file's Pixel Representation, Rescale Intercept and first window. analyzeConSigno reads an
 * Analyze header's size field to find its byte order, then its datatype code to tell whether its
 * samples are signed. Each call reads its file on its own; a file that cannot be read gives the
 * defaults or nullopt.
 */
#include "vista_fichero.h"

#include <fstream>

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

std::optional<bool> analyzeConSigno(const std::string& fichero) {
  std::string cabecera = fichero;
  // An image path is taken to its header, so scan.img reads scan.hdr; any other name is read as
  // given.
  if (cabecera.size() >= 4 && cabecera.compare(cabecera.size() - 4, 4, ".img") == 0)
    cabecera.replace(cabecera.size() - 4, 4, ".hdr");
  std::ifstream f(cabecera, std::ios::binary);
  unsigned char b[72];
  // A header shorter than 72 bytes gives nullopt.
  if (!f.read(reinterpret_cast<char*>(b), sizeof b)) return std::nullopt;
  // sizeof_hdr (348, or 540 for NIfTI-2, which keeps its type elsewhere)
  // tells the byte order.
  const int le = b[0] | (b[1] << 8);
  const int be = (b[2] << 8) | b[3];
  bool grande;
  if (le == 348 && b[2] == 0 && b[3] == 0)
    grande = false;
  else if (be == 348 && b[0] == 0 && b[1] == 0)
    grande = true;
  else
    return std::nullopt;
  // The datatype code is the 16-bit field at bytes 70 and 71, put together in the byte order
  // chosen above.
  const int tipo = grande ? (b[70] << 8) | b[71] : b[70] | (b[71] << 8);
  return !(tipo == 2 || tipo == 3 || tipo == 512);
}
