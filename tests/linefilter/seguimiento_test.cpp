#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "carpeta_temporal.h"
#include "ejecucion.h"

namespace {

// A slice with something for every stage to do: bars at four angles, two
// of them crossing so that a region holds several segments to prune, over
// a dim textured ground.
struct Escena {
  static constexpr int kLado = 160;
  Escena() : dims{kLado, kLado}, muestras(kLado * kLado) {
    for (int x = 0; x < kLado; ++x)
      for (int y = 0; y < kLado; ++y) en(x, y) = static_cast<uint16_t>(200 + (x * 37 + y * 91) % 120);
    for (int t = 10; t < 150; ++t)
      for (int g = 0; g < 4; ++g) {
        en(t, 30 + g) = 3000;   // across
        en(40 + g, t) = 3000;   // down, crossing the first
        if (t < 120) en(t + g, t) = 3000;  // diagonal
      }
    for (int t = 0; t < 60; ++t)
      for (int g = 0; g < 3; ++g) en(130 + g, 40 + t) = 3000;
  }
  uint16_t& en(int x, int y) { return muestras[static_cast<std::size_t>(x) * kLado + y]; }
  Dimensiones dims;
  std::vector<uint16_t> muestras;
};

MapaParametros todasLasEtapas() {
  return {{"nAng", "64"}, {"lLine", "75"}, {"lMinLine", "20"}, {"speed", "2"},     {"minSize", "50"},
          {"maxSize", "100000"}, {"nBins", "10"}, {"tipoOutput", "n"}, {"nIts", "5"}, {"s", "1"},
          {"w", "2"},     {"th", "150"},  {"dl", ""}};
}

struct Aviso {
  std::string etapa;
  int hecho = 0, total = 0;
};

// What one run gives: its lines, its samples and extents, the result folder's
// files, and what it told its follower.
struct Resultado {
  std::string lineas;
  std::vector<uint16_t> muestras;
  Dimensiones dims{};
  std::map<std::string, std::string> ficheros;
  std::vector<Aviso> avisos;
  bool detenida = false;
};

// One run in `carpeta`; with `pararEn`, the follower asks the run to stop
// when that stage reports that many steps done (a negative count: all of
// them).
Resultado ejecuta(const std::filesystem::path& carpeta, bool seguida, const char* pararEn = nullptr,
                  int pasoParada = 0) {
  Escena e;
  Resultado r;
  std::ostringstream lineas, avisos;
  Seguimiento seguimiento;
  seguimiento.avisa = [&](const char* etapa, int hecho, int total) {
    r.avisos.push_back({etapa, hecho, total});
    if (pararEn && std::string(etapa) == pararEn && (pasoParada < 0 ? hecho == total : hecho >= pasoParada))
      seguimiento.parar = true;
  };
  try {
    ejecutaPipeline(Registro{lineas, avisos, nullptr, seguida ? &seguimiento : nullptr}, e.muestras.data(),
                    &e.dims, todasLasEtapas(), carpeta.string());
  } catch (const RunDetenida&) {
    r.detenida = true;
  }
  r.lineas = lineas.str();
  r.muestras = e.muestras;
  r.dims = e.dims;
  r.ficheros = ficherosDe(carpeta);
  return r;
}

const std::vector<std::string> kEtapas = {kEtapaSuavizado, kEtapaGradiente, kEtapaEstiramiento, kEtapaUmbral,
                                          kEtapaEtiquetado, kEtapaBusqueda,  kEtapaPoda};

std::vector<std::string> etapasDe(const std::vector<Aviso>& avisos) {
  std::vector<std::string> r;
  for (const Aviso& a : avisos)
    if (r.empty() || r.back() != a.etapa) r.push_back(a.etapa);
  return r;
}

}  // namespace

