/*
 * The viewer's main window: the constructor builds actions, menus, tool bar, status bar and hidden
 * tool controls, then opens a volume and runs the filter once. An open reads through
 * intentaAbrirFichero or intentaAbrirCarpeta, then leeVistaDelFichero settles signedness and the
 * file's own window, and inicializaCuboOError clones the read volume into the processed one and
 * sets the first window. Showing a slice is avances, which copies the slice on screen into
 * buffer_, then noSquare, which renders buffer_ through the window and tint into imagen_ and the
 * label. The checked palette and inversion actions hold the tint state.
 */
#include "visualizador.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "anfitrion.h"
#include "apertura.h"
#include "carpeta.h"
#include "companion.h"
#include "errores.h"
#include "observador_visor.h"
#include "panel_resultados.h"
#include "vista_fichero.h"

namespace {

// A missing icon file is an empty icon, silently.
QIcon icono(const char* nombre) {
  const QString ruta = rutaRecurso(QStringLiteral("./images/") + QLatin1String(nombre));
  return QFileInfo::exists(ruta) ? QIcon(ruta) : QIcon();
}

// The text after the last "." of a path in its local 8-bit form (the whole
// path when it has none).
QString extension(const QString& ruta) {
  // lastIndexOf gives -1 when there is no dot, so the slice then starts at 0. The dot is searched
  // in the whole path: "/data/a.b/file" gives "b/file".
  const QByteArray local = ruta.toLocal8Bit();
  return QString::fromLocal8Bit(local.mid(local.lastIndexOf('.') + 1));
}

// A pixel size the volume must carry; a volume without it cannot be shown.
double atributoNecesario(const AttributeMap& atributos, const char* clave, const QString& ruta) {
  if (!atributos.contains(clave))
    throw ErrorLectura(ruta.toStdString(),
                       std::string("the volume has no \"") + clave + "\" attribute");
  // std::atof yields 0 for text that is not a number, so a present but unreadable size becomes 0
  // rather than an error.
  return std::atof(atributos.at(clave).c_str());
}

// Indexed by the code compruebaLista or compruebaCarpeta returns: 1 mixed extensions in a folder,
// 2 mixed extensions in a list, 3 an .hdr in a list of several files, 4 a folder holding a file
// other than .dcm or .dat. Entry 0 is never shown, since 0 means no warning.
const char* const kTextoAviso[] = {
    "",
    "<p>Este directorio contine ficheros de distintos formatos. El directorio debe contener "
    "ficheros del mismo formato.<p><p>Desea continuar?",
    "<p>Esta lista contiene ficheros de distintos formatos. La lista debe contener ficheros del "
    "mismo formato.<p><p>Desea continuar?",
    "<p>Esta lista contiene ficheros de distintos formatos. La lista debe contener ficheros del "
    "mismo formato.<p><p>Desea continuar?",
    "<p>Este directorio contine formatos de imagen que no pueden ser visualizados. "
    "<p><p>Desea continuar?",
};

// Shown by eligeModo before the open it starts.
const char* const kTextoModo =
    "<p>Select:</p><ul><li><b>Automatic: </b> Initial contour automatically detected</li>"
    "<li><b>Manual: </b> Initial contour set by hand</li><li><b>Cancel: </b> Exit the "
    "program.</li></ul><p>Next, for <b><i>Analyze</i></b> select one <b>.hdr</b> file. For "
    "<b><i>DICOM</i></b>, select all <b>.dcm</b> files.<p>";

}  // namespace

Visualizador::Visualizador(QWidget* parent, OpcionesVisualizador opciones)
    : QMainWindow(parent), opciones_(std::move(opciones)) {
  // Defaults fill every option left empty before any widget exists, because the open at the end of
  // the constructor already goes through dialogos_, termina and the plug-in path.
  dialogos_ = opciones_.dialogos ? opciones_.dialogos : std::make_shared<DialogosQt>();
  // A caller's terminar replaces ending the process, so every termina call, a cancelled file
  // choice included, goes through it.
  if (!opciones_.terminar) opciones_.terminar = [](int estado) { terminaProceso(estado); };
  if (opciones_.rutaPlugin.isEmpty()) opciones_.rutaPlugin = rutaPluginPorDefecto();

  etiquetaImagen_ = new EtiquetaImagen;
  etiquetaImagen_->setObjectName(QStringLiteral("etiquetaImagen"));
  etiquetaImagen_->setBackgroundRole(QPalette::Base);
  // Ignored lets the label take whatever size redimensionaEtiqueta or the scroll area gives it,
  // and scaled contents stretch the pixmap to that size, which is how the zoom is shown.
  etiquetaImagen_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  etiquetaImagen_->setScaledContents(true);

  areaScroll_ = new QScrollArea;
  areaScroll_->setObjectName(QStringLiteral("areaScroll"));
  areaScroll_->setBackgroundRole(QPalette::Dark);
  areaScroll_->setWidget(etiquetaImagen_);
  setCentralWidget(areaScroll_);

  auto* barraEstado = new QStatusBar;
  barraEstado->setObjectName(QStringLiteral("menuArchivo"));
  setStatusBar(barraEstado);

  // Order matters: the menus add the actions made first, and the spin boxes, hidden check boxes
  // and results panel must exist before the open below, since inicializaCuboOError and the pointer
  // handlers use them.
  creaAcciones();
  creaMenus();
  creaBarraHerramientas();
  creaBarraEstado();
  creaControlesOcultos();
  panelResultados_ = new PanelResultados(dialogos_, this);
  panelResultados_->toggleViewAction()->setObjectName(QStringLiteral("accionPanelResultados"));
  addDockWidget(Qt::RightDockWidgetArea, panelResultados_);
  panelResultados_->hide();
  // Picking a row in the panel only changes the highlighted segment; the picture is not rendered
  // again.
  connect(panelResultados_, &PanelResultados::segmentoElegido, this, [this](int indice) {
    segmentoElegido_ = indice;
    muestraSegmentos();
  });
  creaAccionesNuevas();
  creaMenusNuevos();
  ponAyudas();

  setWindowTitle(tr("Original Image"));
  setWindowIcon(icono("orv.svg"));
  resize(516, 630);
  move(0, 0);

  // Hover read-out, the wheel, drops.
  setAcceptDrops(true);
  // Tracking on every layer lets move events arrive with no button pressed, which mouseMoveEvent
  // turns into the live read-out.
  for (QWidget* w : {static_cast<QWidget*>(this), centralWidget(), areaScroll_->viewport(),
                     static_cast<QWidget*>(etiquetaImagen_)})
    w->setMouseTracking(true);
  areaScroll_->viewport()->installEventFilter(this);

  // A start folder also spends the first choice, so ficherosIniciales are not used afterwards;
  // otherwise abrirFichero asks until something opens or the user cancels.
  if (!opciones_.carpetaInicial.isEmpty()) {
    primeraEleccion_ = false;
    abreCarpetaElegida(opciones_.carpetaInicial);
  } else {
    abrirFichero();
  }
  areaScroll_->setFocus();
  // Runs the filter on slice 0 of the new volume; with no processed volume it does nothing.
  applyFilterBasicoUS();
}

Visualizador::~Visualizador() = default;

