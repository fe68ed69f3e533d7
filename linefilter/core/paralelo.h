#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// How the detector's stages share the machine's cores (eight at most). No
// result may depend on how many threads there are: each item or row is
// computed on its own.

inline unsigned nucleos() { return std::max(1u, std::min(8u, std::thread::hardware_concurrency())); }

// Runs trabajo(i) for i = 0 ... n - 1, each once. Each thread takes its
// worker from haceTrabajador, so that what a worker keeps between items is
// its own.
template <typename HaceTrabajador>
void enParalelo(int n, HaceTrabajador haceTrabajador) {
  std::atomic<int> siguiente{0};
  auto trabaja = [&] {
    auto trabajo = haceTrabajador();
    for (int i; (i = siguiente.fetch_add(1)) < n;) trabajo(i);
  };
  const unsigned hilos = std::min<unsigned>(nucleos(), static_cast<unsigned>(std::max(n, 1)));
  std::vector<std::thread> ayudantes;
  for (unsigned h = 1; h < hilos; ++h) ayudantes.emplace_back(trabaja);
  trabaja();
  for (std::thread& t : ayudantes) t.join();
}

// A barrier for the steps below that spins a while before it sleeps: the
// bands of a step take about as long as each other, so the other thread
// is mostly a few microseconds behind, and waking one that slept takes
// longer than that.
class Barrera {
 public:
  explicit Barrera(unsigned hilos) : hilos_(hilos) {}

  void llegaYEspera() {
    const unsigned generacion = generacion_.load(std::memory_order_acquire);
    if (llegados_.fetch_add(1, std::memory_order_acq_rel) + 1 == hilos_) {
      // Reset before the release: a thread sees the new generation only
      // after the count it will add to at the next step is 0.
      llegados_.store(0, std::memory_order_relaxed);
      generacion_.fetch_add(1, std::memory_order_release);
      generacion_.notify_all();
      return;
    }
    for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
      if (generacion_.load(std::memory_order_acquire) != generacion) return;
      __builtin_ia32_pause();
    }
    while (generacion_.load(std::memory_order_acquire) == generacion)
      generacion_.wait(generacion, std::memory_order_acquire);
  }

 private:
  static constexpr int kVueltas = 4000;
  const unsigned hilos_;
  std::atomic<unsigned> llegados_{0};
  std::atomic<unsigned> generacion_{0};
};

// Runs paso(desde, hasta, k) for k = 0 ... pasos - 1 over bands of the n0
// rows of n1 samples, one band of at least 64 rows and 64 Ki samples a
// core, every band of step k before any of step k + 1: the threads are
// started once and wait for each other between the steps, instead of being
// started anew for each.
template <typename Paso>
void enBandasPorPasos(std::size_t n0, std::size_t n1, int pasos, Paso paso) {
  const std::size_t porMuestras = n0 * n1 / (64 * 1024) + 1;
  const unsigned hilos = static_cast<unsigned>(std::min<std::size_t>({nucleos(), n0 / 64 + 1, porMuestras}));
  if (hilos == 1) {
    for (int k = 0; k < pasos; ++k) paso(std::size_t{0}, n0, k);
    return;
  }
  Barrera espera(hilos);
  const auto banda = [&](std::size_t desde, std::size_t hasta) {
    for (int k = 0; k < pasos; ++k) {
      paso(desde, hasta, k);
      espera.llegaYEspera();
    }
  };
  std::vector<std::thread> bandas;
  for (unsigned h = 1; h < hilos; ++h) bandas.emplace_back(banda, n0 * h / hilos, n0 * (h + 1) / hilos);
  banda(std::size_t{0}, n0 / hilos);
  for (std::thread& t : bandas) t.join();
}

// Runs banda(desde, hasta) over the bands of enBandasPorPasos, once.
template <typename Banda>
void enBandas(std::size_t n0, std::size_t n1, Banda banda) {
  enBandasPorPasos(n0, n1, 1, [&banda](std::size_t desde, std::size_t hasta, int) { banda(desde, hasta); });
}
