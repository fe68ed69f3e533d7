// The line detector's default run (the parameters of an untouched dialog) on
// synthetic slices of bright bars over a noisy background, whole and stage by
// stage. The detector's log lines are formatted but sent nowhere, so the
// terminal does not take part in the timing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "difusion.h"
#include "escenas.h"
#include "etiquetado.h"
#include "estadisticas.h"
#include "gradiente.h"
#include "mudo.h"
#include "normalizacion.h"
#include "parametros.h"
#include "pipeline.h"
#include "segmentos.h"

namespace {

// The detection's parameters of an untouched dialog, as the calls below
// take them.
constexpr ValoresDialogo kDialogo;
constexpr int kSpeed = kDialogo.velocidad, kNAng = kDialogo.nAngulos, kLMinLine = kDialogo.longitudMinima,
              kMinSize = kDialogo.tamanoMinimo, kMaxSize = kDialogo.tamanoMaximo;

// The slice before each stage, computed once per size.
struct Etapas {
  Dimensiones dims;
  std::vector<uint16_t> original, suavizada, gradiente, estirada, umbralizada, etiquetada;
  Hallazgos hallazgos;
  MapaSegmentos segmentos;
};

const Etapas& etapas(int lado) {
  static std::map<int, Etapas> cache;
  auto it = cache.find(lado);
  if (it != cache.end()) return it->second;
  Etapas& e = cache[lado];
  e.dims = {lado, lado};
  e.original = barrasConRuido(lado);
  e.suavizada.resize(e.original.size());
  difusionAU16(mudo(), e.original.data(), e.dims, 25, 1, 2000, 0.14, e.suavizada.data());
  e.gradiente = gradienteAU16Referencia(e.suavizada.data(), e.dims, 2, 1);
  e.estirada = e.gradiente;
  normalizaCDF(mudo(), e.estirada.data(), e.dims, 0, 255, 5);
  e.umbralizada = e.estirada;
  umbralizacion(mudo(), e.umbralizada.data(), e.dims, 150);
  e.etiquetada = e.umbralizada;
  Dimensiones d = e.dims;
  e.hallazgos = buscaSegmentos(mudo(), e.etiquetada.data(), &d, kSpeed, kNAng, kLMinLine, kMinSize, kMaxSize);
  e.segmentos = podaHallazgos(mudo(), e.etiquetada.data(), &d, e.hallazgos);
  return e;
}

std::string carpetaDatos() {
  const auto ruta = std::filesystem::temp_directory_path() / "trelkin_bench_data";
  std::filesystem::create_directories(ruta);
  return ruta.string();
}

// The default run on a fresh copy of the slice at each iteration.
void corridaCompleta(benchmark::State& state, const std::vector<uint16_t>& corte, Dimensiones dims) {
  const MapaParametros p = construyeMapa({}, {}, kDialogo);
  const std::string datos = carpetaDatos();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint16_t> v = corte;
    Dimensiones d = dims;
    state.ResumeTiming();
    procesaImagen(mudo(), v.data(), &d, p, datos);
    benchmark::DoNotOptimize(v.data());
  }
}

void Completo(benchmark::State& state) {
  const Etapas& e = etapas(static_cast<int>(state.range(0)));
  corridaCompleta(state, e.original, e.dims);
}

// The whole run on the 512 x 512 slice repeated side by side up to the
// size asked for: the scene's work per megapixel is then the same at every
// size (but for regions joined across the seams), so the time per
// megapixel shows how the run itself scales, apart from the larger
// regions a larger noisy slice holds.
void CompletoEnMosaico(benchmark::State& state) {
  const int lado = static_cast<int>(state.range(0));
  const std::vector<uint16_t> tesela = barrasConRuido(512);
  std::vector<uint16_t> mosaico(static_cast<std::size_t>(lado) * lado);
  for (int y = 0; y < lado; ++y)
    for (int x = 0; x < lado; ++x)
      mosaico[static_cast<std::size_t>(y) * lado + x] = tesela[static_cast<std::size_t>(y % 512) * 512 + x % 512];
  corridaCompleta(state, mosaico, {lado, lado});
}

