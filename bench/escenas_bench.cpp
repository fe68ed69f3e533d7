// The line detector's default run on the pictures users bring, beside the
// tools they would pick instead, in the same run: OpenCV's LSD, its
// FastLineDetector and its EdgeDrawing (contrib). The scenes: scikit-image's
// sample photographs and pydicom's CT and MR slices, read from the
// installed packages (a scene whose package is missing is skipped, and
// said so), and synthetic ones with zero regions, high contrast, one value
// and random 16-bit samples. Each is brought to lado x lado: photographs
// scaled to 512 and tiled beyond, slices scaled.
//
// Per scene: the default run (ours), each peer, the ratio to LSD, the
// diffusion alone in ms per megapixel, and how many of its conductions the
// fast exponential left to the library; then the geometric means. Each time
// is the least of the rounds, the tools taking turns within a round, so
// that a busy machine weighs on all alike.
//   escenas_bench [--rondas N] [--escena TEXT] [--etapas] [lado ...]
// (default: 3 rounds, every scene, 512 2048; --escena keeps the scenes
// whose name holds TEXT; --etapas adds where our time goes, stage by stage)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>

#include "corte.h"
#include "dicom.h"
#include "difusion.h"
#include "escenas.h"
#include "mudo.h"
#include "parametros.h"
#include "pipeline.h"

namespace {

// The run of an untouched parameter dialog.
MapaParametros parametrosPorDefecto() { return construyeMapa({}, {}, ValoresDialogo{}); }

constexpr int kIteraciones = ValoresDialogo{}.iteraciones;

std::string carpetaDatos() { return (std::filesystem::temp_directory_path() / "trelkin_bench_data").string(); }

// A picture as read, row by row.
struct Imagen {
  int ancho = 0, alto = 0;
  std::vector<uint16_t> v;
};

// Bilinear, to lado x lado.
std::vector<uint16_t> escala(const Imagen& im, int lado) {
  std::vector<uint16_t> s(static_cast<std::size_t>(lado) * lado);
  for (int y = 0; y < lado; ++y) {
    const double fy = std::clamp((y + 0.5) * im.alto / lado - 0.5, 0.0, im.alto - 1.0);
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, im.alto - 1);
    const double ay = fy - y0;
    for (int x = 0; x < lado; ++x) {
      const double fx = std::clamp((x + 0.5) * im.ancho / lado - 0.5, 0.0, im.ancho - 1.0);
      const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, im.ancho - 1);
      const double ax = fx - x0;
      const auto m = [&](int yy, int xx) { return static_cast<double>(im.v[static_cast<std::size_t>(yy) * im.ancho + xx]); };
      const double r = (1 - ay) * ((1 - ax) * m(y0, x0) + ax * m(y0, x1)) + ay * ((1 - ax) * m(y1, x0) + ax * m(y1, x1));
      s[static_cast<std::size_t>(y) * lado + x] = static_cast<uint16_t>(std::lround(r));
    }
  }
  return s;
}

std::vector<uint16_t> tesela(const std::vector<uint16_t>& t, int ladoTesela, int lado) {
  std::vector<uint16_t> s(static_cast<std::size_t>(lado) * lado);
  for (int y = 0; y < lado; ++y)
    for (int x = 0; x < lado; ++x)
      s[static_cast<std::size_t>(y) * lado + x] =
          t[static_cast<std::size_t>(y % ladoTesela) * ladoTesela + x % ladoTesela];
  return s;
}

