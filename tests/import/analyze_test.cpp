/*
 * Tests the Analyze reader `leerAnalyze` by writing a header and sample file into a temporary
 * folder with the `ficheros_prueba.h` helpers, then checking the `Cubo` it returns. The checks
 * cover slices, limits, attributes, the standard-output log and the calls made on the observer.
 * `TiposAnalyze` runs one case per listed sample type and shows each one stored as a `CorteShort`.
 * Plain tests cover float scaling, geometry, attributes, the sample-file name, progress, and short
 * or long sample files. `CorpusAnalyzeMalo` holds headers that must be refused with an
 * `ErrorLectura` whose reason names the fault.
 */
#include "analyze.h"

#include <cmath>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "errores.h"
#include "ficheros_prueba.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

class LectorAnalyze : public ::testing::Test {
 protected:
  // A fresh temporary folder per test; `QTemporaryDir` removes it and the files written into it
  // when the fixture is destroyed.
  QTemporaryDir dir;

  // Reads a single header path; with the default `observadorMudo` observer, warnings and progress
  // are not recorded.
  std::unique_ptr<Cubo> lee(const std::string& hdr, ObservadorLectura& o = observadorMudo()) {
    return leerAnalyze(QStringList{QString::fromStdString(hdr)}, o);
  }
  // Writes header `c` and samples `img` as "scan" in the test folder, then reads the header path
  // that `escribeAnalyze` returns.
  std::unique_ptr<Cubo> lee(const CabeceraAnalyze& c, const Bytes& img) {
    return lee(escribeAnalyze(dir, "scan", c, img));
  }
  // Copies the samples of slice `i`; if that slice is not a `CorteShort` the test records a
  // failure.
  static std::vector<int16_t> muestras(const Cubo& v, int i) {
    const auto* c = dynamic_cast<const CorteShort*>(v.corte(i));
    EXPECT_NE(c, nullptr);
    return std::vector<int16_t>(c->datos(), c->datos() + c->numMuestras());
  }
};

// One case per sample type: what is on disk and what the slice holds.
struct CasoTipo {
  const char* nombre;
  // Datatype code written into the header; it picks the reader's conversion and appears after
  // "Tipo dato:" in the log.
  int16_t tipo;
  Bytes img;
  // Samples the slice must hold after conversion to `int16_t`.
  std::vector<int16_t> esperadas;
  // Expected lower and upper limits of the single slice.
  int16_t inferior, superior;
  // Line the reader must print right after the "Tipo dato" line.
  const char* linea;
};
// Lets gtest show the case name instead of dumping the raw bytes.
void PrintTo(const CasoTipo& c, std::ostream* os) { *os << c.nombre; }

class TiposAnalyze : public LectorAnalyze, public ::testing::WithParamInterface<CasoTipo> {};

// Each case is a 2x2 single-slice volume; standard output is captured because the reader prints
// its header fields there.
TEST_P(TiposAnalyze, GuardaCadaTipoComoCorteShort) {
  const CasoTipo& caso = GetParam();
  CabeceraAnalyze c;
  c.filas = 2;
  c.columnas = 2;
  c.tipo = caso.tipo;
  ::testing::internal::CaptureStdout();
  auto v = lee(c, caso.img);
  const std::string log = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(v->numCortes(), 1);
  EXPECT_EQ(muestras(*v, 0), caso.esperadas);
  const auto* s = dynamic_cast<const CorteShort*>(v->corte(0));
  EXPECT_EQ(s->inferior(), caso.inferior);
  EXPECT_EQ(s->superior(), caso.superior);
  // The type line must follow the "Tipo dato" line directly, with nothing between them.
  EXPECT_THAT(log, HasSubstr("Tipo dato: " + std::to_string(caso.tipo) + "\n" + caso.linea + "\n"));
}

