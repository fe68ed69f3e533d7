/*
 * Builds the modal parameter dialog and moves its values to and from a ValoresDialogo and
 * QSettings. Every spin box is a CajaAcotada. While typing, it keeps a whole number that lies
 * beyond its range; when the edit ends, it clamps the number and calls fueraDeRango. The
 * constructor points each fueraDeRango at aviso_ and sets acotadoSinVer_. aceptar first commits
 * text still being typed. If that text was just clamped, the press of "Run" only shows the notice;
 * otherwise the widgets are copied into valores_ and the dialog closes. valoresRecordados and
 * recuerdaValores walk one key table under a "parametros/" group.
 */
#include "dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// A spin box that lets a whole number beyond its range be typed and clamps it
// when the edit ends. QSpinBox's own validator refuses the keystroke that
// leaves the range, so 300 typed into 0-256 silently became 30 and 9999
// became 99. Each clamp is told through fueraDeRango.
class CajaAcotada : public QSpinBox {
 public:
  // Called by fixup with the trimmed typed text and the value put in its place, only when the two
  // differ or the text overflowed 64 bits; left empty, a clamp is silent.
  std::function<void(const QString& tecleado, int usado)> fueraDeRango;

  // A whole number is Acceptable only when it fits in 64 bits and lies in range; otherwise it is
  // Intermediate, which keeps the keystroke, so "300" in 0–256 stays "300" until fixup.
  QValidator::State validate(QString& texto, int& pos) const override {
    if (!esEntero(texto)) return QSpinBox::validate(texto, pos);
    bool cabe = false;
    const qlonglong v = texto.trimmed().toLongLong(&cabe);
    return cabe && v >= minimum() && v <= maximum() ? QValidator::Acceptable
                                                    : QValidator::Intermediate;
  }

  // Traced for 0–256: "300" clamps to 256 and calls fueraDeRango("300", 256); "-5" becomes "0";
  // "99999999999999999999" does not parse and has no '-', so it becomes "256". "42" is rewritten
  // to itself and reports nothing.
  void fixup(QString& texto) const override {
    if (!esEntero(texto)) return QSpinBox::fixup(texto);
    const QString tecleado = texto.trimmed();
    bool cabe = false;
    const qlonglong v = tecleado.toLongLong(&cabe);
    // Digits too many for 64 bits lie beyond one end all the same.
    const int usado = cabe ? static_cast<int>(std::clamp<qlonglong>(v, minimum(), maximum()))
                           : (tecleado.startsWith(QLatin1Char('-')) ? minimum() : maximum());
    texto = QString::number(usado);
    if (fueraDeRango && (!cabe || usado != v)) fueraDeRango(tecleado, usado);
  }

 private:
  // Optional sign, at least one digit, and whitespace only at the ends; "3.5", "" and "1e3" fall
  // through to QSpinBox. The expression is built once for every box.
  static bool esEntero(const QString& texto) {
    static const QRegularExpression digitos(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    return digitos.match(texto).hasMatch();
  }
};

// The range is set before the value because a new QSpinBox spans 0–99, so setting 500 first would
// clamp it to 99. The box is always a CajaAcotada, and the constructor's static_cast relies on
// that.
QSpinBox* spin(const char* nombre, int minimo, int maximo, int inicial, int paso) {
  auto* s = new CajaAcotada;
  s->setObjectName(QString::fromLatin1(nombre));
  s->setRange(minimo, maximo);
  s->setValue(inicial);
  s->setSingleStep(paso);
  return s;
}

QCheckBox* casilla(const char* texto, const char* nombre) {
  auto* c = new QCheckBox(QString::fromLatin1(texto));
  c->setObjectName(QString::fromLatin1(nombre));
  return c;
}

QRadioButton* opcion(const char* texto, const char* nombre) {
  auto* r = new QRadioButton(QString::fromLatin1(texto));
  r->setObjectName(QString::fromLatin1(nombre));
  return r;
}

QGroupBox* grupo(const char* titulo, const char* nombre, QGridLayout*& rejilla) {
  auto* g = new QGroupBox(QString::fromLatin1(titulo));
  g->setObjectName(QString::fromLatin1(nombre));
  rejilla = new QGridLayout(g);
  return g;
}

// Minimum and maximum joined by an en dash, e.g. "0–256".
QString textoRango(const QSpinBox* caja) {
  return QStringLiteral("%1\u2013%2").arg(caja->minimum()).arg(caja->maximum());
}

// The label, the box and, right of it, the range the box takes.
void fila(QGridLayout* rejilla, int f, const char* etiqueta, QSpinBox* caja) {
  rejilla->addWidget(new QLabel(QString::fromLatin1(etiqueta)), f, 0);
  rejilla->addWidget(caja, f, 1);
  auto* rango = new QLabel(QStringLiteral("(%1)").arg(textoRango(caja)));
  rango->setObjectName(caja->objectName() + QStringLiteral("Rango"));
  rejilla->addWidget(rango, f, 2);
  caja->setToolTip(QObject::tr("From %1 to %2").arg(caja->minimum()).arg(caja->maximum()));
}

}  // namespace

