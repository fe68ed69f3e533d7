#include "difusion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "cpu.h"
#include "difusion_banda.h"
#include "paralelo.h"

// The diffusion's fast reading: the rows of each iteration shared among the
// cores, each band in the widest lanes the machine has (difusion_banda.h).
// It gives the plain reading's floats (difusion.cpp) on every image.

using namespace difusion_detalle;

namespace {

std::atomic<uint64_t> deLaBiblioteca{0};

#if !OSMAVU_PLAIN_ONLY
// The same passes compiled for processors with AVX-512 and with AVX2; each
// performs the same operations on every value as the plain one below.
[[OSMAVU_AVX512]] void iteraFilasAvx512(const PasoDifusion& paso, std::size_t desde, std::size_t hasta) {
  iteraConFma(paso, desde, hasta);
}

[[OSMAVU_AVX512]] void conduccionesAvx512(const float* g, float* c, std::size_t n, float kappaF, int opcion) {
  conduccionesDe<true>(g, c, n, kappaF, opcion);
}

[[OSMAVU_AVX2]] void iteraFilasAvx2(const PasoDifusion& paso, std::size_t desde, std::size_t hasta) {
  iteraConFma(paso, desde, hasta);
}

[[OSMAVU_AVX2]] void conduccionesAvx2(const float* g, float* c, std::size_t n, float kappaF, int opcion) {
  conduccionesDe<true>(g, c, n, kappaF, opcion);
}
#endif

void iteraFilasBase(const PasoDifusion& paso, std::size_t desde, std::size_t hasta) {
  BandaDifusion<false, false>(paso).itera(desde, hasta);
}

void conduccionesBase(const float* g, float* c, std::size_t n, float kappaF, int opcion) {
  conduccionesDe<false>(g, c, n, kappaF, opcion);
}

// One compiled reading of the iteration and of the conductions.
struct Juego {
  void (*iteraFilas)(const PasoDifusion&, std::size_t, std::size_t);
  void (*conducciones)(const float*, float*, std::size_t, float, int);
};

// The reading for the lanes in use.
Juego juego() {
#if !OSMAVU_PLAIN_ONLY
  switch (carriles()) {
    case Carriles::avx512: return {iteraFilasAvx512, conduccionesAvx512};
    case Carriles::avx2: return {iteraFilasAvx2, conduccionesAvx2};
    case Carriles::ninguno: break;
  }
#endif
  return {iteraFilasBase, conduccionesBase};
}

// dobleAU16 of each value, in lanes: a value that fits 32 bits keeps the
// same low 16 bits truncated to 32 as to 64; the few others (and NaN) are
// taken again one by one.
void aU16(const float* valores, uint16_t* salida, std::size_t n) {
  const int fuera = segunCarriles([=]() __attribute__((always_inline)) {
    int f = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const float v = valores[i];
      const bool cabe = std::fabs(v) < 0x1p31f;
      salida[i] = static_cast<uint16_t>(static_cast<int32_t>(cabe ? v : 0.0f));
      f |= !cabe;
    }
    return f;
  });
  if (!fuera) return;
  for (std::size_t i = 0; i < n; ++i)
    if (!(std::fabs(valores[i]) < 0x1p31f)) salida[i] = dobleAU16(valores[i]);
}

