// The pointer on the window: the crosshair read-out, the manual edge points
// and the hidden measuring tools, with the mouse events the window gets.
#include <memory>

#include <QApplication>
#include <QtMath>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPluginLoader>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "../plugin/apoyo.h"
#include "analyze_prueba.h"
#include "guion.h"
#include "visualizador.h"

using Modo = Dialogos::Modo;

namespace {

// The exact text the continue dialog gets on a right click with fewer than five manual points.
const char* const kTextoPocosPuntos =
    "<p>Select, at least <b>5 points</b> on the edge of the vessel, by clicking the <b>left</b> "
    "mouse button. Then, click on the <b>right</b> button to continue.</p>";

// The colour of the crosshair and the point marks; rojos counts only pixels of exactly this value.
const QRgb kRojo = qRgb(255, 0, 0);

// Where the centre of picture pixel (x, y) lies in window coordinates, from
// where the label draws the picture (zoom and scroll bars included).
QPoint enVentana(const Visualizador& w, int x, int y) {
  // The label's Encaje holds the picture's offset and scale inside it. Pixel (x,y) spans e.x +
  // x*escala to e.x + (x+1)*escala, so adding 0.5 aims at its centre and away from borders where
  // rounding could pick a neighbour. For example, at scale 2 with offset (0,100), pixel (3,4)
  // centres at label point (7,109).
  const auto* etiqueta = w.findChild<EtiquetaImagen*>("etiquetaImagen");
  const Encaje e = etiqueta->encaje();
  const QPointF p = etiqueta->mapTo(&w, QPointF(e.x + (x + 0.5) * e.escala, e.y + (y + 0.5) * e.escala));
  // qFloor gives the screen pixel that contains the point for negative coordinates too, where a
  // cast would round toward zero.
  return QPoint(qFloor(p.x()), qFloor(p.y()));
}

void clic(Visualizador& w, int x, int y, Qt::MouseButton boton = Qt::LeftButton) {
  // The event goes to the window rather than the label, which lets clicks through to it.
  QTest::mouseClick(&w, boton, {}, enVentana(w, x, y));
}

// A move with these buttons held, as the window gets it while dragging.
void mueve(Visualizador& w, int x, int y, Qt::MouseButtons botones) {
  const QPoint p = enVentana(w, x, y);
  // A move carries no button of its own, so the button is NoButton and the held set goes in
  // buttons().
  QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w.mapToGlobal(p)), Qt::NoButton, botones, {});
  QApplication::sendEvent(&w, &e);
}

QImage enEtiqueta(const Visualizador& w) {
  // This is what the label shows, marks included, unlike w->imagen(); both are converted to RGB32
  // so they compare pixel by pixel.
  return w.findChild<QLabel*>("etiquetaImagen")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

QString mensaje(const Visualizador& w) { return w.statusBar()->currentMessage(); }

int rojos(const QImage& im) {
  int n = 0;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) n += im.pixel(x, y) == kRojo;
  return n;
}

}  // namespace

class PruebaRaton : public QObject {
  Q_OBJECT

 private:
  // A fresh temporary folder for each test, created in init and removed in cleanup.
  std::unique_ptr<CarpetaDePrueba> tmp_;
  // Scripted answers to the window's dialogs, pushed before the action that opens them; cuenta and
  // ultima report which dialogs were shown and with what.
  std::shared_ptr<DialogosGuion> d_;

  // A shown window on a volume whose sample at column x, row y of slice k is
  // 100 k + x * filas + y; the filter is never found.
  std::unique_ptr<Visualizador> abre(int columnas = 40, int filas = 30, const std::string& unidades = {}) {
    // Three slices, indices 0 to 2; each value tells where it was read, as in 200 + 10 x 30 + 20 =
    // 520.
    VolumenPrueba v = volumenNumerado(columnas, filas, 3);
    v.unidades = unidades;
    d_->ficheros.push_back({escribeAnalyze(tmp_->path(), "scan", v)});
    auto w = std::make_unique<Visualizador>(nullptr, opcionesPrueba(d_));
    w->show();
    // Returns null if the window is never exposed; callers check with QVERIFY(w).
    if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
    return w;
  }

