// The band bound's rows in vector lanes, for the machines that have them
// (cpu.h); not built where the core is built without vector readings.
#include <immintrin.h>

#include "banda.h"

namespace banda_detalle {

// Builds row aqui, for one line, from row sig, the line after it. Each outer step takes 64 bands,
// and each vector takes 32 of them, lane i being band h + i. The call leaves t holding each band's
// running stretch for the call on the line before.
[[gnu::target("avx512bw")]] void filaAvx512(const uint64_t* w, int nw, long long desde, const uint16_t* sig,
                                            uint16_t* aqui, std::size_t paso, Tramos t, int porLinea, int m) {
  const __m512i uno = _mm512_set1_epi16(1), n = _mm512_set1_epi16(static_cast<short>(porLinea)),
                vm = _mm512_set1_epi16(static_cast<short>(m));
  for (std::size_t j = 0; j < paso; j += 64) {
    // Bit i is set when band j + i holds a region pixel on this line. Because paso is a multiple
    // of 64, each step stays inside the row.
    const uint64_t bits = extrae(w, nw, desde + static_cast<long long>(j));
    // With no pixel in these bands every stretch ends. The entry copies the next line's, which
    // becomes the despues of any stretch that starts on an earlier line.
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
      // Inside a stretch the length grows by one; elsewhere it drops to 0 and despues takes this
      // band's entry from sig.
      const __m512i largo = _mm512_maskz_add_epi16(hay, _mm512_loadu_si512(t.largo + h), uno);
      const __m512i despues = _mm512_mask_mov_epi16(previo, hay, _mm512_loadu_si512(t.despues + h));
      // On an axis angle m is 2. For porLinea 2, a stretch of L = 3 gives min(6, 3 + 0 + 1) = 4
      // samples, so the entry is 5 plus despues.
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
  // Lane i holds 1 << i, which picks bit i of the 16 bits each step broadcasts, that is, band h +
  // i.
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
      // The byte blend works as a 16-bit one because each lane of hay is all ones or all zeros.
      // The and above zeroes largo outside stretches, as the masked add does with AVX-512.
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

}  // namespace banda_detalle
