/*
 * Lets the user pick the sample type for an Analyze save from four radio buttons, and warns about
 * how many samples the checked type would alter. Every toggle of a button, and every call to
 * setAlteraciones, re-runs avisaAlteraciones. That method reads the checked code and the stored
 * alteraciones_, then shows or hides the warning label and the button that switches to the type
 * that keeps every value. The chosen code lands in tipo_ whenever the dialog closes, whether it
 * was accepted or not.
 */
#include "dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

Dialog::Dialog(QWidget* parent) : QDialog(parent) {
  uchar_ = new QRadioButton(QStringLiteral("UCHAR"));
  ushort_ = new QRadioButton(QStringLiteral("USHORT"));
  short_ = new QRadioButton(QStringLiteral("SHORT"));
  float_ = new QRadioButton(QStringLiteral("FLOAT"));
  uchar_->setObjectName(QStringLiteral("botonUCHAR"));
  ushort_->setObjectName(QStringLiteral("botonUSHORT"));
  short_->setObjectName(QStringLiteral("botonSHORT"));
  float_->setObjectName(QStringLiteral("botonFLOAT"));
  // SHORT starts checked, which matches the 's' that tipo_ holds before the dialog closes.
  short_->setChecked(true);

  auto* aceptar = new QPushButton(tr("Aceptar"));
  aceptar->setObjectName(QStringLiteral("botonAceptar"));

  auto* cancelar = new QPushButton(tr("Cancel"));
  cancelar->setObjectName(QStringLiteral("botonCancelar"));
  // The warning and the keep-values button stay hidden until avisaAlteraciones finds a non-zero
  // count for the checked type.
  aviso_ = new QLabel;
  aviso_->setObjectName(QStringLiteral("avisoTipo"));
  aviso_->setWordWrap(true);
  aviso_->hide();
  conservar_ = new QPushButton;
  conservar_->setObjectName(QStringLiteral("botonConservar"));
  conservar_->hide();

  auto* rejilla = new QGridLayout(this);
  rejilla->addWidget(uchar_, 0, 0);
  rejilla->addWidget(ushort_, 1, 0);
  rejilla->addWidget(short_, 2, 0);
  rejilla->addWidget(float_, 3, 0);
  rejilla->addWidget(aceptar, 4, 0);
  rejilla->addWidget(cancelar, 4, 1);
  // The warning and the button below it span both grid columns so long text wraps across the full
  // width.
  rejilla->addWidget(aviso_, 5, 0, 1, 2);
  rejilla->addWidget(conservar_, 6, 0, 1, 2);

  connect(aceptar, &QPushButton::clicked, this, &Dialog::aceptarTipo);
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  for (QRadioButton* b : {uchar_, ushort_, short_, float_})
    connect(b, &QRadioButton::toggled, this, [this] { avisaAlteraciones(); });
  // Checking the button of the keeping type fires its toggled signal, so the warning is recomputed
  // for it; an unknown code from conserva() gives a null button and nothing happens.
  connect(conservar_, &QPushButton::clicked, this, [this] {
    if (QRadioButton* b = boton(alteraciones_.conserva())) b->setChecked(true);
  });
  setWindowTitle(tr("Tipo Format"));
}

// With FLOAT checked, or with no button checked at all, the result is 'f'.
char Dialog::codigoMarcado() const {
  if (uchar_->isChecked()) return 'c';
  if (ushort_->isChecked()) return 'u';
  if (short_->isChecked()) return 's';
  return 'f';
}

// Turns a code back into its button; any code outside c, u, s and f gives nullptr, and the callers
// test for it.
QRadioButton* Dialog::boton(char codigo) const {
  switch (codigo) {
    case 'c': return uchar_;
    case 'u': return ushort_;
    case 's': return short_;
    case 'f': return float_;
    default: return nullptr;
  }
}

void Dialog::setAlteraciones(const AlteracionesTipo& alteraciones) {
  alteraciones_ = alteraciones;
  avisaAlteraciones();
}

void Dialog::avisaAlteraciones() {
  const char codigo = codigoMarcado();
  const std::size_t n = alteraciones_.de(codigo);
  // A value of n equal to 0 for the checked code hides the warning and leaves the old text in
  // place, unseen.
  aviso_->setVisible(n > 0);
  conservar_->setVisible(false);
  if (n == 0) return;
  // QT_TR_NOOP only marks these strings for extraction; tr(porQue) translates them when the text
  // is built.
  const char* porQue = codigo == 'c'   ? QT_TR_NOOP("it holds only 0 to 255")
                       : codigo == 's' ? QT_TR_NOOP("it holds only -32768 to 32767")
                       : codigo == 'u' ? QT_TR_NOOP("it holds only 0 to 65535")
                                       : QT_TR_NOOP("it rounds what a float cannot hold");
  // boton(codigo) cannot be null here, because codigo always comes from codigoMarcado. For
  // example, with SHORT checked and n = 12, the text reads "SHORT would change 12 samples of this
  // volume: it holds only -32768 to 32767."
  QString texto = tr("%1 would change %2 samples of this volume: %3.")
                      .arg(boton(codigo)->text())
                      .arg(n)
                      .arg(tr(porQue));
  // The offer appears only when conserva() names one of the four buttons. The button caption then
  // reads, for instance, "Use FLOAT".
  if (QRadioButton* conserva = boton(alteraciones_.conserva())) {
    texto += QLatin1Char(' ') + tr("%1 keeps every value.").arg(conserva->text());
    conservar_->setText(tr("Use %1").arg(conserva->text()));
    conservar_->setVisible(true);
  }
  aviso_->setText(texto);
}

void Dialog::aceptarTipo() {
  // accept() also goes through done(), which reads the same checked code again.
  tipo_ = codigoMarcado();
  accept();
}

// Closing through the frame (or Escape) cancels the save; the code is still
// the type the user sees checked, rather than a code nobody chose.
void Dialog::done(int resultado) {
  tipo_ = codigoMarcado();
  QDialog::done(resultado);
}
