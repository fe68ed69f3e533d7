/*
 * Writes each segment's length or angle to its own text file, and builds and writes histograms of
 * those values. Segments are read group by group from the map, in the map's order. Angles are
 * turned into degrees before they are written or binned. A file that cannot be opened or written
 * is reported through the registro, and no exception is thrown.
 */
#include "estadisticas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <ostream>
#include <vector>

#include "enteros.h"

namespace {

// Multiplies the angle by 180 and divides by kPi, so a stored π/2 gives 90.
double grados(const Segmento& s) { return (s.angulo * 180) / kPi; }

std::size_t numSegmentos(const MapaSegmentos& segmentos) {
  std::size_t n = 0;
  for (const auto& [clave, grupo] : segmentos) n += grupo.size();
  return n;
}

void avisaNoEscrito(const Registro& registro, const std::string& ruta) {
  registro.avisaNoEscrito("Can't write: " + ruta);
}

// Writes the count and one value per segment; the stream's default notation
// is the general format with 6 significant digits.
template <class Valor>
void escribeValores(const Registro& registro, const MapaSegmentos& segmentos, const std::string& ruta, Valor valor) {
  std::ofstream salida(ruta, std::ios::out | std::ios::trunc);
  if (!salida) {
    avisaNoEscrito(registro, ruta);
    return;
  }
  salida << numSegmentos(segmentos) << '\n';
  for (const auto& [clave, grupo] : segmentos)
    for (const Segmento& s : grupo) salida << valor(s) << '\n';
  salida.close();
  // Checking the stream again after close catches a write or flush that failed after the file had
  // opened.
  if (!salida) avisaNoEscrito(registro, ruta);
}

// nBins + 1 entries of zero counts; a negative bin count gives no entry
// rather than an impossible allocation.
Histograma histogramaVacio(int nBins) {
  Histograma h;
  // h.nBins holds the number of entries rather than the bins asked for: nBins 10 gives 11 entries,
  // numbered 0 to 10.
  h.nBins = nBins >= 0 ? nBins + 1 : 0;
  h.valores.assign(static_cast<std::size_t>(h.nBins), 0);
  h.cuentas.assign(static_cast<std::size_t>(h.nBins), 0);
  return h;
}

// Counts one segment at `indice` when it names an entry: with bin counts the
// driver never passes (0, say) the scaled index could fall outside.
void cuenta(Histograma& h, int indice) {
  if (indice >= 0 && indice < h.nBins) ++h.cuentas[static_cast<std::size_t>(indice)];
}

}  // namespace

void escribeLongitudes(const Registro& registro, const MapaSegmentos& segmentos, const std::string& ruta) {
  escribeValores(registro, segmentos, ruta, [](const Segmento& s) { return s.longitud; });
}

void escribeAngulos(const Registro& registro, const MapaSegmentos& segmentos, const std::string& ruta) {
  escribeValores(registro, segmentos, ruta, grados);
}

Histograma histogramaLongitudes(const MapaSegmentos& segmentos, int nBins) {
  Histograma h = histogramaVacio(nBins);
  double maxLen = 0;
  for (const auto& [clave, grupo] : segmentos)
    for (const Segmento& s : grupo) maxLen = std::max(maxLen, std::floor(s.longitud));

  // When more bins are asked for than the longest floored length, each entry b stands for length
  // b. With maxLen 7 and nBins 10, a length of 5.6 is counted at entry 5.
  if (nBins > maxLen) {
    for (int b = 0; b < h.nBins; ++b) h.valores[b] = b;
    for (const auto& [clave, grupo] : segmentos)
      for (const Segmento& s : grupo) cuenta(h, truncaEntero32(std::floor(s.longitud)));
    return h;
  }
  // With maxLen 100 and nBins 10, w is 10 and the values are 0, 10, …, 100. A length of 37 goes to
  // entry 3, and the longest length lands in the extra entry 10.
  const double w = maxLen / nBins;
  for (int b = 0; b < h.nBins; ++b) h.valores[b] = truncaEntero32(std::floor(b * w));
  // Index 0 stays uncounted: segments shorter than one bin are left out.
  for (const auto& [clave, grupo] : segmentos) {
    for (const Segmento& s : grupo) {
      const int indice = truncaEntero32(std::floor(s.longitud / w));
      if (indice != 0) cuenta(h, indice);
    }
  }
  return h;
}

Histograma histogramaAngulos(const MapaSegmentos& segmentos, int nBins) {
  Histograma h = histogramaVacio(nBins);
  // Above 180 bins, each entry stands for one whole degree.
  if (nBins > 180) {
    for (int b = 0; b < h.nBins; ++b) h.valores[b] = b;
    for (const auto& [clave, grupo] : segmentos)
      for (const Segmento& s : grupo) cuenta(h, truncaEntero32(std::floor(grados(s))));
    return h;
  }
  const double w = 180.0 / nBins;
  for (int b = 0; b < h.nBins; ++b) h.valores[b] = truncaEntero32(std::floor(b * w));
  for (const auto& [clave, grupo] : segmentos) {
    for (const Segmento& s : grupo) {
      // An angle is counted at ceil(deg/w) − 1, and 0° is also counted at 0. With nBins 18 and w
      // 10, 25° goes to entry 2 and 180° to entry 17.
      const int techo = truncaEntero32(std::ceil(grados(s) / w));
      cuenta(h, techo == 0 ? 0 : techo - 1);
    }
  }
  return h;
}

void escribeHistograma(const Registro& registro, const Histograma& h, const std::string& ruta) {
  std::ofstream salida(ruta, std::ios::out | std::ios::trunc);
  if (!salida) {
    avisaNoEscrito(registro, ruta);
    return;
  }
  salida << h.nBins << '\n';
  // Rows stop at the shortest of nBins and the two vectors, so mismatched sizes are never read
  // past their end. The header line still prints h.nBins.
  const int filas = std::min<int>(h.nBins, static_cast<int>(std::min(h.valores.size(), h.cuentas.size())));
  for (int b = 0; b < filas; ++b) salida << h.valores[b] << '\t' << h.cuentas[b] << '\n';
  salida.close();
  if (!salida) avisaNoEscrito(registro, ruta);
}
