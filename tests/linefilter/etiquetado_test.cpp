#include "etiquetado.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "captura.h"

namespace {

// A grid drawn as text, one string per row: '#' is 255, '.' is 0, a digit d
// is the value d.
struct Rejilla {
  Dimensiones dims;
  std::vector<uint16_t> muestras;
};

Rejilla dibuja(const std::vector<std::string>& filas) {
  Rejilla r;
  r.dims = {static_cast<int>(filas.size()), static_cast<int>(filas[0].size())};
  for (const std::string& f : filas)
    for (char c : f) r.muestras.push_back(c == '#' ? 255 : c == '.' ? 0 : uint16_t(c - '0'));
  return r;
}

// Labels drawn as text: 'a' is 256, 'b' 257, ...; '.' is 0, a digit its value.
std::vector<uint16_t> etiquetas(const std::vector<std::string>& filas) {
  std::vector<uint16_t> v;
  for (const std::string& f : filas)
    for (char c : f) v.push_back(c == '.' ? 0 : (c >= 'a' ? uint16_t(256 + (c - 'a')) : uint16_t(c - '0')));
  return v;
}

struct CasoConexion {
  const char* nombre;
  std::vector<std::string> entrada;
  std::vector<std::string> salida;
  std::vector<int> tamanos;
};

TEST(EtiquetaRegiones, LabelsEightConnectedRegionsInStorageOrder) {
  const CasoConexion casos[] = {
      {"all zero", {"....", "...."}, {"....", "...."}, {}},
      {"diagonal neighbours join", {"#...", ".#..", "...."}, {"a...", ".a..", "...."}, {1}},
      {"anti-diagonal neighbours join", {"..#.", ".#..", "...."}, {"..a.", ".a..", "...."}, {1}},
      {"another value separates", {"#5#.", "....", "...."}, {"a5b.", "....", "...."}, {0, 0}},
      {"last column does not wrap into the next row", {"...#", "#...", "...."}, {"...a", "b...", "...."}, {0, 0}},
      {"seed is the first sample in storage order", {".##.", "#..#", ".##."}, {".aa.", "a..a", ".aa."}, {5}},
      {"one isolated sample has size 0", {"....", ".#..", "...."}, {"....", ".a..", "...."}, {0}},
  };
  for (const CasoConexion& c : casos) {
    SCOPED_TRACE(c.nombre);
    Rejilla r = dibuja(c.entrada);
    Captura salida;
    const ListaRegiones lista = etiquetaRegiones(estandar(), r.muestras.data(), &r.dims, 255);
    EXPECT_EQ(r.muestras, etiquetas(c.salida));
    EXPECT_EQ(lista.numRegiones, static_cast<int>(c.tamanos.size()));
    EXPECT_EQ(lista.tamanos, c.tamanos);
    std::vector<int> esperadas;
    for (std::size_t k = 0; k < c.tamanos.size(); ++k) esperadas.push_back(256 + int(k));
    EXPECT_EQ(lista.etiquetas, esperadas);
    EXPECT_EQ(salida.texto(), "");
    EXPECT_EQ(std::count(r.muestras.begin(), r.muestras.end(), 255), 0);
  }
}

TEST(EtiquetaRegiones, LabelsStartAboveTheValue) {
  Rejilla r = dibuja({"7..7", "...."});
  const ListaRegiones lista = etiquetaRegiones(estandar(), r.muestras.data(), &r.dims, 7);
  EXPECT_EQ(lista.etiquetas, (std::vector<int>{8, 9}));
  EXPECT_EQ(r.muestras, (std::vector<uint16_t>{8, 0, 0, 9, 0, 0, 0, 0}));
}

// Growth that reaches row R-2, column C-2 stops there: the still unmarked
// part of the bar becomes a region of its own with the next label.
TEST(EtiquetaRegiones, GrowthStopsAfterTheNextToLastCorner) {
  Rejilla r = dibuja({"........",
                      "......#.",
                      "#######.",
                      "........"});
  Captura salida;
  const ListaRegiones lista = etiquetaRegiones(estandar(), r.muestras.data(), &r.dims, 255);
  EXPECT_EQ(salida.texto(), "entro lim\n");
  EXPECT_EQ(lista.etiquetas, (std::vector<int>{256, 257}));
  EXPECT_EQ(lista.tamanos, (std::vector<int>{3, 3}));
  EXPECT_EQ(r.muestras, etiquetas({"........",
                                   "......a.",
                                   "bbbbaaa.",
                                   "........"}));
}

TEST(CreceRegion, CountsTheSamplesBesidesTheSeed) {
  Rejilla r = dibuja({"###.", "#...", "...#"});
  const int tamano = creceRegion(estandar(), r.muestras.data(), &r.dims, 0, 0, 300, 255);
  EXPECT_EQ(tamano, 3);
  EXPECT_EQ(r.muestras, (std::vector<uint16_t>{300, 300, 300, 0, 300, 0, 0, 0, 0, 0, 0, 255}));
}

// The growth as first written: a queue of (row, column) pairs and the
// clipped window everywhere.
int creceRegionPlano(std::vector<uint16_t>& m, int filas, int columnas, int fila, int columna, int etiqueta,
                     int valor, std::string& salida) {
  const auto en = [&](int r, int c) -> uint16_t& { return m[static_cast<std::size_t>(r) * columnas + c]; };
  en(fila, columna) = static_cast<uint16_t>(etiqueta);
  int tamano = 0;
  std::deque<std::pair<int, int>> cola;
  std::pair<int, int> actual{fila, columna};
  for (;;) {
    const auto [r, c] = actual;
    for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, filas - 1); ++rr)
      for (int cc = std::max(c - 1, 0); cc <= std::min(c + 1, columnas - 1); ++cc)
        if (en(rr, cc) == valor) {
          en(rr, cc) = static_cast<uint16_t>(etiqueta);
          cola.emplace_back(rr, cc);
          ++tamano;
        }
    if (r == filas - 2 && c == columnas - 2) {
      salida += "entro lim\n";
      break;
    }
    if (cola.empty()) break;
    actual = cola.front();
    cola.pop_front();
  }
  return tamano;
}

