/*
 * Reads acquisition files that end in a 128-byte trailer of 16 little-endian doubles: XDAS
 * sinograms, XDAS radiographs and flat-panel radiographs, one slice per file of the list. Each
 * public reader first calls empieza. It reads the first file's trailer, checks its counts and
 * passes the memory estimate to compruebaReserva. The trailer of that first file sets the geometry
 * for every file. Then leeMuestras reads each file into a zeroed buffer, and the slice is built
 * from it: sinograms keep doubles, XDAS radiographs are stretched to 16 bits, and flat-panel
 * frames are transposed. Missing or short files become warnings, gathered by AvisosLectura and
 * delivered once at the end.
 */
#include "adquisicion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <vector>

#include "crudo.h"
#include "errores.h"
#include "texto.h"

namespace {

constexpr int64_t kTamanoTrailer = 128;
// Samples are read straight into the slices.
static_assert(std::endian::native == std::endian::little, "the readers assume a little-endian host");

// Its values index titulos in empieza, so the order of the enumerators must match that array.
enum class Formato { Sinograma, RadiografiaXDAS, RadiografiaFP };

// What the common start of the three readers learns from the first file.
struct Adquisicion {
  std::string ruta;
  TrailerAdquisicion trailer{};
  int canales = 0;
  int proyecciones = 0;  // the flat panel is square: channels again
  float tamPixel = 0, pasoVert = 0, offset = 0, dfo = 0, dfdet = 0;
  uint64_t muestras = 0;      // samples a file
  uint64_t bytesMuestra = 0;  // on disk
};

// Seeks to 128 bytes before the end and decodes the 16 doubles with dobleLE. If the file is under
// 128 bytes, or the seek or read fails, ErrorLectura is thrown and the whole read stops.
TrailerAdquisicion leeTrailer(const std::string& ruta) {
  int64_t tamano = 0;
  const FicheroAbierto f = abreBinario(ruta, tamano);
  if (!f) throw ErrorLectura(ruta, "the file cannot be opened");
  if (tamano < kTamanoTrailer)
    throw ErrorLectura(ruta, "the file holds " + std::to_string(tamano) +
                                 " bytes, fewer than its 128-byte acquisition trailer");
  unsigned char b[kTamanoTrailer];
  const bool bien = std::fseek(f.get(), static_cast<long>(tamano - kTamanoTrailer), SEEK_SET) == 0 &&
                    leeHasta(f.get(), reinterpret_cast<char*>(b), kTamanoTrailer) == kTamanoTrailer;
  if (!bien) throw ErrorLectura(ruta, "the acquisition trailer cannot be read");
  TrailerAdquisicion t;
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = dobleLE(b + 8 * i);
  return t;
}

// A count of the trailer, truncated toward zero; it must give at least 1 and
// fit the slice's extents.
void compruebaCuenta(const std::string& ruta, double v, const char* que) {
  // The negated test also rejects NaN, which fails every comparison. The bound is 2^31, so 4.7
  // passes (and is truncated to 4), while 0.9 and 2^31 are rejected.
  if (!(v >= 1.0 && v < 2147483648.0))
    throw ErrorLectura(ruta, "the acquisition trailer gives " + QString::number(v, 'g', 6).toStdString() +
                                 " " + que + "; it must be a whole number from 1 to 2147483647");
}

// Bytes of samples a file holds: everything before its own trailer.
uint64_t bytesDeMuestras(int64_t tamano) {
  // A file of 128 bytes or fewer gives 0: it holds no samples.
  return tamano > kTamanoTrailer ? static_cast<uint64_t>(tamano - kTamanoTrailer) : 0;
}

Adquisicion empieza(const QStringList& ficheros, Formato formato, const Bitacora& log) {
  static const char* titulos[] = {"Leyendo Sinograma XDAS", "Leyendo Radiografia XDAS",
                                  "Leyendo Radiografia Flat-Panel"};
  if (ficheros.isEmpty()) throw ErrorLectura("", "no file was chosen");
  // The title is chosen by the enum's value (0 to 2).
  log.depuracion().noquote() << titulos[static_cast<int>(formato)];
  Adquisicion a;
  a.ruta = rutaLocal(ficheros.first());
  a.trailer = leeTrailer(a.ruta);
  const TrailerAdquisicion& t = a.trailer;
  const bool fp = formato == Formato::RadiografiaFP;
  a.canales = truncaA32(t[1]);
  // The flat-panel frame is square, so its projection count repeats the channels and t[2] is
  // ignored.
  a.proyecciones = fp ? a.canales : truncaA32(t[2]);
  a.tamPixel = static_cast<float>(t[5]);
  a.pasoVert = static_cast<float>(t[6]);
  a.offset = static_cast<float>(t[8]);
  a.dfo = static_cast<float>(t[11]);
  a.dfdet = static_cast<float>(t[12]);

  log.depuracion().noquote() << "/////////// Lectura ///////////";
  log.depuracion().noquote() << "canales= " << a.canales;
  log.depuracion().noquote() << "proy= " << a.proyecciones;
  log.depuracion().noquote() << "cortes= " << ficheros.size();
  log.depuracion().noquote() << "tam_pixel= " << a.tamPixel;
  log.depuracion().noquote() << "pasoVert= " << a.pasoVert;
  if (formato == Formato::Sinograma) log.depuracion().noquote() << "offset= " << a.offset;
  log.depuracion().noquote() << "dfo= " << a.dfo;
  log.depuracion().noquote() << "dfdet= " << a.dfdet;
  if (fp) {
    // Splits the offset the same way leerRadiografiaFP does: 7.5 logs Offset H= 7 and Offset V=
    // 500.
    const float entero = std::floor(a.offset);
    log.depuracion().noquote() << "Offset H= " << truncaA32(entero);
    log.depuracion().noquote() << "Offset V= " << truncaA32((a.offset - entero) * 1000.0f);
  }
  log.depuracion().noquote() << "//////////////////////////////";

  // The checks run after the values are logged, so a rejected trailer still shows in the debug
  // log.
  compruebaCuenta(a.ruta, t[1], "channels");
  if (!fp) compruebaCuenta(a.ruta, t[2], "projections");
  // 4 channels x 3 projections gives 12 samples, so a sinogram file with 8-byte samples needs 96
  // bytes before its trailer.
  a.muestras = uint64_t(a.canales) * uint64_t(a.proyecciones);
  a.bytesMuestra = fp ? 2 : 8;

  uint64_t enFicheros = 0;
  // Sums every file's sample bytes (size minus trailer). compruebaReserva receives this total
  // beside the memory estimate.
  for (const QString& r : ficheros) enFicheros += bytesDeMuestras(tamanoFichero(rutaLocal(r)));
  // The slices, and for the radiographs the file's samples read before they
  // are converted.
  const uint64_t bytesEnMemoria = formato == Formato::Sinograma ? 8 : 2;
  const uint64_t temporal = formato == Formato::Sinograma ? 0 : a.bytesMuestra;
  // Samples times (bytes kept per sample times files, plus one temporary file buffer). An XDAS
  // radiograph of 6 samples in 2 files gives 6 x (2 x 2 + 8) = 72 bytes.
  const uint64_t memoria = productoSaturado(
      a.muestras, productoSaturado(bytesEnMemoria, uint64_t(ficheros.size())) + temporal);
  compruebaReserva(a.ruta, memoria, enFicheros,
                   "the trailer's " + std::to_string(a.canales) + " channels x " +
                       std::to_string(a.proyecciones) + " projections in " +
                       std::to_string(ficheros.size()) + " file(s)");
  return a;
}

// Reads the samples of one file from byte 0 into `destino` (a.muestras of
// them, already 0): as far as the file goes, and never its own trailer. What
// the file does not hold stays 0 and the user is told.
void leeMuestras(const std::string& ruta, const Adquisicion& a, char* destino, AvisosLectura& o,
                 const Bitacora& log) {
  log.depuracion().noquote() << QString::fromLocal8Bit(ruta.c_str());
  const uint64_t esperados = a.muestras * a.bytesMuestra;
  int64_t tamano = 0;
  const FicheroAbierto f = abreBinario(ruta, tamano);
  if (!f) {
    o.anade(ruta, "the file cannot be opened; its slice is 0");
    return;
  }
  const uint64_t hay = bytesDeMuestras(tamano);
  // Reads no more than the smaller of the bytes before the trailer and the bytes expected. The
  // trailer is therefore never taken as samples, and the surplus of a long file is left unread.
  uint64_t leidos = leeHasta(f.get(), destino, std::min(hay, esperados));
  // The bytes of a sample cut short are not a value.
  const uint64_t sueltos = leidos % a.bytesMuestra;
  std::fill(destino + leidos - sueltos, destino + leidos, '\0');
  leidos -= sueltos;
  // A file holding exactly the expected bytes raises no warning. Only a short or a long file does.
  if (leidos < esperados)
    o.anade(ruta, "the file is short: it holds " + std::to_string(leidos) + " of the " +
                      std::to_string(esperados) +
                      " bytes of samples the acquisition trailer gives; the missing samples are 0");
  else if (hay > esperados)
    o.anade(ruta, "the file holds " + std::to_string(hay) + " bytes of samples, more than the " +
                      std::to_string(esperados) + " the acquisition trailer gives; the rest is ignored");
}

// The truncation of a sample to unsigned 16 bits the radiograph's limits use:
// the low 16 bits of the 32-bit truncation.
uint16_t a16(double v) { return static_cast<uint16_t>(static_cast<uint32_t>(truncaA32(v))); }

// Finds the least and greatest double, and cuts each to 16 bits with a16. Each sample is then
// stretched so the least maps to 0. For example, min 1000 and max 1005 give a scale of 65535/5 =
// 13107, so a sample of 1003 becomes 39321. When the two are equal, the output stays all 0.
std::unique_ptr<uint16_t[]> escalaRadiografia(const std::vector<double>& v, std::ostream& log) {
  double mayor = -std::numeric_limits<double>::infinity();
  double menor = std::numeric_limits<double>::infinity();
  for (double x : v) {
    if (x > mayor) mayor = x;
    if (x < menor) menor = x;
  }
  const uint16_t max = a16(mayor), min = a16(menor);
  log << "Max Min " << max << " " << min << std::endl;
  auto salida = std::make_unique<uint16_t[]>(v.size());
  if (max == min) return salida;
  // The scale is rounded through float before it is used.
  const double escala = static_cast<float>(65535.0 / double(int(max) - int(min)));
  for (std::size_t k = 0; k < v.size(); ++k) salida[k] = a16((v[k] - double(min)) * escala);
  return salida;
}

// The file runs row after row; the slice keeps a column's samples together:
// sample (r, c) of the file lands at c * lado + r. Done in tiles of 32, each
// written one destination row (64 bytes) at a time, while the 32 source rows
// it reads stay in the cache: on frames of 2048 this is 2.4 times as fast as
// tiles of 8 written along the source rows, whose writes a power of two apart
// kept evicting each other.
void transpone(const uint16_t* fuente, uint16_t* destino, std::size_t lado) {
  // Edge tiles are clipped with min, so any side works. A side of 70 gives tiles of 32, 32 and 6.
  constexpr std::size_t kTesela = 32;
  for (std::size_t r0 = 0; r0 < lado; r0 += kTesela)
    for (std::size_t c0 = 0; c0 < lado; c0 += kTesela) {
      const std::size_t r1 = std::min(lado, r0 + kTesela), c1 = std::min(lado, c0 + kTesela);
      for (std::size_t c = c0; c < c1; ++c)
        for (std::size_t r = r0; r < r1; ++r) destino[c * lado + r] = fuente[r * lado + c];
    }
}

// An XDAS radiograph uses the vertical step for y and z. The other formats use the pixel size for
// y and 1 for z. Sinograms carry no FileName.
AttributeMap atributos(const Adquisicion& a, Formato formato) {
  AttributeMap m;
  m.set("ST", textoNumero(a.pasoVert));
  m.set("PixelDimx", textoNumero(a.tamPixel));
  if (formato == Formato::RadiografiaXDAS) {
    m.set("PixelDimy", textoNumero(a.pasoVert));
    m.set("PixelDimz", textoNumero(a.pasoVert));
  } else {
    m.set("PixelDimy", textoNumero(a.tamPixel));
    m.set("PixelDimz", "1");
  }
  if (formato != Formato::Sinograma) m.set("FileName", a.ruta);
  return m;
}

}  // namespace

