#include "segmentos.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <immintrin.h>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "banda.h"
#include "enteros.h"
#include "etiquetado.h"
#include "paralelo.h"
#include "pasos.h"
#include "poda.h"

namespace {

constexpr double kDosPi = 6.2831853072;
constexpr double kPi = 3.1415926536;
constexpr int kValorRegion = 255;
constexpr int kMaxRegiones = 300;
constexpr double kFactorRegiones = 0.94;
// At most this many counts of a band table a start pixel (see CotaBanda).
constexpr std::size_t kEntradasPorInicio = 30;

// The widest lanes the detection uses: 16 where the machine has them, else
// 8, else none; lowered by limitaCarriles.
std::atomic<int> carrilesPermitidos{16};

// The pixels of a region's box that hold its label, a bit each, row by row,
// in a frame of kBorde unset pixels. A ray reads these instead of the slice:
// a few kilobytes for most regions, which stay in the cache where the
// slice's rows they cross would not.
//
// The vector reads take a sample's bit by its place in the framed box, the
// ray's start's place plus the angle's offset for the sample (see
// desplazamientos), with no test of the box: the samples before a ray's
// fin stay within the frame (see Busqueda::fines), so the place never wraps
// to another row.
class MapaRegion {
 public:
  static constexpr int kBorde = 2;

  void rellena(const uint16_t* imagen, int columnas, const CajaRegion& caja, int etiqueta) {
    caja_ = caja;
    ancho_ = static_cast<std::size_t>(caja.x1 - caja.x0 + 1 + 2 * kBorde);
    const std::size_t alto = static_cast<std::size_t>(caja.y1 - caja.y0 + 1 + 2 * kBorde);
    bits_.assign((ancho_ * alto + 63) / 64 + 1, 0);
    carriles_ = ancho_ * alto > static_cast<std::size_t>(INT32_MAX) ? 0 : carrilesDeLaMaquina();
    for (int y = caja.y0; y <= caja.y1; ++y) {
      const uint16_t* fila = imagen + static_cast<std::size_t>(y) * static_cast<std::size_t>(columnas);
      std::size_t j = lugar(caja.x0, y);
      for (int x = caja.x0; x <= caja.x1; ++x, ++j)
        bits_[j >> 6] |= static_cast<uint64_t>(fila[x] == etiqueta) << (j & 63);
    }
  }

  // The bit of pixel (x, y) of the box, or of the frame's first pixel (unset)
  // when dentro is false: the index is chosen, not branched on.
  bool tiene(bool dentro, int x, int y) const {
    const std::size_t j = dentro ? lugar(x, y) : 0;
    return (bits_[j >> 6] >> (j & 63)) & 1;
  }

  // The place of pixel (x, y), within the frame, in the framed box.
  std::size_t lugar(int x, int y) const {
    return static_cast<std::size_t>(y - caja_.y0 + kBorde) * ancho_ + static_cast<std::size_t>(x - caja_.x0 + kBorde);
  }

  // What the places of the samples k < hasta of the rays of an angle add to
  // their start's: dy[k] times the framed width plus dx[k]; then a vector's
  // worth of zeros, as the reads take whole vectors.
  void desplazamientos(const PasosAngulo& p, int hasta, std::vector<int32_t>& d) const {
    const std::size_t n = static_cast<std::size_t>(std::max(hasta, 0));
    d.assign(n + PasosAngulo::kRelleno, 0);
    const auto ancho = static_cast<int64_t>(ancho_);
    // Only the places of samples inside the frame are used, and those fit.
    for (std::size_t k = 0; k < n; ++k) d[k] = static_cast<int32_t>(p.dy[k] * ancho + p.dx[k]);
  }

