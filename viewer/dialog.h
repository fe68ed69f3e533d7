#pragma once

#include <QDialog>

#include "escritor_analyze.h"

class QLabel;
class QPushButton;
class QRadioButton;

// The sample type of an Analyze save: 'c' UCHAR, 'u' USHORT, 's' SHORT,
// 'f' FLOAT. SHORT is checked at first.
class Dialog : public QDialog {
  Q_OBJECT

 public:
  explicit Dialog(QWidget* parent = nullptr);
  // After the dialog has closed: the accepted code, or, when it was closed
  // through its frame, the code of the checked button.
  char tipo() const { return tipo_; }
  // What each type would change in the volume to be saved: the dialog says it
  // for the checked type and offers the type that keeps every value.
  void setAlteraciones(const AlteracionesTipo& alteraciones);

 public slots:
  void aceptarTipo();

 protected:
  void done(int resultado) override;

 private:
  char codigoMarcado() const;
  QRadioButton* boton(char codigo) const;
  void avisaAlteraciones();

  char tipo_ = 's';
  QRadioButton* uchar_;
  QRadioButton* ushort_;
  QRadioButton* short_;
  QRadioButton* float_;
  AlteracionesTipo alteraciones_;
  QLabel* aviso_;
  QPushButton* conservar_;
};