void Visualizador::creaAcciones() {
  auto crea = [this](const char* nombre, const char* icon, const char* texto, const char* atajo,
                     bool activa) {
    // Parented to the window, so the actions live as long as it does; shortcuts go through tr too,
    // so a translation can change them.
    auto* a = new QAction(icono(icon), tr(texto), this);
    a->setObjectName(QLatin1String(nombre));
    if (atajo) a->setShortcut(QKeySequence(tr(atajo)));
    a->setEnabled(activa);
    return a;
  };

  accionNuevo_ = crea("accionNuevo", "new.png", "New...", "Ctrl+O", true);
  connect(accionNuevo_, &QAction::triggered, this, &Visualizador::nuevo);
  accionAbrir_ = crea("accionAbrir", "open.png", "Open File...", "Ctrl+I", true);
  connect(accionAbrir_, &QAction::triggered, this, &Visualizador::abrirFichero);
  accionAbrirCarpeta_ = crea("accionAbrirCarpeta", "open.png", "Abrir directorio...", "Ctrl+L", true);
  connect(accionAbrirCarpeta_, &QAction::triggered, this, &Visualizador::abrirCarpeta);
  accionImprimir_ = crea("accionImprimir", "save.png", "Save PDF...", "Ctrl+P", false);
  connect(accionImprimir_, &QAction::triggered, this, &Visualizador::print);
  accionGuardar_ = crea("accionGuardar", "save.png", "Save As...", "Ctrl+G", true);
  connect(accionGuardar_, &QAction::triggered, this, &Visualizador::guardar);
  accionGuardarTodas_ = crea("accionGuardarTodas", "save.png", "Save All As...", "Ctrl+T", true);
  connect(accionGuardarTodas_, &QAction::triggered, this, &Visualizador::guardarTodas);
  accionSalir_ = crea("accionSalir", "salir.png", "Exit", "Ctrl+Q", true);
  connect(accionSalir_, &QAction::triggered, this, &Visualizador::close);
  accionZoomIn_ = crea("accionZoomIn", "zoom_in.png", "Zoom &In (25%)", "Ctrl++", false);
  connect(accionZoomIn_, &QAction::triggered, this, &Visualizador::zoomIn);
  accionZoomOut_ = crea("accionZoomOut", "zoom_out.png", "Zoom &Out (25%)", "Ctrl+-", false);
  connect(accionZoomOut_, &QAction::triggered, this, &Visualizador::zoomOut);
  accionNormal_ = crea("accionNormal", "normal.png", "&Normal", "Ctrl+D", false);
  connect(accionNormal_, &QAction::triggered, this, &Visualizador::normalSize);
  accionAjustar_ = crea("accionAjustar", "expandir.png", "&Adjust to Window ", "Ctrl+F", false);
  accionAjustar_->setCheckable(true);
  connect(accionAjustar_, &QAction::triggered, this, &Visualizador::fitToWindow);
  accionInformacion_ = crea("accionInformacion", "informacion.png", "Information...", nullptr, true);
  accionVolumen_ = crea("accionVolumen", "volumen.png", "Volumen", "Shift+B", true);

  // Action i, counted from 0, calls colorN(i + 1), which recolours with paletas_[i]. All nine
  // start disabled and checkable; inicializaCuboOError enables them outside "p" mode, and their
  // checked state is the tint later renders reuse.
  static const char* const textos[9] = {"Paleta 1", "Paleta 2", "Paleta 3", "Paleta 4", "Paleta 5",
                                        "Paleta 6", "Paleta 7", "Paleta 8", "Paleta 9"};
  static const char* const atajos[9] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"};
  using Ranura = void (Visualizador::*)();
  const Ranura ranuras[9] = {
      &Visualizador::color1, &Visualizador::color2, &Visualizador::color3,
      &Visualizador::color4, &Visualizador::color5, &Visualizador::color6,
      &Visualizador::color7, &Visualizador::color8, &Visualizador::color9};
  for (int i = 0; i < 9; ++i) {
    const QByteArray nombre = "accionPaleta" + QByteArray::number(i + 1);
    accionPaleta_[i] = crea(nombre.constData(), "paleta1.png", textos[i], atajos[i], false);
    accionPaleta_[i]->setCheckable(true);
    connect(accionPaleta_[i], &QAction::triggered, this, ranuras[i]);
  }
  accionInvertir_ = crea("accionInvertir", "paleta1.png", "Invertir", "F10", false);
  accionInvertir_->setCheckable(true);
  connect(accionInvertir_, &QAction::triggered, this, &Visualizador::invertir);
  accionCabecera_ = crea("accionCabecera", "informacion.png", "Header Info", nullptr, true);
  connect(accionCabecera_, &QAction::triggered, this, &Visualizador::informacion_cabecera);
}

void Visualizador::creaMenus() {
  menuArchivo_ = new QMenu(tr("&File"), this);
  menuArchivo_->setObjectName(QStringLiteral("menuFile"));
  menuArchivo_->addAction(accionImprimir_);
  menuArchivo_->addAction(accionGuardar_);
  menuArchivo_->addAction(accionGuardarTodas_);
  menuArchivo_->addSeparator();
  menuArchivo_->addAction(accionSalir_);

  menuVer_ = new QMenu(tr("&View"), this);
  menuVer_->setObjectName(QStringLiteral("menuView"));
  menuVer_->addAction(accionZoomIn_);
  menuVer_->addAction(accionZoomOut_);
  menuVer_->addAction(accionNormal_);
  menuVer_->addSeparator();
  menuVer_->addAction(accionAjustar_);
  menuVer_->addSeparator();
  menuVer_->addAction(accionCabecera_);

  menuBar()->addMenu(menuArchivo_);
  menuBar()->addMenu(menuVer_);
}

void Visualizador::creaBarraHerramientas() {
  QToolBar* barra = addToolBar(tr("File"));
  barra->setObjectName(QStringLiteral("barraFile"));
  // Auto-repeat makes holding a stepping or turning button act again and again; the first and last
  // slice buttons fire once.
  auto boton = [this, barra](const char* nombre, const char* icon, bool repite) {
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(nombre));
    b->setIcon(icono(icon));
    b->setIconSize(QSize(64, 48));
    b->setAutoRepeat(repite);
    barra->addWidget(b);
    return b;
  };
  connect(boton("botonInicio", "inicio.png", false), &QToolButton::clicked, this,
          &Visualizador::retrocederImagenPrincipio);
  connect(boton("botonRetrocesoRapido", "retrocesorapido.png", true), &QToolButton::clicked, this,
          &Visualizador::retrocederrapido);
  connect(boton("botonRetroceso", "retroceso.png", true), &QToolButton::clicked, this,
          &Visualizador::retrocederImagen);
  connect(boton("botonAvance", "avance.png", true), &QToolButton::clicked, this,
          &Visualizador::avanzarImagen);
  connect(boton("botonAvanceRapido", "avancerapido.png", true), &QToolButton::clicked, this,
          &Visualizador::avanzarrapido);
  connect(boton("botonFinal", "final.png", false), &QToolButton::clicked, this,
          &Visualizador::avanzarImagenFinal);
  barra->addSeparator();
  connect(boton("botonRotarDerecha", "rotarderecha.png", true), &QToolButton::clicked, this,
          &Visualizador::rotar_derecha);
  connect(boton("botonRotarIzquierda", "rotarizquierda.png", true), &QToolButton::clicked, this,
          &Visualizador::rotar_izquierda);
  connect(boton("botonFlipHorizontal", "fliphorizontal.png", true), &QToolButton::clicked, this,
          &Visualizador::imagen_flip_horizontal);
  connect(boton("botonFlipVertical", "flipvertical.png", true), &QToolButton::clicked, this,
          &Visualizador::imagen_flip_vertical);
  boton("botonChgOrder", "chgOrder.png", true);
  barra->addSeparator();
  barra->addSeparator();
  barra->addSeparator();
  etiquetaFichero_ = new QLabel;
  etiquetaFichero_->setObjectName(QStringLiteral("etiquetaFichero"));
  etiquetaFichero_->setFrameStyle(QFrame::WinPanel | QFrame::Plain);
  barra->addWidget(etiquetaFichero_);
}