// Random slices of odd shapes, sparse to nearly full, so that regions of
// every form meet the edges and the next-to-last corner (where the growth
// is cut, and what it has not reached yet depends on the order it went in):
// the same labels, sizes and lines as the plain growth.
TEST(EtiquetaRegiones, GrowsAsThePlainQueueOnRandomSlices) {
  std::mt19937 azar(7);
  // The last is large enough for a region's queue to drop what it has processed.
  const std::pair<int, int> formas[] = {{1, 1},   {1, 40},  {40, 1},  {2, 2},   {3, 3},
                                        {7, 13},  {31, 17}, {64, 61}, {101, 3}, {150, 173}};
  for (const auto& [filas, columnas] : formas)
    for (const int porMil : {200, 450, 600, 900})
      for (int repeticion = 0; repeticion < 6; ++repeticion) {
        std::vector<uint16_t> v(static_cast<std::size_t>(filas) * columnas);
        for (uint16_t& m : v) m = static_cast<int>(azar() % 1000) < porMil ? 255 : static_cast<uint16_t>(azar() % 3);
        // Every other time, a column down to that corner and the row across
        // it, so that a growth from the top reaches the corner early.
        if (repeticion % 2 == 1 && filas >= 2 && columnas >= 2) {
          for (int f = 0; f <= filas - 2; ++f) v[static_cast<std::size_t>(f) * columnas + columnas - 2] = 255;
          for (int c = 0; c < columnas; ++c) v[static_cast<std::size_t>(filas - 2) * columnas + c] = 255;
        }
        std::vector<uint16_t> esperado = v;
        std::string salidaEsperada;
        std::vector<int> tamanos;
        int etiqueta = 256;
        for (std::size_t i = 0; i < esperado.size(); ++i)
          if (esperado[i] == 255)
            tamanos.push_back(creceRegionPlano(esperado, filas, columnas, static_cast<int>(i) / columnas,
                                               static_cast<int>(i) % columnas, etiqueta++, 255, salidaEsperada));
        Dimensiones dims{filas, columnas};
        Captura salida;
        const ListaRegiones lista = etiquetaRegiones(estandar(), v.data(), &dims, 255);
        const std::string caso = std::to_string(filas) + "x" + std::to_string(columnas) + " at " +
                                 std::to_string(porMil) + " per thousand";
        ASSERT_EQ(v, esperado) << caso;
        ASSERT_EQ(lista.tamanos, tamanos) << caso;
        ASSERT_EQ(salida.texto(), salidaEsperada) << caso;
      }
}

// 65536 isolated samples need more labels than 16 bits hold above 255: the
// store's last label is 65535, and the rest stay as they were.
TEST(EtiquetaRegiones, StopsWhenTheLabelStoreIsFull) {
  Dimensiones dims{512, 512};
  std::vector<uint16_t> img(512 * 512, 0);
  for (int f = 0; f < 512; f += 2)
    for (int c = 0; c < 512; c += 2) img[f * 512 + c] = 255;
  Captura salida;
  Captura error(std::cerr);
  const ListaRegiones lista = etiquetaRegiones(estandar(), img.data(), &dims, 255);
  EXPECT_EQ(lista.numRegiones, 65280);
  EXPECT_EQ(lista.etiquetas.back(), 65535);
  EXPECT_EQ(std::count(img.begin(), img.end(), 255), 256);
  EXPECT_EQ(img[510 * 512 + 510], 255);
  EXPECT_THAT(error.texto(), testing::HasSubstr("no 16-bit label is left"));
}

TEST(FiltraTamano, KeepsSizesStrictlyBetweenTheBounds) {
  ListaRegiones lista;
  lista.numRegiones = 6;
  lista.etiquetas = {256, 257, 258, 259, 260, 261};
  // A region of 60 samples has size 59, one of 51 samples size 50.
  lista.tamanos = {59, 50, 51, 100000, 99999, 0};
  Captura salida;
  const ListaRegiones kept = filtraTamano(estandar(), lista, 100000, 50);
  EXPECT_EQ(kept.numRegiones, 3);
  EXPECT_EQ(kept.etiquetas, (std::vector<int>{256, 258, 260}));
  EXPECT_EQ(kept.tamanos, (std::vector<int>{59, 51, 99999}));
  EXPECT_EQ(salida.texto(), "N lista= 3\n");
}

TEST(FiltraTamano, EmptyListReportsZero) {
  Captura salida;
  const ListaRegiones kept = filtraTamano(estandar(), ListaRegiones{}, 100000, 50);
  EXPECT_EQ(kept.numRegiones, 0);
  EXPECT_EQ(salida.texto(), "N lista= 0\n");
}

// A region drawn with 60 samples passes the default bounds; with 51 it does not.
TEST(FiltraTamano, RegionSamplesVersusSize) {
  for (const auto& [muestras, pasa] : {std::pair{60, true}, std::pair{51, false}}) {
    Dimensiones dims{3, 100};
    std::vector<uint16_t> img(300, 0);
    for (int c = 0; c < muestras; ++c) img[100 + c] = 255;
    Captura salida;
    const ListaRegiones kept =
        filtraTamano(estandar(), etiquetaRegiones(estandar(), img.data(), &dims, 255), 100000, 50);
    EXPECT_EQ(kept.numRegiones, pasa ? 1 : 0) << muestras;
  }
}

}  // namespace
