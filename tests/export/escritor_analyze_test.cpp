/*
 * Checks the Analyze writer from end to end. guardarVolumenAnalyze turns a cube of unsigned 16-bit
 * samples into a 348-byte header and a sample file for a type letter. The tests compare both files
 * byte by byte, read them back through leerAnalyze and follow the log lines the writer prints.
 * Refused and failed saves must throw ErrorEscritura naming the file and the reason, and leave no
 * written file behind. Other tests cover how nombreBase and esNombreAnalyze judge a path, how
 * guardarNifti output compares with the Analyze pair of the same letter, and how
 * alteracionesPorTipo counts the samples each type would change.
 */
#include "escritor_analyze.h"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "analyze.h"
#include "ayuda.h"
#include "errores_escritura.h"
#include "observador.h"

using ::testing::HasSubstr;

namespace {

// One type letter with the datatype code, the bits per sample and the bytes per sample the save
// must write for it.
struct CasoTipo {
  char letra;
  int datatype;
  int bitpix;
  int bytesMuestra;
};

// Lets gtest name a failing parameter by its letter instead of dumping its raw bytes.
std::ostream& operator<<(std::ostream& o, const CasoTipo& c) { return o << "tipo '" << c.letra << "'"; }

class HeaderPorTipo : public ::testing::TestWithParam<CasoTipo> {};

// The header a 256 x 256 x 10 save writes, byte for byte: every listed field,
// and 0 everywhere else.
TEST_P(HeaderPorTipo, EveryFieldAndZeroElsewhere) {
  const CasoTipo c = GetParam();
  QTemporaryDir dir;
  // Ten slices are given as empty vectors, yet the size check at the end expects the full 256 x
  // 256 x 10 extent in the sample file.
  auto cubo = cuboUShort(256, 256, std::vector<std::vector<uint16_t>>(10), tamanos("0.5", "0.8", "2"));
  // The writer logs to stdout through bitacoraEstandar(); the text is captured here only to keep
  // it out of the test output, and it is discarded two lines down.
  testing::internal::CaptureStdout();
  guardarVolumenAnalyze(*cubo, dir.filePath("scan.hdr"), c.letra, bitacoraEstandar());
  testing::internal::GetCapturedStdout();

  const Bytes h = leeBytes(dir.filePath("scan.hdr"));
  ASSERT_EQ(h.size(), 348u);
  Bytes esperado(348, 0);
  // Stores a 16-bit value low byte first, so 348 = 0x015C becomes 0x5C then 0x01.
  auto pon16 = [&](std::size_t o, uint16_t v) { esperado[o] = v & 0xFF, esperado[o + 1] = v >> 8; };
  // Copies the float's bit pattern into an integer and stores its four bytes low byte first, the
  // same order pon16 uses.
  auto ponF = [&](std::size_t o, float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    for (int i = 0; i < 4; ++i) esperado[o + i] = (b >> (8 * i)) & 0xFF;
  };
  // Offsets of the Analyze 7.5 header: 0 the header size, 38 the 'r' flag, 40 the number of
  // dimensions, 42 to 48 the four extents with the fourth set to 1, 70 the datatype, 72 the bits
  // per sample, and 80 to 88 the three pixel sizes. Offset 112 must hold 1.0.
  pon16(0, 348);
  esperado[38] = 'r';
  pon16(40, 4);
  pon16(42, 256);
  pon16(44, 256);
  pon16(46, 10);
  pon16(48, 1);
  pon16(70, uint16_t(c.datatype));
  pon16(72, uint16_t(c.bitpix));
  ponF(80, 0.5f);  // "PixelDimx", where the reader looks for it
  ponF(84, 0.8f);
  ponF(88, 2.0f);
  ponF(112, 1.0f);
  // Compares one byte at a time, so a failure names the exact offset that differs.
  for (std::size_t i = 0; i < 348; ++i) EXPECT_EQ(h[i], esperado[i]) << "byte " << i;

  // 256 * 256 * 10 = 655360 samples; for 'f' that is 4 bytes each, 2621440 bytes.
  EXPECT_EQ(QFileInfo(dir.filePath("scan.img")).size(), qint64(256) * 256 * 10 * c.bytesMuestra);
}

// The codes are the standard ones: 2 unsigned char, 4 signed short, 16 float, and 512, the NIfTI
// unsigned 16-bit code. 'x' is none of the four letters and comes out exactly as 'u' does.
INSTANTIATE_TEST_SUITE_P(Letras, HeaderPorTipo,
                         ::testing::Values(CasoTipo{'c', 2, 8, 1}, CasoTipo{'u', 512, 16, 2},
                                           CasoTipo{'s', 4, 16, 2}, CasoTipo{'f', 16, 32, 4},
                                           CasoTipo{'x', 512, 16, 2}));

TEST(CabeceraAnalyze, ExtentsOrderAndOrientationLine) {
  testing::internal::CaptureStdout();
  // Builds the header in memory only; the letter is passed as a string here.
  const auto h = cabeceraAnalyze(300, 200, 7, TamanoPixel(1, 2, 3), "s", bitacoraEstandar());
  // The explicit length of 23 is needed because the line holds a NUL byte: 21 characters of text,
  // the NUL, then the newline.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("CREA HDR CON ORIENT: \0\n", 23));
  const Bytes b(h.begin(), h.end());
  // The width goes to offset 44 and the height to 42, so passing 300 x 200 puts 200 first.
  EXPECT_EQ(lee16(b, 42), 200);  // rows first: the slice height
  EXPECT_EQ(lee16(b, 44), 300);
  EXPECT_EQ(lee16(b, 46), 7);
  EXPECT_EQ(leeFloat(b, 80), 1.0f);
  EXPECT_EQ(leeFloat(b, 84), 2.0f);
  EXPECT_EQ(leeFloat(b, 88), 3.0f);
  // 32768 is one past the largest signed 16-bit value, so it cannot fit a header extent.
  EXPECT_THROW(cabeceraAnalyze(32768, 1, 1, TamanoPixel(), "s", bitacoraEstandar()), std::invalid_argument);
}

// Each letter's conversion of the unsigned 16-bit working samples.
TEST(GuardarAnalyze, SamplesAsEachTypeWritesThem) {
  QTemporaryDir dir;
  // One 2 x 2 slice whose samples sit at the edges of each type.
  auto cubo = cuboUShort(2, 2, {{300, 0, 40000, 65535}}, tamanos("1", "1", "1"));
  testing::internal::CaptureStdout();

  guardarVolumenAnalyze(*cubo, dir.filePath("c.hdr"), 'c', bitacoraEstandar());
  // 300 = 0x012C keeps 0x2C = 44, and 40000 = 0x9C40 keeps 0x40.
  EXPECT_EQ(leeBytes(dir.filePath("c.img")), (Bytes{44, 0, 0x40, 0xFF}));  // 300 keeps its low byte

  guardarVolumenAnalyze(*cubo, dir.filePath("u.hdr"), 'u', bitacoraEstandar());
  // Two bytes a sample, low byte first: 300 gives 0x2C 0x01.
  EXPECT_EQ(leeBytes(dir.filePath("u.img")), (Bytes{0x2C, 0x01, 0, 0, 0x40, 0x9C, 0xFF, 0xFF}));

  // Signed: the same bit patterns, 40000 read back as -25536.
  guardarVolumenAnalyze(*cubo, dir.filePath("s.hdr"), 's', bitacoraEstandar());
  EXPECT_EQ(leeBytes(dir.filePath("s.img")), (Bytes{0x2C, 0x01, 0, 0, 0x40, 0x9C, 0xFF, 0xFF}));

  guardarVolumenAnalyze(*cubo, dir.filePath("f.hdr"), 'f', bitacoraEstandar());
  const Bytes f = leeBytes(dir.filePath("f.img"));
  // Four samples of four bytes each.
  ASSERT_EQ(f.size(), 16u);
  EXPECT_EQ(leeFloat(f, 0), 300.0f);
  EXPECT_EQ(leeFloat(f, 4), 0.0f);
  EXPECT_EQ(leeFloat(f, 8), 40000.0f);
  EXPECT_EQ(leeFloat(f, 12), 65535.0f);
  testing::internal::GetCapturedStdout();
}

TEST(GuardarAnalyze, LogLinesInOrder) {
  QTemporaryDir dir;
  // Slice 0's largest sample is 900; slice 1's larger one does not count.
  auto cubo = cuboUShort(3, 2, {{1, 900, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 60000}}, tamanos("1", "1", "1"));
  const QString base = dir.filePath("vol");

  testing::internal::CaptureStdout();
  guardarVolumenAnalyze(*cubo, base + ".hdr", 's', bitacoraEstandar());
  // "3, 2, 2" is width, height and slice count. The NITEMS line counts 3 * 2 * 2 = 12 samples and
  // gives 4, the signed-short code; only the 's' save prints it.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "EL NOMBRE ES: " + base.toStdString() +
                "\n3, 2, 2\nDATA TYPE: s\nMAX= 900\n" + std::string("CREA HDR CON ORIENT: \0\n", 23) +
                "NITEMS SHORT: 12 DATA TYPE: 4\n");