  // Bit b tells whether the sample at place base + d[b] is set, for n <= 64
  // samples, eight at a time: d is read up to the next multiple of 8, the
  // lanes from n on count as unset.
  [[gnu::target("avx2")]] uint64_t bitsAvx2(const int32_t* d, int base, int n) const {
    const __m256i vBase = _mm256_set1_epi32(base);
    const __m256i treintaYUno = _mm256_set1_epi32(31), uno = _mm256_set1_epi32(1);
    const __m256i carril = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int* palabras = reinterpret_cast<const int*>(bits_.data());
    uint64_t m = 0;
    for (int b = 0; b < n; b += 8) {
      const __m256i dentro = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - b), carril);
      const __m256i j =
          _mm256_and_si256(dentro, _mm256_add_epi32(vBase, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + b))));
      const __m256i palabra =
          _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), palabras, _mm256_srli_epi32(j, 5), dentro, 4);
      const __m256i bit = _mm256_and_si256(_mm256_srlv_epi32(palabra, _mm256_and_si256(j, treintaYUno)), uno);
      const __m256i puestos = _mm256_sub_epi32(_mm256_setzero_si256(), bit);
      m |= static_cast<uint64_t>(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(puestos)))) << b;
    }
    return m;
  }

  // bitsAvx2 sixteen at a time, d read up to the next multiple of 16.
  [[gnu::target("avx512f")]] uint64_t bitsAvx512(const int32_t* d, int base, int n) const {
    const __m512i vBase = _mm512_set1_epi32(base);
    const __m512i treintaYUno = _mm512_set1_epi32(31), uno = _mm512_set1_epi32(1);
    const int* palabras = reinterpret_cast<const int*>(bits_.data());
    uint64_t m = 0;
    for (int b = 0; b < n; b += 16) {
      const __mmask16 dentro = n - b >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << (n - b)) - 1);
      const __m512i j = _mm512_maskz_add_epi32(dentro, vBase, _mm512_loadu_si512(d + b));
      // The shifts are masked too: lanes outside give 0 (and GCC 12 then
      // does not warn of the unmasked forms' undefined fill).
      const __m512i palabra = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), dentro,
                                                          _mm512_maskz_srli_epi32(dentro, j, 5), palabras, 4);
      const __mmask16 puestos = _mm512_mask_test_epi32_mask(
          dentro, _mm512_maskz_srlv_epi32(dentro, palabra, _mm512_and_si512(j, treintaYUno)), uno);
      m |= static_cast<uint64_t>(puestos) << b;
    }
    return m;
  }

  // Whether the lanes run here: the machine has them and every place in the
  // framed box fits a lane.
  bool vectorial() const { return carriles_ > 0; }
  uint64_t bits(const int32_t* d, int base, int n) const {
    return carriles_ == 16 ? bitsAvx512(d, base, n) : bitsAvx2(d, base, n);
  }

 private:
  int carriles_ = 0;
  CajaRegion caja_;
  std::size_t ancho_ = 0;
  std::vector<uint64_t> bits_;
};

// The first sample from which on a ray's count, cuenta so far, could no
// longer pass minRun: nothing from fin on matches, and a run adds at most
// one more than its length.
long long agotadoDesde(int fin, int cuenta, int minRun) {
  return static_cast<long long>(fin) + std::min(0, 1 + cuenta - minRun);
}

// What a search knows of one of its rays before casting it: the first sample
// from which on none lies inside the outline (Busqueda::fines) and where its
// band bound lies (CotaBanda::banda).
struct Partida {
  int fin = std::numeric_limits<int>::max();
  std::size_t banda = 0;
};

// One of the outline's lines u.p <= cota the rays can leave by, with the
// inverse of its slope against them.
struct Salida {
  double ux, uy, cota, inverso;
};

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

// The loop of Busqueda::fines, line by line over all the pixels so that it
// runs in the widest vector lanes the machine has; limite is scratch.
// Returns the greatest fin (0 for no pixel).
[[gnu::target_clones("avx512f", "avx2", "default")]] int finesDe(const double* proyecciones, std::size_t n,
                                                                 const Salida* salidas, double* limite, int* fin) {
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
}

// What the rays of one angle through one region share: the region's outline
// and map, the angle's offsets, the band bound where there is one (set once
// built), and the outline's lines the rays can leave by (see fines), each
// with its bound and the inverse of its slope against the rays.
struct Busqueda {
  static constexpr double kMargen = 1e-6;
  static constexpr double kMinimaInclinacion = 0.1;

  Busqueda(const ContornoRegion& c, const MapaRegion& m, const PasosAngulo& p)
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

  // For each start pixel, the first sample from which on every sample of
  // its ray lies beyond one of the outline's lines. For a line u.p <= h the
  // exact position x0 + k d passes h + margin once k > (h + margin - u.x0) /
  // (u.d). The computed samples stray from the exact line by some 1e-12,
  // the outline's bounds and the product by the slope's inverse err by as
  // little, and the margin of 1e-6 covers them all; so a sample past that k
  // lies outside the outline, and so does the pixel square holding it. Lines
  // almost parallel to the rays are skipped, their bound being weak, but for
  // the box's sides (directions 0 and pi/2): the bound they give is far off
  // then, or infinite, yet its error relative to the distance it measures is
  // as small. With them, a sample before fin lies less than a step and the
  // margin past each side, so in the box's frame of two pixels (MapaRegion).
  // One pass for all of an angle's start pixels, with no division for any.
  // Returns the greatest.
  // proyecciones are the pixels' (see proyecta).
  int fines(const std::vector<double>& proyecciones, std::size_t n, std::vector<int>& fin,
            std::vector<double>& limites) const {
    fin.resize(n);
    limites.resize(n);
    return finesDe(proyecciones.data(), n, salidas.data(), limites.data(), fin.data());
  }

