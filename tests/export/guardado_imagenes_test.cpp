/*
 * Tests the picture side of export. imagenCorte maps a slice's 16-bit samples through a grey
 * window into an RGB32 picture laid out column by column. guardarImagen writes such a picture in
 * the format its extension names, and guardarCorte16 writes a raw 16-bit slice as .raw, .png or
 * .tif. guardarCortes writes every slice of a cube under numbered names, continues past a failed
 * slice and reports progress one step a slice. Written files are read back with Qt or libtiff and
 * compared pixel by pixel, and failures must carry the path and a reason and leave no file.
 */
#include "guardado_imagenes.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <tiffio.h>

#include "ayuda.h"

using ::testing::HasSubstr;

namespace {

Muestras<uint16_t> muestras(const std::vector<uint16_t>& v) {
  // Built from v's data pointer, so callers keep v as a local that lives for as long as the
  // picture is being made.
  return Muestras<uint16_t>::prestadas(v.data(), v.size());
}

// For a grey pixel with equal red, green and blue, qGray returns that shared value.
int gris(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)); }

// Window limits, one sample, and the grey it must become.
struct CasoGris {
  int inferior, superior;
  uint16_t muestra;
  int gris;
};

std::ostream& operator<<(std::ostream& o, const CasoGris& c) {
  return o << "ventana " << c.inferior << ".." << c.superior << ", muestra " << c.muestra;
}

class GrisVentana : public ::testing::TestWithParam<CasoGris> {};

TEST_P(GrisVentana, MapsThroughTheWindow) {
  const CasoGris c = GetParam();
  const std::vector<uint16_t> v = {c.muestra};
  const QImage img = imagenCorte(muestras(v), 1, 1, c.inferior, c.superior);
  ASSERT_EQ(img.format(), QImage::Format_RGB32);
  const QRgb p = img.pixel(0, 0);
  EXPECT_EQ(qRed(p), c.gris);
  EXPECT_EQ(qGreen(p), c.gris);
  EXPECT_EQ(qBlue(p), c.gris);
  EXPECT_EQ(qAlpha(p), 255);
}

// From the cases: below the lower limit gives 0, above the upper gives 255, and in between (sample
// - lower) * 255 / (upper - lower), truncated. For example, 228 in 100..355 gives 128 * 255 / 255
// = 128.
INSTANTIATE_TEST_SUITE_P(
    Casos, GrisVentana,
    ::testing::Values(CasoGris{100, 355, 100, 0}, CasoGris{100, 355, 228, 128}, CasoGris{100, 355, 355, 255},
                      CasoGris{100, 355, 99, 0}, CasoGris{100, 355, 356, 255},
                      // a scale of 85 exactly: no rounding in the way
                      CasoGris{0, 3, 1, 85}, CasoGris{0, 3, 2, 170},
                      // 255/2 = 127.5: the product is truncated, not rounded
                      CasoGris{10, 12, 11, 127},
                      // a window of zero width: its one value is black
                      CasoGris{500, 500, 500, 0}, CasoGris{500, 500, 499, 0}, CasoGris{500, 500, 501, 255},
                      CasoGris{0, 65535, 0, 0}, CasoGris{0, 65535, 65535, 255},
                      // limits the wrong way round: at or above the lower one white, below it black
                      CasoGris{300, 200, 300, 255}, CasoGris{300, 200, 250, 0}));

// Column x, row y is sample x * alto + y: the row index runs fastest.
TEST(ImagenCorte, ColumnMajorLayout) {
  const std::vector<uint16_t> v = {0, 1, 2, 3, 4, 5};  // 3 columns, 2 rows
  // The window 0..5 gives a step of 255 / 5 = 51 per unit.
  const QImage img = imagenCorte(muestras(v), 3, 2, 0, 5);
  ASSERT_EQ(img.width(), 3);
  ASSERT_EQ(img.height(), 2);
  EXPECT_EQ(gris(img, 0, 0), 0);
  // (0,1) is sample 0 * 2 + 1 = 1, giving 51; (1,0) is sample 2, giving 102; (2,1) is sample 5,
  // giving 255.
  EXPECT_EQ(gris(img, 0, 1), 51);
  EXPECT_EQ(gris(img, 1, 0), 102);
  EXPECT_EQ(gris(img, 2, 1), 255);
}