// Followed or not, a run gives the same lines, samples and files; the
// follower hears every stage once, in order, each counted stage up to its
// total.
TEST(Seguimiento, AFollowedRunIsTheSameRunToldStageByStage) {
  CarpetaTemporal carpeta;
  const Resultado solo = ejecuta(carpeta.ruta() / "solo", false);
  const Resultado seguida = ejecuta(carpeta.ruta() / "seguida", true);
  ASSERT_FALSE(seguida.detenida);
  EXPECT_EQ(seguida.lineas, solo.lineas);
  EXPECT_EQ(seguida.muestras, solo.muestras);
  EXPECT_EQ(seguida.dims.dim0, solo.dims.dim0);
  EXPECT_EQ(seguida.dims.dim1, solo.dims.dim1);
  EXPECT_EQ(seguida.ficheros, solo.ficheros);
  EXPECT_EQ(seguida.ficheros.size(), 4u);
  EXPECT_NE(seguida.muestras, Escena().muestras);

  EXPECT_EQ(etapasDe(seguida.avisos), kEtapas);
  std::map<std::string, Aviso> ultimo;
  for (const Aviso& a : seguida.avisos) {
    EXPECT_LE(a.hecho, a.total == 0 ? 0 : a.total) << a.etapa;
    ultimo[a.etapa] = a;
  }
  EXPECT_EQ(ultimo[kEtapaSuavizado].hecho, 5);
  EXPECT_EQ(ultimo[kEtapaSuavizado].total, 5);
  for (const char* contada : {kEtapaBusqueda, kEtapaPoda}) {
    EXPECT_GT(ultimo[contada].total, 1) << contada;
    EXPECT_EQ(ultimo[contada].hecho, ultimo[contada].total) << contada;
  }
}

// A stop asked at any point ends the run at its next check: no later stage
// starts, the caller's samples and extents are as they were, and the
// result folder keeps the files of an earlier run byte for byte.
TEST(Seguimiento, AStoppedRunLeavesSamplesAndResultFilesAsTheyWere) {
  struct Caso {
    const char* etapa;
    int paso;
  };
  const Caso casos[] = {
      {kEtapaSuavizado, 0}, {kEtapaSuavizado, 3}, {kEtapaGradiente, 0}, {kEtapaEstiramiento, 0},
      {kEtapaUmbral, 0},    {kEtapaEtiquetado, 0}, {kEtapaBusqueda, 1},  {kEtapaPoda, 0},
      {kEtapaPoda, 2},      {kEtapaPoda, -1},
  };
  CarpetaTemporal carpeta;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.etapa) + " " + std::to_string(c.paso));
    const std::filesystem::path datos = carpeta.ruta() / "data";
    std::filesystem::remove_all(datos);
    std::filesystem::create_directories(datos);
    for (const char* f : {"dataLen.dat", "dataAng.dat", "histoLen.dat", "histoAng.dat"})
      std::ofstream(datos / f) << "an earlier run's " << f << '\n';
    const auto antes = ficherosDe(datos);

    const Resultado r = ejecuta(datos, true, c.etapa, c.paso);
    ASSERT_TRUE(r.detenida);
    EXPECT_EQ(r.muestras, Escena().muestras);
    EXPECT_EQ(r.dims.dim0, Escena::kLado);
    EXPECT_EQ(r.ficheros, antes);
    EXPECT_THAT(r.lineas, testing::Not(testing::HasSubstr("Painting SL")));
    const std::vector<std::string> vistas = etapasDe(r.avisos);
    ASSERT_FALSE(vistas.empty());
    EXPECT_EQ(vistas.back(), c.etapa);
  }
}

// A stop asked before the run starts stops it before its first stage.
TEST(Seguimiento, AStopAskedBeforehandStopsTheRunBeforeAnyStage) {
  Escena e;
  std::ostringstream lineas, avisos;
  Seguimiento seguimiento;
  int avisados = 0;
  seguimiento.avisa = [&](const char*, int, int) { ++avisados; };
  seguimiento.parar = true;
  CarpetaTemporal carpeta;
  EXPECT_THROW(ejecutaPipeline(Registro{lineas, avisos, nullptr, &seguimiento}, e.muestras.data(), &e.dims,
                               todasLasEtapas(), carpeta.en("data")),
               RunDetenida);
  EXPECT_EQ(avisados, 0);
  EXPECT_EQ(e.muestras, Escena().muestras);
  EXPECT_FALSE(std::filesystem::exists(carpeta.en("data")));
}

TEST(Seguimiento, ProgressTextNamesTheStageAndWhatItCounts) {
  struct Caso {
    const char* etapa;
    int hecho, total;
    const char* texto;
  };
  const Caso casos[] = {
      {kEtapaSuavizado, 3, 25, "Smoothing: iteration 3 of 25"},
      {kEtapaBusqueda, 12, 300, "Searching for segments: region 12 of 300"},
      {kEtapaPoda, 4, 10, "Pruning segments: step 4 of 10"},
      {kEtapaGradiente, 0, 0, "Gradient"},
  };
  for (const Caso& c : casos) EXPECT_EQ(textoAvance(c.etapa, c.hecho, c.total), c.texto);
}
