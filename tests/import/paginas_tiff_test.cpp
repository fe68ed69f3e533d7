// Stacks and deep pictures as ImageJ, detector software and other tools write
// them: TIFF of many pages in either byte order, 16-bit and float grey pages
// at full depth, 16-bit grey PNG; and the message for a file of no format the
// viewer reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QTemporaryDir>

#include "apertura.h"
#include "errores.h"
#include "imagen_qt.h"
#include "imagenes_prueba.h"
#include "lector_tiff.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct PaginaTiff {
  uint32_t ancho = 5, alto = 4;
  uint16_t bits = 16, formato = SAMPLEFORMAT_UINT, compresion = COMPRESSION_NONE;
  uint32_t tesela = 0;  // 0: strips of two rows
  uint16_t predictor = 1;
};

// The value the tests write at pixel (x, y) of page p, as the reader must give
// it back: 8-bit grey through the RGBA interface is 257 x the level.
double valorTiff(const PaginaTiff& pg, uint32_t x, uint32_t y, int p) {
  if (pg.formato == SAMPLEFORMAT_IEEEFP) return (double(x) - 2.0 * y + p) * 1.25 - 0.5;
  if (pg.bits == 8) return 257.0 * ((x * 31 + y * 7 + uint32_t(p) * 50) % 256);
  const uint32_t u = (x * 4099 + y * 517 + uint32_t(p) * 12345) % 65536;
  return pg.formato == SAMPLEFORMAT_INT ? double(int16_t(uint16_t(u))) : double(u);
}

void ponValor(const PaginaTiff& pg, uint8_t* b, double v) {
  if (pg.formato == SAMPLEFORMAT_IEEEFP) {
    const float f = float(v);
    std::memcpy(b, &f, 4);
  } else if (pg.bits == 8) {
    *b = uint8_t(v / 257.0);
  } else {
    const uint16_t u = uint16_t(int32_t(v));
    std::memcpy(b, &u, 2);
  }
}

// Pages written through libtiff in `modo` ("wl" little-endian, "wb" big).
void escribePaginas(const std::string& ruta, const char* modo, const std::vector<PaginaTiff>& paginas) {
  TIFF* t = TIFFOpen(ruta.c_str(), modo);
  ASSERT_NE(t, nullptr);
  for (std::size_t p = 0; p < paginas.size(); ++p) {
    const PaginaTiff& pg = paginas[p];
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, pg.ancho);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, pg.alto);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, pg.bits);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, pg.formato);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, pg.compresion);
    if (pg.predictor != 1) TIFFSetField(t, TIFFTAG_PREDICTOR, pg.predictor);
    const std::size_t bytes = pg.bits / 8;
    const auto valor = [&](uint32_t x, uint32_t y) { return valorTiff(pg, x, y, int(p)); };
    if (pg.tesela) {
      TIFFSetField(t, TIFFTAG_TILEWIDTH, pg.tesela);
      TIFFSetField(t, TIFFTAG_TILELENGTH, pg.tesela);
      std::vector<uint8_t> b(std::size_t(pg.tesela) * pg.tesela * bytes);
      for (uint32_t y0 = 0; y0 < pg.alto; y0 += pg.tesela)
        for (uint32_t x0 = 0; x0 < pg.ancho; x0 += pg.tesela) {
          std::fill(b.begin(), b.end(), 0);
          for (uint32_t y = y0; y < std::min(pg.alto, y0 + pg.tesela); ++y)
            for (uint32_t x = x0; x < std::min(pg.ancho, x0 + pg.tesela); ++x)
              ponValor(pg, b.data() + (std::size_t(y - y0) * pg.tesela + (x - x0)) * bytes, valor(x, y));
          ASSERT_GE(TIFFWriteTile(t, b.data(), x0, y0, 0, 0), 0);
        }
    } else {
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(2));
      std::vector<uint8_t> fila(std::size_t(pg.ancho) * bytes);
      for (uint32_t y = 0; y < pg.alto; ++y) {
        for (uint32_t x = 0; x < pg.ancho; ++x) ponValor(pg, fila.data() + x * bytes, valor(x, y));
        ASSERT_GE(TIFFWriteScanline(t, fila.data(), y, 0), 0);
      }
    }
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}

struct CasoPaginas {
  const char* nombre;
  const char* modo;
  PaginaTiff pagina;
};
void PrintTo(const CasoPaginas& c, std::ostream* os) { *os << c.nombre; }

class PaginasTiff : public ::testing::TestWithParam<CasoPaginas> {};