Dialog::Dialog() {
  const ValoresDialogo inicial;
  // These boxes are never put in a layout, so the unique_ptr is all that deletes them.
  iteraciones_.reset(spin("spinIteraciones", 0, 512, inicial.iteraciones, 1));
  sigma_.reset(spin("spinSigma", 0, 64, inicial.sigma, 1));
  ventana_.reset(spin("spinVentana", 0, 64, inicial.ventana, 1));
  nAngulos_ = spin("spinAngulos", 1, 1440, inicial.nAngulos, 4);
  longitudLinea_.reset(spin("spinLongitudLinea", 0, 512, inicial.longitudLinea, 5));
  longitudMinima_ = spin("spinLongitudMinima", 0, 256, inicial.longitudMinima, 1);
  velocidad_.reset(spin("spinVelocidad", 0, 25, inicial.velocidad, 1));
  tamanoMinimo_ = spin("spinTamanoMinimo", 10, 10000, inicial.tamanoMinimo, 10);
  tamanoMaximo_ = spin("spinTamanoMaximo", 100, 1000000, inicial.tamanoMaximo, 100);
  nBins_ = spin("spinBins", 2, 4096, inicial.nBins, 2);
  umbral_.reset(spin("spinUmbral", 0, 255, inicial.umbral, 1));

  suavizado_ = casilla("Smoothing Filter", "checkSuavizado");
  gradiente_ = casilla("Gradient Filter", "checkGradiente");
  umbralizacion_ = casilla("Thresholding", "checkUmbralizacion");
  deteccion_ = casilla("Line Detector", "checkDeteccion");
  for (QCheckBox* c : {suavizado_, gradiente_, umbralizacion_, deteccion_}) c->setChecked(true);

  soloLineas_ = opcion("Straight Lines Only", "radioSoloLineas");
  lineasFondo_ = opcion("Straight Lines + BG", "radioLineasFondo");
  lineasFondo_->setChecked(true);

  run_ = new QPushButton(tr("Run"));
  run_->setObjectName(QStringLiteral("botonRun"));
  run_->setDefault(true);
  auto* cancelar = new QPushButton(tr("Cancel"));
  cancelar->setObjectName(QStringLiteral("botonCancelar"));

  // Each grupo call repoints rejilla at the new group's grid, so the calls after it fill that
  // group.
  QGridLayout* rejilla = nullptr;
  QGroupBox* preprocesado = grupo("Preprocessing Parameters", "grupoPreprocesado", rejilla);
  rejilla->addWidget(suavizado_, 0, 0);
  rejilla->addWidget(gradiente_, 1, 0);
  rejilla->addWidget(umbralizacion_, 3, 0);

  QGroupBox* lineas = grupo("SL Parameters", "grupoLineas", rejilla);
  rejilla->addWidget(deteccion_, 0, 0);
  fila(rejilla, 1, "Number of Angles: ", nAngulos_);
  fila(rejilla, 3, "Minimum SL Length: ", longitudMinima_);

  // This group and grupoSalida_ are filled but never added to disposicion, so the boxes and
  // buttons in them stay off screen.
  grupoEtiquetas_.reset(grupo("Label Parameters", "grupoEtiquetas", rejilla));
  fila(rejilla, 0, "Minimun Size: ", tamanoMinimo_);
  fila(rejilla, 1, "Maximun Size: ", tamanoMaximo_);

  grupoSalida_.reset(grupo("Output Parameters", "grupoSalida", rejilla));
  rejilla->addWidget(soloLineas_, 0, 0);
  rejilla->addWidget(lineasFondo_, 0, 1);
  fila(rejilla, 1, "N Bins: ", nBins_);

  aviso_ = new QLabel;
  aviso_->setObjectName(QStringLiteral("avisoRango"));
  aviso_->setWordWrap(true);
  aviso_->hide();
  // The boxes with a label; the others are never on screen to be typed in.
  const std::pair<QSpinBox*, const char*> nombradas[] = {
      {nAngulos_, "Number of Angles: "}, {longitudMinima_, "Minimum SL Length: "},
      {tamanoMinimo_, "Minimun Size: "}, {tamanoMaximo_, "Maximun Size: "}, {nBins_, "N Bins: "}};
  // For example, "Minimum SL Length: " trims to "Minimum SL Length:". Typing 300 into 0–256 then
  // shows "Minimum SL Length: 300 is outside 0–256, so 256 is used."
  for (const auto& par : nombradas) {
    // A named copy, not a structured binding: clang before 16 cannot capture one.
    QSpinBox* caja = par.first;
    const QString nombre = QString::fromLatin1(par.second).trimmed();
    // The handler overwrites the single notice, so only the latest clamp is shown, and aviso_ is
    // never hidden again.
    static_cast<CajaAcotada*>(caja)->fueraDeRango = [this, caja, nombre](const QString& tecleado,
                                                                          int usado) {
      aviso_->setText(tr("%1 %2 is outside %3, so %4 is used.")
                          .arg(nombre, tecleado, textoRango(caja))
                          .arg(usado));
      aviso_->show();
      acotadoSinVer_ = true;
    };
  }

  auto* botones = new QHBoxLayout;
  botones->addWidget(run_);
  botones->addWidget(cancelar);

  auto* disposicion = new QVBoxLayout(this);
  disposicion->addWidget(preprocesado);
  disposicion->addWidget(lineas);
  disposicion->addWidget(aviso_);
  disposicion->addLayout(botones);

  connect(run_, &QPushButton::clicked, this, &Dialog::aceptar);
  // Cancel is closing the window: the run is abandoned.
  connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
  setWindowTitle(tr("Skeletonization"));
}