  testing::internal::CaptureStdout();
  // The second save into the same base prints the same lines up to the orientation line and no
  // NITEMS line for 'c'.
  guardarVolumenAnalyze(*cubo, base + ".hdr", 'c', bitacoraEstandar());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "EL NOMBRE ES: " + base.toStdString() + "\n3, 2, 2\nDATA TYPE: c\nMAX= 900\n" +
                std::string("CREA HDR CON ORIENT: \0\n", 23));
}

// The same lines go to the log the caller gives, and then nowhere else.
TEST(GuardarAnalyze, LogLinesGoToTheGivenLog) {
  QTemporaryDir dir;
  auto cubo = cuboUShort(3, 2, {{1, 900, 3, 4, 5, 6}}, tamanos("1", "1", "1"));
  const QString base = dir.filePath("vol");
  std::ostringstream salida, errores;
  testing::internal::CaptureStdout();
  // A Bitacora built from two streams takes the lines that bitacoraEstandar() would send to
  // stdout.
  guardarVolumenAnalyze(*cubo, base + ".hdr", 'u', Bitacora{salida, errores});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // "3, 2, 1": this cube has a single slice.
  EXPECT_EQ(salida.str(), "EL NOMBRE ES: " + base.toStdString() + "\n3, 2, 1\nDATA TYPE: u\nMAX= 900\n" +
                              std::string("CREA HDR CON ORIENT: \0\n", 23));
  EXPECT_EQ(errores.str(), "");
}

