/*
 * Drives the real message boxes and data-type dialog of DialogosQt the way a user would. Each call
 * opens a modal dialog and blocks in its own event loop. So each test first queues a handler with
 * alAparecer, and that handler runs inside the loop. The handler records the title, text, icon and
 * button labels, then clicks the wanted button. After the blocking call returns, the test checks
 * the return value and the recorded values.
 */
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "dialog.h"
#include "dialogos.h"
#include "escritor_analyze.h"

namespace {

// Runs `accion` on the modal dialog as soon as it is up.
void alAparecer(std::function<void(QWidget*)> accion) {
  // A zero-delay timer fires only once an event loop runs, which here is the dialog's own loop
  // inside the blocking call, so the handler never runs before the call is made.
  QTimer::singleShot(0, [accion] {
    QWidget* modal = QApplication::activeModalWidget();
    // The loop can spin before the dialog is shown; the handler is then queued again for the next
    // pass, one pass at a time, until a modal widget exists.
    if (!modal) {
      alAparecer(accion);
      return;
    }
    accion(modal);
  });
}

// Sorted so that the comparison does not depend on the order the platform lays buttons out in; a
// box with Si and No gives {"No", "Si"}.
QStringList textosBotones(QMessageBox* caja) {
  QStringList t;
  for (QAbstractButton* b : caja->buttons()) t << b->text();
  t.sort();
  return t;
}

// Matches the visible label exactly; a label not on the box gives nullptr.
QAbstractButton* boton(QMessageBox* caja, const QString& texto) {
  for (QAbstractButton* b : caja->buttons())
    if (b->text() == texto) return b;
  return nullptr;
}

}  // namespace

// The real dialogs behind the window's questions, driven as a user would.
class PruebaDialogosQt : public QObject {
  Q_OBJECT

 private slots:
  void formatWarningHasSiAndNo_data() {
    QTest::addColumn<QString>("pulsado");
    QTest::addColumn<bool>("resultado");
    QTest::newRow("Si") << "Si" << true;
    QTest::newRow("No") << "No" << false;
  }
  // The locals are captured by reference and filled in during avisoFormatos, so they can only be
  // compared after it returns.
  void formatWarningHasSiAndNo() {
    QFETCH(QString, pulsado);
    QFETCH(bool, resultado);
    QString titulo, texto;
    QStringList botones;
    QMessageBox::Icon icono{};
    alAparecer([&](QWidget* w) {
      auto* caja = qobject_cast<QMessageBox*>(w);
      QVERIFY(caja);
      // The box is top-level, with no parent widget.
      QVERIFY(!caja->parentWidget());
      titulo = caja->windowTitle();
      texto = caja->text();
      icono = caja->icon();
      botones = textosBotones(caja);
      boton(caja, pulsado)->click();
    });
    // The handler was queued above, before the dialog exists; it fires inside avisoFormatos.
    DialogosQt d;
    QCOMPARE(d.avisoFormatos(QStringLiteral("<p>texto")), resultado);
    QCOMPARE(titulo, QStringLiteral("Dravoni"));
    QCOMPARE(texto, QStringLiteral("<p>texto"));
    QCOMPARE(icono, QMessageBox::Warning);
    QCOMPARE(botones, (QStringList{"No", "Si"}));
  }

  void modeChoiceHasThreeButtons_data() {
    QTest::addColumn<QString>("pulsado");
    QTest::addColumn<int>("modo");
    QTest::newRow("Automatic") << "Automatic" << int(Dialogos::Modo::automatico);
    QTest::newRow("Manual") << "Manual" << int(Dialogos::Modo::manual);
    QTest::newRow("Cancel") << "Cancel" << int(Dialogos::Modo::cancelar);
  }
  void modeChoiceHasThreeButtons() {
    QFETCH(QString, pulsado);
    QFETCH(int, modo);
    QString informativo;
    QStringList botones;
    alAparecer([&](QWidget* w) {
      auto* caja = qobject_cast<QMessageBox*>(w);
      QVERIFY(caja);
      informativo = caja->informativeText();
      botones = textosBotones(caja);
      boton(caja, pulsado)->click();
    });
    DialogosQt d;
    // The enum is compared as an int because the data column holds ints.
    QCOMPARE(int(d.eligeModo(QStringLiteral("<p>Select:</p>"))), modo);
    QCOMPARE(informativo, QStringLiteral("<p>Select:</p>"));
    QCOMPARE(botones, (QStringList{"Automatic", "Cancel", "Manual"}));
  }

