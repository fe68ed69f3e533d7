/*
 * Turns a volume into an Analyze 7.5 pair or a single NIfTI-1 file, and counts how many samples
 * each output type would alter. Both writers take the extents from the geometry and the pixel
 * sizes from the attributes PixelDimx, PixelDimy and ST, and check them all before touching a
 * file. They then write the header bytes at fixed offsets with pon16, pon32 and ponFloat, and
 * stream the samples one slice at a time through muestrasCorte, converted to the chosen letter's
 * type in little-endian order. guardarAnalyze takes its type from the attribute dataType, which
 * guardarVolumenAnalyze sets for one save and erases afterwards.
 */
#include "escritor_analyze.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <vector>

#include <QStringList>

#include <zlib.h>

#include "errores_escritura.h"
#include "lectura_comun.h"

namespace {

// Header codes of one sample type: codigo goes to the datatype field at offset 70 and bitsMuestra
// to bitpix at offset 72.
struct Tipo {
  int codigo;        // datatype
  int bitsMuestra;   // bitpix
};

// Any text other than "uc", "s" or "ft" gets 512 with 16 bits, which is what the "us" from
// textoTipoAnalyze receives.
Tipo tipoDeTexto(const std::string& texto) {
  if (texto == "uc") return {2, 8};
  if (texto == "s") return {4, 16};
  if (texto == "ft") return {16, 32};
  return {512, 16};
}

// Little-endian whatever the host: pon16(b, 0x1234) stores 0x34 and then 0x12.
void pon16(unsigned char* b, uint16_t v) {
  b[0] = static_cast<unsigned char>(v & 0xFF);
  b[1] = static_cast<unsigned char>(v >> 8);
}

void pon32(unsigned char* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The float's bit pattern is copied out with memcpy and stored as a little-endian 32-bit word, so
// 1.0f becomes the bytes 00 00 80 3F.
void ponFloat(unsigned char* b, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  pon32(b, bits);
}

// Numbers in the attributes are plain decimal text. The parse must not follow
// the process locale: the toolkit sets it from the environment, and a decimal
// comma there would silently turn "0.5" into 0.
bool numeroDeTexto(const std::string& texto, double& valor) {
  const char* p = texto.data();
  const char* fin = p + texto.size();
  while (p < fin && std::isspace(static_cast<unsigned char>(*p))) ++p;
  // from_chars does not take a leading '+', so one is skipped here: " +0.5" reads as 0.5. Only the
  // leading number is read, so "2.5mm" gives 2.5, while "mm" fails because no character was
  // consumed.
  if (p < fin && *p == '+') ++p;
  const auto r = std::from_chars(p, fin, valor);
  return r.ec == std::errc() && r.ptr != p;
}

// A missing key and a non-number each throw ErrorEscritura naming ruta; both are raised before any
// file is opened.
float atributoTamano(const AttributeMap& atributos, const char* clave, const std::string& ruta) {
  if (!atributos.contains(clave))
    throw ErrorEscritura(ruta, std::string("the volume has no attribute ") + clave);
  double v;
  if (!numeroDeTexto(atributos.at(clave), v))
    throw ErrorEscritura(ruta, std::string("the attribute ") + clave + " is not a number (\"" +
                                   atributos.at(clave) + "\")");
  return static_cast<float>(v);
}

// The samples of slice i in the written type, little-endian. A slot the
// volume does not hold, or a slice shorter than the geometry, is written as 0
// so that the sample file always matches the header.
void muestrasCorte(const Cubo& cubo, int i, char letra, std::size_t n, std::vector<unsigned char>& salida) {
  // Slots at or beyond cortesPresentes, and null slices, have no Corte and come out as all zeros
  // of the right byte length.
  const Corte* corte = i < cubo.cortesPresentes() ? cubo.corte(i) : nullptr;
  switch (letra) {
    case 'c': {
      salida.assign(n, 0);
      if (!corte) return;
      const Muestras<uint8_t> m = corte->comoUChar();
      // At most n samples are copied: with n = 4 and a slice of 3 samples the fourth byte stays 0.
      std::copy_n(m.begin(), std::min(n, m.size()), salida.begin());
      return;
    }
    case 'f': {
      salida.assign(4 * n, 0);
      if (!corte) return;
      const Muestras<double> m = corte->comoDouble();
      const std::size_t k = std::min(n, m.size());
      for (std::size_t j = 0; j < k; ++j) ponFloat(&salida[4 * j], static_cast<float>(m[j]));
      return;
    }
    case 's': {
      salida.assign(2 * n, 0);
      if (!corte) return;
      const Muestras<int16_t> m = corte->comoShort();
      const std::size_t k = std::min(n, m.size());
      // The int16 is stored by its two's complement bits, so -1 becomes FF FF.
      for (std::size_t j = 0; j < k; ++j) pon16(&salida[2 * j], static_cast<uint16_t>(m[j]));
      return;
    }
    // Every letter other than 'c', 'f' and 's', including 'u' and '\0', is written as unsigned
    // 16-bit, which matches the "us" header text that textoTipoAnalyze gives such letters.
    default: {
      salida.assign(2 * n, 0);
      if (!corte) return;
      const Muestras<uint16_t> m = corte->comoUShort();
      const std::size_t k = std::min(n, m.size());
      for (std::size_t j = 0; j < k; ++j) pon16(&salida[2 * j], m[j]);
      return;
    }
  }
}

// Largest sample of slice 0 read as unsigned 16-bit, used only for the log; 0 when there is no
// first slice or it is empty.
int maximoPrimerCorte(const Cubo& cubo) {
  if (cubo.cortesPresentes() < 1 || !cubo.corte(0)) return 0;
  const Muestras<uint16_t> m = cubo.corte(0)->comoUShort();
  const uint16_t* mayor = std::max_element(m.begin(), m.end());
  return mayor == m.end() ? 0 : *mayor;
}

std::string motivoSistema(int error) { return std::strerror(error); }

}  // namespace

// Any letter other than 'c', 's' and 'f' counts as USHORT, so de('u') returns ushort.
std::size_t AlteracionesTipo::de(char letra) const {
  switch (letra) {
    case 'c': return uchar;
    case 's': return short_;
    case 'f': return float_;
    default: return ushort;
  }
}

char AlteracionesTipo::conserva() const {
  // Checked in the order 'u', 's', 'f', 'c', so USHORT wins whenever it alters nothing, even if
  // the other types keep every value too.
  for (char letra : {'u', 's', 'f', 'c'})
    if (de(letra) == 0) return letra;
  return 0;
}

AlteracionesTipo alteracionesPorTipo(const Cubo& cubo, bool conSigno) {
  AlteracionesTipo r;
  // Only present, non-null slices are counted. Each sample adds one to every type whose reading,
  // converted to double, differs from the reference v.
  for (int i = 0; i < cubo.cortesPresentes(); ++i) {
    const Corte* corte = cubo.corte(i);
    if (!corte) continue;
    // The value the user sees: a signed volume's 16-bit samples as two's complement.
    const Muestras<double> valor = corte->comoDouble();
    const Muestras<int16_t> s = corte->comoShort();
    const Muestras<uint16_t> u = corte->comoUShort();
    const Muestras<uint8_t> c = corte->comoUChar();
    // Samples beyond the shortest of the four readings are not compared.
    const std::size_t n = std::min({valor.size(), s.size(), u.size(), c.size()});
    for (std::size_t j = 0; j < n; ++j) {
      const double v = conSigno ? double(s[j]) : valor[j];
      r.uchar += double(c[j]) != v;
      r.ushort += double(u[j]) != v;
      r.short_ += double(s[j]) != v;
      // FLOAT counts a sample that does not survive a round trip through float: 16777217 becomes
      // 16777216 and counts, while 0.5 does not.
      r.float_ += double(static_cast<float>(valor[j])) != v;
    }
  }
  return r;
}

bool cabeEnCabeceraAnalyze(int ancho, int alto, int cortes) {
  // Each extent must lie in 1…32767, so 0 or 32768 fails.
  auto cabe = [](int v) { return v >= 1 && v <= kExtensionMaximaAnalyze; };
  return cabe(ancho) && cabe(alto) && cabe(cortes);
}

std::string textoTipoAnalyze(char letra) {
  switch (letra) {
    case 'c': return "uc";
    case 's': return "s";
    case 'f': return "ft";
    default: return "us";
  }
}

std::array<unsigned char, kTamanoCabeceraAnalyze> cabeceraAnalyze(int ancho, int alto, int cortes,
                                                                  const TamanoPixel& tamanos,
                                                                  const std::string& tipo,
                                                                  const Bitacora& log) {
  // The extents are stored below as 16-bit fields; callers that checked them already never reach
  // this throw.
  if (!cabeEnCabeceraAnalyze(ancho, alto, cortes))
    throw std::invalid_argument("extents do not fit the Analyze header");
  const Tipo t = tipoDeTexto(tipo);
  // The orientation byte at offset 252 is always 0, and the same value is echoed in the log line
  // below.
  const char orientacion = 0;

  std::array<unsigned char, kTamanoCabeceraAnalyze> h{};
  // Fields at their Analyze 7.5 offsets: header size 348, the 'r' regular flag at 38, then dim[0]
  // = 4 dimensions followed by dim[1] to dim[4].
  pon32(&h[0], kTamanoCabeceraAnalyze);
  h[38] = 'r';
  pon16(&h[40], 4);
  // Height goes in dim[1] and width in dim[2]. Within a slice the samples run with y fastest
  // (index x * alto + y, as imagenCorte reads them), so height is the first axis of the sample
  // file.
  pon16(&h[42], static_cast<uint16_t>(alto));
  pon16(&h[44], static_cast<uint16_t>(ancho));
  pon16(&h[46], static_cast<uint16_t>(cortes));
  // dim[4] = 1 declares a single time point.
  pon16(&h[48], 1);
  pon16(&h[70], static_cast<uint16_t>(t.codigo));
  pon16(&h[72], static_cast<uint16_t>(t.bitsMuestra));
  ponFloat(&h[80], tamanos.x());
  ponFloat(&h[84], tamanos.y());
  ponFloat(&h[88], tamanos.z());
  ponFloat(&h[112], 1.0f);  // scale factor
  h[252] = static_cast<unsigned char>(orientacion);

  log.salida << "CREA HDR CON ORIENT: " << orientacion << std::endl;
  return h;
}

QString nombreBase(const QString& ruta) {
  const QStringList partes = ruta.split(QLatin1Char('/'));
  QString directorio;
  // Rebuilds the folder part with its trailing slash from every part but the last, so "/a/b/c.png"
  // gives "/a/b/".
  for (qsizetype i = 0; i + 1 < partes.size(); ++i) directorio += partes[i] + QLatin1Char('/');
  const QString& ultimo = partes.last();

  QString nombre;
  // The ending is tested as "hdr" without a dot, yet four characters are dropped: "scan.hdr" gives
  // "scan".
  if (ruta.endsWith(QLatin1String("hdr"))) {
    nombre = ultimo.left(std::max<qsizetype>(0, ultimo.size() - 4));
  } else if (partes.size() >= 2 && !partes[partes.size() - 2].isEmpty()) {
    // For "/a/series1/im001.png" the parts are "", "a", "series1" and "im001.png", and the result
    // is "/a/series1/series1".
    nombre = partes[partes.size() - 2];
  } else {
    // No folder name to borrow (a bare file name, or a file at the root).
    const qsizetype punto = ultimo.lastIndexOf(QLatin1Char('.'));
    // With punto > 0 a name that starts with its only dot is kept whole: "/.data" gives "/.data",
    // while "x.png" gives "x".
    nombre = punto > 0 ? ultimo.left(punto) : ultimo;
  }
  return directorio + nombre;
}

// Matches ".hdr" anywhere in the path and case-sensitively, so "a.hdr.png" counts and "A.HDR" does
// not.
bool esNombreAnalyze(const QString& ruta) { return ruta.contains(QLatin1String(".hdr"), Qt::CaseSensitive); }

void guardarAnalyze(const Cubo& cubo, const QString& ruta, const Bitacora& log) {
  // Both files take their names from nombreBase, so they share one base whatever extension ruta
  // has.
  const std::string base = rutaLocal(nombreBase(ruta));
  const std::string rutaImg = base + ".img";
  const std::string rutaHdr = base + ".hdr";

  // Everything that can refuse the save is checked before the first line is
  // written or a file is touched.
  const int ancho = cubo.geometria() ? cubo.geometria()->ancho() : 0;
  const int alto = cubo.geometria() ? cubo.geometria()->alto() : 0;
  const int cortes = cubo.numCortes();
  const AttributeMap& atributos = cubo.atributosRef();
  // The pixel sizes are read first, so a missing PixelDimx is reported before a missing dataType
  // or a bad extent. A volume without geometry has width and height 0 and so fails the extent
  // check.
  const TamanoPixel tamanos(atributoTamano(atributos, "PixelDimx", rutaHdr),
                            atributoTamano(atributos, "PixelDimy", rutaHdr),
                            atributoTamano(atributos, "ST", rutaHdr));
  if (!atributos.contains("dataType"))
    throw ErrorEscritura(rutaHdr, "the volume has no attribute dataType");
  if (!cabeEnCabeceraAnalyze(ancho, alto, cortes))
    throw ErrorEscritura(rutaHdr, "a volume of " + std::to_string(ancho) + " x " + std::to_string(alto) +
                                      " x " + std::to_string(cortes) +
                                      " does not fit the Analyze header (each extent 1 to 32767)");
  const std::string& textoTipo = atributos.at("dataType");
  // Only the first character of dataType is used, so "short" selects 's'. An empty value gives
  // '\0', which is written as unsigned 16-bit.
  const char letra = textoTipo.empty() ? '\0' : textoTipo[0];

  std::ostream& salida = log.salida;
  salida << "EL NOMBRE ES: " << base << std::endl;
  salida << ancho << ", " << alto << ", " << cortes << std::endl;
  salida << "DATA TYPE: " << letra << std::endl;
  salida << "MAX= " << maximoPrimerCorte(cubo) << std::endl;

  // The header is built before either file is opened; the extents were checked above, so its
  // invalid_argument cannot arise here.
  const auto cabecera = cabeceraAnalyze(ancho, alto, cortes, tamanos, textoTipoAnalyze(letra), log);
  // The product is taken in size_t so a 32767 x 32767 slice does not overflow int.
  const std::size_t porCorte = std::size_t(ancho) * std::size_t(alto);
  if (letra == 's')
    salida << "NITEMS SHORT: " << porCorte * std::size_t(cortes) << " DATA TYPE: " << 4 << std::endl;

  std::FILE* img = std::fopen(rutaImg.c_str(), "wb");
  if (!img) {
    const int error = errno;
    salida << "Error opening file " << std::endl;
    throw ErrorEscritura(rutaImg, "cannot be created: " + motivoSistema(error));
  }
  // Samples are converted and written a slice at a time: the bytes are those
  // of one buffer of the whole volume, without holding it twice in memory.
  std::vector<unsigned char> bytes;
  // fwrite need not set errno, so a short write without one is reported as EIO. The loop stops at
  // the first slice that fails.
  int error = 0;
  for (int i = 0; i < cortes && error == 0; ++i) {
    muestrasCorte(cubo, i, letra, porCorte, bytes);
    if (std::fwrite(bytes.data(), 1, bytes.size(), img) != bytes.size()) error = errno ? errno : EIO;
  }
  // fclose flushes buffered bytes and can fail on its own; its error is kept only when no write
  // failed before it.
  if (std::fclose(img) != 0 && error == 0) error = errno ? errno : EIO;
  if (error != 0) {
    // The partial sample file is removed so that no .img is left without its header.
    std::remove(rutaImg.c_str());
    throw ErrorEscritura(rutaImg, "cannot be written: " + motivoSistema(error));
  }

  // A sample file without its header cannot be opened again: it goes too.
  std::FILE* hdr = std::fopen(rutaHdr.c_str(), "wb");
  if (!hdr) {
    const int e = errno;
    std::remove(rutaImg.c_str());
    throw ErrorEscritura(rutaHdr, "cannot be created: " + motivoSistema(e) + " (" + rutaImg + " removed)");
  }
  // Cleared so that a value left by earlier calls is not reported for a header write that fails
  // without setting errno.
  errno = 0;
  bool bien = std::fwrite(cabecera.data(), 1, cabecera.size(), hdr) == cabecera.size();
  int e = bien ? 0 : (errno ? errno : EIO);
  // A close that fails after a good write still fails the save and removes both files.
  if (std::fclose(hdr) != 0 && bien) {
    bien = false;
    e = errno ? errno : EIO;
  }
  if (!bien) {
    std::remove(rutaHdr.c_str());
    std::remove(rutaImg.c_str());
    throw ErrorEscritura(rutaHdr, "cannot be written: " + motivoSistema(e) + " (" + rutaImg + " removed)");
  }
}

void guardarVolumenAnalyze(Cubo& cubo, const QString& ruta, char tipo, const Bitacora& log) {
  // Erases dataType instead of restoring it, so a value the volume held before this call is also
  // gone afterwards.
  auto quitaTipo = [&cubo] {
    AttributeMap m = cubo.atributos();
    m.erase("dataType");
    cubo.ponAtributos(m);
  };
  // The letter is stored as a one-character text; guardarAnalyze reads back its first character.
  AttributeMap m = cubo.atributos();
  m.set("dataType", std::string(1, tipo));
  cubo.ponAtributos(m);
  try {
    guardarAnalyze(cubo, ruta, log);
  } catch (...) {
    quitaTipo();
    throw;
  }
  quitaTipo();
}

bool esNombreNifti(const QString& ruta) {
  // Case-sensitive, so ".NII" is not matched.
  return ruta.endsWith(QLatin1String(".nii")) || ruta.endsWith(QLatin1String(".nii.gz"));
}

void guardarNifti(const Cubo& cubo, const QString& ruta, char tipo) {
  // Unlike guardarAnalyze, the path is used as given and the type comes from tipo rather than from
  // dataType.
  const std::string destino = rutaLocal(ruta);
  const int ancho = cubo.geometria() ? cubo.geometria()->ancho() : 0;
  const int alto = cubo.geometria() ? cubo.geometria()->alto() : 0;
  const int cortes = cubo.numCortes();
  const AttributeMap& atributos = cubo.atributosRef();
  const TamanoPixel tamanos(atributoTamano(atributos, "PixelDimx", destino),
                            atributoTamano(atributos, "PixelDimy", destino),
                            atributoTamano(atributos, "ST", destino));
  if (!cabeEnCabeceraAnalyze(ancho, alto, cortes))
    throw ErrorEscritura(destino, "a volume of " + std::to_string(ancho) + " x " + std::to_string(alto) + " x " +
                                      std::to_string(cortes) +
                                      " does not fit the NIfTI-1 header (each extent 1 to 32767)");
  // The letter goes through the same text as the Analyze save, so 'u' and any unknown letter get
  // code 512 with 16 bits.
  const Tipo t = tipoDeTexto(textoTipoAnalyze(tipo));

  // NIfTI-1 shares the Analyze layout of the fields written here.
  std::vector<unsigned char> h(352, 0);
  pon32(&h[0], kTamanoCabeceraAnalyze);
  // dim[0] = 3 dimensions; the loop below sets dim[4] to dim[7] to 1.
  pon16(&h[40], 3);
  pon16(&h[42], static_cast<uint16_t>(alto));
  pon16(&h[44], static_cast<uint16_t>(ancho));
  pon16(&h[46], static_cast<uint16_t>(cortes));
  for (int i = 4; i < 8; ++i) pon16(&h[40 + 2 * std::size_t(i)], 1);
  pon16(&h[70], static_cast<uint16_t>(t.codigo));
  pon16(&h[72], static_cast<uint16_t>(t.bitsMuestra));
  ponFloat(&h[76], 1.0f);  // qfac
  ponFloat(&h[80], tamanos.x());
  ponFloat(&h[84], tamanos.y());
  ponFloat(&h[88], tamanos.z());
  ponFloat(&h[108], 352.0f);  // vox_offset
  ponFloat(&h[112], 1.0f);    // scl_slope
  h[123] = 2;                 // xyzt_units: millimetres
  // Copies "n+1" together with its terminating NUL, the four-byte magic of a single-file NIfTI-1.
  std::memcpy(&h[344], "n+1", 4);

  // Compression is chosen by the ".gz" ending; gzopen's mode "wb6" writes at zlib level 6.
  const bool comprimido = ruta.endsWith(QLatin1String(".gz"));
  gzFile gz = nullptr;
  std::FILE* plano = nullptr;
  if (comprimido)
    gz = gzopen(destino.c_str(), "wb6");
  else
    plano = std::fopen(destino.c_str(), "wb");
  // errno after a failed gzopen or fopen may be 0, hence the EIO fallback.
  if (!gz && !plano) throw ErrorEscritura(destino, "cannot be created: " + motivoSistema(errno ? errno : EIO));
  const auto escribe = [&](const std::vector<unsigned char>& b) {
    // An empty buffer counts as written. gzwrite returns the number of uncompressed bytes it took,
    // which is compared with the size asked for.
    if (b.empty()) return true;
    if (gz) return gzwrite(gz, b.data(), static_cast<unsigned>(b.size())) == static_cast<int>(b.size());
    return std::fwrite(b.data(), 1, b.size(), plano) == b.size();
  };
  // Cleared so that a stale value is not reported for a write that fails without setting errno.
  errno = 0;
  bool bien = escribe(h);
  const std::size_t porCorte = std::size_t(ancho) * std::size_t(alto);
  std::vector<unsigned char> bytes;
  for (int i = 0; i < cortes && bien; ++i) {
    muestrasCorte(cubo, i, tipo, porCorte, bytes);
    bien = escribe(bytes);
  }
  int error = bien ? 0 : (errno ? errno : EIO);
  // The file is closed whether or not writing failed. gzclose also flushes the compressed stream,
  // so its failure fails the save too.
  const bool cerrado = gz ? gzclose(gz) == Z_OK : std::fclose(plano) == 0;
  if (!cerrado && error == 0) error = errno ? errno : EIO;
  if (error != 0) {
    // The single output file is removed, so no partial NIfTI is left behind.
    std::remove(destino.c_str());
    throw ErrorEscritura(destino, "cannot be written: " + motivoSistema(error));
  }
}