void Visualizador::creaBarraEstado() {
  statusBar()->setMinimumHeight(50);
  auto* max = new QLabel(tr("MAX"));
  max->setObjectName(QStringLiteral("etiquetaMax"));
  max->setAlignment(Qt::AlignLeft);
  auto* min = new QLabel(tr("MIN"));
  min->setObjectName(QStringLiteral("etiquetaMin"));
  min->setAlignment(Qt::AlignLeft);
  spinSuperior_ = new QSpinBox;
  spinSuperior_->setObjectName(QStringLiteral("spinSuperior"));
  spinSuperior_->setMinimumSize(80, 10);
  spinInferior_ = new QSpinBox;
  spinInferior_->setObjectName(QStringLiteral("spinInferior"));
  spinInferior_->setMinimumSize(80, 10);
  // Beside the specified four, always visible (a menu's status tip hides
  // only the message area): the live read-out, the slice slider and "n / N",
  // the zoom and, in manual mode, its instruction.
  etiquetaModo_ = new QLabel;
  etiquetaModo_->setObjectName(QStringLiteral("etiquetaModo"));
  etiquetaModo_->hide();
  etiquetaLectura_ = new QLabel;
  etiquetaLectura_->setObjectName(QStringLiteral("etiquetaLectura"));
  // Room for a whole read-out; a longer note may be cut rather than widen
  // the window past a small screen.
  etiquetaLectura_->setMinimumWidth(
      etiquetaLectura_->fontMetrics().horizontalAdvance(QStringLiteral("x=000 y=000 (000.00, 000.00 mm)  HU=-0000")));
  deslizadorCorte_ = new QSlider(Qt::Horizontal);
  deslizadorCorte_->setObjectName(QStringLiteral("deslizadorCorte"));
  deslizadorCorte_->setMinimumWidth(80);
  deslizadorCorte_->setEnabled(false);
  // The slider counts slices from 1 and vaACorte from 0; vaACorte ignores the index already shown,
  // so setting the slider to the current slice renders nothing.
  connect(deslizadorCorte_, &QSlider::valueChanged, this, [this](int v) { vaACorte(v - 1); });
  etiquetaCorte_ = new QLabel;
  etiquetaCorte_->setObjectName(QStringLiteral("etiquetaCorte"));
  etiquetaZoom_ = new QLabel;
  etiquetaZoom_->setObjectName(QStringLiteral("etiquetaZoom"));
  // Permanent widgets sit right of the message area in this order, followed by MAX, its box, MIN
  // and its box.
  for (QWidget* w : {static_cast<QWidget*>(etiquetaModo_), static_cast<QWidget*>(etiquetaLectura_),
                     static_cast<QWidget*>(deslizadorCorte_), static_cast<QWidget*>(etiquetaCorte_),
                     static_cast<QWidget*>(etiquetaZoom_)})
    statusBar()->addPermanentWidget(w);
  statusBar()->addPermanentWidget(max);
  statusBar()->addPermanentWidget(spinSuperior_);
  statusBar()->addPermanentWidget(min);
  statusBar()->addPermanentWidget(spinInferior_);

  // The two pairs form loops that end: QSpinBox::setValue emits valueChanged only when the value
  // changes, so a signal echoing the current value stops at the box.
  connect(spinInferior_, &QSpinBox::valueChanged, this, &Visualizador::setwindowinferior);
  connect(this, &Visualizador::windowChangedinferior, spinInferior_, &QSpinBox::setValue);
  connect(spinSuperior_, &QSpinBox::valueChanged, this, &Visualizador::setwindowsuperior);
  connect(this, &Visualizador::windowChangedsuperior, spinSuperior_, &QSpinBox::setValue);
}

// The measuring tools are built but never placed: kept hidden and unchecked,
// the pointer handlers only draw the crosshair or collect manual points.
void Visualizador::creaControlesOcultos() {
  // The label is made for the check box's text but not kept; both stay hidden, parented to the
  // window.
  auto casilla = [this](const char* nombre, const char* texto) {
    auto* c = new QCheckBox(this);
    c->setObjectName(QLatin1String(nombre));
    c->hide();
    auto* etiqueta = new QLabel(tr(texto), this);
    etiqueta->hide();
    return c;
  };
  checkMedir_ = casilla("checkMedir", "Medir");
  checkRoi_ = casilla("checkRoi", "Roi");
  checkBorde_ = casilla("checkBorde", "Borde");
  connect(checkMedir_, &QCheckBox::clicked, this, &Visualizador::check_medir);
  connect(checkRoi_, &QCheckBox::clicked, this, &Visualizador::check_roi);

  auto boton = [this](const char* nombre, const char* icon, bool repite, bool conmutable) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(nombre));
    b->setIcon(icono(icon));
    b->setIconSize(QSize(64, 48));
    b->setAutoRepeat(repite);
    b->setCheckable(conmutable);
    b->hide();
    return b;
  };
  botonCircle_ = boton("botonCircle", "circle.png", true, true);
  botonCircleS_ = boton("botonCircleS", "circleS.png", true, true);
  botonIrregular_ = boton("botonIrregular", "irregular.png", false, true);
  botonOriginal_ = boton("botonOriginal", "undo2.png", false, false);
  connect(botonCircle_, &QToolButton::clicked, this, &Visualizador::check_circle);
  connect(botonCircleS_, &QToolButton::clicked, this, &Visualizador::check_circleS);
  connect(botonIrregular_, &QToolButton::clicked, this, &Visualizador::check_irregular);
  connect(botonOriginal_, &QToolButton::clicked, this, &Visualizador::original);
}

// Every exit passes here, so whichever terminar the options hold decides what ending means.
void Visualizador::termina(int estado) { opciones_.terminar(estado); }

void Visualizador::nuevo() {
  // A copy of these options without the initial files or folder, so the new window asks for its
  // own files through the dialogs.
  OpcionesVisualizador opciones = opciones_;
  opciones.ficherosIniciales.clear();
  opciones.carpetaInicial.clear();
  auto* ventana = new Visualizador(nullptr, opciones);
  // The new window has no parent and is deleted when closed.
  ventana->setAttribute(Qt::WA_DeleteOnClose);
  ventana->show();
}

// The Exit action ends through termina with status 1 instead of QWidget's own close.
void Visualizador::close() { termina(1); }

void Visualizador::maxSliceChange(int sliceSuperior) { maxSlice_ = sliceSuperior; }
void Visualizador::minSliceChange(int sliceSuperior) { minSlice_ = sliceSuperior; }

// ---- open workflow ----

void Visualizador::liberaCubos() {
  // Drops the read, original and processed volumes, then clears what pointed into them: the
  // initial window's cube, the detection results and the view's state.
  if (modelo_.original()) {
    std::cout << "borra cubo original" << std::endl;
    modelo_.original().reset();
    std::cout << "cubo original borrado" << std::endl;
  }
  if (modelo_.procesado()) {
    std::cout << "borra cubo procesado" << std::endl;
    modelo_.procesado().reset();
    std::cout << "cubo original procesado" << std::endl;
  }
  if (modelo_.leido()) {
    std::cout << "borra cubo pelix" << std::endl;
    modelo_.leido().reset();
  }
  // This raw pointer referred to the original volume just released.
  ventanaInicial_.cubo = nullptr;
  ponResultados(std::nullopt, -1);
  modelo_.vista().reinicia();
}

// A failed open never leaves the window without a volume: the file choice is
// asked again until an open succeeds or the user cancels (which ends the
// process).
void Visualizador::abrirFichero() {
  // intentaAbrirFichero returns true on success and also on an empty choice, after termina(0);
  // false asks again.
  while (!intentaAbrirFichero()) {
  }
}

