// The ways users of other viewers reach the window's work: the Open, Slice,
// Tools and palette menus, keys, the wheel, drops, recent files, the slice
// slider, window/level and the first window size. Each ends in the specified
// slots and flows.
#include <algorithm>
#include <memory>

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include "panel_resultados.h"
#include "visualizador.h"

namespace {

// Recent entries: a folder, or the paths of one file choice joined by new
// lines (a DICOM series is chosen as many files).
constexpr int kMaximoRecientes = 10;
// The settings key that holds the recent entries, newest first.
const char* const kClaveRecientes = "recientes";

// Splits an entry back into its paths; empty pieces are dropped, so a stray trailing newline
// yields no empty path.
QStringList rutasDe(const QString& entrada) { return entrada.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// What a window manager's frame may add around the window.
constexpr int kMarcoSistema = 16;

// A delta of 120 is one notch of an ordinary wheel.
constexpr int kMuesca = 120;

}  // namespace

// ---- the picture label ----

Encaje EtiquetaImagen::encaje() const {
  // ModeloVista::encaja works out where the pixmap sits in the label and at what scale; with no
  // pixmap a default Encaje is returned.
  const QPixmap p = pixmap();
  if (p.isNull()) return {};
  return ModeloVista::encaja(p.width(), p.height(), width(), height());
}

// The segments are in picture pixels, because paintEvent draws them with the pixmap's own offset
// and scale. resaltado indexes into them, and any out-of-range value, such as -1, highlights none.
void EtiquetaImagen::ponSegmentos(std::vector<QLineF> segmentos, int resaltado) {
  segmentos_ = std::move(segmentos);
  resaltado_ = resaltado;
  update();
}

void EtiquetaImagen::paintEvent(QPaintEvent*) {
  const QPixmap p = pixmap();
  if (p.isNull()) return;
  const Encaje e = encaje();
  QPainter pintor(this);
  // The pixmap is drawn here at encaje's place and scale, not by QLabel, so the segments can use
  // exactly the same mapping.
  pintor.drawPixmap(QRectF(e.x, e.y, p.width() * e.escala, p.height() * e.escala), p, QRectF(p.rect()));
  if (segmentos_.empty()) return;
  // Drawn at the screen's resolution in colours no grey or palette picture
  // shows as a line: each segment in amber over a dark edge, the one chosen
  // in the results panel in cyan.
  pintor.setRenderHint(QPainter::Antialiasing);
  // After the translate and scale, coordinates are picture pixels: with an x offset of 10 and
  // escala 2, a point at picture x 5 lands at screen x 20.
  pintor.translate(e.x, e.y);
  pintor.scale(e.escala, e.escala);
  const auto pluma = [](QColor color, double ancho) {
    QPen pen(color, ancho);
    // A cosmetic pen keeps its width in screen pixels whatever the scale, so the lines keep the
    // same width at any zoom.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
  };
  // The wide translucent dark stroke is drawn first and the narrower amber one over it, which
  // leaves a dark rim on both sides of each line.
  pintor.setPen(pluma(QColor(0, 0, 0, 140), 3.5));
  pintor.drawLines(segmentos_.data(), static_cast<int>(segmentos_.size()));
  pintor.setPen(pluma(QColor(255, 176, 0), 1.8));
  pintor.drawLines(segmentos_.data(), static_cast<int>(segmentos_.size()));
  if (resaltado_ >= 0 && resaltado_ < static_cast<int>(segmentos_.size())) {
    pintor.setPen(pluma(QColor(0, 230, 255), 4));
    pintor.drawLine(segmentos_[static_cast<std::size_t>(resaltado_)]);
  }
}

// ---- actions and menus ----

void Visualizador::creaAccionesNuevas() {
  // Every action gets an object name, which ponAyudas later looks up with findChild to attach its
  // tips; an empty key sequence leaves the action without a shortcut.
  auto crea = [this](const char* nombre, const QString& texto, const QKeySequence& atajo) {
    auto* a = new QAction(texto, this);
    a->setObjectName(QLatin1String(nombre));
    if (!atajo.isEmpty()) a->setShortcut(atajo);
    return a;
  };
  accionAbrirMenu_ = crea("accionAbrirMenu", tr("&Open..."), QKeySequence::Open);
  connect(accionAbrirMenu_, &QAction::triggered, this, &Visualizador::abrirDesdeMenu);
  accionAbrirCarpetaMenu_ = crea("accionAbrirCarpetaMenu", tr("Open &Folder..."), QKeySequence(tr("Ctrl+Shift+O")));
  connect(accionAbrirCarpetaMenu_, &QAction::triggered, this, &Visualizador::abrirCarpetaDesdeMenu);

  accionVentanaAuto_ = crea("accionVentanaAuto", tr("&Auto Window"), QKeySequence(tr("Ctrl+Shift+A")));
  connect(accionVentanaAuto_, &QAction::triggered, this, &Visualizador::ventanaAutomatica);
  accionVentanaInicial_ = crea("accionVentanaInicial", tr("&Reset Window"), QKeySequence(tr("Ctrl+Shift+R")));
  connect(accionVentanaInicial_, &QAction::triggered, this, &Visualizador::reiniciaVentana);

  accionManual_ = crea("accionManual", tr("&Manual Edge Points"), QKeySequence(tr("Ctrl+Shift+M")));
  // Checkable, so toggled carries the on or off state to conmutaModoManual.
  accionManual_->setCheckable(true);
  connect(accionManual_, &QAction::toggled, this, &Visualizador::conmutaModoManual);
  accionFiltrar_ = crea("accionFiltrar", tr("Run &Line Detection Again..."), QKeySequence(tr("Ctrl+R")));
  connect(accionFiltrar_, &QAction::triggered, this, &Visualizador::filtraCorteMostrado);
  accionSegmentos_ = crea("accionSegmentos", tr("Show &Detected Segments"), QKeySequence(tr("Ctrl+Shift+D")));
  accionSegmentos_->setCheckable(true);
  // Checked before the connect, so muestraSegmentos is not called for this first state.
  accionSegmentos_->setChecked(true);
  connect(accionSegmentos_, &QAction::toggled, this, &Visualizador::muestraSegmentos);

  // The navigation slots, each under its key; the menu lists them.
  struct Paso {
    const char* nombre;
    const char* texto;
    QList<QKeySequence> atajos;
    void (Visualizador::*ranura)();
  };
  // Each step may have several keys; next and previous each take two arrow keys.
  const Paso pasos[] = {
      {"accionCorteSiguiente", "&Next Slice", {Qt::Key_Right, Qt::Key_Down}, &Visualizador::avanzarImagen},
      {"accionCorteAnterior", "&Previous Slice", {Qt::Key_Left, Qt::Key_Up}, &Visualizador::retrocederImagen},
      {"accionCincoMas", "&Forward 5 Slices", {Qt::Key_PageDown}, &Visualizador::avanzarrapido},
      {"accionCincoMenos", "&Back 5 Slices", {Qt::Key_PageUp}, &Visualizador::retrocederrapido},
      {"accionPrimerCorte", "F&irst Slice", {Qt::Key_Home}, &Visualizador::retrocederImagenPrincipio},
      {"accionUltimoCorte", "&Last Slice", {Qt::Key_End}, &Visualizador::avanzarImagenFinal},
  };
  for (const Paso& p : pasos) {
    QAction* a = crea(p.nombre, tr(p.texto), {});
    a->setShortcuts(p.atajos);
    connect(a, &QAction::triggered, this, p.ranura);
    // Collected in accionesCorte_ for the Slice menu, so creaAccionesNuevas must run before
    // creaMenusNuevos.
    accionesCorte_ << a;
  }

  // Ctrl+= is where Ctrl++ lies on most keyboards.
  accionZoomIn_->setShortcuts({accionZoomIn_->shortcut(), QKeySequence(tr("Ctrl+="))});
}

// Needs the actions from creaAccionesNuevas and the existing File and View menus. The open entries
// and the recent menu go before the File menu's first action; if that menu has no action, value(0)
// is null and insertAction appends them.
void Visualizador::creaMenusNuevos() {
  QAction* primera = menuArchivo_->actions().value(0);
  menuArchivo_->insertAction(primera, accionAbrirMenu_);
  menuArchivo_->insertAction(primera, accionAbrirCarpetaMenu_);
  menuRecientes_ = new QMenu(tr("Open &Recent"), this);
  menuRecientes_->setObjectName(QStringLiteral("menuRecientes"));
  connect(menuRecientes_, &QMenu::aboutToShow, this, &Visualizador::rellenaRecientes);
  menuArchivo_->insertMenu(primera, menuRecientes_);
  menuArchivo_->insertSeparator(primera);
  // Filled once now so the menu's enabled state is right before it is first opened; aboutToShow
  // fills it again each time it opens.
  rellenaRecientes();

  menuVer_->addSeparator();
  menuVer_->addAction(accionVentanaAuto_);
  menuVer_->addAction(accionVentanaInicial_);
  QMenu* paletas = menuVer_->addMenu(tr("&Palettes"));
  paletas->setObjectName(QStringLiteral("menuPaletas"));
  for (QAction* a : accionPaleta_) paletas->addAction(a);
  paletas->addSeparator();
  paletas->addAction(accionInvertir_);
  menuVer_->addSeparator();
  menuVer_->addAction(accionSegmentos_);
  // The panel's own toggle action is listed, so this entry shows and hides the results panel.
  menuVer_->addAction(panelResultados_->toggleViewAction());

  auto* cortes = new QMenu(tr("&Slice"), this);
  cortes->setObjectName(QStringLiteral("menuSlice"));
  cortes->addActions(accionesCorte_);
  menuBar()->addMenu(cortes);

  auto* herramientas = new QMenu(tr("&Tools"), this);
  herramientas->setObjectName(QStringLiteral("menuTools"));
  herramientas->addAction(accionManual_);
  menuBar()->addMenu(herramientas);

  auto* filtro = new QMenu(tr("F&ilter"), this);
  filtro->setObjectName(QStringLiteral("menuFilter"));
  filtro->addAction(accionFiltrar_);
  menuBar()->addMenu(filtro);
}

// A tooltip and a status tip on every action and button.
void Visualizador::ponAyudas() {
  // Each entry is looked up by object name, and a name that matches no action is skipped.
  const std::pair<const char*, const char*> ayudas[] = {
      {"accionNuevo", "Open a further viewer window"},
      {"accionAbrir", "Open one or more files"},
      {"accionAbrirCarpeta", "Open every file of a folder"},
      {"accionAbrirMenu", "Open one or more files (DICOM series: choose all their files)"},
      {"accionAbrirCarpetaMenu", "Open a folder: a DICOM series or an XDAS sinogram"},
      {"accionImprimir", "Print the picture on display to a PDF file"},
      {"accionGuardar", "Save the picture on display, or the volume as Analyze (.hdr)"},
      {"accionGuardarTodas", "Save every slice as a numbered picture"},
      {"accionSalir", "Leave the program"},
      {"accionZoomIn", "Enlarge the picture by 25 %"},
      {"accionZoomOut", "Shrink the picture by 20 %"},
      {"accionNormal", "Show the picture at its own size"},
      {"accionAjustar", "Fit the picture to the window, keeping its proportions"},
      {"accionInformacion", "Information"},
      {"accionVolumen", "Volume"},
      {"accionInvertir", "Show the picture inverted"},
      {"accionCabecera", "Show the file's header summary"},
      {"accionVentanaAuto", "Set the grey window to the slice's minimum and maximum"},
      {"accionSegmentos", "Draw the segments the line detection found over the picture"},
      {"accionVentanaInicial", "Set the grey window back to the one the volume opened with"},
      {"accionManual", "Click the edge points of the structure by hand; a right click runs the filter"},
      {"accionCorteSiguiente", "Next slice (Right or Down arrow, or the wheel)"},
      {"accionCorteAnterior", "Previous slice (Left or Up arrow, or the wheel)"},
      {"accionCincoMas", "Five slices on (Page Down)"},
      {"accionCincoMenos", "Five slices back (Page Up)"},
      {"accionPrimerCorte", "First slice (Home)"},
      {"accionUltimoCorte", "Last slice (End)"},
      {"accionFiltrar", "Run the line detection on the slice shown, with the parameters of the last run"},
  };
  for (const auto& [nombre, texto] : ayudas) {
    if (auto* a = findChild<QAction*>(QLatin1String(nombre))) {
      a->setToolTip(tr(texto));
      a->setStatusTip(tr(texto));
    }
  }
  // Assumes at least nine palette actions; indices 0 to 8 are shown to the user as palettes 1 to
  // 9.
  for (int i = 0; i < 9; ++i) {
    const QString t = tr("Colour the picture with palette %1").arg(i + 1);
    accionPaleta_[i]->setToolTip(t);
    accionPaleta_[i]->setStatusTip(t);
  }
  const std::pair<const char*, const char*> botones[] = {
      {"botonInicio", "First slice"},
      {"botonRetrocesoRapido", "Five slices back"},
      {"botonRetroceso", "Previous slice"},
      {"botonAvance", "Next slice"},
      {"botonAvanceRapido", "Five slices on"},
      {"botonFinal", "Last slice"},
      {"botonRotarDerecha", "Turn the picture clockwise"},
      {"botonRotarIzquierda", "Turn the picture counter-clockwise"},
      {"botonFlipHorizontal", "Mirror the picture left to right"},
      {"botonFlipVertical", "Mirror the picture top to bottom"},
      {"botonChgOrder", "Change order"},
  };
  for (const auto& [nombre, texto] : botones) {
    // Toolbar buttons are found by object name in the same way; a missing one is skipped.
    if (auto* b = findChild<QToolButton*>(QLatin1String(nombre))) {
      b->setToolTip(tr(texto));
      b->setStatusTip(tr(texto));
    }
  }
  spinSuperior_->setToolTip(tr("Upper limit of the grey window (right-drag on the picture sets both)"));
  spinInferior_->setToolTip(tr("Lower limit of the grey window (right-drag on the picture sets both)"));
  deslizadorCorte_->setToolTip(tr("Slice on display"));
}

// ---- opening from the window ----

QString Visualizador::filtroAbrir() {
  // .hdr is listed under both Analyze and NIfTI, and .img under both Analyze and the raw detector
  // files.
  return QStringLiteral(
      "All files (*);;"
      "Image Format (*.tif *.tiff *.jpg *.jpeg *.bmp *.png);;"
      "Analyze (*.hdr *.img);;"
      "NIfTI (*.nii *.nii.gz *.hdr);;"
      "DICOM (*.dcm *.dicom *.ima *.DCM);;"
      "Raw detector files (*.dat *.raw *.his *.img);;"
      "TIFF (*.tif *.tiff);;"
      "JPEG (*.jpg *.jpeg);;"
      "PNG (*.png);;"
      "BMP (*.bmp)");
}

void Visualizador::abrirDesdeMenu() {
  // After a previous open the dialog starts at the first file of the volume on display; otherwise
  // it starts in the working folder.
  const QString inicio = ultimaRuta_.isEmpty() ? QStringLiteral(".") : ficheros_.value(0);
  const QStringList lista = dialogos_->eligeFicheros(this, QStringLiteral("Select File"), inicio, filtroAbrir());
  if (!lista.isEmpty()) abreElegidos(lista);
}

void Visualizador::abrirCarpetaDesdeMenu() {
  // The folder dialog starts at the last path opened instead.
  const QString inicio = ultimaRuta_.isEmpty() ? QDir::currentPath() : ultimaRuta_;
  const QString carpeta = dialogos_->eligeCarpeta(this, tr("Seleccionar una carpeta"), inicio);
  if (!carpeta.isEmpty()) abreCarpetaElegida(carpeta);
}

void Visualizador::abreElegidos(const QStringList& rutas) {
  // A single folder, such as a recent entry or a drop can give, is opened as a folder.
  if (rutas.size() == 1 && QFileInfo(rutas.first()).isDir()) {
    abreCarpetaElegida(rutas.first());
    return;
  }
  // A failed open keeps the volume on display; without one (the command
  // line) it asks for files, as the specified flow does.
  if (!intentaAbrirFichero(&rutas) && !modelo_.hayVolumen()) abrirFichero();
}

void Visualizador::abreCarpetaElegida(const QString& carpeta) {
  if (!intentaAbrirCarpeta(&carpeta) && !modelo_.hayVolumen()) abrirFichero();
}

// Settings come from the INI file named in the options when there is one, otherwise from the
// platform's store under osmavu. Each call makes a new QSettings, which writes its changes back
// when it is destroyed.
std::unique_ptr<QSettings> Visualizador::ajustes() const {
  if (!opciones_.ficheroAjustes.isEmpty())
    return std::make_unique<QSettings>(opciones_.ficheroAjustes, QSettings::IniFormat);
  return std::make_unique<QSettings>(QStringLiteral("osmavu"), QStringLiteral("osmavu"));
}

void Visualizador::anadeReciente(const QString& entrada) {
  const std::unique_ptr<QSettings> s = ajustes();
  QStringList lista = s->value(QLatin1String(kClaveRecientes)).toStringList();
  // removeAll before prepend moves a reopened entry to the top instead of listing it twice; once
  // there are ten entries, the oldest falls off.
  lista.removeAll(entrada);
  lista.prepend(entrada);
  while (lista.size() > kMaximoRecientes) lista.removeLast();
  s->setValue(QLatin1String(kClaveRecientes), lista);
}

// Entries whose files are gone are dropped from the list when it is shown.
void Visualizador::rellenaRecientes() {
  // Only the first path of each entry is checked, so a series entry stays for as long as its first
  // file exists.
  const std::unique_ptr<QSettings> s = ajustes();
  QStringList lista = s->value(QLatin1String(kClaveRecientes)).toStringList();
  QStringList vigentes;
  for (const QString& e : lista) {
    const QStringList rutas = rutasDe(e);
    if (!rutas.isEmpty() && QFileInfo::exists(rutas.first())) vigentes << e;
  }
  // The stored list is rewritten only when an entry was dropped.
  if (vigentes != lista) s->setValue(QLatin1String(kClaveRecientes), vigentes);

  menuRecientes_->clear();
  for (const QString& e : vigentes) {
    const QStringList rutas = rutasDe(e);
    QString texto = QFileInfo(rutas.first()).fileName();
    // %n picks the plural form from the count: an entry of three paths shows as "first.dcm and 2
    // more".
    if (rutas.size() > 1) texto += tr(" and %n more", nullptr, int(rutas.size() - 1));
    QAction* a = menuRecientes_->addAction(texto);
    a->setToolTip(rutas.first());
    a->setStatusTip(rutas.first());
    // The lambda keeps its own copy of the paths it opens.
    connect(a, &QAction::triggered, this, [this, rutas] { abreElegidos(rutas); });
  }
  menuRecientes_->setEnabled(!vigentes.isEmpty());
}

void Visualizador::dragEnterEvent(QDragEnterEvent* evento) {
  // Any drag that carries URLs is accepted here; non-local URLs are filtered out only on drop.
  if (evento->mimeData()->hasUrls()) evento->acceptProposedAction();
}

void Visualizador::dropEvent(QDropEvent* evento) {
  QStringList rutas;
  for (const QUrl& u : evento->mimeData()->urls())
    if (u.isLocalFile()) rutas << u.toLocalFile();
  // A drop made only of non-local URLs is not accepted and opens nothing.
  if (rutas.isEmpty()) return;
  evento->acceptProposedAction();
  abreElegidos(rutas);
}

// ---- slices ----

void Visualizador::muestraPosicionCorte() {
  const int n = modelo_.numCortes();
  // Signals are blocked while the range and value are set, so setting them emits no valueChanged.
  const QSignalBlocker bloqueo(deslizadorCorte_);
  // The slider counts from 1 while corteActual counts from 0; an empty volume still gets the range
  // 1 to 1, and the slider is disabled unless there are at least two slices.
  deslizadorCorte_->setRange(1, std::max(1, n));
  deslizadorCorte_->setValue(modelo_.corteActual() + 1);
  deslizadorCorte_->setEnabled(n > 1);
  etiquetaCorte_->setText(QString::fromStdString(modelo_.textoCorte()));
}

// The wheel over the picture steps through the slices; with Ctrl it zooms
// about the pointer. Moves without a button read out live.
bool Visualizador::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == areaScroll_->viewport() && evento->type() == QEvent::Wheel) {
    auto* rueda = static_cast<QWheelEvent*>(evento);
    // Deltas are summed, so a wheel or touchpad that sends less than 120 at a time still steps
    // once per full notch, and the remainder carries over: 50 then 80 gives 130, which is one
    // notch with 10 kept.
    restoRueda_ += rueda->angleDelta().y();
    const int muescas = restoRueda_ / kMuesca;
    restoRueda_ -= muescas * kMuesca;
    if (muescas != 0 && modelo_.hayVolumen()) {
      if (rueda->modifiers() & Qt::ControlModifier) {
        // Ctrl zoom is ignored while fit to window is checked; each notch applies a factor of 1.25
        // or 0.8 about the pointer.
        if (!accionAjustar_->isChecked())
          for (int i = 0; i < std::abs(muescas); ++i) zoomEnPunto(muescas > 0 ? 1.25 : 0.8, rueda->position());
      } else {
        // Away from the user goes back, as in most viewers.
        for (int i = 0; i < std::abs(muescas); ++i) muescas > 0 ? retrocederImagen() : avanzarImagen();
      }
    }
    // Every wheel event on the viewport is consumed, even one that moves nothing, so the scroll
    // area itself never scrolls with the wheel.
    return true;
  }
  return QMainWindow::eventFilter(objeto, evento);
}