// What the reader gives back for each written type: extents and pixel sizes
// always; the samples as far as the type holds them.
TEST(GuardarAnalyze, ReadsBackThroughTheReader) {
  // The values straddle the byte limit (255/256) and the signed-short limit (32767/40000), and
  // reach the top of the range (65535).
  const std::vector<uint16_t> corte0 = {0, 255, 256, 1000, 32767, 40000};
  const std::vector<uint16_t> corte1 = {65535, 7, 8, 9, 10, 11};
  for (char letra : {'c', 'u', 's', 'f'}) {
    SCOPED_TRACE(std::string("tipo ") + letra);
    QTemporaryDir dir;
    auto cubo = cuboUShort(3, 2, {corte0, corte1}, tamanos("0.5", "0.8", "2.5"));
    testing::internal::CaptureStdout();
    guardarVolumenAnalyze(*cubo, dir.filePath("rt.hdr"), letra, bitacoraEstandar());
    // The reader is given the header's name and finds the sample file from it.
    auto leido = leerAnalyze({dir.filePath("rt.hdr")}, observadorMudo());
    testing::internal::GetCapturedStdout();

    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->geometria()->ancho(), 3);
    EXPECT_EQ(leido->geometria()->alto(), 2);
    ASSERT_EQ(leido->numCortes(), 2);
    // The in-plane sizes come back where they were, not exchanged.
    EXPECT_EQ(leido->atributosRef().at("PixelDimx"), "0.5");
    EXPECT_EQ(leido->atributosRef().at("PixelDimy"), "0.8");
    EXPECT_EQ(leido->atributosRef().at("ST"), "2.5");

    for (int k = 0; k < 2; ++k) {
      const std::vector<uint16_t>& original = k == 0 ? corte0 : corte1;
      const Muestras<uint16_t> m = leido->corte(k)->comoUShort();
      for (std::size_t i = 0; i < original.size(); ++i) {
        const uint16_t v = original[i];
        switch (letra) {
          // 'c' keeps only the low byte: 1000 = 0x03E8 comes back as 0xE8 = 232.
          case 'c': EXPECT_EQ(m[i], v & 0xFF) << "corte " << k << " muestra " << i; break;
          case 'f': break;  // rescaled by the reader; checked below
          // 'u' and 's' give every sample back, 40000 and 65535 included, when read as unsigned
          // 16-bit.
          default: EXPECT_EQ(m[i], v) << "corte " << k << " muestra " << i; break;
        }
      }
    }
    if (letra == 'f') {
      // Floats are stretched over the whole volume: the lowest sample to 0,
      // the highest to 32767, the order kept (255 and 256 fall together).
      EXPECT_EQ(leido->corte(0)->comoUShort()[0], 0);
      EXPECT_EQ(leido->corte(1)->comoUShort()[0], 32767);
      const Muestras<uint16_t> m = leido->corte(0)->comoUShort();
      // Only order is required across slice 0, since neighbours can map to the same value; strict
      // checks are kept where the gap is wide: 0 against 255, and 32767 against 40000.
      for (std::size_t i = 1; i < corte0.size(); ++i) EXPECT_LE(m[i - 1], m[i]);
      EXPECT_LT(m[0], m[1]);
      EXPECT_LT(m[4], m[5]);
    }
    // The save uses its letter without leaving a dataType attribute on the cube.
    EXPECT_FALSE(cubo->atributosRef().contains("dataType"));
  }
}