// Three pages of the case give three slices holding the written values.
TEST_P(PaginasTiff, CadaPaginaEsUnCorteConSusValores) {
  const CasoPaginas& c = GetParam();
  QTemporaryDir dir;
  const std::string r = dir.filePath("pila.tif").toStdString();
  escribePaginas(r, c.modo, {c.pagina, c.pagina, c.pagina});
  ObservadorGrabador o;
  const VolumenAbierto v = abreLista(lista({r}), o);
  EXPECT_EQ(v.clave, "TIFF");
  EXPECT_TRUE(o.avisos.empty());
  const Cubo& leido = *v.leido;
  ASSERT_EQ(leido.numCortes(), 3);
  ASSERT_EQ(leido.geometria()->ancho(), int(c.pagina.ancho));
  ASSERT_EQ(leido.geometria()->alto(), int(c.pagina.alto));
  for (int p = 0; p < 3; ++p)
    for (uint32_t x = 0; x < c.pagina.ancho; ++x)
      for (uint32_t y = 0; y < c.pagina.alto; ++y)
        ASSERT_EQ(muestraEn<CorteDouble>(leido, p, int(x), int(y)), valorTiff(c.pagina, x, y, p))
            << "page " << p << " at " << x << ", " << y;
  // Integer pages pass to the display unchanged (a signed one as its 16-bit
  // pattern).
  if (c.pagina.formato != SAMPLEFORMAT_IEEEFP)
    for (int p = 0; p < 3; ++p)
      ASSERT_EQ(muestraEn<CorteUnsignedShort>(*v.display, p, 1, 2),
                uint16_t(int32_t(valorTiff(c.pagina, 1, 2, p))));
}