  // The window in manual mode, its filter the stand-in library that notes
  // the points it is handed.
  std::unique_ptr<Visualizador> abreManual(QObject** raiz) {
    // Empty files whose paths answer the first file dialog; the scan answers the second.
    QFile(tmp_->filePath("a.tif")).open(QIODevice::WriteOnly);
    QFile(tmp_->filePath("b.png")).open(QIODevice::WriteOnly);
    const QString scan = escribeAnalyze(tmp_->path(), "scan", volumenNumerado(40, 30, 3));
    d_->avisos.push_back(true);
    d_->modos.push_back(Modo::manual);
    d_->ficheros.push_back({tmp_->filePath("a.tif"), tmp_->filePath("b.png")});
    d_->ficheros.push_back({scan});
    OpcionesVisualizador o = opcionesPrueba(d_);
    o.rutaPlugin = QStringLiteral(FILTRO_PRUEBA);
    *raiz = QPluginLoader(o.rutaPlugin).instance();
    if (*raiz) (*raiz)->setProperty("orden", QString());
    auto w = std::make_unique<Visualizador>(nullptr, o);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
    // Set after opening, so anything written there by the run at start is replaced by "no run";
    // any other value later means points were handed over.
    if (*raiz) (*raiz)->setProperty("vistoPuntos", QStringLiteral("no run"));
    return w;
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<CarpetaDePrueba>();
    QVERIFY(tmp_->isValid());
    d_ = std::make_shared<DialogosGuion>();
  }
  // Only the folder is removed here; d_ is replaced in the next init.
  void cleanup() { tmp_.reset(); }

  // ---- crosshair and read-out ----

  void aClickReadsOutThePixel_data() {
    QTest::addColumn<QString>("unidades");
    QTest::addColumn<QString>("esperado");
    // Both rows read slice 2 at (10,20), which holds 200 + 10 x 30 + 20 = 520; only the label
    // differs with the units.
    QTest::newRow("CT") << "HU" << "Slice=3    x=10   y=20          HU=520";
    QTest::newRow("other") << "" << "Slice=3    x=10   y=20          Gray Level=520";
  }
  void aClickReadsOutThePixel() {
    QFETCH(QString, unidades);
    QFETCH(QString, esperado);
    auto w = abre(40, 30, unidades.toStdString());
    QVERIFY(w);
    // Two steps from slice 0 reach index 2, shown as Slice=3.
    w->avanzarImagen();
    w->avanzarImagen();
    QCOMPARE(w->cuboProcesado()->corteActual(), 2);

    clic(*w, 10, 20);
    QCOMPARE(mensaje(*w), esperado);  // 200 + 10 * 30 + 20
    QCOMPARE(w->vista().punto()->x, 10);
    QCOMPARE(w->vista().punto()->y, 20);
    const QImage mostrada = enEtiqueta(*w);
    // The pixmap is picture-sized, so these four pixels are the ends of the crosshair's column and
    // row.
    QCOMPARE(mostrada.pixel(10, 0), kRojo);
    QCOMPARE(mostrada.pixel(10, 29), kRojo);
    QCOMPARE(mostrada.pixel(0, 20), kRojo);
    QCOMPARE(mostrada.pixel(39, 20), kRojo);
    // A column of 30 and a row of 40 share one pixel, giving 69 red pixels.
    QCOMPARE(rojos(mostrada), 40 + 30 - 1);
    // The picture itself keeps no mark.
    QCOMPARE(rojos(w->imagen().convertToFormat(QImage::Format_RGB32)), 0);
  }