bool Visualizador::intentaAbrirFichero(const QStringList* elegidos) {
  // Opening from the running window reads before it lets the volume on
  // display go: files that cannot be read leave the window as it was.
  const bool conserva = elegidos && modelo_.hayVolumen();
  // fallo captures ficheros_ and ultimaRuta_ now, before the choice below overwrites them.
  const auto fallo = fallaConservando(conserva);
  // With no volume to keep, or on a dialog choice, the old volumes go before reading.
  if (!conserva) liberaCubos();

  QStringList lista;
  if (elegidos) {
    lista = *elegidos;
  } else if (primeraEleccion_ && !opciones_.ficherosIniciales.isEmpty()) {
    // The files in the options are used only for the first choice; later opens go to the dialog.
    lista = opciones_.ficherosIniciales;
  } else {
    // The dialog starts at "." until a path is known, then at the first file of the current list
    // (an empty string if that list is empty).
    const QString inicio = ultimaRuta_.isEmpty() ? QStringLiteral(".") : ficheros_.value(0);
    lista = dialogos_->eligeFicheros(this, QStringLiteral("Select File"), inicio, filtroAbrir());
  }
  primeraEleccion_ = false;
  ficheros_ = lista;
  // An empty list means the choice was cancelled: the window ends with status 0, and true stops
  // abrirFichero's loop.
  if (lista.isEmpty()) {
    termina(0);
    return true;
  }

  ultimaRuta_ = primeraRuta(lista);
  qDebug() << "FILE" << ultimaRuta_;

  // "No" in the warning asks for files again.
  const int tipo = compruebaLista(lista);
  if (tipo != 0 && !avisoFormatos(tipo)) return fallo();

  // From here on the window's file list: a mode choice above has run a
  // complete open of its own and left its list there.
  try {
    ObservadorVisor observador(this, *dialogos_);
    std::optional<VolumenAbierto> leidoAntes;
    if (conserva) {
      // The new files are read while the old volume is still in place; a throw here reaches the
      // catch below with nothing released, and fallo puts the old list back.
      leidoAntes = abreLista(ficheros_, observador);
      liberaCubos();
    }
    if (std::shared_ptr<Borde> borde = bordeDeEleccion(ficheros_, observador)) modelo_.vista().setBorde(borde);
    modelo_.vista().setNombre(primeraRuta(ficheros_));
    modelo_.vista().setFicheros(ficheros_);
    // The full unsigned range stands only until the read gives its own window a few lines below.
    ventanaInicial_.superior = 65535;
    ventanaInicial_.inferior = 0;

    VolumenAbierto abierto = leidoAntes ? std::move(*leidoAntes) : abreLista(ficheros_, observador);
    // A read that produced no display volume is reported like any read failure.
    if (!abierto.display) throw ErrorLectura(primeraRuta(ficheros_).toStdString(), "no volume was read");
    modelo_.leido() = std::move(abierto.leido);
    modelo_.original() = std::move(abierto.display);
    // ventanaInicial_ keeps a raw pointer into the original volume, which liberaCubos clears.
    ventanaInicial_ = {modelo_.original().get(), abierto.inferior, abierto.superior};
    modelo_.original()->setTextoCabecera(abierto.resumen);

    // A volume without a modality keeps the previous volume's label choice; "CT" switches the
    // read-outs to HU.
    const std::string modalidad = modelo_.original()->atributos()["modality"];
    if (!modalidad.empty()) modalidad_ = modalidad;

    // false: the volume came from a file list, not a folder.
    leeVistaDelFichero(abierto.clave, primeraRuta(ficheros_), false);
    inicializaCuboOError();
    // The recent entry is the whole list, one path per line.
    anadeReciente(ficheros_.join(QLatin1Char('\n')));
    ponTitulo(QFileInfo(primeraRuta(ficheros_)).fileName());
  } catch (const ErrorLectura& e) {
    // ErrorLectura names its own path; any other exception is reported against the first file.
    informaError(QString::fromStdString(e.ruta()), QString::fromStdString(e.motivo()));
    return fallo();
  } catch (const std::exception& e) {
    informaError(primeraRuta(ficheros_), QString::fromStdString(e.what()));
    return fallo();
  }
  return true;
}

// A failed open from the running window puts back the file list and the last
// path of the volume still on display; the function answers the open's
// outcome, false.
std::function<bool()> Visualizador::fallaConservando(bool conserva) {
  // The captures are copies taken when fallaConservando runs, so they hold the list and path from
  // before the open. They are put back only while a volume is still on display, the one they
  // belong to.
  return [this, conserva, ficheros = ficheros_, ruta = ultimaRuta_] {
    if (conserva && modelo_.hayVolumen()) {
      ficheros_ = ficheros;
      ultimaRuta_ = ruta;
    }
    return false;
  };
}

void Visualizador::abrirCarpeta() {
  // A failed folder open falls back to asking for files until one opens.
  if (!intentaAbrirCarpeta()) abrirFichero();
}

bool Visualizador::intentaAbrirCarpeta(const QString* elegida) {
  // As for files: from the running window, read first.
  const bool conserva = elegida && modelo_.hayVolumen();
  const auto fallo = fallaConservando(conserva);
  if (!conserva) liberaCubos();
  // The dialog starts at the working directory the first time, later at the last path opened.
  const QString inicio = ultimaRuta_.isEmpty() ? QDir::currentPath() : ultimaRuta_;
  // A cancelled folder dialog leaves ultimaRuta_ empty, so the next folder dialog starts at the
  // working directory again.
  ultimaRuta_ = elegida ? *elegida : dialogos_->eligeCarpeta(this, tr("Seleccionar una carpeta"), inicio);
  // An empty answer names the working directory.
  const QString carpeta = ultimaRuta_.isEmpty() ? QStringLiteral(".") : ultimaRuta_;

  qDebug() << "el nuevo dir es:" << primerFicheroCarpeta(carpeta) << ultimaRuta_;
  ficheros_ = ficherosCarpeta(carpeta);

  const int tipo = compruebaCarpeta(carpeta);
  if (tipo != 0 && !avisoFormatos(tipo)) return fallo();

  try {
    ObservadorVisor observador(this, *dialogos_);
    std::optional<VolumenAbierto> leidoAntes;
    if (conserva) {
      leidoAntes = abreListaCarpeta(ficheros_, observador);
      liberaCubos();
    }
    modelo_.vista().setNombre(primerFicheroCarpeta(carpeta));
    modelo_.vista().setFicheros(ficheros_);

    VolumenAbierto abierto = leidoAntes ? std::move(*leidoAntes) : abreListaCarpeta(ficheros_, observador);
    if (!abierto.display) throw ErrorLectura(carpeta.toStdString(), "no volume was read");
    modelo_.leido() = std::move(abierto.leido);
    modelo_.original() = std::move(abierto.display);
    ventanaInicial_ = {modelo_.original().get(), abierto.inferior, abierto.superior};
    // A folder's volume gets its summary too, so that "Header Info" is not
    // empty for a DICOM series opened as a folder.
    modelo_.original()->setTextoCabecera(abierto.resumen);

    modelo_.vista().reinicia();
    // true: a folder's volume is never treated as signed, and the DICOM window applies only when
    // the first file has intercept 0 and unsigned pixels.
    leeVistaDelFichero(abierto.clave, primeraRuta(ficheros_), true);
    inicializaCuboOError();
    anadeReciente(QFileInfo(carpeta).absoluteFilePath());
    // The absolute path makes "." give the folder's real name for the title.
    ponTitulo(QFileInfo(QDir(carpeta).absolutePath()).fileName());
  } catch (const ErrorLectura& e) {
    informaError(QString::fromStdString(e.ruta()), QString::fromStdString(e.motivo()));
    return fallo();
  } catch (const std::exception& e) {
    informaError(carpeta, QString::fromStdString(e.what()));
    return fallo();
  }
  return true;
}

void Visualizador::informaError(const QString& ruta, const QString& motivo) {
  // The box reads "Cannot open", the path, then the reason on its own line.
  informaError(tr("Cannot open %1:\n%2").arg(ruta, motivo));
}

// Every failure the user must know reaches stderr and a box in the same words.
void Visualizador::informaError(const QString& texto) {
  QString linea = texto;
  // stderr gets a single line; the box keeps the line breaks.
  linea.replace(QLatin1Char('\n'), QLatin1Char(' '));
  std::cerr << "osmavu: " << linea.toLocal8Bit().constData() << std::endl;
  dialogos_->error(QStringLiteral("Dravoni"), texto);
}

// The first mismatching extension answers 2; an .hdr answers 3 as soon as the list holds more than
// one file. ["a.hdr", "a.img"] gives 3 on the first path, ["a.dcm", "b.hdr"] gives 2.
int Visualizador::compruebaLista(const QStringList& lista) {
  if (lista.isEmpty()) return 0;
  const QString e0 = extension(lista.first());
  for (const QString& ruta : lista) {
    const QString e = extension(ruta);
    if (e != e0) return 2;
    if (e == QLatin1String("hdr") && lista.size() > 1) return 3;
  }
  return 0;
}