  // Whether the band bound holds for a ray: its samples up to fin are all
  // tabulated.
  bool conBanda(const Partida& p) const { return banda && p.fin <= pasos->largo; }

  // Whether, cuenta counted before a search from sample u, the band shows
  // that the ray from (x0, y0) can no longer pass minRun.
  bool bandaAgota(int x0, int y0, const Partida& p, int u, int cuenta, int minRun) const {
    return conBanda(p) && u < p.fin && cuenta + banda->cota(x0, y0, p.banda, u) <= minRun;
  }

  // Whether the ray from (x0, y0) is too short before it is cast: the first
  // tests of its counting pass (cuentaPorMascaras), which would end it at
  // once. Most rays of a sparse region end so.
  bool sinEsperanza(int x0, int y0, const Partida& p, int minRun) const {
    return agotadoDesde(p.fin, 0, minRun) <= 0 || bandaAgota(x0, y0, p, 0, 0, minRun);
  }

  const ContornoRegion* contorno;
  const MapaRegion* mapa;
  const PasosAngulo* pasos;
  // Where the map is read in lanes, its offsets of the angle's samples
  // (MapaRegion::desplazamientos) as far as the table goes or the greatest
  // fin.
  const int32_t* desplazamientos = nullptr;
  const CotaBanda* banda = nullptr;
  std::array<Salida, ContornoRegion::kDirecciones> salidas{};
};

// Sample k of a ray: (x0 + k cos t, y0 + k sin t). It matches when its pixel
// lies inside the grid and holds the label.
//
// A ray may be given what the rays of its angle through its region share
// (see Busqueda). Matching then reads the region's map and needs no test
// against the grid, since the outline's box lies inside it; the pixels of
// its samples are found by the angle's offsets without computing their
// positions; and the ray knows the first sample from which on it lies beyond
// one of the outline's lines: no sample from there on can match.
class Rayo {
 public:
  Rayo(const uint16_t* imagen, const Dimensiones* dims, int x0, int y0, double theta, int etiqueta,
       const Busqueda* busqueda = nullptr, int fin = std::numeric_limits<int>::max())
      : imagen_(imagen),
        columnas_(dims->dim0),
        filas_(dims->dim1),
        x0_(x0),
        y0_(y0),
        cos_(busqueda ? busqueda->pasos->cos : std::cos(theta)),
        sin_(busqueda ? busqueda->pasos->sin : std::sin(theta)),
        etiqueta_(etiqueta),
        caja_(busqueda ? &busqueda->contorno->caja : nullptr),
        mapa_(busqueda ? busqueda->mapa : nullptr),
        dx_(busqueda ? busqueda->pasos->dx.data() : nullptr),
        dy_(busqueda ? busqueda->pasos->dy.data() : nullptr),
        desplazamientos_(busqueda ? busqueda->desplazamientos : nullptr),
        lugar_(desplazamientos_ ? static_cast<int>(mapa_->lugar(x0, y0)) : 0),
        largo_(busqueda ? busqueda->pasos->largo : 0),
        fin_(busqueda ? fin : std::numeric_limits<int>::max()) {}

  double x(int k) const { return x0_ + k * cos_; }
  double y(int k) const { return y0_ + k * sin_; }

  // Without an outline; with one, see mascara.
  bool coincide(int k) const {
    // Bounds are tested on the floored reals, so a far position is never
    // converted to an int that does not fit.
    const double px = std::floor(x(k));
    const double py = std::floor(y(k));
    if (!(px >= 0 && px < columnas_ && py >= 0 && py < filas_)) return false;
    const std::size_t i = static_cast<std::size_t>(py) * static_cast<std::size_t>(columnas_) +
                          static_cast<std::size_t>(px);
    return imagen_[i] == etiqueta_;
  }

  // The first index >= k whose sample does not match, without an outline.
  // The ray leaves the grid after finitely many unit steps, so this always
  // ends.
  int finDeTramo(int k) const {
    while (coincide(k)) ++k;
    return k;
  }

  bool dentroEstricto(double X, double Y) const { return X > 0 && X < columnas_ && Y > 0 && Y < filas_; }
  bool dentroEstricto(int k) const { return dentroEstricto(x(k), y(k)); }

