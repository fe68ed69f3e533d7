#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QLineF>
#include <QMainWindow>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include "cubo.h"
#include "dialogos.h"
#include "estado_vista.h"
#include "filterresults.h"
#include "modelo_vista.h"
#include "orientacion.h"
#include "proceso.h"
#include "puntero.h"
#include "render.h"

class PanelResultados;
class QAction;
class QCheckBox;
class QLabel;
class QSettings;
class QSlider;
class QMenu;
class QDragEnterEvent;
class QDropEvent;
class QShowEvent;
class QMouseEvent;
class QScrollArea;
class QSpinBox;
class QToolButton;

// What a window is built with. The constructor already runs the first open
// and the filter, so everything those need is given here.
struct OpcionesVisualizador {
  std::shared_ptr<Dialogos> dialogos;  // null: the real Qt dialogs
  Terminador terminar;                 // null: terminaProceso
  QString rutaPlugin;                  // empty: rutaPluginPorDefecto()
  QStringList ficherosIniciales;       // taken as the answer of the first file dialog
  QString carpetaInicial;              // a folder opened instead of the first file dialog
  QString ficheroAjustes;              // empty: the user's settings (recent files)
};

// The picture label: it draws its pixmap scaled by one factor for both axes
// and centred, so that "Adjust to Window" keeps the picture's proportions and
// a pointer position maps back to the pixel under it.
class EtiquetaImagen : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;
  // Where the pixmap is drawn in the label.
  Encaje encaje() const;
  // The detected segments drawn over the picture, in its pixels' frame
  // (pixel (x, y) covers [x, x + 1) x [y, y + 1)); the one at `resaltado`
  // stands out. The pixmap itself is left as it is.
  void ponSegmentos(std::vector<QLineF> segmentos, int resaltado);
  const std::vector<QLineF>& segmentos() const { return segmentos_; }
  int resaltado() const { return resaltado_; }

 protected:
  void paintEvent(QPaintEvent* evento) override;

 private:
  std::vector<QLineF> segmentos_;
  int resaltado_ = -1;
};

class Visualizador : public QMainWindow {
  Q_OBJECT

 public:
  explicit Visualizador(QWidget* parent = nullptr, OpcionesVisualizador opciones = {});
  ~Visualizador() override;

  // Release the three volumes and reset the view state.
  void liberaCubos();
  // The mixed-format warning (kinds 1 to 4); "Si" runs the mode choice and
  // gives true, "No" gives false (the file choice is asked again).
  bool avisoFormatos(int tipo);
  // Automatic / Manual: a complete new open in that mode; Cancel ends with 0.
  void eligeModo();
  // 0 when the chosen paths are of one kind, 2 for mixed extensions, 3 for
  // several Analyze headers.
  static int compruebaLista(const QStringList& lista);
  // 0, 1 (mixed DICOM and .dat) or 4 (files that cannot be shown); a folder
  // whose first file ends in "qrc" ends the process with 0.
  int compruebaCarpeta(const QString& carpeta);
  void leePaletas();
  // The open dialog's filter: every format the viewer reads, one entry each,
  // the specified entry among them, and all files.
  static QString filtroAbrir();

  const ModeloVista& modelo() const { return modelo_; }
  const EstadoVista& vista() const { return modelo_.vista(); }
  const Cubo* cuboProcesado() const { return modelo_.procesado(); }
  const Cubo* cuboOriginal() const { return modelo_.original(); }
  const Cubo* cuboLeido() const { return modelo_.leido(); }
  const QImage& imagen() const { return imagen_; }
  const Imagen16& buffer() const { return buffer_; }
  const QStringList& ficheros() const { return ficheros_; }
  const QString& ultimaRuta() const { return ultimaRuta_; }
  const std::string& modoApertura() const { return modoApertura_; }
  const QString& textoModo() const { return textoModo_; }
  const std::string& modalidad() const { return modalidad_; }
  const TablaPaletas& paletas() const { return paletas_; }
  int radio() const { return radio_; }
  const QImage& superpuesta() const { return superpuesta_; }
  // What the last completed detection found, and on which slice.
  const std::optional<DetectionResults>& resultados() const { return resultados_; }
  int corteResultados() const { return corteResultados_; }
  const PuntosManuales& puntosManuales() const { return puntosManuales_; }

 signals:
  void windowChangedinferior(int tam_windowinferior);
  void windowChangedsuperior(int tam_windowsuperior);

