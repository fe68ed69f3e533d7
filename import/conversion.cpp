/*
 * Derives 16-bit display volumes from a read volume without changing it. escalarA16Bits stretches
 * each slice from its own stored limits, invertir16Bits flips each sample, and
 * escalarFlotantesA16Bits collects every slice as floats so estiraFlotantes can stretch them all
 * against one shared range. Slots a reader left empty become zero-filled slices.
 */
#include "conversion.h"

#include <algorithm>

namespace {

// The limits as the slice stores them: signed for a CorteShort, so that its
// samples (which comoDouble gives signed) fall between them.
void limites(const Corte& c, double& inferior, double& superior) {
  if (const auto* d = dynamic_cast<const CorteDouble*>(&c)) {
    inferior = d->minimoDouble();
    superior = d->maximoDouble();
  } else if (const auto* s = dynamic_cast<const CorteShort*>(&c)) {
    // A CorteShort reports its stored signed bounds rather than minimo/maximo, matching the signed
    // values comoDouble gives.
    inferior = s->inferior();
    superior = s->superior();
  } else {
    inferior = c.minimo();
    superior = c.maximo();
  }
}

// A slot a reader left empty holds no samples; it becomes a black slice.
const Corte* corteOVacio(const Cubo& v, int i) {
  // Slots at or past cortesPresentes give null. The caller's buffer from make_unique<uint16_t[]>
  // is value-initialised, so it stays all zero.
  return i < v.cortesPresentes() ? v.corte(i) : nullptr;
}

}  // namespace

std::unique_ptr<Cubo> escalarA16Bits(const Cubo& volumen, const Bitacora& log) {
  const AttributeMap& a = volumen.atributosRef();
  // A missing pixel size throws here, before any output is built.
  const std::string x = a.at("PixelDimx"), y = a.at("PixelDimy"), z = a.at("PixelDimz");
  log.depuracion().noquote() << QStringLiteral("valores del tamaño del pixel") + QStringLiteral("     ") +
                            QString::fromStdString(x) + QStringLiteral("  ") +
                            QString::fromStdString(y) + QStringLiteral("  ") +
                            QString::fromStdString(z);

  const Geometria& g = volumen.geometria();
  const std::size_t n = g->numMuestras();
  auto salida = std::make_unique<Cubo>(g, volumen.numCortes(), volumen.atributos());
  for (int i = 0; i < volumen.numCortes(); ++i) {
    auto datos = std::make_unique<uint16_t[]>(n);
    if (const Corte* fuente = corteOVacio(volumen, i)) {
      double lo = 0, hi = 0;
      limites(*fuente, lo, hi);
      const Muestras<double> m = fuente->comoDouble();
      // The scale is rounded to single precision, the product is not: 300 in a
      // slice spanning 100…300 gives 65534.
      const double escala = static_cast<float>(65535.0 / (hi - lo));
      // With hi equal to lo the scale is infinite but never used; the slice keeps its zeros.
      // Samples past n or past the source's size are left at zero too.
      if (hi != lo)
        for (std::size_t k = 0; k < n && k < m.size(); ++k)
          datos[k] = static_cast<uint16_t>(static_cast<uint32_t>(truncaA32((m[k] - lo) * escala)));
    }
    // Every output slice gets the limits 0..65535, whatever its actual range.
    salida->ponCorte(std::make_unique<CorteUnsignedShort>(std::move(datos), 0, 65535, g), i);
  }
  return salida;
}