  // With an outline only. Bit b tells whether sample desde + b matches, for
  // the first n <= 64 samples; those from fin_ on cannot and are left 0. No
  // branch depends on the image, so a noisy region costs no mispredictions.
  uint64_t mascara(int desde, int n) const {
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

  // The first k >= 1 whose sample is not strictly inside the grid. From
  // sample 1 on each coordinate moves monotonically and starts inside the
  // closed grid, so the samples strictly inside form a run from 1: an
  // estimate from the line's exit, corrected by testing the computed samples.
  int primeraFueraDeLaMalla() const {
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

  int fin() const { return fin_; }
  int inicioX() const { return x0_; }
  int inicioY() const { return y0_; }

 private:
  // Whether sample k, 0 <= k < largo_, lies in the box, and then its pixel.
  bool enCajaTabulada(int k, int& px, int& py) const {
    px = x0_ + dx_[k];
    py = y0_ + dy_[k];
    return (px >= caja_->x0) & (px <= caja_->x1) & (py >= caja_->y0) & (py <= caja_->y1);
  }

  const uint16_t* imagen_;
  int columnas_;
  int filas_;
  int x0_;
  int y0_;
  double cos_;
  double sin_;
  int etiqueta_;
  const CajaRegion* caja_;
  const MapaRegion* mapa_;
  const int32_t* dx_;
  const int32_t* dy_;
  const int32_t* desplazamientos_;
  int lugar_;
  int largo_;
  int fin_;
};

void escribeLineaSegmento(const Segmento& s) {
  std::cout << s.etiqueta << ", " << s.longitud << ", " << std::sqrt(s.cx * s.cx + s.cy * s.cy)
            << ", " << s.angulo * 180 / kPi << ", " << s.pendiente << '\n';
}

}  // namespace

Segmento::Segmento(double cx_, double cy_, double longitud_, double angulo_)
    : Segmento(cx_, cy_, longitud_, angulo_, std::tan(angulo_)) {}

Segmento::Segmento(double cx_, double cy_, double longitud_, double angulo_, double pendiente_)
    : cx(cx_), cy(cy_), longitud(longitud_), angulo(angulo_), pendiente(pendiente_), valido(true) {}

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
// the sample-by-sample loop in `traza`, found by jumping from run to run,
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

// The ray walk; with an outline, the counting pass ends as soon as what is
// left of the ray inside the outline could no longer make it long: the rest
// of the walk would count too little, or step over background only. Within
// a search, tramos is room for the counting pass's runs.
Segmento traza(const uint16_t* imagen, const Dimensiones* dims, int x0, int y0, double theta,
               int minRun, int etiqueta, const Busqueda* busqueda = nullptr, Partida partida = {},
               std::vector<std::pair<int, int>>* tramos = nullptr) {
  const Rayo rayo(imagen, dims, x0, y0, theta, etiqueta, busqueda, partida.fin);
  // Within a search the counting pass reads the ray's match bits.
  Muestras muestras(rayo);

  // Counting pass: every run adds its length plus one; gaps of any length
  // are bridged while the last position stays strictly inside the grid.
  double X = 0, Y = 0;
  int cuenta = 0;
  bool largo = false;
  if (busqueda) {
    // A search keeps only segments longer than minRun.
    if (!cadenaPuedeSerLarga(rayo, muestras, minRun)) return Segmento();
    largo = cuentaPorMascaras(rayo, muestras, minRun, cuenta, *busqueda, partida, *tramos);
  } else {
    for (int i = 0;; ++i) {
      if (i > 0 && !rayo.dentroEstricto(X, Y)) break;
      X = rayo.x(i);
      Y = rayo.y(i);
      if (rayo.coincide(i)) {
        const int j = rayo.finDeTramo(i);
        cuenta += j - i + 1;
        X = rayo.x(j);
        Y = rayo.y(j);
        // The loop's own step then skips sample j + 1 untested.
        i = j + 1;
        if (cuenta > minRun) {
          largo = true;
          break;
        }
      }
    }
  }
  if (!largo) return Segmento();

  // Locating pass: runs are followed only where the sample two past a run's
  // end matches again, and each run visited sets the start anew.
  //
  // Within a search those are the first of the counting pass's runs: both
  // start at sample 0, and where the sample two past a run's end matches it
  // is where the count found its next run, having searched on from there;
  // where it does not, the count's next run starts later. Nor does this pass
  // outlast the count's runs: past the last one's end, two past it is at
  // least the count's own length plus one.
  double sx = rayo.x(0), sy = rayo.y(0);
  std::size_t r = 0;
  for (int j = 0;;) {
    X = rayo.x(j);
    Y = rayo.y(j);
    if (busqueda ? r == tramos->size() || (*tramos)[r].first != j : !rayo.coincide(j)) break;
    sx = X;
    sy = Y;
    const int k = busqueda ? (*tramos)[r++].second : rayo.finDeTramo(j);
    X = rayo.x(k);
    Y = rayo.y(k);
    j = k + 2;
    if (!(j < cuenta)) break;
  }

  const double dx = sx - X;
  const double dy = sy - Y;
  // The angle's table holds its slope, the same std::tan(theta).
  const double pendiente = busqueda ? busqueda->pasos->tan : std::tan(theta);
  Segmento s((sx + X) / 2, (sy + Y) / 2, std::sqrt(dx * dx + dy * dy), theta, pendiente);
  s.x1 = sx;
  s.y1 = sy;
  s.x2 = X;
  s.y2 = Y;
  s.etiqueta = etiqueta;
  return s;
}

// Where the regions to search lie: each kept label's outline over the whole
// slice, and its pixels on the search grid in the order of the full scan
// (columns x = 0, speed, ..., and in each the rows y = 0, speed, ...).
struct RegionesABuscar {
  std::vector<int> indice;  // label -> entry, -1 when the label is not searched
  std::vector<ContornoRegion> contornos;
  std::vector<std::vector<std::pair<int, int>>> pixeles;
};

RegionesABuscar localizaRegiones(const uint16_t* imagen, int columnas, int filas, int speed,
                                 const ListaRegiones& kept) {
  RegionesABuscar r;
  r.indice.assign(65536, -1);
  for (int k = 0; k < kept.numRegiones; ++k) {
    const int e = kept.etiquetas[k];
    if (e < 0 || e > 65535 || r.indice[e] >= 0) continue;
    r.indice[e] = static_cast<int>(r.contornos.size());
    r.contornos.emplace_back();
  }
  r.pixeles.resize(r.contornos.size());
  for (int y = 0; y < filas; ++y) {
    const uint16_t* fila = imagen + static_cast<std::size_t>(y) * static_cast<std::size_t>(columnas);
    for (int x = 0; x < columnas; ++x) {
      const int n = r.indice[fila[x]];
      if (n >= 0) r.contornos[n].incluye(x, y);
    }
  }
  for (int x = 0; x < columnas; x += speed)
    for (int y = 0; y < filas; y += speed) {
      const int n = r.indice[imagen[static_cast<std::size_t>(y) * static_cast<std::size_t>(columnas) +
                                    static_cast<std::size_t>(x)]];
      if (n >= 0) r.pixeles[n].emplace_back(x, y);
    }
  return r;
}

}  // namespace

