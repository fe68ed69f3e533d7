// The window's save commands, driven through the scripted dialogs.
#include <cstdlib>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "../plugin/apoyo.h"
#include "analyze.h"
#include "analyze_prueba.h"
#include "guardado_imagenes.h"
#include "guion.h"
#include "observador.h"
#include "visualizador.h"

namespace {

// The 16-bit field at an offset of a little-endian header.
int campo16(const QByteArray& b, int offset) {
  // Two bytes are read little-endian and taken as signed: bytes 0x10 0x00 give 16, and 0xFF 0xFF
  // give -1.
  return static_cast<int16_t>(uint16_t(uint8_t(b[offset])) | uint16_t(uint8_t(b[offset + 1])) << 8);
}

// An empty array when the file cannot be opened, so size checks fail rather than read a missing
// file.
QByteArray bytes(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies slice k's samples as unsigned 16-bit values, so that two volumes can be compared with
// QCOMPARE.
std::vector<uint16_t> muestras(const Cubo& cubo, int k) {
  const Muestras<uint16_t> m = cubo.corte(k)->comoUShort();
  return std::vector<uint16_t>(m.begin(), m.end());
}

// The attribute is stored as text and parsed as a double.
double atributo(const Cubo& cubo, const char* clave) { return std::atof(cubo.atributosRef().at(clave).c_str()); }

}  // namespace

class PruebaGuardar : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CarpetaDePrueba> tmp_;
  std::shared_ptr<DialogosGuion> d_;

  QString ruta(const QString& nombre) const { return tmp_->filePath(nombre); }

  // A 4 x 3 volume of three slices, its pixel sizes all different so that an
  // exchange of two of them shows.
  std::unique_ptr<Visualizador> abre(int cortes = 3) {
    VolumenPrueba v = volumenNumerado(4, 3, cortes);
    v.pixelX = 0.5f;
    v.pixelY = 0.8f;
    v.pixelZ = 2.0f;
    // Queued for the file question the window asks while it is constructed.
    d_->ficheros.push_back({escribeAnalyze(tmp_->path(), "scan", v)});
    auto w = std::make_unique<Visualizador>(nullptr, opcionesPrueba(d_));
    d_->llamadas.clear();  // the filter's warning about the missing library
    return w;
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<CarpetaDePrueba>();
    QVERIFY(tmp_->isValid());
    d_ = std::make_shared<DialogosGuion>();
  }
  void cleanup() { tmp_.reset(); }

  // The test compares the file with the window's imagen(), so it checks the picture on display
  // after moving to the next slice, not a fixed one.
  void aPngIsThePictureOnDisplay() {
    auto w = abre();
    // A narrow window, so that the picture is not one grey.
    w->findChild<QSpinBox*>("spinSuperior")->setValue(111);
    w->findChild<QSpinBox*>("spinInferior")->setValue(100);
    w->avanzarImagen();
    d_->nombres.push_back(ruta("vista.png"));
    w->guardar();

    const auto* dialogo = d_->ultima("guardar");
    QVERIFY(dialogo);
    QCOMPARE(dialogo->titulo, QStringLiteral("Choose a file name"));
    // A single save proposes the current folder ".".
    QCOMPARE(dialogo->inicio, QStringLiteral("."));
    QCOMPARE(dialogo->filtro, QString::fromLatin1(kFiltroGuardar));
    // A PNG save never opens the data-type dialog.
    QCOMPARE(d_->cuenta("tipo"), 0);
    QCOMPARE(d_->cuenta("error"), 0);

    const QImage leida(ruta("vista.png"));
    QVERIFY(!leida.isNull());
    // Both sides are converted to RGB32, so the format the file was read back in does not matter.
    QCOMPARE(leida.convertToFormat(QImage::Format_RGB32), w->imagen().convertToFormat(QImage::Format_RGB32));
    QVERIFY(leida.pixel(0, 0) != leida.pixel(3, 2));
  }