PaginaTiff pagina(uint16_t bits, uint16_t formato, uint16_t compresion = COMPRESSION_NONE, uint32_t tesela = 0,
                  uint16_t predictor = 1) {
  PaginaTiff p;
  p.bits = bits;
  p.formato = formato;
  p.compresion = compresion;
  p.tesela = tesela;
  p.predictor = predictor;
  if (tesela) p.ancho = p.alto = 40;  // more than one tile each way, the last ones partly outside
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PaginasTiff,
    ::testing::Values(
        CasoPaginas{"gris8Pequeno", "wl", pagina(8, SAMPLEFORMAT_UINT)},
        CasoPaginas{"gris8Grande", "wb", pagina(8, SAMPLEFORMAT_UINT, COMPRESSION_LZW)},
        CasoPaginas{"gris16Pequeno", "wl", pagina(16, SAMPLEFORMAT_UINT)},
        CasoPaginas{"gris16Grande", "wb", pagina(16, SAMPLEFORMAT_UINT)},
        CasoPaginas{"gris16GrandeLzwPredictor", "wb", pagina(16, SAMPLEFORMAT_UINT, COMPRESSION_LZW, 0, 2)},
        CasoPaginas{"gris16DeflateTeselas", "wl", pagina(16, SAMPLEFORMAT_UINT, COMPRESSION_ADOBE_DEFLATE, 16)},
        CasoPaginas{"gris16ConSigno", "wb", pagina(16, SAMPLEFORMAT_INT, COMPRESSION_PACKBITS)},
        CasoPaginas{"flotantePequeno", "wl", pagina(32, SAMPLEFORMAT_IEEEFP)},
        CasoPaginas{"flotanteGrandeTeselas", "wb", pagina(32, SAMPLEFORMAT_IEEEFP, COMPRESSION_ADOBE_DEFLATE, 16)},
        CasoPaginas{"flotantePredictorTeselas", "wl", pagina(32, SAMPLEFORMAT_IEEEFP, COMPRESSION_ADOBE_DEFLATE, 16, 3)}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Float pages are shown by the float rule over the whole volume.
TEST(PaginasTiffFlotantes, SeMuestranPorLaReglaDeLosFlotantes) {
  QTemporaryDir dir;
  const std::string r = dir.filePath("f.tif").toStdString();
  const PaginaTiff pg = pagina(32, SAMPLEFORMAT_IEEEFP);
  escribePaginas(r, "wb", {pg, pg});
  const VolumenAbierto v = abreLista(lista({r}), observadorMudo());
  double minimo = 1e300, maximo = -1e300;
  for (int p = 0; p < 2; ++p)
    for (uint32_t x = 0; x < pg.ancho; ++x)
      for (uint32_t y = 0; y < pg.alto; ++y) {
        minimo = std::min(minimo, valorTiff(pg, x, y, p));
        maximo = std::max(maximo, valorTiff(pg, x, y, p));
      }
  const float escala = float(32767.0 / (maximo - minimo));
  for (int p = 0; p < 2; ++p) {
    // The read slices carry their own limits: the greatest value is at (4, 0).
    EXPECT_EQ(corteDe<CorteDouble>(*v.leido, p).maximoDouble(), valorTiff(pg, 4, 0, p));
    for (uint32_t x = 0; x < pg.ancho; ++x)
      for (uint32_t y = 0; y < pg.alto; ++y)
        ASSERT_EQ(muestraEn<CorteUnsignedShort>(*v.display, p, int(x), int(y)),
                  uint16_t(int32_t((float(valorTiff(pg, x, y, p)) - float(minimo)) * escala)));
  }
  EXPECT_EQ(muestraEn<CorteUnsignedShort>(*v.display, 0, 0, 3), 0);
}

// A page of another size follows the rule for pictures of another size, and
// says which page it is.
TEST(PaginasTiffTamanos, OtraPaginaSeCortaOSeRellenaYSeDice) {
  QTemporaryDir dir;
  const std::string r = dir.filePath("pila.tif").toStdString();
  PaginaTiff otra = pagina(16, SAMPLEFORMAT_UINT);
  otra.ancho = 7;
  otra.alto = 3;
  escribePaginas(r, "wb", {pagina(16, SAMPLEFORMAT_UINT), otra, pagina(8, SAMPLEFORMAT_UINT)});
  ObservadorGrabador o;
  const auto v = leerTiff(lista({r}), o);
  ASSERT_EQ(v->numCortes(), 3);
  ASSERT_EQ(o.avisos.size(), 1u);
  EXPECT_THAT(o.avisos[0], HasSubstr("pila.tif (page 2): the picture is 7 x 3, not 5 x 4"));
  EXPECT_EQ(muestraEn<CorteDouble>(*v, 1, 4, 2), valorTiff(otra, 4, 2, 1));
  EXPECT_EQ(muestraEn<CorteDouble>(*v, 1, 4, 3), 0.0);  // below the page: padded
  EXPECT_EQ(muestraEn<CorteDouble>(*v, 2, 3, 3), valorTiff(pagina(8, SAMPLEFORMAT_UINT), 3, 3, 2));
  EXPECT_EQ(o.maximo, 3);  // one file: the progress counts pages
}

// 16-bit grey pictures among several files keep their values too.
TEST(PaginasTiffVariosFicheros, CadaFicheroDeDieciseisBits) {
  QTemporaryDir dir;
  const std::string a = dir.filePath("a.tif").toStdString(), b = dir.filePath("b.tif").toStdString();
  escribePaginas(a, "wl", {pagina(16, SAMPLEFORMAT_UINT)});
  escribePaginas(b, "wb", {pagina(16, SAMPLEFORMAT_UINT), pagina(16, SAMPLEFORMAT_UINT)});
  const auto v = leerTiff(lista({a, b}), observadorMudo());
  ASSERT_EQ(v->numCortes(), 3);
  EXPECT_EQ(muestraEn<CorteDouble>(*v, 0, 3, 1), valorTiff(pagina(16, SAMPLEFORMAT_UINT), 3, 1, 0));
  EXPECT_EQ(muestraEn<CorteDouble>(*v, 2, 3, 1), valorTiff(pagina(16, SAMPLEFORMAT_UINT), 3, 1, 1));
}

// A 16-bit grey PNG keeps its values and is shown over the whole 16-bit range.
TEST(Png16Bits, SeLeeAProfundidadCompleta) {
  QTemporaryDir dir;
  const std::string r = dir.filePath("p.png").toStdString();
  QImage im(6, 5, QImage::Format_Grayscale16);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) reinterpret_cast<uint16_t*>(im.scanLine(y))[x] = uint16_t(30000 + x * 1000 + y);
  ASSERT_TRUE(im.save(QString::fromStdString(r), "PNG"));
  const VolumenAbierto v = abreLista(lista({r}), observadorMudo());
  EXPECT_EQ(v.superior, 65535);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(muestraEn<CorteUnsignedShort>(*v.display, 0, x, y), 30000 + x * 1000 + y);
  EXPECT_EQ(corteDe<CorteUnsignedShort>(*v.display, 0).maximo(), 65535);
}

// Whatever no reader takes says so and names the chosen file; a real PelixOld
// file the reader refuses keeps the reader's own reason.
struct CasoAjeno {
  const char* nombre;
  Bytes contenido;
  bool ajeno;  // "not an image format this viewer reads"
  const char* motivo;
};
void PrintTo(const CasoAjeno& c, std::ostream* os) { *os << c.nombre; }

class FicheroAjeno : public ::testing::TestWithParam<CasoAjeno> {};

TEST_P(FicheroAjeno, ElMensajeDiceLoQueEs) {
  QTemporaryDir dir;
  const std::string r = dir.filePath("elegido.xyz").toStdString();
  escribe(r, GetParam().contenido);
  try {
    abreLista(lista({r}), observadorMudo());
    FAIL() << "opened";
  } catch (const ErrorLectura& e) {
    EXPECT_EQ(e.ruta(), r);
    const std::string ajeno = "not an image format this viewer reads";
    if (GetParam().ajeno)
      EXPECT_THAT(e.motivo(), HasSubstr(ajeno));
    else
      EXPECT_THAT(e.motivo(), Not(HasSubstr(ajeno)));
    EXPECT_THAT(e.motivo(), HasSubstr(GetParam().motivo));
  }
}

Bytes texto(const std::string& t) { return Bytes(t.begin(), t.end()); }
Bytes pelix(const std::vector<double>& v) {
  Bytes b(v.size() * 8);
  for (std::size_t i = 0; i < v.size(); ++i) ponDouble(b, i * 8, v[i]);
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FicheroAjeno,
    ::testing::Values(
        CasoAjeno{"texto", texto("Ceci n'est pas une image.\nNi un volumen.\n"), true, "tried by content"},
        CasoAjeno{"gzipDeTexto", {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0x4B, 0x4C, 0x4A, 6, 0}, true, "PelixOld"},
        CasoAjeno{"pelixDeModoNegativo", pelix({1, 2, 3, 4, 2, 0, -1, 0.2, 0.5, 300, 600}), false, "mode -1"}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