// Writes one labelled line for each listed trailer slot, skipping slots 0 and 3. Numbers are shown
// with up to 6 significant digits.
QString textoCabeceraAdquisicion(const TrailerAdquisicion& t) {
  static const std::pair<int, const char*> etiquetas[] = {
      {1, "Numero de Canales: "},
      {2, "\nNumero de Proyecciones: "},
      {4, "\nCortes Seleccionado: "},
      {5, "\nPixel Size(mm): "},
      {6, "\nSlice Thickness/Pixel Size Vertical (mm): "},
      {7, "\nPosición Vertical Inicial (mm): "},
      {8, "\nOffset (mm): "},
      {9, "\nKV: "},
      {10, "\nmA: "},
      {11, "\nDistancia foco-objeto (mm): "},
      {12, "\nDistancia foco-detector (mm): "},
      {13, "\nFoco: "},
      {14, "\nTiempo de Integración (ms): "},
      {15, "\nPresencia de Filtros: "},
  };
  QString texto;
  for (const auto& [indice, etiqueta] : etiquetas)
    texto += QString::fromUtf8(etiqueta) + QString::number(t[indice], 'g', 6);
  return texto;
}

std::unique_ptr<CuboSinograma> leerSinogramaXDAS(const QStringList& ficheros, ObservadorLectura& o) {
  const Adquisicion a = empieza(ficheros, Formato::Sinograma, o.bitacora());
  Geometria g = nuevaGeometria(a.proyecciones, a.canales);
  auto cubo = std::make_unique<CuboSinograma>(g, static_cast<int>(ficheros.size()), a.dfo, a.dfdet,
                                              atributos(a, Formato::Sinograma));
  cubo->setTextoCabecera(textoCabeceraAdquisicion(a.trailer));
  ProgresoLectura progreso(o, QStringLiteral("Leyendo imagenes ..."), static_cast<int>(ficheros.size()));
  AvisosLectura avisos(o);
  for (int i = 0; i < ficheros.size(); ++i) {
    // make_unique<double[]> zero-fills the buffer, which leeMuestras needs so that samples the
    // file lacks read as 0.
    auto datos = std::make_unique<double[]>(a.muestras);
    leeMuestras(rutaLocal(ficheros[i]), a, reinterpret_cast<char*>(datos.get()), avisos, o.bitacora());
    double superior = -999999.0, inferior = 999999.0;
    for (uint64_t k = 0; k < a.muestras; ++k) {
      if (datos[k] > superior) superior = datos[k];
      if (datos[k] < inferior) inferior = datos[k];
    }
    o.bitacora().salida << "Max Min " << superior << " " << inferior << std::endl;
    cubo->ponCorte(std::make_unique<CorteDouble>(std::move(datos), inferior, superior, g), i);
    progreso.valor(i + 1);
  }
  avisos.entrega();
  return cubo;
}

