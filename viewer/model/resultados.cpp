/*
 * Summarises a detection's segments as a count, mean and median length, and writes them as CSV
 * text in the order given.
 */
#include "resultados.h"

#include <algorithm>
#include <numeric>

#include <QStringList>

ResumenDeteccion resumeDeteccion(const std::vector<DetectedSegment>& segmentos) {
  ResumenDeteccion r;
  r.cuenta = static_cast<int>(segmentos.size());
  // No segments leaves mean and median at 0, which also keeps the division and the mitad - 1 index
  // below from running on an empty list.
  if (segmentos.empty()) return r;
  std::vector<double> longitudes;
  longitudes.reserve(segmentos.size());
  for (const DetectedSegment& s : segmentos) longitudes.push_back(s.length);
  r.media = std::accumulate(longitudes.begin(), longitudes.end(), 0.0) / static_cast<double>(longitudes.size());
  std::sort(longitudes.begin(), longitudes.end());
  const std::size_t mitad = longitudes.size() / 2;
  // Odd count takes the middle: lengths 1, 2, 3 give index 1, so 2. Even count averages the two
  // middles: 1, 2, 3, 4 give (2 + 3) / 2 = 2.5.
  r.mediana = longitudes.size() % 2 ? longitudes[mitad] : (longitudes[mitad - 1] + longitudes[mitad]) / 2;
  return r;
}

QString textoCsv(const std::vector<DetectedSegment>& segmentos) {
  // Up to ten significant digits, without trailing zeros.
  const auto numero = [](double v) { return QString::number(v, 'g', 10); };
  QString texto = QStringLiteral("region,length,angle_deg,x1,y1,x2,y2\n");
  for (const DetectedSegment& s : segmentos)
    texto += QStringList{QString::number(s.region), numero(s.length), numero(s.angle), numero(s.x1),
                         numero(s.y1),              numero(s.x2),     numero(s.y2)}
                 .join(QLatin1Char(',')) +
             QLatin1Char('\n');
  return texto;
}
