#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

#include "cpu.h"
#include "rayo.h"

// The ray walk within a search of its region and angle: the region's map
// read 64 samples at a time, in vector lanes where the machine has them,
// and the walk ended where the outline or the band bound shows that the
// ray can no longer become long.

// Where the start pixels of a region lie along the outline's directions:
// row d holds u_d . p of each pixel, the same for every angle.
void proyecta(const std::vector<std::pair<int, int>>& pixeles, std::vector<double>& proyecciones) {
  const std::size_t n = pixeles.size();
  proyecciones.resize(ContornoRegion::kDirecciones * n);
  for (std::size_t d = 0; d < ContornoRegion::kDirecciones; ++d) {
    const double ux = ContornoRegion::direccion(d)[0], uy = ContornoRegion::direccion(d)[1];
    double* fila = &proyecciones[d * n];
    for (std::size_t i = 0; i < n; ++i) fila[i] = ux * pixeles[i].first + uy * pixeles[i].second;
  }
}

namespace {

// The loop of Busqueda::fines, line by line over all the pixels so that it
// runs in the widest vector lanes in use; limite is scratch.
// Returns the greatest fin (0 for no pixel).
int finesDe(const double* proyecciones, std::size_t n, const Salida* salidas, double* limite, int* fin) {
  return segunCarriles([=]() __attribute__((always_inline)) {
    for (std::size_t i = 0; i < n; ++i) limite[i] = std::numeric_limits<double>::infinity();
    for (std::size_t d = 0; d < ContornoRegion::kDirecciones; ++d) {
      const double cota = salidas[d].cota, inverso = salidas[d].inverso;
      // A line that bounds nothing leaves every limit as it is.
      if (cota == std::numeric_limits<double>::infinity()) continue;
      const double* u = proyecciones + d * n;
      for (std::size_t i = 0; i < n; ++i) {
        const double k = (cota - u[i]) * inverso;
        limite[i] = k < limite[i] ? k : limite[i];
      }
    }
    int mayor = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // 1 + max(-1, ceil(limite)), or no bound past 1e9.
      const double c = limite[i] > -1 ? limite[i] : -1;
      const bool acotado = c < 1e9;
      fin[i] = acotado ? static_cast<int>(std::ceil(acotado ? c : 0)) + 1 : std::numeric_limits<int>::max();
      mayor = std::max(mayor, fin[i]);
    }
    return mayor;
  });
}

}  // namespace

Busqueda::Busqueda(const ContornoRegion& c, const MapaRegion& m, const PasosAngulo& p)
    : contorno(&c), mapa(&m), pasos(&p) {
  for (std::size_t d = 0; d < ContornoRegion::kDirecciones; ++d) {
    const double ux = ContornoRegion::direccion(d)[0], uy = ContornoRegion::direccion(d)[1];
    const double ud = ux * p.cos + uy * p.sin;
    // A line almost parallel to the rays bounds them at infinity, but for
    // the box's own sides (see fines); one exactly parallel bounds none.
    const bool lado = d == 0 || d == ContornoRegion::kDirecciones / 2;
    if (ud == 0 || (!lado && !(ud > kMinimaInclinacion || ud < -kMinimaInclinacion)))
      salidas[d] = {ux, uy, std::numeric_limits<double>::infinity(), 1};
    else
      salidas[d] = {ux, uy, ud > 0 ? c.maximo[d] + kMargen : c.minimo[d] - kMargen, 1 / ud};
  }
}

int Busqueda::fines(const std::vector<double>& proyecciones, std::size_t n, std::vector<int>& fin,
          std::vector<double>& limites) const {
  fin.resize(n);
  limites.resize(n);
  return finesDe(proyecciones.data(), n, salidas.data(), limites.data(), fin.data());
}

bool Rayo::enCajaTabulada(int k, int& px, int& py) const {
  px = x0_ + dx_[k];
  py = y0_ + dy_[k];
  return (px >= caja_->x0) & (px <= caja_->x1) & (py >= caja_->y0) & (py <= caja_->y1);
}

