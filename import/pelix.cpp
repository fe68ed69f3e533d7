/*
 * Reads the older Pelix sinogram format, one file a slice of little-endian doubles. The header is
 * found by scanning back from the end for a positive value followed by six zeros. leerPelixOld
 * sizes every slice from the last file and checks the whole allocation against the bytes on disk.
 * It then reads each file into a buffer, taking the geometry from the first file's header and the
 * distances from the last header found, and builds the CuboSinograma from the slices.
 * pareceFicheroPelix applies the same header search to a file's tail to decide whether it is this
 * format at all.
 */
#include "pelix.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

#include "crudo.h"
#include "errores.h"
#include "texto.h"

namespace {

// Samples are copied from the file bytes straight into doubles, which reads them correctly only on
// a little-endian host.
static_assert(std::endian::native == std::endian::little, "the readers assume a little-endian host");

constexpr int kValoresCabecera = 7;

// The Pelix header of one file: the seven values ending at the last positive
// value that is followed by six zeros (the file's end counting as zeros).
struct CabeceraPelix {
  bool hallada = false;
  double h[kValoresCabecera] = {};
};

CabeceraPelix buscaCabecera(const std::vector<double>& v) {
  CabeceraPelix c;
  const std::size_t n = v.size();
  // From the end: the first match found is the last one in the file.
  for (std::size_t p = n; p-- > kValoresCabecera - 1;) {
    if (!(v[p] > 0.0)) continue;
    bool ceros = true;
    // For example, take 20 values with v[12] = 3 and v[13] … v[19] all 0. Positions p = 19 … 13
    // fail the positive test, while p = 12 passes with six zeros after it, so h takes v[6] …
    // v[12].
    for (std::size_t q = p + 1; q <= p + 6 && q < n; ++q)
      if (v[q] != 0.0) {
        ceros = false;
        break;
      }
    if (!ceros) continue;
    c.hallada = true;
    std::copy(v.begin() + static_cast<std::ptrdiff_t>(p - 6), v.begin() + static_cast<std::ptrdiff_t>(p + 1), c.h);
    return c;
  }
  return c;
}

}  // namespace

