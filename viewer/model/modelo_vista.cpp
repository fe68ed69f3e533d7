#include "modelo_vista.h"

#include <algorithm>
#include <cmath>

namespace {

// The grey a shown value gets through a window, by the display's own rule
// (single-precision factor, truncated).
int grisEn(int v, VentanaGris w) {
  if (v < w.inferior) return 0;
  if (v > w.superior) return 255;
  const float f = static_cast<float>(255.0 / static_cast<double>(w.superior - w.inferior));
  const float p = static_cast<float>(v - w.inferior) * f;
  return std::isfinite(p) ? static_cast<int>(p) : 0;
}

// A tiny picture is enlarged at most this much, well below the zoom limit.
constexpr double kAumentoMaximo = 16.0;

// The step rule of one volume: taken whole or not at all.
int pasoDe(int actual, int n, int k) {
  if (k > 0) return actual < n - k ? actual + k : actual;
  return actual > -k - 1 ? actual + k : actual;
}

// The one order in which the view orients what it shows, the slice and the
// points drawn over it alike: the clockwise quarter turns first, then the
// mirrors.
template <class Gira, class EspejaH, class EspejaV>
void orientaComoLaVista(const EstadoVista& vista, Gira gira, EspejaH espejaH, EspejaV espejaV) {
  for (int i = 0; i < vista.rotacion(); ++i) gira();
  if (vista.flipH() == 1) espejaH();
  if (vista.flipV() == 1) espejaV();
}

}  // namespace

VentanaGris ModeloVista::limitesCorte(int indice) const {
  if (!procesado_ || indice < 0 || indice >= procesado_->cortesPresentes() || !procesado_->corte(indice))
    return {0, 0};
  return limitesCorte(*procesado_->corte(indice));
}

