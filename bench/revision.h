#pragma once

// What the exhaustive checks of the diffusion's arithmetic share: how many
// floats the fast reading gives otherwise than the plain one, and how many
// it leaves to the plain one, over a range of float bit patterns split
// among the cores.

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

struct Cuenta {
  uint64_t distintos = 0, dejados = 0;
};

// revisa(desde, tope) over [0, hasta) in as many parts as there are cores,
// their counts added.
template <typename Revisa>
Cuenta revisaEnParalelo(uint64_t hasta, Revisa revisa) {
  const unsigned hilos = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Cuenta> cuentas(hilos);
  std::vector<std::thread> t;
  for (unsigned h = 0; h < hilos; ++h)
    t.emplace_back([&, h] { cuentas[h] = revisa(hasta * h / hilos, hasta * (h + 1) / hilos); });
  for (std::thread& x : t) x.join();
  Cuenta total;
  for (const Cuenta& c : cuentas) {
    total.distintos += c.distintos;
    total.dejados += c.dejados;
  }
  return total;
}
