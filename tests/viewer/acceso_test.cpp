// The window as users of other viewers reach it: menus, keys, the wheel,
// drops, recent files, the slice slider, window/level, the live read-out, the
// zoom and the first size.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QtMath>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include "analyze_prueba.h"
#include "guion.h"
#include "visualizador.h"

using Modo = Dialogos::Modo;

namespace {

// The colour the crosshair is expected to have in the displayed pixmap.
const QRgb kRojo = qRgb(255, 0, 0);

// Where the centre of picture pixel (x, y) lies in the window, from where the
// label draws the picture.
QPoint enVentana(const Visualizador& w, int x, int y) {
  const auto* etiqueta = w.findChild<EtiquetaImagen*>("etiquetaImagen");
  const Encaje e = etiqueta->encaje();
  const QPointF p = etiqueta->mapTo(&w, QPointF(e.x + (x + 0.5) * e.escala, e.y + (y + 0.5) * e.escala));
  return QPoint(qFloor(p.x()), qFloor(p.y()));
}

void mueve(Visualizador& w, QPoint p, Qt::MouseButtons botones) {
  // Sends a move event straight to the window with the given buttons reported as held, so it can
  // stand for a drag without any press being sent.
  QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w.mapToGlobal(p)), Qt::NoButton, botones, {});
  QApplication::sendEvent(&w, &e);
}

void rueda(Visualizador& w, int delta, Qt::KeyboardModifiers teclas = {}, QPoint enVisor = {5, 5}) {
  // Wheel events go to the scroll area's viewport, because that widget receives them in use. A
  // delta of 120 is one notch.
  QWidget* visor = w.findChild<QScrollArea*>("areaScroll")->viewport();
  QWheelEvent e(QPointF(enVisor), QPointF(visor->mapToGlobal(enVisor)), QPoint(), QPoint(0, delta), Qt::NoButton,
                teclas, Qt::NoScrollPhase, false);
  QApplication::sendEvent(visor, &e);
}

QStringList textos(const QMenu* m) {
  QStringList t;
  // Separators are listed as "-", so a menu's whole layout can be compared as one list.
  for (QAction* a : m->actions()) t << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return t;
}

QString lectura(const Visualizador& w) { return w.findChild<QLabel*>("etiquetaLectura")->text(); }

}  // namespace

