// Every transfer syntax a DICOM file may come in, made from images the test
// writes by the field's own converters (DCMTK's command-line tools, OpenJPEG's
// coder), read back through the series and the folder readers. A file gives
// exactly the samples of its uncompressed equivalent: the original for a
// lossless syntax, the tool's own decompressed copy for a lossy one.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apertura.h"
#include "dicom.h"
#include "dicom_prueba.h"
#include "errores.h"
#include "ficheros_prueba.h"
#include "reconocedor.h"

using ::testing::HasSubstr;

namespace {

bool ejecuta(const std::string& orden) { return std::system((orden + " >/dev/null 2>&1").c_str()) == 0; }

bool hayPrograma(const std::string& programa) { return ejecuta("command -v " + programa); }

std::string entreComillas(const std::string& s) { return "'" + s + "'"; }

// The test images: values that use the whole stored range and differ from
// one neighbour to the next, so that a lost bit, a swapped byte or a
// transposed frame shows.
ImagenDicom imagen(const std::string& clase) {
  ImagenDicom im;
  im.filas = 7;
  im.columnas = 5;
  im.instancia = "1";
  im.espaciadoPixel = "0.5\\0.5";
  im.grosor = "2";
  im.intercepto = "-1024";
  im.modalidad = "CT";
  int cuadros = 1;
  if (clase == "s16") {
    im.representacion = 1;
  } else if (clase == "u8" || clase == "rgb8") {
    im.bitsAsignados = im.bitsAlmacenados = 8;
    im.representacion = 0;
  } else {  // u12, u12x3
    im.bitsAlmacenados = 12;
    im.representacion = 0;
    if (clase == "u12x3") cuadros = 3;
  }
  if (cuadros > 1) im.cuadros = std::to_string(cuadros);
  const int componentes = clase == "rgb8" ? 3 : 1;
  if (componentes == 3) {
    im.muestrasPixel = 3;
    im.fotometria = "RGB";
  }
  const int n = im.filas * im.columnas * cuadros * componentes;
  // A ramp with noise on its low bits: every bit of the stored range is used,
  // a lost bit, a swapped byte or a transposed frame shows, and lossy coders
  // still see a picture rather than pure noise.
  const int rango = im.bitsAlmacenados == 8 ? 256 : 4096;
  im.pixeles.clear();
  for (int i = 0; i < n; ++i) {
    const int ruido = static_cast<int>((i * 2654435761u) >> 27);  // 0..31
    const int v = (i * (rango / n + 1) + ruido) % rango;
    im.pixeles.push_back(clase == "s16" ? v * 16 - 30000 : v);
  }
  return im;
}

int cuadrosDe(const ImagenDicom& im) { return im.cuadros ? std::stoi(*im.cuadros) : 1; }

// JPEG 2000 is wrapped by hand, as DCMTK has no coder for it: each frame is
// coded by opj_compress from its raw samples and becomes one fragment.
bool escribeJ2k(const std::string& ruta, const ImagenDicom& im, bool sinPerdida, const std::string& carpeta) {
  const int n = im.filas * im.columnas;
  const bool signo = im.representacion == 1;
  std::vector<Bytes> fragmentos;
  for (int k = 0; k < cuadrosDe(im); ++k) {
    const std::string crudo = carpeta + "/cuadro.rawl", j2k = carpeta + "/cuadro.j2k";
    Bytes b;
    for (int i = 0; i < n; ++i) {
      const int v = im.pixeles[static_cast<std::size_t>(k * n + i)];
      b.push_back(static_cast<unsigned char>(v & 0xFF));
      b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
    escribe(crudo, b);
    const std::string formato = std::to_string(im.columnas) + "," + std::to_string(im.filas) + ",1," +
                                std::to_string(im.bitsAlmacenados) + "," + (signo ? "s" : "u");
    if (!ejecuta("opj_compress -i " + entreComillas(crudo) + " -o " + entreComillas(j2k) + " -F " + formato +
                 " -n 2" + (sinPerdida ? "" : " -I -r 8")))
      return false;
    std::ifstream f(j2k, std::ios::binary);
    fragmentos.emplace_back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  return escribeEncapsulado(ruta, im, sinPerdida ? EXS_JPEG2000LosslessOnly : EXS_JPEG2000, fragmentos);
}

// OpenJPEG's decode of each fragment, written back uncompressed.
bool descomprimeJ2k(const std::string& comprimido, const std::string& destino, ImagenDicom im,
                    const std::string& carpeta) {
  DcmFileFormat ff;
  if (ff.loadFile(comprimido.c_str()).bad()) return false;
  DcmElement* e = nullptr;
  if (ff.getDataset()->findAndGetElement(DCM_PixelData, e).bad()) return false;
  DcmPixelSequence* secuencia = nullptr;
  if (static_cast<DcmPixelData*>(e)->getEncapsulatedRepresentation(ff.getDataset()->getOriginalXfer(), nullptr,
                                                                   secuencia).bad())
    return false;
  im.pixeles.clear();
  for (unsigned long i = 1; i < secuencia->card(); ++i) {
    DcmPixelItem* item = nullptr;
    Uint8* bytes = nullptr;
    if (secuencia->getItem(item, i).bad() || item->getUint8Array(bytes).bad()) return false;
    const std::string j2k = carpeta + "/d.j2k", crudo = carpeta + "/d.rawl";
    escribe(j2k, Bytes(bytes, bytes + item->getLength()));
    if (!ejecuta("opj_decompress -i " + entreComillas(j2k) + " -o " + entreComillas(crudo))) return false;
    std::ifstream f(crudo, std::ios::binary);
    const Bytes b((std::istreambuf_iterator<char>(f)), {});
    for (std::size_t k = 0; k + 1 < b.size(); k += 2) {
      const int v = b[k] | (b[k + 1] << 8);
      im.pixeles.push_back(im.representacion == 1 ? static_cast<int16_t>(v) : v);
    }
  }
  return escribeDicom(destino, im);
}

struct CasoSintaxis {
  const char* nombre;
  const char* imagen;       // which test image
  const char* convierte;    // "TOOL OPTIONS", run as TOOL OPTIONS IN OUT; "j2k"/"j2k-lossy" wrap OpenJPEG's code
  const char* descomprime;  // the tool that writes the uncompressed equivalent; empty when lossless
};
void PrintTo(const CasoSintaxis& c, std::ostream* os) { *os << c.nombre; }

class SintaxisDicom : public ::testing::TestWithParam<CasoSintaxis> {};

std::vector<int> muestras(const Corte* c) {
  const Muestras<int32_t> m = c->comoInt();
  return std::vector<int>(m.begin(), m.end());
}

template <class F>
auto callado(F f) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  struct Fin {
    ~Fin() {
      ::testing::internal::GetCapturedStdout();
      ::testing::internal::GetCapturedStderr();
    }
  } fin;
  return f();
}

// Both volumes the same: slices, their size, every sample, the attributes.
void mismoVolumen(const Cubo& a, const Cubo& b) {
  ASSERT_EQ(a.numCortes(), b.numCortes());
  EXPECT_EQ(a.geometria()->ancho(), b.geometria()->ancho());
  EXPECT_EQ(a.geometria()->alto(), b.geometria()->alto());
  for (int i = 0; i < a.numCortes(); ++i) EXPECT_EQ(muestras(a.corte(i)), muestras(b.corte(i))) << "slice " << i;
  for (const char* clave : {"ST", "PixelDimx", "PixelDimy", "PixelDimz"})
    EXPECT_EQ(a.atributosRef().at(clave), b.atributosRef().at(clave)) << clave;
}

TEST_P(SintaxisDicom, DaLasMuestrasDelEquivalenteSinComprimir) {
  const CasoSintaxis& caso = GetParam();
  const std::string convierte = caso.convierte;
  const bool j2k = convierte.rfind("j2k", 0) == 0;
  const std::string herramienta = j2k ? "opj_compress" : convierte.substr(0, convierte.find(' '));
  if (!hayPrograma(herramienta)) GTEST_SKIP() << herramienta << " is not installed (scripts/deps installs it)";

  QTemporaryDir dir;
  const std::string carpeta = dir.path().toStdString();
  const ImagenDicom im = imagen(caso.imagen);
  const std::string original = ruta(dir, "original.dcm"), convertido = ruta(dir, "convertido.dcm"),
                    equivalente = ruta(dir, "equivalente.dcm");
  ASSERT_TRUE(escribeDicom(original, im));
  if (j2k)
    ASSERT_TRUE(escribeJ2k(convertido, im, convierte == "j2k", carpeta));
  else
    ASSERT_TRUE(ejecuta(convierte + " " + entreComillas(original) + " " + entreComillas(convertido)));

  std::string referencia = original;
  if (j2k && convierte != "j2k") {
    ASSERT_TRUE(descomprimeJ2k(convertido, equivalente, im, carpeta));
    referencia = equivalente;
  } else if (*caso.descomprime) {
    ASSERT_TRUE(ejecuta(std::string(caso.descomprime) + " " + entreComillas(convertido) + " " +
                        entreComillas(equivalente)));
    referencia = equivalente;
  }

  EXPECT_EQ(callado([&] { return formatoDeFichero(convertido, bitacoraEstandar()); }), "Dicom");
  const QStringList comoSerie{QString::fromStdString(convertido)}, deReferencia{QString::fromStdString(referencia)};
  const LecturaDicom leida = callado([&] { return leerSerieDicom(comoSerie, observadorMudo()); });
  const LecturaDicom esperada = callado([&] { return leerSerieDicom(deReferencia, observadorMudo()); });
  ASSERT_EQ(leida.cubo->numCortes(), cuadrosDe(im));
  mismoVolumen(*leida.cubo, *esperada.cubo);
  EXPECT_EQ(leida.minimo, esperada.minimo);
  EXPECT_EQ(leida.maximo, esperada.maximo);
  const LecturaDicom carpetaLeida = callado([&] { return leerCarpetaDicom(comoSerie, observadorMudo()); });
  const LecturaDicom carpetaEsperada = callado([&] { return leerCarpetaDicom(deReferencia, observadorMudo()); });
  mismoVolumen(*carpetaLeida.cubo, *carpetaEsperada.cubo);

  // A lossy code must still be near the image it was made from, so that the
  // equivalent is the decoded picture and not some other one. Lossy coders
  // may rewrite the rescale (a shift of every sample), so each volume is taken
  // about its own mean.
  if (referencia != original) {
    const LecturaDicom base = callado([&] {
      return leerSerieDicom(QStringList{QString::fromStdString(original)}, observadorMudo());
    });
    std::vector<int> a, b;
    for (int i = 0; i < base.cubo->numCortes(); ++i) {
      const auto x = muestras(base.cubo->corte(i)), y = muestras(leida.cubo->corte(i));
      a.insert(a.end(), x.begin(), x.end());
      b.insert(b.end(), y.begin(), y.end());
    }
    ASSERT_EQ(a.size(), b.size());
    auto media = [](const std::vector<int>& v) {
      double m = 0;
      for (int x : v) m += x;
      return m / v.size();
    };
    const double ma = media(a), mb = media(b);
    double error = 0;
    for (std::size_t k = 0; k < a.size(); ++k) error += std::abs((a[k] - ma) - (b[k] - mb));
    const auto [menor, mayor] = std::minmax_element(a.begin(), a.end());
    EXPECT_LT(error / a.size(), (*mayor - *menor) / 16.0) << "mean error of the lossy copy";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sintaxis, SintaxisDicom,
    ::testing::Values(
        CasoSintaxis{"jpeg_baseline", "u8", "dcmcjpeg +eb", "dcmdjpeg"},
        CasoSintaxis{"jpeg_baseline_color", "rgb8", "dcmcjpeg +eb", "dcmdjpeg"},
        CasoSintaxis{"jpeg_extended", "u12", "dcmcjpeg +ee", "dcmdjpeg"},
        CasoSintaxis{"jpeg_spectral", "u12", "dcmcjpeg +es", "dcmdjpeg"},
        CasoSintaxis{"jpeg_progressive", "u12", "dcmcjpeg +ep", "dcmdjpeg"},
        CasoSintaxis{"jpeg_lossless", "s16", "dcmcjpeg +el", ""},
        CasoSintaxis{"jpeg_lossless_sv1", "s16", "dcmcjpeg +e1", ""},
        CasoSintaxis{"jpeg_lossless_frames", "u12x3", "dcmcjpeg +e1", ""},
        CasoSintaxis{"jpeg_ls", "s16", "dcmcjpls +el", ""},
        CasoSintaxis{"jpeg_ls_near", "u12", "dcmcjpls +en", "dcmdjpls"},
        CasoSintaxis{"rle", "s16", "dcmcrle", ""},
        CasoSintaxis{"rle_frames", "u12x3", "dcmcrle", ""},
        CasoSintaxis{"rle_color", "rgb8", "dcmcrle", ""},
        CasoSintaxis{"j2k", "s16", "j2k", ""},
        CasoSintaxis{"j2k_frames", "u12x3", "j2k", ""},
        CasoSintaxis{"j2k_lossy", "s16", "j2k-lossy", ""},
        CasoSintaxis{"deflated", "s16", "dcmconv +td", ""},
        CasoSintaxis{"deflated_frames", "u12x3", "dcmconv +td", ""},
        CasoSintaxis{"implicit", "s16", "dcmconv +ti", ""},
        CasoSintaxis{"big_endian", "s16", "dcmconv +tb", ""},
        CasoSintaxis{"no_preamble", "s16", "dcmconv -F", ""},
        CasoSintaxis{"no_preamble_implicit", "u12x3", "dcmconv -F +ti", ""},
        CasoSintaxis{"no_preamble_big_endian", "s16", "dcmconv -F +tb", ""},
        CasoSintaxis{"multi_frame", "u12x3", "dcmconv +te", ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