int Visualizador::compruebaCarpeta(const QString& carpeta) {
  const QString primero = primerFicheroCarpeta(carpeta);
  qDebug().noquote() << QStringLiteral("Imprime el primer fichero    \"%1\"").arg(primero);
  const QString e0 = extension(primero);
  // A first file ending in .qrc ends the window with status 0, and the check then passes.
  if (e0 == QLatin1String("qrc")) {
    termina(0);
    return 0;
  }
  auto esVisible = [](const QString& e) {
    return e == QLatin1String("dcm") || e == QLatin1String("dat");
  };
  for (const QString& ruta : ficherosCarpeta(carpeta)) {
    const QString e = extension(ruta);
    // A file outside dcm and dat answers 4 before any mismatch is looked at: with a.dcm as first
    // file, a folder also holding notes.txt gives 4, one also holding b.dat gives 1.
    if (!esVisible(e) || !esVisible(e0)) return 4;
    if (e != e0) return 1;
  }
  return 0;
}

bool Visualizador::avisoFormatos(int tipo) {
  // Codes outside 1 to 4 show the list warning.
  const QString texto = QString::fromUtf8(kTextoAviso[tipo >= 1 && tipo <= 4 ? tipo : 2]);
  // No returns false; Yes runs eligeModo, which itself opens files before this returns true.
  if (!dialogos_->avisoFormatos(texto)) return false;
  eligeModo();
  return true;
}

// How the samples are read and the window the file itself asks for. The
// Analyze reader and the DICOM series reader give signed slices; an Analyze
// volume is signed when its header's type is, a DICOM series when its pixels
// are or its intercept (which the series reader applies) is negative. The
// folder reader gives unsigned slices of the stored values, shifted up when
// the pixels are signed.
void Visualizador::leeVistaDelFichero(const std::string& clave, const QString& primera, bool carpeta) {
  // Reset first, so a previous volume's file window never carries over.
  ventanaFichero_.reset();
  const Cubo* c = modelo_.original().get();
  // Signed is possible only for a file open whose first slice is a CorteShort; a folder's volume
  // is never signed.
  bool conSigno = !carpeta && c && c->cortesPresentes() > 0 && dynamic_cast<const CorteShort*>(c->corte(0));
  // The Analyze reader gives signed slices whatever the type on disk.
  if (conSigno && clave == "Analyze")
    conSigno = analyzeConSigno(primera.toLocal8Bit().toStdString()).value_or(true);
  // For a DICOM file the answer narrows: unsigned pixels with intercept -1024 stay signed,
  // unsigned pixels with intercept 0 become unsigned.
  if (clave == "Dicom") {
    const VistaDicom d = leerVistaDicom(primera.toLocal8Bit().toStdString());
    conSigno = conSigno && (d.representacionConSigno || d.intercepto < 0);
    // Window Center/Width are in rescaled units, which only the series
    // reader's samples are in (the folder's when nothing was rescaled).
    const bool enUnidades = !carpeta || (d.intercepto == 0 && !d.representacionConSigno);
    // Window Center and Width must both be present; either one missing leaves no file window.
    if (d.centro && d.ancho && enUnidades) ventanaFichero_ = ModeloVista::ventanaCentroAncho(*d.centro, *d.ancho);
  }
  modelo_.setConSigno(conSigno);
}

// Each choice but cancel runs a whole open through abrirFichero, then records the mode;
// modoApertura_ 'm' is what mousePressEvent tests for manual points.
void Visualizador::eligeModo() {
  switch (dialogos_->eligeModo(QString::fromUtf8(kTextoModo))) {
    case Dialogos::Modo::automatico:
      abrirFichero();
      modoApertura_ = 'a';  // a char: GCC 12 warns falsely of a literal's copy here
      textoModo_ = QStringLiteral("p");
      break;
    case Dialogos::Modo::manual:
      abrirFichero();
      modoApertura_ = 'm';
      textoModo_ = QStringLiteral("p");
      // The Tools menu and the status bar show the mode chosen here too.
      accionManual_->setChecked(true);
      break;
    case Dialogos::Modo::cancelar:
      // Cancel ends the window with status 0.
      termina(0);
      break;
  }
}

// The same set-up for callers that cannot take an exception: failures are reported, not thrown.
void Visualizador::inicializaCubo() {
  try {
    inicializaCuboOError();
  } catch (const ErrorLectura& e) {
    informaError(QString::fromStdString(e.ruta()), QString::fromStdString(e.motivo()));
  } catch (const std::exception& e) {
    informaError(modelo_.vista().nombre(), QString::fromStdString(e.what()));
  }
}

void Visualizador::inicializaCuboOError() {
  const QString ruta = modelo_.vista().nombre();
  if (!modelo_.original()) throw ErrorLectura(ruta.toStdString(), "no volume was read");
  // At least one slice, and every slice read: a volume lacking any slice is refused before
  // anything is cloned.
  if (modelo_.original()->numCortes() < 1 || modelo_.original()->cortesPresentes() < modelo_.original()->numCortes())
    throw ErrorLectura(ruta.toStdString(), "the volume holds no slices to show");

  // The processed volume is a clone, so the filter and painting change it while the original stays
  // for original() to restore.
  modelo_.procesado() = modelo_.original()->clona();
  modelo_.procesado()->setCorteActual(0);
  modelo_.original()->setCorteActual(0);
  modelo_.vista().setGeometria(modelo_.procesado()->geometria());

  const AttributeMap atributos = modelo_.procesado()->atributos();
  // Read z, y, x in that order; the first missing attribute throws and nothing below runs.
  const double z = atributoNecesario(atributos, "PixelDimz", ruta);
  const double y = atributoNecesario(atributos, "PixelDimy", ruta);
  const double x = atributoNecesario(atributos, "PixelDimx", ruta);
  modelo_.vista().setTamanoPixel(std::make_shared<TamanoPixel>(static_cast<float>(x), static_cast<float>(y),
                                                      static_cast<float>(z)));

  modelo_.vista().setNumCortes(modelo_.procesado()->numCortes());
  // Slice 0's own range is only a first value; the window decided below replaces it.
  modelo_.vista().setSuperior(modelo_.procesado()->corte(0)->maximo());
  modelo_.vista().setInferior(modelo_.procesado()->corte(0)->minimo());

  const Geometria& g = modelo_.procesado()->geometria();
  // The region covers the whole slice: a 512 × 400 volume of 40 slices gives x 0 to 511, y 0 to
  // 399, z 0 to 40.
  region_ = std::make_shared<Region>(0, g->ancho() - 1, 0, g->alto() - 1, 0, modelo_.vista().numCortes());
  punto_ = std::make_shared<Punto>();
  modelo_.vista().setRegion(region_);
  modelo_.vista().setPunto(punto_);

  // In "p" mode the slice is shown straight away; otherwise the palettes are read and the print,
  // fit, tint and zoom actions are enabled with every tint unchecked.
  if (textoModo_ == QLatin1String("p")) {
    avances();
    noSquare();
  } else {
    leePaletas();
    accionImprimir_->setEnabled(true);
    accionAjustar_->setEnabled(true);
    for (QAction* a : accionPaleta_) {
      a->setChecked(false);
      a->setEnabled(true);
    }
    accionInvertir_->setChecked(false);
    accionInvertir_->setEnabled(true);
    // Zoom actions stay off while Adjust to Window is checked, since the label then follows the
    // viewport.
    const bool libre = !accionAjustar_->isChecked();
    accionZoomIn_->setEnabled(libre);
    accionZoomOut_->setEnabled(libre);
    accionNormal_->setEnabled(libre);
    if (libre) etiquetaImagen_->adjustSize();
  }

  // The window the open decided is the one shown. The spin boxes render only
  // when their value changes, so without this a lower spin box already at 0
  // would leave the slice's own minimum as the lower limit (64536 for a CT
  // slice holding -1000) and the first render would push it into the box.
  // A signed volume's boxes run over the signed range; the file's own window
  // (DICOM Window Center/Width) comes first, and a window that would show the
  // whole volume in one grey gives way to the data range.
  const InicioVentana inicio =
      modelo_.decideVentanaInicial({ventanaInicial_.inferior, ventanaInicial_.superior}, ventanaFichero_);
  ventanaAbierta_ = inicio.ventana;
  // A pixel read on the previous volume must not be read again by avances on this one.
  pixelLeido_.reset();
  modelo_.vista().setInferior(inicio.ventana.inferior);
  modelo_.vista().setSuperior(inicio.ventana.superior);
  // ponRangoSpins runs before the values are set, since QSpinBox::setValue clamps to the range in
  // force.
  ponRangoSpins();
  spinInferior_->setValue(inicio.ventana.inferior);
  spinSuperior_->setValue(inicio.ventana.superior);
  // An empty text clears a note left by the previous volume.
  etiquetaLectura_->setText(
      inicio.deLosDatos ? tr("Window from the data range %1 to %2")
                              .arg(inicio.ventana.inferior)
                              .arg(inicio.ventana.superior)
                        : QString());

  const QString texto = formaNombreFichero(modelo_.vista().nombre()).toUpper();
  etiquetaFichero_->setText(texto);
  qDebug() << "texto en panel " << texto;

  accionVolumen_->setEnabled(true);
  // The circle tools start again at radius 8, inside their 1 to 500 range.
  radio_ = 8;
  // Edge points clicked on the volume before belong to another picture.
  puntosManuales_.vacia();
}