void Difusion(benchmark::State& state) {
  const Etapas& e = etapas(static_cast<int>(state.range(0)));
  std::vector<uint16_t> salida(e.original.size());
  for (auto _ : state) {
    difusionAU16(mudo(), e.original.data(), e.dims, 25, 1, 2000, 0.14, salida.data());
    benchmark::DoNotOptimize(salida.data());
  }
}

void Gradiente(benchmark::State& state) {
  const Etapas& e = etapas(static_cast<int>(state.range(0)));
  std::vector<uint16_t> salida(e.suavizada.size());
  for (auto _ : state) {
    gradienteAU16(e.suavizada.data(), e.dims, 2, 1, salida.data());
    benchmark::DoNotOptimize(salida.data());
  }
}

void EstiramientoYUmbral(benchmark::State& state) {
  const Etapas& e = etapas(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint16_t> v = e.gradiente;
    state.ResumeTiming();
    normalizaCDF(mudo(), v.data(), e.dims, 0, 255, 5);
    umbralizacion(mudo(), v.data(), e.dims, 150);
    benchmark::DoNotOptimize(v.data());
  }
}

// Times detecta on a fresh copy of the thresholded slice, with the dialog's
// detection parameters; the copy is not timed.
template <typename Detecta>
void sobreLaUmbralizada(benchmark::State& state, const Etapas& e, Detecta detecta) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint16_t> v = e.umbralizada;
    Dimensiones d = e.dims;
    state.ResumeTiming();
    benchmark::DoNotOptimize(detecta(v.data(), &d, kSpeed, kNAng, kLMinLine, kMinSize, kMaxSize));
  }
}

void Deteccion(benchmark::State& state) {
  const Etapas& e = etapas(static_cast<int>(state.range(0)));
  sobreLaUmbralizada(state, e, [](uint16_t* v, Dimensiones* d, auto... parametros) {
    return hallaSegmentos(mudo(), v, d, parametros...);
  });
  state.counters["segmentos"] = [&] {
    double n = 0;
    for (const auto& [k, g] : e.segmentos) n += static_cast<double>(g.size());
    return n;
  }();
}

// Detection's two halves: labelling and the rays, then the pruning. Each
// reports how much work its scene holds per megapixel, so that its time can
// be read against it: the rays, the start pixels of the regions kept by
// size times the extent of their boxes (a ray walks at most that far); the
// pruning, the pairs of segments within a region (each pair is compared
// unless one of it was erased before).
void Rayos(benchmark::State& state) {
  const Etapas& e = etapas(static_cast<int>(state.range(0)));
  sobreLaUmbralizada(state, e, [](uint16_t* v, Dimensiones* d, auto... parametros) {
    return buscaSegmentos(mudo(), v, d, parametros...);
  });
  // The regions the search keeps by size, labelled as the search labels them.
  std::vector<uint16_t> v = e.umbralizada;
  Dimensiones filasColumnas{e.dims.dim1, e.dims.dim0};
  const ListaRegiones kept = [&] {
    return filtraTamano(mudo(), etiquetaRegiones(mudo(), v.data(), &filasColumnas, 255), kMaxSize, kMinSize);
  }();
  struct Region {
    bool guardada = false;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    double inicios = 0;
  };
  std::vector<Region> regiones(65536);
  for (int etiqueta : kept.etiquetas) regiones[static_cast<std::size_t>(etiqueta)].guardada = true;
  for (int y = 0; y < e.dims.dim1; ++y)
    for (int x = 0; x < e.dims.dim0; ++x) {
      Region& g = regiones[v[static_cast<std::size_t>(y) * e.dims.dim0 + x]];
      if (!g.guardada) continue;
      g.x0 = std::min(g.x0, x), g.x1 = std::max(g.x1, x), g.y0 = std::min(g.y0, y), g.y1 = std::max(g.y1, y);
      g.inicios += x % kSpeed == 0 && y % kSpeed == 0;
    }
  double trabajo = 0;
  for (const Region& r : regiones)
    if (r.guardada) trabajo += r.inicios * std::sqrt(static_cast<double>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1));
  state.counters["trabajo/MP"] = trabajo * 1e6 / (static_cast<double>(e.dims.dim0) * e.dims.dim1);
}

