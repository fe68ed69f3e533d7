#include "banda.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

using namespace banda_detalle;

namespace {

// How many entries the counts of one angle may take: 16 MiB.
constexpr std::size_t kEntradasMaximas = std::size_t{8} << 20;

}  // namespace

void LineasRegion::rellena(const uint16_t* imagen, int columnas, int x0, int y0, int x1, int y1, int etiqueta,
                           const std::vector<std::pair<int, int>>& inicios) {
  x0_ = x0;
  y0_ = y0;
  ancho_ = x1 - x0 + 1;
  alto_ = y1 - y0 + 1;
  imagen_ = imagen;
  columnas_ = columnas;
  etiqueta_ = etiqueta;
  bitsLeidos_ = false;
  constexpr Extension kVacia{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  iniciosColumna_.assign(static_cast<std::size_t>(ancho_), kVacia);
  iniciosFila_.assign(static_cast<std::size_t>(alto_), kVacia);
  for (const auto& [x, y] : inicios) {
    Extension& c = iniciosColumna_[static_cast<std::size_t>(x - x0)];
    Extension& f = iniciosFila_[static_cast<std::size_t>(y - y0)];
    c = {std::min(c.lo, y), std::max(c.hi, y)};
    f = {std::min(f.lo, x), std::max(f.hi, x)};
  }
  hechas_ = false;
}

void LineasRegion::leeBits() {
  const std::size_t pc = static_cast<std::size_t>(palabras(true)), pf = static_cast<std::size_t>(palabras(false));
  porColumna_.assign(static_cast<std::size_t>(ancho_) * pc, 0);
  porFila_.assign(static_cast<std::size_t>(alto_) * pf, 0);
  for (int y = 0; y < alto_; ++y) {
    const uint16_t* fila = imagen_ + static_cast<std::size_t>(y0_ + y) * static_cast<std::size_t>(columnas_) + x0_;
    uint64_t* bitsFila = &porFila_[static_cast<std::size_t>(y) * pf];
    for (int x = 0; x < ancho_; ++x) {
      if (fila[x] != etiqueta_) continue;
      bitsFila[x >> 6] |= uint64_t{1} << (x & 63);
      porColumna_[static_cast<std::size_t>(x) * pc + static_cast<std::size_t>(y >> 6)] |= uint64_t{1} << (y & 63);
    }
  }
  bitsLeidos_ = true;
}

const uint64_t* LineasRegion::ensanchada(bool mayorX, int i, int lo, int hi) {
  const int nw = palabras(mayorX), ne = nw + 2;
  if (!bitsLeidos_) leeBits();
  if (!hechas_ || mayorX != mayorXHechas_ || lo != loHechas_ || hi != hiHechas_) {
    const int lineas = mayorX ? ancho_ : alto_;
    const std::vector<uint64_t>& origen = mayorX ? porColumna_ : porFila_;
    ensanchadas_.assign(static_cast<std::size_t>(lineas) * static_cast<std::size_t>(ne), 0);
    for (int l = 0; l < lineas; ++l) {
      const uint64_t* w = &origen[static_cast<std::size_t>(l) * static_cast<std::size_t>(nw)];
      uint64_t* e = &ensanchadas_[static_cast<std::size_t>(l) * static_cast<std::size_t>(ne)];
      // Bit q of the result, q = r + kMargen, gathers the line's bits
      // r + lo ... r + hi.
      for (int k = 0; k < ne; ++k) {
        uint64_t v = 0;
        for (int d = lo; d <= hi; ++d) v |= extrae(w, nw, 64LL * k - kMargen + d);
        e[k] = v;
      }
    }
    hechas_ = true;
    mayorXHechas_ = mayorX;
    loHechas_ = lo;
    hiHechas_ = hi;
  }
  return &ensanchadas_[static_cast<std::size_t>(i) * static_cast<std::size_t>(ne)];
}

bool CotaBanda::disponible() { return carriles() != Carriles::ninguno; }

bool CotaBanda::prepara(LineasRegion& lineas, const PasosAngulo& pasos, std::size_t limite) {
  const Carriles enUso = carriles();
  if (enUso == Carriles::ninguno || pasos.largo <= 0) return false;
  mayorX_ = pasos.mayorX;
  piso_ = PisoExacto(pasos.pendienteMayor);
  adelante_ = mayorX_ ? pasos.cos > 0 : pasos.sin > 0;
  const int lo = pasos.desvioMin - 1, hi = pasos.desvioMax;
  mayorLo_ = mayorX_ ? lineas.x0() : lineas.y0();
  lineas_ = mayorX_ ? lineas.ancho() : lineas.alto();
  mayorHi_ = mayorLo_ + lineas_ - 1;
  const long long menorLo = mayorX_ ? lineas.y0() : lineas.x0();
  // Only the bands of the rays' own start pixels, and the lines from the
  // first of those on, are ever read.
  long long jMax = std::numeric_limits<long long>::min();
  jMin_ = std::numeric_limits<long long>::max();
  int primera = lineas_;
  const std::vector<LineasRegion::Extension>& inicios = lineas.inicios(mayorX_);
  for (int i = 0; i < lineas_; ++i) {
    const LineasRegion::Extension e = inicios[static_cast<std::size_t>(i)];
    if (e.lo > e.hi) continue;
    const long long s = piso(mayorLo_ + i);
    jMin_ = std::min(jMin_, e.lo - s);
    jMax = std::max(jMax, e.hi - s);
    primera = std::min(primera, adelante_ ? i : lineas_ - 1 - i);
  }
  if (primera == lineas_) return false;
  const long long bandas = jMax - jMin_ + 1;
  paso_ = static_cast<std::size_t>((bandas + 63) / 64 * 64);
  const std::size_t entradas = (static_cast<std::size_t>(lineas_) + 1) * paso_;
  // An entry adds at most porLinea + 1 a line.
  if (static_cast<long long>(lineas_) * (pasos.porLinea + 1) > 65535 || entradas > std::min(limite, kEntradasMaximas))
    return false;
  dx_ = pasos.dx.data();
  dy_ = pasos.dy.data();
  if (cuentas_.size() < entradas) cuentas_.resize(entradas);
  std::fill_n(cuentas_.begin() + static_cast<std::ptrdiff_t>(lineas_ * paso_), paso_, uint16_t{0});
  const int nw = lineas.palabrasEnsanchadas(mayorX_);
  const bool anchas = enUso == Carriles::avx512;
  largos_.assign(paso_, 0);
  despues_.assign(paso_, 0);
  // The rays step |c| >= 1/sqrt(2) along the major axis a sample: the k
  // whose offset along it lies in L consecutive lines have k |c| in an
  // interval of length L (widened by the rounding of the products, under
  // 2^-29 on any table), so there are at most floor(L / |c|) + 1 of them. m
  // makes L + floor(L m / 2^16) no less than floor(L / |c| + 1e-6).
  const double c = std::fabs(mayorX_ ? pasos.cos : pasos.sin);
  const int m = static_cast<int>(std::ceil((1 / c - 1 + 1e-6) * 65536)) + 1;
  for (int p = lineas_ - 1; p >= primera; --p) {
    const int mayor = adelante_ ? mayorLo_ + p : mayorHi_ - p;
    const uint64_t* w = lineas.ensanchada(mayorX_, mayor - mayorLo_, lo, hi);
    // Band j holds minor coordinates S(mayor) + j + [lo, hi], the widened
    // line's bit S(mayor) + j - menorLo (plus its margin).
    const long long desde = jMin_ + piso(mayor) - menorLo + LineasRegion::kMargen;
    uint16_t* aqui = &cuentas_[static_cast<std::size_t>(p) * paso_];
    if constexpr (kConVectores)
      (anchas ? filaAvx512 : filaAvx2)(w, nw, desde, aqui + paso_, aqui, paso_, {largos_.data(), despues_.data()},
                                       pasos.porLinea, m);
  }
  return true;
}