void Visualizador::leePaletas() {
  const QString ruta = rutaRecurso(QStringLiteral("./fichero/fichero_datos"));
  LecturaPaletas estado = LecturaPaletas::completa;
  // A missing or bad file still leaves paletas_ set: to none, or to the palettes read before the
  // bad text.
  paletas_ = leePaletasDe(ruta, &estado);
  if (estado == LecturaPaletas::sinFichero)
    std::cerr << "osmavu: " << ruta.toStdString()
              << ": cannot open the palette file; no palettes are available" << std::endl;
  else if (estado == LecturaPaletas::malFormada)
    std::cerr << "osmavu: " << ruta.toStdString()
              << ": reading stopped at text that is not a number from 0 to 65535; "
              << paletas_.size() << " palette(s) taken from the numbers before it" << std::endl;
}

// ---- display ----

// A lower limit above the upper one (or the reverse) is refused: the box
// goes back to the limit in force and the status bar says why.
void Visualizador::setwindowinferior(int v) {
  // The blocker keeps the restored value from coming back into this slot as a new change.
  if (!modelo_.ponInferior(v)) {
    const QSignalBlocker bloqueo(spinInferior_);
    spinInferior_->setValue(modelo_.vista().inferior());
    statusBar()->showMessage(tr("MIN cannot be above MAX (%1)").arg(modelo_.vista().superior()));
    return;
  }
  // avances fills buffer_ before noSquare renders it; in the other order the old slice would be
  // drawn with the new window.
  avances();
  noSquare();
}

void Visualizador::setwindowsuperior(int v) {
  if (!modelo_.ponSuperior(v)) {
    const QSignalBlocker bloqueo(spinSuperior_);
    spinSuperior_->setValue(modelo_.vista().superior());
    statusBar()->showMessage(tr("MAX cannot be below MIN (%1)").arg(modelo_.vista().inferior()));
    return;
  }
  avances();
  noSquare();
}

void Visualizador::avances() {
  if (!modelo_.procesado()) return;
  const int actual = modelo_.corteActual();
  // Any failed guard leaves buffer_, the labels and the spin boxes as they were.
  if (actual < 0 || actual >= modelo_.procesado()->cortesPresentes() || !modelo_.vista().geometria()) return;

  spinInferior_->setValue(modelo_.vista().inferior());
  spinSuperior_->setValue(modelo_.vista().superior());
  statusBar()->showMessage(tr("Slice=") + QString::number(actual + 1));
  muestraPosicionCorte();

  // The model fetches the slice turned and mirrored; flips() is the mirrors'
  // own slot and stays for whoever calls it on the buffer.
  buffer_ = modelo_.corteEnPantalla();
  // The live read-out follows the pixel last read onto the new slice, when that pixel still fits
  // the new buffer.
  if (pixelLeido_ && dentroDeImagen(pixelLeido_->x(), pixelLeido_->y(), buffer_.ancho, buffer_.alto))
    leeEnVivo(pixelLeido_->x(), pixelLeido_->y());

  // With one file per slice the label names the slice's file: slice index 3 of a 40-file list
  // shows the fourth file; past the end of the list the name stays.
  if (actual < ficheros_.size()) {
    modelo_.vista().setNombre(ficheros_.at(actual));
    etiquetaFichero_->setText(formaNombreFichero(modelo_.vista().nombre()).toUpper());
  }
}

// The chosen palette (or inversion) goes into the window's table, so the
// picture is made and turned into a pixmap once.
void Visualizador::noSquare() {
  // One pass renders window and tint together; the result is kept in imagen_ for the overlays and
  // recolouring.
  imagen_ = renderizaVentana(buffer_, modelo_.vista().inferior(), modelo_.vista().superior(), tinteElegido(),
                             modelo_.conSigno());
  etiquetaImagen_->setPixmap(QPixmap::fromImage(imagen_));
  // Resizing after setPixmap uses the new pixmap's size times the zoom.
  redimensionaEtiqueta();
  ajustaAccionesZoom();
  muestraZoom();
  muestraSegmentos();
}

void Visualizador::muestraSegmentos() {
  std::vector<QLineF> lineas;
  // Segments are drawn only while the action is checked and the slice shown is the one the results
  // came from: results of slice 0 draw nothing on slice 2.
  const bool mostrar = accionSegmentos_ && accionSegmentos_->isChecked() && resultados_ && modelo_.procesado() &&
                       modelo_.corteActual() == corteResultados_;
  if (mostrar) {
    const auto enPantalla = [&](double x, double y) {
      // Results come in their own width and height; the model maps them onto the picture as shown.
      return modelo_.puntoEnPantalla(QPointF(x, y), resultados_->width, resultados_->height);
    };
    lineas.reserve(resultados_->segments.size());
    for (const DetectedSegment& s : resultados_->segments)
      lineas.emplace_back(enPantalla(s.x1, s.y1), enPantalla(s.x2, s.y2));
  }
  // -1 highlights no segment.
  etiquetaImagen_->ponSegmentos(std::move(lineas), mostrar ? segmentoElegido_ : -1);
}

void Visualizador::ponResultados(std::optional<DetectionResults> resultados, int corte) {
  resultados_ = std::move(resultados);
  // Without results the slice is -1; any new result set also clears the selection.
  corteResultados_ = resultados_ ? corte : -1;
  segmentoElegido_ = -1;
  if (resultados_) {
    panelResultados_->muestra(*resultados_);
    panelResultados_->show();
  } else {
    // The panel is emptied but stays as it is, shown or hidden.
    panelResultados_->vacia();
  }
  muestraSegmentos();
}

void Visualizador::avancesColor() {
  avances();
  noSquare();
}

void Visualizador::redimensionaEtiqueta() {
  const QPixmap p = etiquetaImagen_->pixmap();
  // A 512-pixel-wide pixmap at zoom 1.25 gives a 640-wide label; the label's scaled contents do
  // the stretching.
  etiquetaImagen_->resize(qRound(p.width() * modelo_.vista().zoom()), qRound(p.height() * modelo_.vista().zoom()));
}

void Visualizador::ajustaAccionesZoom() {
  // The bounds test the zoom now held, so one more step can pass them: at 28.4 Zoom In is still on
  // and gives 35.5.
  accionZoomIn_->setEnabled(modelo_.vista().zoom() < 30.0);
  accionZoomOut_->setEnabled(modelo_.vista().zoom() > 0.00333);
}

void Visualizador::muestraImagen(const QImage& im) { etiquetaImagen_->setPixmap(QPixmap::fromImage(im)); }

void Visualizador::zoomIn() {
  modelo_.vista().setZoom(modelo_.vista().zoom() * 1.25);
  redimensionaEtiqueta();
  ajustaAccionesZoom();
  muestraZoom();
}

void Visualizador::zoomOut() {
  // 0.8 undoes one 1.25 step, so in then out returns to the same zoom up to floating point.
  modelo_.vista().setZoom(modelo_.vista().zoom() * 0.8);
  redimensionaEtiqueta();
  ajustaAccionesZoom();
  muestraZoom();
}