void Poda(benchmark::State& state) {
  const Etapas& e = etapas(static_cast<int>(state.range(0)));
  double antes = 0, pares = 0;
  for (const auto& [k, g] : e.hallazgos.grupos) {
    const auto n = static_cast<double>(g.size());
    antes += n;
    pares += n * (n - 1) / 2;
  }
  for (auto _ : state) {
    state.PauseTiming();
    Hallazgos h = e.hallazgos;
    state.ResumeTiming();
    benchmark::DoNotOptimize(podaHallazgos(mudo(), e.etiquetada.data(), &e.dims, std::move(h)));
  }
  state.counters["antes"] = antes;
  state.counters["pares/MP"] = pares * 1e6 / (static_cast<double>(e.dims.dim0) * e.dims.dim1);
}

void Etiquetado(benchmark::State& state) {
  const Etapas& e = etapas(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint16_t> v = e.umbralizada;
    Dimensiones d{e.dims.dim1, e.dims.dim0};
    state.ResumeTiming();
    const ListaRegiones lista = etiquetaRegiones(mudo(), v.data(), &d, 255);
    benchmark::DoNotOptimize(filtraTamano(mudo(), lista, kMaxSize, kMinSize));
  }
}

// Few large solid regions and a comb of many parallel bars: the rays and the
// pruning, not the filters, take the time.
void DeteccionDificil(benchmark::State& state) {
  const int lado = static_cast<int>(state.range(0));
  const std::vector<uint16_t> escena = escenaDificil(lado);
  double segmentos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint16_t> v = escena;
    Dimensiones d{lado, lado};
    state.ResumeTiming();
    const MapaSegmentos m = hallaSegmentos(mudo(), v.data(), &d, kSpeed, kNAng, kLMinLine, kMinSize, kMaxSize);
    segmentos = 0;
    for (const auto& [k, g] : m) segmentos += static_cast<double>(g.size());
  }
  state.counters["segmentos"] = segmentos;
}

void PinturaYFicheros(benchmark::State& state) {
  const Etapas& e = etapas(static_cast<int>(state.range(0)));
  const std::string datos = carpetaDatos();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint16_t> v = e.original;
    state.ResumeTiming();
    pintaSegmentos(mudo(), v.data(), &e.dims, e.segmentos, 'n');
    escribeLongitudes(mudo(), e.segmentos, datos + "/dataLen.dat");
    escribeAngulos(mudo(), e.segmentos, datos + "/dataAng.dat");
    escribeHistograma(mudo(), histogramaLongitudes(e.segmentos, 10), datos + "/histoLen.dat");
    escribeHistograma(mudo(), histogramaAngulos(e.segmentos, 10), datos + "/histoAng.dat");
    benchmark::DoNotOptimize(v.data());
  }
}

}  // namespace

// 256 is the size of the bundled sample; the rest the sizes a user meets.
void Tamanos(benchmark::internal::Benchmark* b) {
  for (int lado : {256, 512, 1024, 2048, 4096}) b->Arg(lado);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Completo)->Apply(Tamanos);
BENCHMARK(CompletoEnMosaico)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Difusion)->Apply(Tamanos);
BENCHMARK(Gradiente)->Apply(Tamanos);
BENCHMARK(EstiramientoYUmbral)->Apply(Tamanos);
BENCHMARK(Etiquetado)->Apply(Tamanos);
BENCHMARK(Deteccion)->Apply(Tamanos);
BENCHMARK(Rayos)->Apply(Tamanos);
BENCHMARK(Poda)->Apply(Tamanos);
BENCHMARK(PinturaYFicheros)->Apply(Tamanos);
BENCHMARK(DeteccionDificil)->Arg(256)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