TEST(GuardarAnalyze, TwoSavesInARowUseEachTheirOwnType) {
  QTemporaryDir dir;
  // Two 4 x 3 slices of 12 samples each: 24 samples in all.
  auto cubo = cuboUShort(4, 3, {std::vector<uint16_t>(12, 300), std::vector<uint16_t>(12, 5)},
                         tamanos("1", "1", "1"));
  testing::internal::CaptureStdout();
  guardarVolumenAnalyze(*cubo, dir.filePath("uno.hdr"), 'c', bitacoraEstandar());
  EXPECT_FALSE(cubo->atributosRef().contains("dataType"));
  guardarVolumenAnalyze(*cubo, dir.filePath("dos.hdr"), 'f', bitacoraEstandar());
  EXPECT_FALSE(cubo->atributosRef().contains("dataType"));
  testing::internal::GetCapturedStdout();

  // 24 samples times 1 byte for 'c'; 96 is 24 times 4 bytes for 'f'.
  EXPECT_EQ(QFileInfo(dir.filePath("uno.img")).size(), 24);
  EXPECT_EQ(lee16(leeBytes(dir.filePath("uno.hdr")), 70), 2);
  EXPECT_EQ(QFileInfo(dir.filePath("dos.img")).size(), 96);
  EXPECT_EQ(lee16(leeBytes(dir.filePath("dos.hdr")), 70), 16);
  // 300 comes back whole in the float save even though the 'c' save before it cut it to 44.
  EXPECT_EQ(leeFloat(leeBytes(dir.filePath("dos.img")), 0), 300.0f);
}

TEST(GuardarAnalyze, LetterComesOnlyFromTheAttribute) {
  QTemporaryDir dir;
  auto cubo = cuboUShort(1, 1, {{1}}, tamanos("1", "1", "1"));
  AttributeMap m = cubo->atributos();
  m.set("dataType", "cu");  // the first character decides
  cubo->ponAtributos(m);
  testing::internal::CaptureStdout();
  // guardarAnalyze takes no letter and reads it from the dataType attribute.
  guardarAnalyze(*cubo, dir.filePath("a.hdr"), bitacoraEstandar());
  testing::internal::GetCapturedStdout();
  // Code 2 is the 'c' code, taken from the 'c' of "cu".
  EXPECT_EQ(lee16(leeBytes(dir.filePath("a.hdr")), 70), 2);
  EXPECT_EQ(cubo->atributosRef().at("dataType"), "cu");  // only the save command removes it
}