  // The order of these slots is the order of the window's meta-object table.
 public slots:
  void setwindowinferior(int);
  void setwindowsuperior(int);
  void nuevo();
  void abrirCarpeta();
  void abrirFichero();
  void inicializaCubo();
  void print();
  void guardar();
  void guardarTodas();
  void close();
  void zoomIn();
  void zoomOut();
  void normalSize();
  void fitToWindow();
  void maxSliceChange(int sliceSuperior);
  void minSliceChange(int sliceSuperior);
  void color0();
  void color1();
  void color2();
  void color3();
  void color4();
  void color5();
  void color6();
  void color7();
  void color8();
  void color9();
  void invertir();
  void avancesColor();
  void avances();
  void flips();
  void flipsOr();
  void paleta();
  void noSquare();
  void retrocederImagen();
  void avanzarImagen();
  void retrocederImagenPrincipio();
  void avanzarImagenFinal();
  void avanzarrapido();
  void retrocederrapido();
  void rotar_derecha();
  void rotar_izquierda();
  void imagen_flip_horizontal();
  void imagen_flip_vertical();
  void original();
  void check_medir();
  void check_roi();
  void check_irregular();
  void check_circle();
  void check_circleS();
  void informacion_cabecera();
  void applyFilterBasicoUS();

 protected:
  // The crosshair read-out, the manual edge points and the hidden tools.
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;
  void mouseReleaseEvent(QMouseEvent* evento) override;
  // Files or a folder dropped on the window are opened.
  void dragEnterEvent(QDragEnterEvent* evento) override;
  void dropEvent(QDropEvent* evento) override;
  void showEvent(QShowEvent* evento) override;
  // The wheel and the hover over the picture.
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  struct VentanaInicial {
    const Cubo* cubo = nullptr;
    int inferior = 0;
    int superior = 0;
  };

  void creaAcciones();
  Tinte tinteElegido() const;
  void creaMenus();
  void creaBarraHerramientas();
  void creaBarraEstado();
  void creaControlesOcultos();
  void creaAccionesNuevas();
  void creaMenusNuevos();
  void ponAyudas();

  // Filter > Run Line Detection Again: the detector on the slice shown, which
  // alone is replaced by the result; closing the dialog leaves it as it was.
  void filtraCorteMostrado();
  // One run of the plug-in on `trabajo`, its failures told; true when the
  // slice came back filtered. What its detection found on slice `corte` is
  // kept for the overlay and the results panel.
  bool ejecutaFiltro(Cubo& trabajo, int corte);
  void ponResultados(std::optional<DetectionResults> resultados, int corte);
  // The detected segments over the slice they were found on, as the slice
  // is turned and mirrored, when View > Show Detected Segments is on.
  void muestraSegmentos();

  // Opening from the window: the file dialog's answer, a drop, a recent
  // entry or the command line go through the specified flows with the paths
  // given; nothing chosen leaves the window as it is.
  void abreElegidos(const QStringList& rutas);
  // The settings that keep the recent files.
  std::unique_ptr<QSettings> ajustes() const;
  void abreCarpetaElegida(const QString& carpeta);
  void abrirDesdeMenu();
  void abrirCarpetaDesdeMenu();
  void anadeReciente(const QString& entrada);
  void rellenaRecientes();
  void ajustaTamanoInicial();
  // "scan.hdr - Original Image": the file or folder opened, then the title.
  void ponTitulo(const QString& nombre);
  void leeVistaDelFichero(const std::string& clave, const QString& primera, bool carpeta);

  void muestraCorte();
  void avanzaCortes(int k);
  void vaACorte(int indice);
  void muestraPosicionCorte();
  void aplicaVentana(VentanaGris v);
  void ventanaAutomatica();
  void reiniciaVentana();
  void zoomEnPunto(double factor, QPointF enVisor);
  void muestraZoom();
  void leeEnVivo(int x, int y);
  void conmutaModoManual(bool activo);
  void ponRangoSpins();

  bool intentaAbrirFichero(const QStringList* elegidos = nullptr);
  bool intentaAbrirCarpeta(const QString* elegida = nullptr);
  std::function<bool()> fallaConservando(bool conserva);
  void inicializaCuboOError();
  // The one way a failure reaches the user: a line on stderr and a box.
  void informaError(const QString& texto);
  // A file or folder that could not be opened, and why.
  void informaError(const QString& ruta, const QString& motivo);
  void termina(int estado);

  void colorN(int n);
  void conmutaColor(QAction* accion, int n);
  void recoloreaCon(int n);
  void ajustaAccionesZoom();
  void redimensionaEtiqueta();
  void muestraImagen(const QImage& im);
  void muestraEnEtiqueta();
  QString primerFicheroElegido() const;