TEST(ImagenCorte, FromASliceAndTheViewWindow) {
  const std::vector<uint16_t> v = {100, 228, 355, 356};
  auto cubo = cuboUShort(2, 2, {v}, tamanos("1", "1", "1"));
  EstadoVista vista;
  vista.setInferior(100);
  vista.setSuperior(355);
  // This overload takes the window limits from the view state set just above.
  const QImage img = imagenCorte(*cubo->corte(0), vista);
  EXPECT_EQ(gris(img, 0, 0), 0);
  EXPECT_EQ(gris(img, 0, 1), 128);
  EXPECT_EQ(gris(img, 1, 0), 255);
  // (1,1) is sample 3, 356, which lies above 355 and gives 255.
  EXPECT_EQ(gris(img, 1, 1), 255);
}

TEST(NombreNumerado, CutsFourCharactersAndNumbers) {
  struct {
    const char* ruta;
    int n;
    const char* nombre;
    const char* extension;
  } casos[] = {{"/d/cortes.png", 1, "/d/cortes_0001", ".png"},
               {"/d/cortes.png", 42, "/d/cortes_0042", ".png"},
               {"/d/cortes.png", 12345, "/d/cortes_12345", ".png"},  // more digits, never cut
               {"/d/cortes", 1, "/d/co_0001", ".tes"},               // no extension: cut all the same
               {"a.png", 3, "a_0003", ".png"},
               {"ab", 1, "_0001", ".ab"}};
  for (const auto& c : casos) {
    EXPECT_EQ(nombreNumerado(c.ruta, c.n), c.nombre) << c.ruta << " " << c.n;
    EXPECT_EQ(extensionNumerada(c.ruta), c.extension) << c.ruta;
  }
}

TEST(Filtros, TextsAsTheDialogsShowThem) {
  // The texts are compared exactly, so any change in spacing or punctuation fails.
  EXPECT_STREQ(kTituloGuardar, "Choose a file name");
  EXPECT_STREQ(kFiltroGuardar,
               "Imagen PNG(*.png);;Imagen BMP de Windows(*.bmp);;Imagen TIFF(*.tiff , *.tif;;Imagen PPM(*.ppm);;"
               "Imagen X BitMap(*.xbm);;Imagen X PixMap(*.xpm);;Imagen Analyze (*.hdr)");
  EXPECT_STREQ(kFiltroGuardarTodas,
               "Imagen PNG(*.png);;Imagen BMP de Windows(*.bmp);;Imagen TIFF(*.tif);;Imagen PPM(*.ppm);;"
               "Imagen X BitMap(*.xbm);;Imagen X PixMap(*.xpm)");
}

// A TIFF as libtiff reads it back: width, height and the grey of each pixel.
QImage leeTiff(const QString& ruta) {
  // Reads through libtiff's RGBA interface, which converts the stored samples to 8-bit RGBA.
  // ORIENTATION_TOPLEFT makes row 0 of the buffer the top row. Any failure to open or read returns
  // a null QImage, which the callers' isNull check catches.
  TIFF* t = TIFFOpen(ruta.toLocal8Bit().constData(), "r");
  if (!t) return QImage();
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  // w * h is computed in size_t.
  std::vector<uint32_t> rgba(std::size_t(w) * h);
  const bool bien = TIFFReadRGBAImageOriented(t, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0) == 1;
  TIFFClose(t);
  if (!bien) return QImage();
  QImage img(int(w), int(h), QImage::Format_RGB32);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t p = rgba[y * w + x];
      img.setPixel(int(x), int(y), qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
    }
  return img;
}

class GuardarImagenFormato : public ::testing::TestWithParam<const char*> {};

