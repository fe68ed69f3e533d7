#include "banda.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <immintrin.h>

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

// Row aqui of the counts: row sig plus, for each band, porLinea where the
// widened line w holds a pixel in it (its bits from desde on, paso entries,
// a multiple of 64) and one more where the next line does not (its bits,
// 64 bands a word, in bitsSig: they are replaced by this line's).
[[gnu::target("avx512bw")]] void filaAvx512(const uint64_t* w, int nw, long long desde, const uint16_t* sig,
                                            uint16_t* aqui, std::size_t paso, uint64_t* bitsSig, int porLinea) {
  const __m512i n = _mm512_set1_epi16(static_cast<short>(porLinea)), uno = _mm512_set1_epi16(1);
  for (std::size_t j = 0; j < paso; j += 64) {
    const uint64_t bits = extrae(w, nw, desde + static_cast<long long>(j));
    const uint64_t cierra = bits & ~bitsSig[j / 64];
    bitsSig[j / 64] = bits;
    for (std::size_t m = 0; m < 2; ++m) {
      const __m512i a = _mm512_loadu_si512(sig + j + 32 * m);
      const __m512i b = _mm512_mask_add_epi16(a, static_cast<__mmask32>(bits >> (32 * m)), a, n);
      _mm512_storeu_si512(aqui + j + 32 * m,
                          _mm512_mask_add_epi16(b, static_cast<__mmask32>(cierra >> (32 * m)), b, uno));
    }
  }
}

[[gnu::target("avx2")]] void filaAvx2(const uint64_t* w, int nw, long long desde, const uint16_t* sig,
                                      uint16_t* aqui, std::size_t paso, uint64_t* bitsSig, int porLinea) {
  const __m256i bit = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384,
                                        static_cast<short>(0x8000));
  const __m256i n = _mm256_set1_epi16(static_cast<short>(porLinea)), uno = _mm256_set1_epi16(1);
  for (std::size_t j = 0; j < paso; j += 64) {
    const uint64_t bits = extrae(w, nw, desde + static_cast<long long>(j));
    const uint64_t cierra = bits & ~bitsSig[j / 64];
    bitsSig[j / 64] = bits;
    for (int c = 0; c < 4; ++c) {
      // All ones in the lanes whose bit is set.
      const __m256i b = _mm256_set1_epi16(static_cast<short>(bits >> (16 * c)));
      const __m256i f = _mm256_set1_epi16(static_cast<short>(cierra >> (16 * c)));
      const __m256i enB = _mm256_cmpeq_epi16(_mm256_and_si256(b, bit), bit);
      const __m256i enF = _mm256_cmpeq_epi16(_mm256_and_si256(f, bit), bit);
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sig + j + 16 * c));
      const __m256i suma = _mm256_add_epi16(_mm256_and_si256(enB, n), _mm256_and_si256(enF, uno));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(aqui + j + 16 * c), _mm256_add_epi16(s, suma));
    }
  }
}

// How many entries the counts of one angle may take: 16 MiB.
constexpr std::size_t kEntradasMaximas = std::size_t{8} << 20;

}  // namespace

void LineasRegion::rellena(const uint16_t* imagen, int columnas, int x0, int y0, int x1, int y1, int etiqueta) {
  x0_ = x0;
  y0_ = y0;
  ancho_ = x1 - x0 + 1;
  alto_ = y1 - y0 + 1;
  const std::size_t pc = static_cast<std::size_t>(palabras(true)), pf = static_cast<std::size_t>(palabras(false));
  porColumna_.assign(static_cast<std::size_t>(ancho_) * pc, 0);
  porFila_.assign(static_cast<std::size_t>(alto_) * pf, 0);
  for (int y = 0; y < alto_; ++y) {
    const uint16_t* fila = imagen + static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(columnas) + x0;
    uint64_t* bitsFila = &porFila_[static_cast<std::size_t>(y) * pf];
    for (int x = 0; x < ancho_; ++x) {
      if (fila[x] != etiqueta) continue;
      bitsFila[x >> 6] |= uint64_t{1} << (x & 63);
      porColumna_[static_cast<std::size_t>(x) * pc + static_cast<std::size_t>(y >> 6)] |= uint64_t{1} << (y & 63);
    }
  }
  hechas_ = false;
}

const uint64_t* LineasRegion::ensanchada(bool mayorX, int i, int lo, int hi) {
  const int nw = palabras(mayorX), ne = nw + 2;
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

bool CotaBanda::prepara(LineasRegion& lineas, const PasosAngulo& pasos, int carriles) {
  if (!disponible(carriles) || pasos.largo <= 0) return false;
  mayorX_ = pasos.mayorX;
  piso_ = PisoExacto(pasos.pendienteMayor);
  porLinea_ = pasos.porLinea;
  adelante_ = mayorX_ ? pasos.cos > 0 : pasos.sin > 0;
  const int lo = pasos.desvioMin - 1, hi = pasos.desvioMax;
  mayorLo_ = mayorX_ ? lineas.x0() : lineas.y0();
  lineas_ = mayorX_ ? lineas.ancho() : lineas.alto();
  mayorHi_ = mayorLo_ + lineas_ - 1;
  const long long menorLo = mayorX_ ? lineas.y0() : lineas.x0();
  const long long menorHi = menorLo + (mayorX_ ? lineas.alto() : lineas.ancho()) - 1;
  const long long s0 = piso(mayorLo_), s1 = piso(mayorHi_);
  jMin_ = menorLo - std::max(s0, s1) - hi;
  const long long bandas = menorHi - std::min(s0, s1) - lo - jMin_ + 1;
  paso_ = static_cast<std::size_t>((bandas + 63) / 64 * 64);
  const std::size_t entradas = (static_cast<std::size_t>(lineas_) + 1) * paso_;
  // An entry adds at most porLinea + 1 a line.
  if (static_cast<long long>(lineas_) * (porLinea_ + 1) > 65535 || entradas > kEntradasMaximas) return false;
  dx_ = pasos.dx.data();
  dy_ = pasos.dy.data();
  if (cuentas_.size() < entradas) cuentas_.resize(entradas);
  std::fill_n(cuentas_.begin() + static_cast<std::ptrdiff_t>(lineas_ * paso_), paso_, uint16_t{0});
  const int nw = lineas.palabrasEnsanchadas(mayorX_);
  const bool anchas = carriles >= 16 && disponible(16);
  bitsSig_.assign(paso_ / 64, 0);
  for (int p = lineas_ - 1; p >= 0; --p) {
    const int mayor = adelante_ ? mayorLo_ + p : mayorHi_ - p;
    const uint64_t* w = lineas.ensanchada(mayorX_, mayor - mayorLo_, lo, hi);
    // Band j holds minor coordinates S(mayor) + j + [lo, hi], the widened
    // line's bit S(mayor) + j - menorLo (plus its margin).
    const long long desde = jMin_ + piso(mayor) - menorLo + LineasRegion::kMargen;
    uint16_t* aqui = &cuentas_[static_cast<std::size_t>(p) * paso_];
    (anchas ? filaAvx512 : filaAvx2)(w, nw, desde, aqui + paso_, aqui, paso_, bitsSig_.data(), porLinea_);
  }
  return true;
}