// A sample photograph in grey, its samples as the file holds them.
bool leePng(const std::string& ruta, Imagen& im) {
  cv::Mat m = cv::imread(ruta, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
  if (m.empty()) return false;
  if (m.channels() == 4) cv::cvtColor(m, m, cv::COLOR_BGRA2GRAY);
  if (m.channels() == 3) cv::cvtColor(m, m, cv::COLOR_BGR2GRAY);
  m.convertTo(m, CV_16U);
  im.ancho = m.cols;
  im.alto = m.rows;
  im.v.resize(static_cast<std::size_t>(m.cols) * m.rows);
  for (int y = 0; y < m.rows; ++y)
    for (int x = 0; x < m.cols; ++x) im.v[static_cast<std::size_t>(y) * m.cols + x] = m.at<uint16_t>(y, x);
  return true;
}

// A DICOM slice as a folder open reads it (unsigned samples).
bool leeDicom(const std::string& ruta, Imagen& im) {
  if (!std::filesystem::exists(ruta)) return false;
  try {
    int numero = 0;
    float posicion = 0;
    const auto corte = leerCorteDicomUS(ruta, numero, posicion);
    im.ancho = corte->geometria()->ancho();
    im.alto = corte->geometria()->alto();
    im.v.assign(corte->datos(), corte->datos() + corte->numMuestras());
    return true;
  } catch (...) {
    return false;
  }
}

struct Escena {
  std::string nombre;
  std::vector<uint16_t> muestras;
};

std::vector<Escena> escenas(int lado) {
  std::vector<Escena> e;
  const auto sintetica = [&](const char* nombre, std::vector<uint16_t> (*genera)(int)) {
    e.push_back({nombre, genera(lado)});
  };
  sintetica("bars on noise", barrasConRuido);
  sintetica("zeros: whole", todoCeros);
  sintetica("zeros: half", mitadCeros);
  sintetica("zeros: scattered", cerosDispersos);
  sintetica("high-contrast noise", ruidoContrastado);
  sintetica("uniform", uniforme);
  sintetica("random 16-bit", azar16);

  const std::string skimage = "/usr/lib/python3/dist-packages/skimage/data/";
  for (const char* foto : {"camera", "brick", "coins", "moon", "text", "page", "grass", "gravel"}) {
    Imagen im;
    if (!leePng(skimage + foto + ".png", im)) {
      std::fprintf(stderr, "%s: not installed (python3-skimage), skipped\n", foto);
      continue;
    }
    const std::vector<uint16_t> base = escala(im, std::min(lado, 512));
    e.push_back({foto, lado <= 512 ? base : tesela(base, 512, lado)});
  }
  const std::string pydicom = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";
  for (const char* corte : {"CT_small", "MR_small", "liver_1frame"}) {
    Imagen im;
    if (!leeDicom(pydicom + corte + ".dcm", im)) {
      std::fprintf(stderr, "%s: not installed (python3-pydicom), skipped\n", corte);
      continue;
    }
    e.push_back({corte, escala(im, lado)});
  }
  return e;
}

cv::Mat en8Bits(const std::vector<uint16_t>& v, int lado) {
  const int maximo = std::max<int>(1, *std::max_element(v.begin(), v.end()));
  cv::Mat m(lado, lado, CV_8UC1);
  for (int y = 0; y < lado; ++y)
    for (int x = 0; x < lado; ++x)
      m.at<uint8_t>(y, x) = static_cast<uint8_t>(v[static_cast<std::size_t>(y) * lado + x] * 255 / maximo);
  return m;
}

double ahora() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor time of the whole process, every thread together (ms): on a
// busy machine steadier than the time elapsed.
double proceso() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What one scene measured: the least time of each tool over the rounds
// (ms), elapsed and, for ours and LSD, of the processor.
struct Medida {
  double nuestro, lsd, fld, ed, difusion, deLaBiblioteca, nuestroCpu, lsdCpu, difusionCpu;
};

Medida mide(const Escena& e, int lado, int rondas) {
  const Dimensiones dims{lado, lado};
  const MapaParametros p = parametrosPorDefecto();
  const std::string datos = carpetaDatos();
  std::filesystem::create_directories(datos);
  const cv::Mat m8 = en8Bits(e.muestras, lado);
  const auto lsd = cv::createLineSegmentDetector();
  const auto fld = cv::ximgproc::createFastLineDetector();
  const auto ed = cv::ximgproc::createEdgeDrawing();
  std::vector<cv::Vec4f> lineas;
  std::vector<uint16_t> salida(e.muestras.size());

  constexpr double kNada = std::numeric_limits<double>::infinity();
  Medida r{kNada, kNada, kNada, kNada, kNada, 0, kNada, kNada, kNada};
  const auto cronometra = [](double& minimo, const std::function<void()>& f, double* cpu = nullptr) {
    const double t0 = ahora(), c0 = proceso();
    f();
    minimo = std::min(minimo, ahora() - t0);
    if (cpu) *cpu = std::min(*cpu, proceso() - c0);
  };
  for (int k = 0; k < rondas; ++k) {
    std::vector<uint16_t> v;
    cronometra(
        r.nuestro,
        [&] {
          v = e.muestras;
          Dimensiones d = dims;
          procesaImagen(mudo(), v.data(), &d, p, datos);
        },
        &r.nuestroCpu);
    cronometra(r.lsd, [&] { lsd->detect(m8, lineas); }, &r.lsdCpu);
    cronometra(r.fld, [&] { fld->detect(m8, lineas); });
    cronometra(r.ed, [&] {
      ed->detectEdges(m8);
      ed->detectLines(lineas);
    });
    const uint64_t antes = conduccionesDeLaBiblioteca();
    cronometra(
        r.difusion,
        [&] { difusionAU16(mudo(), e.muestras.data(), dims, kIteraciones, 1, 2000, 0.14, salida.data()); },
        &r.difusionCpu);
    // Of the eight conductions per sample and iteration the scheme reads.
    r.deLaBiblioteca = static_cast<double>(conduccionesDeLaBiblioteca() - antes) /
                       (8.0 * kIteraciones * static_cast<double>(e.muestras.size()));
  }
  return r;
}

// The stages of one followed run: each stage's elapsed time (ms), from the
// moment the run tells it starts to the next one's start, the last to the
// run's end (painting and the result files with it).
std::vector<double> porEtapas(const Escena& e, int lado, const std::vector<const char*>& nombres) {
  std::vector<double> ms(nombres.size(), 0);
  std::vector<uint16_t> v = e.muestras;
  Dimensiones d{lado, lado};
  int actual = -1;
  double desde = 0;
  const auto cierra = [&](double t) {
    if (actual >= 0) ms[static_cast<std::size_t>(actual)] += t - desde;
    desde = t;
  };
  Seguimiento seguimiento;
  seguimiento.avisa = [&](const char* etapa, int, int) {
    const int i = static_cast<int>(
        std::find_if(nombres.begin(), nombres.end(), [&](const char* n) { return std::strcmp(n, etapa) == 0; }) -
        nombres.begin());
    if (i == actual || i == static_cast<int>(nombres.size())) return;
    cierra(ahora());
    actual = i;
  };
  const Registro seguido{mudo().salida, mudo().avisos, nullptr, &seguimiento};
  procesaImagen(seguido, v.data(), &d, parametrosPorDefecto(), carpetaDatos());
  cierra(ahora());
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int rondas = 3;
  std::string filtro;
  bool etapas = false;
  std::vector<int> lados;
  for (int a = 1; a < argc; ++a) {
    const std::string s = argv[a];
    if (s == "--rondas" && a + 1 < argc)
      rondas = std::max(1, std::atoi(argv[++a]));
    else if (s == "--escena" && a + 1 < argc)
      filtro = argv[++a];
    else if (s == "--etapas")
      etapas = true;
    else if (s.rfind("--", 0) == 0)
      continue;  // the other benchmarks' options, as scripts/bench passes them
    else
      lados.push_back(std::atoi(s.c_str()));
  }
  if (lados.empty()) lados = {512, 2048};

  for (int lado : lados) {
    const double mp = static_cast<double>(lado) * lado / 1e6;
    std::printf("\n%d x %d, least of %d rounds (ms)\n\n", lado, lado, rondas);
    std::printf("| scene | ours | LSD | FLD | ED | ours/LSD | processor: ours | LSD | ours/LSD | diffusion ms/MP "
                "| processor | left to the library |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    double sumaLog = 0, peor = 0, sumaLogCpu = 0, peorCpu = 0;
    int cuantas = 0;
    const std::vector<Escena> todas = escenas(lado);
    for (const Escena& e : todas) {
      if (e.nombre.find(filtro) == std::string::npos) continue;
      const Medida r = mide(e, lado, rondas);
      const double razon = r.nuestro / r.lsd, razonCpu = r.nuestroCpu / r.lsdCpu;
      std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | %.1f | %.1f | %.2g |\n",
                  e.nombre.c_str(), r.nuestro, r.lsd, r.fld, r.ed, razon, r.nuestroCpu, r.lsdCpu, razonCpu,
                  r.difusion / mp, r.difusionCpu / mp, r.deLaBiblioteca);
      std::fflush(stdout);
      sumaLog += std::log(razon);
      peor = std::max(peor, razon);
      sumaLogCpu += std::log(razonCpu);
      peorCpu = std::max(peorCpu, razonCpu);
      ++cuantas;
    }
    if (cuantas > 0)
      std::printf("\ngeometric mean of ours/LSD %.2f (processor time %.2f), worst %.2f (%.2f), over %d scenes\n",
                  std::exp(sumaLog / cuantas), std::exp(sumaLogCpu / cuantas), peor, peorCpu, cuantas);
    if (!etapas) continue;
    const std::vector<const char*> nombres = {kEtapaSuavizado, kEtapaGradiente, kEtapaEstiramiento, kEtapaUmbral,
                                              kEtapaEtiquetado, kEtapaBusqueda, kEtapaPoda};
    std::printf("\nOurs by stage, one run (ms)\n\n| scene |");
    for (const char* n : nombres) std::printf(" %s |", n);
    std::printf("\n|---|");
    for (std::size_t i = 0; i < nombres.size(); ++i) std::printf("---:|");
    std::printf("\n");
    for (const Escena& e : todas) {
      if (e.nombre.find(filtro) == std::string::npos) continue;
      std::printf("| %s |", e.nombre.c_str());
      for (double ms : porEtapas(e, lado, nombres)) std::printf(" %.1f |", ms);
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  return 0;
}
