#pragma once

#include <atomic>
#include <utility>

// The one place the numeric core chooses its vector lanes. The lanes are
// found once: AVX-512 (F, VL, DQ and BW), AVX2 with FMA, or none. Every fast
// reading that has vector forms asks carriles() which to run; each form
// performs the same operations on every value, so the results are the same
// in any lanes. limitaCarriles caps them, so that the tests run every
// reading the machine has.
//
// Built with OSMAVU_PLAIN_ONLY, the core compiles no vector form at all:
// carriles() is always `ninguno` and the cap changes nothing.

enum class Carriles { ninguno = 0, avx2 = 8, avx512 = 16 };

#if OSMAVU_PLAIN_ONLY
inline constexpr bool kConVectores = false;
constexpr Carriles carriles() { return Carriles::ninguno; }
#else
inline constexpr bool kConVectores = true;

namespace cpu_detalle {
// The lanes in use, or -1 until first asked.
extern std::atomic<int> enUso;
int eligeCarriles();
}  // namespace cpu_detalle

inline Carriles carriles() {
  const int c = cpu_detalle::enUso.load(std::memory_order_relaxed);
  return static_cast<Carriles>(c >= 0 ? c : cpu_detalle::eligeCarriles());
}
#endif

// Uses the machine's widest lanes no wider than tope from now on, in every
// thread; returns the lanes now in use (narrower than tope where the
// machine has less).
Carriles limitaCarriles(Carriles tope);

#if !OSMAVU_PLAIN_ONLY
// The target of each vector form. GCC otherwise keeps to 256-bit vectors;
// clang has no such setting here.
#if defined(__clang__)
#define OSMAVU_AVX512 gnu::target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma")
#else
#define OSMAVU_AVX512 gnu::target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma,prefer-vector-width=512")
#endif
#define OSMAVU_AVX2 gnu::target("avx2,fma")

namespace cpu_detalle {
template <typename Cuerpo, typename... Argumentos>
[[OSMAVU_AVX512]] auto enAvx512(const Cuerpo& cuerpo, Argumentos&&... a) {
  return cuerpo(std::forward<Argumentos>(a)...);
}
template <typename Cuerpo, typename... Argumentos>
[[OSMAVU_AVX2]] auto enAvx2(const Cuerpo& cuerpo, Argumentos&&... a) {
  return cuerpo(std::forward<Argumentos>(a)...);
}
}  // namespace cpu_detalle
#endif

// cuerpo(a...) compiled for each lanes and run in those carriles() gives:
// cuerpo is a plain loop the compiler vectorises, marked always_inline
// (the GNU spelling, for a lambda) so that each form compiles it anew.
template <typename Cuerpo, typename... Argumentos>
auto segunCarriles(const Cuerpo& cuerpo, Argumentos&&... a) {
#if !OSMAVU_PLAIN_ONLY
  switch (carriles()) {
    case Carriles::avx512: return cpu_detalle::enAvx512(cuerpo, std::forward<Argumentos>(a)...);
    case Carriles::avx2: return cpu_detalle::enAvx2(cuerpo, std::forward<Argumentos>(a)...);
    case Carriles::ninguno: break;
  }
#endif
  return cuerpo(std::forward<Argumentos>(a)...);
}