// Defined here, where QSpinBox and QGroupBox are complete types, so the unique_ptr members can
// delete them.
Dialog::~Dialog() = default;

// The unplaced boxes and groups are not children of the dialog, so findChild on the dialog alone
// would miss them. They and their contents are searched first, e.g. "spinBinsRango" inside
// grupoSalida_, then the dialog's own tree; the result is null when nothing matches.
QWidget* Dialog::componente(const QString& nombre) const {
  for (QWidget* w : std::initializer_list<QWidget*>{
           iteraciones_.get(), sigma_.get(), ventana_.get(), longitudLinea_.get(),
           velocidad_.get(), umbral_.get(), grupoEtiquetas_.get(), grupoSalida_.get()}) {
    if (w->objectName() == nombre) return w;
    if (auto* hijo = w->findChild<QWidget*>(nombre)) return hijo;
  }
  return findChild<QWidget*>(nombre);
}

// setValue clamps, so a remembered value outside a box's range arrives clamped. A tipoSalida of
// 'c' checks "Straight Lines Only" and any other value checks the other button; both sit in
// grupoSalida_, so checking one unchecks the other.
void Dialog::ponValores(const ValoresDialogo& v) {
  iteraciones_->setValue(v.iteraciones);
  sigma_->setValue(v.sigma);
  ventana_->setValue(v.ventana);
  nAngulos_->setValue(v.nAngulos);
  longitudLinea_->setValue(v.longitudLinea);
  longitudMinima_->setValue(v.longitudMinima);
  velocidad_->setValue(v.velocidad);
  tamanoMinimo_->setValue(v.tamanoMinimo);
  tamanoMaximo_->setValue(v.tamanoMaximo);
  nBins_->setValue(v.nBins);
  umbral_->setValue(v.umbral);
  suavizado_->setChecked(v.suavizado);
  gradiente_->setChecked(v.gradiente);
  umbralizacion_->setChecked(v.umbralizacion);
  deteccion_->setChecked(v.deteccion);
  (v.tipoSalida == 'c' ? soloLineas_ : lineasFondo_)->setChecked(true);
}