// Unsigned 16-bit samples are kept as their bit pattern, so 40000 becomes 40000 - 65536 = -25536.
// Floats map the volume's range 0..1 onto 0..32767 and truncate, so 0.5 gives 16383.5 → 16383 and
// 0.25 gives 8191.75 → 8191. The ushort upper limit is 1, the largest of {-25536, 0, -1, 1}.
INSTANTIATE_TEST_SUITE_P(
    Tipos, TiposAnalyze,
    ::testing::Values(
        CasoTipo{"uchar", 2, {0, 255, 7, 128}, {0, 255, 7, 128}, 0, 255, "Leyendo UCHAR"},
        CasoTipo{"short", 4, muestras16({-1000, 32767, -32768, 5}), {-1000, 32767, -32768, 5},
                 -32768, 32767, "Leyendo SHORT"},
        CasoTipo{"ushort", 512, muestras16({40000, 0, 65535, 1}), {-25536, 0, -1, 1}, -25536, 1,
                 "Leyendo USHORT"},
        CasoTipo{"ushortAntiguo", 3, muestras16({40000, 2, 3, 4}), {-25536, 2, 3, 4}, -25536, 4,
                 "Leyendo USHORT (CODIGO ANTIGUO ORV 1)"},
        CasoTipo{"float", 16, muestrasFloat({0.0f, 1.0f, 0.5f, 0.25f}), {0, 32767, 16383, 8191}, 0,
                 32767, "Leyendo FLOAT"},
        // The highest limit never drops below -32767.
        CasoTipo{"todoMinimo", 4, muestras16({-32768, -32768, -32768, -32768}),
                 {-32768, -32768, -32768, -32768}, -32768, -32767, "Leyendo SHORT"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Two 1x2 float slices share one scale over the whole volume's range.
TEST_F(LectorAnalyze, EscalaFlotantesSobreTodoElVolumen) {
  CabeceraAnalyze c;
  c.filas = 1;
  c.columnas = 2;
  c.cortes = 2;
  c.tipo = 16;
  // The scale spans both slices: slice 0 alone would stretch to 32767.
  auto v = lee(c, muestrasFloat({0.0f, 1.0f, 3.0f, 4.0f}));
  // With range 0..4 the scale is 32767 / 4 = 8191.75, so 1 → 8191 and 3 → 24575.25 → 24575.
  EXPECT_THAT(muestras(*v, 0), ElementsAre(0, 8191));
  EXPECT_THAT(muestras(*v, 1), ElementsAre(24575, 32767));

  // When every sample is equal the range is zero, and each sample becomes 0 rather than a division
  // result.
  auto iguales = lee(c, muestrasFloat({3.0f, 3.0f, 3.0f, 3.0f}));
  EXPECT_THAT(muestras(*iguales, 0), ElementsAre(0, 0));
  EXPECT_THAT(muestras(*iguales, 1), ElementsAre(0, 0));

  // Above the clamp the lower bound is 999999, not the smallest sample; the
  // scale is 32767 / (2000000 - 999999) rounded to single precision.
  auto grandes = lee(c, muestrasFloat({1500000.0f, 2000000.0f, 1500000.0f, 2000000.0f}));
  // Recomputes the reader's scale with single-precision rounding, so the expected values match bit
  // for bit.
  const float escala = float(32767.0 / (2000000.0 - 999999.0));
  const int16_t medio = int16_t((1500000.0f - 999999.0f) * escala);
  EXPECT_THAT(muestras(*grandes, 0), ElementsAre(medio, int16_t((2000000.0f - 999999.0f) * escala)));
  // 500001 × 32767 / 1000001 is about 16383.5 before truncation, which gives 16383.
  EXPECT_EQ(medio, 16383);

  // A sample that is not a number becomes 0 and does not disturb the bounds.
  auto nan = lee(c, muestrasFloat({std::nanf(""), 2.0f, 0.0f, 1.0f}));
  EXPECT_THAT(muestras(*nan, 0), ElementsAre(0, 32767));
  EXPECT_THAT(muestras(*nan, 1), ElementsAre(0, 16383));
}

// Two 2x3 short slices with distinct pixel sizes check the axis mapping, sample order and size
// attributes.
TEST_F(LectorAnalyze, ExtensionesYOrdenDeLasMuestras) {
  CabeceraAnalyze c;
  c.filas = 2;     // alto
  c.columnas = 3;  // ancho
  c.cortes = 2;
  c.pixdim1 = 0.9765625f;
  c.pixdim2 = 0.5f;
  c.pixdim3 = 2.5f;
  std::vector<int> valores;
  for (int i = 0; i < 12; ++i) valores.push_back(i * 10);
  auto v = lee(c, muestras16(valores));
  EXPECT_EQ(v->geometria()->ancho(), 3);
  EXPECT_EQ(v->geometria()->alto(), 2);
  EXPECT_EQ(v->numCortes(), 2);
  // Slices share the volume's geometry object itself; the test compares pointers, not just sizes.
  EXPECT_EQ(v->corte(1)->geometria(), v->geometria());
  // File order is storage order; slice i holds the i-th block.
  EXPECT_THAT(muestras(*v, 0), ElementsAre(0, 10, 20, 30, 40, 50));
  EXPECT_THAT(muestras(*v, 1), ElementsAre(60, 70, 80, 90, 100, 110));
  const AttributeMap a = v->atributos();
  // 0.9765625 is formatted to six significant digits.
  EXPECT_EQ(a.at("PixelDimx"), "0.976562");
  EXPECT_EQ(a.at("PixelDimy"), "0.5");
  EXPECT_EQ(a.at("PixelDimz"), "2.5");
  // The slice thickness attribute `ST` repeats `PixelDimz`.
  EXPECT_EQ(a.at("ST"), "2.5");
  EXPECT_FALSE(a.contains("dataType"));
  EXPECT_FALSE(a.contains("Pitch Factor"));
}

// The units text decides CT modality, and a nonzero pitch adds "Pitch Factor". Only "HU" and "HU"
// followed by a NUL byte count as CT; a trailing space, lower case, empty text or repeats do not.
TEST_F(LectorAnalyze, AtributosDeModalidadYPaso) {
  struct Caso {
    std::string unidades;
    float pitch;
    bool ct;
    const char* pitchTexto;
  };
  const Caso casos[] = {
      {"HU", 0.0f, true, nullptr},   {"HU ", 1.5f, false, "1.5"}, {"hu", 0.0f, false, nullptr},
      {"", 0.0f, false, nullptr},    {"HUHUHUHU", 0.0f, false, nullptr},
      {std::string("HU\0xx", 5), 1.0f, true, "1"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE("unidades \"" + caso.unidades + "\"");
    CabeceraAnalyze c;
    c.unidades = caso.unidades;
    c.pitch = caso.pitch;
    const std::string hdr = escribeAnalyze(dir, "scan", c, muestras16({1, 2, 3, 4, 5, 6}));
    const AttributeMap a = lee(hdr)->atributos();
    EXPECT_EQ(a.contains("modality"), caso.ct);
    if (caso.ct) {
      EXPECT_EQ(a.at("modality"), "CT");
    }
    EXPECT_EQ(a.contains("Pitch Factor"), caso.pitchTexto != nullptr);
    if (caso.pitchTexto) {
      EXPECT_EQ(a.at("Pitch Factor"), caso.pitchTexto);
    }
    // `FileName` holds the header path exactly as it was passed in.
    EXPECT_EQ(a.at("FileName"), hdr);
    // Five attributes are always present, plus one for modality and one for Pitch Factor when each
    // applies.
    EXPECT_EQ(a.size(), 5u + caso.ct + (caso.pitchTexto != nullptr));
  }
}

// The sample path is the header path with its last three letters replaced. "scan.xyz" reads
// "scan.img" (sample 77), not "scan.xyz.img" (sample 11).
TEST_F(LectorAnalyze, ElFicheroDeMuestrasCambiaLasTresUltimasLetras) {
  CabeceraAnalyze c;
  c.filas = 1;
  c.columnas = 1;
  const std::string hdr = ruta(dir, "scan.xyz");
  escribe(hdr, cabeceraAnalyze(c));
  escribe(ruta(dir, "scan.img"), muestras16({77}));
  escribe(ruta(dir, "scan.xyz.img"), muestras16({11}));
  EXPECT_THAT(muestras(*lee(hdr), 0), ElementsAre(77));
}

// Three 2x3 short slices make 36 bytes, all set to 1.
TEST_F(LectorAnalyze, EscribeSuRegistroYSuProgreso) {
  CabeceraAnalyze c;
  c.filas = 2;
  c.columnas = 3;
  c.cortes = 3;
  // 0x80 read as a signed char is -128, which is printed as ffffff80.
  c.orientacion = 0x80;
  ObservadorGrabador o;
  ::testing::internal::CaptureStdout();
  auto v = lee(escribeAnalyze(dir, "scan", c, Bytes(36, 1)), o);
  const std::string log = ::testing::internal::GetCapturedStdout();
  // The orientation byte is a signed char widened to int; it changes nothing.
  EXPECT_EQ(log,
            "Or: ffffff80\nFilas: 2\nColumnas: 3\nTipo dato: 4\nLeyendo SHORT\n");
  EXPECT_EQ(v->geometria()->ancho(), 3);
  EXPECT_EQ(o.etiqueta, "Cargando Imagenes...");
  EXPECT_EQ(o.cancelar, "Cancelar");
  // Progress runs from 0 to the slice count, with one value per slice (0, 1, 2) and one end call.
  EXPECT_EQ(o.minimo, 0);
  EXPECT_EQ(o.maximo, 3);
  EXPECT_THAT(o.valores, ElementsAre(0, 1, 2));
  EXPECT_EQ(o.fines, 1);
  EXPECT_TRUE(o.avisos.empty());
}

// The second path does not exist; reading still succeeds because only the first path is used.
TEST_F(LectorAnalyze, UsaSoloLaPrimeraRuta) {
  CabeceraAnalyze c;
  c.filas = 1;
  c.columnas = 1;
  const std::string a = escribeAnalyze(dir, "a", c, muestras16({5}));
  auto v = leerAnalyze(QStringList{QString::fromStdString(a), QStringLiteral("/no/such.hdr")},
                       observadorMudo());
  EXPECT_THAT(muestras(*v, 0), ElementsAre(5));
}

// Four 2x2 short slices need 32 bytes, but the file holds 12 bytes, which is 6 samples.
TEST_F(LectorAnalyze, FicheroDeMuestrasCortoSeLeeHastaDondeLlegaYAvisa) {
  CabeceraAnalyze c;
  c.filas = 2;
  c.columnas = 2;
  c.cortes = 4;
  ObservadorGrabador o;
  // One and a half slices of four: the volume keeps its four slices.
  auto v = lee(escribeAnalyze(dir, "scan", c, muestras16({1, 2, 3, 4, 5, 6})), o);
  ASSERT_EQ(v->numCortes(), 4);
  EXPECT_EQ(v->cortesPresentes(), 4);
  EXPECT_THAT(muestras(*v, 0), ElementsAre(1, 2, 3, 4));
  // Slice 1 gets samples 5 and 6, and its remaining samples are filled with zeros.
  EXPECT_THAT(muestras(*v, 1), ElementsAre(5, 6, 0, 0));
  EXPECT_THAT(muestras(*v, 3), ElementsAre(0, 0, 0, 0));
  // The zero padding takes part in the limits, so slice 1's lower limit is 0, not 5.
  EXPECT_EQ(dynamic_cast<const CorteShort*>(v->corte(1))->inferior(), 0);
  ASSERT_EQ(o.avisos.size(), 1u);
  // The single warning names the sample file, the word "short" and the byte counts read and
  // expected.
  EXPECT_THAT(o.avisos[0], HasSubstr("scan.img"));
  EXPECT_THAT(o.avisos[0], HasSubstr("short"));
  EXPECT_THAT(o.avisos[0], HasSubstr("12 of the 32 bytes"));
  EXPECT_EQ(o.fines, 1);
}

// Three 2x2 slices need 24 bytes. Both an empty file and a 7-byte file, which is less than one
// 8-byte slice, must still give three slices.
TEST_F(LectorAnalyze, FicheroDeMuestrasVacioOMenorQueUnCorteDaCerosYAvisa) {
  CabeceraAnalyze c;
  c.filas = 2;
  c.columnas = 2;
  c.cortes = 3;
  for (std::size_t bytes : {std::size_t{0}, std::size_t{7}}) {
    ObservadorGrabador o;
    Bytes img(bytes, 0);
    // With 7 bytes, three whole samples are read and the first is set to 9; the empty file gives
    // only zeros.
    if (bytes >= 2) img[0] = 9;
    auto v = lee(escribeAnalyze(dir, "scan", c, img), o);
    ASSERT_EQ(v->numCortes(), 3) << bytes;
    EXPECT_THAT(muestras(*v, 0), ElementsAre(bytes >= 2 ? 9 : 0, 0, 0, 0)) << bytes;
    EXPECT_THAT(muestras(*v, 2), ElementsAre(0, 0, 0, 0)) << bytes;
    EXPECT_EQ(o.avisos.size(), 1u) << bytes;
  }
}

// One 1x2 short slice needs 4 bytes; the extra 4 bytes in the file are ignored without a warning.
TEST_F(LectorAnalyze, FicheroDeMuestrasLargoIgnoraElResto) {
  CabeceraAnalyze c;
  c.filas = 1;
  c.columnas = 2;
  ObservadorGrabador o;
  auto v = lee(escribeAnalyze(dir, "scan", c, muestras16({1, 2, 3, 4})), o);
  EXPECT_EQ(v->numCortes(), 1);
  EXPECT_THAT(muestras(*v, 0), ElementsAre(1, 2));
  EXPECT_TRUE(o.avisos.empty());
}

// Files that must be refused with a reason and no volume, before anything of
// the header's size is allocated.
struct CasoMalo {
  const char* nombre;
  // Writes the bad files into the given folder, possibly writing none at all.
  std::function<void(const QTemporaryDir&)> prepara;  // writes bad.hdr (and bad.img)
  // Text the error reason must contain.
  const char* motivo;
};
void PrintTo(const CasoMalo& c, std::ostream* os) { *os << c.nombre; }

class CorpusAnalyzeMalo : public ::testing::TestWithParam<CasoMalo> {};

// Every case must throw `ErrorLectura` rather than return a volume.
TEST_P(CorpusAnalyzeMalo, SeRechazaConMotivo) {
  QTemporaryDir dir;
  GetParam().prepara(dir);
  ObservadorGrabador o;
  const std::string hdr = ruta(dir, "bad.hdr");
  try {
    leerAnalyze(QStringList{QString::fromStdString(hdr)}, o);
    FAIL() << "no error";
  } catch (const ErrorLectura& e) {
    EXPECT_THAT(e.motivo(), HasSubstr(GetParam().motivo));
    // The error's path points at either `bad.hdr` or `bad.img`.
    EXPECT_THAT(e.ruta(), HasSubstr("bad."));
  }
  // If the progress range was never set (`maximo` still -1), no end call is expected; otherwise
  // exactly one.
  EXPECT_EQ(o.fines, o.maximo == -1 ? 0 : 1);
}

// Builds a header with the given rows, columns and slices; the type defaults to 4, the short type.
CabeceraAnalyze conExtensiones(int16_t f, int16_t c, int16_t s, int16_t tipo = 4) {
  CabeceraAnalyze h;
  h.filas = f;
  h.columnas = c;
  h.cortes = s;
  h.tipo = tipo;
  return h;
}

// The lambda captures the header and bytes by value, so it outlives the call that built it.
std::function<void(const QTemporaryDir&)> par(CabeceraAnalyze h, Bytes img) {
  return [h, img](const QTemporaryDir& d) { escribeAnalyze(d, "bad", h, img); };
}

// Writes a default header cut to `n` bytes, next to a 12-byte sample file, so that only the
// header's size is at fault.
std::function<void(const QTemporaryDir&)> cabeceraCortada(std::size_t n) {
  return [n](const QTemporaryDir& d) {
    Bytes b = cabeceraAnalyze(CabeceraAnalyze{});
    b.resize(n);
    escribe(ruta(d, "bad.hdr"), b);
    escribe(ruta(d, "bad.img"), Bytes(12, 0));
  };
}

// 1024 × 1024 × 9 shorts make 18 MiB, and 20000 × 20000 × 2 shorts make 1.6 GB; both claims are
// far beyond what a 100-byte file can back.
INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusAnalyzeMalo,
    ::testing::Values(
        CasoMalo{"sinCabecera", [](const QTemporaryDir&) {}, "cannot be opened"},
        CasoMalo{"cabeceraVacia", cabeceraCortada(0), "fewer than the 348"},
        CasoMalo{"cabecera347", cabeceraCortada(347), "347 bytes"},
        CasoMalo{"filasCero", par(conExtensiones(0, 2, 1), Bytes(8)), "must be positive"},
        CasoMalo{"columnasNegativas", par(conExtensiones(2, -2, 1), Bytes(8)), "must be positive"},
        CasoMalo{"cortesCero", par(conExtensiones(2, 2, 0), Bytes(8)), "must be positive"},
        CasoMalo{"cortesNegativos", par(conExtensiones(2, 2, -1), Bytes(8)), "must be positive"},
        CasoMalo{"extremosNegativos", par(conExtensiones(-32768, -32768, -32768), Bytes(8)),
                 "must be positive"},
        // 32767^3 samples claimed by a 16-byte sample file.
        CasoMalo{"enormeConImgDiminuto", par(conExtensiones(32767, 32767, 32767, 16), Bytes(16)),
                 "holds only 16"},
        CasoMalo{"enormeFlotanteSinImg",
                 [](const QTemporaryDir& d) {
                   escribe(ruta(d, "bad.hdr"), cabeceraAnalyze(conExtensiones(32767, 32767, 32767, 16)));
                 },
                 "sample file cannot be opened"},
        // A claim of 1.6 GB beside a 100-byte file is a corrupt header, not a short file.
        CasoMalo{"grandeConImgDiminuto", par(conExtensiones(20000, 20000, 2), Bytes(100)),
                 "holds only 100"},
        // 18 MiB of samples beside 100 bytes: beyond the 16 MiB a file of a
        // few bytes may claim.
        CasoMalo{"dieciochoMiBConImgDiminuto", par(conExtensiones(1024, 1024, 9), Bytes(100)),
                 "holds only 100"},
        CasoMalo{"tipoRgb", par(conExtensiones(2, 2, 1, 128), Bytes(64)), "sample type 128"},
        CasoMalo{"tipoCero", par(conExtensiones(2, 2, 1, 0), Bytes(64)), "sample type 0"},
        CasoMalo{"tipoNegativo", par(conExtensiones(2, 2, 1, -4), Bytes(64)), "sample type -4"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A cut copy is read while its claim stays within 16 MiB, or 16 times what the
// sample file holds: 14 MiB beside a few bytes, and 64 MiB beside a quarter
// of them, are short files, not corrupt headers.
TEST_F(LectorAnalyze, CopiaCortadaSeLeeMientrasSuReclamoEsCreible) {
  struct Caso {
    int16_t cortes;
    std::size_t bytes;
  } const casos[] = {{7, 100}, {32, 16u << 20}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.cortes);
    ObservadorGrabador o;
    ::testing::internal::CaptureStdout();
    // Samples are all 1; standard output is captured only to keep the reader's log out of the test
    // output.
    auto v = lee(escribeAnalyze(dir, "scan", conExtensiones(1024, 1024, caso.cortes), Bytes(caso.bytes, 1)), o);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(v->numCortes(), caso.cortes);
    ASSERT_EQ(o.avisos.size(), 1u);
    EXPECT_THAT(o.avisos[0], HasSubstr("short"));
  }
}

// An empty path list is an error, not an empty volume.
TEST(LectorAnalyzeSinLista, ListaVaciaEsUnError) {
  EXPECT_THROW(leerAnalyze(QStringList{}, observadorMudo()), ErrorLectura);
}

}  // namespace
