// Every float q from 0 up to a little past 1/16, through the diffusion's
// exponential without the library, and every float q from 0 to infinity
// (and the NaN after it) through the one over the whole range, against the
// library's float of exp(-q): a float a fast reading vouches for must be
// the library's. Also prints how often each cannot vouch (those
// conductions take the next path). Not a timing; run it after touching
// either polynomial:
//   build-bench/bench/exponencial_exhaustiva
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "cpu.h"
#include "exponencial.h"
#include "revision.h"

namespace {

template <bool kFma, bool kAmplia>
[[gnu::always_inline]] inline Cuenta revisa(uint64_t desde, uint64_t hasta) {
  Cuenta c;
  for (uint64_t b = desde; b < hasta; ++b) {
    const float q = std::bit_cast<float>(static_cast<uint32_t>(b));
    bool fiable;
    const float r = kAmplia ? expNegativaAmplia<kFma>(q, fiable) : expNegativaRapida<kFma>(q, fiable);
    if (!fiable) {
      ++c.dejados;
      continue;
    }
    const float lib = static_cast<float>(std::exp(-static_cast<double>(q)));
    if (std::bit_cast<uint32_t>(r) != std::bit_cast<uint32_t>(lib)) {
      if (c.distintos < 5) std::printf("q %a: %a, library %a\n", q, r, lib);
      ++c.distintos;
    }
  }
  return c;
}

// Compiled as the diffusion's readings are: with FMA, and without it (where
// no multiplication and addition may be fused).
template <bool kAmplia>
[[gnu::target("avx2,fma")]] Cuenta revisaConFma(uint64_t desde, uint64_t hasta) {
  return revisa<true, kAmplia>(desde, hasta);
}
template <bool kAmplia>
Cuenta revisaSinFma(uint64_t desde, uint64_t hasta) {
  return revisa<false, kAmplia>(desde, hasta);
}

}  // namespace

int main() {
  // The reading with FMA runs where the machine has it (and the diffusion
  // then takes it): elsewhere there is nothing to check it on.
  if (carriles() == Carriles::ninguno) {
    std::printf("no FMA on this machine: nothing checked\n");
    return 77;
  }
  // Past 1/16 by a few thousand floats, where none may be vouched for; past
  // infinity by one NaN.
  const uint32_t hastaRapida = std::bit_cast<uint32_t>(0.0625f) + 4096;
  const uint32_t hastaAmplia = std::bit_cast<uint32_t>(INFINITY) + 2;
  bool bien = true;
  for (bool amplia : {false, true}) {
    const uint32_t hasta = amplia ? hastaAmplia : hastaRapida;
    for (bool fma : {true, false}) {
      const Cuenta c = amplia ? (fma ? revisaEnParalelo(hasta, revisaConFma<true>)
                                     : revisaEnParalelo(hasta, revisaSinFma<true>))
                              : (fma ? revisaEnParalelo(hasta, revisaConFma<false>)
                                     : revisaEnParalelo(hasta, revisaSinFma<false>));
      std::printf("%s, %s: %u floats, %llu differ from the library, %llu left to it (%.2g)\n",
                  amplia ? "whole range" : "up to 1/16", fma ? "with FMA" : "without FMA", hasta,
                  static_cast<unsigned long long>(c.distintos), static_cast<unsigned long long>(c.dejados),
                  static_cast<double>(c.dejados) / hasta);
      bien = bien && c.distintos == 0;
    }
  }
  return bien ? 0 : 1;
}
