#include "segmentos.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "enteros.h"
#include "etiquetado.h"
#include "paralelo.h"
#include "pasos.h"
#include "poda.h"
#include "region.h"
#include "segmentos_cajas.h"

// The detection's driver: labelling, the search of every kept region's
// rays, plainly (trazaSegmento) or by boxes (buscaPorCajas), and the
// pruning of each region's segments.

namespace {

constexpr int kValorRegion = 255;
constexpr int kMaxRegiones = 300;
constexpr double kFactorRegiones = 0.94;

}  // namespace

MapaSegmentos agrupaPorEtiqueta(std::deque<Segmento> segmentos) {
  MapaSegmentos grupos;
  if (segmentos.empty()) return grupos;
  const auto [menor, mayor] = std::minmax_element(
      segmentos.begin(), segmentos.end(),
      [](const Segmento& a, const Segmento& b) { return a.etiqueta < b.etiqueta; });
  const int lo = menor->etiqueta;
  const int hi = mayor->etiqueta;
  for (int g = 0; g <= hi - lo; ++g) grupos[g];
  for (Segmento& s : segmentos) grupos[s.etiqueta - lo].push_back(std::move(s));
  return grupos;
}

namespace {

// agrupaPorEtiqueta of the regions' segments joined in region order, without
// copying them: all of a region's segments carry its label, so each region's
// list becomes its label's group whole, or is appended to it when a label
// was searched twice.
MapaSegmentos agrupaPorRegion(std::vector<std::deque<Segmento>> porRegion) {
  MapaSegmentos grupos;
  int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
  for (const std::deque<Segmento>& r : porRegion)
    if (!r.empty()) {
      lo = std::min(lo, r.front().etiqueta);
      hi = std::max(hi, r.front().etiqueta);
    }
  if (lo > hi) return grupos;
  for (int g = 0; g <= hi - lo; ++g) grupos[g];
  for (std::deque<Segmento>& r : porRegion) {
    if (r.empty()) continue;
    std::deque<Segmento>& grupo = grupos[r.front().etiqueta - lo];
    if (grupo.empty())
      grupo = std::move(r);
    else
      std::move(r.begin(), r.end(), std::back_inserter(grupo));
  }
  return grupos;
}

// The offsets of the rays at each of the nAng / 2 angles, far enough for a
// ray to cross the slice; 32 MiB in all at most, beyond which rays compute
// their samples themselves.
std::vector<PasosAngulo> tablasDePasos(int nAng, int columnas, int filas) {
  const int mitad = std::max(nAng / 2, 0);
  if (mitad == 0) return {};
  constexpr long long kEntradas = 1 << 22;
  const long long cruce = static_cast<long long>(std::ceil(std::hypot(columnas, filas))) + 3;
  const int largo = static_cast<int>(std::min(cruce, kEntradas / mitad));
  std::vector<PasosAngulo> pasos;
  pasos.reserve(static_cast<std::size_t>(mitad));
  for (int a = 0; a < mitad; ++a) pasos.push_back(pasosAngulo((a * kDosPi) / nAng, largo, std::max(columnas, filas)));
  return pasos;
}

}  // namespace

