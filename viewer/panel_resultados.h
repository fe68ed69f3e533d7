#pragma once

#include <memory>
#include <vector>

#include <QDockWidget>
#include <QWidget>

#include "dialogos.h"
#include "filterresults.h"

class QLabel;
class QPushButton;
class QTableWidget;

// One histogram of the result files drawn as bars over its bins' lower
// edges.
class GraficoHistograma : public QWidget {
  Q_OBJECT

 public:
  GraficoHistograma(const QString& titulo, const QString& unidad, QWidget* parent = nullptr);
  void ponDatos(const DetectedHistogram& datos);
  const DetectedHistogram& datos() const { return datos_; }
  QSize sizeHint() const override { return {260, 150}; }

 protected:
  void paintEvent(QPaintEvent* evento) override;

 private:
  QString titulo_, unidad_;
  DetectedHistogram datos_;
};

// The dock that shows what the last detection found: the count, the mean
// and median length, the segments in a table that sorts by any column, the
// two histograms, the folder of the result files, and the table's export
// as CSV (its save dialog through the window's dialogs).
class PanelResultados : public QDockWidget {
  Q_OBJECT

 public:
  PanelResultados(std::shared_ptr<Dialogos> dialogos, QWidget* parent = nullptr);
  void muestra(const DetectionResults& resultados);
  void vacia();
  // The segments in the order the table shows them.
  std::vector<DetectedSegment> segmentosEnOrden() const;

 signals:
  // The segment of the row chosen (its place in the detector's list), -1
  // when none is.
  void segmentoElegido(int indice);

 private:
  void exportaCsv();
  void filaCambiada();

  std::shared_ptr<Dialogos> dialogos_;
  DetectionResults resultados_;
  QLabel* resumen_ = nullptr;
  QLabel* carpeta_ = nullptr;
  QTableWidget* tabla_ = nullptr;
  GraficoHistograma* longitudes_ = nullptr;
  GraficoHistograma* angulos_ = nullptr;
  QPushButton* exportar_ = nullptr;
};