uint64_t Rayo::mascara(int desde, int n) const {
  const int cuantas = static_cast<int>(std::clamp<long long>(static_cast<long long>(fin_) - desde, 0, n));
  const int tabuladas = desde >= 0 ? std::clamp(largo_ - desde, 0, cuantas) : 0;
  uint64_t m = 0;
  int b = 0;
  if (desplazamientos_) {
    b = tabuladas;
    m = mapa_->bits(desplazamientos_ + desde, lugar_, b);
  }
  for (; b < tabuladas; ++b) {
    int px, py;
    const bool dentro = enCajaTabulada(desde + b, px, py);
    m |= static_cast<uint64_t>(dentro & mapa_->tiene(dentro, px, py)) << b;
  }
  // k counts in a double: the same integer values x(k) and y(k) convert.
  // For an integer bound a, floor(v) >= a is v >= a and floor(v) <= a is
  // v < a + 1; and inside the box v >= 0, where truncation is the floor.
  const double bx0 = caja_->x0, bx1 = caja_->x1 + 1.0, by0 = caja_->y0, by1 = caja_->y1 + 1.0;
  double k = static_cast<double>(desde) + b;
  for (; b < cuantas; ++b, k += 1.0) {
    const double px = x0_ + k * cos_, py = y0_ + k * sin_;
    const bool dentro = (px >= bx0) & (px < bx1) & (py >= by0) & (py < by1);
    // Only a position in the box is converted: a far one may not fit an int.
    const int ix = dentro ? static_cast<int>(px) : 0, iy = dentro ? static_cast<int>(py) : 0;
    m |= static_cast<uint64_t>(dentro & mapa_->tiene(dentro, ix, iy)) << b;
  }
  return m;
}

int Rayo::primeraFueraDeLaMalla() const {
  double limite = 1e9;
  constexpr double kPlano = 1e-12;
  if (cos_ > kPlano) limite = std::min(limite, (columnas_ - x0_) / cos_);
  if (cos_ < -kPlano) limite = std::min(limite, -x0_ / cos_);
  if (sin_ > kPlano) limite = std::min(limite, (filas_ - y0_) / sin_);
  if (sin_ < -kPlano) limite = std::min(limite, -y0_ / sin_);
  int k = static_cast<int>(std::clamp(std::floor(limite), 1.0, 1e9));
  while (k > 1 && !dentroEstricto(k - 1)) --k;
  while (dentroEstricto(k)) ++k;
  return k;
}


namespace {

// The match bits of a ray's samples, computed in chunks as a search needs them.
class Muestras {
 public:
  explicit Muestras(const Rayo& rayo) : rayo_(rayo) {}

  // The first k in [desde, hasta) whose sample matches (coincide) or does not,
  // or hasta when there is none. The samples are read 64 at a time even
  // where a search ends within a few: the map's reads are independent of
  // each other, so four take hardly longer than one, and what the ray needs
  // next is then mostly at hand.
  int primera(int desde, int hasta, bool coincide) {
    for (int k = desde; k < hasta;) {
      if (!tiene(k)) carga(k, hasta);
      const int hastaAqui = std::min(base_ + n_, hasta);
      uint64_t w = (coincide ? bits_ : ~bits_) >> (k - base_);
      const int tramo = hastaAqui - k;
      if (tramo < 64) w &= (uint64_t{1} << tramo) - 1;
      if (w) return k + std::countr_zero(w);
      k = hastaAqui;
    }
    return hasta;
  }

 private:
  bool tiene(int k) const { return k >= base_ && k < base_ + n_; }
  void carga(int k, int hasta) {
    base_ = k;
    n_ = static_cast<int>(std::min<long long>(64, static_cast<long long>(hasta) - k));
    bits_ = rayo_.mascara(base_, n_);
  }