// A path given to nombreBase and the base name it must give back.
struct CasoNombre {
  const char* ruta;
  const char* base;
};

std::ostream& operator<<(std::ostream& o, const CasoNombre& c) { return o << c.ruta; }

class NombreBase : public ::testing::TestWithParam<CasoNombre> {};

TEST_P(NombreBase, FromThePath) { EXPECT_EQ(nombreBase(GetParam().ruta), GetParam().base); }

// From the cases: a path ending in "hdr" loses its last four characters. Any other path inside a
// folder is named after that folder, placed in that folder. A path with no folder only drops its
// extension.
INSTANTIATE_TEST_SUITE_P(
    Casos, NombreBase,
    ::testing::Values(CasoNombre{"/d/out/scan.hdr", "/d/out/scan"},
                      CasoNombre{"/d/series1/im001.png", "/d/series1/series1"},
                      CasoNombre{"/d/out/scan.hdr.old", "/d/out/out"},  // contains .hdr, does not end in it
                      CasoNombre{"/d/out/SCAN.HDR", "/d/out/out"},      // the ending is case-sensitive
                      CasoNombre{"rel/x.hdr", "rel/x"},
                      CasoNombre{"scan.hdr", "scan"},
                      CasoNombre{"/d/out/xhdr", "/d/out/"},       // four characters go, dot or not
                      CasoNombre{"im001.png", "im001"},           // no folder to name it after
                      CasoNombre{"/im001.png", "/im001"},         // nor at the root
                      CasoNombre{"cortes", "cortes"}));

// "a.hdr.bak" does not end in "hdr", so the pair is named after its folder and written as
// serie.hdr and serie.img inside it.
TEST(GuardarAnalyze, NameWithHdrInsideTakesTheFolderName) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("serie");
  auto cubo = cuboUShort(1, 1, {{1}}, tamanos("1", "1", "1"));
  testing::internal::CaptureStdout();
  guardarVolumenAnalyze(*cubo, dir.filePath("serie/a.hdr.bak"), 's', bitacoraEstandar());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(contenido(dir.filePath("serie")), (QStringList{"serie.hdr", "serie.img"}));
}

// The name needs ".hdr" with its dot somewhere in it; "bhdr.png" lacks the dot.
TEST(EsNombreAnalyze, ContainsHdrCaseSensitive) {
  EXPECT_TRUE(esNombreAnalyze("a/b.hdr"));
  EXPECT_TRUE(esNombreAnalyze("a/b.hdr.png"));
  EXPECT_FALSE(esNombreAnalyze("a/b.HDR"));
  EXPECT_FALSE(esNombreAnalyze("a/bhdr.png"));
}

// A refused save writes nothing at all, and says why with the file named.
class SaveRefused : public ::testing::Test {
 protected:
  // Saves with 's' to v.hdr and requires an ErrorEscritura naming the header and carrying the
  // reason. No log output, no file in the folder and no dataType attribute are allowed.
  // ADD_FAILURE is reached only when nothing is thrown; any other exception type escapes and fails
  // the test.
  void esperaRechazo(Cubo& cubo, const std::string& motivo) {
    testing::internal::CaptureStdout();
    try {
      guardarVolumenAnalyze(cubo, dir.filePath("v.hdr"), 's', bitacoraEstandar());
      ADD_FAILURE() << "the save was not refused";
    } catch (const ErrorEscritura& e) {
      EXPECT_EQ(e.ruta(), dir.filePath("v.hdr").toStdString());
      EXPECT_THAT(e.motivo(), HasSubstr(motivo));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(contenido(dir.path()).isEmpty());
    EXPECT_FALSE(cubo.atributosRef().contains("dataType"));
  }
  // One folder for every call in a test, so each refused case must leave it empty for the next.
  QTemporaryDir dir;
};

TEST_F(SaveRefused, ExtentsThatDoNotFitTheHeader) {
  struct {
    int ancho, alto, cortes;
  } casos[] = {{32768, 1, 1}, {1, 32768, 1}, {1, 1, 32768}, {2, 2, 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.ancho) + " x " + std::to_string(c.alto) + " x " + std::to_string(c.cortes));
    auto cubo = cuboUShort(c.ancho, c.alto, std::vector<std::vector<uint16_t>>(std::size_t(c.cortes)),
                           tamanos("1", "1", "1"));
    esperaRechazo(*cubo, "does not fit the Analyze header");
  }
}

