// The viewer opening DICOM series: as chosen files and as a folder.
#include <memory>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "dicom_prueba.h"
#include "guion.h"
#include "visualizador.h"

namespace {

// Slices k = 1, 2 of 2 x 3 samples, signed: -1000 + k, then 10 k ... .
QStringList escribeSerie(const QString& carpeta) {
  // mkpath creates the folder and any missing parents.
  QDir().mkpath(carpeta);
  QStringList rutas;
  // The slices are written and returned in the order 2, then 1, so that a loader keeping the given
  // order would get them the wrong way round.
  for (int k : {2, 1}) {
    ImagenDicom im;
    im.representacion = 1;
    // Slice 1 holds -999, 10, 20, 30, 40, 50 and slice 2 holds -998, 20, 20, 30, 40, 50; the
    // series minimum is -999 and the maximum is 50.
    im.pixeles = {-1000 + k, 10 * k, 20, 30, 40, 50};
    im.instancia = std::to_string(k);
    // Positions 2.5 and 5.0 are 2.5 apart, which the tests expect as the slice width and the z
    // pixel size.
    im.posicion = std::to_string(2.5 * k);
    // A DICOM multi-valued string, with the row and column spacing separated by a backslash.
    im.espaciadoPixel = "0.703125\\0.703125";
    im.modalidad = "CT";
    const QString r = carpeta + QStringLiteral("/img%1.dcm").arg(k);
    escribeDicom(r.toStdString(), im);
    rutas << r;
  }
  return rutas;
}

}  // namespace