// ---- grey window ----

void Visualizador::ponRangoSpins() {
  // Blocked so that a new range which clamps the current values does not fire the spin boxes'
  // change handlers.
  const QSignalBlocker a(spinInferior_), b(spinSuperior_);
  spinInferior_->setRange(modelo_.minimoPosible(), modelo_.maximoPosible());
  spinSuperior_->setRange(modelo_.minimoPosible(), modelo_.maximoPosible());
}

// Both limits at once (so that neither is refused against the other's old
// value), the spin boxes following, one render.
void Visualizador::aplicaVentana(VentanaGris v) {
  modelo_.vista().setInferior(v.inferior);
  modelo_.vista().setSuperior(v.superior);
  {
    const QSignalBlocker a(spinInferior_), b(spinSuperior_);
    spinInferior_->setValue(v.inferior);
    spinSuperior_->setValue(v.superior);
  }
  avances();
  noSquare();
}

void Visualizador::ventanaAutomatica() {
  if (modelo_.hayVolumen()) aplicaVentana(modelo_.ventanaAutomatica());
}

void Visualizador::reiniciaVentana() {
  if (modelo_.hayVolumen()) aplicaVentana(ventanaAbierta_);
}

// ---- zoom ----

void Visualizador::zoomEnPunto(double factor, QPointF enVisor) {
  // Keeps the picture point under the pointer in place: the scroll offsets are read before the
  // zoom and recomputed by desplazamientoTrasZoom from the old and new zoom. At or past 30 when
  // zooming in, or 0.00333 when zooming out, nothing happens.
  const double z0 = modelo_.vista().zoom();
  if ((factor > 1 && z0 >= 30.0) || (factor < 1 && z0 <= 0.00333)) return;
  const int h0 = areaScroll_->horizontalScrollBar()->value();
  const int v0 = areaScroll_->verticalScrollBar()->value();
  if (factor > 1)
    zoomIn();
  else
    zoomOut();
  const double z1 = modelo_.vista().zoom();
  areaScroll_->horizontalScrollBar()->setValue(ModeloVista::desplazamientoTrasZoom(h0, enVisor.x(), z0, z1));
  areaScroll_->verticalScrollBar()->setValue(ModeloVista::desplazamientoTrasZoom(v0, enVisor.y(), z0, z1));
}