void limitaCarriles(int carriles) { carrilesPermitidos = carriles; }

int carrilesDeLaMaquina() {
  static const int carriles = __builtin_cpu_supports("avx512f") ? 16 : __builtin_cpu_supports("avx2") ? 8 : 0;
  return std::min(carriles, carrilesPermitidos.load(std::memory_order_relaxed));
}

Segmento trazaSegmento(const uint16_t* imagen, const Dimensiones* dims, int x0, int y0,
                       double theta, int minRun, int etiqueta) {
  return traza(imagen, dims, x0, y0, theta, minRun, etiqueta);
}

const std::array<double, 2>& ContornoRegion::direccion(std::size_t m) {
  static const std::array<std::array<double, 2>, kDirecciones> u = [] {
    std::array<std::array<double, 2>, kDirecciones> v{};
    for (std::size_t i = 0; i < kDirecciones; ++i) {
      const double a = static_cast<double>(i) * kPi / kDirecciones;
      v[i] = {std::cos(a), std::sin(a)};
    }
    return v;
  }();
  return u[m];
}

ContornoRegion::ContornoRegion() {
  minimo.fill(std::numeric_limits<double>::infinity());
  maximo.fill(-std::numeric_limits<double>::infinity());
}

void ContornoRegion::incluye(int x, int y) {
  caja.x0 = std::min(caja.x0, x);
  caja.x1 = std::max(caja.x1, x);
  caja.y0 = std::min(caja.y0, y);
  caja.y1 = std::max(caja.y1, y);
  for (std::size_t m = 0; m < kDirecciones; ++m) {
    const double ux = direccion(m)[0], uy = direccion(m)[1];
    // The square [x, x+1) x [y, y+1): its corner farthest along u and the one
    // farthest against it.
    const double base = ux * x + uy * y;
    minimo[m] = std::min(minimo[m], base + std::min(0.0, ux) + std::min(0.0, uy));
    maximo[m] = std::max(maximo[m], base + std::max(0.0, ux) + std::max(0.0, uy));
  }
}