VentanaGris ModeloVista::limitesCorte(const Corte& c) const {
  if (!conSigno_) return {c.minimo(), c.maximo()};
  // The stored limits are those of the unsigned reading; the signed ones need
  // the samples.
  const Muestras<uint16_t> m = c.comoUShort();
  if (m.size() == 0) return {0, 0};
  int lo = 32767, hi = -32768;
  for (uint16_t s : m) {
    const int v = int16_t(s);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return {lo, hi};
}

VentanaGris ModeloVista::limitesVolumen() const {
  VentanaGris r{maximoPosible(), minimoPosible()};
  if (!procesado_) return {0, 0};
  for (int i = 0; i < procesado_->cortesPresentes(); ++i) {
    const VentanaGris c = limitesCorte(i);
    r.inferior = std::min(r.inferior, c.inferior);
    r.superior = std::max(r.superior, c.superior);
  }
  return r;
}

void ModeloVista::avanza(int k) {
  if (!hayVolumen()) return;
  const int n = vista_.numCortes();
  procesado_->setCorteActual(pasoDe(procesado_->corteActual(), n, k));
  if (original_->numCortes() != n)
    original_->setCorteActual(0);
  else
    original_->setCorteActual(pasoDe(original_->corteActual(), n, k));
}

void ModeloVista::irAPrincipio() {
  if (!hayVolumen()) return;
  procesado_->setCorteActual(0);
  original_->setCorteActual(0);
}

void ModeloVista::irAlFinal() {
  if (!hayVolumen()) return;
  const int n = vista_.numCortes();
  procesado_->setCorteActual(n - 1);
  original_->setCorteActual(original_->numCortes() == n ? n - 1 : 0);
}

void ModeloVista::irA(int indice) {
  if (!hayVolumen()) return;
  const int n = vista_.numCortes();
  const int i = std::clamp(indice, 0, std::max(0, n - 1));
  procesado_->setCorteActual(i);
  original_->setCorteActual(original_->numCortes() == n ? i : 0);
}

std::string ModeloVista::textoCorte() const {
  if (!procesado_) return {};
  return std::to_string(procesado_->corteActual() + 1) + " / " + std::to_string(vista_.numCortes());
}

void ModeloVista::gira(int sentido, Imagen16& buffer) {
  vista_.gira(sentido);
  vista_.intercambiaEjes();
  const int h = vista_.flipH();
  vista_.setFlipH(vista_.flipV());
  vista_.setFlipV(h);
  buffer = sentido > 0 ? giraDerecha(buffer) : giraIzquierda(buffer);
}

void ModeloVista::espejaH(Imagen16& buffer) {
  vista_.cambiaFlipH();
  buffer = espejoHorizontal(buffer);
}

void ModeloVista::espejaV(Imagen16& buffer) {
  vista_.cambiaFlipV();
  buffer = espejoVertical(buffer);
}

Imagen16 ModeloVista::corteEnPantalla() const {
  Imagen16 b;
  if (!procesado_ || !vista_.geometria()) return b;
  const int actual = procesado_->corteActual();
  if (actual < 0 || actual >= procesado_->cortesPresentes()) return b;
  const Corte* corte = procesado_->corte(actual);
  if (!corte) return b;
  const Muestras<uint16_t> muestras = corte->comoUShort();

  // The slices keep their stored shape; the shared geometry is the turned one.
  const Geometria& g = vista_.geometria();
  const bool impar = vista_.rotacion() % 2 != 0;
  b.ancho = impar ? g->alto() : g->ancho();
  b.alto = impar ? g->ancho() : g->alto();
  b.muestras.assign(muestras.begin(), muestras.end());
  b.muestras.resize(g->numMuestras(), 0);
  orientaComoLaVista(
      vista_, [&] { b = giraDerecha(b); }, [&] { b = espejoHorizontal(b); }, [&] { b = espejoVertical(b); });
  return b;
}

QPointF ModeloVista::puntoEnPantalla(QPointF p, int ancho, int alto) const {
  // A clockwise quarter turn takes the top-left corner to the top-right:
  // (x, y) of a W x H picture goes to (H - y, x) of the H x W one.
  int w = ancho, h = alto;
  orientaComoLaVista(
      vista_,
      [&] {
        p = QPointF(h - p.y(), p.x());
        std::swap(w, h);
      },
      [&] { p.setX(w - p.x()); }, [&] { p.setY(h - p.y()); });
  return p;
}

bool ModeloVista::ponInferior(int v) {
  if (v > vista_.superior()) return false;
  vista_.setInferior(v);
  return true;
}

bool ModeloVista::ponSuperior(int v) {
  if (v < vista_.inferior()) return false;
  vista_.setSuperior(v);
  return true;
}

VentanaGris ModeloVista::ventanaAutomatica() const { return limitesCorte(corteActual()); }

VentanaGris ModeloVista::arrastraVentana(VentanaGris inicio, int dx, int dy) const {
  // One screen pixel moves the window by a 256th of the possible range's
  // width scaled to the window: fine for narrow windows, quick for wide ones.
  const double ancho0 = std::max(1, inicio.superior - inicio.inferior);
  const double paso = std::max(1.0, ancho0 / 256.0);
  const double centro = 0.5 * (inicio.inferior + inicio.superior) + dy * paso;
  const double ancho = std::max(1.0, ancho0 + dx * paso);
  const int lo = minimoPosible(), hi = maximoPosible();
  VentanaGris r{static_cast<int>(std::lround(centro - ancho / 2)), static_cast<int>(std::lround(centro + ancho / 2))};
  r.inferior = std::clamp(r.inferior, lo, hi);
  r.superior = std::clamp(r.superior, r.inferior, hi);
  return r;
}

std::optional<VentanaGris> ModeloVista::ventanaCentroAncho(double centro, double ancho) {
  if (!std::isfinite(centro) || !std::isfinite(ancho) || ancho < 1) return std::nullopt;
  const double lo = centro - 0.5 - (ancho - 1) / 2;
  const double hi = centro - 0.5 + (ancho - 1) / 2;
  if (lo < -1e9 || hi > 1e9) return std::nullopt;
  return VentanaGris{static_cast<int>(std::ceil(lo)), static_cast<int>(std::floor(hi))};
}

InicioVentana ModeloVista::decideVentanaInicial(VentanaGris dada, std::optional<VentanaGris> delFichero) const {
  VentanaGris w = delFichero ? *delFichero : dada;
  if (!delFichero && conSigno_) {
    // Limits the readers found in the samples were read as unsigned numbers.
    w.inferior = int16_t(uint16_t(w.inferior));
    w.superior = int16_t(uint16_t(w.superior));
  }
  w.inferior = std::clamp(w.inferior, minimoPosible(), maximoPosible());
  w.superior = std::clamp(w.superior, minimoPosible(), maximoPosible());
  const VentanaGris datos = limitesVolumen();
  const bool unGris = datos.inferior < datos.superior && grisEn(datos.inferior, w) == grisEn(datos.superior, w);
  if (w.inferior > w.superior || unGris) return {datos, true};
  return {w, false};
}

Encaje ModeloVista::encaja(int anchoImagen, int altoImagen, double anchoZona, double altoZona) {
  if (anchoImagen <= 0 || altoImagen <= 0 || anchoZona <= 0 || altoZona <= 0) return {};
  const double s = std::min(anchoZona / anchoImagen, altoZona / altoImagen);
  return {(anchoZona - s * anchoImagen) / 2, (altoZona - s * altoImagen) / 2, s};
}

ModeloVista::Pixel ModeloVista::pixelEn(const Encaje& e, double px, double py) {
  if (e.escala <= 0) return {-1, -1};
  const double x = std::floor((px - e.x) / e.escala);
  const double y = std::floor((py - e.y) / e.escala);
  // Far outside the picture is just outside: kept within int.
  auto acota = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
  return {acota(x), acota(y)};
}

std::optional<ModeloVista::Pixel> ModeloVista::pixelBajo(const Encaje& e, int anchoImagen, int altoImagen,
                                                          double px, double py) {
  const Pixel p = pixelEn(e, px, py);
  if (e.escala <= 0 || p.x < 0 || p.y < 0 || p.x >= anchoImagen || p.y >= altoImagen) return std::nullopt;
  return p;
}

int ModeloVista::desplazamientoTrasZoom(int scroll, double p, double z0, double z1) {
  if (z0 <= 0) return scroll;
  return static_cast<int>(std::lround((scroll + p) * (z1 / z0) - p));
}

double ModeloVista::zoomInicial(int anchoImagen, int altoImagen, int anchoZona, int altoZona) {
  if (anchoImagen <= 0 || altoImagen <= 0 || anchoZona <= 0 || altoZona <= 0) return 1.0;
  const double cabe = std::min(double(anchoZona) / anchoImagen, double(altoZona) / altoImagen);
  if (cabe < 1.0) return cabe;
  const int lado = std::max(anchoImagen, altoImagen);
  const double factor = std::floor(std::min({cabe, std::max(1.0, 512.0 / lado), kAumentoMaximo}));
  return std::max(1.0, factor);
}
