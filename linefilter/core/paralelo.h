#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// How the detector's stages share the machine's cores (eight at most). No
// result may depend on how many threads there are: each item or row is
// computed on its own.

inline unsigned nucleos() { return std::max(1u, std::min(8u, std::thread::hardware_concurrency())); }

// The first exception the threads of a call below throw (running out of
// memory, most likely): the others stop taking work, every thread is
// joined, and the caller gets it, instead of a thread ending the process.
class PrimerFallo {
 public:
  template <typename Trabajo>
  void protege(Trabajo&& trabajo) noexcept {
    try {
      trabajo();
    } catch (...) {
      guarda(std::current_exception());
    }
  }
  void guarda(std::exception_ptr fallo) noexcept {
    const std::lock_guard<std::mutex> cierre(cierre_);
    if (!fallo_) fallo_ = fallo;
    hay_.store(true, std::memory_order_relaxed);
  }
  bool hay() const { return hay_.load(std::memory_order_relaxed); }
  void relanza() const {
    if (fallo_) std::rethrow_exception(fallo_);
  }

 private:
  std::mutex cierre_;
  std::exception_ptr fallo_;
  std::atomic<bool> hay_{false};
};

// Runs trabajo(i) for i = 0 ... n - 1, each once. Each thread takes its
// worker from haceTrabajador, so that what a worker keeps between items is
// its own. A helper thread that cannot be started leaves its share to the
// others.
template <typename HaceTrabajador>
void enParalelo(int n, HaceTrabajador haceTrabajador) {
  std::atomic<int> siguiente{0};
  PrimerFallo fallo;
  auto trabaja = [&] {
    fallo.protege([&] {
      auto trabajo = haceTrabajador();
      for (int i; !fallo.hay() && (i = siguiente.fetch_add(1)) < n;) trabajo(i);
    });
  };
  const unsigned hilos = std::min<unsigned>(nucleos(), static_cast<unsigned>(std::max(n, 1)));
  std::vector<std::thread> ayudantes;
  try {
    for (unsigned h = 1; h < hilos; ++h) ayudantes.emplace_back(trabaja);
  } catch (...) {
  }
  trabaja();
  for (std::thread& t : ayudantes) t.join();
  fallo.relanza();
}

// A barrier for the steps below that spins a while before it sleeps: the
// bands of a step take about as long as each other, so the other thread
// is mostly a few microseconds behind, and waking one that slept takes
// longer than that.
class Barrera {
 public:
  explicit Barrera(unsigned hilos) : hilos_(hilos) {}

  // One thread fewer takes part: one that could not be started. Only before
  // the calling thread first arrives, so that the arrival that completes a
  // step never misses the new count.
  void retira() { hilos_.fetch_sub(1, std::memory_order_relaxed); }

  void llegaYEspera() {
    const unsigned generacion = generacion_.load(std::memory_order_acquire);
    if (llegados_.fetch_add(1, std::memory_order_acq_rel) + 1 == hilos_.load(std::memory_order_relaxed)) {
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
  std::atomic<unsigned> hilos_;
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
  // After a failure the bands skip their remaining steps but still meet at
  // each, so that none waits for one that has stopped.
  PrimerFallo fallo;
  Barrera espera(hilos);
  const auto banda = [&](std::size_t desde, std::size_t hasta) {
    for (int k = 0; k < pasos; ++k) {
      if (!fallo.hay()) fallo.protege([&] { paso(desde, hasta, k); });
      espera.llegaYEspera();
    }
  };
  std::vector<std::thread> bandas;
  for (unsigned h = 1; h < hilos; ++h) {
    try {
      bandas.emplace_back(banda, n0 * h / hilos, n0 * (h + 1) / hilos);
    } catch (...) {
      // Its rows would go undone: the call fails once the others are back.
      fallo.guarda(std::current_exception());
      for (unsigned sinEmpezar = h; sinEmpezar < hilos; ++sinEmpezar) espera.retira();
      break;
    }
  }
  banda(std::size_t{0}, n0 / hilos);
  for (std::thread& t : bandas) t.join();
  fallo.relanza();
}