MapaSegmentos agrupaPorEtiqueta(std::deque<Segmento> segmentos) {
  MapaSegmentos grupos;
  if (segmentos.empty()) return grupos;
  const auto [menor, mayor] = std::minmax_element(
      segmentos.begin(), segmentos.end(),
      [](const Segmento& a, const Segmento& b) { return a.etiqueta < b.etiqueta; });
  const int lo = menor->etiqueta;
  const int hi = mayor->etiqueta;
  for (int g = 0; g <= hi - lo; ++g) grupos[g];
  for (Segmento& s : segmentos) grupos[s.etiqueta - lo].push_back(std::move(s));
  return grupos;
}

namespace {

// agrupaPorEtiqueta of the regions' segments joined in region order, without
// copying them: all of a region's segments carry its label, so each region's
// list becomes its label's group whole, or is appended to it when a label
// was searched twice.
MapaSegmentos agrupaPorRegion(std::vector<std::deque<Segmento>> porRegion) {
  MapaSegmentos grupos;
  int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
  for (const std::deque<Segmento>& r : porRegion)
    if (!r.empty()) {
      lo = std::min(lo, r.front().etiqueta);
      hi = std::max(hi, r.front().etiqueta);
    }
  if (lo > hi) return grupos;
  for (int g = 0; g <= hi - lo; ++g) grupos[g];
  for (std::deque<Segmento>& r : porRegion) {
    if (r.empty()) continue;
    std::deque<Segmento>& grupo = grupos[r.front().etiqueta - lo];
    if (grupo.empty())
      grupo = std::move(r);
    else
      std::move(r.begin(), r.end(), std::back_inserter(grupo));
  }
  return grupos;
}

// The offsets of the rays at each of the nAng / 2 angles, far enough for a
// ray to cross the slice; 32 MiB in all at most, beyond which rays compute
// their samples themselves.
std::vector<PasosAngulo> tablasDePasos(int nAng, int columnas, int filas) {
  const int mitad = std::max(nAng / 2, 0);
  if (mitad == 0) return {};
  constexpr long long kEntradas = 1 << 22;
  const long long cruce = static_cast<long long>(std::ceil(std::hypot(columnas, filas))) + 3;
  const int largo = static_cast<int>(std::min(cruce, kEntradas / mitad));
  std::vector<PasosAngulo> pasos;
  pasos.reserve(static_cast<std::size_t>(mitad));
  for (int a = 0; a < mitad; ++a) pasos.push_back(pasosAngulo((a * kDosPi) / nAng, largo, std::max(columnas, filas)));
  return pasos;
}

}  // namespace