  // One handler serves three boxes, but each alAparecer queues a single timer, so it is armed
  // again before every call.
  void informationAndErrorBoxes() {
    QString titulo, texto;
    QMessageBox::Icon icono{};
    auto mira = [&](QWidget* w) {
      auto* caja = qobject_cast<QMessageBox*>(w);
      QVERIFY(caja);
      titulo = caja->windowTitle();
      texto = caja->text();
      icono = caja->icon();
      // Whatever the first button is, clicking it closes the box so that the call returns.
      caja->buttons().first()->click();
    };
    DialogosQt d;
    alAparecer(mira);
    d.informacion(QStringLiteral("Header Info"), QString::fromUtf8("Información"));
    QCOMPARE(titulo, QStringLiteral("Header Info"));
    QCOMPARE(texto, QString::fromUtf8("Información"));
    QCOMPARE(icono, QMessageBox::Information);

    alAparecer(mira);
    d.error(QStringLiteral("Dravoni"), QStringLiteral("Cannot open x"));
    QCOMPARE(icono, QMessageBox::Critical);
    QCOMPARE(texto, QStringLiteral("Cannot open x"));

    alAparecer(mira);
    d.aviso(QStringLiteral("Dravoni"), QStringLiteral("short"));
    QCOMPARE(icono, QMessageBox::Warning);
  }

  void continueBoxHasOneButton() {
    QStringList botones;
    alAparecer([&](QWidget* w) {
      auto* caja = qobject_cast<QMessageBox*>(w);
      QVERIFY(caja);
      botones = textosBotones(caja);
      caja->buttons().first()->click();
    });
    // A temporary DialogosQt is enough: continuar returns nothing, and only the single button
    // label is checked.
    DialogosQt().continuar(QStringLiteral("<p>Select</p>"));
    QCOMPARE(botones, QStringList{"Continue"});
  }

  void dataTypeDialogGivesTheCheckedCode() {
    alAparecer([](QWidget* w) {
      auto* d = qobject_cast<Dialog*>(w);
      QVERIFY(d);
      // The widgets are looked up by object name; checking the USHORT radio button and accepting
      // makes tipoDato return the code 'u'.
      d->findChild<QRadioButton*>("botonUSHORT")->click();
      d->findChild<QPushButton*>("botonAceptar")->click();
    });
    QCOMPARE(DialogosQt().tipoDato(AlteracionesTipo{}), std::optional<char>('u'));
  }

  void escapeInTheDataTypeDialogCancels() {
    // Escape rejects the dialog, and tipoDato then gives an empty optional instead of a code.
    alAparecer([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(DialogosQt().tipoDato(AlteracionesTipo{}), std::optional<char>());
  }

  // A long list of failures scrolls inside a box of a fixed size.
  void aLongListScrolls() {
    QStringList lineas;
    // Numbers are padded to four digits, so i = 7 gives "/x/cortes_0007.png: Permission denied".
    for (int i = 1; i <= 288; ++i) lineas << QStringLiteral("/x/cortes_%1.png: Permission denied").arg(i, 4, 10, QLatin1Char('0'));
    int alto = 0, filas = 0;
    alAparecer([&](QWidget* w) {
      alto = w->height();
      // If the dialog has no list widget, filas stays 0 and the count check below fails.
      if (auto* l = w->findChild<QListWidget*>()) filas = l->count();
      qobject_cast<QDialog*>(w)->accept();
    });
    DialogosQt().lista(QStringLiteral("Dravoni"), QStringLiteral("288 of the 288 slices could not be saved:"), lineas);
    QCOMPARE(filas, 288);
    // The height is printed on failure; 288 rows must still fit in at most 600 pixels.
    QVERIFY2(alto > 0 && alto <= 600, qPrintable(QString::number(alto)));
  }
};

QTEST_MAIN(PruebaDialogosQt)
#include "dialogos_test.moc"
