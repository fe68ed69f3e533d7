#include "etiquetado.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <vector>

int creceRegion(const Registro& registro, uint16_t* imagen, const Dimensiones* dims, int fila, int columna,
                int etiqueta, int valor) {
  const int filas = dims->dim0;
  const int columnas = dims->dim1;
  const auto ancho = static_cast<std::size_t>(columnas);
  const auto marca = static_cast<uint16_t>(etiqueta);
  // The queue: the samples marked and not yet processed, from `frente` on.
  // The processed ones before it are dropped once they are half of it, so
  // that it holds about the growth's front, not the whole region; it is kept
  // between calls, as a slice's regions are grown one after another.
  thread_local std::vector<std::size_t> cola;
  cola.clear();
  std::size_t frente = 0;
  int tamano = 0;
  const auto toma = [&](std::size_t i) {
    if (imagen[i] != valor) return;
    imagen[i] = marca;
    cola.push_back(i);
    ++tamano;
  };
  std::size_t actual = static_cast<std::size_t>(fila) * ancho + static_cast<std::size_t>(columna);
  imagen[actual] = marca;
  for (;;) {
    const int r = static_cast<int>(actual / ancho), c = static_cast<int>(actual % ancho);
    if (r > 0 && r + 1 < filas && c > 0 && c + 1 < columnas) {
      // Away from the edges the window is whole: its nine samples row by
      // row, as the clipped scan below takes them.
      for (const std::size_t i : {actual - ancho - 1, actual - ancho, actual - ancho + 1})
        toma(i);
      toma(actual - 1);
      toma(actual);
      toma(actual + 1);
      for (const std::size_t i : {actual + ancho - 1, actual + ancho, actual + ancho + 1})
        toma(i);
    } else {
      const int r0 = std::max(r - 1, 0), r1 = std::min(r + 1, filas - 1);
      const int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, columnas - 1);
      for (int rr = r0; rr <= r1; ++rr)
        for (int cc = c0; cc <= c1; ++cc) toma(static_cast<std::size_t>(rr) * ancho + static_cast<std::size_t>(cc));
    }
    // The growth ends here by design: whatever is still unmarked is picked up
    // again by the caller's scan as further regions.
    if (r == filas - 2 && c == columnas - 2) {
      registro.salida << "entro lim\n";
      break;
    }
    if (frente == cola.size()) break;
    actual = cola[frente++];
    if (frente >= 4096 && 2 * frente >= cola.size()) {
      cola.erase(cola.begin(), cola.begin() + static_cast<std::ptrdiff_t>(frente));
      frente = 0;
    }
  }
  return tamano;
}

ListaRegiones etiquetaRegiones(const Registro& registro, uint16_t* imagen, const Dimensiones* dims, int valor) {
  // Labels are written straight into the image: a sample once labelled no
  // longer equals the value, so the scan grows each region exactly once, from
  // its first sample in storage order.
  const std::size_t n = numMuestras(*dims);
  ListaRegiones lista;
  const int columnas = dims->dim1;
  int etiqueta = valor + 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (imagen[i] != valor) continue;
    if (etiqueta > 65535) {
      registro.avisos << "Region labelling stopped: no 16-bit label is left after "
                << lista.numRegiones << " regions; the remaining samples of value " << valor
                << " stay unlabelled\n";
      break;
    }
    const int fila = static_cast<int>(i / static_cast<std::size_t>(columnas));
    const int columna = static_cast<int>(i % static_cast<std::size_t>(columnas));
    const int tamano = creceRegion(registro, imagen, dims, fila, columna, etiqueta, valor);
    lista.etiquetas.push_back(etiqueta);
    lista.tamanos.push_back(tamano);
    ++lista.numRegiones;
    ++etiqueta;
  }
  return lista;
}

ListaRegiones filtraTamano(const Registro& registro, const ListaRegiones& lista, int maxSize, int minSize) {
  ListaRegiones filtrada;
  for (int k = 0; k < lista.numRegiones; ++k) {
    const int tamano = lista.tamanos[k];
    if (tamano > minSize && tamano < maxSize) {
      filtrada.etiquetas.push_back(lista.etiquetas[k]);
      filtrada.tamanos.push_back(tamano);
      ++filtrada.numRegiones;
    }
  }
  registro.salida << "N lista= " << filtrada.numRegiones << '\n';
  return filtrada;
}