  const Rayo& rayo_;
  int base_ = 0, n_ = 0;
  uint64_t bits_ = 0;
};

// The counting pass over match bits, for a ray with an outline: the count of
// the sample-by-sample loop in trazaSegmento, found by jumping from run to run,
// and those runs (start, first sample past the end) in tramos.
//
// That loop tests sample u after checking that the position before it (u - 1,
// or the end j of the last run when u = j + 2) lies strictly inside the grid;
// within a stretch of gaps that check can only start failing as u grows, so
// the stretch from s ends at its first match before the first failing u, or
// the walk ends there. Sample 0 may lie on the grid's edge while 1, 2, ... do
// not, so its position is tested on its own. Only the samples before fin_ can
// match; runs of lengths l1, ..., ln among the R = fin_ - u of them from u on
// add l1 + ... + ln + n, and every run but the last is followed by its
// non-matching end and the skipped sample, so the count grows by at most
// R + 1: once count + R + 1 <= minRun the ray cannot become long.
//
// With a band bound (see CotaBanda) the walk also ends where the samples left
// can match too seldom for the count to grow enough. A gap is searched 64
// samples at a time, so that the bound may end it.
bool cuentaPorMascaras(const Rayo& rayo, Muestras& muestras, int minRun, int& cuenta, const Busqueda& busqueda,
                       const Partida& partida, std::vector<std::pair<int, int>>& tramos) {
  const bool dentro0 = rayo.dentroEstricto(0);
  // Only samples up to fin() are ever tested or stepped from: where sample 1
  // and sample fin() lie strictly inside the grid, so do all between them.
  const int fin = rayo.fin();
  const int fuera = fin >= 1 && fin < (1 << 30) && rayo.dentroEstricto(1) && rayo.dentroEstricto(fin)
                        ? fin + 1
                        : rayo.primeraFueraDeLaMalla();
  const auto dentro = [&](int k) { return k == 0 ? dentro0 : k < fuera; };
  const int tope = std::min(fin, 1 << 30);
  const bool conBanda = busqueda.conBanda(partida);
  const auto bandaAgota = [&](int u) {
    return busqueda.bandaAgota(rayo.inicioX(), rayo.inicioY(), partida, u, cuenta, minRun);
  };
  int s = 0, antes = -1;
  cuenta = 0;
  tramos.clear();
  for (;;) {
    long long falla;  // the first u of the stretch that would not be tested
    if (s == 0)
      falla = dentro0 ? static_cast<long long>(fuera) + 1 : 1;
    else
      falla = dentro(antes) ? std::max<long long>(s + 1, static_cast<long long>(fuera) + 1) : s;
    // Nor past where the count could no longer pass minRun.
    falla = std::min(falla, agotadoDesde(fin, cuenta, minRun));
    if (falla <= s) return false;
    const int hasta = static_cast<int>(std::min<long long>(falla, tope));
    int t = s;
    for (;;) {
      if (bandaAgota(t)) return false;
      const int h = conBanda ? std::min(hasta, t + 64) : hasta;
      t = muestras.primera(t, h, true);
      if (t < h) break;
      if (h >= hasta) return false;
      t = h;
    }
    const int j = muestras.primera(t, tope, false);
    tramos.emplace_back(t, j);
    cuenta += j - t + 1;
    if (cuenta > minRun) return true;
    s = j + 2;
    antes = j;
  }
}

// Whether the locating pass could give the ray a segment longer than lMin.
// Its segment is the last run of the chain from sample 0 (a run is followed
// by the next only where the sample two past its end starts one), from
// that run's start to its end or two samples past it. So where no run of
// the whole chain is longer than lMin - 3, the segment is at most lMin - 1
// long (the positions' rounding is far below the unit to spare), whatever
// the count; most rays through a thin network of strands cross one and
// end so. A run is followed only as far as that length, so that a ray
// along a solid region is not read twice.
bool cadenaPuedeSerLarga(const Rayo& rayo, Muestras& muestras, int lMin) {
  const int tope = std::min(rayo.fin(), 1 << 30);
  const long long basta = std::max(lMin - 2LL, 1LL);  // a run of this length is long enough
  // Sample 0 is the start pixel, which matches.
  for (int j = 0; j < tope && (j == 0 || muestras.primera(j, j + 1, true) == j);) {
    const int hasta = static_cast<int>(std::min<long long>(tope, j + basta));
    // Most runs are short: their end is looked for a few samples at a time.
    int k = j;
    for (int e = std::min(hasta, j + 16); (k = muestras.primera(k, e, false)) == e && e < hasta;)
      e = std::min(hasta, e + 16);
    // Past tope only the samples from fin on are known not to match.
    if (k - j >= basta || (k == tope && tope < rayo.fin())) return true;
    j = k + 2;
  }
  return false;
}

}  // namespace

Segmento trazaEnBusqueda(const uint16_t* imagen, const Dimensiones* dims, int x0, int y0, double theta, int minRun,
                         int etiqueta, const Busqueda& busqueda, Partida partida,
                         std::vector<std::pair<int, int>>& tramos) {
  const Rayo rayo(imagen, dims, x0, y0, theta, etiqueta, &busqueda, partida.fin);
  Muestras muestras(rayo);

  // Counting pass: as trazaSegmento's, from run to run. A search keeps only
  // segments longer than minRun.
  int cuenta = 0;
  if (!cadenaPuedeSerLarga(rayo, muestras, minRun)) return Segmento();
  if (!cuentaPorMascaras(rayo, muestras, minRun, cuenta, busqueda, partida, tramos)) return Segmento();

  // Locating pass: the first of the counting pass's runs. Both start at
  // sample 0, and where the sample two past a run's end matches it is where
  // the count found its next run, having searched on from there; where it
  // does not, the count's next run starts later. Nor does this pass outlast
  // the count's runs: past the last one's end, two past it is at least the
  // count's own length plus one.
  double X = 0, Y = 0;
  double sx = rayo.x(0), sy = rayo.y(0);
  std::size_t r = 0;
  for (int j = 0;;) {
    X = rayo.x(j);
    Y = rayo.y(j);
    if (r == tramos.size() || tramos[r].first != j) break;
    sx = X;
    sy = Y;
    const int k = tramos[r++].second;
    X = rayo.x(k);
    Y = rayo.y(k);
    j = k + 2;
    if (!(j < cuenta)) break;
  }
  // The angle's table holds its slope, the same std::tan(theta).
  return segmentoDeRayo(sx, sy, X, Y, theta, busqueda.pasos->tan, etiqueta);
}