// Every listed format is written and reads back with the greys intact (XBM
// holds one bit a pixel, so only black and white go through it).
TEST_P(GuardarImagenFormato, WritesByExtension) {
  QTemporaryDir dir;
  const QString nombre = dir.filePath(QString("p.") + GetParam());
  // Only 0 and 255, so the one-bit XBM can still hold every pixel.
  const std::vector<uint16_t> v = {0, 255, 255, 0, 0, 255};
  const QImage img = imagenCorte(muestras(v), 3, 2, 0, 255);
  guardarImagen(img, nombre);

  // .tif and .tiff files are read through libtiff; every other format through QImage.
  const bool tiff = QString(GetParam()).startsWith("tif", Qt::CaseInsensitive);
  const QImage leida = tiff ? leeTiff(nombre) : QImage(nombre);
  ASSERT_FALSE(leida.isNull());
  ASSERT_EQ(leida.size(), img.size());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(gris(leida, x, y), gris(img, x, y)) << x << "," << y;
  // Exactly one file, with the given name, is left in the folder.
  EXPECT_EQ(contenido(dir.path()), QStringList{QFileInfo(nombre).fileName()});
}

INSTANTIATE_TEST_SUITE_P(Formatos, GuardarImagenFormato,
                         ::testing::Values("png", "bmp", "tif", "tiff", "ppm", "xbm", "xpm", "PNG"));

TEST(GuardarImagen, GreysSurviveALosslessFormat) {
  QTemporaryDir dir;
  std::vector<uint16_t> v(256);
  for (int i = 0; i < 256; ++i) v[std::size_t(i)] = uint16_t(i);
  // With the window 0..255 each grey equals its sample; laid out 16 x 16 column by column, pixel
  // (x,y) is sample x * 16 + y.
  const QImage img = imagenCorte(muestras(v), 16, 16, 0, 255);
  for (const char* ext : {"png", "tif"}) {
    const QString nombre = dir.filePath(QString("g.") + ext);
    guardarImagen(img, nombre);
    const QImage leida = QString(ext) == "tif" ? leeTiff(nombre) : QImage(nombre);
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 16; ++y) ASSERT_EQ(gris(leida, x, y), x * 16 + y) << ext << " " << x << "," << y;
  }
}

// The picture writers, grey through a window and 16-bit as trelkin writes.
TEST(GuardarImagen, FailuresAreReportedAndLeaveNoFile) {
  const std::vector<uint16_t> v(4096, 9);
  const QImage img = imagenCorte(muestras(v), 64, 64, 0, 255);
  // Both writers are wrapped with the same signature so that one table drives the failures of
  // both.
  const std::function<void(const QString&)> imagen = [&](const QString& n) { guardarImagen(img, n); };
  const std::function<void(const QString&)> corte16 = [&](const QString& n) {
    guardarCorte16(n, v.data(), 64, 64);
  };
  struct {
    const char* nombre;
    bool lleno;  // the name leads to a device that refuses every byte
    const char* motivo;
    // A reference to one of the two function objects above, which outlive the loop.
    const std::function<void(const QString&)>& escribe;
  } casos[] = {{"p.foo", false, "no picture format is known for the extension \"foo\"", imagen},
               {"sinextension", false, "no picture format is known", imagen},
               {"no/existe/p.png", false, "cannot be created", imagen},
               {"no/existe/p.tif", false, "cannot be created", imagen},
               {"p.png", true, "cannot be written", imagen},
               {"p.bmp", true, "cannot be written", imagen},
               {"p.tif", true, "cannot be written", imagen},
               {"o.jpg", false, "written as .raw, .png or .tif, not \"jpg\"", corte16},
               {"no/existe/o.raw", false, "cannot be created", corte16},
               {"no/existe/o.tif", false, "cannot be created", corte16},
               {"o.raw", true, "cannot be written", corte16},
               {"o.png", true, "cannot be written", corte16},
               {"o.tif", true, "cannot be written", corte16}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A fresh folder for each case, so a file left by one case cannot hide or cause another case's
    // result.
    QTemporaryDir dir;
    const QString nombre = dir.filePath(c.nombre);
    if (c.lleno) enlazaADispositivoLleno(nombre);
    try {
      c.escribe(nombre);
      ADD_FAILURE() << "no error";
    } catch (const ErrorEscritura& e) {
      EXPECT_EQ(e.ruta(), nombre.toStdString());
      EXPECT_THAT(e.motivo(), HasSubstr(c.motivo));
    }
    EXPECT_TRUE(contenido(dir.path()).isEmpty());
  }
}