std::unique_ptr<CuboSinograma> leerPelixOld(const QStringList& ficheros, ObservadorLectura& o) {
  if (ficheros.isEmpty()) throw ErrorLectura("", "no file was chosen");
  const int numFicheros = static_cast<int>(ficheros.size());
  ProgresoLectura progreso(o, QStringLiteral("Leyendo imagenes ..."), numFicheros);
  const Bitacora& log = o.bitacora();
  log.depuracion().noquote() << "Leyo imagen antes while";

  // The last file's size sets the samples of every slice.
  const std::string primera = rutaLocal(ficheros.first());
  const std::string ultima = rutaLocal(ficheros.last());
  uint64_t enFicheros = 0;
  // A file whose size cannot be read counts 0 bytes here, so the total is what the disk really
  // holds.
  for (const QString& r : ficheros) enFicheros += uint64_t(std::max<int64_t>(tamanoFichero(rutaLocal(r)), 0));
  const int64_t tamanoUltimo = tamanoFichero(ultima);
  if (tamanoUltimo < 0) throw ErrorLectura(ultima, "the file cannot be opened");
  // Samples a slice are the last file's doubles minus the seven header values. For example, a
  // 4,096-byte last file holds 512 doubles, so w = 505.
  const int64_t w = tamanoUltimo / 8 - kValoresCabecera;
  if (w < 1)
    throw ErrorLectura(ultima, "the file holds " + std::to_string(tamanoUltimo) +
                                   " bytes: no sample before the seven values of a Pelix header");
  const uint64_t muestras = static_cast<uint64_t>(w);
  // The products saturate, so a huge claim cannot wrap into a small one. The check runs before any
  // slice buffer is allocated.
  compruebaReserva(primera, productoSaturado(productoSaturado(muestras, 8), uint64_t(numFicheros)), enFicheros,
                   std::to_string(numFicheros) + " slice(s) of the last file's " + std::to_string(muestras) +
                       " samples",
                   "the other files are far smaller than the last");

  AvisosLectura avisos(o);
  int alto = 0;
  float pixelX = 0, pixelY = 0, grosor = 0, dfo = 0, dfdet = 0;
  std::vector<std::unique_ptr<double[]>> cortes(static_cast<std::size_t>(numFicheros));
  std::vector<double> valores;
  for (int i = 0; i < numFicheros; ++i) {
    const std::string ruta = rutaLocal(ficheros[i]);
    log.depuracion().noquote() << ficheros[i];
    log.depuracion().noquote() << "SE ABRE EL FICHERO PARA LEER FORMATO PELIX";
    // make_unique<double[]> value-initialises the array, which is why a short or unopened file's
    // missing samples are 0.
    cortes[i] = std::make_unique<double[]>(muestras);
    int64_t tamano = 0;
    const FicheroAbierto f = abreBinario(ruta, tamano);
    if (!f) {
      log.salida << "NO SE PUEDE ABRIR EL FICHERO" << std::flush;
      // Only the first file is required, since it carries the geometry. A later file that cannot
      // be opened keeps its zeroed slice and adds a warning.
      if (i == 0) throw ErrorLectura(ruta, "the file cannot be opened");
      avisos.anade(ruta, "the file cannot be opened; its slice is 0");
      progreso.valor(i + 1);
      continue;
    }
    // Only whole doubles are read. A trailing partial double is ignored, and a read cut short
    // shrinks the vector to what arrived.
    valores.assign(static_cast<std::size_t>(tamano / 8), 0.0);
    const uint64_t leidos = leeHasta(f.get(), reinterpret_cast<char*>(valores.data()), valores.size() * 8) / 8;
    valores.resize(static_cast<std::size_t>(leidos));

    const CabeceraPelix c = buscaCabecera(valores);
    if (c.hallada) {
      const int modo = truncaA32(c.h[2]);
      if (i == 0) {
        if (modo < 0)
          throw ErrorLectura(ruta, "the Pelix header gives the mode " + std::to_string(modo) +
                                       ", which gives no pixel sizes");
        alto = truncaA32(c.h[0]);
        if (alto < 1)
          throw ErrorLectura(ruta, "the Pelix header gives a slice height (h0) of " +
                                       textoNumero(c.h[0]) + "; it must be at least 1");
        // w / alto is the slice width. It must give at least one column and fit an int. For
        // example, w = 505 with alto 5 gives 101 columns; any remainder of the division is
        // dropped.
        if (w / alto < 1 || w / alto > INT_MAX)
          throw ErrorLectura(ruta, "the Pelix header's slice height " + std::to_string(alto) +
                                       " does not fit the " + std::to_string(w) + " samples of a file");
      }
      // The distances are taken from every file that has a header, so the last such file's values
      // remain.
      dfo = static_cast<float>(c.h[5]);
      dfdet = static_cast<float>(c.h[6]);
      // Mode 0 gives separate x (h4) and y (h3) pixel sizes and a thickness of 1. A positive mode
      // gives square pixels of h3 and the thickness h4. The pixel sizes come only from the first
      // file, and a negative mode after the first file changes nothing.
      if (modo == 0) {
        if (i == 0) {
          pixelX = static_cast<float>(c.h[4]);
          pixelY = static_cast<float>(c.h[3]);
        }
        grosor = 1.0f;
      } else if (modo > 0) {
        if (i == 0) pixelX = pixelY = static_cast<float>(c.h[3]);
        grosor = static_cast<float>(c.h[4]);
      }
    } else if (i == 0) {
      // Only the first file must have a header; a later file without one is still copied as
      // samples.
      throw ErrorLectura(ruta, "no Pelix header was found (a positive value followed by six zeros)");
    }

    // At most muestras values are copied from the file's start. For a file no longer than the
    // last, that includes its own header values; anything past muestras is left out.
    const uint64_t copiados = std::min<uint64_t>(muestras, valores.size());
    std::copy(valores.begin(), valores.begin() + static_cast<std::ptrdiff_t>(copiados), cortes[i].get());
    // propios counts the file's values without its header. For example, 400 doubles give 393
    // against 505, so the file is reported short.
    const uint64_t propios = valores.size() >= kValoresCabecera ? valores.size() - kValoresCabecera : 0;
    if (propios < muestras)
      avisos.anade(ruta, "the file is short: it holds " + std::to_string(propios) + " of the " +
                        std::to_string(muestras) + " samples the last file gives; the missing samples are 0");
    else if (propios > muestras)
      avisos.anade(ruta, "the file holds " + std::to_string(propios) + " samples, more than the " +
                        std::to_string(muestras) + " the last file gives; the rest is ignored");
    progreso.valor(i + 1);
  }

  avisos.entrega();
  // alto was set from the first file, which the loop requires to have a valid header, so the
  // divisor is at least 1.
  const int ancho = static_cast<int>(w / alto);
  log.depuracion() << ancho << alto << pixelX << pixelY;

  AttributeMap atributos;
  atributos.set("ST", textoNumero(grosor));
  atributos.set("PixelDimx", textoNumero(pixelX));
  atributos.set("PixelDimy", textoNumero(pixelY));
  atributos.set("PixelDimz", textoNumero(1.0));
  atributos.set("FileName", primera);

  Geometria g = nuevaGeometria(ancho, alto);
  auto cubo = std::make_unique<CuboSinograma>(g, numFicheros, dfo, dfdet, atributos);
  for (int i = 0; i < numFicheros; ++i) {
    const double* d = cortes[i].get();
    double superior = -999999.0, inferior = 999999.0;
    // Each slice's lowest and highest values, scanned over every sample, give the range handed to
    // its CorteDouble.
    for (uint64_t k = 0; k < muestras; ++k) {
      if (d[k] > superior) superior = d[k];
      if (d[k] < inferior) inferior = d[k];
    }
    cubo->ponCorte(std::make_unique<CorteDouble>(std::move(cortes[i]), inferior, superior, g), i);
  }
  return cubo;
}

bool pareceFicheroPelix(const std::string& ruta) {
  int64_t tamano = 0;
  const FicheroAbierto f = abreBinario(ruta, tamano);
  // A file that is not a whole number of doubles, or holds no sample beyond the seven header
  // values, is refused at once.
  if (!f || tamano % 8 != 0 || tamano / 8 <= kValoresCabecera) return false;
  // The header lies at the end: its last few hundred values are enough.
  const int64_t cola = std::min<int64_t>(tamano, 4096);
  if (std::fseek(f.get(), static_cast<long>(tamano - cola), SEEK_SET) != 0) return false;
  std::vector<double> valores(static_cast<std::size_t>(cola / 8));
  if (leeHasta(f.get(), reinterpret_cast<char*>(valores.data()), uint64_t(cola)) != uint64_t(cola)) return false;
  const CabeceraPelix c = buscaCabecera(valores);
  const auto entero = [](double v) { return std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e9; };
  const int64_t muestras = tamano / 8 - kValoresCabecera;
  // The header must give a whole h0 between 1 and the sample count, and a whole mode below 1e9 in
  // size. For example, a 4,096-byte file with h0 = 5 and h2 = 1 passes, but h0 = 2.5 does not.
  return c.hallada && entero(c.h[0]) && c.h[0] >= 1 && c.h[0] <= double(muestras) && entero(c.h[2]);
}