class PruebaDicomVisor : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CarpetaDePrueba> tmp_;
  std::shared_ptr<DialogosGuion> d_;

 private slots:
  // Runs before each test: a fresh temporary folder becomes the working directory, and the script
  // starts with empty queues.
  void init() {
    tmp_ = std::make_unique<CarpetaDePrueba>();
    QVERIFY(tmp_->isValid());
    d_ = std::make_shared<DialogosGuion>();
  }
  // Destroying the folder object restores the previous working directory.
  void cleanup() { tmp_.reset(); }

  void chosenFilesOpenInInstanceOrderWithTheReadersWindow() {
    const QStringList rutas = escribeSerie(tmp_->filePath("serie"));
    // The queued file list answers the window's file question during construction; an empty queue
    // would mean cancelled.
    d_->ficheros.push_back(rutas);
    Visualizador w(nullptr, opcionesPrueba(d_));
    QCOMPARE(d_->cuenta("error"), 0);
    const Cubo* v = w.cuboOriginal();
    QVERIFY(v);
    QCOMPARE(v->numCortes(), 2);
    // Slice 0 holds instance 1 (-999) even though img2 came first in the list, so the slices were
    // ordered by instance number.
    QCOMPARE(v->corte(0)->comoInt()[0], -999);
    QCOMPARE(v->corte(1)->comoInt()[0], -998);
    QCOMPARE(w.modalidad(), std::string("CT"));
    QVERIFY(v->textoCabecera().startsWith(QStringLiteral("Ancho del Corte: 2.5\nNumero de Cortes: 2\n")));
    // The lowest minimum and the highest maximum, read as the signed samples
    // they are.
    QVERIFY(w.modelo().conSigno());
    // The spin boxes start at the series minimum and maximum, -999 and 50, read as signed samples.
    QCOMPARE(w.findChild<QSpinBox*>("spinInferior")->value(), -999);
    QCOMPARE(w.findChild<QSpinBox*>("spinSuperior")->value(), 50);
    QCOMPARE(w.vista().tamanoPixel()->x(), 0.703125f);
    QCOMPARE(w.vista().tamanoPixel()->z(), 2.5f);
  }

  void aFolderOpensAsUnsignedSlicesWithTheFullWindow() {
    // A first series opens at construction so that a window exists before the folder is opened.
    d_->ficheros.push_back(escribeSerie(tmp_->filePath("primera")));
    Visualizador w(nullptr, opcionesPrueba(d_));
    escribeSerie(tmp_->filePath("serie"));
    d_->carpetas.push_back(tmp_->filePath("serie"));
    w.abrirCarpeta();
    QCOMPARE(d_->cuenta("error"), 0);
    QCOMPARE(d_->cuenta("formatos"), 0);
    // The folder's files are listed by name, img1 before img2.
    QCOMPARE(w.ficheros(), QStringList({tmp_->filePath("serie/img1.dcm"), tmp_->filePath("serie/img2.dcm")}));
    const Cubo* v = w.cuboOriginal();
    QVERIFY(v);
    QVERIFY(dynamic_cast<const CorteUnsignedShort*>(v->corte(0)));
    // Opened as a folder, the slices are unsigned, offset by 32768: -999 becomes 31769.
    QCOMPARE(v->corte(0)->comoInt()[0], 32768 - 999);
    QCOMPARE(v->corte(1)->comoInt()[0], 32768 - 998);
    QVERIFY(v->textoCabecera().startsWith(QStringLiteral("Ancho del Corte: 2.5\n")));
    // The spin boxes cover the full unsigned range, 0 to 65535.
    QCOMPARE(w.findChild<QSpinBox*>("spinInferior")->value(), 0);
    QCOMPARE(w.findChild<QSpinBox*>("spinSuperior")->value(), 65535);
  }

  // A CT series in HU: air dark and read as -1000, the file's own window.
  void aCtSeriesShowsAirDarkWithTheFilesWindow_data() {
    QTest::addColumn<bool>("conVentana");
    QTest::addColumn<int>("inferior");
    QTest::addColumn<int>("superior");
    // The first center/width pair is used: 40 - 400/2 = -160 and 40 + 400/2 - 1 = 239, 400 values.
    // Without one, the data range -1000 to 1195 applies.
    QTest::newRow("Window Center/Width 40/400") << true << -160 << 239;
    QTest::newRow("no window: the data range") << false << -1000 << 1195;
  }
  void aCtSeriesShowsAirDarkWithTheFilesWindow() {
    QFETCH(bool, conVentana);
    QFETCH(int, inferior);
    QFETCH(int, superior);
    QStringList rutas;
    for (int k : {1, 2}) {
      ImagenDicom im;
      im.filas = 3;
      im.columnas = 4;
      im.representacion = 1;
      // Three rows of four: row 0 is air at -1000, row 2 starts with 1195, which is at or above
      // the upper bound in both rows of data and so shows white.
      im.pixeles = {-1000, -1000, -1000, -1000, 40, 60, 80, 100, 1195, 0, -50, 30};
      im.instancia = std::to_string(k);
      im.espaciadoPixel = "0.5\\0.5";
      im.modalidad = "CT";
      const QString r = tmp_->filePath(QStringLiteral("ct%1.dcm").arg(k));
      QVERIFY(escribeDicom(r.toStdString(), im));
      if (conVentana) {
        DcmFileFormat ff;
        QVERIFY(ff.loadFile(r.toStdString().c_str()).good());
        // Two values each, separated by a backslash; the expected bounds show that only the first
        // pair, 40/400, is applied.
        ff.getDataset()->putAndInsertString(DCM_WindowCenter, "40\\50");
        ff.getDataset()->putAndInsertString(DCM_WindowWidth, "400\\500");
        QVERIFY(ff.saveFile(r.toStdString().c_str()).good());
      }
      rutas << r;
    }
    d_->ficheros.push_back(rutas);
    Visualizador w(nullptr, opcionesPrueba(d_));
    w.show();
    // The window must be exposed before the image and the label's fit have their geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.findChild<QSpinBox*>("spinInferior")->minimum(), -32768);
    QCOMPARE(w.findChild<QSpinBox*>("spinInferior")->value(), inferior);
    QCOMPARE(w.findChild<QSpinBox*>("spinSuperior")->value(), superior);
    // The first row (x = 0…3, y = 0) is air.
    QCOMPARE(w.imagen().pixel(2, 0), qRgb(0, 0, 0));
    QCOMPARE(w.imagen().pixel(0, 2), qRgb(255, 255, 255));
    const auto* etiqueta = w.findChild<EtiquetaImagen*>("etiquetaImagen");
    const Encaje e = etiqueta->encaje();
    // Image point (2.5, 0.5) is the center of pixel x = 2, y = 0. It is scaled by the fit and
    // shifted by its offset, then mapped into window coordinates for the click.
    const QPoint aire = etiqueta->mapTo(&w, QPointF(e.x + 2.5 * e.escala, e.y + 0.5 * e.escala).toPoint());
    QTest::mouseClick(&w, Qt::LeftButton, {}, aire);
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Slice=1    x=2   y=0          HU=-1000"));
    QVERIFY(w.findChild<QLabel*>("etiquetaLectura")->text().endsWith("HU=-1000"));
    // What the filter and the saves get stays the stored samples.
    QCOMPARE(int(w.cuboProcesado()->corte(0)->comoUShort()[0]), 64536);
  }

  void aFolderOnTheCommandLineOpensIt() {
    escribeSerie(tmp_->filePath("serie"));
    OpcionesVisualizador o = opcionesPrueba(d_);
    // With a starting folder, the window asks neither for files nor for a folder, and takes its
    // title from the folder's name.
    o.carpetaInicial = tmp_->filePath("serie");
    Visualizador w(nullptr, o);
    QCOMPARE(d_->cuenta("ficheros"), 0);
    QCOMPARE(d_->cuenta("carpeta"), 0);
    QVERIFY(w.cuboOriginal());
    QCOMPARE(w.cuboOriginal()->numCortes(), 2);
    QCOMPARE(w.windowTitle(), QStringLiteral("serie - Original Image"));
  }

  void aDroppedFolderOpensAsAFolder() {
    d_->ficheros.push_back(escribeSerie(tmp_->filePath("primera")));
    Visualizador w(nullptr, opcionesPrueba(d_));
    escribeSerie(tmp_->filePath("otra"));
    QMimeData datos;
    datos.setUrls({QUrl::fromLocalFile(tmp_->filePath("otra"))});
    // The drag must be accepted on entry, or no drop would follow.
    QDragEnterEvent entra(QPoint(10, 10), Qt::CopyAction, &datos, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &entra);
    QVERIFY(entra.isAccepted());
    QDropEvent suelta(QPointF(10, 10), Qt::CopyAction, &datos, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &suelta);
    QCOMPARE(d_->cuenta("error"), 0);
    QCOMPARE(w.ficheros(), QStringList({tmp_->filePath("otra/img1.dcm"), tmp_->filePath("otra/img2.dcm")}));
    // A dropped folder opens as a folder, so its slices are unsigned like those from abrirCarpeta.
    QVERIFY(dynamic_cast<const CorteUnsignedShort*>(w.cuboOriginal()->corte(0)));
    QCOMPARE(w.windowTitle(), QStringLiteral("otra - Original Image"));
  }

  void aFolderWithoutImagesAsksForFilesAgain() {
    d_->ficheros.push_back(escribeSerie(tmp_->filePath("primera")));
    Visualizador w(nullptr, opcionesPrueba(d_));
    QDir().mkpath(tmp_->filePath("vacia"));
    QFile f(tmp_->filePath("vacia/a.dcm"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 300 zero bytes with a .dcm name, so the folder has a file but no readable image.
    f.write(QByteArray(300, '\0'));
    f.close();
    d_->carpetas.push_back(tmp_->filePath("vacia"));
    int estado = -1;
    // The file question finds the queue empty, counts as cancelled, and the window's end call
    // throws SalidaProceso; estado stays -1 if nothing is thrown.
    try {
      w.abrirCarpeta();  // the error, then the file choice, which the script cancels
    } catch (const SalidaProceso& s) {
      estado = s.estado;
    }
    QCOMPARE(estado, 0);
    QCOMPARE(d_->cuenta("error"), 1);
    // The error text is printed on failure; it must name the file that could not be read.
    QVERIFY2(d_->ultima("error")->texto.contains("a.dcm"), qPrintable(d_->ultima("error")->texto));
  }
};

QTEST_MAIN(PruebaDicomVisor)
#include "dicom_visor_test.moc"
