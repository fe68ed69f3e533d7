// osmavu-info: opens files exactly as the viewer does, without a window, and
// reports what came out. The report alone goes to standard output; the
// readers' log lines go to standard error.

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "apertura.h"
#include "carpeta.h"
#include "companion.h"
#include "errores.h"
#include "linea_ordenes.h"
#include "observador.h"

namespace {

constexpr const char* kUso =
    "usage: osmavu-info [--json] [--folder] [--raw-read FILE] [--raw-display FILE] PATH...\n"
    "\n"
    "Opens PATH... as the viewer opens a file choice (with --folder, the folder PATH\n"
    "as the viewer opens a folder) and reports the type key, the header summary, the\n"
    "companion edge points of a single PATH, and the volumes.\n"
    "\n"
    "  --json             one JSON object instead of the readable report\n"
    "  --folder           PATH is one folder\n"
    "  --raw-read FILE    write the reader's own samples (int16, uint16 or float64,\n"
    "                     little-endian; the display volume when it was not converted)\n"
    "  --raw-display FILE write the display samples as uint16 little-endian\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "\n"
    "Slices are written one after the other, each in storage order (x * height + y).\n"
    "Exit status: 0 when a display volume was produced, 1 when not, 2 for a usage error.\n";

// tomaH is left false, so "-h" is not a help request. It reaches the unknown-option branch in main
// and gives a usage error with status 2.
const LineaOrdenes kLinea{"osmavu-info", kUso};

// --- JSON ------------------------------------------------------------------

std::string cadena(const std::string& utf8) {
  std::string s = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\b': s += "\\b"; break;
      case '\f': s += "\\f"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default:
        if (c < 0x20) {
          char b[8];
          std::snprintf(b, sizeof b, "\\u%04x", c);
          s += b;
        } else {
          s += static_cast<char>(c);
        }
    }
  }
  return s + "\"";
}

// The QString is converted to UTF-8 first, so the byte-wise escaping above sees valid UTF-8.
std::string cadena(const QString& q) { return cadena(q.toUtf8().toStdString()); }

// Attribute texts are 8-bit; through the local encoding they become valid UTF-8.
std::string cadena8(const std::string& local) {
  // The bytes are decoded through the local 8-bit encoding before being re-encoded as UTF-8 for
  // quoting.
  return cadena(QString::fromLocal8Bit(local.data(), static_cast<qsizetype>(local.size())));
}