class PruebaAcceso : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CarpetaDePrueba> tmp_;
  std::shared_ptr<DialogosGuion> d_;

  OpcionesVisualizador opciones() {
    OpcionesVisualizador o = opcionesPrueba(d_);
    // Each test writes its settings into its own temporary folder, so the recent-files list starts
    // empty for each test and is shared by every window within that test.
    o.ficheroAjustes = tmp_->filePath("ajustes.ini");
    return o;
  }

  std::unique_ptr<Visualizador> abre(const VolumenPrueba& v, const QString& nombre = "scan") {
    // Queues the file as the scripted answer to the window's first open dialog, so the constructor
    // opens it.
    d_->ficheros.push_back({escribeAnalyze(tmp_->path(), nombre, v)});
    auto w = std::make_unique<Visualizador>(nullptr, opciones());
    w->show();
    // Returns null if the window is never exposed; callers either check for this or dereference
    // directly.
    if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
    return w;
  }

  std::unique_ptr<Visualizador> abreActiva(const VolumenPrueba& v) {
    auto w = abre(v);
    if (!w) return nullptr;
    // Key presses reach only the active window, so the key tests open through this helper.
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get())) return nullptr;
    return w;
  }

 private slots:
  void init() {
    // init runs before every test: a fresh folder and a fresh dialog script.
    tmp_ = std::make_unique<CarpetaDePrueba>();
    QVERIFY(tmp_->isValid());
    d_ = std::make_shared<DialogosGuion>();
  }
  void cleanup() { tmp_.reset(); }

  // ---- open anywhere ----

  void theOpenDialogListsEveryFormat() {
    try {
      // Nothing is queued, so the scripted open dialog is cancelled, and the window's constructor
      // must end the process with status 0, seen here as a SalidaProceso exception.
      Visualizador w(nullptr, opciones());
      QFAIL("the cancelled first choice must end the process");
    } catch (const SalidaProceso& s) {
      QCOMPARE(s.estado, 0);
    }
    // The file dialog's filter entries are separated by ";;". Each listed format must appear
    // exactly once.
    const QStringList entradas = d_->ultima("ficheros")->filtro.split(";;");
    QVERIFY(entradas.contains("All files (*)"));
    QVERIFY(entradas.contains("Image Format (*.tif *.tiff *.jpg *.jpeg *.bmp *.png)"));
    for (const char* formato : {"Analyze (", "NIfTI (", "DICOM (", "Raw detector files (", "TIFF (", "JPEG (",
                                "PNG (", "BMP ("}) {
      int n = 0;
      for (const QString& e : entradas) n += e.startsWith(QLatin1String(formato));
      QVERIFY2(n == 1, formato);
    }
    QVERIFY(entradas.filter("*.hdr").size() >= 1);
    QVERIFY(entradas.filter("*.dcm").size() >= 1);
  }

  void openFromTheMenuAndCancelKeepsTheVolume() {
    auto w = abre(volumenNumerado(3, 2, 1));
    auto* abrir = w->findChild<QAction*>("accionAbrirMenu");
    QVERIFY(abrir);
    // The first five entries of the first menu, separator included.
    QCOMPARE(textos(w->menuBar()->actions()[0]->menu()).mid(0, 5),
             (QStringList{abrir->text(), "Open &Folder...", "Open &Recent", "-", "Save PDF..."}));
    QCOMPARE(abrir->shortcut(), QKeySequence(QKeySequence::Open));

    d_->ficheros.push_back({escribeAnalyze(tmp_->path(), "otro", volumenNumerado(4, 2, 3))});
    abrir->trigger();
    // The volume "otro", built with 3 slices, replaces the first one.
    QCOMPARE(w->cuboProcesado()->numCortes(), 3);
    QVERIFY(w->windowTitle().startsWith("otro.hdr"));

    // Cancelled from the menu: nothing changes, the program goes on.
    abrir->trigger();
    QCOMPARE(w->cuboProcesado()->numCortes(), 3);
    w->findChild<QAction*>("accionAbrirCarpetaMenu")->trigger();
    QCOMPARE(w->cuboProcesado()->numCortes(), 3);
    // A cancelled open must not report an error.
    QCOMPARE(d_->cuenta("error"), 0);
  }

  // A file that cannot be read, chosen in the running window: reported, and
  // the volume on display stays, with its file list.
  void aBadFileFromTheMenuKeepsTheVolume() {
    auto w = abre(volumenNumerado(3, 2, 4));
    const QStringList antes = w->ficheros();
    QFile malo(tmp_->filePath("malo.dcm"));
    QVERIFY(malo.open(QIODevice::WriteOnly));
    malo.write(QByteArray(300, '\0'));
    malo.close();
    d_->ficheros.push_back({tmp_->filePath("malo.dcm")});
    // The menu asks for files exactly once; the error must not reopen the dialog.
    const int pedidas = d_->cuenta("ficheros");
    w->findChild<QAction*>("accionAbrirMenu")->trigger();
    QCOMPARE(d_->cuenta("error"), 1);
    QVERIFY(d_->ultima("error")->texto.contains("malo.dcm"));
    QCOMPARE(d_->cuenta("ficheros"), pedidas + 1);
    QVERIFY(w->cuboProcesado());
    QCOMPARE(w->cuboProcesado()->numCortes(), 4);
    QCOMPARE(w->ficheros(), antes);
    // Navigation still works on the volume that was kept.
    w->avanzarImagen();
    QCOMPARE(w->cuboProcesado()->corteActual(), 1);
  }

  void recentFilesKeepTenAndDropMissingOnes() {
    auto w = abre(volumenNumerado(3, 2, 1), "a");
    auto* recientes = w->findChild<QMenu*>("menuRecientes");
    QVERIFY(recientes);
    d_->ficheros.push_back({escribeAnalyze(tmp_->path(), "b", volumenNumerado(3, 2, 2))});
    w->findChild<QAction*>("accionAbrirMenu")->trigger();
    // The menu is filled when it is about to show, most recent entry first.
    emit recientes->aboutToShow();
    QCOMPARE(textos(recientes), (QStringList{"b.hdr", "a.hdr"}));

    // An entry opens its files again.
    recientes->actions()[1]->trigger();
    // Volume a has one slice, and reopening it moves it to the front of the list.
    QCOMPARE(w->cuboProcesado()->numCortes(), 1);
    emit recientes->aboutToShow();
    QCOMPARE(textos(recientes), (QStringList{"a.hdr", "b.hdr"}));

    // Entries whose file is gone are dropped the next time the menu is shown.
    QVERIFY(QFile::remove(tmp_->filePath("b.hdr")));
    emit recientes->aboutToShow();
    QCOMPARE(textos(recientes), (QStringList{"a.hdr"}));

    // Twelve more opens; the list keeps ten, with the newest, n11, first.
    for (int i = 0; i < 12; ++i) {
      d_->ficheros.push_back({escribeAnalyze(tmp_->path(), QStringLiteral("n%1").arg(i), volumenNumerado(3, 2, 1))});
      w->findChild<QAction*>("accionAbrirMenu")->trigger();
    }
    emit recientes->aboutToShow();
    QCOMPARE(recientes->actions().size(), 10);
    QCOMPARE(recientes->actions()[0]->text(), QStringLiteral("n11.hdr"));

    // Kept across windows: a new one lists them too.
    d_->ficheros.push_back({tmp_->filePath("a.hdr")});
    // The new window reads the same settings file. The queued a.hdr answers its first dialog, so
    // the window does not end the process.
    Visualizador otra(nullptr, opciones());
    auto* suyos = otra.findChild<QMenu*>("menuRecientes");
    emit suyos->aboutToShow();
    QCOMPARE(suyos->actions()[0]->text(), QStringLiteral("a.hdr"));
  }

  void aDroppedFileOpens() {
    auto w = abre(volumenNumerado(3, 2, 1));
    QVERIFY(w->acceptDrops());
    const QString otro = escribeAnalyze(tmp_->path(), "otro", volumenNumerado(4, 2, 5));
    QMimeData datos;
    datos.setUrls({QUrl::fromLocalFile(otro)});
    // The drag must be accepted on entry, or no drop would be delivered.
    QDragEnterEvent entra(QPoint(20, 20), Qt::CopyAction, &datos, Qt::LeftButton, {});
    QApplication::sendEvent(w.get(), &entra);
    QVERIFY(entra.isAccepted());
    QDropEvent suelta(QPointF(20, 20), Qt::CopyAction, &datos, Qt::LeftButton, {});
    QApplication::sendEvent(w.get(), &suelta);
    QCOMPARE(w->cuboProcesado()->numCortes(), 5);
    QCOMPARE(w->ficheros(), QStringList{otro});
  }

  void noInTheMixedFormatWarningAsksAgain() {
    QFile(tmp_->filePath("a.tif")).open(QIODevice::WriteOnly);
    QFile(tmp_->filePath("b.png")).open(QIODevice::WriteOnly);
    d_->ficheros.push_back({tmp_->filePath("a.tif"), tmp_->filePath("b.png")});
    // The two empty files have mixed image formats, so the window shows a warning. Answering no
    // brings back the file dialog, where the Analyze scan is chosen.
    d_->avisos.push_back(false);
    d_->ficheros.push_back({escribeAnalyze(tmp_->path(), "scan", volumenNumerado(3, 2, 2))});
    Visualizador w(nullptr, opciones());
    QCOMPARE(d_->cuenta("formatos"), 1);
    QCOMPARE(d_->cuenta("ficheros"), 2);
    QCOMPARE(w.cuboProcesado()->numCortes(), 2);
  }

  // ---- navigation ----

  void theWheelStepsThroughTheSlices() {
    auto w = abre(volumenNumerado(3, 2, 12));
    // A negative delta moves forward: one notch goes to slice 1, and two more go to slice 3.
    rueda(*w, -120);
    QCOMPARE(w->cuboProcesado()->corteActual(), 1);
    rueda(*w, -240);
    QCOMPARE(w->cuboProcesado()->corteActual(), 3);
    rueda(*w, 120);
    QCOMPARE(w->cuboProcesado()->corteActual(), 2);
    // Half notches of a fine wheel add up.
    rueda(*w, -60);
    // Half a notch alone does not change the slice; the second half completes the step.
    QCOMPARE(w->cuboProcesado()->corteActual(), 2);
    rueda(*w, -60);
    QCOMPARE(w->cuboProcesado()->corteActual(), 3);
  }

  void keysStepThroughTheSlices_data() {
    // Columns: the key, the starting slice and the expected slice, all zero-based, in a 12-slice
    // volume.
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("desde");
    QTest::addColumn<int>("hasta");
    QTest::newRow("Right") << int(Qt::Key_Right) << 3 << 4;
    QTest::newRow("Down") << int(Qt::Key_Down) << 3 << 4;
    QTest::newRow("Left") << int(Qt::Key_Left) << 3 << 2;
    QTest::newRow("Up") << int(Qt::Key_Up) << 3 << 2;
    // Page Down jumps five slices.
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 3 << 8;
    // From 8, five more would pass the last slice (11), so the slice stays where it is.
    QTest::newRow("Page Down whole or nothing") << int(Qt::Key_PageDown) << 8 << 8;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 7 << 2;
    QTest::newRow("End") << int(Qt::Key_End) << 3 << 11;
    QTest::newRow("Home") << int(Qt::Key_Home) << 7 << 0;
  }

  void keysStepThroughTheSlices() {
    QFETCH(int, tecla);
    QFETCH(int, desde);
    QFETCH(int, hasta);
    auto w = abreActiva(volumenNumerado(3, 2, 12));
    QVERIFY(w);
    // The slider counts from 1, so slice desde is position desde + 1.
    w->findChild<QSlider*>("deslizadorCorte")->setValue(desde + 1);
    QCOMPARE(w->cuboProcesado()->corteActual(), desde);
    QTest::keyClick(w->findChild<QScrollArea*>("areaScroll"), Qt::Key(tecla));
    QCOMPARE(w->cuboProcesado()->corteActual(), hasta);
    // The status message gives the slice counted from 1.
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Slice=%1").arg(hasta + 1));
  }

  void theSliderAndTheCountStayInTheStatusBar() {
    auto w = abre(volumenNumerado(3, 2, 12));
    auto* deslizador = w->findChild<QSlider*>("deslizadorCorte");
    auto* cuenta = w->findChild<QLabel*>("etiquetaCorte");
    // The slider's range is 1 to 12 for a 12-slice volume.
    QCOMPARE(deslizador->minimum(), 1);
    QCOMPARE(deslizador->maximum(), 12);
    QCOMPARE(cuenta->text(), QStringLiteral("1 / 12"));
    deslizador->setValue(5);
    QCOMPARE(w->cuboProcesado()->corteActual(), 4);
    QCOMPARE(cuenta->text(), QStringLiteral("5 / 12"));
    w->avanzarImagenFinal();
    QCOMPARE(deslizador->value(), 12);
    QCOMPARE(cuenta->text(), QStringLiteral("12 / 12"));
    // A menu's status tip replaces the message, not the count.
    w->statusBar()->showMessage(QStringLiteral("a status tip"));
    QVERIFY(cuenta->isVisible());
    QVERIFY(deslizador->isVisible());
    QCOMPARE(cuenta->text(), QStringLiteral("12 / 12"));
  }

  // ---- grey window ----

  void anEightBitVolumeStartsFromItsDataRange() {
    // In volumenNumerado, sample (x, y) of slice k holds x * height + y + 100 k. Here 15 * 16 + 15
    // = 255.
    VolumenPrueba v = volumenNumerado(16, 16, 1);  // 0…255
    auto w = abre(v);
    QCOMPARE(w->findChild<QSpinBox*>("spinInferior")->value(), 0);
    QCOMPARE(w->findChild<QSpinBox*>("spinSuperior")->value(), 255);
    QVERIFY2(lectura(*w).contains("data range"), qPrintable(lectura(*w)));
    // Not all black: the brightest sample is white.
    QCOMPARE(w->imagen().pixel(15, 15), qRgb(255, 255, 255));
  }

  void aLowerLimitAboveTheUpperIsRefused() {
    auto w = abre(volumenNumerado(16, 16, 1));
    auto* inferior = w->findChild<QSpinBox*>("spinInferior");
    // 300 is above the upper limit of 255, so the value is refused, goes back to 0, and the status
    // bar names MIN.
    inferior->setValue(300);
    QCOMPARE(inferior->value(), 0);
    QCOMPARE(w->vista().inferior(), 0);
    QVERIFY(w->statusBar()->currentMessage().contains("MIN"));
    auto* superior = w->findChild<QSpinBox*>("spinSuperior");
    inferior->setValue(100);
    // 50 is below the lower limit of 100, so the upper limit is refused and stays at 255.
    superior->setValue(50);
    QCOMPARE(superior->value(), 255);
    QCOMPARE(w->vista().superior(), 255);
  }

  void autoAndResetWindow() {
    auto w = abre(volumenNumerado(16, 16, 3));  // slice k: 100 k … 100 k + 255
    w->findChild<QSpinBox*>("spinSuperior")->setValue(1000);
    w->avanzarImagen();
    w->findChild<QAction*>("accionVentanaAuto")->trigger();
    // Auto fits the current slice only: slice 1 spans 100 to 355.
    QCOMPARE(w->vista().inferior(), 100);
    QCOMPARE(w->vista().superior(), 355);
    QCOMPARE(w->findChild<QSpinBox*>("spinSuperior")->value(), 355);
    w->findChild<QAction*>("accionVentanaInicial")->trigger();
    // The starting window covers the whole volume, from 0 (slice 0) up to 455 (slice 2).
    QCOMPARE(w->vista().inferior(), 0);
    QCOMPARE(w->vista().superior(), 455);
    QVERIFY(w->findChild<QMenu*>("menuView")->actions().contains(w->findChild<QAction*>("accionVentanaAuto")));
  }

  void aRightDragSetsWindowAndLevel() {
    auto w = abre(volumenNumerado(40, 30, 1));
    // Width of the grey window before the drag. A horizontal drag must widen it; a vertical one
    // must raise the lower limit.
    const int ancho0 = w->vista().superior() - w->vista().inferior();
    const QPoint p = enVentana(*w, 10, 10);
    QTest::mousePress(w.get(), Qt::RightButton, {}, p);
    mueve(*w, p + QPoint(40, 0), Qt::RightButton);
    const int ancho1 = w->vista().superior() - w->vista().inferior();
    QVERIFY2(ancho1 > ancho0, qPrintable(QStringLiteral("%1 -> %2").arg(ancho0).arg(ancho1)));
    // The spin box follows a window set by dragging.
    QCOMPARE(w->findChild<QSpinBox*>("spinSuperior")->value(), w->vista().superior());
    const int inferior = w->vista().inferior();
    mueve(*w, p + QPoint(40, 20), Qt::RightButton);
    QVERIFY(w->vista().inferior() > inferior);
    QTest::mouseRelease(w.get(), Qt::RightButton, {}, p + QPoint(40, 20));
    // Released: a move no longer changes the window.
    const VentanaGris antes = w->modelo().ventana();
    mueve(*w, p + QPoint(80, 20), Qt::RightButton);
    QCOMPARE(w->modelo().ventana(), antes);
  }

  // ---- signed data ----

  void signedAnalyzeIsShownAndReadSigned() {
    VolumenPrueba v = volumenNumerado(40, 30, 1);
    // Samples are stored column by column, so the first 600 of the 40 x 30 picture are the columns
    // x < 20: air at -1000, the rest tissue at 40.
    for (std::size_t i = 0; i < v.muestras.size(); ++i) v.muestras[i] = static_cast<int16_t>(i < 600 ? -1000 : 40);
    auto w = abre(v);
    QVERIFY(w->modelo().conSigno());
    auto* inferior = w->findChild<QSpinBox*>("spinInferior");
    QCOMPARE(inferior->minimum(), -32768);
    QCOMPARE(inferior->maximum(), 32767);
    // The lower limit starts from the data's own minimum.
    QCOMPARE(inferior->value(), -1000);
    QCOMPARE(w->findChild<QSpinBox*>("spinSuperior")->value(), 40);
    // Air dark, tissue bright.
    QCOMPARE(w->imagen().pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(w->imagen().pixel(39, 29), qRgb(255, 255, 255));
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, enVentana(*w, 1, 2));
    // Pixel (1, 2) lies in the air half, so the read-out is negative.
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Slice=1    x=1   y=2          Gray Level=-1000"));
    // The samples held stay the stored 16-bit ones.
    QCOMPARE(int(w->cuboProcesado()->corte(0)->comoUShort()[0]), 64536);
  }

  // Unsigned 16-bit Analyze (type 512, as the bundled sample) stays unsigned.
  void unsignedAnalyzeStaysUnsigned() {
    VolumenPrueba v = volumenNumerado(40, 30, 1);
    for (std::size_t i = 0; i < v.muestras.size(); ++i) v.muestras[i] = static_cast<int16_t>(uint16_t(i < 600 ? 100 : 56000));
    const QString hdr = escribeAnalyze(tmp_->path(), "us", v);
    {
      QFile f(hdr);
      QVERIFY(f.open(QIODevice::ReadWrite));
      // Byte 70 of the header is where the Analyze datatype field lies.
      f.seek(70);
      f.write(QByteArray("\x00\x02", 2));  // 512, little-endian
    }
    d_->ficheros.push_back({hdr});
    Visualizador w(nullptr, opciones());
    QVERIFY(!w.modelo().conSigno());
    QCOMPARE(w.findChild<QSpinBox*>("spinSuperior")->maximum(), 65535);
    // Unsigned data offers the full 0 to 65535 range.
    QCOMPARE(w.findChild<QSpinBox*>("spinSuperior")->value(), 65535);
    QCOMPARE(w.imagen().pixel(0, 0), qRgb(0, 0, 0));
    QVERIFY(qRed(w.imagen().pixel(39, 29)) > 200);  // 56000 is bright, not negative
  }

  // ---- read-out ----

  void hoveringReadsOutLiveInFull() {
    auto w = abre(volumenNumerado(40, 30, 1));
    const QImage antes = w->imagen();
    // Hovering with no button pressed only updates the read-out label.
    mueve(*w, enVentana(*w, 10, 20), Qt::NoButton);
    // 0.5 mm pixels; the value 10 * 30 + 20.
    QCOMPARE(lectura(*w), QStringLiteral("x=10 y=20 (5.00, 10.00 mm)  Gray Level=320"));
    // Hovering must not draw the crosshair or change the picture in any other way.
    QCOMPARE(w->imagen(), antes);
    mueve(*w, enVentana(*w, 0, 0), Qt::NoButton);
    QCOMPARE(lectura(*w), QStringLiteral("x=0 y=0 (0.00, 0.00 mm)  Gray Level=0"));
  }

  // The wheel changes the slice under a still pointer: the read-out follows.
  void theReadOutFollowsTheSliceUnderAStillPointer() {
    auto w = abre(volumenNumerado(40, 30, 3));
    mueve(*w, enVentana(*w, 10, 20), Qt::NoButton);
    QVERIFY(lectura(*w).endsWith("Gray Level=320"));
    rueda(*w, -120);
    // One notch forward goes to slice 1, which adds 100 to the value: 320 becomes 420.
    QVERIFY2(lectura(*w).endsWith("Gray Level=420"), qPrintable(lectura(*w)));
  }

  void theCrosshairIsOnThePixelUnderTheTip_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("corner") << 0 << 0;
    QTest::newRow("inside") << 10 << 20;
    QTest::newRow("last") << 39 << 29;
  }

  void theCrosshairIsOnThePixelUnderTheTip() {
    QFETCH(int, x);
    QFETCH(int, y);
    auto w = abre(volumenNumerado(40, 30, 1));
    // The tip at the top-left corner of the pixel's square.
    const auto* etiqueta = w->findChild<EtiquetaImagen*>("etiquetaImagen");
    const Encaje e = etiqueta->encaje();
    // The tip sits exactly on the pixel's top-left corner, the edge case where a rounding error
    // would pick the neighbouring pixel.
    const QPoint punta = etiqueta->mapTo(w.get(), QPointF(e.x + x * e.escala, e.y + y * e.escala).toPoint());
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, punta);
    QCOMPARE(w->statusBar()->currentMessage(),
             QStringLiteral("Slice=1    x=%1   y=%2          Gray Level=%3").arg(x).arg(y).arg(x * 30 + y));
    const QImage mostrada = etiqueta->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    // The crosshair runs through the pixel along both its column and its row. The samples are
    // taken five pixels away, wrapping inside the picture; for example, (39, 29) checks (39, 4)
    // and (4, 29).
    QCOMPARE(mostrada.pixel(x, (y + 5) % 30), kRojo);
    QCOMPARE(mostrada.pixel((x + 5) % 40, y), kRojo);
  }

  void zoomedAndFittedReadTheRightPixel_data() {
    QTest::addColumn<bool>("ajusta");
    QTest::addColumn<int>("zoomIn");
    // Each zoom step multiplies by 1.25, so two steps give 1.5625.
    QTest::newRow("zoom 1.25") << false << 1;
    QTest::newRow("zoom 1.5625") << false << 2;
    QTest::newRow("adjust to window") << true << 0;
  }

  void zoomedAndFittedReadTheRightPixel() {
    QFETCH(bool, ajusta);
    QFETCH(int, zoomIn);
    auto w = abre(volumenNumerado(90, 30, 1));
    w->normalSize();
    for (int i = 0; i < zoomIn; ++i) w->zoomIn();
    if (ajusta) {
      w->resize(700, 600);
      w->findChild<QAction*>("accionAjustar")->trigger();
      QApplication::processEvents();
      // One scale for both axes: the picture keeps its proportions.
      const auto* etiqueta = w->findChild<EtiquetaImagen*>("etiquetaImagen");
      const Encaje e = etiqueta->encaje();
      QVERIFY(e.escala > 1.0);
      // Fitting must fill the label along at least one axis, to within one pixel.
      QVERIFY(qAbs(90 * e.escala - etiqueta->width()) <= 1 || qAbs(30 * e.escala - etiqueta->height()) <= 1);
    }
    for (const QPoint& p : {QPoint(0, 0), QPoint(45, 15), QPoint(89, 29), QPoint(70, 3)}) {
      QTest::mouseClick(w.get(), Qt::LeftButton, {}, enVentana(*w, p.x(), p.y()));
      // Each click must read the sample x * 30 + y at that pixel, whatever the scale.
      QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Slice=1    x=%1   y=%2          Gray Level=%3")
                                                     .arg(p.x())
                                                     .arg(p.y())
                                                     .arg(p.x() * 30 + p.y()));
    }
  }

  // ---- zoom, size, title ----

  void ctrlWheelZoomsAboutThePointer() {
    auto w = abre(volumenNumerado(1000, 800, 1));
    w->normalSize();
    auto* area = w->findChild<QScrollArea*>("areaScroll");
    const auto* etiqueta = w->findChild<EtiquetaImagen*>("etiquetaImagen");
    const QPoint enVisor(40, 30);
    // The picture point under the pointer before the zoom.
    const QPointF antes = (QPointF(enVisor) + QPointF(area->horizontalScrollBar()->value(),
                                                      area->verticalScrollBar()->value())) /
                          etiqueta->encaje().escala;
    rueda(*w, 120, Qt::ControlModifier, enVisor);
    rueda(*w, 120, Qt::ControlModifier, enVisor);
    // Two notches with Ctrl zoom by 1.25 squared and do not step through slices.
    QCOMPARE(w->vista().zoom(), 1.5625);
    QCOMPARE(w->cuboProcesado()->corteActual(), 0);
    QApplication::processEvents();
    const QPointF despues = (QPointF(enVisor) + QPointF(area->horizontalScrollBar()->value(),
                                                        area->verticalScrollBar()->value())) /
                            etiqueta->encaje().escala;
    // After zooming, the same picture point must stay under the pointer, to within one and a half
    // pixels.
    QVERIFY2((despues - antes).manhattanLength() < 1.5,
             qPrintable(QStringLiteral("%1,%2 -> %3,%4").arg(antes.x()).arg(antes.y()).arg(despues.x()).arg(despues.y())));
    QCOMPARE(w->findChild<QLabel*>("etiquetaZoom")->text(), QStringLiteral("Zoom 156%"));
  }

  void ctrlEqualsZoomsIn() {
    auto w = abreActiva(volumenNumerado(200, 150, 1));
    QVERIFY(w);
    w->normalSize();
    // Ctrl with the = key, unshifted, must zoom in one step.
    QTest::keyClick(w.get(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w->vista().zoom(), 1.25);
    QCOMPARE(w->findChild<QLabel*>("etiquetaZoom")->text(), QStringLiteral("Zoom 125%"));
  }

  void theFirstSizeFollowsScreenAndPicture() {
    // The screen's available area, which excludes panels and docks.
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    {
      auto w = abre(volumenNumerado(3, 2, 1));
      // A 3 x 2 picture opens magnified, yet the window still fits on the screen.
      QVERIFY(w->vista().zoom() > 1.0);
      QVERIFY2(libre.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(w->frameGeometry().width()).arg(w->frameGeometry().height()).arg(libre.width()).arg(libre.height())));
      QCOMPARE(w->windowTitle(), QStringLiteral("scan.hdr - Original Image"));
    }
    VolumenPrueba grande = volumenNumerado(2048, 2048, 1);
    auto w = abre(grande, "grande");
    // A 2048 x 2048 picture opens shrunk below 100%.
    QVERIFY(w->vista().zoom() < 1.0);
    QVERIFY2(libre.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1x%2+%3+%4 in %5x%6").arg(w->frameGeometry().width()).arg(w->frameGeometry().height()).arg(w->frameGeometry().x()).arg(w->frameGeometry().y()).arg(libre.width()).arg(libre.height())));
    // The whole picture shows without scrolling.
    const auto* area = w->findChild<QScrollArea*>("areaScroll");
    QApplication::processEvents();
    // The picture's scaled height, rounded, fits in the viewport, so there is no vertical
    // scrolling.
    QVERIFY(qRound(2048 * w->vista().zoom()) <= area->viewport()->height());
  }

  // ---- palettes, tips, manual mode ----

  void palettesAndInversionAreInTheViewMenu() {
    auto w = abreActiva(volumenNumerado(3, 2, 1));
    QVERIFY(w);
    auto* paletas = w->findChild<QMenu*>("menuPaletas");
    QVERIFY(paletas);
    QCOMPARE(textos(paletas), (QStringList{"Paleta 1", "Paleta 2", "Paleta 3", "Paleta 4", "Paleta 5", "Paleta 6",
                                           "Paleta 7", "Paleta 8", "Paleta 9", "-", "Invertir"}));
    // F10 turns inversion on; pixel (0, 0) holds 0, so it turns from black to white.
    QTest::keyClick(w.get(), Qt::Key_F10);
    QVERIFY(w->findChild<QAction*>("accionInvertir")->isChecked());
    QCOMPARE(w->imagen().pixel(0, 0), qRgb(255, 255, 255));
  }

  void everyActionHasATipAndAStatusTip() {
    auto w = abre(volumenNumerado(3, 2, 1));
    // Checks only actions owned directly by the window, skipping separators, untitled actions and
    // submenu entries.
    for (QAction* a : w->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
      if (a->isSeparator() || a->text().isEmpty() || a->menu()) continue;
      QVERIFY2(!a->statusTip().isEmpty(), qPrintable(a->objectName() + " " + a->text()));
      QVERIFY2(!a->toolTip().isEmpty(), qPrintable(a->objectName()));
    }
    for (QToolButton* b : w->findChild<QToolBar*>("barraFile")->findChildren<QToolButton*>()) {
      // Buttons without a name, and Qt's own qt_ buttons, are not the window's actions.
      if (b->objectName().isEmpty() || b->objectName().startsWith("qt_")) continue;
      QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->objectName()));
    }
  }

  void manualModeFromTheMenuShowsItsInstruction() {
    auto w = abre(volumenNumerado(40, 30, 1));
    auto* manual = w->findChild<QAction*>("accionManual");
    QVERIFY(manual);
    auto* instruccion = w->findChild<QLabel*>("etiquetaModo");
    QVERIFY(!instruccion->isVisible());
    manual->trigger();
    QCOMPARE(w->modoApertura(), std::string("m"));
    QVERIFY(instruccion->isVisible());
    QVERIFY(instruccion->text().contains("5"));
    for (int i = 0; i < 3; ++i) QTest::mouseClick(w.get(), Qt::LeftButton, {}, enVentana(*w, 5 + i, 5));
    // In manual mode, each left click adds a point instead of only reading out a value.
    QCOMPARE(w->puntosManuales().cuantos(), 3);
    manual->trigger();
    QVERIFY(!instruccion->isVisible());
    // Triggering the action again returns to mode "a" and hides the instruction.
    QCOMPARE(w->modoApertura(), std::string("a"));
  }

  // Manual chosen in the mode dialog shows in the menu and the status bar too.
  void manualModeFromTheModeDialogIsShown() {
    QFile(tmp_->filePath("a.tif")).open(QIODevice::WriteOnly);
    QFile(tmp_->filePath("b.png")).open(QIODevice::WriteOnly);
    d_->ficheros.push_back({tmp_->filePath("a.tif"), tmp_->filePath("b.png")});
    // The mixed-format warning is answered yes and the mode dialog is answered manual; the second
    // queued file choice is the Analyze volume.
    d_->avisos.push_back(true);
    d_->modos.push_back(Modo::manual);
    d_->ficheros.push_back({escribeAnalyze(tmp_->path(), "scan", volumenNumerado(40, 30, 1))});
    Visualizador w(nullptr, opciones());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.modoApertura(), std::string("m"));
    QVERIFY(w.findChild<QAction*>("accionManual")->isChecked());
    QVERIFY(w.findChild<QLabel*>("etiquetaModo")->isVisible());
  }
};

// Creates the application and runs each private slot as a test, with init before and cleanup after
// each one.
QTEST_MAIN(PruebaAcceso)
#include "acceso_test.moc"
