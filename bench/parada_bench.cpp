// How soon a run of the line detector stops once its follower asks it to:
// the time from the request to the run's return, unwinding included, with
// the request made a while into the run. On 2048 x 2048 slices with every
// angle the dialog offers (1440): the bars over noise with every stage, and
// solid regions with detection alone, whose search and pruning take the
// longest single steps.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "ejecucion.h"
#include "escenas.h"
#include "parametros.h"

namespace {

constexpr int kLado = 2048;

// The dialog's values with 1440 angles, and with or without the stages
// before detection.
MapaParametros parametros(bool todasLasEtapas) {
  ValoresDialogo v;
  v.nAngulos = 1440;
  v.suavizado = v.gradiente = v.umbralizacion = todasLasEtapas;
  return construyeMapa({}, {}, v);
}

// range(0): 0 the bars over noise, 1 the solid regions; range(1): how many
// milliseconds into the run the stop is asked for.
void Parada(benchmark::State& state) {
  const bool barras = state.range(0) == 0;
  const std::vector<uint16_t> escena = barras ? barrasConRuido(kLado) : escenaDificil(kLado);
  const MapaParametros p = parametros(barras);
  const auto espera = std::chrono::milliseconds(state.range(1));
  const std::string carpeta = (std::filesystem::temp_directory_path() / "parada_bench").string();
  int completas = 0;
  for (auto _ : state) {
    std::vector<uint16_t> v = escena;
    Dimensiones d{kLado, kLado};
    std::ostringstream lineas, avisos;
    Seguimiento seguimiento;
    std::chrono::steady_clock::time_point pedida;
    std::thread pide([&] {
      std::this_thread::sleep_for(espera);
      pedida = std::chrono::steady_clock::now();
      seguimiento.parar = true;
    });
    try {
      ejecutaPipeline(Registro{lineas, avisos, nullptr, &seguimiento}, v.data(), &d, p, carpeta);
      ++completas;
    } catch (const RunDetenida&) {
    }
    const auto fin = std::chrono::steady_clock::now();
    pide.join();
    state.SetIterationTime(std::chrono::duration<double>(std::max(fin - pedida, fin - fin)).count());
  }
  // Runs that ended before the request: their time says nothing.
  state.counters["completas"] = completas;
}

}  // namespace

BENCHMARK(Parada)
    ->ArgsProduct({{0, 1}, {500, 2000, 5000, 8000}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