TEST_F(SaveRefused, LargestExtentsThatFitAreWritten) {
  // 32767, the largest signed 16-bit value, as the width.
  auto cubo = cuboUShort(32767, 1, {{}}, tamanos("1", "1", "1"));
  testing::internal::CaptureStdout();
  guardarVolumenAnalyze(*cubo, dir.filePath("v.hdr"), 'c', bitacoraEstandar());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(lee16(leeBytes(dir.filePath("v.hdr")), 44), 32767);
  // One byte a sample for 'c': 32767 * 1 * 1 samples make 32767 bytes.
  EXPECT_EQ(QFileInfo(dir.filePath("v.img")).size(), 32767);
}

TEST_F(SaveRefused, MissingOrNonNumericPixelSizes) {
  struct {
    const char* clave;
    const char* valor;  // nullptr: the key is absent
    const char* motivo;
  } casos[] = {{"PixelDimx", nullptr, "no attribute PixelDimx"},
               {"PixelDimy", nullptr, "no attribute PixelDimy"},
               {"ST", nullptr, "no attribute ST"},
               {"ST", "abc", "ST is not a number"},
               {"PixelDimx", "", "PixelDimx is not a number"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.clave);
    AttributeMap m = tamanos("1", "1", "1");
    // A null value drops the key; any other value replaces the default "1".
    if (c.valor) m.set(c.clave, c.valor); else m.erase(c.clave);
    auto cubo = cuboUShort(2, 2, {{1, 2, 3, 4}}, m);
    esperaRechazo(*cubo, c.motivo);
  }
}

TEST(GuardarAnalyze, NumbersParsedAsStoredWhateverTheirForm) {
  QTemporaryDir dir;
  // A leading space, a sign with an exponent and a trailing unit are all accepted; the number is
  // taken from the leading part of the text.
  auto cubo = cuboUShort(1, 1, {{1}}, tamanos(" 0.25", "+1e-1", "2.5mm"));
  testing::internal::CaptureStdout();
  guardarVolumenAnalyze(*cubo, dir.filePath("n.hdr"), 's', bitacoraEstandar());
  testing::internal::GetCapturedStdout();
  const Bytes h = leeBytes(dir.filePath("n.hdr"));
  EXPECT_EQ(leeFloat(h, 80), 0.25f);
  // +1e-1 parses to the same float as the literal 0.1f, so exact equality holds.
  EXPECT_EQ(leeFloat(h, 84), 0.1f);
  EXPECT_EQ(leeFloat(h, 88), 2.5f);
}

// Files that cannot be created or written: reported with the file and the
// reason, and no file of the pair left behind.
TEST(GuardarAnalyzeFallos, SampleFileCannotBeCreated) {
  QTemporaryDir dir;
  auto cubo = cuboUShort(2, 2, {{1, 2, 3, 4}}, tamanos("1", "1", "1"));
  // Two missing folders lie between the temporary folder and the file.
  const QString ruta = dir.filePath("no/existe/v.hdr");
  testing::internal::CaptureStdout();
  try {
    guardarVolumenAnalyze(*cubo, ruta, 's', bitacoraEstandar());
    ADD_FAILURE() << "no error";
  } catch (const ErrorEscritura& e) {
    // The error names the .img, so the sample file is opened before the header is.
    EXPECT_EQ(e.ruta(), dir.filePath("no/existe/v.img").toStdString());
    EXPECT_THAT(e.motivo(), HasSubstr("No such file or directory"));
  }
  // An opening failure prints "Error opening file " and a newline to stdout.
  EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Error opening file \n"));
  EXPECT_TRUE(contenido(dir.path()).isEmpty());
  EXPECT_FALSE(cubo->atributosRef().contains("dataType"));
}