namespace {

// Every remembered value: its key and where it lives in ValoresDialogo.
struct Recordado {
  const char* clave;
  // Each entry sets exactly one of these two pointers, and that choice decides whether the value
  // is read and written as an int or a bool.
  int ValoresDialogo::*entero;
  bool ValoresDialogo::*marca;
};
constexpr Recordado kRecordados[] = {
    {"nAngulos", &ValoresDialogo::nAngulos, nullptr},
    {"longitudLinea", &ValoresDialogo::longitudLinea, nullptr},
    {"longitudMinima", &ValoresDialogo::longitudMinima, nullptr},
    {"velocidad", &ValoresDialogo::velocidad, nullptr},
    {"tamanoMinimo", &ValoresDialogo::tamanoMinimo, nullptr},
    {"tamanoMaximo", &ValoresDialogo::tamanoMaximo, nullptr},
    {"nBins", &ValoresDialogo::nBins, nullptr},
    {"iteraciones", &ValoresDialogo::iteraciones, nullptr},
    {"sigma", &ValoresDialogo::sigma, nullptr},
    {"ventana", &ValoresDialogo::ventana, nullptr},
    {"umbral", &ValoresDialogo::umbral, nullptr},
    {"suavizado", nullptr, &ValoresDialogo::suavizado},
    {"gradiente", nullptr, &ValoresDialogo::gradiente},
    {"umbralizacion", nullptr, &ValoresDialogo::umbralizacion},
    {"deteccion", nullptr, &ValoresDialogo::deteccion},
};
// The slash puts every key, e.g. "parametros/nBins", in one QSettings group; tipoSalida, a char,
// is stored beside the table as a one-letter string.
const QString kGrupoRecordado = QStringLiteral("parametros/");

}  // namespace

ValoresDialogo valoresRecordados(const QSettings& ajustes) {
  ValoresDialogo v;
  for (const Recordado& r : kRecordados) {
    const QVariant guardado = ajustes.value(kGrupoRecordado + QLatin1String(r.clave));
    // A missing key, or an int key whose value does not convert, keeps the default. No range is
    // checked here; ponValores clamps.
    if (!guardado.isValid()) continue;
    if (r.entero) {
      bool numero = false;
      const int n = guardado.toInt(&numero);
      if (numero) v.*r.entero = n;
    } else {
      v.*r.marca = guardado.toBool();
    }
  }
  const QString salida = ajustes.value(kGrupoRecordado + QStringLiteral("tipoSalida")).toString();
  // Only "c" or "n" is taken; any other stored string keeps the default.
  if (salida == QStringLiteral("c") || salida == QStringLiteral("n")) v.tipoSalida = salida[0].toLatin1();
  return v;
}

void recuerdaValores(QSettings& ajustes, const ValoresDialogo& v) {
  // Every entry is written, including parameters of stages switched off, which carry whatever
  // valores_ held.
  for (const Recordado& r : kRecordados)
    ajustes.setValue(kGrupoRecordado + QLatin1String(r.clave), r.entero ? QVariant(v.*r.entero) : QVariant(v.*r.marca));
  ajustes.setValue(kGrupoRecordado + QStringLiteral("tipoSalida"), QString(QLatin1Char(v.tipoSalida)));
}

// Example: 300 is typed into the minimum length. The first press clamps it to 256, shows the
// notice and stops; the second press runs with 256.
void Dialog::aceptar() {
  // A value still being typed is taken as clamped, not as the box's last one.
  for (QSpinBox* caja : {iteraciones_.get(), sigma_.get(), ventana_.get(), nAngulos_,
                         longitudLinea_.get(), longitudMinima_, velocidad_.get(), tamanoMinimo_,
                         tamanoMaximo_, nBins_, umbral_.get()})
    caja->interpretText();
  // A value clamped since the last "Run" is shown first; the next "Run" goes on.
  if (acotadoSinVer_) {
    // Cleared before returning, so a clamp holds back one press only.
    acotadoSinVer_ = false;
    return;
  }
  valores_.nAngulos = nAngulos_->value();
  valores_.longitudLinea = longitudLinea_->value();
  valores_.longitudMinima = longitudMinima_->value();
  valores_.velocidad = velocidad_->value();
  valores_.tamanoMinimo = tamanoMinimo_->value();
  valores_.tamanoMaximo = tamanoMaximo_->value();
  valores_.nBins = nBins_->value();
  valores_.suavizado = suavizado_->isChecked();
  // A stage's parameter is copied only while that stage is switched on; otherwise it keeps what
  // valores_ held, the initial value on a fresh dialog.
  if (valores_.suavizado) valores_.iteraciones = iteraciones_->value();
  valores_.gradiente = gradiente_->isChecked();
  if (valores_.gradiente) {
    valores_.sigma = sigma_->value();
    valores_.ventana = ventana_->value();
  }
  valores_.umbralizacion = umbralizacion_->isChecked();
  if (valores_.umbralizacion) valores_.umbral = umbral_->value();
  valores_.deteccion = deteccion_->isChecked();
  valores_.tipoSalida = soloLineas_->isChecked() ? 'c' : 'n';
  aceptado_ = true;
  // Callers learn the outcome from aceptado(), not from what exec returns.
  close();
}