Hallazgos buscaSegmentos(uint16_t* imagen, Dimensiones* dims, int speed, int nAng, int lMinLine, int minSize,
                          int maxSize, Recorrido recorrido) {
  if (speed <= 0) {
    std::cerr << "Line detection: speed " << speed << " would never advance; using 1\n";
    speed = 1;
  }

  // Labelling reads the grid as {rows, columns}.
  std::swap(dims->dim0, dims->dim1);
  const ListaRegiones lista = etiquetaRegiones(imagen, dims, kValorRegion);
  ListaRegiones kept = filtraTamano(lista, maxSize, minSize);
  std::swap(dims->dim0, dims->dim1);

  if (kept.numRegiones > kMaxRegiones)
    kept.numRegiones = truncaEntero32(kept.numRegiones * kFactorRegiones);

  const int columnas = dims->dim0;
  const int filas = dims->dim1;
  // A negative count of angles casts none, as none does.
  const int mitad = std::max(nAng / 2, 0);

  // Where the background lies, for the pruning's walks between segments to
  // pass over stretches inside regions; the angles' offsets; and where each
  // region lies (see below). None needs another, so they are found side by
  // side.
  Hallazgos h;
  h.recorrido = recorrido;
  h.paso = kDosPi / nAng;
  std::vector<PasosAngulo> pasos;
  std::optional<RegionesABuscar> regionesABuscar;
  if (recorrido == Recorrido::porCajas) {
    enParalelo(2, [&] {
      return [&](int i) {
        if (i == 0) {
          h.fondo.emplace(imagen, columnas, filas);
          pasos = tablasDePasos(nAng, columnas, filas);
        } else {
          regionesABuscar.emplace(localizaRegiones(imagen, columnas, filas, speed, kept));
        }
      };
    });
  }

  // The rays of one start pixel, in the order of their angles, walked plainly.
  auto buscaDesde = [&](std::deque<Segmento>& hallados, int x, int y, int etiqueta) {
    for (int a = 0; a < mitad; ++a) {
      const double theta = (a * kDosPi) / nAng;
      Segmento s = traza(imagen, dims, x, y, theta, lMinLine, etiqueta);
      if (s.valido && s.longitud > lMinLine) hallados.push_back(s);
    }
  };
  MapaSegmentos& grupos = h.grupos;
  if (recorrido == Recorrido::completo) {
    std::deque<Segmento> aceptados;
    for (int k = 0; k < kept.numRegiones; ++k) {
      std::cout << k << '\r' << std::flush;
      const int etiqueta = kept.etiquetas[k];
      for (int x = 0; x < columnas; x += speed) {
        for (int y = 0; y < filas; y += speed) {
          const std::size_t i =
              static_cast<std::size_t>(y) * static_cast<std::size_t>(columnas) + static_cast<std::size_t>(x);
          if (imagen[i] == etiqueta) buscaDesde(aceptados, x, y, etiqueta);
        }
      }
    }
    std::cout << "N Antes Optimiza: " << aceptados.size() << '\n';
    grupos = agrupaPorEtiqueta(std::move(aceptados));
  } else {
    // The slice does not change while the rays are cast, so where each
    // region lies can be found once instead of scanning the slice per
    // region, and the regions can be searched side by side: each one's
    // segments are kept apart and grouped in region order afterwards, which
    // is the order of the plain walk.
    const RegionesABuscar& regiones = *regionesABuscar;
    std::vector<std::deque<Segmento>> porRegion(static_cast<std::size_t>(std::max(kept.numRegiones, 0)));
    // Each region's rays are cast angle by angle, so that an angle's band
    // bound is built once for all its start pixels, and what they find is
    // put back in the order of the plain walk: start pixel by start pixel,
    // and by angle within each.
    struct Trabajador {
      MapaRegion mapa;
      LineasRegion lineas;
      CotaBanda banda;
      std::vector<std::vector<std::pair<std::size_t, Segmento>>> porAngulo;
      std::vector<std::size_t> siguiente;
      std::vector<int> fines;
      std::vector<double> proyecciones, limites;
      std::vector<int32_t> desplazamientos;
      std::vector<std::pair<int, int>> tramos;
    };
    // Kept region k's entry in regiones, or -1 where it is not searched.
    const auto entrada = [&](int k) {
      const int e = kept.etiquetas[k];
      return e >= 0 && e <= 65535 ? regiones.indice[e] : -1;
    };
    // The largest regions first, so that no core is left with a large one
    // at the end while the other waits.
    std::vector<int> orden(static_cast<std::size_t>(std::max(kept.numRegiones, 0)));
    std::vector<std::size_t> tamano(orden.size(), 0);
    for (int k = 0; k < kept.numRegiones; ++k) {
      orden[k] = k;
      if (entrada(k) >= 0) tamano[k] = regiones.pixeles[entrada(k)].size();
    }
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) { return tamano[a] > tamano[b]; });
    enParalelo(kept.numRegiones, [&] {
      return [&, t = Trabajador()](int i) mutable {
        const int k = orden[i];
        const int etiqueta = kept.etiquetas[k];
        const int n = entrada(k);
        if (n < 0 || regiones.pixeles[n].empty()) return;
        const ContornoRegion& contorno = regiones.contornos[n];
        const CajaRegion& caja = contorno.caja;
        const std::vector<std::pair<int, int>>& pixeles = regiones.pixeles[n];
        t.mapa.rellena(imagen, columnas, caja, etiqueta);
        proyecta(pixeles, t.proyecciones);
        const int carriles = carrilesDeLaMaquina();
        const bool conBanda = CotaBanda::disponible(carriles);
        if (conBanda) t.lineas.rellena(imagen, columnas, caja.x0, caja.y0, caja.x1, caja.y1, etiqueta, pixeles);
        t.porAngulo.resize(static_cast<std::size_t>(mitad));
        for (int a = 0; a < mitad; ++a) {
          const double theta = (a * kDosPi) / nAng;
          const PasosAngulo& p = pasos[static_cast<std::size_t>(a)];
          Busqueda busqueda(contorno, t.mapa, p);
          const int finMayor = busqueda.fines(t.proyecciones, pixeles.size(), t.fines, t.limites);
          std::vector<std::pair<std::size_t, Segmento>>& hallados = t.porAngulo[static_cast<std::size_t>(a)];
          hallados.clear();
          // Where the outline already ends every ray too soon (the region is
          // too short this way), none is cast and no band is built.
          if (agotadoDesde(finMayor, 0, lMinLine) <= 0) continue;
          if (t.mapa.vectorial()) {
            t.mapa.desplazamientos(p, std::min(p.largo, finMayor), t.desplazamientos);
            busqueda.desplazamientos = t.desplazamientos.data();
          }
          // A table pays only where enough rays share it: its cost grows
          // with its entries, its gain with the rays it ends early. Where
          // every other row and column starts a ray (the dialog's step),
          // the thin networks of a noisy slice hold too few.
          if (conBanda && t.banda.prepara(t.lineas, p, carriles, kEntradasPorInicio * pixeles.size()))
            busqueda.banda = &t.banda;
          for (std::size_t i = 0; i < pixeles.size(); ++i) {
            const auto [x, y] = pixeles[i];
            const Partida partida{t.fines[i], busqueda.banda ? busqueda.banda->banda(x, y) : 0};
            if (busqueda.sinEsperanza(x, y, partida, lMinLine)) continue;
            Segmento s = traza(imagen, dims, x, y, theta, lMinLine, etiqueta, &busqueda, partida, &t.tramos);
            if (s.valido && s.longitud > lMinLine) hallados.emplace_back(i, s);
          }
        }
        t.siguiente.assign(static_cast<std::size_t>(mitad), 0);
        for (std::size_t i = 0; i < pixeles.size(); ++i)
          for (std::size_t a = 0; a < t.porAngulo.size(); ++a) {
            const std::vector<std::pair<std::size_t, Segmento>>& hallados = t.porAngulo[a];
            std::size_t& h = t.siguiente[a];
            if (h < hallados.size() && hallados[h].first == i) porRegion[k].push_back(hallados[h++].second);
          }
      };
    });
    std::size_t total = 0;
    for (int k = 0; k < kept.numRegiones; ++k) {
      std::cout << k << '\r' << std::flush;
      total += porRegion[k].size();
    }
    std::cout << "N Antes Optimiza: " << total << '\n';
    grupos = agrupaPorRegion(std::move(porRegion));
  }
  std::cout << "Tamanho Mapa: " << grupos.size() << '\n';
  return h;
}

