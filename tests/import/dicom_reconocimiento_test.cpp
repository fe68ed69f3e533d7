// Which files reach the DICOM reader: "DICM" at byte 128 whatever the
// preamble holds, and data sets stored without preamble, in each encoding;
// while every file the key table recognized keeps its key.
#include "dicom_reconocimiento.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdatset.h>

#include "apertura.h"
#include "dicom_prueba.h"
#include "errores.h"
#include "ficheros_prueba.h"
#include "reconocedor.h"

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

Bytes leeBytes(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), {});
}

ImagenDicom pequena() {
  ImagenDicom im;
  im.instancia = "1";
  im.modalidad = "CT";
  im.espaciadoPixel = "0.5\\0.5";
  return im;
}

// A stored file whose 128-byte preamble holds other bytes.
void conPreambulo(const std::string& r, const Bytes& preambulo) {
  ASSERT_TRUE(escribeDicom(r, pequena()));
  Bytes b = leeBytes(r);
  std::copy(preambulo.begin(), preambulo.end(), b.begin());
  escribe(r, b);
}

// The bare data set, as the toolkit writes it without meta header.
void conjunto(const std::string& r, E_TransferSyntax sintaxis) {
  DcmFileFormat ff;
  ASSERT_TRUE(escribeDicom(r, pequena()));
  ASSERT_TRUE(ff.loadFile(r.c_str()).good());
  ASSERT_TRUE(ff.getDataset()->saveFile(r.c_str(), sintaxis).good());
}

// Implicit VR big endian exists in no standard, but the toolkit reads it; its
// bytes are made by hand: (0008,0060) "CT" then (0008,0070) "X ".
Bytes implicitoBigEndian() {
  return Bytes{0x00, 0x08, 0x00, 0x60, 0, 0, 0, 2, 'C', 'T', 0x00, 0x08, 0x00, 0x70, 0, 0, 0, 2, 'X', ' '};
}

Bytes tiffCabecera() {
  Bytes b(128, 0);
  const unsigned char t[] = {0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00};
  std::copy(std::begin(t), std::end(t), b.begin());
  return b;
}

struct CasoClave {
  const char* nombre;
  std::function<void(const std::string&)> escribe;
  const char* clave;
  // The folder test's key, when it is not "Dicom" for a DICOM file and empty
  // otherwise: it looks at a file's start only.
  const char* carpeta = nullptr;
};
void PrintTo(const CasoClave& c, std::ostream* os) { *os << c.nombre; }

class ClaveDicom : public ::testing::TestWithParam<CasoClave> {};

TEST_P(ClaveDicom, ClaveDeFicheroYDeCarpeta) {
  QTemporaryDir dir;
  const std::string f = ruta(dir, "f");
  GetParam().escribe(f);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(formatoDeFichero(f, bitacoraEstandar()), GetParam().clave);
  ::testing::internal::GetCapturedStderr();
  // A folder is DICOM when its first file is, and has no key otherwise.
  const std::string esperada = GetParam().carpeta ? GetParam().carpeta
                               : std::string(GetParam().clave) == "Dicom" ? "Dicom" : "";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(formatoDeCarpeta(dir.path(), bitacoraEstandar()), esperada);
  ::testing::internal::GetCapturedStderr();
}

