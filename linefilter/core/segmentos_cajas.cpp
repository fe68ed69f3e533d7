#include "segmentos_cajas.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

#include "banda.h"
#include "paralelo.h"
#include "rayo.h"

namespace {

// At most this many counts of a band table a start pixel (see CotaBanda).
constexpr std::size_t kEntradasPorInicio = 30;

}  // namespace

std::vector<std::deque<Segmento>> buscaPorCajas(const Registro& registro, const uint16_t* imagen,
                                                const Dimensiones* dims, int nAng, int lMinLine,
                                                const ListaRegiones& kept,
                                                const RegionesABuscar& regiones,
                                                const std::vector<PasosAngulo>& pasos) {
  const int columnas = dims->dim0;
  const int mitad = std::max(nAng / 2, 0);
  std::vector<std::deque<Segmento>> porRegion(static_cast<std::size_t>(std::max(kept.numRegiones, 0)));
  // Each region's rays are cast angle by angle, so that an angle's band
  // bound is built once for all its start pixels, and what they find is
  // put back in the order of the plain walk: start pixel by start pixel,
  // and by angle within each.
  struct Trabajador {
    MapaRegion mapa;
    LineasRegion lineas;
    CotaBanda banda;
    std::vector<std::vector<std::pair<std::size_t, Segmento>>> porAngulo;
    std::vector<std::size_t> siguiente;
    std::vector<int> fines;
    std::vector<double> proyecciones, limites;
    std::vector<int32_t> desplazamientos;
    std::vector<std::pair<int, int>> tramos;
  };
  // Kept region k's entry in regiones, or -1 where it is not searched.
  const auto entrada = [&](int k) {
    const int e = kept.etiquetas[k];
    return e >= 0 && e <= 65535 ? regiones.indice[e] : -1;
  };
  // The largest regions first, so that no core is left with a large one
  // at the end while the other waits.
  std::vector<int> orden(static_cast<std::size_t>(std::max(kept.numRegiones, 0)));
  std::vector<std::size_t> tamano(orden.size(), 0);
  for (int k = 0; k < kept.numRegiones; ++k) {
    orden[k] = k;
    if (entrada(k) >= 0) tamano[k] = regiones.pixeles[entrada(k)].size();
  }
  std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) { return tamano[a] > tamano[b]; });
  std::atomic<int> hechas{0};
  enParalelo(kept.numRegiones, [&] {
    return [&, t = Trabajador()](int i) mutable {
      const int k = orden[i];
      const int etiqueta = kept.etiquetas[k];
      const int n = entrada(k);
      if (n < 0 || regiones.pixeles[n].empty()) {
        registro.avanza(kEtapaBusqueda, ++hechas, kept.numRegiones);
        return;
      }
      const ContornoRegion& contorno = regiones.contornos[n];
      const CajaRegion& caja = contorno.caja;
      const std::vector<std::pair<int, int>>& pixeles = regiones.pixeles[n];
      t.mapa.rellena(imagen, columnas, caja, etiqueta);
      proyecta(pixeles, t.proyecciones);
      const bool conBanda = CotaBanda::disponible();
      if (conBanda) t.lineas.rellena(imagen, columnas, caja.x0, caja.y0, caja.x1, caja.y1, etiqueta, pixeles);
      t.porAngulo.resize(static_cast<std::size_t>(mitad));
      for (int a = 0; a < mitad; ++a) {
        registro.compruebaParada();
        const double theta = (a * kDosPi) / nAng;
        const PasosAngulo& p = pasos[static_cast<std::size_t>(a)];
        Busqueda busqueda(contorno, t.mapa, p);
        const int finMayor = busqueda.fines(t.proyecciones, pixeles.size(), t.fines, t.limites);
        std::vector<std::pair<std::size_t, Segmento>>& hallados = t.porAngulo[static_cast<std::size_t>(a)];
        hallados.clear();
        // Where the outline already ends every ray too soon (the region is
        // too short this way), none is cast and no band is built.
        if (agotadoDesde(finMayor, 0, lMinLine) <= 0) continue;
        if (t.mapa.vectorial()) {
          t.mapa.desplazamientos(p, std::min(p.largo, finMayor), t.desplazamientos);
          busqueda.desplazamientos = t.desplazamientos.data();
        }
        // A table pays only where enough rays share it: its cost grows
        // with its entries, its gain with the rays it ends early. Where
        // every other row and column starts a ray (the dialog's step),
        // the thin networks of a noisy slice hold too few.
        if (conBanda && t.banda.prepara(t.lineas, p, kEntradasPorInicio * pixeles.size()))
          busqueda.banda = &t.banda;
        for (std::size_t i = 0; i < pixeles.size(); ++i) {
          // A large region's angle may take a second on its own.
          if (i % 1024 == 0) registro.compruebaParada();
          const auto [x, y] = pixeles[i];
          const Partida partida{t.fines[i], busqueda.banda ? busqueda.banda->banda(x, y) : 0};
          if (busqueda.sinEsperanza(x, y, partida, lMinLine)) continue;
          Segmento s = trazaEnBusqueda(imagen, dims, x, y, theta, lMinLine, etiqueta, busqueda, partida, t.tramos);
          if (s.valido && s.longitud > lMinLine) hallados.emplace_back(i, s);
        }
      }
      t.siguiente.assign(static_cast<std::size_t>(mitad), 0);
      for (std::size_t i = 0; i < pixeles.size(); ++i) {
        if (i % 1024 == 0) registro.compruebaParada();
        for (std::size_t a = 0; a < t.porAngulo.size(); ++a) {
          const std::vector<std::pair<std::size_t, Segmento>>& hallados = t.porAngulo[a];
          std::size_t& h = t.siguiente[a];
          if (h < hallados.size() && hallados[h].first == i) porRegion[k].push_back(hallados[h++].second);
        }
      }
      registro.avanza(kEtapaBusqueda, ++hechas, kept.numRegiones);
    };
  });
  return porRegion;
}