  void cancellingSavesNothing() {
    auto w = abre();
    // No names are queued, so both save dialogs answer cancelled; only saving all prints "Error
    // Salvando".
    const QByteArray uno = capturaSalida([&] { w->guardar(); });
    const QByteArray todas = capturaSalida([&] { w->guardarTodas(); });
    QCOMPARE(todas, QByteArray("Error Salvando\n"));
    QVERIFY(!uno.contains("Error Salvando"));
    QCOMPARE(d_->cuenta("guardar"), 2);
    QCOMPARE(d_->cuenta("tipo"), 0);
    QCOMPARE(d_->cuenta("error"), 0);
    QCOMPARE(QDir(tmp_->path()).entryList(QDir::Files).size(), 2);  // scan.hdr, scan.img
  }

  void anHdrNameAsksTheTypeAndWritesAPairThatReadsBack() {
    auto w = abre();
    d_->nombres.push_back(ruta("copia.hdr"));
    // 's' answers the data-type dialog that an .hdr name opens.
    d_->tipos.push_back('s');
    w->guardar();
    QCOMPARE(d_->cuenta("tipo"), 1);
    QCOMPARE(d_->cuenta("error"), 0);
    // The chosen type is not left behind as a dataType attribute on the processed volume.
    QVERIFY(!w->cuboProcesado()->atributosRef().contains("dataType"));
    QVERIFY(!QFileInfo::exists(ruta("copia.png")));

    const std::unique_ptr<Cubo> leido = leerAnalyze({ruta("copia.hdr")}, observadorMudo());
    QVERIFY(leido);
    const Cubo& fuente = *w->cuboProcesado();
    QCOMPARE(leido->geometria()->ancho(), fuente.geometria()->ancho());
    QCOMPARE(leido->geometria()->alto(), fuente.geometria()->alto());
    QCOMPARE(leido->numCortes(), 3);
    // Each slice reads back sample for sample as it was saved.
    for (int k = 0; k < 3; ++k) QCOMPARE(muestras(*leido, k), muestras(fuente, k));
    // The pixel sizes come back as they were, not exchanged.
    QCOMPARE(atributo(*leido, "PixelDimx"), 0.5);
    QCOMPARE(atributo(*leido, "PixelDimy"), atributo(fuente, "PixelDimy"));
    QCOMPARE(float(atributo(*leido, "PixelDimy")), 0.8f);
    QCOMPARE(atributo(*leido, "ST"), 2.0);
  }

  void twoSavesInARowUseTheirOwnTypes() {
    auto w = abre();
    d_->nombres.push_back(ruta("bytes.hdr"));
    d_->nombres.push_back(ruta("reales.hdr"));
    // The queues are consumed in order: the first save gets bytes.hdr and 'c', the second gets
    // reales.hdr and 'f'.
    d_->tipos.push_back('c');
    d_->tipos.push_back('f');
    w->guardar();
    QVERIFY(!w->cuboProcesado()->atributosRef().contains("dataType"));
    w->guardar();
    QVERIFY(!w->cuboProcesado()->atributosRef().contains("dataType"));
    QCOMPARE(d_->cuenta("error"), 0);

    // 4 x 3 x 3 = 36 samples: 36 bytes at one byte each, 144 at four. In the Analyze header,
    // offset 70 is the data type (2 unsigned char, 16 float) and offset 72 the bits per pixel.
    const int n = 4 * 3 * 3;
    QCOMPARE(bytes(ruta("bytes.img")).size(), n);
    QCOMPARE(campo16(bytes(ruta("bytes.hdr")), 70), 2);
    QCOMPARE(bytes(ruta("reales.img")).size(), 4 * n);
    QCOMPARE(campo16(bytes(ruta("reales.hdr")), 70), 16);
    QCOMPARE(campo16(bytes(ruta("reales.hdr")), 72), 32);
  }