  QPoint posicionEvento(const QMouseEvent* evento) const;
  uint16_t valorEn(int x, int y) const;
  bool herramientaMarcada() const;
  bool circuloMarcado() const;
  void ponPunto(int x, int y);
  void nuevaSuperpuesta();
  void muestraSuperpuesta();
  void recogePuntoManual(const QMouseEvent* evento, int x, int y, uint16_t valor);
  void pulsaCirculo(const QMouseEvent* evento, int x, int y);

  OpcionesVisualizador opciones_;
  std::shared_ptr<Dialogos> dialogos_;

  ModeloVista modelo_;
  std::shared_ptr<Region> region_;
  std::shared_ptr<Punto> punto_;
  VentanaInicial ventanaInicial_;
  QString textoModo_;
  QString ultimaRuta_;
  QStringList ficheros_;
  Imagen16 buffer_;
  QImage imagen_;
  QImage superpuesta_;
  // Which picture the overlay was copied from, so that a stale overlay from
  // another slice or window is never put back on the label.
  qint64 origenSuperpuesta_ = 0;
  PuntosManuales puntosManuales_;
  int radio_ = 8;
  std::string modalidad_;
  std::string modoApertura_;
  QPrinter impresora_{QPrinter::ScreenResolution};
  TablaPaletas paletas_;
  int maxSlice_ = 0;
  int minSlice_ = 0;
  bool primeraEleccion_ = true;
  // The window the open decided (before the data range could replace it),
  // for "Reset window".
  VentanaGris ventanaAbierta_;
  // A right-drag on the picture: where it started and the window then.
  std::optional<std::pair<QPointF, VentanaGris>> arrastreVentana_;
  // DICOM Window Center/Width of the file opened, when it has them.
  std::optional<VentanaGris> ventanaFichero_;
  int restoRueda_ = 0;
  // The pixel the live read-out shows, read again when the slice or the
  // window changes under a still pointer.
  std::optional<QPoint> pixelLeido_;
  bool tamanoHecho_ = false;

  EtiquetaImagen* etiquetaImagen_ = nullptr;
  QScrollArea* areaScroll_ = nullptr;
  QLabel* etiquetaFichero_ = nullptr;
  QSpinBox* spinInferior_ = nullptr;
  QSpinBox* spinSuperior_ = nullptr;
  QSlider* deslizadorCorte_ = nullptr;
  QLabel* etiquetaCorte_ = nullptr;
  QLabel* etiquetaZoom_ = nullptr;
  QLabel* etiquetaLectura_ = nullptr;
  QLabel* etiquetaModo_ = nullptr;

  QAction* accionNuevo_ = nullptr;
  QAction* accionAbrir_ = nullptr;
  QAction* accionAbrirCarpeta_ = nullptr;
  QAction* accionImprimir_ = nullptr;
  QAction* accionGuardar_ = nullptr;
  QAction* accionGuardarTodas_ = nullptr;
  QAction* accionSalir_ = nullptr;
  QAction* accionZoomIn_ = nullptr;
  QAction* accionZoomOut_ = nullptr;
  QAction* accionNormal_ = nullptr;
  QAction* accionAjustar_ = nullptr;
  QAction* accionInformacion_ = nullptr;
  QAction* accionVolumen_ = nullptr;
  QAction* accionPaleta_[9] = {};
  QAction* accionInvertir_ = nullptr;
  QAction* accionCabecera_ = nullptr;
  QAction* accionAbrirMenu_ = nullptr;
  QAction* accionAbrirCarpetaMenu_ = nullptr;
  QAction* accionVentanaAuto_ = nullptr;
  QAction* accionVentanaInicial_ = nullptr;
  QAction* accionManual_ = nullptr;
  QAction* accionFiltrar_ = nullptr;
  QAction* accionSegmentos_ = nullptr;
  PanelResultados* panelResultados_ = nullptr;
  std::optional<DetectionResults> resultados_;
  int corteResultados_ = -1;
  int segmentoElegido_ = -1;
  QList<QAction*> accionesCorte_;
  QMenu* menuRecientes_ = nullptr;

  QMenu* menuArchivo_ = nullptr;
  QMenu* menuVer_ = nullptr;

  QCheckBox* checkMedir_ = nullptr;
  QCheckBox* checkRoi_ = nullptr;
  QCheckBox* checkBorde_ = nullptr;
  QToolButton* botonCircle_ = nullptr;
  QToolButton* botonCircleS_ = nullptr;
  QToolButton* botonIrregular_ = nullptr;
  QToolButton* botonOriginal_ = nullptr;
};
