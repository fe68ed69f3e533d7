/*
 * Checks the detection summary and the CSV export: resumeDeteccion reduces segments to a count, a
 * mean and a median of their lengths, and textoCsv writes one header line followed by one line per
 * segment.
 */
#include "resultados.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sets only the length; the other fields keep their defaults, which the CSV test expects to print
// as 0.
DetectedSegment conLongitud(double l) {
  DetectedSegment s;
  s.length = l;
  return s;
}

}  // namespace

TEST(ResumenDeteccion, CountMeanAndMedian) {
  struct Caso {
    std::vector<double> longitudes;
    int cuenta;
    double media, mediana;
  };
  // With an even count the median is the mean of the two middle sorted lengths: 10, 20, 40, 100
  // gives (20 + 40) / 2 = 30, while the mean is 170 / 4 = 42.5.
  const Caso casos[] = {
      {{}, 0, 0, 0},
      {{42}, 1, 42, 42},
      {{50, 10, 30}, 3, 30, 30},
      {{40, 10, 100, 20}, 4, 42.5, 30},
  };
  for (const Caso& c : casos) {
    std::vector<DetectedSegment> s;
    for (double l : c.longitudes) s.push_back(conLongitud(l));
    const ResumenDeteccion r = resumeDeteccion(s);
    EXPECT_EQ(r.cuenta, c.cuenta);
    EXPECT_DOUBLE_EQ(r.media, c.media);
    EXPECT_DOUBLE_EQ(r.mediana, c.mediana);
  }
}

// One line per segment in the order given, numbers with a point whatever the
// locale, exact enough to tell 1/3 from 0.3333.
TEST(TextoCsv, HeaderThenOneLinePerSegmentInOrder) {
  DetectedSegment a;
  a.region = 3;
  a.length = 1.0 / 3;
  a.angle = 90;
  a.x1 = 12;
  a.y1 = 7.5;
  a.x2 = 12.25;
  a.y2 = -0.5;
  DetectedSegment b = conLongitud(250);
  EXPECT_EQ(textoCsv({a, b}).toStdString(),
            "region,length,angle_deg,x1,y1,x2,y2\n"
            "3,0.3333333333,90,12,7.5,12.25,-0.5\n"
            "0,250,0,0,0,0,0\n");
  EXPECT_EQ(textoCsv({}).toStdString(), "region,length,angle_deg,x1,y1,x2,y2\n");
}
