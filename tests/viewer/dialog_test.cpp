/*
 * Drives the dialog that picks a sample type through Qt Test. Its checks cover the grid of four
 * type buttons above an accept button, SHORT checked by default, and a meta-object that declares
 * only aceptarTipo(). Data rows click a type button, then accept or close by the frame, and
 * compare the letter from tipo() and the dialog result. Another case passes change counts through
 * setAlteraciones and checks the warning and the button that offers another type. Escape and
 * Cancel must both reject.
 */
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "dialog.h"

class PruebaDialog : public QObject {
  Q_OBJECT

 private slots:
  void layoutAndTitle() {
    Dialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Tipo Format"));
    auto* rejilla = qobject_cast<QGridLayout*>(d.layout());
    QVERIFY(rejilla);
    const char* const textos[] = {"UCHAR", "USHORT", "SHORT", "FLOAT", "Aceptar"};
    for (int fila = 0; fila < 5; ++fila) {
      auto* b = qobject_cast<QAbstractButton*>(rejilla->itemAtPosition(fila, 0)->widget());
      QVERIFY(b);
      QCOMPARE(b->text(), QString::fromLatin1(textos[fila]));
    }
    QVERIFY(d.findChild<QRadioButton*>("botonSHORT")->isChecked());
    const QMetaObject* mo = d.metaObject();
    QCOMPARE(mo->className(), "Dialog");
    // Counts only the methods Dialog itself declares, so adding any slot, signal or invokable to
    // it fails here.
    QCOMPARE(mo->methodCount() - mo->methodOffset(), 1);
    QCOMPARE(mo->method(mo->methodOffset()).methodSignature(), QByteArray("aceptarTipo()"));
  }

  void chosenType_data() {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<bool>("porElMarco");
    QTest::addColumn<char>("codigo");
    // An empty button name clicks nothing, so the default SHORT and its code 's' stand.
    QTest::newRow("unchanged, accepted") << "" << false << 's';
    QTest::newRow("FLOAT, accepted") << "botonFLOAT" << false << 'f';
    QTest::newRow("UCHAR, accepted") << "botonUCHAR" << false << 'c';
    QTest::newRow("USHORT, accepted") << "botonUSHORT" << false << 'u';
    // Closing by the frame gives Rejected, yet tipo() still reports the checked type.
    QTest::newRow("unchanged, closed by the frame") << "" << true << 's';
    QTest::newRow("UCHAR, closed by the frame") << "botonUCHAR" << true << 'c';
  }

  // Before anything is written the dialog says what the checked type would
  // change and offers the type that keeps every value.
  void saysWhatATypeWouldChange() {
    Dialog d;
    AlteracionesTipo a;
    a.uchar = 900;
    // Only the UCHAR and SHORT counts are set, and the checks below expect USHORT to be the type
    // offered.
    a.short_ = 62665;
    d.setAlteraciones(a);
    d.show();
    auto* aviso = d.findChild<QLabel*>("avisoTipo");
    auto* conservar = d.findChild<QPushButton*>("botonConservar");
    QVERIFY(aviso->isVisible());  // SHORT, checked at first
    QVERIFY2(aviso->text().startsWith("SHORT would change 62665 samples"), qPrintable(aviso->text()));
    QVERIFY(aviso->text().contains("USHORT keeps every value"));
    QCOMPARE(conservar->text(), QStringLiteral("Use USHORT"));
    d.findChild<QRadioButton*>("botonUCHAR")->click();
    QVERIFY2(aviso->text().startsWith("UCHAR would change 900 samples"), qPrintable(aviso->text()));
    // Taking the offer checks USHORT, and with it both the warning and the offer button disappear.
    conservar->click();
    QVERIFY(d.findChild<QRadioButton*>("botonUSHORT")->isChecked());
    QVERIFY(!aviso->isVisible());
    QVERIFY(!conservar->isVisible());
    d.findChild<QPushButton*>("botonAceptar")->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.tipo(), 'u');
  }

  void escapeAndCancelReject_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("Cancel") << false;
  }
  void escapeAndCancelReject() {
    QFETCH(bool, escape);
    Dialog d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Escape goes through the key handling, while Cancel goes through its button; both must leave
    // the dialog hidden and rejected.
    if (escape)
      QTest::keyClick(&d, Qt::Key_Escape);
    else
      d.findChild<QPushButton*>("botonCancelar")->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
  }
  void chosenType() {
    QFETCH(QString, boton);
    QFETCH(bool, porElMarco);
    QFETCH(char, codigo);
    Dialog d;
    d.show();
    // The row's object name picks the radio button, so a renamed button makes findChild return
    // null here.
    if (!boton.isEmpty()) d.findChild<QRadioButton*>(boton)->click();
    if (porElMarco)
      d.close();
    else
      d.findChild<QPushButton*>("botonAceptar")->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.tipo(), codigo);
    QCOMPARE(d.result(), int(porElMarco ? QDialog::Rejected : QDialog::Accepted));
  }
};

QTEST_MAIN(PruebaDialog)
#include "dialog_test.moc"
