// Volumes of the Analyze family that other tools write (nibabel, SPM, FSL):
// NIfTI-1 and NIfTI-2, single files and pairs, either byte order, plain or
// gzip-compressed, read by the Analyze reader's conventions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "analyze.h"
#include "apertura.h"
#include "errores.h"
#include "reconocedor.h"
#include "ficheros_crudos.h"
#include "imagenes_prueba.h"
#include "volumenes_ajenos_prueba.h"

namespace {

using ::testing::HasSubstr;

// One row holds the header version, byte order, gzip flag, datatype code and bytes per sample. It
// also holds the two raw sample patterns, the shorts the slice must hold for them, and the key the
// recognizer must give.
struct CasoFamilia {
  const char* nombre;
  Version version;
  bool grande, gz;
  int16_t tipo;
  int bytes;
  uint64_t bajo, alto;            // bit patterns of the two sample values
  int16_t esperaBajo, esperaAlto;  // what the slice holds for them
  const char* clave;
};
void PrintTo(const CasoFamilia& c, std::ostream* os) { *os << c.nombre; }

// Writes the case's volume (rows 4, columns 3, 2 slices) into dir and returns
// the path a user would choose; the sample k of the file is alto where
// alto(k), else bajo.
bool alto(std::size_t k) { return k * 5 % 7 < 3; }

std::string escribeCaso(const QTemporaryDir& dir, const CasoFamilia& c, VolumenAjeno v) {
  v.version = c.version;
  v.grande = c.grande;
  v.tipo = c.tipo;
  v.bytesMuestra = c.bytes;
  std::size_t n = 1;
  // n multiplies dim[1] through dim[dim[0]]: 4 * 3 * 2 = 24 samples for tresDimensiones.
  for (int i = 1; i <= v.dim[0]; ++i) n *= std::size_t(v.dim[i]);
  std::vector<uint64_t> bits(n);
  // Among the first seven samples, alto(k) holds for k = 0, 3 and 6, since k * 5 % 7 runs 0, 5, 3,
  // 1, 6, 4, 2.
  for (std::size_t k = 0; k < n; ++k) bits[k] = alto(k) ? c.alto : c.bajo;
  const Bytes muestras = muestrasAjenas(bits, c.bytes, c.grande);
  const auto comprime = [&](const Bytes& b) { return c.gz ? gzip(b) : b; };
  const std::string gz = c.gz ? ".gz" : "";
  // A single file holds the header and then the samples, compressed together. A pair compresses
  // the samples into v.img and the header into v.hdr separately, and returns the header path.
  if (unFichero(v)) {
    const std::string r = ruta(dir, "v.nii" + gz);
    escribe(r, comprime(cabeceraAjena(v) + muestras));
    return r;
  }
  escribe(ruta(dir, "v.img" + gz), comprime(muestras));
  const std::string r = ruta(dir, "v.hdr" + gz);
  escribe(r, comprime(cabeceraAjena(v)));
  return r;
}

// Gives four rows, three columns and two slices; pixdim keeps its defaults, which the reading test
// expects back as 0.5, 0.75 and 2.5.
VolumenAjeno tresDimensiones() {
  VolumenAjeno v;
  const int64_t dim[8] = {3, 4, 3, 2, 1, 1, 1, 1};
  std::copy(dim, dim + 8, v.dim);
  return v;
}

class FamiliaAnalyze : public ::testing::TestWithParam<CasoFamilia> {};

TEST_P(FamiliaAnalyze, SeLeePorLasConvencionesDeAnalyze) {
  const CasoFamilia& c = GetParam();
  QTemporaryDir dir;
  const std::string r = escribeCaso(dir, c, tresDimensiones());
  ObservadorGrabador o;
  const VolumenAbierto v = abreLista(lista({r}), o);
  EXPECT_EQ(v.clave, c.clave);
  // The message is built only when the check fails, so front() runs only when a warning exists.
  EXPECT_TRUE(o.avisos.empty()) << o.avisos.front();
  const Cubo& cubo = *v.display;
  ASSERT_EQ(cubo.geometria()->ancho(), 3);  // dim[2]
  ASSERT_EQ(cubo.geometria()->alto(), 4);   // dim[1]
  ASSERT_EQ(cubo.numCortes(), 2);
  for (int s = 0; s < 2; ++s) {
    const CorteShort& corte = corteDe<CorteShort>(cubo, s);
    // Slice s holds the file's samples s * 12 to s * 12 + 11, which alto decides in the same
    // order.
    for (std::size_t k = 0; k < 12; ++k)
      ASSERT_EQ(corte.datos()[k], alto(std::size_t(s) * 12 + k) ? c.esperaAlto : c.esperaBajo)
          << "slice " << s << " sample " << k;
    // A slice's bounds are the lower and the higher of the two expected values.
    EXPECT_EQ(corte.inferior(), std::min(c.esperaBajo, c.esperaAlto));
    EXPECT_EQ(corte.superior(), std::max(c.esperaBajo, c.esperaAlto));
  }
  const AttributeMap& a = cubo.atributosRef();
  EXPECT_EQ(a.at("PixelDimx"), "0.5");
  EXPECT_EQ(a.at("PixelDimy"), "0.75");
  EXPECT_EQ(a.at("PixelDimz"), "2.5");
  // ST is read from the third pixel size, as PixelDimz is.
  EXPECT_EQ(a.at("ST"), "2.5");
  // FileName keeps the path that was chosen, which for a pair is the header's.
  EXPECT_EQ(a.at("FileName"), r);
  EXPECT_THAT(v.resumen.toStdString(), HasSubstr("Numero de Cortes: 2\nAncho de la Imagen: 3\nAlto de la Imagen: 4"));
}

// These put exact float and double bit patterns into the table.
uint64_t f32(float f) { return bitsDe(f); }
uint64_t f64(double d) { return bitsDe(d); }

// The rows show that 8-bit and signed 16-bit values are kept (0xFF38 as -200), and that an
// unsigned 40000 wraps to -25536. Float, int32 and float64 map their lower value to 0 and their
// higher value to 32767. Uncompressed Analyze and NIfTI-1 give the key "Analyze"; NIfTI-2 or gzip
// gives "NIfTI".
INSTANTIATE_TEST_SUITE_P(
    Casos, FamiliaAnalyze,
    ::testing::Values(
        CasoFamilia{"nifti1U8", Version::Nifti1, false, false, 2, 1, 7, 250, 7, 250, "Analyze"},
        CasoFamilia{"nifti1S16Grande", Version::Nifti1, true, false, 4, 2, 0xFF38, 12345, -200, 12345, "Analyze"},
        CasoFamilia{"nifti1ParS16", Version::Nifti1Par, false, false, 4, 2, 0xFF38, 12345, -200, 12345, "Analyze"},
        CasoFamilia{"analyzeGrandeS16", Version::Analyze, true, false, 4, 2, 0xFF38, 12345, -200, 12345, "Analyze"},
        CasoFamilia{"analyzeGrandeF32", Version::Analyze, true, false, 16, 4, f32(0.0f), f32(1.0f), 0, 32767, "Analyze"},
        // int32 and float64 take the float rule: above 16 bits, not cut to them.
        CasoFamilia{"analyzeS32", Version::Analyze, false, false, 8, 4, uint64_t(uint32_t(-100000)), 100000, 0, 32767,
                    "Analyze"},
        CasoFamilia{"analyzeGrandeF64", Version::Analyze, true, false, 64, 8, f64(-2.5), f64(1e6), 0, 32767, "Analyze"},
        CasoFamilia{"nifti2U16Grande", Version::Nifti2, true, false, 512, 2, 1, 40000, 1, -25536, "NIfTI"},
        CasoFamilia{"nifti2F64", Version::Nifti2, false, false, 64, 8, f64(-2.5), f64(1e6), 0, 32767, "NIfTI"},
        CasoFamilia{"nifti2S32Grande", Version::Nifti2, true, false, 8, 4, 5, 70000, 0, 32767, "NIfTI"},
        CasoFamilia{"nifti1S16Gz", Version::Nifti1, false, true, 4, 2, 0xFF38, 12345, -200, 12345, "NIfTI"},
        CasoFamilia{"nifti1GrandeF32Gz", Version::Nifti1, true, true, 16, 4, f32(-1.0f), f32(3.0f), 0, 32767, "NIfTI"},
        CasoFamilia{"nifti2GrandeU8Gz", Version::Nifti2, true, true, 2, 1, 0, 255, 0, 255, "NIfTI"},
        CasoFamilia{"analyzeParGz", Version::Analyze, false, true, 4, 2, 3, 30000, 3, 30000, "NIfTI"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Three volumes of 24 samples are written, 72 in all; the reader keeps the first 24 as two slices
// and warns once.
TEST(FamiliaAnalyzeCuatroD, SeLeeElPrimerVolumenYSeDice) {
  QTemporaryDir dir;
  VolumenAjeno v = tresDimensiones();
  v.dim[0] = 4;
  v.dim[4] = 3;
  // Values 1 and 2 of datatype 4 come back unchanged.
  const CasoFamilia c{"", Version::Nifti1, false, true, 4, 2, 1, 2, 1, 2, "NIfTI"};
  ObservadorGrabador o;
  const auto cubo = leerAnalyze(lista({escribeCaso(dir, c, v)}), o);
  ASSERT_EQ(cubo->numCortes(), 2);
  for (int s = 0; s < 2; ++s)
    for (std::size_t k = 0; k < 12; ++k)
      ASSERT_EQ(corteDe<CorteShort>(*cubo, s).datos()[k], alto(std::size_t(s) * 12 + k) ? 2 : 1);
  ASSERT_EQ(o.avisos.size(), 1u);
  EXPECT_THAT(o.avisos[0], HasSubstr("holds 3 volumes; only the first (2 slices) is read"));
}

// A NIfTI axis beyond dim[0] is 1, whatever the field holds; Analyze reads
// dim[3] as it always has.
TEST(FamiliaAnalyzeDosD, UnaImagenEsUnCorte) {
  // escribeCaso also stops at dim[dim[0]], so only the 12 samples of one 4 by 3 slice are written.
  QTemporaryDir dir;
  VolumenAjeno v = tresDimensiones();
  v.dim[0] = 2;
  v.dim[3] = 0;
  const CasoFamilia c{"", Version::Nifti1, false, false, 2, 1, 1, 2, 1, 2, "Analyze"};
  const auto cubo = leerAnalyze(lista({escribeCaso(dir, c, v)}), observadorMudo());
  EXPECT_EQ(cubo->numCortes(), 1);
}

// Exactly one of error and aviso is set: either a refusal's reason must hold error, or the volume
// opens with one warning holding aviso.
struct CasoMaloFamilia {
  const char* nombre;
  std::function<std::string(const QTemporaryDir&)> prepara;  // returns the path chosen
  const char* error;  // in the refusal, or
  const char* aviso;  // in the one warning of a volume that still opens
};
void PrintTo(const CasoMaloFamilia& c, std::ostream* os) { *os << c.nombre; }

class FamiliaAnalyzeMala : public ::testing::TestWithParam<CasoMaloFamilia> {};

TEST_P(FamiliaAnalyzeMala, SeRechazaOSeAvisa) {
  const CasoMaloFamilia& c = GetParam();
  QTemporaryDir dir;
  const std::string r = c.prepara(dir);
  ObservadorGrabador o;
  // A read that returns must have no error expected and exactly one warning. A refusal must be
  // expected, must name its reason, and must give a path containing "v.".
  try {
    leerAnalyze(lista({r}), o);
    ASSERT_EQ(c.error, nullptr) << "no error";
    ASSERT_EQ(o.avisos.size(), 1u);
    EXPECT_THAT(o.avisos[0], HasSubstr(c.aviso));
  } catch (const ErrorLectura& e) {
    ASSERT_NE(c.error, nullptr) << e.what();
    EXPECT_THAT(e.motivo(), HasSubstr(c.error));
    EXPECT_THAT(e.ruta(), HasSubstr("v."));
  }
}

std::function<std::string(const QTemporaryDir&)> conCabecera(std::function<void(VolumenAjeno&)> cambia,
                                                             bool gz = false, std::size_t quita = 0) {
  // Writes the header of tresDimensiones after cambia, then 24 samples of bytesMuestra bytes
  // whatever dim says. The result is gzipped if asked, loses quita bytes at the end, and is
  // written as v.nii or v.nii.gz.
  return [=](const QTemporaryDir& d) {
    VolumenAjeno v = tresDimensiones();
    cambia(v);
    // Samples that do not compress, so that a cut stream loses some of them.
    Bytes muestras(24 * std::size_t(v.bytesMuestra));
    uint32_t semilla = 12345;
    // Each sample byte is the top byte of a linear congruential step.
    for (auto& m : muestras) m = static_cast<unsigned char>((semilla = semilla * 1103515245u + 12345u) >> 24);
    Bytes b = cabeceraAjena(v) + muestras;
    if (gz) b = gzip(b);
    // The cut comes after compression, so it shortens the gzip stream itself.
    b.resize(b.size() - quita);
    const std::string r = ruta(d, gz ? "v.nii.gz" : "v.nii");
    escribe(r, b);
    return r;
  };
}

// Vox_offset 100 lies inside the 352-byte header, and dim[0] 135 exceeds seven axes.
// cortoSinComprimir claims 4 * 3 * 5 = 60 two-byte samples, or 120 bytes, where the file holds 24
// samples, or 48 bytes.
INSTANTIATE_TEST_SUITE_P(
    Corpus, FamiliaAnalyzeMala,
    ::testing::Values(
        CasoMaloFamilia{"voxOffsetDentroDeLaCabecera", conCabecera([](VolumenAjeno& v) { v.voxOffset = 100; }),
                        "vox_offset", nullptr},
        CasoMaloFamilia{"ejesDeMas", conCabecera([](VolumenAjeno& v) { v.dim[0] = 135; }), "it must be 1 to 7",
                        nullptr},
        // Three million slices of four samples beside a file of a few hundred bytes.
        CasoMaloFamilia{"millonesDeCortes",
                        conCabecera([](VolumenAjeno& v) {
                          v.version = Version::Nifti2;
                          v.grande = true;
                          v.dim[1] = v.dim[2] = 2;
                          // 2 * 2 * 3014786 two-byte samples claim 24118288 bytes, against the 48
                          // present.
                          v.dim[3] = 3014786;
                        }),
                        "holds only", nullptr},
        CasoMaloFamilia{"nifti2Enorme",
                        conCabecera([](VolumenAjeno& v) {
                          v.version = Version::Nifti2;
                          // 2^40 columns, times 3 rows and 2 slices, are refused as too large
                          // rather than as too short.
                          v.dim[1] = int64_t{1} << 40;
                        }),
                        "too large to read", nullptr},
        // 32767^3 samples claimed by a few hundred compressed bytes.
        CasoMaloFamilia{"gzEnorme",
                        conCabecera([](VolumenAjeno& v) { v.dim[1] = v.dim[2] = v.dim[3] = 32767; }, true),
                        "can hold at most", nullptr},
        CasoMaloFamilia{"gzCortado", conCabecera([](VolumenAjeno&) {}, true, 20), nullptr,
                        "ends in the middle of its stream"},
        CasoMaloFamilia{"cortoSinComprimir", conCabecera([](VolumenAjeno& v) { v.dim[3] = 5; }), nullptr,
                        "holds 48 of the 120 bytes"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The recognizer's keys for the files other tools write, and what it must
// leave to other tests.
struct CasoClave {
  const char* nombre;
  // Builds the file's bytes when the case runs.
  std::function<Bytes()> fichero;
  const char* clave;
};
void PrintTo(const CasoClave& c, std::ostream* os) { *os << c.nombre; }

class ClavesAjenas : public ::testing::TestWithParam<CasoClave> {};

TEST_P(ClavesAjenas, ClaveDelContenido) {
  QTemporaryDir dir;
  const std::string r = ruta(dir, "f");
  escribe(r, GetParam().fichero());
  EXPECT_EQ(formatoDeFichero(r, bitacoraEstandar()), GetParam().clave);
}

// Keeps the given bytes at the front and fills the file to 600 bytes with 0x55.
Bytes conRelleno(Bytes b) {
  b.resize(600, 0x55);
  return b;
}
// Gives a default VolumenAjeno header (2 by 3 by 1, tipo 4), padded to 600 bytes.
Bytes cabeceraDe(Version version, bool grande) {
  VolumenAjeno v;
  v.version = version;
  v.grande = grande;
  return conRelleno(cabeceraAjena(v));
}

// Here big-endian TIFF is recognized when 42 or 43 follows "MM", unlike the filler rows of the
// other table. Uncompressed NIfTI-1 in either byte order gives "Analyze" and NIfTI-2 gives
// "NIfTI", as do the gzipped NIfTI-1 and Analyze headers. Gzipped text stays "PelixOld".
INSTANTIATE_TEST_SUITE_P(
    Casos, ClavesAjenas,
    ::testing::Values(
        CasoClave{"tiffGrande", [] { return conRelleno(Bytes{'M', 'M', 0, 42, 0, 0, 0, 8}); }, "TIFF"},
        CasoClave{"bigTiffGrande", [] { return conRelleno(Bytes{'M', 'M', 0, 43, 0, 8, 0, 0}); }, "TIFF"},
        CasoClave{"analyzeGrande", [] { return cabeceraDe(Version::Analyze, true); }, "Analyze"},
        CasoClave{"nifti1Grande", [] { return cabeceraDe(Version::Nifti1, true); }, "Analyze"},
        CasoClave{"nifti1", [] { return cabeceraDe(Version::Nifti1, false); }, "Analyze"},
        CasoClave{"nifti2", [] { return cabeceraDe(Version::Nifti2, false); }, "NIfTI"},
        CasoClave{"nifti2Grande", [] { return cabeceraDe(Version::Nifti2, true); }, "NIfTI"},
        CasoClave{"nifti1Gz", [] { return gzip(cabeceraDe(Version::Nifti1, false)); }, "NIfTI"},
        CasoClave{"analyzeGrandeGz", [] { return gzip(cabeceraDe(Version::Analyze, true)); }, "NIfTI"},
        CasoClave{"textoGz", [] { return gzip(Bytes(600, 'a')); }, "PelixOld"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A DICOM file whose preamble holds a TIFF header is no TIFF: the DICOM tests
// decide what it is.
TEST(ClavesAjenasDicom, UnPreambuloConTiffNoEsTiff) {
  QTemporaryDir dir;
  const std::string r = ruta(dir, "f");
  Bytes b(600, 0);
  const unsigned char tiff[] = {'M', 'M', 0, 42};
  std::memcpy(b.data(), tiff, 4);
  // The DICM mark follows a 128-byte preamble that starts with a big-endian TIFF header.
  std::memcpy(b.data() + 128, "DICM", 4);
  escribe(r, b);
  EXPECT_NE(formatoDeFichero(r, bitacoraEstandar()), "TIFF");
}

}  // namespace