void Visualizador::normalSize() {
  // adjustSize brings the label back to the pixmap's own size, which is what zoom 1 means.
  etiquetaImagen_->adjustSize();
  modelo_.vista().setZoom(1.0);
  muestraZoom();
}

// The label fills the viewport and draws the picture in it at one scale for
// both axes (EtiquetaImagen), so the picture keeps its proportions.
void Visualizador::fitToWindow() {
  const bool ajusta = accionAjustar_->isChecked();
  // A resizable widget fills the viewport; unchecking goes back to the normal size and zoom 1.
  areaScroll_->setWidgetResizable(ajusta);
  if (!ajusta) normalSize();
  accionZoomIn_->setEnabled(!ajusta);
  accionZoomOut_->setEnabled(!ajusta);
  accionNormal_->setEnabled(!ajusta);
  muestraZoom();
}

// A palette the data file did not define leaves the picture grey.
void Visualizador::recoloreaCon(int n) {
  if (n >= 1 && n <= static_cast<int>(paletas_.size()))
    coloreaConPaleta(imagen_, paletas_[static_cast<std::size_t>(n - 1)]);
}

void Visualizador::colorN(int n) {
  // Recolours the picture now shown; since a checked tint disables the others, that picture is
  // grey when a palette gets checked.
  QAction* accion = accionPaleta_[n - 1];
  recoloreaCon(n);
  conmutaColor(accion, n);
}

void Visualizador::conmutaColor(QAction* accion, int n) {
  // Unchecking renders the grey picture again, dropping the tint; checking keeps what recoloreaCon
  // or invierteImagen made.
  if (!accion->isChecked())
    imagen_ = renderizaVentana(buffer_, modelo_.vista().inferior(), modelo_.vista().superior(), {}, modelo_.conSigno());
  muestraImagen(imagen_);
  // While one tint is checked every other tint action is disabled, so the user can check only one
  // at a time; n = 0 for the inversion touches all nine palettes.
  const bool libres = !accion->isChecked();
  for (int i = 0; i < 9; ++i)
    if (i != n - 1) accionPaleta_[i]->setEnabled(libres);
  if (accion != accionInvertir_) accionInvertir_->setEnabled(libres);
}

void Visualizador::color1() { colorN(1); }
void Visualizador::color2() { colorN(2); }
void Visualizador::color3() { colorN(3); }
void Visualizador::color4() { colorN(4); }
void Visualizador::color5() { colorN(5); }
void Visualizador::color6() { colorN(6); }
void Visualizador::color7() { colorN(7); }
void Visualizador::color8() { colorN(8); }
void Visualizador::color9() { colorN(9); }

void Visualizador::invertir() {
  invierteImagen(imagen_);
  conmutaColor(accionInvertir_, 0);
}

// Lays the checked tint over imagen_ again without touching the actions: the first checked
// palette, else the inversion.
void Visualizador::color0() {
  for (int i = 0; i < 9; ++i) {
    if (accionPaleta_[i]->isChecked()) {
      recoloreaCon(i + 1);
      return;
    }
  }
  if (accionInvertir_->isChecked()) invierteImagen(imagen_);
}

// What paleta() would lay over a fresh grey picture: the first checked
// palette (none if the data file did not define it), else the inversion.
Tinte Visualizador::tinteElegido() const {
  // A palette index beyond the data file gives a tint with no palette and no inversion, that is
  // grey.
  for (int i = 0; i < 9; ++i)
    if (accionPaleta_[i]->isChecked())
      return Tinte{i < static_cast<int>(paletas_.size()) ? &paletas_[static_cast<std::size_t>(i)] : nullptr};
  return Tinte{nullptr, accionInvertir_->isChecked()};
}

// Goes through colorN or invertir, so besides recolouring it also refreshes which tint actions are
// enabled.
void Visualizador::paleta() {
  for (int i = 0; i < 9; ++i) {
    if (accionPaleta_[i]->isChecked()) {
      colorN(i + 1);
      return;
    }
  }
  if (accionInvertir_->isChecked()) invertir();
}

// ---- navigation and orientation ----

// Every slot of the navigation is one step of the model's rule.
void Visualizador::muestraCorte() {
  avances();
  noSquare();
}

void Visualizador::retrocederImagenPrincipio() {
  // Every navigation slot does nothing without a volume.
  if (!modelo_.hayVolumen()) return;
  modelo_.irAPrincipio();
  muestraCorte();
}

void Visualizador::avanzarImagenFinal() {
  if (!modelo_.hayVolumen()) return;
  modelo_.irAlFinal();
  muestraCorte();
}

void Visualizador::avanzarImagen() { avanzaCortes(1); }
void Visualizador::retrocederImagen() { avanzaCortes(-1); }
void Visualizador::avanzarrapido() { avanzaCortes(5); }
void Visualizador::retrocederrapido() { avanzaCortes(-5); }

void Visualizador::avanzaCortes(int k) {
  if (!modelo_.hayVolumen()) return;
  // How far a step may go past either end is the model's rule.
  modelo_.avanza(k);
  muestraCorte();
}

void Visualizador::vaACorte(int indice) {
  // Returning on the index shown keeps a slider echo from rendering the same slice again.
  if (!modelo_.hayVolumen() || indice == modelo_.corteActual()) return;
  modelo_.irA(indice);
  muestraCorte();
}

void Visualizador::rotar_derecha() {
  // The turn is applied through the model on buffer_, then the picture is rendered again with the
  // current tint.
  modelo_.gira(+1, buffer_);
  qDebug() << "d" << modelo_.vista().rotacion();
  paleta();
  noSquare();
}

void Visualizador::rotar_izquierda() {
  modelo_.gira(-1, buffer_);
  qDebug() << "i" << modelo_.vista().rotacion();
  paleta();
  noSquare();
}

void Visualizador::imagen_flip_horizontal() {
  modelo_.espejaH(buffer_);
  qDebug() << "h" << modelo_.vista().flipH();
  paleta();
  noSquare();
}

void Visualizador::imagen_flip_vertical() {
  modelo_.espejaV(buffer_);
  qDebug() << "v" << modelo_.vista().flipV();
  paleta();
  noSquare();
}

void Visualizador::flips() {
  // Mirrors buffer_ by the view's flags and leaves the flags set.
  if (modelo_.vista().flipH() == 1) buffer_ = espejoHorizontal(buffer_);
  if (modelo_.vista().flipV() == 1) buffer_ = espejoVertical(buffer_);
}

// Mirrors buffer_ back and clears the flags, so afterwards the view holds no mirror.
void Visualizador::flipsOr() {
  if (modelo_.vista().flipH() == 1) {
    qDebug() << "Flip H";
    buffer_ = espejoHorizontal(buffer_);
    modelo_.vista().setFlipH(0);
  }
  if (modelo_.vista().flipV() == 1) {
    qDebug() << "Flip V";
    buffer_ = espejoVertical(buffer_);
    modelo_.vista().setFlipV(0);
  }
}

