// The band bound must never be below what a ray's count can still gain: on
// every ray of every angle from every pixel of sparse random regions, thin
// lines at many slopes and the diagonals, with each lane width the machine
// has.
#include "banda.h"
#include "carriles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kEtiqueta = 300;

struct Escena {
  std::string nombre;
  int c, r;
  std::vector<uint16_t> v;
  uint16_t& en(int x, int y) { return v[static_cast<std::size_t>(y) * c + x]; }
};

std::vector<Escena> escenas() {
  std::vector<Escena> e;
  std::mt19937 azar(20261212);
  for (int densidad : {3, 12, 40}) {
    Escena s{"scattered " + std::to_string(densidad) + "%", 71, 53, {}};
    s.v.assign(static_cast<std::size_t>(s.c) * s.r, 0);
    for (int y = 5; y < 45; ++y)
      for (int x = 9; x < 66; ++x)
        if (static_cast<int>(azar() % 100) < densidad) s.en(x, y) = kEtiqueta;
    e.push_back(s);
  }
  Escena l{"lines", 90, 90, {}};
  l.v.assign(static_cast<std::size_t>(l.c) * l.r, 0);
  for (double pendiente : {0.0, 0.3, 1.0, -1.0, -0.45, 2.5, 1e9})
    for (int t = -40; t <= 40; ++t) {
      const double a = std::atan(pendiente);
      const int x = 45 + static_cast<int>(std::lround(t * std::cos(a)));
      const int y = 45 + static_cast<int>(std::lround(t * std::sin(a)));
      if (x >= 0 && x < l.c && y >= 0 && y < l.r) l.en(x, y) = kEtiqueta;
    }
  e.push_back(l);
  return e;
}

// The counts are built in vector lanes: in each the machine has.
class CotaBandaEnCarriles : public PorCarriles {
 protected:
  void SetUp() override {
    PorCarriles::SetUp();
    if (!IsSkipped() && !CotaBanda::disponible()) GTEST_SKIP() << "no counts without vector lanes";
  }
};
INSTANTIATE_TEST_SUITE_P(Carriles, CotaBandaEnCarriles, PorCarriles::todos(), PorCarriles::nombre);

TEST_P(CotaBandaEnCarriles, NeverBelowWhatACountCanStillGainOnAnyRay) {
  const std::string carriles = PorCarriles::nombreDe(GetParam());
  {
    for (Escena& s : escenas()) {
      int x0 = s.c, y0 = s.r, x1 = -1, y1 = -1;
      for (int y = 0; y < s.r; ++y)
        for (int x = 0; x < s.c; ++x)
          if (s.en(x, y) == kEtiqueta) {
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
          }
      // Rays from every pixel, and from the pixels of every second and of
      // every third column and row only (the counts are kept for the start
      // pixels' bands and lines only).
      for (int salto : {1, 2, 3}) {
        std::vector<std::pair<int, int>> inicios;
        for (int x = 0; x < s.c; x += salto)
          for (int y = 0; y < s.r; y += salto)
            if (s.en(x, y) == kEtiqueta) inicios.emplace_back(x, y);
        LineasRegion lineas;
        lineas.rellena(s.v.data(), s.c, x0, y0, x1, y1, kEtiqueta, inicios);
        CotaBanda banda;
        for (int a = 0; a < 64; ++a) {
          const PasosAngulo pasos = pasosAngulo(a * 6.2831853072 / 128, 160, std::max(s.c, s.r));
          ASSERT_TRUE(banda.prepara(lineas, pasos));
          for (const auto& [x, y] : inicios) {
            // What a search from u adds: each run it finds adds one more
            // than its length, and the sample after the run's end is
            // skipped. fin[u] is the first sample from u on that does not
            // match.
            const int n = pasos.largo;
            std::vector<int> fin(static_cast<std::size_t>(n) + 1, n), gana(static_cast<std::size_t>(n) + 2, 0);
            for (int u = n - 1; u >= 0; --u) {
              const int px = x + pasos.dx[u], py = y + pasos.dy[u];
              const bool coincide = px >= 0 && px < s.c && py >= 0 && py < s.r && s.en(px, py) == kEtiqueta;
              fin[u] = coincide ? fin[u + 1] : u;
              gana[u] = coincide ? fin[u] - u + 1 + gana[std::min(fin[u] + 2, n)] : gana[u + 1];
              ASSERT_LE(gana[u], banda.cota(x, y, banda.banda(x, y), u))
                  << s.nombre << ", " << carriles << " lanes, every " << salto << ", angle " << a << ", from "
                  << x << "," << y << ", sample " << u;
            }
          }
        }
      }
    }
  }
}

// Where no region pixel lies near the rest of a ray, the bound says so.
TEST_P(CotaBandaEnCarriles, AnEmptyStretchBoundsNothing) {
  // A bar along row 20 and, far below it, a lone pixel.
  Escena s{"bar", 80, 60, std::vector<uint16_t>(80 * 60, 0)};
  for (int x = 10; x < 70; ++x) s.en(x, 20) = kEtiqueta;
  s.en(40, 55) = kEtiqueta;
  LineasRegion lineas;
  lineas.rellena(s.v.data(), s.c, 10, 20, 69, 55, kEtiqueta, {{10, 20}, {40, 55}});
  CotaBanda banda;
  const PasosAngulo horizontal = pasosAngulo(0, 100, 80);
  ASSERT_TRUE(banda.prepara(lineas, horizontal));
  // Along the bar, one sample a column (a horizontal ray puts no two in
  // one), one run of 60 adding 61; past its end nothing is left.
  EXPECT_EQ(banda.cota(10, 20, banda.banda(10, 20), 0), 61);
  EXPECT_EQ(banda.cota(10, 20, banda.banda(10, 20), 60), 0);
  // The search asks for no more counts than its start pixels make worth
  // it: 61 lines (60 and the one past the last) of one chunk of 64 bands.
  EXPECT_TRUE(banda.prepara(lineas, horizontal, 61 * 64));
  EXPECT_FALSE(banda.prepara(lineas, horizontal, 61 * 64 - 1));
}

}  // namespace
