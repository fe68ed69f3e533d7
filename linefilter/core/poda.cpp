#include "poda.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <ostream>
#include <vector>

// The pruning passes over one region's segments: erasing from the list
// position by position, as the rules read, or over links. Which pairs are
// redundant the walks between them decide (camino.cpp).

namespace {

constexpr int kTolerancia = 5;
constexpr int kToleranciaMismoSigno = 20;

// -1 from the vertical on (its tangent is huge, and a floor that does not fit
// 32 bits counts as negative), +1 for directions below it.
int claseSigno(const Segmento& s) {
  const double f = std::floor(s.pendiente);
  if (!(f >= -2147483648.0 && f <= 2147483647.0)) return -1;
  return f < 0 ? -1 : 1;
}

// The erase rule shared by both passes, for a redundant pair i < j. Returns
// true when the inner loop ends; otherwise it goes on at the same j.
bool borraRedundante(std::deque<Segmento>& lista, int& i, int j) {
  if (lista[j].longitud > lista[i].longitud) {
    lista.erase(lista.begin() + i);
    // The element that moved into position i is compared as an earlier
    // segment again only when j was not the last one.
    if (j < static_cast<int>(lista.size())) --i;
    return true;
  }
  lista.erase(lista.begin() + j);
  return false;
}

}  // namespace

namespace {

// The plain reading of a pruning pass: pairs i < j by position in the list,
// erasing from the list itself.
template <typename Redundante>
std::deque<Segmento> podaPorPosiciones(std::deque<Segmento> lista, Redundante redundante) {
  for (int i = 0; i < static_cast<int>(lista.size()); ++i) {
    for (int j = i + 1; j < static_cast<int>(lista.size());) {
      if (redundante(lista[i], lista[j])) {
        if (borraRedundante(lista, i, j)) break;
        continue;
      }
      ++j;
    }
  }
  return lista;
}

// The same pass over a linked list of the segments: an erasure unlinks one
// element instead of moving every later one, and each position rule of the
// plain reading becomes a step along the links. After the earlier segment of
// a pair is erased the pass goes on from the element that moved into its
// place, or, when the later one was the last, from the one after that.
// The segments are read from one array, which the pass reads in order again
// for each earlier segment, rather than from the queue's separate blocks.
template <typename Redundante>
std::deque<Segmento> podaEnlazada(std::deque<Segmento> entrada, Redundante redundante, const Registro* registro) {
  std::vector<Segmento> lista(std::make_move_iterator(entrada.begin()), std::make_move_iterator(entrada.end()));
  entrada.clear();
  const int n = static_cast<int>(lista.size());
  const int fin = n;
  std::vector<int> siguiente(static_cast<std::size_t>(n)), anterior(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    siguiente[k] = k + 1;
    anterior[k] = k - 1;
  }
  int primero = n > 0 ? 0 : fin;
  std::vector<bool> vivo(static_cast<std::size_t>(n), true);
  auto borra = [&](int k) {
    if (anterior[k] >= 0) siguiente[anterior[k]] = siguiente[k];
    else primero = siguiente[k];
    if (siguiente[k] != fin) anterior[siguiente[k]] = anterior[k];
    vivo[k] = false;
  };
  // A large group takes seconds, and a pass over it for one segment may
  // too: its follower may stop it every few thousand pairs.
  unsigned pares = 0;
  for (int i = primero; i != fin;) {
    int proximo = -1;
    for (int j = siguiente[i]; j != fin;) {
      if (registro && ++pares % 4096 == 0) registro->compruebaParada();
      if (!redundante(lista[i], lista[j])) {
        j = siguiente[j];
        continue;
      }
      if (lista[j].longitud > lista[i].longitud) {
        const bool ultimo = siguiente[j] == fin;
        const int sucesor = siguiente[i];
        borra(i);
        proximo = ultimo ? siguiente[sucesor] : sucesor;
        break;
      }
      const int despues = siguiente[j];
      borra(j);
      j = despues;
    }
    i = proximo >= 0 ? proximo : siguiente[i];
  }
  std::deque<Segmento> quedan;
  for (int k = 0; k < n; ++k)
    if (vivo[k]) quedan.push_back(std::move(lista[k]));
  return quedan;
}

// The plain readings (recuerda false) walk every path; the linked passes
// also remember their last path between starts (RecuerdoInicios).
auto criterio0(const uint16_t* imagen, const Dimensiones* dims, bool recuerda, const SumasFondo* sumas = nullptr) {
  return [=, recuerdo = RecuerdoInicios()](const Segmento& si, const Segmento& sj) mutable {
    return claseSigno(si) * claseSigno(sj) >= 0 &&
           redundantes(imagen, dims, si, sj, kTolerancia, sumas, recuerda ? &recuerdo : nullptr);
  };
}

auto criterio1(const Registro& registro, const uint16_t* imagen, const Dimensiones* dims, double paso,
               bool recuerda, const SumasFondo* sumas = nullptr) {
  return [=, &registro, recuerdo = RecuerdoInicios()](const Segmento& si, const Segmento& sj) mutable {
    const double dTheta = std::fabs(si.angulo - sj.angulo);
    if (!(dTheta <= paso || dTheta >= kPi - paso)) return false;
    const int signo = claseSigno(si) * claseSigno(sj);
    registro.salida << "signo: " << signo << '\n';
    const int tol = signo < 0 ? kTolerancia : kToleranciaMismoSigno;
    return redundantes(imagen, dims, si, sj, tol, sumas, recuerda ? &recuerdo : nullptr);
  };
}

}  // namespace

std::deque<Segmento> optimiza0(const uint16_t* imagen, const Dimensiones* dims,
                               std::deque<Segmento> lista, const SumasFondo* sumas, const Registro* registro) {
  return podaEnlazada(std::move(lista), criterio0(imagen, dims, true, sumas), registro);
}

std::deque<Segmento> optimiza1(const Registro& registro, const uint16_t* imagen, const Dimensiones* dims,
                               std::deque<Segmento> lista, double paso, const SumasFondo* sumas) {
  return podaEnlazada(std::move(lista), criterio1(registro, imagen, dims, paso, true, sumas), &registro);
}

std::deque<Segmento> optimiza0Referencia(const uint16_t* imagen, const Dimensiones* dims,
                                         std::deque<Segmento> lista) {
  return podaPorPosiciones(std::move(lista), criterio0(imagen, dims, false));
}

std::deque<Segmento> optimiza1Referencia(const Registro& registro, const uint16_t* imagen, const Dimensiones* dims,
                                         std::deque<Segmento> lista, double paso) {
  return podaPorPosiciones(std::move(lista), criterio1(registro, imagen, dims, paso, false));
}
