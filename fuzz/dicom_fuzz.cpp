// fuzz-libs: osmavu_import
// One file through the DICOM recognizer and series reader, as a file choice
// of one DICOM file reaches them.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QStringList>

#include "dicom.h"
#include "dicom_reconocimiento.h"
#include "errores.h"
#include "objetivo.h"

namespace {

// Explicit VR little endian elements, written byte by byte.
void pon16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void pon32(std::string& s, uint32_t v) {
  pon16(s, static_cast<uint16_t>(v & 0xFFFF));
  pon16(s, static_cast<uint16_t>(v >> 16));
}
void elemento(std::string& s, uint16_t grupo, uint16_t num, const char* vr, std::string valor) {
  const std::string v(vr);
  if (valor.size() % 2) valor += (v == "UI" || v == "OB") ? '\0' : ' ';
  pon16(s, grupo);
  pon16(s, num);
  s += v;
  if (v == "OB" || v == "OW") {
    pon16(s, 0);
    pon32(s, static_cast<uint32_t>(valor.size()));
  } else {
    pon16(s, static_cast<uint16_t>(valor.size()));
  }
  s += valor;
}
std::string us(uint16_t v) {
  std::string s;
  pon16(s, v);
  return s;
}

// A data set of one image; `cuadros` > 1 adds Number of Frames. `sintaxis`
// is the meta header's transfer syntax; an empty one writes the bare data set
// with neither preamble nor meta header. `encapsulado` holds the fragments of
// compressed pixel data, one a frame, in place of `pixeles`.
std::string fichero(uint16_t filas, uint16_t columnas, uint16_t bits, uint16_t representacion,
                    const char* fotometria, uint16_t muestras, const std::string& pixeles,
                    int cuadros = 1, const std::string& sintaxis = "1.2.840.10008.1.2.1",
                    const std::vector<std::string>& encapsulado = {}) {
  std::string s;
  if (!sintaxis.empty()) {
    std::string meta;
    elemento(meta, 0x0002, 0x0010, "UI", sintaxis);
    s.assign(128, '\0');
    s += "DICM";
    elemento(s, 0x0002, 0x0000, "UL", std::string());
    s.resize(s.size() - 2);  // UL has a 4-byte value: rewrite the length and value
    pon16(s, 4);
    pon32(s, static_cast<uint32_t>(meta.size()));
    s += meta;
  }
  elemento(s, 0x0008, 0x0060, "CS", "CT");
  elemento(s, 0x0018, 0x0050, "DS", "2.5");
  elemento(s, 0x0018, 0x5100, "CS", "HFS");
  elemento(s, 0x0020, 0x0013, "IS", "1");
  elemento(s, 0x0020, 0x1041, "DS", "-12.5");
  elemento(s, 0x0028, 0x0002, "US", us(muestras));
  elemento(s, 0x0028, 0x0004, "CS", fotometria);
  if (muestras > 1) elemento(s, 0x0028, 0x0006, "US", us(0));
  if (cuadros > 1) elemento(s, 0x0028, 0x0008, "IS", std::to_string(cuadros));
  elemento(s, 0x0028, 0x0010, "US", us(filas));
  elemento(s, 0x0028, 0x0011, "US", us(columnas));
  elemento(s, 0x0028, 0x0030, "DS", "0.703125\\0.703125");
  elemento(s, 0x0028, 0x0100, "US", us(bits));
  elemento(s, 0x0028, 0x0101, "US", us(bits == 16 ? 12 : bits));
  elemento(s, 0x0028, 0x0102, "US", us(bits == 16 ? 11 : bits - 1));
  elemento(s, 0x0028, 0x0103, "US", us(representacion));
  elemento(s, 0x0028, 0x1052, "DS", "-1024");
  if (encapsulado.empty()) {
    elemento(s, 0x7FE0, 0x0010, bits == 16 ? "OW" : "OB", pixeles);
    return s;
  }
  // Undefined length: an empty offset table, one item a fragment, the
  // sequence delimiter.
  pon16(s, 0x7FE0);
  pon16(s, 0x0010);
  s += "OB";
  pon16(s, 0);
  pon32(s, 0xFFFFFFFFu);
  auto item = [&](uint16_t num, const std::string& valor) {
    pon16(s, 0xFFFE);
    pon16(s, num);
    pon32(s, static_cast<uint32_t>(valor.size()));
    s += valor;
  };
  item(0xE000, "");
  for (std::string f : encapsulado) {
    if (f.size() % 2) f += '\0';
    item(0xE000, f);
  }
  item(0xE0DD, "");
  return s;
}

std::string leeFichero(const std::filesystem::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Runs one of the field's own converters on a seed of this folder; no seed
// when the tool is missing.
void convierte(const std::string& carpeta, const std::string& orden, const std::string& entrada,
               const std::string& salida) {
  const std::string c = orden + " '" + carpeta + "/" + entrada + "' '" + carpeta + "/" + salida +
                        "' >/dev/null 2>&1";
  if (std::system(c.c_str()) != 0) std::filesystem::remove(std::filesystem::path(carpeta) / salida);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  silencia();
  const std::string f = ficheroDeEntrada(datos, tamano, ".dcm");
  (void)esFicheroDicom(f);
  try {
    leerSerieDicom(QStringList{QString::fromStdString(f)}, observadorCallado());
  } catch (const ErrorLectura&) {
  }
  return 0;
}

void escribeSemillas(const std::string& carpeta) {
  std::string ramp;
  for (int i = 0; i < 4 * 3; ++i) pon16(ramp, static_cast<uint16_t>(i * 300));
  escribeFichero(carpeta, "u12.dcm", fichero(4, 3, 16, 0, "MONOCHROME2", 1, ramp));
  escribeFichero(carpeta, "s16.dcm", fichero(3, 4, 16, 1, "MONOCHROME1", 1, ramp));
  escribeFichero(carpeta, "rgb.dcm", fichero(2, 2, 8, 0, "RGB", 3, std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12)));
  escribeFichero(carpeta, "corto.dcm", fichero(8, 8, 16, 1, "MONOCHROME2", 1, ramp));
  escribeFichero(carpeta, "sin_preambulo.dcm", fichero(4, 3, 16, 0, "MONOCHROME2", 1, ramp, 1, ""));
  std::string cuadros;
  for (int i = 0; i < 3 * 4 * 3; ++i) pon16(cuadros, static_cast<uint16_t>(i * 97 % 4096));
  escribeFichero(carpeta, "cuadros.dcm", fichero(4, 3, 16, 0, "MONOCHROME2", 1, cuadros, 3));
  // Compressed seeds, made by the toolkit's own converters.
  convierte(carpeta, "dcmcjpeg +e1", "cuadros.dcm", "cuadros_jpeg_sv1.dcm");
  convierte(carpeta, "dcmcjpeg +eb", "rgb.dcm", "rgb_jpeg_base.dcm");
  convierte(carpeta, "dcmcjpeg +ep", "u12.dcm", "u12_jpeg_prog.dcm");
  convierte(carpeta, "dcmcjpls", "s16.dcm", "s16_jpls.dcm");
  convierte(carpeta, "dcmcrle", "cuadros.dcm", "cuadros_rle.dcm");
  convierte(carpeta, "dcmconv +td", "u12.dcm", "u12_deflate.dcm");
  convierte(carpeta, "dcmconv +tb", "s16.dcm", "s16_be.dcm");
  // JPEG 2000: OpenJPEG's coder on the ramp, wrapped by hand.
  const std::filesystem::path crudo = std::filesystem::path(carpeta) / "ramp.rawl";
  escribeFichero(carpeta, "ramp.rawl", ramp);
  const std::filesystem::path j2k = std::filesystem::path(carpeta) / "ramp.j2k";
  const std::string c = "opj_compress -i '" + crudo.string() + "' -o '" + j2k.string() +
                        "' -F 3,4,1,16,u -n 1 >/dev/null 2>&1";
  if (std::system(c.c_str()) == 0)
    escribeFichero(carpeta, "u16_j2k.dcm",
                   fichero(4, 3, 16, 0, "MONOCHROME2", 1, "", 1, "1.2.840.10008.1.2.4.90", {leeFichero(j2k)}));
  std::filesystem::remove(crudo);
  std::filesystem::remove(j2k);
}