  // Column 0 and row 0 are pixels; what lies beyond the picture is not.
  void aClickOnTheBorderReadsNothing_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // One pixel beyond each side: the point is still stored, but the read-out and the picture stay
    // as they were.
    QTest::newRow("x = -1") << -1 << 10;
    QTest::newRow("y = -1") << 10 << -1;
    QTest::newRow("x = width") << 40 << 10;
    QTest::newRow("y = height") << 10 << 30;
  }
  void aClickOnTheBorderReadsNothing() {
    QFETCH(int, x);
    QFETCH(int, y);
    auto w = abre();
    QVERIFY(w);
    const QString antes = mensaje(*w);
    clic(*w, x, y);
    QCOMPARE(mensaje(*w), antes);
    QCOMPARE(w->vista().punto()->x, x);
    QCOMPARE(w->vista().punto()->y, y);
    // With no crosshair drawn, the label shows the bare picture.
    QCOMPARE(enEtiqueta(*w), w->imagen().convertToFormat(QImage::Format_RGB32));
  }

  void aRightClickRemovesTheCrosshair() {
    auto w = abre();
    QVERIFY(w);
    clic(*w, 10, 20);
    QVERIFY(rojos(enEtiqueta(*w)) > 0);
    // The read-out keeps the left click's value: on slice 0, (10,20) holds 10 x 30 + 20 = 320.
    clic(*w, 5, 5, Qt::RightButton);
    QCOMPARE(rojos(enEtiqueta(*w)), 0);
    QCOMPARE(mensaje(*w), QStringLiteral("Slice=1    x=10   y=20          Gray Level=320"));
  }

  // A click outside after the slice changed must not bring the old slice's
  // marked picture back.
  void aClickOutsideAfterASliceChangeShowsTheCurrentSlice() {
    auto w = abre();
    QVERIFY(w);
    // With the upper limit at 400, slices 0 and 1 look different on screen, so showing the old
    // slice would fail the comparison below.
    w->findChild<QSpinBox*>("spinSuperior")->setValue(400);
    clic(*w, 10, 20);
    w->avanzarImagen();
    // x = -1 is off the picture, so no crosshair is drawn and the label must show the current
    // slice.
    clic(*w, -1, 5);
    QCOMPARE(enEtiqueta(*w), w->imagen().convertToFormat(QImage::Format_RGB32));
  }

  void draggingMovesTheCrosshair() {
    auto w = abre();
    QVERIFY(w);
    QTest::mousePress(w.get(), Qt::LeftButton, {}, enVentana(*w, 10, 20));
    mueve(*w, 12, 7, Qt::LeftButton);
    // On slice 0, (12,7) holds 12 x 30 + 7 = 367.
    QCOMPARE(mensaje(*w), QStringLiteral("Slice=1    x=12   y=7          Gray Level=367"));
    QCOMPARE(w->vista().punto()->x, 12);
    QCOMPARE(w->vista().punto()->y, 7);
    QImage mostrada = enEtiqueta(*w);
    QCOMPARE(mostrada.pixel(0, 7), kRojo);
    QCOMPARE(mostrada.pixel(12, 0), kRojo);
    QVERIFY(mostrada.pixel(10, 0) != kRojo);
    QCOMPARE(rojos(mostrada), 40 + 30 - 1);

    // Off the left edge: nothing at all changes.
    mueve(*w, -1, 9, Qt::LeftButton);
    // Unlike a click off the picture, a drag off it does not even store the point.
    QCOMPARE(w->vista().punto()->x, 12);
    QCOMPARE(enEtiqueta(*w), mostrada);

    // Another button held: the marks go, the read-out and the point stay.
    mueve(*w, 20, 9, Qt::RightButton);
    QCOMPARE(rojos(enEtiqueta(*w)), 0);
    QCOMPARE(w->vista().punto()->x, 12);
    QCOMPARE(mensaje(*w), QStringLiteral("Slice=1    x=12   y=7          Gray Level=367"));
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, enVentana(*w, 20, 9));
  }

  void theScrollBarsAndTheZoomEnterThePosition() {
    // 1500 columns is wide enough at zoom 1 to need a horizontal scroll bar.
    auto w = abre(1500, 30);
    QVERIFY(w);
    // At zoom 1 a viewport pixel is a picture pixel offset by the scroll.
    w->normalSize();
    // Lets the layout settle so the scroll bar has its range before it is read.
    QApplication::processEvents();
    auto* area = w->findChild<QScrollArea*>("areaScroll");
    auto* barra = area->horizontalScrollBar();
    QVERIFY(barra->maximum() > 300);
    barra->setValue(300);
    auto enVisor = [&](int x, int y) { return area->viewport()->mapTo(w.get(), QPoint(x, y)); };
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, enVisor(10, 20));
    // Scrolled by 300, viewport x 10 is picture column 310.
    QCOMPARE(w->vista().punto()->x, 310);
    QCOMPARE(w->vista().punto()->y, 20);

    barra->setValue(0);
    w->zoomIn();  // 1.25
    // The centre of the screen pixel under the tip: 25.5 / 1.25 and 24.5 / 1.25.
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, enVisor(25, 24));
    QCOMPARE(w->vista().punto()->x, 20);  // 20.4
    QCOMPARE(w->vista().punto()->y, 19);  // 19.6
    QCOMPARE(mensaje(*w), QStringLiteral("Slice=1    x=20   y=19          Gray Level=619"));
  }

  // The label ignores the click, so the window gets it, as it does on screen.
  void aClickOnThePictureReachesTheWindow() {
    auto w = abre();
    QVERIFY(w);
    QTest::mouseClick(w->findChild<QLabel*>("etiquetaImagen"), Qt::LeftButton, {}, QPoint(10, 20));
    QVERIFY2(mensaje(*w).startsWith(QStringLiteral("Slice=1    x=")), qPrintable(mensaje(*w)));
    QVERIFY(rojos(enEtiqueta(*w)) > 0);
  }

  // ---- manual edge points ----

  void fewerThanFivePointsAskToContinueAndStay() {
    QObject* raiz = nullptr;
    auto w = abreManual(&raiz);
    QVERIFY(w);
    QVERIFY(raiz);
    // The manual mode answer shows up as opening mode "m".
    QCOMPARE(w->modoApertura(), std::string("m"));
    const int puntos[4][2] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    for (const auto& p : puntos) clic(*w, p[0], p[1]);
    QCOMPARE(w->puntosManuales().cuantos(), 4);
    // Squares, no crosshair: 4 x 4 at each point.
    const QImage mostrada = enEtiqueta(*w);
    // Four points, 16 red pixels each, with no overlap because the points are 10 apart.
    QCOMPARE(rojos(mostrada), 4 * 16);
    QCOMPARE(mostrada.pixel(8, 8), kRojo);
    QCOMPARE(mostrada.pixel(11, 11), kRojo);
    QVERIFY(mostrada.pixel(12, 12) != kRojo);
    // The start's filter run has turned slice 1 over: 65535 - 320.
    QCOMPARE(mensaje(*w), QStringLiteral("Slice=1    x=10   y=20          Gray Level=-321"));

    // With only four points, a right click asks to continue once, keeps the points, hands nothing
    // to the filter and clears the marks.
    clic(*w, 15, 15, Qt::RightButton);
    QCOMPARE(d_->cuenta("continuar"), 1);
    QCOMPARE(d_->ultima("continuar")->texto, QString::fromLatin1(kTextoPocosPuntos));
    QCOMPARE(w->puntosManuales().cuantos(), 4);
    QCOMPARE(raiz->property("vistoPuntos").toString(), QStringLiteral("no run"));
    QCOMPARE(rojos(enEtiqueta(*w)), 0);
  }

  void theFifthPointAndARightClickRunTheFilter() {
    QObject* raiz = nullptr;
    auto w = abreManual(&raiz);
    QVERIFY(w);
    QVERIFY(raiz);
    // A copy of slice 0 before any points are handed over, compared after the filter run.
    const std::vector<uint16_t> antes = [&] {
      const Muestras<uint16_t> m = w->cuboProcesado()->corte(0)->comoUShort();
      return std::vector<uint16_t>(m.begin(), m.end());
    }();
    // Slice 1 is current while these four points are clicked, so each gets z = 1.
    w->avanzarImagen();  // the slice goes with each point
    const int puntos[4][2] = {{10, 10}, {20, 11}, {21, 22}, {9, 23}};
    for (const auto& p : puntos) clic(*w, p[0], p[1]);
    clic(*w, 15, 15, Qt::RightButton);
    QCOMPARE(d_->cuenta("continuar"), 1);
    QCOMPARE(raiz->property("vistoPuntos").toString(), QStringLiteral("no run"));

    w->retrocederImagen();
    // Back on slice 0, the fifth point gets z = 0.
    clic(*w, 30, 3);
    // capturaSalida collects what the right click writes; five points give N PUNTOS: 10.
    const QByteArray salida = capturaSalida([&] { clic(*w, 15, 15, Qt::RightButton); });
    QCOMPARE(salida,
             QByteArray("N PUNTOS: 10\n"
                        "COORDENADA Z   1\n"
                        "Coordenadas set  10    10   1\n"
                        "COORDENADA Z   1\n"
                        "Coordenadas set  20    11   1\n"
                        "COORDENADA Z   1\n"
                        "Coordenadas set  21    22   1\n"
                        "COORDENADA Z   1\n"
                        "Coordenadas set  9    23   1\n"
                        "COORDENADA Z   0\n"
                        "Coordenadas set  30    3   0\n"));
    // Still 1: with five points there is no continue dialog.
    QCOMPARE(d_->cuenta("continuar"), 1);

    // Three ints a point, in click order.
    const QVariantList esperados{10, 10, 1, 20, 11, 1, 21, 22, 1, 9, 23, 1, 30, 3, 0};
    QCOMPARE(raiz->property("vistoPuntos").toList(), esperados);
    // After the run the edge holds the five points, the list is emptied and the measuring controls
    // become usable.
    QCOMPARE(w->vista().borde()->numPuntos(), 5);
    QCOMPARE(w->puntosManuales().cuantos(), 0);
    QVERIFY(w->findChild<QCheckBox*>("checkMedir")->isEnabled());
    QVERIFY(w->findChild<QCheckBox*>("checkRoi")->isEnabled());
    // The stand-in filter turns the first slice over; it is shown.
    const Muestras<uint16_t> despues = w->cuboProcesado()->corte(0)->comoUShort();
    // On slice 0 each sample x became 65535 - x.
    QCOMPARE(despues[0], uint16_t(65535 - antes[0]));
    QCOMPARE(rojos(enEtiqueta(*w)), 0);
  }

  void aNewVolumeStartsWithoutPoints() {
    QObject* raiz = nullptr;
    auto w = abreManual(&raiz);
    QVERIFY(w);
    clic(*w, 10, 10);
    clic(*w, 12, 14);
    // A second scan answers the next open dialog.
    d_->ficheros.push_back({escribeAnalyze(tmp_->path(), "otro", volumenNumerado(40, 30, 1))});
    w->abrirFichero();
    QCOMPARE(w->puntosManuales().cuantos(), 0);
    // The opening mode carries over to the new volume.
    QCOMPARE(w->modoApertura(), std::string("m"));
  }

  void theTwentySixthPointIsIgnored() {
    QObject* raiz = nullptr;
    auto w = abreManual(&raiz);
    QVERIFY(w);
    // Points (1,2) through (26,27); y = 1 + i % 28 stays within the 30 rows.
    for (int i = 1; i <= 26; ++i) clic(*w, i, 1 + i % 28);
    QCOMPARE(w->puntosManuales().cuantos(), 25);
    const QByteArray salida = capturaSalida([&] { clic(*w, 15, 15, Qt::RightButton); });
    // 25 kept points, so N PUNTOS: 50.
    QVERIFY2(salida.startsWith("N PUNTOS: 50\n"), salida.constData());
    const QVariantList vistos = raiz->property("vistoPuntos").toList();
    // Three ints per point, 25 x 3 = 75; index 72 is the x of the last point kept.
    QCOMPARE(vistos.size(), 75);
    QCOMPARE(vistos.at(72).toInt(), 25);  // the last one kept is the 25th
    QCOMPARE(w->vista().borde()->numPuntos(), 25);
  }

  // ---- the hidden tools ----

  void hiddenControlSlotsExcludeEachOther_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("apagados");
    // Turning the control on disables the listed ones, and turning it off enables them again.
    QTest::newRow("Medir") << "checkMedir" << QStringList{"checkRoi", "botonIrregular"};
    QTest::newRow("Roi") << "checkRoi" << QStringList{"checkMedir", "botonIrregular"};
    QTest::newRow("irregular") << "botonIrregular" << QStringList{"checkRoi", "checkMedir"};
    QTest::newRow("circle") << "botonCircle" << QStringList{"checkRoi", "checkMedir", "botonIrregular"};
    QTest::newRow("circleS") << "botonCircleS" << QStringList{"checkRoi", "checkMedir", "botonIrregular"};
  }
  void hiddenControlSlotsExcludeEachOther() {
    QFETCH(QString, control);
    QFETCH(QStringList, apagados);
    auto w = abre();
    QVERIFY(w);
    auto* boton = w->findChild<QAbstractButton*>(control);
    QVERIFY(boton);
    boton->click();
    QVERIFY(boton->isChecked());
    for (const QString& n : apagados) QVERIFY2(!w->findChild<QWidget*>(n)->isEnabled(), qPrintable(n));
    boton->click();
    for (const QString& n : apagados) QVERIFY2(w->findChild<QWidget*>(n)->isEnabled(), qPrintable(n));
  }

  void theCircleButtonsSetTheCursorAndTheRadius() {
    auto w = abre();
    QVERIFY(w);
    w->normalSize();  // the cursor's size follows the zoom
    QCOMPARE(w->radio(), 8);
    w->findChild<QToolButton*>("botonCircle")->click();
    // A 17 x 17 pixmap with its hot spot at the centre.
    QCOMPARE(w->cursor().pixmap().size(), QSize(17, 17));
    QCOMPARE(w->cursor().hotSpot(), QPoint(8, 8));
    QCOMPARE(w->radio(), 9);
    const QImage cursor = w->cursor().pixmap().toImage();
    QCOMPARE(qAlpha(cursor.pixel(8, 8)), 0);  // transparent inside the ring
    QVERIFY(qAlpha(cursor.pixel(8, 0)) > 0);

    // With the circle on, a press changes the radius by the button held.
    clic(*w, 10, 20, Qt::RightButton);
    // Right button adds one to the radius and middle subtracts one; the read-out shows the radius
    // instead of a grey level, and no crosshair is drawn.
    QCOMPARE(w->radio(), 10);
    QCOMPARE(mensaje(*w), QStringLiteral("Radio=10    x=10   y=20"));
    clic(*w, 11, 21, Qt::MiddleButton);
    QCOMPARE(w->radio(), 9);
    QCOMPARE(mensaje(*w), QStringLiteral("Radio=9    x=11   y=21"));
    QCOMPARE(rojos(enEtiqueta(*w)), 0);
    // A left click turns the circle off, restores the arrow cursor and stores the point.
    clic(*w, 12, 22);
    QVERIFY(!w->findChild<QToolButton*>("botonCircle")->isChecked());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(w->vista().punto()->x, 12);
  }

  void medirMarksThePointOnly() {
    auto w = abre();
    QVERIFY(w);
    // With Medir on, a click stores the point but keeps the read-out and draws no crosshair.
    w->findChild<QCheckBox*>("checkMedir")->click();
    const QString antes = mensaje(*w);
    clic(*w, 10, 20);
    QCOMPARE(mensaje(*w), antes);
    QCOMPARE(w->vista().punto()->x, 10);
    QCOMPARE(rojos(enEtiqueta(*w)), 0);
  }

  void roiDragDrawsTheBoxAndSetsTheRegion() {
    auto w = abre();
    QVERIFY(w);
    w->findChild<QCheckBox*>("checkRoi")->click();
    // Dragging from (5,6) to (15,12) outlines a blue box with those two corners.
    QTest::mousePress(w.get(), Qt::LeftButton, {}, enVentana(*w, 5, 6));
    mueve(*w, 15, 12, Qt::LeftButton);
    const QImage mostrada = enEtiqueta(*w);
    QCOMPARE(mostrada.pixel(5, 6), qRgb(0, 0, 255));
    QCOMPARE(mostrada.pixel(15, 12), qRgb(0, 0, 255));
    QCOMPARE(mostrada.pixel(10, 6), qRgb(0, 0, 255));
    QVERIFY(mostrada.pixel(10, 9) != qRgb(0, 0, 255));
    const Region& r = *w->vista().region();
    // z runs from 0 to 3 on this three-slice volume.
    QCOMPARE((QList<int>{r.x0, r.x1, r.y0, r.y1, r.z0, r.z1}), (QList<int>{5, 15, 6, 12, 0, 3}));
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, enVentana(*w, 15, 12));

    // A move with another button held sets x1 and y1 to 0 and keeps x0 and y0.
    mueve(*w, 20, 20, Qt::RightButton);
    const Region& s = *w->vista().region();
    QCOMPARE((QList<int>{s.x0, s.x1, s.y0, s.y1}), (QList<int>{5, 0, 6, 0}));
  }
};

// QTEST_MAIN creates the QApplication the windows need and runs each private slot, with init and
// cleanup around every test.
QTEST_MAIN(PruebaRaton)
#include "raton_test.moc"