std::unique_ptr<Cubo> leerRadiografiaXDAS(const QStringList& ficheros, ObservadorLectura& o) {
  const Adquisicion a = empieza(ficheros, Formato::RadiografiaXDAS, o.bitacora());
  Geometria g = nuevaGeometria(a.proyecciones, a.canales);
  auto cubo = std::make_unique<Cubo>(g, static_cast<int>(ficheros.size()), atributos(a, Formato::RadiografiaXDAS));
  cubo->setTextoCabecera(textoCabeceraAdquisicion(a.trailer));
  ProgresoLectura progreso(o, QStringLiteral("Leyendo imagenes ..."), static_cast<int>(ficheros.size()));
  AvisosLectura avisos(o);
  std::vector<double> dobles;
  for (int i = 0; i < ficheros.size(); ++i) {
    // The buffer is reused from file to file, so it is zeroed again each time. Otherwise a short
    // file would keep the previous file's samples.
    dobles.assign(a.muestras, 0.0);
    leeMuestras(rutaLocal(ficheros[i]), a, reinterpret_cast<char*>(dobles.data()), avisos, o.bitacora());
    cubo->ponCorte(std::make_unique<CorteUnsignedShort>(escalaRadiografia(dobles, o.bitacora().salida), 0, 65535, g), i);
    progreso.valor(i + 1);
  }
  avisos.entrega();
  return cubo;
}