TEST(GuardarImagen, AnEmptyPictureIsRefused) {
  QTemporaryDir dir;
  // A null picture is refused before any file is made.
  EXPECT_THROW(guardarImagen(QImage(), dir.filePath("p.png")), ErrorEscritura);
  EXPECT_TRUE(contenido(dir.path()).isEmpty());
}

// A 16-bit slice written by trelkin's --out, read back with each format's own
// reader: every sample keeps its value and its place (x * alto + y).
std::vector<uint16_t> leeCorte16(const QString& nombre, int ancho, int alto) {
  // Returns an empty vector on any mismatch of size, format, bit depth or channel count, so the
  // comparison in the test fails rather than reading out of bounds. A .raw file is read two bytes
  // a sample, low byte first; a .png must load as Grayscale16; anything else is opened as a
  // one-channel 16-bit TIFF.
  std::vector<uint16_t> v(std::size_t(ancho) * std::size_t(alto));
  const QString ext = QFileInfo(nombre).suffix();
  if (ext == "raw") {
    const Bytes b = leeBytes(nombre);
    if (b.size() != v.size() * 2) return {};
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = lee16(b, 2 * i);
    return v;
  }
  if (ext == "png") {
    const QImage img(nombre);
    if (img.format() != QImage::Format_Grayscale16 || img.width() != ancho || img.height() != alto) return {};
    for (int y = 0; y < alto; ++y)
      for (int x = 0; x < ancho; ++x)
        v[std::size_t(x) * alto + y] = reinterpret_cast<const uint16_t*>(img.constScanLine(y))[x];
    return v;
  }
  TIFF* t = TIFFOpen(nombre.toLocal8Bit().constData(), "r");
  if (!t) return {};
  uint32_t w = 0, h = 0;
  uint16_t bits = 0, canales = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &canales);
  bool bien = int(w) == ancho && int(h) == alto && bits == 16 && canales == 1;
  std::vector<uint16_t> fila(w);
  for (uint32_t y = 0; bien && y < h; ++y) {
    // TIFFReadScanline returns 1 on success; bien stops both loops at the first failure.
    bien = TIFFReadScanline(t, fila.data(), y, 0) == 1;
    for (uint32_t x = 0; bien && x < w; ++x) v[std::size_t(x) * alto + y] = fila[x];
  }
  TIFFClose(t);
  return bien ? v : std::vector<uint16_t>{};
}

TEST(GuardarCorte16, EverySampleKeepsItsValueAndPlace) {
  // Values on both sides of the byte limit and at the top of the 16-bit range.
  const std::vector<uint16_t> v = {0, 1, 255, 256, 40000, 65535};
  for (const char* ext : {"raw", "png", "tif", "tiff"}) {
    SCOPED_TRACE(ext);
    QTemporaryDir dir;
    const QString nombre = dir.filePath(QString("o.") + ext);
    guardarCorte16(nombre, v.data(), 3, 2);
    EXPECT_EQ(leeCorte16(nombre, 3, 2), v);
    EXPECT_EQ(contenido(dir.path()), QStringList{QFileInfo(nombre).fileName()});
  }
}

class GuardarCortesPrueba : public ::testing::Test {
 protected:
  // Three 2 x 2 slices, each with its own greys through the window 100…355.
  void SetUp() override {
    // Through the window 100..355: 99 and 100 give 0, 228 gives 128, 355 and 356 give 255.
    cubo = cuboUShort(2, 2, {{100, 228, 355, 356}, {99, 100, 228, 355}, {228, 228, 228, 228}},
                      tamanos("1", "1", "1"));
    vista.setInferior(100);
    vista.setSuperior(355);
  }
  QTemporaryDir dir;
  std::unique_ptr<Cubo> cubo;
  EstadoVista vista;
};

