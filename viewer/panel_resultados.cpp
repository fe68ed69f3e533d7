/*
 * Builds the results dock: a summary line, a sortable table of segments, two histograms, the
 * result folder and a CSV export button. muestra keeps a copy of the results and fills every
 * widget. Each row's region cell carries the segment's index in that copy, so the current sort
 * order can be mapped back. Through this mapping, segmentosEnOrden feeds the export, and
 * filaCambiada reports the chosen segment.
 */
#include "panel_resultados.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include "resultados.h"

namespace {

// The table's columns; the first keeps the segment's place in the list.
enum Columna { kRegion, kLongitud, kAngulo, kX1, kY1, kX2, kY2, kColumnas };

// The value goes through text at the given decimals and back to a double, so the cell both sorts
// and displays the rounded number.
QTableWidgetItem* celda(double valor, int decimales) {
  auto* item = new QTableWidgetItem;
  // A number, so that the column sorts by value; shown rounded.
  item->setData(Qt::DisplayRole, QString::number(valor, 'f', decimales).toDouble());
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

GraficoHistograma::GraficoHistograma(const QString& titulo, const QString& unidad, QWidget* parent)
    : QWidget(parent), titulo_(titulo), unidad_(unidad) {
  setMinimumSize(200, 120);
}

void GraficoHistograma::ponDatos(const DetectedHistogram& datos) {
  datos_ = datos;
  update();
}

void GraficoHistograma::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  const QFontMetrics fm = fontMetrics();
  const int alto = fm.height();
  p.setPen(palette().color(QPalette::Text));
  p.drawText(QRect(0, 2, width(), alto), Qt::AlignHCenter, titulo_);
  // Only as many bars as there are both edges and counts; extra entries in the longer list are not
  // drawn.
  const std::size_t n = std::min(datos_.edges.size(), datos_.counts.size());
  if (n == 0) return;
  // At least 1, so that all-zero counts divide by 1 and draw no bars instead of dividing by zero.
  const int maximo = std::max(1, *std::max_element(datos_.counts.begin(), datos_.counts.begin() + n));
  const QString textoMaximo = QString::number(maximo);
  // The left margin fits the widest axis label, the maximum count, plus a gap.
  const int izquierda = fm.horizontalAdvance(textoMaximo) + 8;
  const QRectF zona(izquierda, alto + 6, width() - izquierda - 8, height() - 2 * alto - 14);
  // A widget too small for a plot area keeps just the title.
  if (zona.width() < 4 || zona.height() < 4) return;

  p.drawLine(zona.bottomLeft(), zona.bottomRight());
  p.drawLine(zona.bottomLeft(), zona.topLeft());
  p.drawText(QRectF(0, zona.top() - alto / 2.0, izquierda - 4, alto), Qt::AlignRight, textoMaximo);
  p.drawText(QRectF(0, zona.bottom() - alto / 2.0, izquierda - 4, alto), Qt::AlignRight, QStringLiteral("0"));
  // Each bin gets an equal slot; the bar is inset one pixel on each side but never narrower than
  // one pixel.
  const double ancho = zona.width() / static_cast<double>(n);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x30, 0x80, 0xd0));
  for (std::size_t b = 0; b < n; ++b) {
    // Bar height is proportional to its count over the maximum: maximum 10, count 5, area 100
    // pixels high gives 50.
    const double h = zona.height() * datos_.counts[b] / maximo;
    p.drawRect(QRectF(zona.left() + b * ancho + 1, zona.bottom() - h, std::max(1.0, ancho - 2), h));
  }
  p.setPen(palette().color(QPalette::Text));
  const QRectF pie(zona.left(), zona.bottom() + 2, zona.width(), alto);
  p.drawText(pie, Qt::AlignLeft, QString::number(datos_.edges.front()));
  p.drawText(pie, Qt::AlignHCenter, unidad_);
  // The right label is the last bin's lower edge, since only edges up to n are read.
  p.drawText(pie, Qt::AlignRight, QString::number(datos_.edges[n - 1]));
}

PanelResultados::PanelResultados(std::shared_ptr<Dialogos> dialogos, QWidget* parent)
    : QDockWidget(tr("Detection Results"), parent), dialogos_(std::move(dialogos)) {
  setObjectName(QStringLiteral("panelResultados"));
  auto* contenido = new QWidget;
  auto* capa = new QVBoxLayout(contenido);
  resumen_ = new QLabel;
  resumen_->setObjectName(QStringLiteral("resumenResultados"));
  capa->addWidget(resumen_);

  tabla_ = new QTableWidget(0, kColumnas);
  tabla_->setObjectName(QStringLiteral("tablaSegmentos"));
  tabla_->setHorizontalHeaderLabels(
      {tr("Region"), tr("Length"), tr("Angle (°)"), tr("x1"), tr("y1"), tr("x2"), tr("y2")});
  tabla_->verticalHeader()->hide();
  tabla_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tabla_->setSelectionMode(QAbstractItemView::SingleSelection);
  tabla_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The detector's order until the user sorts by a column.
  tabla_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  tabla_->setSortingEnabled(true);
  connect(tabla_, &QTableWidget::itemSelectionChanged, this, &PanelResultados::filaCambiada);
  capa->addWidget(tabla_, 1);

  longitudes_ = new GraficoHistograma(tr("Lengths"), tr("length"));
  longitudes_->setObjectName(QStringLiteral("histogramaLongitudes"));
  angulos_ = new GraficoHistograma(tr("Angles"), tr("degrees"));
  angulos_->setObjectName(QStringLiteral("histogramaAngulos"));
  capa->addWidget(longitudes_);
  capa->addWidget(angulos_);

  carpeta_ = new QLabel;
  carpeta_->setObjectName(QStringLiteral("carpetaResultados"));
  carpeta_->setWordWrap(true);
  carpeta_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  capa->addWidget(carpeta_);

  exportar_ = new QPushButton(tr("Export Table as CSV..."));
  exportar_->setObjectName(QStringLiteral("botonExportarCsv"));
  connect(exportar_, &QPushButton::clicked, this, &PanelResultados::exportaCsv);
  capa->addWidget(exportar_);
  setWidget(contenido);
  // Room for the whole table beside the picture.
  setMinimumWidth(460);
  // Starts from empty results so that the summary, the histograms and the disabled export button
  // agree before any detection.
  vacia();
}

