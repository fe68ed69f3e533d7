// The region map's reads in vector lanes, for the machines that have them
// (cpu.h); not built where the core is built without vector readings.
#include <immintrin.h>

#include "region.h"

[[gnu::target("avx2")]] uint64_t MapaRegion::bitsAvx2(const int32_t* d, int base, int n) const {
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

[[gnu::target("avx512f")]] uint64_t MapaRegion::bitsAvx512(const int32_t* d, int base, int n) const {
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
