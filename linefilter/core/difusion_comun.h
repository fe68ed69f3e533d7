#pragma once

#include <cmath>
#include <cstdint>

#include "registro.h"

// What the diffusion's plain reading and its fast reading share.
namespace difusion_detalle {

// 1/(paso*paso) as an integer quotient; a step of 0 has no meaning as a grid
// spacing and weighs nothing instead of dividing by zero.
inline float pesoEje(int paso) {
  const int64_t cuadrado = int64_t{paso} * paso;
  return cuadrado == 0 ? 0.0f : static_cast<float>(1 / cuadrado);
}

// The run's opening lines; false for an option without a conduction, which
// leaves the image as it is.
bool anunciaDifusion(const Registro& registro, int iteraciones, int opcion, int kappa, double delta_t);

// The conduction of one difference, as both readings compute it.
inline float conduccion(float gradiente, float kappaF, int opcion) {
  const float t = gradiente / kappaF;
  const float q = t * t;
  return opcion == 1 ? static_cast<float>(std::exp(-static_cast<double>(q)))
                     : static_cast<float>(1.0 / static_cast<double>(q + 1.0f));
}

}  // namespace difusion_detalle
