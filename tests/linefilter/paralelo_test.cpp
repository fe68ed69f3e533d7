#include "paralelo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Every step must see the whole of the step before, including the rows of
// the other bands: row i of step k adds row i and the row half the image
// away of step k - 1, so a band let through the barrier early reads a row
// of the wrong step. Many short steps, so that the threads meet at the
// barrier over and over, mostly within microseconds of each other.
TEST(EnBandasPorPasos, EachStepSeesAllOfTheStepBefore) {
  constexpr std::size_t kFilas = 1024, kColumnas = 128;  // enough for every core
  constexpr int kPasos = 2000;
  std::vector<uint32_t> antes(kFilas), esperado(kFilas);
  for (std::size_t i = 0; i < kFilas; ++i) antes[i] = esperado[i] = static_cast<uint32_t>(i * 2654435761u);
  std::vector<uint32_t> despues = antes, siguiente(kFilas);
  for (int k = 0; k < kPasos; ++k) {
    for (std::size_t i = 0; i < kFilas; ++i)
      siguiente[i] = esperado[i] * 3 + esperado[(i + kFilas / 2) % kFilas] + static_cast<uint32_t>(k);
    esperado.swap(siguiente);
  }
  std::atomic<int> filasHechas{0};
  enBandasPorPasos(kFilas, kColumnas, kPasos, [&](std::size_t desde, std::size_t hasta, int k) {
    const std::vector<uint32_t>& de = k % 2 == 0 ? antes : despues;
    std::vector<uint32_t>& a = k % 2 == 0 ? despues : antes;
    for (std::size_t i = desde; i < hasta; ++i)
      a[i] = de[i] * 3 + de[(i + kFilas / 2) % kFilas] + static_cast<uint32_t>(k);
    filasHechas += static_cast<int>(hasta - desde);
  });
  EXPECT_EQ(filasHechas.load(), static_cast<int>(kFilas) * kPasos);
  EXPECT_EQ(kPasos % 2 == 0 ? antes : despues, esperado);
}

TEST(EnParalelo, RunsEveryItemOnce) {
  for (const int n : {0, 1, 2, 3, 1000}) {
    std::vector<std::atomic<int>> veces(static_cast<std::size_t>(n));
    enParalelo(n, [&] { return [&](int i) { ++veces[static_cast<std::size_t>(i)]; }; });
    for (int i = 0; i < n; ++i) EXPECT_EQ(veces[static_cast<std::size_t>(i)].load(), 1) << "item " << i << " of " << n;
  }
}

}  // namespace
