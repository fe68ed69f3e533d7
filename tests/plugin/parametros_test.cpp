/*
 * Checks how construyeMapa turns the viewer's attributes, a seed position and the dialog values
 * into the string map the detector reads, and how ejecutaPipeline reacts to extents it cannot
 * count and to numbers it cannot parse. kPorDefecto is the map an untouched dialog is expected to
 * give, and most cases copy it and change only the keys they test. The pipeline cases require a
 * stopped run to throw and to leave the caller's samples and extents exactly as they were.
 */
#include <iostream>
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "ejecucion.h"
#include "parametros.h"

namespace {

// Sixteen keys in all. Five of them (nIts, s, w, th, dl) belong to the four optional stages and
// vanish when their box is unchecked, which is why the counts below subtract from this size.
const MapaParametros kPorDefecto = {
    {"positionX", "0"}, {"positionY", "0"},     {"positionZ", "0"},   {"nAng", "128"},
    {"lLine", "75"},    {"lMinLine", "40"},     {"speed", "2"},       {"minSize", "50"},
    {"maxSize", "100000"}, {"nBins", "10"},     {"tipoOutput", "n"},  {"nIts", "25"},
    {"s", "1"},         {"w", "2"},             {"th", "150"},        {"dl", "t"},
};

TEST(MapaParametros, UntouchedDialogGivesTheDefaults) {
  EXPECT_EQ(construyeMapa({}, {}, ValoresDialogo{}), kPorDefecto);
}

TEST(MapaParametros, AttributesAndPositionComeFirst) {
  const MapaParametros atributos = {{"PixelDimx", "0.5"}, {"modality", "CT"}};
  MapaParametros esperado = kPorDefecto;
  // std::map::insert never overwrites, and these attribute names clash with no default key, so
  // both simply end up in the map.
  esperado.insert(atributos.begin(), atributos.end());
  esperado["positionX"] = "-3";
  esperado["positionY"] = "12";
  // The largest 32-bit int, to show the seed position is written out in full with no wrap or
  // rounding.
  esperado["positionZ"] = "2147483647";
  EXPECT_EQ(construyeMapa(atributos, PosicionSemilla{-3, 12, 2147483647}, ValoresDialogo{}), esperado);
}

TEST(MapaParametros, UncheckedStagesLeaveTheirKeysOut) {
  ValoresDialogo v;
  v.suavizado = v.gradiente = v.umbralizacion = v.deteccion = false;
  const MapaParametros m = construyeMapa({}, {}, v);
  for (const char* clave : {"nIts", "s", "w", "th", "dl"}) EXPECT_EQ(m.count(clave), 0u) << clave;
  // Unchecking all four stages removes five keys: 16 - 5 = 11.
  EXPECT_EQ(m.size(), kPorDefecto.size() - 5);

  // Pairs a pointer to one ValoresDialogo flag with the keys that turning only that flag off must
  // remove.
  struct Caso {
    bool ValoresDialogo::*flag;
    std::vector<const char*> ausentes;
  };
  for (const Caso& c : {Caso{&ValoresDialogo::suavizado, {"nIts"}}, Caso{&ValoresDialogo::gradiente, {"s", "w"}},
                        Caso{&ValoresDialogo::umbralizacion, {"th"}}, Caso{&ValoresDialogo::deteccion, {"dl"}}}) {
    ValoresDialogo uno;
    // Turns off just the one stage; the other three keep their default value.
    uno.*(c.flag) = false;
    const MapaParametros mapa = construyeMapa({}, {}, uno);
    // For example, gradiente alone removes s and w, so 16 - 2 = 14 keys are left.
    EXPECT_EQ(mapa.size(), kPorDefecto.size() - c.ausentes.size());
    for (const char* clave : c.ausentes) EXPECT_EQ(mapa.count(clave), 0u) << clave;
  }
}

TEST(MapaParametros, StoredValuesAreWrittenAsPlainDecimals) {
  ValoresDialogo v;
  v.nAngulos = 1440;
  v.tamanoMaximo = 1000000;
  // Zero and a negative value must still come out as plain decimal text, not be dropped or
  // formatted differently.
  v.umbral = 0;
  v.sigma = -7;
  v.tipoSalida = 'c';
  const MapaParametros m = construyeMapa({}, {}, v);
  EXPECT_EQ(m.at("nAng"), "1440");
  EXPECT_EQ(m.at("maxSize"), "1000000");
  EXPECT_EQ(m.at("th"), "0");
  EXPECT_EQ(m.at("s"), "-7");
  EXPECT_EQ(m.at("tipoOutput"), "c");
}

// An attribute named like a parameter keeps its own value, and even switches
// on a stage whose box was unchecked.
TEST(MapaParametros, AttributeWinsOverTheDialog) {
  ValoresDialogo v;
  v.umbralizacion = false;
  // The seed is {1, 2, 3}. positionX comes from the attribute, so 9 wins over 1, while positionY
  // still comes from the seed.
  const MapaParametros m = construyeMapa({{"th", "abc"}, {"nAng", "7"}, {"positionX", "9"}}, {1, 2, 3}, v);
  EXPECT_EQ(m.at("th"), "abc");
  EXPECT_EQ(m.at("nAng"), "7");
  EXPECT_EQ(m.at("positionX"), "9");
  EXPECT_EQ(m.at("positionY"), "2");
}

TEST(MapaParametros, FirstEntryOfAKeyIsKept) {
  // The overload taking EntradasParametros sees the key twice; like std::map insertion, the first
  // value stays.
  const MapaParametros m = construyeMapa({}, {}, EntradasParametros{{"nAng", "1"}, {"nAng", "2"}});
  EXPECT_EQ(m.at("nAng"), "1");
}

TEST(EjecutaPipeline, RefusesExtentsItCannotCount) {
  std::vector<uint16_t> muestras(4, 7);
  // A negative width or height, and 65536 x 65536, whose sample count of 4294967296 does not fit
  // in 32 bits, must all be refused before any sample is touched.
  for (Dimensiones d : {Dimensiones{-1, 4}, Dimensiones{4, -1}, Dimensiones{65536, 65536}}) {
    const Dimensiones antes = d;
    EXPECT_THROW(ejecutaPipeline(Registro{std::cout, std::cerr}, muestras.data(), &d, kPorDefecto, "./data"),
                 std::length_error);
    EXPECT_EQ(d.dim0, antes.dim0);
    EXPECT_EQ(d.dim1, antes.dim1);
  }
  // Only four samples exist, so this also shows the run never read or wrote past them.
  EXPECT_EQ(muestras, std::vector<uint16_t>(4, 7));
}

// Running out of memory is said in words; any other stop in its own.
TEST(EjecutaPipeline, StopReasonsSayWhatStoppedTheRun) {
  // bad_alloc gets a sentence of its own; every other exception passes its what() text through
  // unchanged.
  EXPECT_EQ(motivoDeParada(std::bad_alloc()), "not enough memory for this slice with these parameters");
  EXPECT_EQ(motivoDeParada(std::invalid_argument("invalid stoi argument")), "invalid stoi argument");
  EXPECT_EQ(motivoDeParada(std::length_error("the slice has negative extents")), "the slice has negative extents");
}

// A bad number stops the run before anything is written back, wherever in
// the run it is read.
TEST(EjecutaPipeline, StoppedRunLeavesSamplesAndExtents) {
  // These keys are read at different points of the run, yet each must stop it before any sample is
  // written back.
  for (const char* clave : {"nAng", "th", "nIts", "s"}) {
    MapaParametros m = kPorDefecto;
    m[clave] = "abc";
    std::vector<uint16_t> muestras = {10, 200, 3000, 40000, 5, 60, 700, 8000, 90, 1000, 11, 120};
    const std::vector<uint16_t> antes = muestras;
    Dimensiones d{3, 4};
    try {
      ejecutaPipeline(Registro{std::cout, std::cerr}, muestras.data(), &d, m, "./data-no-escrita");
      // Reached only if no exception was thrown.
      ADD_FAILURE() << clave << " = abc did not stop the run";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "invalid stoi argument");
    }
    EXPECT_EQ(muestras, antes) << clave;
    EXPECT_TRUE(d.dim0 == 3 && d.dim1 == 4) << clave;
  }
}

}  // namespace