std::unique_ptr<Cubo> invertir16Bits(const Cubo& volumen) {
  const AttributeMap& a = volumen.atributosRef();
  // These lookups only assert presence: a missing key throws std::out_of_range before any slice is
  // made.
  a.at("PixelDimx");
  a.at("PixelDimy");
  a.at("PixelDimz");
  a.at("ST");

  const Geometria& g = volumen.geometria();
  const std::size_t n = g->numMuestras();
  auto salida = std::make_unique<Cubo>(g, volumen.numCortes(), volumen.atributos());
  for (int i = 0; i < volumen.numCortes(); ++i) {
    auto datos = std::make_unique<uint16_t[]>(n);
    uint16_t inferior = 0, superior = 0;
    if (const Corte* fuente = corteOVacio(volumen, i)) {
      const Muestras<uint16_t> m = fuente->comoUShort();
      for (std::size_t k = 0; k < n && k < m.size(); ++k) datos[k] = uint16_t(65535u - m[k]);
      // The limits are copied from the source uninverted. An empty slot gets limits 0 and 0.
      inferior = uint16_t(fuente->minimo());
      superior = uint16_t(fuente->maximo());
    }
    salida->ponCorte(std::make_unique<CorteUnsignedShort>(std::move(datos), inferior, superior, g), i);
  }
  return salida;
}

void estiraFlotantes(const std::vector<std::vector<float>>& leidos, const std::vector<int16_t*>& destinos) {
  // Starting bounds of ±999999 mean a volume wholly above 999999 or below -999999 keeps that
  // bound. With no samples at all the bounds stay crossed and nothing is written.
  float maximo = -999999.0f;
  float minimo = 999999.0f;
  for (const auto& corte : leidos)
    for (float v : corte) {
      if (v > maximo) maximo = v;
      if (v < minimo) minimo = v;
    }
  const bool planos = maximo == minimo;
  const float escala = static_cast<float>(32767.0 / (double(maximo) - double(minimo)));
  for (std::size_t c = 0; c < leidos.size(); ++c) {
    const std::vector<float>& fuente = leidos[c];
    int16_t* destino = destinos[c];
    for (std::size_t i = 0; i < fuente.size(); ++i) {
      // Over a volume spanning 0..2 the scale is 16383.5, so a sample of 1 gives a product of
      // 16383.5 and a sample of 2 gives 32767.
      const float producto = (fuente[i] - minimo) * escala;
      destino[i] = planos ? 0 : static_cast<int16_t>(static_cast<uint32_t>(truncaA32(producto)));
    }
  }
}

std::unique_ptr<Cubo> escalarFlotantesA16Bits(const Cubo& volumen) {
  const Geometria& g = volumen.geometria();
  const std::size_t n = g->numMuestras();
  const int cortes = volumen.numCortes();
  std::vector<std::vector<float>> leidos(static_cast<std::size_t>(cortes));
  std::vector<std::unique_ptr<uint16_t[]>> datos(static_cast<std::size_t>(cortes));
  std::vector<int16_t*> destinos(static_cast<std::size_t>(cortes));
  for (int i = 0; i < cortes; ++i) {
    std::vector<float>& l = leidos[static_cast<std::size_t>(i)];
    // Missing slots contribute n zeros, and those zeros take part in the shared minimum and
    // maximum.
    l.assign(n, 0.0f);
    if (const Corte* fuente = corteOVacio(volumen, i)) {
      const Muestras<double> m = fuente->comoDouble();
      for (std::size_t k = 0; k < n && k < m.size(); ++k) l[k] = static_cast<float>(m[k]);
    }
    datos[static_cast<std::size_t>(i)] = std::make_unique<uint16_t[]>(n);
    // estiraFlotantes writes only 0..32767, so reading the same buffer as unsigned gives identical
    // values.
    destinos[static_cast<std::size_t>(i)] = reinterpret_cast<int16_t*>(datos[static_cast<std::size_t>(i)].get());
  }
  estiraFlotantes(leidos, destinos);
  auto salida = std::make_unique<Cubo>(g, cortes, volumen.atributos());
  for (int i = 0; i < cortes; ++i) {
    const uint16_t* d = datos[static_cast<std::size_t>(i)].get();
    // The limits come from what was written in this slice. With n equal to 0 no element is read
    // and both limits are 0.
    const auto [inferior, superior] = n ? std::minmax_element(d, d + n) : std::pair<const uint16_t*, const uint16_t*>{};
    salida->ponCorte(std::make_unique<CorteUnsignedShort>(std::move(datos[static_cast<std::size_t>(i)]),
                                                          n ? *inferior : 0, n ? *superior : 0, g),
                     i);
  }
  return salida;
}
