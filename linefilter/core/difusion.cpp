/*
 * Computes the diffusion plainly. Each iteration correlates the current image with eight
 * difference kernels over the positive samples only. It turns each difference into a flux by its
 * conduction and sums the eight fluxes with their weights. It then steps every sample by that sum
 * times delta_t. anunciaDifusion writes the parameters first and stops the run for an unknown
 * option.
 */
#include "difusion.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <stdexcept>

#include "difusion_comun.h"

// The diffusion as its scheme reads: one full-size array per difference,
// flux and sum. The fast reading (difusion_rapida.cpp) is held to it.

using namespace difusion_detalle;

namespace {

constexpr int kDirecciones = 8;

// Difference kernels in the order N, S, W, E, NE, SE, SW, NW: -1 at the
// centre, +1 at the neighbour ([a][b], a along the outer index).
const std::array<Filas<float>, kDirecciones>& nucleosDiferencia() {
  static const std::array<Filas<float>, kDirecciones> nucleos = [] {
    // Each pair is {row, column} of the neighbour in the 3x3 kernel. For example, N is {0, 1}, the
    // row above in the same column.
    constexpr int vecino[kDirecciones][2] = {{0, 1}, {2, 1}, {1, 0}, {1, 2},
                                             {0, 2}, {2, 2}, {2, 0}, {0, 0}};
    std::array<Filas<float>, kDirecciones> k;
    for (int d = 0; d < kDirecciones; ++d) {
      k[d] = nuevasFilas<float>(3, 3);
      k[d][1][1] = -1.0f;
      k[d][vecino[d][0]][vecino[d][1]] = 1.0f;
    }
    return k;
  }();
  return nucleos;
}

}  // namespace

namespace difusion_detalle {

bool anunciaDifusion(const Registro& registro, int iteraciones, int opcion, int kappa, double delta_t) {
  registro.salida << "Anisotropico devuelve float" << std::endl;
  registro.salida << "iteraciones " << iteraciones << std::endl;
  registro.salida << "opcion " << opcion << std::endl;
  registro.salida << "kappa " << kappa << std::endl;
  registro.salida << "delta_t " << delta_t << std::endl;
  // Only options 1 and 2 go on to be smoothed.
  if (opcion == 1 || opcion == 2) return true;
  registro.avisos << "difusionAnisotropica: conduction option " << opcion
            << " unknown, image left unsmoothed" << std::endl;
  return false;
}

}  // namespace difusion_detalle

std::vector<float> correlacionEnmascarada(const float* imagen, const Dimensiones& dims,
                                          const Filas<float>& nucleo, int k) {
  // Every one of the first k rows must hold k weights, since the loops below index nucleo[a][b]
  // for a, b < k.
  if (k < 0 || nucleo.size() < static_cast<std::size_t>(k))
    throw std::invalid_argument("kernel smaller than its size");
  for (int a = 0; a < k; ++a)
    if (nucleo[a].size() < static_cast<std::size_t>(k))
      throw std::invalid_argument("kernel smaller than its size");

  const std::size_t n = numMuestras(dims);
  std::vector<float> salida(n);
  // An empty image returns the empty result before the padded copy is built.
  if (n == 0) return salida;

  const std::size_t n0 = static_cast<std::size_t>(dims.dim0);
  const std::size_t n1 = static_cast<std::size_t>(dims.dim1);
  // For k = 3, r is 1, so each row of the padded copy is n1 + 2 wide.
  const std::size_t r = static_cast<std::size_t>(k / 2);
  const std::size_t ancho = n1 + 2 * r;
  // The frame of -1 is never counted, so a window at the border averages over
  // the samples inside the image only.
  std::vector<float> p((n0 + 2 * r) * ancho, -1.0f);
  for (std::size_t i = 0; i < n0; ++i)
    for (std::size_t j = 0; j < n1; ++j) p[(i + r) * ancho + j + r] = imagen[i * n1 + j];

  for (std::size_t i = 0; i < n0; ++i) {
    for (std::size_t j = 0; j < n1; ++j) {
      float suma = 0.0f;
      int cuenta = 0;
      for (int a = 0; a < k; ++a) {
        const float* fila = &p[(i + a) * ancho + j];
        for (int b = 0; b < k; ++b) {
          const float v = fila[b];
          // Zero, the frame and NaN all fail this test.
          if (v > 0.0f) {
            suma += v * nucleo[a][b];
            ++cuenta;
          }
        }
      }
      // No positive sample gives 0/0, which is NaN. For example, under the N kernel a centre of 5
      // and a north of 7 with zeros elsewhere give (7 - 5) / 2 = 1.
      salida[i * n1 + j] = suma / static_cast<float>(cuenta);
    }
  }
  return salida;
}

std::vector<float> sumaPonderada8(int dx, int dy, double dd, const Dimensiones& dims,
                                  const float* fN, const float* fS, const float* fW,
                                  const float* fE, const float* fNE, const float* fSE,
                                  const float* fSW, const float* fNW) {
  const float wy = pesoEje(dy);
  const float wx = pesoEje(dx);
  // With dd = sqrt(2) this is about 0.5.
  const float wd = static_cast<float>(1.0 / (dd * dd));
  const std::size_t n = numMuestras(dims);
  std::vector<float> s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = wy * fN[i] + wy * fS[i] + wx * fW[i] + wx * fE[i] + wd * fNE[i] + wd * fSE[i] +
           wd * fSW[i] + wd * fNW[i];
  return s;
}

std::vector<float> difusionAnisotropicaReferencia(const Registro& registro, const uint16_t* imagen,
                                                  const Dimensiones& dims, int iteraciones, int opcion, int kappa,
                                                  double delta_t) {
  const std::size_t n = numMuestras(dims);
  // The samples are converted to float. If the option is rejected, this unsmoothed copy is what is
  // returned.
  std::vector<float> img(imagen, imagen + n);
  if (!anunciaDifusion(registro, iteraciones, opcion, kappa, delta_t)) return img;
  const float kappaF = static_cast<float>(kappa);
  const auto& nucleos = nucleosDiferencia();

  // These are allocated once and overwritten every iteration. Only the gradients are rebuilt from
  // the image as it stands.
  std::array<std::vector<float>, kDirecciones> coeficiente;
  std::array<std::vector<float>, kDirecciones> flujo;
  for (int d = 0; d < kDirecciones; ++d) {
    coeficiente[d].resize(n);
    flujo[d].resize(n);
  }
  const double dd = std::sqrt(2.0);

  for (int it = 0; it < iteraciones; ++it) {
    std::array<std::vector<float>, kDirecciones> gradiente;
    for (int d = 0; d < kDirecciones; ++d)
      gradiente[d] = correlacionEnmascarada(img.data(), dims, nucleos[d], 3);

    for (int d = 0; d < kDirecciones; ++d) {
      for (std::size_t i = 0; i < n; ++i) {
        coeficiente[d][i] = conduccion(gradiente[d][i], kappaF, opcion);
        flujo[d][i] = coeficiente[d][i] * gradiente[d][i];
      }
    }

    // Steps of 1 on the axes and sqrt(2) on the diagonals.
    const std::vector<float> s =
        sumaPonderada8(1, 1, dd, dims, flujo[0].data(), flujo[1].data(), flujo[2].data(),
                       flujo[3].data(), flujo[4].data(), flujo[5].data(), flujo[6].data(),
                       flujo[7].data());
    for (std::size_t i = 0; i < n; ++i)
      img[i] = static_cast<float>(static_cast<double>(img[i]) + static_cast<double>(s[i]) * delta_t);
  }
  return img;
}