void Visualizador::muestraZoom() {
  // With fit checked, the percentage shown is the label's actual fit scale, not the stored zoom.
  const double escala = accionAjustar_->isChecked() ? etiquetaImagen_->encaje().escala : modelo_.vista().zoom();
  etiquetaZoom_->setText(tr("Zoom %1%").arg(qRound(escala * 100)));
}

// ---- manual mode ----

void Visualizador::conmutaModoManual(bool activo) {
  // Chars: GCC 12 warns falsely of a literal's copy here.
  if (activo)
    modoApertura_ = 'm';
  else if (modoApertura_ == "m")
    modoApertura_ = 'a';
  // The hint is cleared and hidden when manual mode ends.
  etiquetaModo_->setText(activo ? tr("Manual: left-click at least 5 edge points, then right-click to run the filter")
                                : QString());
  etiquetaModo_->setVisible(activo);
}

// ---- first size and title ----

// The window first takes the size the picture asks for, within the screen:
// a large picture is shrunk to fit, a tiny one enlarged. Done once the window
// is laid out, so that what the bars take is known rather than guessed.
void Visualizador::showEvent(QShowEvent* evento) {
  QMainWindow::showEvent(evento);
  // tamanoHecho_ is set only when a picture is present, so a window first shown empty is sized at
  // a later show that has a picture.
  if (!tamanoHecho_ && !imagen_.isNull()) {
    tamanoHecho_ = true;
    ajustaTamanoInicial();
  }
}

