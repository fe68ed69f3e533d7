/*
 * Tests escalarA16Bits and invertir16Bits on volumes whose slices hold double, signed 16-bit or
 * unsigned 16-bit samples. Small helpers supply the four size attributes both conversions read,
 * copy a slice's samples into a vector, and build double slices with chosen limits. The scaling
 * tests check several things: each slice is stretched from its own declared limits onto 0..65535;
 * the result is unsigned 16-bit slices with limits 0 and 65535 and the source geometry and
 * attributes; and the source volume is left as it was. The inversion test checks that limits are
 * kept, and a last test removes each attribute to see which conversion throws std::out_of_range.
 */
#include "conversion.h"

#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ficheros_prueba.h"

using ::testing::ElementsAre;

namespace {

// The four attributes both conversions look up; FaltaUnaClave removes each one in turn.
AttributeMap tamanos() {
  AttributeMap a;
  a.set("PixelDimx", "0.5");
  a.set("PixelDimy", "0.25");
  a.set("PixelDimz", "2");
  a.set("ST", "1");
  return a;
}

// Copies a slice's samples out so gmock matchers can compare them as a plain vector.
template <class T>
std::vector<T> de(const Muestras<T>& m) {
  return std::vector<T>(m.begin(), m.end());
}

// The slice owns a copy of v and declares lo and hi as its limits; the scaling works from these,
// not from the samples themselves, as the out-of-range test shows.
std::unique_ptr<CorteDouble> dobles(std::vector<double> v, double lo, double hi, Geometria g) {
  auto d = std::make_unique<double[]>(v.size());
  std::copy(v.begin(), v.end(), d.get());
  return std::make_unique<CorteDouble>(std::move(d), lo, hi, std::move(g));
}

TEST(EscalarA16Bits, EstiraCadaCorteDesdeSusLimites) {
  Geometria g = nuevaGeometria(2, 2);
  CuboSinograma s(g, 2, 1, 2, tamanos());
  s.ponCorte(dobles({100.0, 200.0, 300.0, 250.0}, 100.0, 300.0, g), 0);
  // Equal limits 5..5 give a zero range, and every sample comes out 0 rather than dividing by
  // zero.
  s.ponCorte(dobles({5.0, 5.0, 5.0, 5.0}, 5.0, 5.0, g), 1);
  // Captures debug lines; the conversion must log the pixel sizes exactly once.
  RegistroDebug registro;
  auto v = escalarA16Bits(s, bitacoraEstandar());
  EXPECT_EQ(RegistroDebug::lineas(), QStringList{QString::fromUtf8("valores del tama\xc3\xb1o del pixel     0.5  0.25  2")});
  // 65535 / 200 rounded to single precision is 327.674988…, so the top of the
  // slice is 65534, not 65535.
  EXPECT_THAT(de(v->corte(0)->comoUShort()), ElementsAre(0, 32767, 65534, 49151));
  EXPECT_THAT(de(v->corte(1)->comoUShort()), ElementsAre(0, 0, 0, 0));
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(dynamic_cast<const CorteUnsignedShort*>(v->corte(i)), nullptr);
    EXPECT_EQ(v->corte(i)->minimo(), 0);
    EXPECT_EQ(v->corte(i)->maximo(), 65535);
    EXPECT_EQ(v->corte(i)->geometria(), g);
  }
  EXPECT_EQ(v->geometria(), g);
  EXPECT_EQ(v->numCortes(), 2);
  EXPECT_EQ(v->atributos().mapa(), s.atributos().mapa());
  // The source's third sample is still 300, so the scaling wrote a new volume instead of changing
  // s.
  EXPECT_EQ(dynamic_cast<const CorteDouble*>(s.corte(0))->datos()[2], 300.0);
}