Hallazgos buscaSegmentos(const Registro& registro, uint16_t* imagen, Dimensiones* dims, int speed, int nAng,
                         int lMinLine, int minSize, int maxSize, Recorrido recorrido) {
  if (speed <= 0) {
    registro.avisos << "Line detection: speed " << speed << " would never advance; using 1\n";
    speed = 1;
  }

  registro.avanza(kEtapaEtiquetado);
  // Labelling reads the grid as {rows, columns}.
  std::swap(dims->dim0, dims->dim1);
  const ListaRegiones lista = etiquetaRegiones(registro, imagen, dims, kValorRegion);
  ListaRegiones kept = filtraTamano(registro, lista, maxSize, minSize);
  std::swap(dims->dim0, dims->dim1);

  if (kept.numRegiones > kMaxRegiones)
    kept.numRegiones = truncaEntero32(kept.numRegiones * kFactorRegiones);
  registro.avanza(kEtapaBusqueda, 0, kept.numRegiones);

  const int columnas = dims->dim0;
  const int filas = dims->dim1;
  // A negative count of angles casts none, as none does.
  const int mitad = std::max(nAng / 2, 0);

  // Where the background lies, for the pruning's walks between segments to
  // pass over stretches inside regions; the angles' offsets; and where each
  // region lies (see below). None needs another, so they are found side by
  // side.
  Hallazgos h;
  h.recorrido = recorrido;
  h.paso = kDosPi / nAng;
  std::vector<PasosAngulo> pasos;
  std::optional<RegionesABuscar> regionesABuscar;
  if (recorrido == Recorrido::porCajas) {
    enParalelo(2, [&] {
      return [&](int i) {
        if (i == 0) {
          h.fondo.emplace(imagen, columnas, filas);
          pasos = tablasDePasos(nAng, columnas, filas);
        } else {
          regionesABuscar.emplace(localizaRegiones(imagen, columnas, filas, speed, kept));
        }
      };
    });
  }

  // The rays of one start pixel, in the order of their angles, walked plainly.
  auto buscaDesde = [&](std::deque<Segmento>& hallados, int x, int y, int etiqueta) {
    for (int a = 0; a < mitad; ++a) {
      const double theta = (a * kDosPi) / nAng;
      Segmento s = trazaSegmento(imagen, dims, x, y, theta, lMinLine, etiqueta);
      if (s.valido && s.longitud > lMinLine) hallados.push_back(s);
    }
  };
  MapaSegmentos& grupos = h.grupos;
  if (recorrido == Recorrido::completo) {
    std::deque<Segmento> aceptados;
    for (int k = 0; k < kept.numRegiones; ++k) {
      registro.avanza(kEtapaBusqueda, k, kept.numRegiones);
      registro.salida << k << '\r' << std::flush;
      const int etiqueta = kept.etiquetas[k];
      for (int x = 0; x < columnas; x += speed) {
        for (int y = 0; y < filas; y += speed) {
          const std::size_t i =
              static_cast<std::size_t>(y) * static_cast<std::size_t>(columnas) + static_cast<std::size_t>(x);
          if (imagen[i] == etiqueta) buscaDesde(aceptados, x, y, etiqueta);
        }
      }
    }
    registro.salida << "N Antes Optimiza: " << aceptados.size() << '\n';
    grupos = agrupaPorEtiqueta(std::move(aceptados));
  } else {
    std::vector<std::deque<Segmento>> porRegion =
        buscaPorCajas(registro, imagen, dims, nAng, lMinLine, kept, *regionesABuscar, pasos);
    std::size_t total = 0;
    for (int k = 0; k < kept.numRegiones; ++k) {
      registro.salida << k << '\r' << std::flush;
      total += porRegion[k].size();
    }
    registro.salida << "N Antes Optimiza: " << total << '\n';
    grupos = agrupaPorRegion(std::move(porRegion));
  }
  registro.salida << "Tamanho Mapa: " << grupos.size() << '\n';
  return h;
}

MapaSegmentos podaHallazgos(const Registro& registro, const uint16_t* imagen, const Dimensiones* dims, Hallazgos h) {
  MapaSegmentos& grupos = h.grupos;
  const SumasFondo* sumas = h.fondo ? &*h.fondo : nullptr;
  // The first pruning pass prints nothing and reads only its own group and
  // the slice, so the groups take it side by side, the largest first; the
  // rest follows in group order.
  const bool plano = h.recorrido == Recorrido::completo;
  // Groups of one segment or none are kept as they are.
  std::map<int, bool> sePoda;
  for (const auto& [g, grupo] : grupos) sePoda[g] = grupo.size() > 1;
  // Each group pruned counts a step of each pass.
  int aPodar = 0;
  for (const auto& [g, poda] : sePoda) aPodar += poda;
  const int pasos = plano ? aPodar : 2 * aPodar;
  std::atomic<int> hechos{0};
  registro.avanza(kEtapaPoda, 0, pasos);
  if (!plano) {
    std::vector<std::deque<Segmento>*> porPodar;
    for (auto& [g, grupo] : grupos)
      if (sePoda[g]) porPodar.push_back(&grupo);
    std::stable_sort(porPodar.begin(), porPodar.end(),
                     [](const auto* a, const auto* b) { return a->size() > b->size(); });
    enParalelo(static_cast<int>(porPodar.size()), [&] {
      return [&](int i) {
        registro.compruebaParada();
        *porPodar[i] = optimiza0(imagen, dims, std::move(*porPodar[i]), sumas, &registro);
        registro.avanza(kEtapaPoda, ++hechos, pasos);
      };
    });
  }
  MapaSegmentos resultado;
  for (auto& [g, grupo] : grupos) {
    if (!sePoda[g]) {
      resultado[g];
      continue;
    }
    registro.compruebaParada();
    std::deque<Segmento> o0 = plano ? optimiza0Referencia(imagen, dims, std::move(grupo)) : std::move(grupo);
    registro.salida << "Nueva N Despues Optimiza 0: " << o0.size() << '\n';
    for (const Segmento& s : o0) escribeLineaSegmento(registro, s);
    std::deque<Segmento> o1 = plano ? optimiza1Referencia(registro, imagen, dims, std::move(o0), h.paso)
                                    : optimiza1(registro, imagen, dims, std::move(o0), h.paso, sumas);
    registro.salida << "Nueva N Despues Optimiza 1: " << o1.size() << '\n';
    for (const Segmento& s : o1) escribeLineaSegmento(registro, s);
    resultado[g] = std::move(o1);
    registro.avanza(kEtapaPoda, ++hechos, pasos);
  }
  return resultado;
}

MapaSegmentos hallaSegmentos(const Registro& registro, uint16_t* imagen, Dimensiones* dims, int speed, int nAng,
                             int lMinLine, int minSize, int maxSize, Recorrido recorrido) {
  Hallazgos h = buscaSegmentos(registro, imagen, dims, speed, nAng, lMinLine, minSize, maxSize, recorrido);
  return podaHallazgos(registro, imagen, dims, std::move(h));
}
