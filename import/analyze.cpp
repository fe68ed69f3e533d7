#include "analyze.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>
#include <vector>

#include "bloque.h"
#include "conversion.h"
#include "crudo.h"
#include "errores.h"
#include "fuente_bytes.h"
#include "nifti.h"
#include "texto.h"

namespace {

// What a slice costs beside its samples, in bytes, for the rule of how far a
// short sample file may fall behind its header (rellenoCreible).
constexpr uint64_t kCosteCorte = 256;

// Bytes a sample and the line logged for a datatype; 0 bytes when the type is
// not one this reader knows.
int bytesMuestra(int16_t tipo, const char** linea) {
  switch (tipo) {
    case 2: *linea = "Leyendo UCHAR"; return 1;
    case 4: *linea = "Leyendo SHORT"; return 2;
    case 512: *linea = "Leyendo USHORT"; return 2;
    case 3: *linea = "Leyendo USHORT (CODIGO ANTIGUO ORV 1)"; return 2;
    case 16: *linea = "Leyendo FLOAT"; return 4;
    case 8: *linea = "Leyendo INT"; return 4;
    case 64: *linea = "Leyendo DOUBLE"; return 8;
    default: *linea = "Formato no soportado"; return 0;
  }
}

// Types whose samples are stretched over the volume (the float rule), not
// kept as 16-bit patterns.
bool porEscala(int16_t tipo) { return tipo == 16 || tipo == 8 || tipo == 64; }

// A double beyond the float range becomes the infinity of its sign, as the
// hardware rounds it, without leaving the conversion to chance.
float aFloat(double v) {
  if (v > double(std::numeric_limits<float>::max())) return std::numeric_limits<float>::infinity();
  if (v < -double(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// The samples of the float rule's types as floats.
void convierteEscalados(const unsigned char* bytes, std::size_t n, int16_t tipo, bool grandeFinal,
                        std::vector<float>& destino) {
  destino.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    if (tipo == 16) {
      const uint32_t bits = static_cast<uint32_t>(enteroOrdenado(bytes + 4 * k, 4, grandeFinal));
      std::memcpy(&destino[k], &bits, 4);
    } else if (tipo == 8) {
      destino[k] = static_cast<float>(static_cast<int32_t>(enteroOrdenado(bytes + 4 * k, 4, grandeFinal)));
    } else {
      const uint64_t bits = enteroOrdenado(bytes + 8 * k, 8, grandeFinal);
      double v;
      std::memcpy(&v, &bits, 8);
      destino[k] = aFloat(v);
    }
  }
}

void convierteEnteros(const unsigned char* bytes, std::size_t n, int ancho, bool grandeFinal, int16_t* destino) {
  if (ancho == 1) {
    for (std::size_t i = 0; i < n; ++i) destino[i] = bytes[i];
  } else if (!grandeFinal && std::endian::native == std::endian::little) {
    std::memcpy(destino, bytes, n * 2);
  } else {
    for (std::size_t i = 0; i < n; ++i) destino[i] = static_cast<int16_t>(enteroOrdenado(bytes + 2 * i, 2, grandeFinal));
  }
}

// The name of the sample file of a pair: the header's name with its last three
// letters made "img" (scan.hdr gives scan.img); a compressed header's pair is
// compressed too (scan.hdr.gz gives scan.img.gz).
std::string nombreMuestras(const std::string& ruta) {
  const bool gz = ruta.size() > 3 && ruta.compare(ruta.size() - 3, 3, ".gz") == 0;
  const std::string base = gz ? ruta.substr(0, ruta.size() - 3) : ruta;
  return base.substr(0, base.size() >= 3 ? base.size() - 3 : 0) + "img" + (gz ? ".gz" : "");
}

}  // namespace

std::unique_ptr<Cubo> leerAnalyze(const QStringList& ficheros, ObservadorLectura& observador) {
  if (ficheros.isEmpty()) throw ErrorLectura("", "no file was chosen");
  const std::string ruta = rutaLocal(ficheros.first());

  std::ostream& salida = observador.bitacora().salida;
  std::unique_ptr<FuenteBytes> fh = abreFuente(ruta);
  if (!fh) {
    observador.bitacora().errores << "Can't open:<" << ruta << ">" << std::endl;
    throw ErrorLectura(ruta, "the header file cannot be opened");
  }
  unsigned char bytes[540] = {};
  const std::size_t leidosCabecera = fh->lee(bytes, 348);
  if (leidosCabecera != 348)
    throw ErrorLectura(ruta, "the header holds " + std::to_string(leidosCabecera) +
                                 " bytes, fewer than the 348 of an Analyze header");
  bool grandeFinal = false;
  int tamanoCabecera = tamanoCabeceraVolumen(bytes, grandeFinal);
  // The key table looks at the low 16 bits only: whatever else it gave this
  // reader is read as a little-endian Analyze header, as it always was.
  if (tamanoCabecera == 0) tamanoCabecera = 348;
  if (tamanoCabecera == 540) {
    const std::size_t resto = fh->lee(bytes + 348, 540 - 348);
    if (resto != 540 - 348)
      throw ErrorLectura(ruta, "the header holds " + std::to_string(348 + resto) +
                                   " bytes, fewer than the 540 of a NIfTI-2 header");
  }
  const CabeceraVolumen cab = interpretaCabeceraVolumen(bytes, tamanoCabecera, grandeFinal);

  salida << "Or: " << std::hex << static_cast<int>(cab.orientacion) << std::dec << "\n";
  salida << "Filas: " << cab.filas() << std::endl;
  salida << "Columnas: " << cab.columnas() << std::endl;

  // NIfTI counts its axes in dim[0]; anything else is not a NIfTI header.
  if (cab.familia != FamiliaCabecera::Analyze && (cab.dim[0] < 1 || cab.dim[0] > 7))
    throw ErrorLectura(ruta, "the " + cab.nombreFamilia() + " header gives " + std::to_string(cab.dim[0]) +
                                 " axes (dim[0]); it must be 1 to 7");
  if (cab.filas() <= 0 || cab.columnas() <= 0 || cab.cortes() <= 0)
    throw ErrorLectura(ruta, "the header gives extents " + std::to_string(cab.filas()) + " x " +
                                 std::to_string(cab.columnas()) + " x " + std::to_string(cab.cortes()) +
                                 "; each must be positive");
  // NIfTI-2 extents are 64-bit; a slice's sides and the count must fit the
  // volume's.
  constexpr int64_t kExtensionMaxima = std::numeric_limits<int32_t>::max();
  if (cab.filas() > kExtensionMaxima || cab.columnas() > kExtensionMaxima || cab.cortes() > kExtensionMaxima)
    throw ErrorLectura(ruta, "the header gives extents " + std::to_string(cab.filas()) + " x " +
                                 std::to_string(cab.columnas()) + " x " + std::to_string(cab.cortes()) +
                                 ", too large to read");
  if (cab.unFichero && (!cab.desplazamientoValido || cab.desplazamiento < uint64_t(tamanoCabecera)))
    throw ErrorLectura(ruta, "the header's sample offset (vox_offset) is not a byte position after the " +
                                 std::to_string(tamanoCabecera) + "-byte header");

  // A single-file NIfTI holds its samples after the header; a pair in the
  // sample file beside it.
  const std::string rutaImg = cab.unFichero ? ruta : nombreMuestras(ruta);

  ProgresoLectura progreso(observador, QStringLiteral("Cargando Imagenes..."), static_cast<int>(cab.cortes()));
  const char* lineaTipo = nullptr;
  const int ancho = bytesMuestra(cab.tipo, &lineaTipo);
  salida << "Tipo dato: " << cab.tipo << std::endl;
  salida << lineaTipo << std::endl;
  // A volume of samples that were never read would pass for the file's content.
  if (ancho == 0)
    throw ErrorLectura(ruta, "the sample type " + std::to_string(cab.tipo) + " is not supported");

  std::unique_ptr<FuenteBytes> propia;
  FuenteBytes* fi = fh.get();
  uint64_t alcance = 0;
  if (cab.unFichero) {
    const uint64_t ya = uint64_t(tamanoCabecera);
    alcance = fh->alcance() > cab.desplazamiento ? fh->alcance() - cab.desplazamiento : 0;
    // Past the end, no sample is read; the short-file rule below decides.
    if (!fh->salta(cab.desplazamiento - ya)) alcance = 0;
  } else {
    fh.reset();
    propia = abreFuente(rutaImg);
    if (!propia) throw ErrorLectura(rutaImg, "the sample file cannot be opened");
    fi = propia.get();
    alcance = fi->alcance();
  }

  // Sizes in 64 bits: dim[1] x dim[2] x 8 bytes no longer fits 32.
  const uint64_t muestrasCorte = productoSaturado(uint64_t(cab.filas()), uint64_t(cab.columnas()));
  const uint64_t bytesCorte = productoSaturado(muestrasCorte, uint64_t(ancho));
  const uint64_t bytesEsperados = productoSaturado(bytesCorte, uint64_t(cab.cortes()));
  // A truncated copy is read as far as it goes and the rest is 0, as long as
  // the header's claim stays within reach of the file: a claim of gigabytes
  // beside a file of a few bytes is a corrupt header, not a short file.
  // Each slice also costs its own record and bookkeeping: millions of slices
  // of a few samples are as much a corrupt claim as one huge slice.
  const uint64_t memoriaVolumen =
      productoSaturado(uint64_t(cab.cortes()), productoSaturado(muestrasCorte, sizeof(int16_t)) + kCosteCorte);
  if (alcance < bytesEsperados && memoriaVolumen > rellenoCreible(alcance))
    throw ErrorLectura(rutaImg, "the header gives " + std::to_string(bytesEsperados) +
                                    (fi->comprimida() ? " bytes of samples but the compressed file can hold at most "
                                                      : " bytes of samples but the sample file holds only ") +
                                    std::to_string(alcance));
  const int cortes = static_cast<int>(cab.cortes());

  const std::size_t n = static_cast<std::size_t>(muestrasCorte);
  const BloqueCortes<int16_t> muestras(n, static_cast<std::size_t>(cortes));
  const bool escalados = porEscala(cab.tipo);
  std::vector<std::vector<float>> flotantes;
  // Each slice's least and greatest sample, taken while it is fresh in the
  // cache (the float samples only once they are scaled).
  struct Extremos {
    int16_t inferior, superior;
  };
  std::vector<Extremos> extremos(static_cast<std::size_t>(cortes));
  const auto mide = [&](int i) {
    const int16_t* d = muestras.corte(static_cast<std::size_t>(i));
    // Plain locals, which the compiler vectorises.
    int16_t inferior = std::numeric_limits<int16_t>::max(), superior = -32767;
    for (std::size_t k = 0; k < n; ++k) {
      inferior = std::min(inferior, d[k]);
      superior = std::max(superior, d[k]);
    }
    extremos[static_cast<std::size_t>(i)] = {inferior, superior};
  };
  // 16-bit samples in the host's order go straight into the slice.
  const bool directo = ancho == 2 && !cab.grandeFinal && std::endian::native == std::endian::little;
  std::vector<unsigned char> bloque(directo ? 0 : static_cast<std::size_t>(bytesCorte));
  uint64_t leidosTotal = 0;
  for (int i = 0; i < cortes; ++i) {
    progreso.valor(i);
    int16_t* corte = muestras.corte(static_cast<std::size_t>(i));
    void* destino = directo ? static_cast<void*>(corte) : static_cast<void*>(bloque.data());
    const std::size_t leidosBytes = fi->lee(destino, static_cast<std::size_t>(bytesCorte));
    leidosTotal += leidosBytes;
    const std::size_t leidas = leidosBytes / std::size_t(ancho);
    if (escalados) {
      flotantes.emplace_back();
      convierteEscalados(bloque.data(), leidas, cab.tipo, cab.grandeFinal, flotantes.back());
    } else if (!directo) {
      convierteEnteros(bloque.data(), leidas, ancho, cab.grandeFinal, corte);
    }
    // Samples the file does not reach are 0.
    std::fill(corte + (escalados ? 0 : leidas), corte + n, int16_t(0));
    if (!escalados) mide(i);
  }
  if (leidosTotal < bytesEsperados) {
    const uint64_t completos = leidosTotal / bytesCorte;
    const std::string dano = fi->dano();
    observador.aviso(rutaImg, (dano.empty() ? std::string() : dano + "; ") + "the sample file is short: it holds " +
                                  std::to_string(leidosTotal) + " of the " + std::to_string(bytesEsperados) +
                                  " bytes the header gives (" + std::to_string(completos) + " of " +
                                  std::to_string(cortes) + " slices complete); the missing samples are 0");
  }
  propia.reset();
  fh.reset();
  if (escalados) {
    std::vector<int16_t*> destinos(static_cast<std::size_t>(cortes));
    for (int i = 0; i < cortes; ++i) destinos[static_cast<std::size_t>(i)] = muestras.corte(static_cast<std::size_t>(i));
    estiraFlotantes(flotantes, destinos);
    for (int i = 0; i < cortes; ++i) mide(i);
  }
  if (cab.volumenes() > 1)
    observador.aviso(ruta, "the " + cab.nombreFamilia() + " file holds " + std::to_string(cab.volumenes()) +
                               " volumes; only the first (" + std::to_string(cortes) + " slices) is read");

  AttributeMap atributos;
  atributos.set("ST", textoNumero(cab.pixdim[3]));
  atributos.set("PixelDimx", textoNumero(cab.pixdim[1]));
  atributos.set("PixelDimy", textoNumero(cab.pixdim[2]));
  atributos.set("PixelDimz", textoNumero(cab.pixdim[3]));
  atributos.set("FileName", ruta);
  if (cab.pitch != 0.0f) atributos.set("Pitch Factor", textoNumero(cab.pitch));
  if (cab.unidades == "HU") atributos.set("modality", "CT");

  Geometria geometria = nuevaGeometria(static_cast<int>(cab.columnas()), static_cast<int>(cab.filas()));
  auto cubo = std::make_unique<Cubo>(geometria, cortes, atributos);
  for (int i = 0; i < cortes; ++i) {
    const Extremos& e = extremos[static_cast<std::size_t>(i)];
    cubo->ponCorte(
        std::make_unique<CorteShort>(muestras.comparte(static_cast<std::size_t>(i)), e.inferior, e.superior, geometria),
        i);
  }
  return cubo;
}