INSTANTIATE_TEST_SUITE_P(
    Ficheros, ClaveDicom,
    ::testing::Values(
        CasoClave{"preambulo_tiff", [](const std::string& r) { conPreambulo(r, tiffCabecera()); }, "Dicom"},
        CasoClave{"preambulo_analyze",
                  [](const std::string& r) { conPreambulo(r, Bytes{0x5C, 0x01, 0, 0, 1, 2, 3, 4}); }, "Dicom"},
        CasoClave{"preambulo_jpeg", [](const std::string& r) { conPreambulo(r, Bytes{0xFF, 0xD8, 0xFF}); },
                  "Dicom"},
        CasoClave{"preambulo_ceros", [](const std::string& r) { ASSERT_TRUE(escribeDicom(r, pequena())); }, "Dicom"},
        CasoClave{"conjunto_explicito", [](const std::string& r) { conjunto(r, EXS_LittleEndianExplicit); },
                  "Dicom"},
        CasoClave{"conjunto_implicito", [](const std::string& r) { conjunto(r, EXS_LittleEndianImplicit); },
                  "Dicom"},
        CasoClave{"conjunto_big_endian", [](const std::string& r) { conjunto(r, EXS_BigEndianExplicit); }, "Dicom"},
        CasoClave{"conjunto_implicito_big_endian", [](const std::string& r) { escribe(r, implicitoBigEndian()); },
                  "Dicom"},
        // What the key table recognized keeps its key.
        CasoClave{"tiff", [](const std::string& r) { Bytes b = tiffCabecera(); b.resize(300); escribe(r, b); },
                  "TIFF"},
        // A raw acquisition whose first samples look like an element keeps
        // the key of its trailer.
        CasoClave{"adquisicion_que_empieza_como_conjunto",
                  [](const std::string& r) {
                    Bytes b = {0x08, 0, 0x60, 0, 2, 0, 0, 0, 'C', 'T', 0x08, 0, 0x70, 0, 2, 0, 0, 0, 'X', ' '};
                    b.resize(400, 1);
                    ponDouble(b, b.size() - 128, 32000.0);
                    escribe(r, b);
                  },
                  "radXDAS", "Dicom"},
        CasoClave{"texto", [](const std::string& r) { escribeTexto(r, "(0008,0060) CT, a text about DICOM\n"); },
                  "PelixOld"},
        // Group 8 with a VR that is none, a length the file cannot hold, an
        // odd length: raw samples, not a data set.
        CasoClave{"vr_invalida",
                  [](const std::string& r) { escribe(r, Bytes{0x08, 0, 0x60, 0, 'Z', 'Z', 2, 0, 'C', 'T', 1, 2}); },
                  "PelixOld"},
        CasoClave{"longitud_mayor_que_el_fichero",
                  [](const std::string& r) { escribe(r, Bytes{0x08, 0, 0x60, 0, 0, 1, 0, 0, 'C', 'T', 1, 2}); },
                  "PelixOld"},
        CasoClave{"longitud_impar",
                  [](const std::string& r) { escribe(r, Bytes{0x08, 0, 0x60, 0, 3, 0, 0, 0, 'C', 'T', 1, 2}); },
                  "PelixOld"},
        CasoClave{"segundo_tag_menor",
                  [](const std::string& r) {
                    escribe(r, Bytes{0x08, 0, 0x60, 0, 2, 0, 0, 0, 'C', 'T', 0x08, 0, 0x10, 0, 2, 0, 0, 0, 'X', ' '});
                  },
                  "PelixOld"},
        CasoClave{"grupo_10",
                  [](const std::string& r) { escribe(r, Bytes{0x10, 0, 0x10, 0, 'P', 'N', 2, 0, 'A', ' '}); },
                  "PelixOld"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A damaged file that carries "DICM" gets the DICOM reader's message, naming
// the file, never a TIFF or Pelix one.
TEST(ClaveDicom, FicheroDanadoDaMensajeDicom) {
  QTemporaryDir dir;
  const std::string f = ruta(dir, "ct.dcm");
  conPreambulo(f, tiffCabecera());
  Bytes b = leeBytes(f);
  b.resize(b.size() - 7);
  escribe(f, b);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  try {
    abreLista(QStringList{QString::fromStdString(f)}, observadorMudo());
    ADD_FAILURE() << "no error";
  } catch (const ErrorLectura& e) {
    EXPECT_EQ(e.ruta(), f);
    EXPECT_THAT(e.motivo(), AllOf(HasSubstr("DICOM"), Not(HasSubstr("libtiff")), Not(HasSubstr("Pelix"))));
  }
  ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
