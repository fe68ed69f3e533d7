/*
 * Tests the pointer helpers from puntero.h directly on QImage pictures and strings, with no
 * window. It covers the bounds check for a pixel, the read-out texts, and the crosshair, point
 * mark and region box drawn onto a picture. It also covers the size of the circle cursor and
 * PuntosManuales, which collects clicked points up to a cap, writes them out and turns them into
 * an edge. Drawings are made on a plain grey picture, and mapa turns the result into text rows so
 * a whole shape is compared at once.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <QImage>

#include "puntero.h"

namespace {

// Column 0 and row 0 are pixels too; the width and the height are outside.
TEST(Puntero, InsideFromZeroToBeforeTheSize) {
  EXPECT_TRUE(dentroDeImagen(0, 0, 4, 3));
  EXPECT_TRUE(dentroDeImagen(3, 2, 4, 3));
  EXPECT_TRUE(dentroDeImagen(0, 1, 4, 3));
  EXPECT_TRUE(dentroDeImagen(1, 0, 4, 3));
  EXPECT_FALSE(dentroDeImagen(4, 1, 4, 3));
  EXPECT_FALSE(dentroDeImagen(1, 3, 4, 3));
  EXPECT_FALSE(dentroDeImagen(-1, 1, 4, 3));
  // A 0 x 0 picture has no pixels, so even (1,1) is outside.
  EXPECT_FALSE(dentroDeImagen(1, 1, 0, 0));
}

TEST(Puntero, ReadOutTextsWithTheirBlanks) {
  // The slice index is zero-based and shown one-based, so index 2 reads Slice=3; with units
  // exactly "CT" the value is labelled HU.
  EXPECT_EQ(textoLectura(2, 10, 20, 1234, "CT").toStdString(),
            "Slice=3    x=10   y=20          HU=1234");
  EXPECT_EQ(textoLectura(2, 10, 20, 1234, "MR").toStdString(),
            "Slice=3    x=10   y=20          Gray Level=1234");
  // Only exactly "CT" reads in Hounsfield units; the value is shown as the
  // window reads it, never rescaled.
  EXPECT_EQ(textoLectura(0, 1, 1, 65535, "ct").toStdString(),
            "Slice=1    x=1   y=1          Gray Level=65535");
  // A trailing blank is enough to lose HU, and 64536 is printed as given rather than read as a
  // signed value.
  EXPECT_EQ(textoLectura(0, 1, 1, 64536, "CT ").toStdString(),
            "Slice=1    x=1   y=1          Gray Level=64536");
  EXPECT_EQ(textoLectura(0, 1, 1, 0, "").toStdString(), "Slice=1    x=1   y=1          Gray Level=0");
  // The value is printed as passed, so a negative HU needs the caller to have already read the
  // sample as signed.
  EXPECT_EQ(textoLectura(0, 0, 0, -1000, "CT").toStdString(), "Slice=1    x=0   y=0          HU=-1000");
  EXPECT_EQ(textoRadio(9, 4, 5).toStdString(), "Radio=9    x=4   y=5");
}

// Grey (7,7,7) is neither the red nor the blue the drawing functions use, so any coloured pixel
// found later was painted by them.
QImage gris(int ancho, int alto) {
  QImage im(ancho, alto, QImage::Format_RGB32);
  im.fill(qRgb(7, 7, 7));
  return im;
}

// The picture as text, 'R' for opaque red and '.' for anything else.
std::string mapa(const QImage& im) {
  std::string s;
  for (int y = 0; y < im.height(); ++y) {
    // The comparison includes alpha 255, so a red that is not fully opaque counts as '.'.
    for (int x = 0; x < im.width(); ++x) s += im.pixel(x, y) == qRgba(255, 0, 0, 255) ? 'R' : '.';
    s += '\n';
  }
  return s;
}

TEST(Puntero, CrosshairColoursOneRowAndOneColumn) {
  QImage im = gris(5, 4);
  // Column 1 and row 2 are painted over the full height and width and meet at (1,2).
  dibujaCruz(im, 1, 2);
  EXPECT_EQ(mapa(im),
            ".R...\n"
            ".R...\n"
            "RRRRR\n"
            ".R...\n");
}

TEST(Puntero, MarkIsFourByFourAndClippedAtTheBorder) {
  QImage im = gris(6, 5);
  // A mark at (3,2) covers columns 1 to 4 and rows 0 to 3, that is x-2..x+1 and y-2..y+1, so the
  // point sits in the square's lower-right quarter.
  dibujaMarca(im, 3, 2);
  EXPECT_EQ(mapa(im),
            ".RRRR.\n"
            ".RRRR.\n"
            ".RRRR.\n"
            ".RRRR.\n"
            "......\n");
  QImage esquina = gris(4, 3);
  // At (1,1) the square would start at -1; it is clipped to columns 0 to 2 and rows 0 to 2.
  dibujaMarca(esquina, 1, 1);
  EXPECT_EQ(mapa(esquina),
            "RRR.\n"
            "RRR.\n"
            "RRR.\n");
  QImage lejos = gris(3, 3);
  // A mark wholly off the picture is clipped away and leaves every pixel as it was.
  dibujaMarca(lejos, 40, -40);
  EXPECT_EQ(mapa(lejos), "...\n...\n...\n");
}

TEST(Puntero, RectangleOutlineIsBlue) {
  QImage im = gris(6, 6);
  // Corners come as (4,4) then (1,1); the outline still spans 1 to 4 on both axes.
  dibujaRectangulo(im, 4, 4, 1, 1);  // corners in either order
  EXPECT_EQ(im.pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(im.pixel(4, 4), qRgb(0, 0, 255));
  EXPECT_EQ(im.pixel(1, 3), qRgb(0, 0, 255));
  // (2,2) lies inside the outline and keeps the background; (0,0) and (5,5) lie just outside it.
  EXPECT_EQ(im.pixel(2, 2), qRgb(7, 7, 7));  // inside stays
  EXPECT_EQ(im.pixel(0, 0), qRgb(7, 7, 7));
  EXPECT_EQ(im.pixel(5, 5), qRgb(7, 7, 7));
}

TEST(Puntero, CircleCursorSideIsTruncatedAndCapped) {
  EXPECT_EQ(ladoCursorCirculo(1.0, 8), 8);
  // The side is the scale times the given size, truncated: 1.25 x 9 = 11.25 gives 11.
  EXPECT_EQ(ladoCursorCirculo(1.25, 9), 11);  // 11.25
  EXPECT_EQ(ladoCursorCirculo(30.0, 500), kLadoMaximoCursor);
  // 0.00333 x 8 is about 0.027, which truncates to 0; a negative scale also gives 0.
  EXPECT_EQ(ladoCursorCirculo(0.00333, 8), 0);
  EXPECT_EQ(ladoCursorCirculo(1e300, 500), kLadoMaximoCursor);
  EXPECT_EQ(ladoCursorCirculo(-2.0, 8), 0);
}

TEST(PuntosManualesTest, KeepsTwentyFivePointsAndIgnoresTheRest) {
  PuntosManuales p;
  // Each of the first kMaximo calls stores the point (i, 2i, 3) and reports true.
  for (int i = 0; i < PuntosManuales::kMaximo; ++i) EXPECT_TRUE(p.anade(i, 2 * i, 3));
  // Once full, anade reports false and the count stays at 25, so the extra point is dropped rather
  // than replacing an earlier one.
  EXPECT_FALSE(p.anade(999, 999, 9));
  EXPECT_EQ(p.cuantos(), 25);
  EXPECT_EQ(p.punto(24).x, 24);
  EXPECT_EQ(p.punto(24).y, 48);
  // borde builds the edge from the stored points in order; maxY is the largest y, 2 x 24 = 48.
  const auto borde = p.borde();
  ASSERT_EQ(borde->numPuntos(), 25);
  ASSERT_EQ(borde->puntos().size(), 25u);
  EXPECT_EQ(borde->puntos().back().x, 24);
  EXPECT_EQ(borde->maxY(), 48);

  // vacia empties the list, so the next point is stored again at index 0.
  p.vacia();
  EXPECT_EQ(p.cuantos(), 0);
  EXPECT_TRUE(p.anade(5, 6, 7));
  EXPECT_EQ(p.punto(0).z, 7);
}

TEST(PuntosManualesTest, HandOverLinesAndEdgeInClickOrder) {
  PuntosManuales p;
  p.anade(10, 20, 0);
  p.anade(3, 4, 2);
  std::ostringstream salida;
  p.escribe(salida);
  // The header counts two numbers per point, so 2 points give N PUNTOS: 4; each point then follows
  // as a Z line and a coordinates line, in click order.
  EXPECT_EQ(salida.str(),
            "N PUNTOS: 4\n"
            "COORDENADA Z   0\n"
            "Coordenadas set  10    20   0\n"
            "COORDENADA Z   2\n"
            "Coordenadas set  3    4   2\n");
  const auto borde = p.borde();
  ASSERT_EQ(borde->numPuntos(), 2);
  EXPECT_EQ(borde->puntos()[0].x, 10);
  EXPECT_EQ(borde->puntos()[0].y, 20);
  EXPECT_EQ(borde->puntos()[1].z, 2);

  std::ostringstream vacia;
  // An empty list still writes the header, with a count of 0.
  PuntosManuales().escribe(vacia);
  EXPECT_EQ(vacia.str(), "N PUNTOS: 0\n");
}

}  // namespace