TEST(GuardarAnalyzeFallos, HeaderThatCannotBeCreatedTakesTheSampleFileWithIt) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("v.hdr");  // a folder in the header's place
  auto cubo = cuboUShort(2, 2, {{1, 2, 3, 4}}, tamanos("1", "1", "1"));
  testing::internal::CaptureStdout();
  try {
    guardarVolumenAnalyze(*cubo, dir.filePath("v.hdr"), 's', bitacoraEstandar());
    ADD_FAILURE() << "no error";
  } catch (const ErrorEscritura& e) {
    EXPECT_EQ(e.ruta(), dir.filePath("v.hdr").toStdString());
    EXPECT_THAT(e.motivo(), HasSubstr("cannot be created"));
  }
  testing::internal::GetCapturedStdout();
  // The sample file written before the header failed is removed; only the folder made by the test
  // remains.
  EXPECT_EQ(contenido(dir.path()), QStringList{"v.hdr"});
}

TEST(GuardarAnalyzeFallos, FullDiskLeavesNothingBehind) {
  // The full device takes the sample file's place in the first pass and the header's in the
  // second.
  for (const char* lleno : {"v.img", "v.hdr"}) {
    SCOPED_TRACE(lleno);
    QTemporaryDir dir;
    enlazaADispositivoLleno(dir.filePath(lleno));
    // 4096 samples of 2 bytes, so the write carries real data for the device to refuse.
    auto cubo = cuboUShort(64, 64, {std::vector<uint16_t>(4096, 7)}, tamanos("1", "1", "1"));
    testing::internal::CaptureStdout();
    try {
      guardarVolumenAnalyze(*cubo, dir.filePath("v.hdr"), 's', bitacoraEstandar());
      ADD_FAILURE() << "no error";
    } catch (const ErrorEscritura& e) {
      EXPECT_EQ(e.ruta(), dir.filePath(lleno).toStdString());
      EXPECT_THAT(e.motivo(), HasSubstr("No space left on device"));
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(contenido(dir.path()).isEmpty());
  }
}

}  // namespace

namespace {

// A NIfTI save reads back through the open path with the samples and pixel
// sizes of the Analyze pair of the same letter, plain or compressed.
struct CasoNifti {
  char letra;
  const char* nombre;
};
// Names each case by file name and letter in gtest output.
std::ostream& operator<<(std::ostream& o, const CasoNifti& c) { return o << c.nombre << " '" << c.letra << "'"; }

class NiftiComoAnalyze : public ::testing::TestWithParam<CasoNifti> {};

TEST_P(NiftiComoAnalyze, SeLeeComoSuParAnalyze) {
  const CasoNifti c = GetParam();
  QTemporaryDir dir;
  // The same edge samples as before, over two slices.
  auto cubo = cuboUShort(3, 2, {{0, 1, 2, 300, 40000, 65535}, {7, 8, 9, 10, 11, 12}}, tamanos("0.5", "0.8", "2"));
  testing::internal::CaptureStdout();
  guardarVolumenAnalyze(*cubo, dir.filePath("par.hdr"), c.letra, bitacoraEstandar());
  // guardarNifti takes no log; the ".gz" ending of the name selects the compressed cases.
  guardarNifti(*cubo, dir.filePath(c.nombre), c.letra);
  auto par = leerAnalyze(QStringList{dir.filePath("par.hdr")}, observadorMudo());
  auto nifti = leerAnalyze(QStringList{dir.filePath(c.nombre)}, observadorMudo());
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(nifti->numCortes(), 2);
  EXPECT_EQ(nifti->geometria()->ancho(), 3);
  EXPECT_EQ(nifti->geometria()->alto(), 2);
  for (int i = 0; i < 2; ++i) {
    // Both readings are compared as signed 16-bit patterns, slice by slice.
    const Muestras<int16_t> a = nifti->corte(i)->comoShort(), b = par->corte(i)->comoShort();
    EXPECT_EQ(std::vector<int16_t>(a.begin(), a.end()), std::vector<int16_t>(b.begin(), b.end())) << "slice " << i;
  }
  // PixelDimz is compared as well, alongside the three sizes the header stores.
  for (const char* clave : {"PixelDimx", "PixelDimy", "PixelDimz", "ST"})
    EXPECT_EQ(nifti->atributosRef().at(clave), par->atributosRef().at(clave)) << clave;
}

INSTANTIATE_TEST_SUITE_P(Tipos, NiftiComoAnalyze,
                         ::testing::Values(CasoNifti{'s', "v.nii"}, CasoNifti{'u', "v.nii.gz"},
                                           CasoNifti{'c', "v.nii"}, CasoNifti{'f', "v.nii.gz"}));

TEST(NiftiSinSitio, NoQuedaNada) {
  QTemporaryDir dir;
  auto cubo = cuboUShort(3, 2, {{0, 1, 2, 3, 4, 5}}, tamanos("1", "1", "1"));
  const QString ruta = dir.filePath("no/existe/v.nii.gz");
  EXPECT_THROW(guardarNifti(*cubo, ruta, 's'), ErrorEscritura);
  // The failed compressed save must not leave its file behind.
  EXPECT_FALSE(QFile::exists(ruta));
}

}  // namespace

