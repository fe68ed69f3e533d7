#include "reconocedor.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "carpeta.h"
#include "dicom_reconocimiento.h"
#include "fuente_bytes.h"
#include "lectura_comun.h"
#include "nifti.h"

namespace {

// Bytes [desde, desde + n) of an open file; false when the file is too short
// to hold them, so that a short file never matches a test that needs them.
bool leeBytes(std::ifstream& f, std::uint64_t tamano, std::uint64_t desde, char* destino,
              std::size_t n) {
  if (desde > tamano || tamano - desde < n) return false;
  f.clear();
  f.seekg(static_cast<std::streamoff>(desde));
  f.read(destino, static_cast<std::streamsize>(n));
  return f.gcount() == static_cast<std::streamsize>(n);
}

bool abreLectura(const std::string& ruta, std::ifstream& f) {
  std::error_code ec;
  // A folder opens as a stream on this platform but holds no bytes.
  if (std::filesystem::is_directory(ruta, ec)) return false;
  f.open(ruta, std::ios::binary);
  return f.is_open();
}

// The files of other tools that the key table does not know by their first
// word: big-endian TIFF, big-endian Analyze, NIfTI-2 and gzip-compressed
// volumes of the Analyze family. Empty for anything else. A file that holds
// "DICM" at byte 128 is a DICOM file whatever its preamble looks like, and is
// left to that test.
std::string claveFormatosAjenos(std::ifstream& f, std::uint64_t tamano, const std::string& ruta) {
  unsigned char b[4];
  if (!leeBytes(f, tamano, 0, reinterpret_cast<char*>(b), 4)) return {};
  char dicm[4];
  if (leeBytes(f, tamano, 128, dicm, 4) && std::memcmp(dicm, "DICM", 4) == 0) return {};
  if (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43)) return "TIFF";
  bool grandeFinal = false;
  const int cabecera = tamanoCabeceraVolumen(b, grandeFinal);
  if (cabecera == 348 && grandeFinal) return "Analyze";
  if (cabecera == 540) return "NIfTI";
  if (esGzip(b, 4)) {
    const std::string dentro = primerosBytes(ruta, 4);
    if (dentro.size() == 4 &&
        tamanoCabeceraVolumen(reinterpret_cast<const unsigned char*>(dentro.data()), grandeFinal) != 0)
      return "NIfTI";
  }
  return {};
}

}  // namespace

double valorInicial(const std::string& ruta) {
  std::ifstream f;
  unsigned char b[8];
  if (!abreLectura(ruta, f)) return std::numeric_limits<double>::quiet_NaN();
  f.read(reinterpret_cast<char*>(b), 8);
  // Shorter than a double: not a number, which equals nothing.
  if (f.gcount() != 8) return std::numeric_limits<double>::quiet_NaN();
  return dobleLE(b);
}

std::string formatoDeFichero(const std::string& ruta, const Bitacora& log) {
  std::ifstream f;
  if (!abreLectura(ruta, f)) {
    log.errores << "Can't open: " << ruta << std::endl;
    return "noFile";
  }
  f.seekg(0, std::ios::end);
  const std::streamoff fin = f.tellg();
  const std::uint64_t tamano = fin > 0 ? static_cast<std::uint64_t>(fin) : 0;

  unsigned char cabeza[2];
  const bool hayPalabra = leeBytes(f, tamano, 0, reinterpret_cast<char*>(cabeza), 2);
  const int palabra = hayPalabra ? static_cast<int16_t>(cabeza[0] | (cabeza[1] << 8)) : 0;

  unsigned char cola[8];
  const bool hayCola = tamano >= 128 && leeBytes(f, tamano, tamano - 128, reinterpret_cast<char*>(cola), 8);
  const double trailer = hayCola ? dobleLE(cola) : std::numeric_limits<double>::quiet_NaN();
  const std::string ajena = claveFormatosAjenos(f, tamano, ruta);
  f.close();

  if (tieneMarcaDicom(ruta)) return "Dicom";
  if (palabra == 348) return "Analyze";
  if (palabra == 0x7000) return "His";
  if (palabra == 0x4949) return "TIFF";
  if (hayPalabra && cabeza[0] == 0xFF && cabeza[1] == 0xD8) return "JPEG";
  if (palabra == 0x5089) return "PNG";
  if (palabra == 0x4D42) return "BMP";
  if (trailer == 32000.0) return "radXDAS";
  if (trailer == 32001.0) return "sinoXDAS";
  if (trailer == 32002.0) return "radFP";
  if (!ajena.empty()) return ajena;
  if (valorInicial(ruta) == 0.0 || empiezaConjuntoDicom(ruta)) return "Dicom";
  return "PelixOld";
}

std::string detectarFormato(const QStringList& ficheros, const Bitacora& log) {
  std::string clave = "noFile";
  if (ficheros.isEmpty()) {
    log.errores << "Can't open: " << std::endl;
  } else {
    clave = formatoDeFichero(rutaLocal(ficheros.first()), log);
  }
  log.depuracion().noquote() << "Cabecera " << QString::fromStdString(clave);
  return clave;
}

std::string formatoDeCarpeta(const QString& carpeta, const Bitacora& log) {
  const QString primero = primerFicheroCarpeta(carpeta);
  log.depuracion().noquote() << "path" << ('"' + primero + '"');
  log.depuracion().noquote() << "Primer fichero" << primero;
  std::string clave;
  const std::string ruta = rutaLocal(primero);
  if (!primero.isEmpty() && (esFicheroDicom(ruta) || valorInicial(ruta) == 0.0)) clave = "Dicom";
  log.depuracion().noquote() << QString::fromStdString(clave);
  return clave;
}
