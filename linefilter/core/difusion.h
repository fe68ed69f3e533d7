#pragma once

#include <cstdint>
#include <vector>

#include "registro.h"
#include "tipos.h"

// How the fast reading divides a window's differences by its count: with
// the vector lanes, without the divider unless the image holds a positive
// value below 2^-98, which whole-numbered slices seldom come to
// (`rapidos`, what the run does); or with it throughout (`conDivisor`, so
// that the tests hold that reading to the plain one too).
enum class Cocientes { rapidos, conDivisor };

// Perona-Malik diffusion over the eight neighbours. Differences are taken
// over the positive samples of each 3x3 window only, which also decides the
// border and zero regions. opcion 1 is the exponential conduction, 2 the
// rational one; any other option leaves the image as it is (and says so in
// the sink's warnings). Writes its opening lines to the sink. The input is
// not changed. Rows are shared among the cores; the result is the same for
// any number of them, and in any lanes (cpu.h).
std::vector<float> difusionAnisotropica(const Registro& registro, const uint16_t* imagen, const Dimensiones& dims,
                                        int iteraciones, int opcion, int kappa, double delta_t,
                                        Cocientes cocientes = Cocientes::rapidos);
// The same computed plainly, one full-size array per difference, flux and sum
// as the scheme reads: the check the fast one is held to.
std::vector<float> difusionAnisotropicaReferencia(const Registro& registro, const uint16_t* imagen,
                                                  const Dimensiones& dims, int iteraciones, int opcion, int kappa,
                                                  double delta_t);

// flotanteAU16 of difusionAnisotropica's result, written to the dim0 x dim1
// values of salida (which may be imagen itself) without a full-size array
// of floats or a second array of samples.
void difusionAU16(const Registro& registro, const uint16_t* imagen, const Dimensiones& dims, int iteraciones,
                  int opcion, int kappa, double delta_t, uint16_t* salida, Cocientes cocientes = Cocientes::rapidos);

// The conduction of each difference as the fast diffusion takes it: for
// opcion 1 exp(-q), q = (g/kappa)^2 in single precision, the exponential in
// double precision rounded to float, as the library gives it.
std::vector<float> conducciones(const std::vector<float>& gradientes, int kappa, int opcion);

// How many conductions the fast diffusion has left to the library so far,
// every call and thread together: a benchmark reads it before and after a
// run to tell how often the fast exponential could not vouch for its float.
uint64_t conduccionesDeLaBiblioteca();

// Correlation with a k x k kernel over the positive window elements only,
// divided by how many there are; outside the image counts as not positive.
// A window without positive elements gives NaN. The kernel must have k rows
// of at least k weights (std::invalid_argument otherwise).
std::vector<float> correlacionEnmascarada(const float* imagen, const Dimensiones& dims,
                                          const Filas<float>& nucleo, int k);

// Weighted sum of the eight fluxes: 1/(dy*dy) on N and S, 1/(dx*dx) on W and
// E (integer quotients, so a step above 1 weighs 0 and a step of 0 weighs 0
// too), 1/(dd*dd) on the diagonals.
std::vector<float> sumaPonderada8(int dx, int dy, double dd, const Dimensiones& dims,
                                  const float* fN, const float* fS, const float* fW,
                                  const float* fE, const float* fNE, const float* fSE,
                                  const float* fSW, const float* fNW);

// dobleAU16 of each of the first cuenta values.
std::vector<uint16_t> flotanteAU16(const float* valores, int cuenta);