TEST_F(GuardarCortesPrueba, EverySliceNumberedThroughTheWindow) {
  testing::internal::CaptureStdout();
  const auto fallos = guardarCortes(*cubo, vista, dir.filePath("a.png"));
  const std::string salida = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(fallos.empty());
  // a.png gives a_0001.png to a_0003.png, one per slice, numbered from 1.
  EXPECT_EQ(contenido(dir.path()), (QStringList{"a_0001.png", "a_0002.png", "a_0003.png"}));
  // One "Salvando" line per slice, with the path and a trailing space.
  EXPECT_EQ(salida, "Salvando " + dir.filePath("a_0001.png").toStdString() + " \n" + "Salvando " +
                        dir.filePath("a_0002.png").toStdString() + " \n" + "Salvando " +
                        dir.filePath("a_0003.png").toStdString() + " \n");

  const int esperado[3][4] = {{0, 128, 255, 255}, {0, 0, 128, 255}, {128, 128, 128, 128}};
  for (int k = 0; k < 3; ++k) {
    const QImage img(dir.filePath(QString::asprintf("a_%04d.png", k + 1)));
    ASSERT_EQ(img.size(), QSize(2, 2));
    // i / 2 is the column and i % 2 the row, following the column-major sample order.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gris(img, i / 2, i % 2), esperado[k][i]) << "corte " << k << " " << i;
  }
}

TEST_F(GuardarCortesPrueba, AFailedSliceDoesNotStopTheOthers) {
  QDir(dir.path()).mkdir("a_0002.png");  // a folder where the second picture goes
  testing::internal::CaptureStdout();
  const auto fallos = guardarCortes(*cubo, vista, dir.filePath("a.png"));
  testing::internal::GetCapturedStdout();
  // Only the second slice fails, and the first and third are still written.
  ASSERT_EQ(fallos.size(), 1u);
  EXPECT_EQ(fallos[0].ruta(), dir.filePath("a_0002.png").toStdString());
  EXPECT_TRUE(QFileInfo(dir.filePath("a_0001.png")).isFile());
  EXPECT_TRUE(QFileInfo(dir.filePath("a_0003.png")).isFile());
}

TEST_F(GuardarCortesPrueba, UnwritableFolderFailsEverySliceAndWritesNothing) {
  testing::internal::CaptureStdout();
  // The missing folder "no" makes all three slices fail.
  const auto fallos = guardarCortes(*cubo, vista, dir.filePath("no/a.tif"));
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(fallos.size(), 3u);
  EXPECT_EQ(fallos[2].ruta(), dir.filePath("no/a_0003.tif").toStdString());
  EXPECT_TRUE(contenido(dir.path()).isEmpty());
}

TEST_F(GuardarCortesPrueba, NameWithoutExtensionIsCutAllTheSame) {
  testing::internal::CaptureStdout();
  const auto fallos = guardarCortes(*cubo, vista, dir.filePath("cortes"));
  testing::internal::GetCapturedStdout();
  // …/co_0001.tes has no format the writer knows: each slice is reported.
  ASSERT_EQ(fallos.size(), 3u);
  // "cortes" loses four characters and takes ".tes": co_0001.tes.
  EXPECT_EQ(fallos[0].ruta(), dir.filePath("co_0001.tes").toStdString());
  EXPECT_TRUE(contenido(dir.path()).isEmpty());
}

// Notes every progress call as text.
class ObservadorNota : public ObservadorLectura {
 public:
  // Accumulates one entry per progress call, in order.
  std::string notas;
  // Records the range, and " cancelable" only when a cancel text is given.
  void progresoInicio(const QString&, const QString& cancelar, int minimo, int maximo) override {
    notas += "inicio " + std::to_string(minimo) + "-" + std::to_string(maximo) +
             (cancelar.isEmpty() ? "" : " cancelable") + ";";
  }
  void progresoValor(int valor) override { notas += std::to_string(valor) + ";"; }
  void progresoFin() override { notas += "fin"; }
};

TEST_F(GuardarCortesPrueba, ProgressGoesOneStepASliceFailuresIncluded) {
  QDir(dir.path()).mkdir("a_0002.png");
  ObservadorNota observador;
  testing::internal::CaptureStdout();
  const auto fallos = guardarCortes(*cubo, vista, dir.filePath("a.png"), observador);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(fallos.size(), 1u);
  // The range is 0 to 3 with no cancel text, one value per slice including the failed second one,
  // then the end.
  EXPECT_EQ(observador.notas, "inicio 0-3;1;2;3;fin");
}

}  // namespace
