// Pictures of the window on a real X display, for looking at by eye:
//   xvfb-run -s "-screen 0 1366x768x24" build/tests/viewer/osmavu_captura OUT_DIR CT_FILE
// writes OUT_DIR/serie.png (a CT series made here, in HU with its own Window
// Center/Width, the pointer on air), OUT_DIR/ct.png (the real CT slice, the
// pointer on its darkest pixel),
// OUT_DIR/ajuste.png ("Adjust to Window", a click read out), OUT_DIR/dialogo.png
// (the open dialog with its filter list unfolded) and OUT_DIR/soltar.png (a
// file dropped on the window), and prints what each read out. The scripted
// dialogs answer the questions, so that no modal box waits for a hand.
#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include "analyze_prueba.h"
#include "dicom_prueba.h"
#include "guion.h"
#include "visualizador.h"

namespace {

void guarda(const QString& ruta) {
  QTest::qWait(300);
  QGuiApplication::primaryScreen()->grabWindow(0).save(ruta);
  std::printf("%s\n", qPrintable(ruta));
}

// Window coordinates of the centre of picture pixel (x, y).
QPoint enVentana(const Visualizador& w, int x, int y) {
  const auto* etiqueta = w.findChild<EtiquetaImagen*>("etiquetaImagen");
  const Encaje e = etiqueta->encaje();
  const QPointF p = etiqueta->mapTo(&w, QPointF(e.x + (x + 0.5) * e.escala, e.y + (y + 0.5) * e.escala));
  return QPoint(int(p.x()), int(p.y()));
}

void pasa(Visualizador& w, QPoint p) {
  QCursor::setPos(w.mapToGlobal(p));
  QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w.mapToGlobal(p)), Qt::NoButton, Qt::NoButton, {});
  QApplication::sendEvent(&w, &e);
}

// The darkest pixel of the picture on display: air in a CT slice.
QPoint masOscuro(const Visualizador& w) {
  const Imagen16& b = w.buffer();
  QPoint mejor;
  int minimo = 1 << 20;
  for (int x = 0; x < b.ancho; ++x)
    for (int y = 0; y < b.alto; ++y) {
      const int v = w.modelo().valorMostrado(b.muestras[std::size_t(x) * std::size_t(b.alto) + std::size_t(y)]);
      if (v < minimo) {
        minimo = v;
        mejor = QPoint(x, y);
      }
    }
  return mejor;
}

OpcionesVisualizador opciones(std::shared_ptr<DialogosGuion> d) {
  OpcionesVisualizador o = opcionesPrueba(std::move(d));
  o.terminar = [](int estado) { std::exit(estado); };
  return o;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR CT_FILE\n", argv[0]);
    return 2;
  }
  const QString salida = QString::fromLocal8Bit(argv[1]);
  const QString ct = QString::fromLocal8Bit(argv[2]);
  auto d = std::make_shared<DialogosGuion>();
  QTemporaryDir tmp;

  {  // A CT series in HU: a body of soft tissue (40) with a bone ring (700) in
     // air (-1000), Window Center/Width 40/400 as a scanner writes them.
    QStringList serie;
    for (int k = 1; k <= 3; ++k) {
      ImagenDicom im;
      im.filas = im.columnas = 256;
      im.representacion = 1;
      im.modalidad = "CT";
      im.instancia = std::to_string(k);
      im.espaciadoPixel = "0.7\\0.7";
      im.pixeles.clear();
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
          const double r = std::hypot(x - 128.0, (y - 128.0) * 1.4);
          im.pixeles.push_back(r > 110 ? -1000 : (r > 40 + 4 * k && r < 52 + 4 * k) ? 700 : 40);
        }
      const QString ruta = tmp.filePath(QStringLiteral("ct%1.dcm").arg(k));
      escribeDicom(ruta.toStdString(), im);
      DcmFileFormat ff;
      ff.loadFile(ruta.toStdString().c_str());
      ff.loadAllDataIntoMemory();  // it is written back over itself
      ff.getDataset()->putAndInsertString(DCM_WindowCenter, "40");
      ff.getDataset()->putAndInsertString(DCM_WindowWidth, "400");
      ff.saveFile(ruta.toStdString().c_str());
      serie << ruta;
    }
    d->ficheros.push_back(serie);
    Visualizador w(nullptr, opciones(d));
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return 1;
    w.avanzarImagen();
    pasa(w, enVentana(w, 8, 8));
    std::printf("serie: window %d..%d, pixel (8, 8) on display %s, read-out \"%s\", slice %s\n",
                w.vista().inferior(), w.vista().superior(), qPrintable(QColor(w.imagen().pixel(8, 8)).name()),
                qPrintable(w.findChild<QLabel*>("etiquetaLectura")->text()),
                qPrintable(w.findChild<QLabel*>("etiquetaCorte")->text()));
    guarda(salida + "/serie.png");
  }

  {  // A real CT slice: air dark, the pointer over its darkest pixel.
    d->ficheros.push_back({ct});
    Visualizador w(nullptr, opciones(d));
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return 1;
    const QPoint aire = masOscuro(w);
    pasa(w, enVentana(w, aire.x(), aire.y()));
    std::printf("ct: window %d..%d, pixel (%d, %d) on display %s, read-out \"%s\"\n", w.vista().inferior(),
                w.vista().superior(), aire.x(), aire.y(),
                qPrintable(QColor(w.imagen().pixel(aire)).name()),
                qPrintable(w.findChild<QLabel*>("etiquetaLectura")->text()));
    guarda(salida + "/ct.png");

    // Adjust to Window on a window of other proportions, a click read out.
    w.resize(900, 500);
    w.findChild<QAction*>("accionAjustar")->trigger();
    QTest::qWait(100);
    QTest::mouseClick(&w, Qt::LeftButton, {}, enVentana(w, 100, 30));
    std::printf("ajuste: clicked pixel (100, 30), status bar \"%s\"\n", qPrintable(w.statusBar()->currentMessage()));
    guarda(salida + "/ajuste.png");
  }

  {  // The open dialog with its list of formats unfolded.
    QFileDialog dialogo(nullptr, QStringLiteral("Select File"), QStringLiteral("."), Visualizador::filtroAbrir());
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFiles);
    dialogo.resize(800, 500);
    dialogo.show();
    if (!QTest::qWaitForWindowExposed(&dialogo)) return 1;
    const QList<QComboBox*> combos = dialogo.findChildren<QComboBox*>("fileTypeCombo");
    if (!combos.isEmpty()) combos.first()->showPopup();
    guarda(salida + "/dialogo.png");
    dialogo.reject();
  }

  {  // A file dropped on a window showing another volume.
    VolumenPrueba v = volumenNumerado(64, 48, 1);
    d->ficheros.push_back({escribeAnalyze(tmp.path(), "otro", v)});
    Visualizador w(nullptr, opciones(d));
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return 1;
    std::printf("soltar: before \"%s\"\n", qPrintable(w.windowTitle()));
    QMimeData datos;
    datos.setUrls({QUrl::fromLocalFile(ct)});
    QDragEnterEvent entra(QPoint(50, 150), Qt::CopyAction, &datos, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &entra);
    QDropEvent suelta(QPointF(50, 150), Qt::CopyAction, &datos, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &suelta);
    std::printf("soltar: after \"%s\", %d x %d\n", qPrintable(w.windowTitle()), w.imagen().width(),
                w.imagen().height());
    guarda(salida + "/soltar.png");
  }
  return 0;
}