// Brings back the volume as read: view reset, pixel sizes read again, point and region reset,
// window from slice 0, a fresh clone in place of the processed volume, tools unchecked and results
// dropped.
void Visualizador::original() {
  if (!modelo_.original() || modelo_.original()->cortesPresentes() < 1) return;
  // The rotation is taken before the reset: an odd value such as 1 or 3 swaps the axes back, 2
  // does not.
  const bool impar = modelo_.vista().rotacion() % 2 != 0;
  modelo_.vista().reinicia();
  if (impar) modelo_.vista().intercambiaEjes();

  double x = 0, y = 0, z = 0;
  try {
    const AttributeMap atributos = modelo_.original()->atributos();
    // A missing size is reported and the restore stops here, before the point, region or window
    // change.
    z = atributoNecesario(atributos, "PixelDimz", modelo_.vista().nombre());
    y = atributoNecesario(atributos, "PixelDimy", modelo_.vista().nombre());
    x = atributoNecesario(atributos, "PixelDimx", modelo_.vista().nombre());
  } catch (const ErrorLectura& e) {
    informaError(QString::fromStdString(e.ruta()), QString::fromStdString(e.motivo()));
    return;
  }
  modelo_.vista().setTamanoPixel(std::make_shared<TamanoPixel>(static_cast<float>(x), static_cast<float>(y),
                                                      static_cast<float>(z)));

  if (!punto_) punto_ = std::make_shared<Punto>();
  *punto_ = Punto{};
  modelo_.vista().setPunto(punto_);
  if (!region_) region_ = std::make_shared<Region>();
  // The region spans the picture now rendered: a 512 × 400 picture gives x 0 to 511, y 0 to 399.
  region_->x0 = 0;
  region_->x1 = imagen_.width() - 1;
  region_->y0 = 0;
  region_->y1 = imagen_.height() - 1;
  region_->z0 = 0;
  region_->z1 = modelo_.vista().numCortes() - 1;
  modelo_.vista().setRegion(region_);

  modelo_.vista().setNumCortes(modelo_.original()->numCortes());
  const VentanaGris limites = modelo_.limitesCorte(*modelo_.original()->corte(0));
  modelo_.vista().setSuperior(limites.superior);
  modelo_.vista().setInferior(limites.inferior);
  spinInferior_->setValue(modelo_.vista().inferior());
  spinSuperior_->setValue(modelo_.vista().superior());

  modelo_.vista().setGeometria(modelo_.original()->geometria());
  // A fresh clone drops every filter and paint applied to the processed volume.
  modelo_.procesado() = modelo_.original()->clona();
  modelo_.procesado()->setCorteActual(0);

  radio_ = 8;
  checkMedir_->setChecked(false);
  checkRoi_->setChecked(false);
  checkBorde_->setChecked(false);
  botonIrregular_->setChecked(false);
  botonCircle_->setChecked(false);
  // The painted slice is gone, and with it what was found on it.
  ponResultados(std::nullopt, -1);

  // Mirrors are undone before avances fetches the slice and noSquare draws it.
  flipsOr();
  avances();
  noSquare();
}

// ---- hidden measuring tools ----

void Visualizador::muestraEnEtiqueta() { muestraImagen(imagen_); }

void Visualizador::check_medir() {
  // While measuring, the ROI and irregular tools are disabled; unchecking frees them.
  const bool libre = !checkMedir_->isChecked();
  checkRoi_->setEnabled(libre);
  botonIrregular_->setEnabled(libre);
  muestraEnEtiqueta();
}

void Visualizador::check_roi() {
  const bool libre = !checkRoi_->isChecked();
  checkMedir_->setEnabled(libre);
  botonIrregular_->setEnabled(libre);
  muestraEnEtiqueta();
}

void Visualizador::check_irregular() {
  const bool libre = !botonIrregular_->isChecked();
  checkRoi_->setEnabled(libre);
  checkMedir_->setEnabled(libre);
}

void Visualizador::check_circle() {
  const bool libre = !botonCircle_->isChecked();
  checkRoi_->setEnabled(libre);
  checkMedir_->setEnabled(libre);
  botonIrregular_->setEnabled(libre);
  // The cursor uses the radius before it steps: at zoom 1 and radius 8 ladoCursorCirculo gives 8,
  // a 17-pixel cursor, and the radius becomes 9.
  setCursor(cursorCirculo(ladoCursorCirculo(modelo_.vista().zoom(), radio_)));
  if (radio_ < 500) ++radio_;
}

void Visualizador::check_circleS() {
  const bool libre = !botonCircleS_->isChecked();
  checkRoi_->setEnabled(libre);
  checkMedir_->setEnabled(libre);
  botonIrregular_->setEnabled(libre);
  setCursor(cursorCirculo(ladoCursorCirculo(modelo_.vista().zoom(), radio_)));
  // The radius never goes below 1.
  if (radio_ > 1) --radio_;
}

// ---- header, printing, filter ----

void Visualizador::informacion_cabecera() {
  // Without a volume the box shows an empty text.
  dialogos_->informacion(QStringLiteral("Header Info"),
                         modelo_.original() ? modelo_.original()->textoCabecera() : QString());
}

void Visualizador::print() {
  // A false answer from the dialog draws nothing.
  if (!dialogos_->imprime(impresora_, this)) return;
  QPainter pintor;
  // begin fails when the printer cannot open its output; the error names the output file.
  if (!pintor.begin(&impresora_)) {
    informaError(tr("The picture could not be printed to %1.").arg(impresora_.outputFileName()));
    return;
  }
  // The label's pixmap is printed, so whatever the label shows, overlay marks included, fills the
  // page keeping its proportions.
  dibujaAjustado(pintor, etiquetaImagen_->pixmap());
  pintor.end();
}

QString Visualizador::primerFicheroElegido() const {
  // Before any list exists, the last path stands in for the first chosen file.
  return ficheros_.isEmpty() ? ultimaRuta_ : primeraRuta(ficheros_);
}

void Visualizador::applyFilterBasicoUS() {
  // Without a processed volume there is nothing to filter or show.
  if (!modelo_.procesado()) return;
  // The library filters the first slice of the volume it is handed.
  ejecutaFiltro(*modelo_.procesado(), 0);
  avances();
  noSquare();
}

// True only when the library ran and the run was not abandoned; only then are the results stored,
// for slice corte.
bool Visualizador::ejecutaFiltro(Cubo& trabajo, int corte) {
  QString error;
  bool hecho = false;
  bool abandonada = false;
  bool avisado = false;
  std::optional<DetectionResults> resultados;
  try {
    // An exception from the library run becomes the error text, handled like a failed run.
    hecho = aplicaFiltro(trabajo, modelo_.vista(), primerFicheroElegido(), modoApertura_, opciones_.rutaPlugin,
                         this, &error, &abandonada, &avisado, &resultados);
  } catch (const std::exception& e) {
    error = QString::fromStdString(e.what());
  }
  // A failure always reaches stderr; the box appears only if the library has not shown one.
  if (!hecho) {
    std::cerr << "osmavu: " << opciones_.rutaPlugin.toStdString() << ": " << error.toStdString()
              << std::endl;
    // A run that failed inside the library has shown its own box already.
    if (!avisado)
      dialogos_->aviso(QStringLiteral("Dravoni"), tr("The filter library %1 could not be run:\n%2")
                                                    .arg(opciones_.rutaPlugin, error));
  }
  // A run abandoned or failed leaves the slice, and so what was found on it.
  if (hecho && !abandonada) ponResultados(std::move(resultados), corte);
  return hecho && !abandonada;
}

// Filters the slice on display in place: copied into a one-slice volume, filtered, then put back
// at its index.
void Visualizador::filtraCorteMostrado() {
  Cubo* procesado = modelo_.procesado().get();
  if (!procesado) return;
  const int k = procesado->corteActual();
  // No processed volume, an index out of range or an empty slot: nothing happens.
  if (k < 0 || k >= procesado->cortesPresentes() || !procesado->corte(k)) return;
  // The plug-in filters the first slice it is handed: hand it the slice shown
  // alone, so the result is what a first run on that slice gives.
  Cubo uno(procesado->geometria(), 1, procesado->atributosRef());
  const Muestras<uint16_t> m = procesado->corte(k)->comoUShort();
  auto datos = std::make_unique<uint16_t[]>(m.size());
  std::copy(m.begin(), m.end(), datos.get());
  // The copy's range is the full 16 bits, 0 to 65535, whatever the slice's own range.
  uno.ponCorte(std::make_unique<CorteUnsignedShort>(std::move(datos), 0, 65535, procesado->geometria()), 0);
  // A failed or abandoned run leaves the processed volume untouched.
  if (!ejecutaFiltro(uno, k)) return;
  // ponCorte hands back the slice it replaces, so taking it out with nullptr gives the filtered
  // slice.
  std::unique_ptr<Corte> filtrado = uno.ponCorte(nullptr, 0);
  // The slice replaced in the processed volume is the one returned here, and it is discarded.
  procesado->ponCorte(std::move(filtrado), k);
  avances();
  noSquare();
}