MapaSegmentos podaHallazgos(const uint16_t* imagen, const Dimensiones* dims, Hallazgos h) {
  MapaSegmentos& grupos = h.grupos;
  const SumasFondo* sumas = h.fondo ? &*h.fondo : nullptr;
  // The first pruning pass prints nothing and reads only its own group and
  // the slice, so the groups take it side by side, the largest first; the
  // rest follows in group order.
  const bool plano = h.recorrido == Recorrido::completo;
  // Groups of one segment or none are kept as they are.
  std::map<int, bool> sePoda;
  for (const auto& [g, grupo] : grupos) sePoda[g] = grupo.size() > 1;
  if (!plano) {
    std::vector<std::deque<Segmento>*> porPodar;
    for (auto& [g, grupo] : grupos)
      if (sePoda[g]) porPodar.push_back(&grupo);
    std::stable_sort(porPodar.begin(), porPodar.end(),
                     [](const auto* a, const auto* b) { return a->size() > b->size(); });
    enParalelo(static_cast<int>(porPodar.size()), [&] {
      return [&](int i) { *porPodar[i] = optimiza0(imagen, dims, std::move(*porPodar[i]), sumas); };
    });
  }
  MapaSegmentos resultado;
  for (auto& [g, grupo] : grupos) {
    if (!sePoda[g]) {
      resultado[g];
      continue;
    }
    std::deque<Segmento> o0 = plano ? optimiza0Referencia(imagen, dims, std::move(grupo)) : std::move(grupo);
    std::cout << "Nueva N Despues Optimiza 0: " << o0.size() << '\n';
    for (const Segmento& s : o0) escribeLineaSegmento(s);
    std::deque<Segmento> o1 = plano ? optimiza1Referencia(imagen, dims, std::move(o0), h.paso)
                                    : optimiza1(imagen, dims, std::move(o0), h.paso, sumas);
    std::cout << "Nueva N Despues Optimiza 1: " << o1.size() << '\n';
    for (const Segmento& s : o1) escribeLineaSegmento(s);
    resultado[g] = std::move(o1);
  }
  return resultado;
}

MapaSegmentos hallaSegmentos(uint16_t* imagen, Dimensiones* dims, int speed, int nAng, int lMinLine, int minSize,
                             int maxSize, Recorrido recorrido) {
  Hallazgos h = buscaSegmentos(imagen, dims, speed, nAng, lMinLine, minSize, maxSize, recorrido);
  return podaHallazgos(imagen, dims, std::move(h));
}