TEST(EscalarA16Bits, LimitesCompletosPasanSinCambio) {
  Geometria g = nuevaGeometria(1, 4);
  Cubo c(g, 1, tamanos());
  auto d = std::make_unique<uint16_t[]>(4);
  const uint16_t valores[] = {0, 1, 40000, 65535};
  std::copy(valores, valores + 4, d.get());
  c.ponCorte(std::make_unique<CorteUnsignedShort>(std::move(d), 0, 65535, g), 0);
  // Limits 0 and 65535 make the scale 65535 / 65535 = 1, so each sample passes unchanged.
  EXPECT_THAT(de(escalarA16Bits(c, bitacoraEstandar())->corte(0)->comoUShort()), ElementsAre(0, 1, 40000, 65535));
}

TEST(EscalarA16Bits, CorteShortUsaSusLimitesConSigno) {
  Geometria g = nuevaGeometria(1, 3);
  Cubo c(g, 1, tamanos());
  auto d = std::make_unique<int16_t[]>(3);
  d[0] = -1000;
  d[1] = 0;
  d[2] = 1000;
  c.ponCorte(std::make_unique<CorteShort>(std::move(d), -1000, 1000, g), 0);
  // The range is 1000 - (-1000) = 2000, and each sample is measured from -1000; the expected
  // values rebuild the same single-precision scale so that truncation matches.
  const float escala = float(65535.0 / 2000.0);
  EXPECT_THAT(de(escalarA16Bits(c, bitacoraEstandar())->corte(0)->comoUShort()),
              ElementsAre(0, uint16_t(1000.0 * double(escala)), uint16_t(2000.0 * double(escala))));
}

TEST(EscalarA16Bits, MuestrasFueraDeLosLimitesNoSonComportamientoIndefinido) {
  Geometria g = nuevaGeometria(1, 4);
  Cubo c(g, 1, tamanos());
  c.ponCorte(dobles({std::nan(""), 1e300, -1.0, 301.0}, 100.0, 300.0, g), 0);
  const auto m = de(escalarA16Bits(c, bitacoraEstandar())->corte(0)->comoUShort());
  // NaN and a value far above every limit both come out 0.
  EXPECT_EQ(m[0], 0);
  EXPECT_EQ(m[1], 0);
  // (-1 - 100) * 327.67499 truncates to -33095, whose low 16 bits are 32441.
  EXPECT_EQ(m[2], uint16_t(int32_t(-101.0 * double(float(65535.0 / 200.0)))));
  // 65862.6 wraps past 65535.
  EXPECT_EQ(m[3], uint16_t(int32_t(201.0 * double(float(65535.0 / 200.0)))));
}

TEST(Invertir16Bits, InvierteMuestrasYConservaLimites) {
  Geometria g = nuevaGeometria(1, 3);
  Cubo c(g, 1, tamanos());
  auto d = std::make_unique<uint16_t[]>(3);
  d[0] = 1000;
  d[1] = 0;
  d[2] = 65535;
  c.ponCorte(std::make_unique<CorteUnsignedShort>(std::move(d), 0, 1000, g), 0);
  auto v = invertir16Bits(c);
  // Each sample becomes 65535 minus itself whatever the slice's limits: 1000 gives 64535, 0 gives
  // 65535.
  EXPECT_THAT(de(v->corte(0)->comoUShort()), ElementsAre(64535, 65535, 0));
  EXPECT_EQ(v->corte(0)->minimo(), 0);
  EXPECT_EQ(v->corte(0)->maximo(), 1000);
  EXPECT_EQ(v->geometria(), g);
}

TEST(Conversiones, FaltaUnaClave) {
  for (const char* clave : {"PixelDimx", "PixelDimy", "PixelDimz", "ST"}) {
    SCOPED_TRACE(clave);
    AttributeMap a = tamanos();
    a.erase(clave);
    // A volume of no slices, so only the attribute lookup can fail.
    Cubo c(nuevaGeometria(1, 1), 0, a);
    // Only the three pixel sizes make escalarA16Bits throw, while invertir16Bits throws for all
    // four keys, ST included.
    if (std::string(clave) != "ST") {
      EXPECT_THROW(escalarA16Bits(c, bitacoraEstandar()), std::out_of_range);
    }
    EXPECT_THROW(invertir16Bits(c), std::out_of_range);
  }
}

}  // namespace
