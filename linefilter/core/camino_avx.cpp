// The walk's blocks in AVX-512 lanes, for the machines that have them
// (cpu.h); not built where the core is built without vector readings.
#include <immintrin.h>

#include "camino.h"

[[gnu::target("avx512f")]] int Camino::fondoAvx512(int desde, int hasta, int basta) const {
  const __m512d ax = _mm512_set1_pd(p_.x), dx = _mm512_set1_pd(q_.x - p_.x);
  const __m512d ay = _mm512_set1_pd(p_.y), dy = _mm512_set1_pd(q_.y - p_.y);
  // The positions by a product instead of a quotient, and the margin each
  // may stray by: where a floor would differ across it, the block's
  // positions are taken by the quotient after all.
  const __m512d rx = _mm512_set1_pd(rx_), ry = _mm512_set1_pd(ry_);
  const __m512d ex = _mm512_set1_pd(ex_), ey = _mm512_set1_pd(ey_);
  const __m512d d = _mm512_set1_pd(d_), cero = _mm512_setzero_pd();
  const __m512d columnas = _mm512_set1_pd(columnas_), filas = _mm512_set1_pd(filas_);
  const __m512d carril = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i palabras = _mm256_set1_epi32(static_cast<int>(sumas_->palabrasFila()));
  const __m256i seisTres = _mm256_set1_epi32(63);
  const __m512i uno = _mm512_set1_epi64(1);
  const auto* bits = reinterpret_cast<const long long*>(sumas_->bits());
  int aciertos = 0;
  for (int k = desde; k < hasta; k += kBloque) {
    const int n = std::min(kBloque, hasta - k);
    const __m512d kk = _mm512_add_pd(_mm512_set1_pd(static_cast<double>(k)), carril);
    // Every step is masked, the lanes past n and off the slice left 0 (and
    // GCC 12 then does not warn of the unmasked forms' undefined fill).
    const __mmask8 muestras = static_cast<__mmask8>((1u << n) - 1);
    constexpr int kPiso = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
    const __m512d xa = _mm512_fmadd_pd(kk, rx, ax), ya = _mm512_fmadd_pd(kk, ry, ay);
    __m512d fx = _mm512_maskz_roundscale_pd(muestras, _mm512_sub_pd(xa, ex), kPiso);
    __m512d fy = _mm512_maskz_roundscale_pd(muestras, _mm512_sub_pd(ya, ey), kPiso);
    const __m512d gx = _mm512_maskz_roundscale_pd(muestras, _mm512_add_pd(xa, ex), kPiso);
    const __m512d gy = _mm512_maskz_roundscale_pd(muestras, _mm512_add_pd(ya, ey), kPiso);
    // Ordered: a lane that is not a number is taken again too.
    const __mmask8 seguras =
        _mm512_mask_cmp_pd_mask(_mm512_mask_cmp_pd_mask(muestras, fx, gx, _CMP_EQ_OQ), fy, gy, _CMP_EQ_OQ);
    if (seguras != muestras) {
      const __m512d x = _mm512_add_pd(_mm512_div_pd(_mm512_mul_pd(dx, kk), d), ax);
      const __m512d y = _mm512_add_pd(_mm512_div_pd(_mm512_mul_pd(dy, kk), d), ay);
      fx = _mm512_maskz_roundscale_pd(muestras, x, kPiso);
      fy = _mm512_maskz_roundscale_pd(muestras, y, kPiso);
    }
    // Ordered comparisons: a lane that is not a number is off the slice.
    __mmask8 dentro = _mm512_mask_cmp_pd_mask(muestras, fx, cero, _CMP_GT_OQ);
    dentro = _mm512_mask_cmp_pd_mask(dentro, fx, columnas, _CMP_LT_OQ);
    dentro = _mm512_mask_cmp_pd_mask(dentro, fy, cero, _CMP_GT_OQ);
    dentro = _mm512_mask_cmp_pd_mask(dentro, fy, filas, _CMP_LT_OQ);
    // Only lanes on the slice are converted and read.
    const __m256i ix = _mm512_maskz_cvttpd_epi32(dentro, fx), iy = _mm512_maskz_cvttpd_epi32(dentro, fy);
    const __m256i indice = _mm256_add_epi32(_mm256_mullo_epi32(iy, palabras), _mm256_srli_epi32(ix, 6));
    const __m512i palabra = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), dentro, indice, bits, 8);
    const __m512i bit =
        _mm512_maskz_srlv_epi64(dentro, palabra, _mm512_maskz_cvtepi32_epi64(dentro, _mm256_and_si256(ix, seisTres)));
    const __mmask8 enFondo = _mm512_mask_test_epi64_mask(dentro, bit, uno);
    aciertos += __builtin_popcount(enFondo);
    if (enFondo == 0xFF) {
      const int salto =
          tramoDespejado(_mm256_extract_epi32(ix, kBloque - 1), _mm256_extract_epi32(iy, kBloque - 1), k, hasta);
      aciertos += salto;
      k += salto;
    }
    if (aciertos > basta) return aciertos;
  }
  return aciertos;
}