  // A header that cannot be created: the sample file written first is taken
  // away again, and the user hears of it once.
  void aFailedHdrLeavesNothingAndIsReported() {
    auto w = abre();
    // A folder with the header's name makes creating the header fail; no type is queued, so the
    // dialog answers the default 's'.
    QVERIFY(QDir(tmp_->path()).mkdir("fallo.hdr"));
    d_->nombres.push_back(ruta("fallo.hdr"));
    w->guardar();
    QCOMPARE(d_->cuenta("error"), 1);
    QVERIFY2(d_->ultima("error")->texto.contains(ruta("fallo.hdr")), qPrintable(d_->ultima("error")->texto));
    QVERIFY(!QFileInfo::exists(ruta("fallo.img")));
    QVERIFY(!w->cuboProcesado()->atributosRef().contains("dataType"));
  }

  void anUnwritableFolderIsReportedNamingTheFile_data() {
    QTest::addColumn<QString>("nombre");
    QTest::newRow("analyze") << "volumen.hdr";
    QTest::newRow("picture") << "vista.png";
  }
  void anUnwritableFolderIsReportedNamingTheFile() {
    QFETCH(QString, nombre);
    auto w = abre();
    // A file where a folder should be: no one, root included, can write below it.
    QFile bloqueo(ruta("no_carpeta"));
    QVERIFY(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    const QString elegido = ruta("no_carpeta/") + nombre;
    d_->nombres.push_back(elegido);
    w->guardar();
    QCOMPARE(d_->cuenta("error"), 1);
    QVERIFY2(d_->ultima("error")->texto.contains(elegido), qPrintable(d_->ultima("error")->texto));
    // Only the loaded pair and the blocking file are there; nothing was written.
    QCOMPARE(QDir(tmp_->path()).entryList(QDir::Files).size(), 3);  // scan pair, no_carpeta
  }

  void saveAllWritesEverySliceThroughTheCurrentWindow() {
    auto w = abre();
    // Window 100 to 215, which every saved slice must be drawn through.
    w->findChild<QSpinBox*>("spinSuperior")->setValue(215);
    w->findChild<QSpinBox*>("spinInferior")->setValue(100);
    d_->nombres.push_back(ruta("a.png"));
    const QByteArray salida = capturaSalida([&] { w->guardarTodas(); });

    const auto* dialogo = d_->ultima("guardar");
    QVERIFY(dialogo);
    QCOMPARE(dialogo->titulo, QStringLiteral("Choose a file name"));
    // The proposed name carries the first format's extension.
    QCOMPARE(dialogo->inicio, ruta("scan.png"));
    QCOMPARE(dialogo->filtro, QString::fromLatin1(kFiltroGuardarTodas));
    QCOMPARE(d_->cuenta("error"), 0);
    // Files are numbered from 1 with four digits, a_0001.png, and each save prints a progress
    // line.
    QVERIFY(salida.contains("Salvando " + ruta("a_0001.png").toLocal8Bit() + " \n"));

    for (int k = 0; k < 3; ++k) {
      const QString nombre = ruta(QString::asprintf("a_%04d.png", k + 1));
      const QImage leida(nombre);
      QVERIFY2(!leida.isNull(), qPrintable(nombre));
      // The expected picture is built from the same slice and the same window, 100 to 215.
      const QImage esperada = imagenCorte(w->cuboProcesado()->corte(k)->comoUShort(), 4, 3, 100, 215);
      QCOMPARE(leida.convertToFormat(QImage::Format_RGB32), esperada);
    }
    // Three slices give exactly three files.
    QVERIFY(!QFileInfo::exists(ruta("a_0004.png")));
  }

  void aFailingSliceIsReportedAtTheEndAndTheOthersWritten() {
    auto w = abre();
    // A folder named like the second slice's file makes only that slice fail.
    QVERIFY(QDir(tmp_->path()).mkdir("a_0002.png"));
    d_->nombres.push_back(ruta("a.png"));
    w->guardarTodas();
    // One scrollable list, one line a failed slice, not a box as tall as the list.
    QCOMPARE(d_->cuenta("error"), 0);
    QCOMPARE(d_->cuenta("lista"), 1);
    QVERIFY2(d_->ultima("lista")->texto.startsWith("1 of the 3 slices"), qPrintable(d_->ultima("lista")->texto));
    QCOMPARE(d_->ultimaLista.size(), 1);
    QVERIFY2(d_->ultimaLista[0].contains(ruta("a_0002.png")), qPrintable(d_->ultimaLista[0]));
    QVERIFY(!QImage(ruta("a_0001.png")).isNull());
    QVERIFY(!QImage(ruta("a_0003.png")).isNull());
  }

  // The data-type dialog hears what each type would change in the volume
  // shown: slice 2 holds 200 to 211, which UCHAR keeps, slice 3 300 to 311,
  // which it does not.
  void theTypeDialogIsToldWhatEachTypeWouldChange() {
    auto w = abre(4);
    // Index 3 is the fourth slice; its first sample is 300.
    QCOMPARE(muestras(*w->cuboProcesado(), 3)[0], uint16_t(300));
    d_->nombres.push_back(ruta("copia.hdr"));
    d_->tipos.push_back('u');
    w->guardar();
    QCOMPARE(d_->cuenta("tipo"), 1);
    // All 12 samples of that 4 x 3 slice (300 to 311) fall outside UCHAR, and none fall outside
    // SHORT or USHORT.
    QCOMPARE(d_->alteraciones.de('c'), std::size_t(12));
    QCOMPARE(d_->alteraciones.de('s'), std::size_t(0));
    QCOMPARE(d_->alteraciones.de('u'), std::size_t(0));
    QCOMPARE(d_->alteraciones.conserva(), 'u');
    QVERIFY(QFileInfo::exists(ruta("copia.img")));
  }

  void escapeInTheTypeDialogWritesNothing() {
    auto w = abre();
    d_->nombres.push_back(ruta("copia.hdr"));
    // Code 0 makes tipoDato return no type, so the save stops before any file is written.
    d_->tipos.push_back(DialogosGuion::kCancelaTipo);
    w->guardar();
    QCOMPARE(d_->cuenta("tipo"), 1);
    QCOMPARE(d_->cuenta("error"), 0);
    QVERIFY(!QFileInfo::exists(ruta("copia.hdr")));
    QVERIFY(!QFileInfo::exists(ruta("copia.img")));
    QVERIFY(!w->cuboProcesado()->atributosRef().contains("dataType"));
  }

  // A name typed without an extension takes the one of the file type chosen.
  void aNameWithoutExtensionTakesTheChosenType_data() {
    QTest::addColumn<bool>("todas");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QStringList>("escritos");
    QTest::newRow("save as BMP") << false << "Imagen BMP de Windows(*.bmp)" << QStringList{"vista.bmp"};
    // From a filter with two patterns, the first, .tiff, is taken.
    QTest::newRow("save as TIFF, first pattern") << false << "Imagen TIFF(*.tiff , *.tif" << QStringList{"vista.tiff"};
    // Analyze writes a pair, header and samples.
    QTest::newRow("save as Analyze") << false << "Imagen Analyze (*.hdr)" << QStringList{"vista.hdr", "vista.img"};
    // Saving all appends the slice number before the chosen extension, one file per slice.
    QTest::newRow("save all as TIFF") << true << "Imagen TIFF(*.tif)"
                                      << QStringList{"vista_0001.tif", "vista_0002.tif", "vista_0003.tif"};
  }
  void aNameWithoutExtensionTakesTheChosenType() {
    QFETCH(bool, todas);
    QFETCH(QString, filtro);
    QFETCH(QStringList, escritos);
    auto w = abre();
    d_->nombres.push_back(ruta("vista"));
    d_->filtrosElegidos.push_back(filtro);
    // The output of saving all is captured so that it does not reach the test log.
    capturaSalida([&] { todas ? w->guardarTodas() : w->guardar(); });
    QCOMPARE(d_->cuenta("error"), 0);
    QCOMPARE(d_->cuenta("lista"), 0);
    QStringList hay = QDir(tmp_->path()).entryList({"vista*"}, QDir::Files);
    QCOMPARE(hay, escritos);
  }
};

QTEST_MAIN(PruebaGuardar)
#include "guardar_test.moc"
