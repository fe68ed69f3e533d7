// The diffusion that shares its windows and its rows among the cores must give
// exactly the plain reading's floats, on any image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "captura.h"
#include "carriles.h"
#include "difusion.h"

namespace {

// Same bits, or both not a number (which payload a NaN carries is not a result).
bool mismoValor(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each test runs on every compiled reading of the fast diffusion that the
// processor has: AVX-512, AVX2 and the plain one; the vector ones both
// dividing by the windows' counts without the divider, as they do on
// whole-numbered slices, and with it, as they do once a sample is tiny.
class DifusionRapida : public ::testing::TestWithParam<std::tuple<Carriles, Cocientes>> {
 protected:
  void SetUp() override {
    const Carriles pedidos = std::get<0>(GetParam());
    if (limitaCarriles(pedidos) != pedidos) GTEST_SKIP() << "no " << PorCarriles::nombreDe(pedidos) << " lanes here";
  }
  void TearDown() override { limitaCarriles(Carriles::avx512); }
  Cocientes cocientes() const { return std::get<1>(GetParam()); }

  // The fast diffusion and the plain reading of one image (delta_t 0.14):
  // as many floats, each the same, NaN where the plain one gives NaN.
  ::testing::AssertionResult comoLaPlana(const uint16_t* imagen, Dimensiones d, int iteraciones, int opcion,
                                         int kappa) const {
    std::vector<float> rapida, plana;
    {
      Captura silencio;
      rapida = difusionAnisotropica(estandar(), imagen, d, iteraciones, opcion, kappa, 0.14, cocientes());
      plana = difusionAnisotropicaReferencia(estandar(), imagen, d, iteraciones, opcion, kappa, 0.14);
    }
    if (rapida.size() != plana.size())
      return ::testing::AssertionFailure() << rapida.size() << " floats vs " << plana.size();
    for (std::size_t i = 0; i < rapida.size(); ++i)
      if (!mismoValor(rapida[i], plana[i]))
        return ::testing::AssertionFailure() << "sample " << i << ": " << rapida[i] << " vs " << plana[i];
    return ::testing::AssertionSuccess();
  }
};

INSTANTIATE_TEST_SUITE_P(Juegos, DifusionRapida,
                         ::testing::Combine(PorCarriles::todos(),
                                            ::testing::Values(Cocientes::rapidos, Cocientes::conDivisor)),
                         [](const auto& info) {
                           return PorCarriles::nombreDe(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) == Cocientes::conDivisor ? "WithDivider" : "");
                         });

float conduccionPlana(float g, int kappa, int opcion) {
  const float t = g / static_cast<float>(kappa);
  const float q = t * t;
  return opcion == 1 ? static_cast<float>(std::exp(-static_cast<double>(q)))
                     : static_cast<float>(1.0 / static_cast<double>(q + 1.0f));
}

// The exponential without the library must give the library's float for every
// difference: tiny ones, those at the end of the fast range (q = 1/16 is a
// difference of kappa/4), big ones, consecutive floats, zeros, infinities, NaN.
TEST_P(DifusionRapida, ConductionsAreTheLibrarysFloats) {
  std::vector<float> g = {0.0f, -0.0f, 1e-30f, -1e-30f, 1.0f, 499.99997f, 500.0f, 500.00003f, 65535.0f,
                          -65535.0f, 1e30f, INFINITY, -INFINITY, NAN};
  std::mt19937 azar(2026);
  std::uniform_real_distribution<float> pequeno(-600.0f, 600.0f), grande(-70000.0f, 70000.0f);
  for (int k = 0; k < 1 << 21; ++k) g.push_back(pequeno(azar));
  for (int k = 0; k < 1 << 16; ++k) g.push_back(grande(azar));
  for (float desde : {0.0f, 1.0f, 12.5f, 333.0f, 499.0f}) {
    float v = desde;
    for (int k = 0; k < 1 << 16; ++k) g.push_back(v = std::nextafter(v, INFINITY));
  }
  for (int opcion : {1, 2}) {
    for (int kappa : {2000, 300, 1}) {
      const std::vector<float> c = conducciones(g, kappa, opcion);
      ASSERT_EQ(c.size(), g.size());
      for (std::size_t k = 0; k < g.size(); ++k)
        ASSERT_TRUE(mismoValor(c[k], conduccionPlana(g[k], kappa, opcion)))
            << "g " << g[k] << " kappa " << kappa << " option " << opcion;
    }
  }
}

TEST_P(DifusionRapida, GivesThePlainReadingsFloatsOnRandomImagesOfOddSizes) {
  struct Caso {
    int dim0, dim1;
  };
  const Caso tamanos[] = {{1, 1}, {1, 29}, {29, 1}, {2, 2}, {3, 3}, {7, 13}, {13, 7}, {31, 37}, {130, 67}};
  std::mt19937 azar(61210);
  for (const Caso& t : tamanos) {
    for (int opcion : {1, 2}) {
      const std::size_t n = static_cast<std::size_t>(t.dim0) * t.dim1;
      std::vector<uint16_t> imagen(n);
      // Zero patches make windows without a positive sample, hence NaN.
      for (auto& v : imagen) v = azar() % 4 == 0 ? 0 : static_cast<uint16_t>(azar());
      const int kappa = opcion == 1 ? 2000 : 300;
      ASSERT_TRUE(comoLaPlana(imagen.data(), Dimensiones{t.dim0, t.dim1}, 6, opcion, kappa))
          << t.dim0 << "x" << t.dim1 << " option " << opcion;
    }
  }
}

// The pipeline's smoothing goes straight to samples, into the slice it read
// or beside it: the samples must be those of the floats, NaN windows
// included, the image left alone when the iterations or the option ask for
// nothing, and the lines written the same.
TEST_P(DifusionRapida, SamplesStraightFromTheDiffusionAreThoseOfItsFloats) {
  struct Caso {
    int dim0, dim1, iteraciones, opcion;
  };
  const Caso casos[] = {{1, 1, 3, 1}, {1, 29, 3, 2}, {29, 1, 3, 1}, {2, 2, 2, 1}, {31, 37, 5, 1},
                        {130, 67, 4, 2}, {301, 523, 3, 1}, {40, 50, 0, 1}, {40, 50, 3, 7}, {0, 5, 3, 1}};
  std::mt19937 azar(4242);
  for (const Caso& c : casos) {
    const std::size_t n = static_cast<std::size_t>(std::max(c.dim0, 0)) * static_cast<std::size_t>(c.dim1);
    std::vector<uint16_t> imagen(n);
    for (auto& v : imagen) v = azar() % 5 == 0 ? 0 : static_cast<uint16_t>(azar());
    const Dimensiones d{c.dim0, c.dim1};
    std::vector<uint16_t> esperadas, aparte(n, 1), enSitio = imagen;
    std::string lineas, lineasAparte;
    {
      Captura captura;
      const std::vector<float> f =
          difusionAnisotropica(estandar(), imagen.data(), d, c.iteraciones, c.opcion, 2000, 0.14, cocientes());
      esperadas = flotanteAU16(f.data(), static_cast<int>(f.size()));
      lineas = captura.texto();
    }
    {
      Captura captura;
      difusionAU16(estandar(), imagen.data(), d, c.iteraciones, c.opcion, 2000, 0.14, aparte.data(), cocientes());
      lineasAparte = captura.texto();
    }
    {
      Captura silencio;
      difusionAU16(estandar(), enSitio.data(), d, c.iteraciones, c.opcion, 2000, 0.14, enSitio.data(), cocientes());
    }
    const std::string caso = std::to_string(c.dim0) + "x" + std::to_string(c.dim1) + " iterations " +
                             std::to_string(c.iteraciones) + " option " + std::to_string(c.opcion);
    EXPECT_EQ(aparte, esperadas) << caso;
    EXPECT_EQ(enSitio, esperadas) << caso;
    EXPECT_EQ(lineasAparte, lineas) << caso;
  }
}

// Large enough to be split among threads: the bands must meet seamlessly.
TEST_P(DifusionRapida, BandsOfRowsMeetWithoutASeam) {
  const Dimensiones d{523, 301};
  std::vector<uint16_t> imagen(static_cast<std::size_t>(d.dim0) * d.dim1);
  std::mt19937 azar(7);
  for (auto& v : imagen) v = static_cast<uint16_t>(1000 + azar() % 3000);
  Captura silencio;
  const std::vector<float> rapida = difusionAnisotropica(estandar(), imagen.data(), d, 3, 1, 2000, 0.14, cocientes());
  const std::vector<float> plana = difusionAnisotropicaReferencia(estandar(), imagen.data(), d, 3, 1, 2000, 0.14);
  EXPECT_EQ(0, std::memcmp(rapida.data(), plana.data(), rapida.size() * sizeof(float)));
}

// A slice without zeros has full windows throughout, and blocks of those
// take a path of their own; a few zero pixels and patches put blocks of
// full windows beside blocks of others in the same rows.
TEST_P(DifusionRapida, FullWindowsBesideZerosGiveThePlainReadingsFloats) {
  const Dimensiones d{470, 150};
  std::vector<uint16_t> imagen(static_cast<std::size_t>(d.dim0) * d.dim1);
  std::mt19937 azar(1312);
  for (auto& v : imagen) v = static_cast<uint16_t>(1 + azar() % 4000);
  for (int k = 0; k < 40; ++k) imagen[azar() % imagen.size()] = 0;
  for (int i = 100; i < 120; ++i)
    for (int j = 70; j < 75; ++j) imagen[static_cast<std::size_t>(i) * d.dim1 + j] = 0;
  // A zero in every column, three rows apart so that no window sees two:
  // wherever a row's blocks meet, some zero lies just past one and is seen
  // by a single window of it.
  for (int j = 0; j < d.dim1; ++j) imagen[static_cast<std::size_t>(20 + 3 * j) * d.dim1 + j] = 0;
  for (int opcion : {1, 2}) ASSERT_TRUE(comoLaPlana(imagen.data(), d, 4, opcion, 2000)) << "option " << opcion;
}

// The kinds of window each take a path of their own: none positive (the air
// around a body), some positive (the edge of a zero region), full, flat; small
// differences, which the single-precision exponential vouches for, large
// ones, left to the double-precision one, and those whose conduction
// rounds to a subnormal float or to 0 (a small kappa). Every scene must
// give the plain reading's floats, NaN where it gives NaN.
TEST_P(DifusionRapida, GivesThePlainReadingsFloatsOnEveryKindOfScene) {
  const Dimensiones d{150, 171};
  const std::size_t n = static_cast<std::size_t>(d.dim0) * d.dim1;
  std::mt19937 azar(2718);
  const auto ruido = [&](int desde, int hasta) {
    std::vector<uint16_t> v(n);
    for (auto& m : v) m = static_cast<uint16_t>(desde + azar() % (hasta - desde + 1));
    return v;
  };
  const auto conCeros = [&](std::vector<uint16_t> v, auto esCero) {
    for (int i = 0; i < d.dim0; ++i)
      for (int j = 0; j < d.dim1; ++j)
        if (esCero(i, j)) v[static_cast<std::size_t>(i) * d.dim1 + j] = 0;
    return v;
  };
  struct Escena {
    const char* nombre;
    std::vector<uint16_t> muestras;
  };
  const Escena escenas[] = {
      {"all zero", std::vector<uint16_t>(n, 0)},
      {"left half zero", conCeros(ruido(1, 4000), [](int, int j) { return j < 85; })},
      {"zero squares", conCeros(ruido(1, 4000), [](int i, int j) { return (i / 9 + j / 13) % 3 == 0; })},
      {"zero outside a disc",
       conCeros(ruido(500, 1500), [](int i, int j) { return (i - 75) * (i - 75) + (j - 85) * (j - 85) > 60 * 60; })},
      {"high contrast", [&] {
         std::vector<uint16_t> v(n);
         for (auto& m : v) m = azar() % 2 ? 20000 : 100;
         return v;
       }()},
      {"uniform", std::vector<uint16_t>(n, 1000)},
      {"flat plateau in noise", [&] {
         std::vector<uint16_t> v = ruido(1, 4000);
         for (int i = 20; i < 130; ++i)
           for (int j = 10; j < 160; ++j) v[static_cast<std::size_t>(i) * d.dim1 + j] = 3000;
         return v;
       }()},
      {"random 16-bit", ruido(0, 65535)},
  };
  for (const Escena& e : escenas) {
    for (int opcion : {1, 2}) {
      for (int kappa : {2000, 30})
        ASSERT_TRUE(comoLaPlana(e.muestras.data(), d, 5, opcion, kappa))
            << e.nombre << ", option " << opcion << ", kappa " << kappa;
    }
  }
}

TEST_P(DifusionRapida, WritesTheSameLinesAsThePlainReading) {
  const Dimensiones d{4, 5};
  const std::vector<uint16_t> imagen(20, 100);
  std::string una, otra;
  {
    Captura c;
    difusionAnisotropica(estandar(), imagen.data(), d, 2, 1, 2000, 0.14, cocientes());
    una = c.texto();
  }
  {
    Captura c;
    difusionAnisotropicaReferencia(estandar(), imagen.data(), d, 2, 1, 2000, 0.14);
    otra = c.texto();
  }
  EXPECT_EQ(una, otra);
}

}  // namespace
