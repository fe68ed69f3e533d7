/*
 * Checks the parameter dialog as a user meets it: each spin box's range, initial value, step and
 * grid cell, each check box and radio button's text and state, which groups the dialog actually
 * lays out, and when values reach the stored ValoresDialogo. Widgets are looked up by object name
 * through componente, and celda and etiquetaDe read positions from the group's QGridLayout, so
 * placement is checked by row and column rather than by pixels. The stored values change only
 * through aceptar, reached by "Run", and remembered QSettings values come back into the widgets
 * through ponValores. Each test builds its own Dialog, and settings reach a dialog only when a
 * test passes them in.
 */
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "dialog.h"

namespace {

// Where a widget sits in its group's grid: row and column, or (-1, -1).
QPair<int, int> celda(const QWidget* w) {
  // A widget without a group box as parent gives (-1, -1), the same pair as a group with no grid
  // or a widget missing from it.
  auto* grupo = qobject_cast<QGroupBox*>(w->parentWidget());
  if (!grupo) return {-1, -1};
  auto* rejilla = qobject_cast<QGridLayout*>(grupo->layout());
  // indexOf gives -1 for a widget the grid does not hold, which the next check turns into (-1,
  // -1).
  const int i = rejilla ? rejilla->indexOf(w) : -1;
  if (i < 0) return {-1, -1};
  // The row and column spans are read but not used; only the top-left cell counts.
  int fila, columna, filas, columnas;
  rejilla->getItemPosition(i, &fila, &columna, &filas, &columnas);
  return {fila, columna};
}

// The label in the grid cell left of a spin box.
QString etiquetaDe(const QWidget* w) {
  // The parent is read without a check, so this is called only for boxes that spinBoxes has
  // already found inside a group box.
  auto* rejilla = qobject_cast<QGridLayout*>(w->parentWidget()->layout());
  const auto [fila, columna] = celda(w);
  // A spin box in column 1 has its label in column 0; an empty cell or a widget that is not a
  // QLabel gives an empty string.
  QLayoutItem* item = rejilla->itemAtPosition(fila, columna - 1);
  auto* etiqueta = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
  return etiqueta ? etiqueta->text() : QString();
}

}  // namespace

class DialogoTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row names a box by object name and gives its range, initial value and step; an empty
  // group means the box exists but has no parent, and its row value of -1 is then never read.
  void spinBoxes_data() {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("minimo");
    QTest::addColumn<int>("maximo");
    QTest::addColumn<int>("inicial");
    QTest::addColumn<int>("paso");
    QTest::addColumn<QString>("grupo");  // empty: never placed anywhere
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<int>("fila");
    QTest::newRow("iterations") << "spinIteraciones" << 0 << 512 << 25 << 1 << "" << "" << -1;
    QTest::newRow("sigma") << "spinSigma" << 0 << 64 << 1 << 1 << "" << "" << -1;
    QTest::newRow("window") << "spinVentana" << 0 << 64 << 2 << 1 << "" << "" << -1;
    // For example, the angles box runs 1…1440, starts at 128, steps by 4, and sits in row 1,
    // column 1 of "SL Parameters", right of its label.
    QTest::newRow("angles") << "spinAngulos" << 1 << 1440 << 128 << 4 << "SL Parameters"
                            << "Number of Angles: " << 1;
    QTest::newRow("line length") << "spinLongitudLinea" << 0 << 512 << 75 << 5 << "" << "" << -1;
    QTest::newRow("min SL length") << "spinLongitudMinima" << 0 << 256 << 40 << 1 << "SL Parameters"
                                   << "Minimum SL Length: " << 3;
    QTest::newRow("speed") << "spinVelocidad" << 0 << 25 << 2 << 1 << "" << "" << -1;
    // Label texts are compared character for character, trailing space and spelling included.
    QTest::newRow("min size") << "spinTamanoMinimo" << 10 << 10000 << 50 << 10 << "Label Parameters"
                              << "Minimun Size: " << 0;
    QTest::newRow("max size") << "spinTamanoMaximo" << 100 << 1000000 << 100000 << 100
                              << "Label Parameters" << "Maximun Size: " << 1;
    QTest::newRow("bins") << "spinBins" << 2 << 4096 << 10 << 2 << "Output Parameters" << "N Bins: " << 1;
    QTest::newRow("threshold") << "spinUmbral" << 0 << 255 << 150 << 1 << "" << "" << -1;
  }
  void spinBoxes() {
    QFETCH(QString, nombre);
    QFETCH(int, minimo);
    QFETCH(int, maximo);
    QFETCH(int, inicial);
    QFETCH(int, paso);
    QFETCH(QString, grupo);
    QFETCH(QString, etiqueta);
    QFETCH(int, fila);
    Dialog d;
    auto* s = qobject_cast<QSpinBox*>(d.componente(nombre));
    QVERIFY(s);
    QCOMPARE(s->minimum(), minimo);
    QCOMPARE(s->maximum(), maximo);
    QCOMPARE(s->value(), inicial);
    QCOMPARE(s->singleStep(), paso);
    // Unplaced boxes are expected to have no parent widget at all, not just a hidden one.
    if (grupo.isEmpty()) {
      QVERIFY(!s->parentWidget());
    } else {
      auto* g = qobject_cast<QGroupBox*>(s->parentWidget());
      QVERIFY(g);
      QCOMPARE(g->title(), grupo);
      // Every placed spin box is expected in column 1, so etiquetaDe looks in column 0.
      QCOMPARE(celda(s), qMakePair(fila, 1));
      QCOMPARE(etiquetaDe(s), etiqueta);
    }
    // Clamped to the range as typed, so no stage ever sees a value outside it.
    s->setValue(maximo + 1);
    QCOMPARE(s->value(), maximo);
    s->setValue(minimo - 1);
    QCOMPARE(s->value(), minimo);
  }

  void switches_data() {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<int>("fila");
    QTest::addColumn<int>("columna");
    QTest::addColumn<bool>("marcado");
    // Row 3 for thresholding follows the empty row 2 that onlyTwoGroupsAndRunArePlaced checks; the
    // two radio buttons share row 0 of "Output Parameters", with "Straight Lines + BG" checked at
    // start.
    QTest::newRow("smoothing") << "checkSuavizado" << "Smoothing Filter" << "Preprocessing Parameters" << 0 << 0 << true;
    QTest::newRow("gradient") << "checkGradiente" << "Gradient Filter" << "Preprocessing Parameters" << 1 << 0 << true;
    QTest::newRow("thresholding") << "checkUmbralizacion" << "Thresholding" << "Preprocessing Parameters" << 3 << 0 << true;
    QTest::newRow("detector") << "checkDeteccion" << "Line Detector" << "SL Parameters" << 0 << 0 << true;
    QTest::newRow("lines only") << "radioSoloLineas" << "Straight Lines Only" << "Output Parameters" << 0 << 0 << false;
    QTest::newRow("lines + bg") << "radioLineasFondo" << "Straight Lines + BG" << "Output Parameters" << 0 << 1 << true;
  }
  void switches() {
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    QFETCH(QString, grupo);
    QFETCH(int, fila);
    QFETCH(int, columna);
    QFETCH(bool, marcado);
    Dialog d;
    // QAbstractButton covers both the check boxes and the radio buttons, so one row layout serves
    // both.
    auto* b = qobject_cast<QAbstractButton*>(d.componente(nombre));
    QVERIFY(b);
    QCOMPARE(b->text(), texto);
    QCOMPARE(b->isChecked(), marcado);
    auto* g = qobject_cast<QGroupBox*>(b->parentWidget());
    QVERIFY(g);
    QCOMPARE(g->title(), grupo);
    QCOMPARE(celda(b), qMakePair(fila, columna));
  }

  void onlyTwoGroupsAndRunArePlaced() {
    Dialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Skeletonization"));
    auto* disposicion = qobject_cast<QVBoxLayout*>(d.layout());
    QVERIFY(disposicion);
    // Exactly four items: the two groups, the range warning label and the button row, in that
    // order.
    QCOMPARE(disposicion->count(), 4);
    auto* primero = qobject_cast<QGroupBox*>(disposicion->itemAt(0)->widget());
    auto* segundo = qobject_cast<QGroupBox*>(disposicion->itemAt(1)->widget());
    auto* aviso = qobject_cast<QLabel*>(disposicion->itemAt(2)->widget());
    QLayout* botones = disposicion->itemAt(3)->layout();
    QVERIFY(primero && segundo && aviso && botones);
    auto* run = qobject_cast<QPushButton*>(botones->itemAt(0)->widget());
    auto* cancelar = qobject_cast<QPushButton*>(botones->itemAt(1)->widget());
    QVERIFY(run && cancelar);
    QCOMPARE(cancelar->text(), QStringLiteral("Cancel"));
    // Run is the default button, so pressing Enter in the dialog acts as "Run".
    QVERIFY(run->isDefault());
    QCOMPARE(primero->title(), QStringLiteral("Preprocessing Parameters"));
    QCOMPARE(segundo->title(), QStringLiteral("SL Parameters"));
    QCOMPARE(run->text(), QStringLiteral("Run"));
    QCOMPARE(run->objectName(), QStringLiteral("botonRun"));
    // Row 2 of the preprocessing grid is left empty.
    QVERIFY(!qobject_cast<QGridLayout*>(primero->layout())->itemAtPosition(2, 0));

    // Visibility is checked only after the dialog is exposed, since isVisible is false for every
    // widget of a dialog not yet shown.
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // These widgets exist, since componente finds them, but lie outside the dialog's widget tree;
    // spinTamanoMinimo and spinBins are out because their groups are.
    for (const char* fuera : {"grupoEtiquetas", "grupoSalida", "spinIteraciones", "spinSigma",
                              "spinVentana", "spinLongitudLinea", "spinVelocidad", "spinUmbral",
                              "spinTamanoMinimo", "spinBins"}) {
      QWidget* w = d.componente(QString::fromLatin1(fuera));
      QVERIFY2(w, fuera);
      QVERIFY2(!w->isVisible(), fuera);
      QVERIFY2(!d.isAncestorOf(w), fuera);
    }
    for (const char* dentro : {"checkSuavizado", "checkDeteccion", "spinAngulos", "spinLongitudMinima"})
      QVERIFY2(d.componente(QString::fromLatin1(dentro))->isVisible(), dentro);
    // The warning label stays hidden until a clamped value has to be reported.
    QVERIFY(!aviso->isVisible());
    // Each placed box shows its range right of it.
    QCOMPARE(qobject_cast<QLabel*>(d.componente("spinAngulosRango"))->text(),
             QStringLiteral("(1\u20131440)"));
    QCOMPARE(qobject_cast<QLabel*>(d.componente("spinLongitudMinimaRango"))->text(),
             QStringLiteral("(0\u2013256)"));
  }

  // Typed digit by digit, a number beyond the range is kept whole until the
  // edit ends, then clamped, and the dialog says so before it runs.
  void typedValueIsClampedAndSaid_data() {
    // Each row gives the text typed, the value expected after clamping and whether the warning
    // must appear; "300" is clamped to 256 in the 0…256 box but stays 300 in the 1…1440 one.
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<int>("usado");
    QTest::addColumn<bool>("dicho");
    QTest::newRow("300 in 0-256") << "spinLongitudMinima" << "300" << 256 << true;
    QTest::newRow("9999 in 1-1440") << "spinAngulos" << "9999" << 1440 << true;
    QTest::newRow("0 in 1-1440") << "spinAngulos" << "0" << 1 << true;
    // A number too long for any 64-bit integer must still clamp to the maximum rather than wrap or
    // be rejected.
    QTest::newRow("more digits than 64 bits") << "spinAngulos" << "99999999999999999999999" << 1440 << true;
    QTest::newRow("300 in 1-1440 stays") << "spinAngulos" << "300" << 300 << false;
    QTest::newRow("1440 stays") << "spinAngulos" << "1440" << 1440 << false;
  }
  void typedValueIsClampedAndSaid() {
    QFETCH(QString, nombre);
    QFETCH(QString, tecleado);
    QFETCH(int, usado);
    QFETCH(bool, dicho);
    Dialog d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* s = qobject_cast<QSpinBox*>(d.componente(nombre));
    s->setFocus();
    // Selecting first makes the typed text replace the initial value instead of adding digits to
    // it.
    s->selectAll();
    QTest::keyClicks(s, tecleado);
    QCOMPARE(s->text(), tecleado);  // no digit was dropped
    auto* run = qobject_cast<QPushButton*>(d.componente("botonRun"));
    // This first click ends the edit, which is when the value is clamped and the warning shown.
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(s->value(), usado);
    auto* aviso = qobject_cast<QLabel*>(d.componente("avisoRango"));
    QCOMPARE(aviso->isVisible(), dicho);
    if (dicho) {
      // Said, and the run waits for a second "Run" on the value shown.
      QVERIFY(aviso->text().contains(tecleado));
      QVERIFY(aviso->text().contains(QString::number(usado)));
      QVERIFY(!d.aceptado());
      QTest::mouseClick(run, Qt::LeftButton);
    }
    QVERIFY(d.aceptado());
    // Only the field tied to the row's box is checked: nAngulos for angles, longitudMinima
    // otherwise.
    QCOMPARE(nombre == "spinAngulos" ? d.valores().nAngulos : d.valores().longitudMinima, usado);
  }

  void cancelAbandonsTheRun() {
    Dialog d;
    qobject_cast<QSpinBox*>(d.componente("spinAngulos"))->setValue(8);
    d.show();
    // Cancel hides the dialog with Rejected and, with no aceptar, the 8 set in the box never
    // reaches the stored values.
    QTest::mouseClick(qobject_cast<QPushButton*>(d.componente("botonCancelar")), Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QVERIFY(!d.aceptado());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(d.valores().nAngulos, 128);
  }

  // Even with nothing changed, the values are stored only once "Run" is pressed; before that
  // aceptado is false.
  void runUntouchedStoresTheInitialValues() {
    Dialog d;
    QVERIFY(!d.aceptado());
    d.show();
    QTest::mouseClick(qobject_cast<QPushButton*>(d.componente("botonRun")), Qt::LeftButton);
    QVERIFY(d.aceptado());
    QVERIFY(!d.isVisible());
    const ValoresDialogo& v = d.valores();
    QCOMPARE(v.nAngulos, 128);
    QCOMPARE(v.longitudLinea, 75);
    QCOMPARE(v.longitudMinima, 40);
    QCOMPARE(v.velocidad, 2);
    QCOMPARE(v.tamanoMinimo, 50);
    QCOMPARE(v.tamanoMaximo, 100000);
    QCOMPARE(v.nBins, 10);
    QCOMPARE(v.iteraciones, 25);
    QCOMPARE(v.sigma, 1);
    QCOMPARE(v.ventana, 2);
    QCOMPARE(v.umbral, 150);
    QVERIFY(v.suavizado && v.gradiente && v.umbralizacion && v.deteccion);
    // 'n' goes with "Straight Lines + BG", checked at start; aceptarReadsTheWidgets gets 'c' after
    // checking "Straight Lines Only".
    QCOMPARE(v.tipoSalida, 'n');
  }

  // Values reach the store only in aceptar, and a stage's values only when
  // its box is checked.
  void aceptarReadsTheWidgets() {
    Dialog d;
    auto spin = [&](const char* n) { return qobject_cast<QSpinBox*>(d.componente(n)); };
    auto boton = [&](const char* n) { return qobject_cast<QAbstractButton*>(d.componente(n)); };
    spin("spinAngulos")->setValue(64);
    spin("spinLongitudMinima")->setValue(12);
    spin("spinIteraciones")->setValue(3);
    spin("spinSigma")->setValue(7);
    spin("spinVentana")->setValue(9);
    spin("spinUmbral")->setValue(99);
    boton("checkGradiente")->setChecked(false);
    boton("checkDeteccion")->setChecked(false);
    boton("radioSoloLineas")->setChecked(true);
    // Setting the widgets alone leaves the store at the initial 128.
    QCOMPARE(d.valores().nAngulos, 128);

    d.aceptar();
    const ValoresDialogo& v = d.valores();
    QCOMPARE(v.nAngulos, 64);
    QCOMPARE(v.longitudMinima, 12);
    QVERIFY(v.suavizado);
    QCOMPARE(v.iteraciones, 3);
    QVERIFY(!v.gradiente);
    // With the gradient box unchecked, sigma and ventana keep 1 and 2 although the widgets hold 7
    // and 9, while iteraciones and umbral take 3 and 99 because their boxes stay checked.
    QCOMPARE(v.sigma, 1);
    QCOMPARE(v.ventana, 2);
    QVERIFY(v.umbralizacion);
    QCOMPARE(v.umbral, 99);
    QVERIFY(!v.deteccion);
    QCOMPARE(v.tipoSalida, 'c');
    // Checking one radio button has unchecked the other, so exactly one output type is ever on.
    QVERIFY(!boton("radioLineasFondo")->isChecked());
  }

  // The last run's parameters come back in the next dialog; a value not
  // remembered, or not a number, keeps its initial value.
  void rememberedParametersReturn() {
    QTemporaryDir dir;
    // An INI file in a temporary folder keeps this test apart from the settings init-free tests
    // and the user might hold.
    QSettings ajustes(dir.filePath("ajustes.ini"), QSettings::IniFormat);
    // An empty store gives the initial values.
    QCOMPARE(valoresRecordados(ajustes).nAngulos, 128);
    {
      Dialog d;
      qobject_cast<QSpinBox*>(d.componente("spinAngulos"))->setValue(64);
      qobject_cast<QSpinBox*>(d.componente("spinLongitudMinima"))->setValue(12);
      qobject_cast<QAbstractButton*>(d.componente("checkGradiente"))->setChecked(false);
      qobject_cast<QAbstractButton*>(d.componente("radioSoloLineas"))->setChecked(true);
      d.aceptar();
      // recuerdaValores saves what aceptar stored, not what the widgets hold.
      recuerdaValores(ajustes, d.valores());
    }
    ajustes.setValue("parametros/nBins", "muchos");
    Dialog d;
    // ponValores sets the widgets only; the non-number "muchos" leaves the bins box at its initial
    // 10.
    d.ponValores(valoresRecordados(ajustes));
    QCOMPARE(qobject_cast<QSpinBox*>(d.componente("spinAngulos"))->value(), 64);
    QCOMPARE(qobject_cast<QSpinBox*>(d.componente("spinLongitudMinima"))->value(), 12);
    QCOMPARE(qobject_cast<QSpinBox*>(d.componente("spinBins"))->value(), 10);
    QVERIFY(!qobject_cast<QAbstractButton*>(d.componente("checkGradiente"))->isChecked());
    QVERIFY(qobject_cast<QAbstractButton*>(d.componente("checkSuavizado"))->isChecked());
    QVERIFY(qobject_cast<QAbstractButton*>(d.componente("radioSoloLineas"))->isChecked());
    QCOMPARE(d.valores().nAngulos, 128);  // stored only by "Run"
    // A remembered value beyond its box is clamped, as typed ones are.
    ajustes.setValue("parametros/nAngulos", 99999);
    d.ponValores(valoresRecordados(ajustes));
    // The remembered 99999 is clamped to the angles maximum, 1440.
    QCOMPARE(qobject_cast<QSpinBox*>(d.componente("spinAngulos"))->value(), 1440);
  }

  void closingWithoutRunStoresNothing() {
    Dialog d;
    qobject_cast<QSpinBox*>(d.componente("spinAngulos"))->setValue(8);
    d.show();
    // Closing without "Run", like Cancel, leaves aceptado false and the stored angles at 128.
    d.close();
    QVERIFY(!d.aceptado());
    QCOMPARE(d.valores().nAngulos, 128);
  }
};

// QTEST_MAIN builds the QApplication the dialogs need and runs every private slot, each _data
// function feeding its test's rows.
QTEST_MAIN(DialogoTest)
#include "dialogo_test.moc"
