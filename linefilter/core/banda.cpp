#include "banda.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <immintrin.h>
#include <limits>

namespace {

// The 64 bits of w (nw words) from bit pos on; bits outside w read 0.
uint64_t extrae(const uint64_t* w, int nw, long long pos) {
  if (pos <= -64 || pos >= 64LL * nw) return 0;
  const long long q = pos >= 0 ? pos / 64 : -((-pos + 63) / 64);
  const int s = static_cast<int>(pos - 64 * q);
  const uint64_t bajo = q >= 0 ? w[q] : 0;
  const uint64_t alto = q + 1 < nw ? w[q + 1] : 0;
  return s == 0 ? bajo : (bajo >> s) | (alto << (64 - s));
}

// What each band's running stretch needs as the rows are built from the
// last line back: its length so far (0 where the line holds no pixel in the
// band) and the entry of the line just past it.
struct Tramos {
  uint16_t* largo;
  uint16_t* despues;
};

// Row aqui of the counts from row sig, the widened line w (its bits from
// desde on, paso entries, a multiple of 64) telling which bands hold a
// pixel: where one does, the stretch grows by this line and the entry is
// the bound of its samples, porLinea times its length L at most and at most
// L + floor(L m / 2^16) + 1, plus one, plus the entry past the stretch;
// elsewhere the entry is sig's and the stretch ends, which is all there is
// to do for 64 bands without a pixel (most, in a sparse region).
[[gnu::target("avx512bw")]] void filaAvx512(const uint64_t* w, int nw, long long desde, const uint16_t* sig,
                                            uint16_t* aqui, std::size_t paso, Tramos t, int porLinea, int m) {
  const __m512i uno = _mm512_set1_epi16(1), n = _mm512_set1_epi16(static_cast<short>(porLinea)),
                vm = _mm512_set1_epi16(static_cast<short>(m));
  for (std::size_t j = 0; j < paso; j += 64) {
    const uint64_t bits = extrae(w, nw, desde + static_cast<long long>(j));
    if (bits == 0) {
      for (std::size_t h = j; h < j + 64; h += 32) {
        const __m512i previo = _mm512_loadu_si512(sig + h);
        _mm512_storeu_si512(aqui + h, previo);
        _mm512_storeu_si512(t.largo + h, _mm512_setzero_si512());
        _mm512_storeu_si512(t.despues + h, previo);
      }
      continue;
    }
    for (std::size_t h = j; h < j + 64; h += 32) {
      const __mmask32 hay = static_cast<__mmask32>(bits >> (h - j));
      const __m512i previo = _mm512_loadu_si512(sig + h);
      const __m512i largo = _mm512_maskz_add_epi16(hay, _mm512_loadu_si512(t.largo + h), uno);
      const __m512i despues = _mm512_mask_mov_epi16(previo, hay, _mm512_loadu_si512(t.despues + h));
      const __m512i muestras =
          _mm512_min_epu16(_mm512_mullo_epi16(largo, n),
                           _mm512_add_epi16(_mm512_add_epi16(largo, _mm512_mulhi_epu16(largo, vm)), uno));
      _mm512_storeu_si512(aqui + h,
                          _mm512_mask_add_epi16(previo, hay, _mm512_add_epi16(muestras, uno), despues));
      _mm512_storeu_si512(t.largo + h, largo);
      _mm512_storeu_si512(t.despues + h, despues);
    }
  }
}

[[gnu::target("avx2")]] void filaAvx2(const uint64_t* w, int nw, long long desde, const uint16_t* sig,
                                      uint16_t* aqui, std::size_t paso, Tramos t, int porLinea, int m) {
  const __m256i bit = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384,
                                        static_cast<short>(0x8000));
  const __m256i uno = _mm256_set1_epi16(1), n = _mm256_set1_epi16(static_cast<short>(porLinea)),
                vm = _mm256_set1_epi16(static_cast<short>(m));
  for (std::size_t j = 0; j < paso; j += 64) {
    const uint64_t bits = extrae(w, nw, desde + static_cast<long long>(j));
    if (bits == 0) {
      for (std::size_t h = j; h < j + 64; h += 16) {
        const __m256i previo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sig + h));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(aqui + h), previo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t.largo + h), _mm256_setzero_si256());
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t.despues + h), previo);
      }
      continue;
    }
    for (std::size_t h = j; h < j + 64; h += 16) {
      // All ones in the lanes whose band holds a pixel.
      const __m256i b = _mm256_set1_epi16(static_cast<short>(bits >> (h - j)));
      const __m256i hay = _mm256_cmpeq_epi16(_mm256_and_si256(b, bit), bit);
      const __m256i previo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sig + h));
      const __m256i largo = _mm256_and_si256(
          hay, _mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.largo + h)), uno));
      const __m256i despues = _mm256_blendv_epi8(
          previo, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.despues + h)), hay);
      const __m256i muestras =
          _mm256_min_epu16(_mm256_mullo_epi16(largo, n),
                           _mm256_add_epi16(_mm256_add_epi16(largo, _mm256_mulhi_epu16(largo, vm)), uno));
      const __m256i entrada = _mm256_add_epi16(_mm256_add_epi16(muestras, uno), despues);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(aqui + h), _mm256_blendv_epi8(previo, entrada, hay));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(t.largo + h), largo);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(t.despues + h), despues);
    }
  }
}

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

bool CotaBanda::disponible(int carriles) {
  static const bool avx512 = __builtin_cpu_supports("avx512bw"), avx2 = __builtin_cpu_supports("avx2");
  return (carriles >= 16 && avx512) || (carriles >= 8 && avx2);
}

bool CotaBanda::prepara(LineasRegion& lineas, const PasosAngulo& pasos, int carriles, std::size_t limite) {
  if (!disponible(carriles) || pasos.largo <= 0) return false;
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
  const bool anchas = carriles >= 16 && disponible(16);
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
    (anchas ? filaAvx512 : filaAvx2)(w, nw, desde, aqui + paso_, aqui, paso_, {largos_.data(), despues_.data()},
                                     pasos.porLinea, m);
  }
  return true;
}
