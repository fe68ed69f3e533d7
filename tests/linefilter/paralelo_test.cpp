#include "paralelo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <thread>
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

// A band that throws (out of memory, say) must not end the process or
// leave the others waiting at the next step: the caller gets the
// exception once every thread is back, and no band runs a later step.
TEST(EnBandasPorPasos, ABandsExceptionReachesTheCallerAndStopsTheSteps) {
  // The calling thread's band, then another's where there is one.
  for (const bool delLlamador : {true, false}) {
    if (!delLlamador && nucleos() < 2) continue;
    std::atomic<int> despues{0};
    EXPECT_THROW(enBandasPorPasos(1024, 128, 50,
                                  [&](std::size_t desde, std::size_t, int k) {
                                    if ((desde == 0) == delLlamador && k == 3) throw std::runtime_error("band");
                                    if (k > 3) ++despues;
                                  }),
                 std::runtime_error);
    EXPECT_EQ(despues.load(), 0) << delLlamador;
  }
}

TEST(EnParalelo, AWorkersExceptionReachesTheCaller) {
  for (const int falla : {0, 500, 999}) {
    std::atomic<int> hechos{0};
    EXPECT_THROW(enParalelo(1000,
                            [&] {
                              return [&](int i) {
                                if (i == falla) throw std::runtime_error("item");
                                ++hechos;
                              };
                            }),
                 std::runtime_error);
    EXPECT_LT(hechos.load(), 1000) << falla;
  }
  // Making a helper thread's worker fails.
  if (nucleos() < 2) return;
  const std::thread::id llamador = std::this_thread::get_id();
  EXPECT_THROW(enParalelo(1000,
                          [&] {
                            if (std::this_thread::get_id() != llamador) throw std::bad_alloc();
                            return [](int) {};
                          }),
               std::bad_alloc);
}

TEST(EnParalelo, RunsEveryItemOnce) {
  for (const int n : {0, 1, 2, 3, 1000}) {
    std::vector<std::atomic<int>> veces(static_cast<std::size_t>(n));
    enParalelo(n, [&] { return [&](int i) { ++veces[static_cast<std::size_t>(i)]; }; });
    for (int i = 0; i < n; ++i) EXPECT_EQ(veces[static_cast<std::size_t>(i)].load(), 1) << "item " << i << " of " << n;
  }
}

}  // namespace
