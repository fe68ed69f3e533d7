// Every float a, divided by the diffusion's divisors without the divider
// (the windows' counts 1 ... 9 and a few kappas, the untouched dialog's
// 2000 among them, and the largest odd one taken), against the division:
// where the fast quotient vouches for its float, it must be the division's.
// Also prints how many it leaves to the division (subnormal quotients,
// infinities, NaN). Not a timing; run it after touching the quotient:
//   build-bench/bench/cociente_exhaustivo
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "cociente.h"
#include "cpu.h"
#include "revision.h"

namespace {

// A quotient the fast reading vouches for (a normal one, not NaN) must be
// the division's to the bit; the others are left to the division.
[[gnu::target("avx2,fma")]] Cuenta revisa(float b, uint64_t desde, uint64_t hasta) {
  const Divisor d = divisor(b);
  Cuenta c;
  for (uint64_t bits = desde; bits < hasta; ++bits) {
    const float a = std::bit_cast<float>(static_cast<uint32_t>(bits));
    const float rapido = cocienteRapido<true>(a, d);
    // Subnormal quotients are not vouched for; the diffusion's differences
    // are never -0, whose quotient is +0 here.
    const float division = a / b;
    const bool subnormal = division != 0.0f && std::fabs(division) < 0x1p-126f;
    const bool dejado = subnormal | std::isnan(rapido) | (std::bit_cast<uint32_t>(a) == 0x80000000u);
    c.dejados += dejado;
    c.distintos += !dejado & (std::bit_cast<uint32_t>(rapido) != std::bit_cast<uint32_t>(division));
  }
  return c;
}

}  // namespace

int main() {
  // The quotient without the divider runs where the machine has FMA (and
  // the diffusion then takes it): elsewhere there is nothing to check.
  if (carriles() == Carriles::ninguno) {
    std::printf("no FMA on this machine: nothing checked\n");
    return 77;
  }
  bool bien = true;
  for (float b : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 2000.0f, 300.0f, 125.0f, 524287.0f}) {
    const Cuenta c =
        revisaEnParalelo(uint64_t{1} << 32, [b](uint64_t desde, uint64_t tope) { return revisa(b, desde, tope); });
    std::printf("a / %g: %llu of 2^32 floats differ from the division, %llu left to it\n", b,
                static_cast<unsigned long long>(c.distintos), static_cast<unsigned long long>(c.dejados));
    bien = bien && c.distintos == 0;
  }
  return bien ? 0 : 1;
}