// The fast diffusion of a non-empty image by at least one iteration of a
// known option, each row of the result handed to entrega(row, i) as the
// last step reads it: the callers keep it in the form they need without a
// full-size copy of their own. The input is read only before the first
// iteration, so the result may go back into it. Each iteration is told to
// the sink's follower, which may stop the run there.
template <typename Entrega>
void difunde(const Registro& registro, const uint16_t* imagen, const Dimensiones& dims, int iteraciones,
             int opcion, int kappa, double delta_t, Cocientes cocientes, Entrega entrega) {
  const std::size_t n0 = static_cast<std::size_t>(dims.dim0);
  const std::size_t n1 = static_cast<std::size_t>(dims.dim1);
  const std::size_t ancho = n1 + 2;
  // Two framed images, allocated once: each iteration reads one and writes
  // the other's interior; the frames of -1 are never written. Only what is
  // read before it is written is set: p whole, q's frame (its interior is
  // first written by iteration 0). Each band sets its own rows, and so
  // touches their pages first on its own core.
  const std::size_t total = (n0 + 2) * ancho;
  const auto p = std::make_unique_for_overwrite<float[]>(total), q = std::make_unique_for_overwrite<float[]>(total);
  const auto preparaFilas = [&](std::size_t desde, std::size_t hasta) {
    if (desde == 0) {
      std::fill_n(&p[0], ancho, -1.0f);
      std::fill_n(&q[0], ancho, -1.0f);
    }
    if (hasta == n0) {
      std::fill_n(&p[(n0 + 1) * ancho], ancho, -1.0f);
      std::fill_n(&q[(n0 + 1) * ancho], ancho, -1.0f);
    }
    for (std::size_t i = desde; i < hasta; ++i) {
      float* fp = &p[(i + 1) * ancho];
      float* fq = &q[(i + 1) * ancho];
      fp[0] = fq[0] = fp[n1 + 1] = fq[n1 + 1] = -1.0f;
      std::copy_n(imagen + i * n1, n1, fp + 1);
    }
  };

  const float kappaF = static_cast<float>(kappa);
  const Divisor divisorKappa = divisor(kappaF);
  const float wy = pesoEje(1), wx = pesoEje(1);
  const float wd = static_cast<float>(1.0 / (std::sqrt(2.0) * std::sqrt(2.0)));
  // Step 0 sets the images, step k = 1 ... iteraciones takes iteration k - 1,
  // reading one image and writing the other by k's parity, and the last
  // step copies the last image out. pequenas[k] tells whether the image
  // iteration k reads was given a positive value below 2^-98 (the slice's
  // own samples are whole numbers).
  const float* ultima = iteraciones % 2 == 0 ? p.get() : q.get();
  std::vector<std::atomic<bool>> pequenas(static_cast<std::size_t>(iteraciones) + 1);
  const bool conDivisor = cocientes == Cocientes::conDivisor;
  enBandasPorPasos(n0, n1, iteraciones + 2,
                   [&, itera = juego().iteraFilas](std::size_t desde, std::size_t hasta, int k) {
                     if (desde == 0 && k >= 1) registro.avanza(kEtapaSuavizado, k - 1, iteraciones);
                     if (k == 0) {
                       preparaFilas(desde, hasta);
                     } else if (k <= iteraciones) {
                       const bool par = k % 2 == 1;
                       const auto it = static_cast<std::size_t>(k - 1);
                       const PasoDifusion paso{par ? p.get() : q.get(),
                                               par ? q.get() : p.get(),
                                               ancho,
                                               n1,
                                               kappaF,
                                               divisorKappa,
                                               opcion,
                                               wy,
                                               wx,
                                               wd,
                                               delta_t,
                                               !conDivisor && !pequenas[it].load(std::memory_order_relaxed),
                                               &pequenas[it + 1],
                                               &deLaBiblioteca};
                       itera(paso, desde, hasta);
                     } else {
                       for (std::size_t i = desde; i < hasta; ++i) entrega(ultima + (i + 1) * ancho + 1, i);
                     }
                   });
}

}  // namespace

std::vector<float> difusionAnisotropica(const Registro& registro, const uint16_t* imagen, const Dimensiones& dims,
                                        int iteraciones, int opcion, int kappa, double delta_t,
                                        Cocientes cocientes) {
  const std::size_t n = numMuestras(dims);
  if (!anunciaDifusion(registro, iteraciones, opcion, kappa, delta_t) || n == 0 || iteraciones <= 0)
    return std::vector<float>(imagen, imagen + n);
  std::vector<float> img(n);
  const std::size_t n1 = static_cast<std::size_t>(dims.dim1);
  difunde(registro, imagen, dims, iteraciones, opcion, kappa, delta_t, cocientes,
          [&](const float* fila, std::size_t i) { std::copy_n(fila, n1, &img[i * n1]); });
  return img;
}

void difusionAU16(const Registro& registro, const uint16_t* imagen, const Dimensiones& dims, int iteraciones,
                  int opcion, int kappa, double delta_t, uint16_t* salida, Cocientes cocientes) {
  const std::size_t n = numMuestras(dims);
  if (!anunciaDifusion(registro, iteraciones, opcion, kappa, delta_t) || n == 0 || iteraciones <= 0) {
    if (salida != imagen) std::copy_n(imagen, n, salida);
    return;
  }
  const std::size_t n1 = static_cast<std::size_t>(dims.dim1);
  difunde(registro, imagen, dims, iteraciones, opcion, kappa, delta_t, cocientes,
          [&](const float* fila, std::size_t i) { aU16(fila, salida + i * n1, n1); });
}

std::vector<float> conducciones(const std::vector<float>& gradientes, int kappa, int opcion) {
  std::vector<float> c(gradientes.size());
  const float kappaF = static_cast<float>(kappa);
  juego().conducciones(gradientes.data(), c.data(), c.size(), kappaF, opcion);
  return c;
}

uint64_t conduccionesDeLaBiblioteca() { return deLaBiblioteca.load(std::memory_order_relaxed); }

std::vector<uint16_t> flotanteAU16(const float* valores, int cuenta) {
  const std::size_t n = cuenta > 0 ? static_cast<std::size_t>(cuenta) : 0;
  std::vector<uint16_t> salida(n);
  aU16(valores, salida.data(), n);
  return salida;
}
