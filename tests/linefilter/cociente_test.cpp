// The diffusion's quotients by the windows' counts and by kappa, taken
// without the divider, must be the division's floats wherever they are
// vouched for: any quotient in the normal range, or zero.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "cociente.h"

namespace {

[[gnu::target("avx2,fma")]] float rapido(float a, Divisor d) { return cocienteRapido<true>(a, d); }

bool hayFma() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

class CocienteRapido : public ::testing::TestWithParam<float> {};

TEST_P(CocienteRapido, IsTheDivisionsFloatForEveryNormalQuotient) {
  if (!hayFma()) GTEST_SKIP() << "no FMA on this processor";
  const float b = GetParam();
  const Divisor d = divisor(b);
  ASSERT_FALSE(std::isnan(d.inverso));
  std::vector<float> a = {0.0f, 1.0f, 3.0f, 0x1p-126f, 0x1p-100f, 65535.0f, 0x1.fffffep127f, -7.0f};
  // Every float of a few binades, and random ones of every exponent.
  for (uint32_t bits = std::bit_cast<uint32_t>(1.0f); bits < std::bit_cast<uint32_t>(4.0f); ++bits)
    a.push_back(std::bit_cast<float>(bits));
  std::mt19937 azar(20261213);
  for (int k = 0; k < 1 << 21; ++k) a.push_back(std::bit_cast<float>(static_cast<uint32_t>(azar())));
  for (float x : a) {
    const float division = x / b;
    if (std::isnan(division) || std::isinf(x) || (division != 0.0f && std::fabs(division) < 0x1p-126f)) continue;
    ASSERT_EQ(std::bit_cast<uint32_t>(rapido(x, d)), std::bit_cast<uint32_t>(division))
        << std::hexfloat << x << " / " << b;
  }
}

// The windows' counts, the dialog's kappa and others, and the largest odd
// divisor taken.
INSTANTIATE_TEST_SUITE_P(Divisores, CocienteRapido,
                         ::testing::Values(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 2000.0f, 300.0f,
                                           524287.0f));

TEST(CocienteRapido, LeavesWhatItCannotVouchForToTheDivision) {
  if (!hayFma()) GTEST_SKIP() << "no FMA on this processor";
  // Divisors that are not whole, not positive, or of too large an odd part
  // have no reciprocal, and every quotient by them is NaN.
  for (float b : {0.0f, -3.0f, 2.5f, 524289.0f, 0x1p25f, NAN}) {
    EXPECT_TRUE(std::isnan(divisor(b).inverso)) << b;
    EXPECT_TRUE(std::isnan(rapido(1.0f, divisor(b)))) << b;
  }
  // A power of two times an allowed odd part is allowed.
  EXPECT_FALSE(std::isnan(divisor(524287.0f * 16.0f).inverso));
  // Infinities too.
  EXPECT_TRUE(std::isnan(rapido(INFINITY, divisor(3.0f))));
  // Among the subnormals an even divisor can put the quotient on a midpoint,
  // which is why those are not vouched for: 9 * 2^-149 / 6 rounds to even.
  EXPECT_NE(rapido(0x1.2p-146f, divisor(6.0f)), 0x1.2p-146f / 6.0f);
}

}  // namespace