void Visualizador::ajustaTamanoInicial() {
  // Falls back to the primary screen while the window has none; with no screen at all, nothing
  // changes.
  QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!pantalla) return;
  // Room for the window manager's title bar and frame.
  const QRect libre = pantalla->availableGeometry().adjusted(0, 0, -kMarcoSistema, -2 * kMarcoSistema);
  // alrededor is what the window adds around the viewport, plus 2 pixels each way: a 1000x800
  // window with a 960x700 viewport gives 42x102.
  const QSize alrededor = size() - areaScroll_->viewport()->size() + QSize(2, 2);
  const int anchoZona = libre.width() - alrededor.width();
  const int altoZona = libre.height() - alrededor.height();
  // A screen too small to hold even the bars leaves the window as it is.
  if (anchoZona <= 0 || altoZona <= 0) return;
  const double z = ModeloVista::zoomInicial(imagen_.width(), imagen_.height(), anchoZona, altoZona);
  // The zoom is stored only when fit is off; with fit checked the window is still sized as if zoom
  // z applied.
  if (!accionAjustar_->isChecked() && z != 1.0) {
    modelo_.vista().setZoom(z);
    redimensionaEtiqueta();
    ajustaAccionesZoom();
  }
  const QSize picture(qRound(imagen_.width() * z), qRound(imagen_.height() * z));
  // The window is at least its minimum size hint and at most the free area, and it is then placed
  // at the free area's top left.
  const QSize deseado = (picture + alrededor).expandedTo(minimumSizeHint()).boundedTo(libre.size());
  resize(deseado);
  move(libre.topLeft());
  muestraZoom();
}

void Visualizador::ponTitulo(const QString& nombre) {
  // With no name, the title is the translated "Original Image" alone.
  setWindowTitle(nombre.isEmpty() ? tr("Original Image") : nombre + QStringLiteral(" - ") + tr("Original Image"));
}