// JSON has no NaN or infinity, so those values become null. %.17g prints enough digits for the
// double to be read back unchanged; for example, 0.1 prints as 0.10000000000000001.
std::string numero(double v) {
  if (!std::isfinite(v)) return "null";
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// dynamic_cast on a null pointer yields null, so an absent slice, or a slice of any other class,
// gives nullptr.
const char* tipoCorte(const Corte* c) {
  if (dynamic_cast<const CorteShort*>(c)) return "CorteShort";
  if (dynamic_cast<const CorteUnsignedShort*>(c)) return "CorteUnsignedShort";
  if (dynamic_cast<const CorteDouble*>(c)) return "CorteDouble";
  return nullptr;
}

// Slice indices at or beyond cortesPresentes are treated as absent, so callers never ask the
// volume for them.
const Corte* corteOVacio(const Cubo& v, int i) { return i < v.cortesPresentes() ? v.corte(i) : nullptr; }

// CorteShort reports its own inferior/superior, and CorteDouble its double minimum and maximum.
// Any other slice reports minimo/maximo, and an absent slice reports "null".
std::string limites(const Corte* c) {
  if (const auto* s = dynamic_cast<const CorteShort*>(c))
    return "[" + std::to_string(s->inferior()) + ", " + std::to_string(s->superior()) + "]";
  if (const auto* d = dynamic_cast<const CorteDouble*>(c))
    return "[" + numero(d->minimoDouble()) + ", " + numero(d->maximoDouble()) + "]";
  if (c) return "[" + std::to_string(c->minimo()) + ", " + std::to_string(c->maximo()) + "]";
  return "null";
}

// A null volume, such as a read volume that was never kept, is written as JSON null.
std::string volumenJson(const Cubo* v) {
  if (!v) return "null";
  const auto* sino = dynamic_cast<const CuboSinograma*>(v);
  const char* tipo = tipoCorte(corteOVacio(*v, 0));
  std::string s = "{\"class\": ";
  s += sino ? "\"CuboSinograma\"" : "\"Cubo\"";
  s += ", \"sliceType\": " + (tipo ? cadena(std::string(tipo)) : std::string("null"));
  s += ", \"width\": " + std::to_string(v->geometria()->ancho());
  s += ", \"height\": " + std::to_string(v->geometria()->alto());
  s += ", \"slices\": " + std::to_string(v->numCortes());
  s += ", \"limits\": [";
  // There is one entry per numCortes, so absent slices appear as null rather than being skipped.
  for (int i = 0; i < v->numCortes(); ++i) s += (i ? ", " : "") + limites(corteOVacio(*v, i));
  s += "], \"attributes\": {";
  // Attributes are copied into a std::map so that they are listed in key order.
  const std::map<std::string, std::string> ordenados(v->atributosRef().begin(), v->atributosRef().end());
  bool primero = true;
  for (const auto& [clave, valor] : ordenados) {
    s += (primero ? "" : ", ") + cadena8(clave) + ": " + cadena8(valor);
    primero = false;
  }
  s += "}, \"header\": " + cadena(v->textoCabecera());
  // Only sinogram volumes carry the two distances and the two offsets.
  if (sino) {
    s += ", \"distances\": [" + numero(sino->distanciaFocoObjeto()) + ", " +
         numero(sino->distanciaFocoDetector()) + "]";
    s += ", \"offsets\": [" + std::to_string(sino->desplazamientoH()) + ", " +
         std::to_string(sino->desplazamientoV()) + "]";
  }
  return s + "}";
}

// Each edge point is written as an [x, y, z] array; a missing edge gives null.
std::string bordeJson(const Borde* b) {
  if (!b) return "null";
  std::string s = "[";
  for (std::size_t i = 0; i < b->puntos().size(); ++i) {
    const Punto& p = b->puntos()[i];
    s += (i ? ", [" : "[") + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
         std::to_string(p.z) + "]";
  }
  return s + "]";
}

// --- Readable report ---------------------------------------------------------

void describe(const char* titulo, const Cubo* v) {
  // A null volume prints nothing at all, unlike the JSON form, which prints null.
  if (!v) return;
  const char* tipo = tipoCorte(corteOVacio(*v, 0));
  std::printf("%s: %s of %s, %d x %d x %d\n", titulo,
               dynamic_cast<const CuboSinograma*>(v) ? "CuboSinograma" : "Cubo", tipo ? tipo : "no slices",
               v->geometria()->ancho(), v->geometria()->alto(), v->numCortes());
  // At most 8 slices are listed. With 20 slices, slices 0 to 7 are printed and then "... 12 more
  // slices".
  const int mostrados = std::min(v->numCortes(), 8);
  for (int i = 0; i < mostrados; ++i)
    std::printf("  slice %d limits %s\n", i, limites(corteOVacio(*v, i)).c_str());
  if (mostrados < v->numCortes()) std::printf("  ... %d more slices\n", v->numCortes() - mostrados);
  const std::map<std::string, std::string> ordenados(v->atributosRef().begin(), v->atributosRef().end());
  for (const auto& [clave, valor] : ordenados)
    std::printf("  %s = %s\n", clave.c_str(), valor.c_str());
}

// --- Raw samples -------------------------------------------------------------

template <class T>
bool escribeMuestras(std::FILE* f, const Muestras<T>& m, std::size_t n) {
  // Samples are written by copying memory directly, which gives little-endian output only on a
  // little-endian host.
  static_assert(std::endian::native == std::endian::little, "samples are written little-endian");
  // fwrite must not be handed a null buffer, even for no elements.
  const std::size_t propias = std::min(n, m.size());
  if (propias > 0 && fwrite(m.data(), sizeof(T), propias, f) != propias) return false;
  if (n == propias) return true;
  const std::vector<T> ceros(n - propias);
  // Reached only when n > propias, so the zero vector is never empty here.
  return fwrite(ceros.data(), sizeof(T), ceros.size(), f) == ceros.size();
}

// When propio is true, each slice is written in its reader's own type; otherwise every slice is
// written in its 16-bit display form.
bool escribeCrudo(const std::string& ruta, const Cubo& v, bool propio, std::string& error) {
  std::FILE* f = std::fopen(ruta.c_str(), "wb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  // n is the number of samples per slice, taken from the geometry and shared by every slice.
  const std::size_t n = v.geometria()->numMuestras();
  bool bien = true;
  for (int i = 0; i < v.numCortes() && bien; ++i) {
    const Corte* c = corteOVacio(v, i);
    // An absent slice is written as n zero 16-bit samples, so later slices keep their positions in
    // the file.
    if (!c) {
      const std::vector<uint16_t> ceros(n);
      bien = n == 0 || fwrite(ceros.data(), 2, n, f) == n;
    } else if (!propio) {
      bien = escribeMuestras(f, c->comoUShort(), n);
    } else if (dynamic_cast<const CorteDouble*>(c)) {
      bien = escribeMuestras(f, c->comoDouble(), n);
    } else if (dynamic_cast<const CorteShort*>(c)) {
      bien = escribeMuestras(f, c->comoShort(), n);
    } else {
      bien = escribeMuestras(f, c->comoUShort(), n);
    }
  }
  // fclose runs even after a failed write, and its own failure counts too, which catches errors
  // still held in the buffer.
  if (std::fclose(f) != 0) bien = false;
  // A short fwrite need not set errno, so EIO is reported when errno is 0.
  if (!bien) error = std::strerror(errno ? errno : EIO);
  return bien;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false, carpeta = false;
  std::string crudoLeido, crudoDisplay;
  QStringList rutas;
  bool opciones = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (opciones && kLinea.respondeAyudaOVersion(a)) return 0;
    if (opciones && a == "--json") {
      json = true;
    } else if (opciones && a == "--folder") {
      carpeta = true;
    } else if (opciones && (a == "--raw-read" || a == "--raw-display")) {
      // These two options take their FILE only as the next argument; "--raw-read=FILE" is rejected
      // as an unknown option.
      if (i + 1 >= argc) return kLinea.errorDeUso(a + " needs a FILE");
      (a == "--raw-read" ? crudoLeido : crudoDisplay) = argv[++i];
    } else if (opciones && a == "--") {
      opciones = false;
    } else if (opciones && a.size() > 1 && a[0] == '-') {
      return kLinea.errorDeUso("unknown option " + a);
    } else {
      rutas << QString::fromLocal8Bit(argv[i]);
    }
  }
  // At least one PATH is required, and --folder takes exactly one.
  if (rutas.isEmpty()) return kLinea.errorDeUso("no PATH given");
  if (carpeta && rutas.size() != 1) return kLinea.errorDeUso("--folder takes exactly one PATH");

  ObservadorTerminal observador("osmavu-info");
  std::shared_ptr<Borde> borde;
  VolumenAbierto abierto;
  try {
    if (carpeta) {
      abierto = abreListaCarpeta(ficherosCarpeta(rutas.first()), observador);
    } else {
      // The companion edge points are looked up for file choices only, before the volume is
      // opened; a folder opening leaves borde null.
      borde = bordeDeEleccion(rutas, observador);
      abierto = abreLista(rutas, observador);
    }
  } catch (const ErrorLectura& e) {
    std::fprintf(stderr, "osmavu-info: %s: %s\n",
                 (e.ruta().empty() ? rutas.first().toLocal8Bit().toStdString() : e.ruta()).c_str(),
                 e.motivo().c_str());
    return 1;
  }

  // leido is null when the display volume was not converted, so --raw-read then writes the display
  // volume in its own types.
  const Cubo* leido = abierto.leido.get();
  const Cubo* display = abierto.display.get();
  std::string error;
  // Raw files are written before any report is printed, and a failure ends with status 1 with
  // nothing on standard output.
  if (!crudoLeido.empty() && !escribeCrudo(crudoLeido, leido ? *leido : *display, true, error)) {
    std::fprintf(stderr, "osmavu-info: %s: cannot write: %s\n", crudoLeido.c_str(), error.c_str());
    return 1;
  }
  if (!crudoDisplay.empty() && !escribeCrudo(crudoDisplay, *display, false, error)) {
    std::fprintf(stderr, "osmavu-info: %s: cannot write: %s\n", crudoDisplay.c_str(), error.c_str());
    return 1;
  }

  if (json) {
    std::string s = "{\"key\": " + cadena(abierto.clave);
    // A null summary becomes JSON null rather than an empty string.
    s += ", \"summary\": " + (abierto.resumen.isNull() ? std::string("null") : cadena(abierto.resumen));
    s += ", \"borde\": " + bordeJson(borde.get());
    s += ", \"read\": " + volumenJson(leido);
    s += ", \"display\": " + volumenJson(display);
    s += "}\n";
    // The whole JSON object is built first and then written in one call.
    std::fputs(s.c_str(), stdout);
  } else {
    std::printf("key: %s\n", abierto.clave.c_str());
    std::printf("window: %d..%d\n", abierto.inferior, abierto.superior);
    // The summary is trimmed and each of its lines indented by two spaces under the "summary:"
    // heading.
    if (!abierto.resumen.isNull())
      std::printf("summary:\n  %s\n",
                   abierto.resumen.trimmed().replace('\n', QStringLiteral("\n  ")).toUtf8().constData());
    if (borde)
      std::printf("edge points: %d (max %d, %d, %d)\n", borde->numPuntos(), borde->maxX(),
                   borde->maxY(), borde->maxZ());
    else
      std::printf("edge points: none\n");
    describe("read", leido);
    describe("display", display);
  }
  // A failed flush or a stream error on standard output turns an otherwise complete report into
  // status 1.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("osmavu-info: standard output");
    return 1;
  }
  return 0;
}