// What each type would change, counted before anything is written.
TEST(AlteracionesPorTipo, CountsWhatEachTypeWouldChangeAndNamesOneThatKeepsAll) {
  // esperado holds the four counts expected from alteracionesPorTipo; conserva is the letter it
  // must name as keeping every sample.
  struct Caso {
    const char* nombre;
    std::vector<std::vector<uint16_t>> cortes;
    bool conSigno;
    AlteracionesTipo esperado;
    char conserva;
  };
  const Caso casos[] = {
      {"all below 256", {{0, 1, 255, 7}}, false, {0, 0, 0, 0}, 'u'},
      // 300 loses its high byte in UCHAR; 40000 and 65535 wrap in SHORT.
      {"above 255 and 32767", {{300, 0, 40000, 65535}, {32767, 32768, 1, 2}}, false, {5, 0, 3, 0}, 'u'},
      // Signed: 65535 is -1, which only SHORT keeps (FLOAT writes the held 65535).
      {"signed", {{65535, 0, 100, 32768}}, true, {2, 2, 0, 2}, 's'},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto cubo = cuboUShort(2, 2, c.cortes, tamanos("1", "1", "1"));
    // conSigno true makes the counts treat the held samples as signed 16-bit values.
    const AlteracionesTipo a = alteracionesPorTipo(*cubo, c.conSigno);
    EXPECT_EQ(a.de('c'), c.esperado.uchar);
    EXPECT_EQ(a.de('u'), c.esperado.ushort);
    EXPECT_EQ(a.de('s'), c.esperado.short_);
    EXPECT_EQ(a.de('f'), c.esperado.float_);
    // With nothing lost anywhere, the first case still names 'u', not 'c' or 'f'.
    EXPECT_EQ(a.conserva(), c.conserva);
  }
}

// The bundled sample, unsigned 16-bit, as the viewer's working copy holds it:
// SHORT, the dialog's first choice, would wrap every sample above 32767.
TEST(AlteracionesPorTipo, TheBundledSampleLosesSamplesAsShortOnly) {
  testing::internal::CaptureStdout();
  // MUESTRA_HDR is a path defined at build time for the bundled sample header.
  const std::unique_ptr<Cubo> leido = leerAnalyze({QStringLiteral(MUESTRA_HDR)}, observadorMudo());
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(leido);
  // The counts are taken on a cloned working copy, not on the cube the reader returned.
  const std::unique_ptr<Cubo> trabajo = leido->clona();
  std::size_t altas = 0, sobreByte = 0;
  for (int k = 0; k < trabajo->cortesPresentes(); ++k)
    for (uint16_t v : trabajo->corte(k)->comoUShort()) {
      // Each bool adds 0 or 1, so the loop counts samples above each limit.
      altas += v > 32767;
      sobreByte += v > 255;
    }
  const AlteracionesTipo a = alteracionesPorTipo(*trabajo, false);
  EXPECT_GT(altas, 0u);
  EXPECT_EQ(a.de('s'), altas);
  EXPECT_EQ(a.de('c'), sobreByte);
  EXPECT_EQ(a.de('u'), 0u);
  EXPECT_EQ(a.de('f'), 0u);
  // Only SHORT and UCHAR would change samples here, and 'u' is named as the one that keeps them
  // all.
  EXPECT_EQ(a.conserva(), 'u');
}
