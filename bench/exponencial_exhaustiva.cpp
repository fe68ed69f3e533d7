// Every float q from 0 up to a little past 1/16, through the diffusion's
// exponential without the library, against the library's float of exp(-q):
// a float the fast reading vouches for must be the library's. Also prints
// how often it cannot vouch (those conductions take the library's path).
// Not a timing; run it after touching the polynomial:
//   build-bench/bench/exponencial_exhaustiva
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "exponencial.h"

namespace {

struct Cuenta {
  uint64_t distintas = 0, dudosas = 0;
};

template <bool kFma>
[[gnu::always_inline]] inline Cuenta revisa(uint32_t desde, uint32_t hasta) {
  Cuenta c;
  for (uint32_t b = desde; b < hasta; ++b) {
    const float q = std::bit_cast<float>(b);
    bool fiable;
    const float r = expNegativaRapida<kFma>(q, fiable);
    if (!fiable) {
      ++c.dudosas;
      continue;
    }
    const float lib = static_cast<float>(std::exp(-static_cast<double>(q)));
    if (std::bit_cast<uint32_t>(r) != std::bit_cast<uint32_t>(lib)) {
      if (c.distintas < 5) std::printf("q %a: %a, library %a\n", q, r, lib);
      ++c.distintas;
    }
  }
  return c;
}

// Compiled as the diffusion's readings are: with FMA, and without it (where
// no multiplication and addition may be fused).
[[gnu::target("avx2,fma")]] Cuenta revisaConFma(uint32_t desde, uint32_t hasta) { return revisa<true>(desde, hasta); }
Cuenta revisaSinFma(uint32_t desde, uint32_t hasta) { return revisa<false>(desde, hasta); }

template <bool kFma>
Cuenta revisaEnParalelo(uint32_t hasta) {
  const unsigned hilos = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Cuenta> cuentas(hilos);
  std::vector<std::thread> t;
  for (unsigned h = 0; h < hilos; ++h)
    t.emplace_back([&, h] {
      const auto desde = static_cast<uint32_t>(uint64_t{hasta} * h / hilos),
                 tope = static_cast<uint32_t>(uint64_t{hasta} * (h + 1) / hilos);
      cuentas[h] = kFma ? revisaConFma(desde, tope) : revisaSinFma(desde, tope);
    });
  for (std::thread& x : t) x.join();
  Cuenta total;
  for (const Cuenta& c : cuentas) {
    total.distintas += c.distintas;
    total.dudosas += c.dudosas;
  }
  return total;
}

}  // namespace

int main() {
  // Past 1/16 by a few thousand floats, where none may be vouched for.
  const uint32_t hasta = std::bit_cast<uint32_t>(0.0625f) + 4096;
  bool bien = true;
  for (bool fma : {true, false}) {
    const Cuenta c = fma ? revisaEnParalelo<true>(hasta) : revisaEnParalelo<false>(hasta);
    std::printf("%s: %u floats, %llu differ from the library, %llu left to it (%.2g)\n",
                fma ? "with FMA" : "without FMA", hasta, static_cast<unsigned long long>(c.distintas),
                static_cast<unsigned long long>(c.dudosas), static_cast<double>(c.dudosas) / hasta);
    bien = bien && c.distintas == 0;
  }
  return bien ? 0 : 1;
}
