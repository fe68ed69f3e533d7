// The diffusion's exponential without the library: every float it vouches
// for must be the library's, and it must vouch for nearly all of them, or
// the diffusion would fall back to the library where it need not.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "exponencial.h"

namespace {

[[gnu::target("avx2,fma")]] float conFma(float q, bool& fiable) { return expNegativaRapida<true>(q, fiable); }
float sinFma(float q, bool& fiable) { return expNegativaRapida<false>(q, fiable); }

bool hayFma() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

float biblioteca(float q) { return static_cast<float>(std::exp(-static_cast<double>(q))); }

struct Lectura {
  const char* nombre;
  float (*exp)(float, bool&);
  bool necesitaFma;
};

void PrintTo(const Lectura& l, std::ostream* os) { *os << l.nombre; }

class ExpNegativa : public ::testing::TestWithParam<Lectura> {
 protected:
  void SetUp() override {
    if (GetParam().necesitaFma && !hayFma()) GTEST_SKIP() << "no FMA on this processor";
  }
};

INSTANTIATE_TEST_SUITE_P(Lecturas, ExpNegativa,
                         ::testing::Values(Lectura{"Fma", conFma, true}, Lectura{"Plain", sinFma, false}),
                         [](const auto& info) { return info.param.nombre; });

// The top of the range, where the bound is widest, float by float; random
// floats of every binade below it; and the ends.
TEST_P(ExpNegativa, VouchesOnlyForTheLibrarysFloat) {
  std::vector<float> q = {0.0f, 0x1p-149f, 0x1p-126f, 0x1p-25f, 0x1p-24f, 0.0625f};
  for (uint32_t b = std::bit_cast<uint32_t>(0x1p-6f); b <= std::bit_cast<uint32_t>(0.0625f); ++b)
    q.push_back(std::bit_cast<float>(b));
  std::mt19937 azar(1213);
  std::uniform_int_distribution<uint32_t> bits(0, std::bit_cast<uint32_t>(0x1p-6f));
  for (int k = 0; k < 1 << 21; ++k) q.push_back(std::bit_cast<float>(bits(azar)));
  for (float x : q) {
    bool fiable;
    const float f = GetParam().exp(x, fiable);
    if (fiable) {
      ASSERT_EQ(std::bit_cast<uint32_t>(f), std::bit_cast<uint32_t>(biblioteca(x))) << std::hexfloat << x;
    }
  }
}

TEST_P(ExpNegativa, VouchesForNothingOutsideItsRange) {
  for (float x : {std::nextafter(0.0625f, 1.0f), 0.1f, 1.0f, 1e30f, INFINITY, NAN}) {
    bool fiable = true;
    GetParam().exp(x, fiable);
    EXPECT_FALSE(fiable) << x;
  }
}

// The conductions it leaves take the library's slower path; the common
// differences must almost never be among them.
TEST_P(ExpNegativa, LeavesFewToTheLibrary) {
  struct Tramo {
    float desde, hasta;
    double dejadosComoMucho;
  };
  for (const Tramo& t : {Tramo{0x1p-24f, 0x1p-12f, 1e-4}, Tramo{0x1p-12f, 0x1p-7f, 1e-3},
                         Tramo{0x1p-7f, 0.0625f, 2e-2}}) {
    int dejados = 0, total = 0;
    for (uint32_t b = std::bit_cast<uint32_t>(t.desde); b < std::bit_cast<uint32_t>(t.hasta); b += 97, ++total) {
      bool fiable;
      GetParam().exp(std::bit_cast<float>(b), fiable);
      dejados += !fiable;
    }
    EXPECT_LE(dejados, t.dejadosComoMucho * total) << t.desde << " ... " << t.hasta;
  }
}

}  // namespace