void PanelResultados::vacia() { muestra(DetectionResults{}); }

void PanelResultados::muestra(const DetectionResults& resultados) {
  // This copy is what the UserRole indices refer to; segmentosEnOrden and the export read it
  // later.
  resultados_ = resultados;
  const ResumenDeteccion r = resumeDeteccion(resultados.segments);
  resumen_->setText(tr("%n segment(s); length mean %1, median %2", nullptr, r.cuenta)
                        .arg(r.media, 0, 'f', 2)
                        .arg(r.mediana, 0, 'f', 2));
  carpeta_->setText(resultados.folder.isEmpty()
                        ? QString()
                        : tr("Result files in %1").arg(QDir::toNativeSeparators(resultados.folder)));
  longitudes_->ponDatos(resultados.lengths);
  angulos_->ponDatos(resultados.angles);
  exportar_->setEnabled(!resultados.segments.empty());

  // Filled unsorted, so that each row is the segment it was put in as.
  tabla_->setSortingEnabled(false);
  tabla_->clearContents();
  // Rows are recreated for the new count after the old items are removed.
  tabla_->setRowCount(static_cast<int>(resultados.segments.size()));
  for (int i = 0; i < tabla_->rowCount(); ++i) {
    const DetectedSegment& s = resultados.segments[static_cast<std::size_t>(i)];
    QTableWidgetItem* region = celda(s.region, 0);
    // The segment's position in resultados_.segments, which stays with the row whatever column the
    // table is sorted by.
    region->setData(Qt::UserRole, i);
    tabla_->setItem(i, kRegion, region);
    tabla_->setItem(i, kLongitud, celda(s.length, 2));
    tabla_->setItem(i, kAngulo, celda(s.angle, 2));
    tabla_->setItem(i, kX1, celda(s.x1, 1));
    tabla_->setItem(i, kY1, celda(s.y1, 1));
    tabla_->setItem(i, kX2, celda(s.x2, 1));
    tabla_->setItem(i, kY2, celda(s.y2, 1));
  }
  // Turning sorting back on re-applies the column and order the user chose last, if any.
  tabla_->setSortingEnabled(true);
}

std::vector<DetectedSegment> PanelResultados::segmentosEnOrden() const {
  std::vector<DetectedSegment> r;
  // Walks the rows top to bottom as displayed, skipping any row without a region cell, and looks
  // up each segment by its stored index.
  for (int fila = 0; fila < tabla_->rowCount(); ++fila)
    if (const QTableWidgetItem* item = tabla_->item(fila, kRegion))
      r.push_back(resultados_.segments[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())]);
  return r;
}

void PanelResultados::filaCambiada() {
  const QList<QTableWidgetItem*> elegidos = tabla_->selectedItems();
  int indice = -1;
  // With single row selection every chosen item is in one row; its region cell gives the index,
  // and no selection leaves -1.
  for (const QTableWidgetItem* item : elegidos)
    if (item->column() == kRegion) indice = item->data(Qt::UserRole).toInt();
  emit segmentoElegido(indice);
}

void PanelResultados::exportaCsv() {
  // The dialog opens on segments.csv in the result folder, or in the current directory when the
  // results name none.
  const QString inicio = (resultados_.folder.isEmpty() ? QDir::currentPath() : resultados_.folder) +
                         QStringLiteral("/segments.csv");
  QString ruta = dialogos_->nombreGuardar(this, tr("Export Segments"), inicio,
                                          tr("CSV files (*.csv);;All files (*)"), nullptr);
  // An empty name means the dialog was cancelled.
  if (ruta.isEmpty()) return;
  // Only a name with no suffix at all gets .csv appended.
  if (QFileInfo(ruta).suffix().isEmpty()) ruta += QStringLiteral(".csv");
  QSaveFile fichero(ruta);
  const QByteArray texto = textoCsv(segmentosEnOrden()).toUtf8();
  // QSaveFile writes aside and only replaces the target on commit. A failed open, a short write or
  // a failed commit is each reported with the file's error text.
  if (!fichero.open(QIODevice::WriteOnly) || fichero.write(texto) != texto.size() || !fichero.commit())
    dialogos_->error(tr("Export Segments"),
                     tr("The table could not be written to %1: %2")
                         .arg(QDir::toNativeSeparators(ruta), fichero.errorString()));
}