std::unique_ptr<CuboSinograma> leerRadiografiaFP(const QStringList& ficheros, ObservadorLectura& o) {
  const Adquisicion a = empieza(ficheros, Formato::RadiografiaFP, o.bitacora());
  const int n = a.canales;
  Geometria g = nuevaGeometria(n, n);
  auto cubo = std::make_unique<CuboSinograma>(g, static_cast<int>(ficheros.size()), a.dfo, a.dfdet,
                                              atributos(a, Formato::RadiografiaFP));
  // The offset field carries two numbers: whole millimetres across, and the
  // thousandths down.
  const float entero = std::floor(a.offset);
  // The whole millimetres go across and the thousandths go down: an offset of 7.5 gives H 7 and V
  // 500.
  cubo->setDesplazamientoH(truncaA32(entero));
  cubo->setDesplazamientoV(truncaA32((a.offset - entero) * 1000.0f));
  cubo->setTextoCabecera(textoCabeceraAdquisicion(a.trailer));
  ProgresoLectura progreso(o, QStringLiteral("Leyendo imagenes ..."), static_cast<int>(ficheros.size()));
  AvisosLectura avisos(o);
  std::vector<uint16_t> fila;
  const std::size_t lado = static_cast<std::size_t>(n);
  for (int i = 0; i < ficheros.size(); ++i) {
    // The buffer is zeroed again for each file, for the same reason as in the XDAS radiograph
    // reader.
    fila.assign(a.muestras, 0);
    leeMuestras(rutaLocal(ficheros[i]), a, reinterpret_cast<char*>(fila.data()), avisos, o.bitacora());
    o.bitacora().salida << "Girar Corte" << std::endl;
    // Left uninitialised because transpone writes all lado x lado entries.
    auto datos = std::make_unique_for_overwrite<uint16_t[]>(a.muestras);
    transpone(fila.data(), datos.get(), lado);
    uint16_t inferior = 65535, superior = 0;
    // The extremes are taken from the untransposed frame. Transposing moves samples but not their
    // values, so the result is the same.
    for (uint16_t v : fila) {
      inferior = std::min(inferior, v);
      superior = std::max(superior, v);
    }
    cubo->ponCorte(std::make_unique<CorteUnsignedShort>(std::move(datos), inferior, superior, g), i);
    progreso.valor(i + 1);
  }
  avisos.entrega();
  return cubo;
}
