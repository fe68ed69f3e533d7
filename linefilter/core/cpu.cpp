/*
 * Finds the machine's vector lanes once and keeps the lanes in use in a shared atomic. carriles()
 * fills that atomic on first use through eligeCarriles, and limitaCarriles overwrites it with the
 * narrower of a cap and the machine's lanes.
 */
#include "cpu.h"

#if OSMAVU_PLAIN_ONLY

Carriles limitaCarriles(Carriles) { return Carriles::ninguno; }

#else

namespace {

Carriles deLaMaquina() {
  static const Carriles c = [] {
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    // AVX-512 counts only where AVX2 with FMA does too.
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
    return avx512 ? Carriles::avx512 : avx2 ? Carriles::avx2 : Carriles::ninguno;
  }();
  return c;
}

}  // namespace

namespace cpu_detalle {

std::atomic<int> enUso{-1};

int eligeCarriles() {
  int esperado = -1;
  // Only a -1 is replaced, so a cap already stored by limitaCarriles is kept.
  enUso.compare_exchange_strong(esperado, static_cast<int>(deLaMaquina()), std::memory_order_relaxed);
  return enUso.load(std::memory_order_relaxed);
}

}  // namespace cpu_detalle

Carriles limitaCarriles(Carriles tope) {
  // The enumerators are 0, 8 and 16, so comparing them as ints picks the narrower lanes.
  const Carriles c = static_cast<int>(tope) < static_cast<int>(deLaMaquina()) ? tope : deLaMaquina();
  cpu_detalle::enUso.store(static_cast<int>(c), std::memory_order_relaxed);
  return c;
}

#endif
