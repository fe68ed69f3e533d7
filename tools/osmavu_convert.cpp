// osmavu-convert: opens files exactly as the viewer does and saves the working
// volume as the viewer's save commands do, as an Analyze pair or as a numbered
// series of grey pictures. Standard output carries the writers' lines only;
// the readers' log lines go to standard error.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <QString>
#include <QStringList>

#include "apertura.h"
#include "carpeta.h"
#include "errores.h"
#include "errores_escritura.h"
#include "escritor_analyze.h"
#include "guardado_imagenes.h"
#include "linea_ordenes.h"
#include "observador.h"

namespace {

// Printed whole for --help and after the reason of every usage error. The checks in main enforce
// the same rules it states, so a change to either should be matched in the other.
constexpr const char* kUso =
    "usage: osmavu-convert [--type c|u|s|f] [--window L:U] [--folder] INPUT... OUTPUT\n"
    "\n"
    "Opens INPUT... as the viewer opens a file choice (the format is recognised from\n"
    "the first INPUT's content; with --folder, INPUT is one folder, opened as the\n"
    "viewer opens a folder), makes the working volume as the viewer does, without\n"
    "running the filter, and saves it:\n"
    "\n"
    "  OUTPUT containing .hdr   an Analyze pair, BASE.hdr and BASE.img, where BASE is\n"
    "                           OUTPUT without its last four characters when it ends\n"
    "                           in hdr, else OUTPUT's folder followed by that folder's\n"
    "                           name; samples of the type --type gives\n"
    "  OUTPUT ending in .png, .bmp, .tif, .ppm, .xbm or .xpm\n"
    "                           every slice as a grey picture OUTPUT_0001.EXT,\n"
    "                           OUTPUT_0002.EXT, ... (OUTPUT less its extension),\n"
    "                           through the grey window --window gives\n"
    "  OUTPUT ending in .nii or .nii.gz\n"
    "                           one NIfTI-1 file (gzip-compressed for .nii.gz) of\n"
    "                           the samples and pixel sizes of the Analyze pair,\n"
    "                           for the tools of the field; samples of --type\n"
    "\n"
    "  --type c|u|s|f   Analyze samples: c bytes (the low 8 bits), u unsigned 16-bit,\n"
    "                   s signed 16-bit (default), f 32-bit float\n"
    "  --window L:U     pictures: samples below L black, above U white, grey between;\n"
    "                   0 <= L, U <= 65535; by default the window the viewer starts\n"
    "                   with (0:65535; 0:255 for JPEG, PNG and BMP; the series' own\n"
    "                   range for DICOM)\n"
    "  --folder         INPUT is one folder (a DICOM series or an XDAS sinogram)\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "Standard output: the writer's lines. Standard error: the readers' lines, a\n"
    "progress bar on a terminal, and errors as \"osmavu-convert: PATH: reason\".\n"
    "Exit status: 0 when everything was written; 1 when an input could not be read\n"
    "or an output could not be written (no half-written Analyze pair is left);\n"
    "2 for a usage error.\n";

// Here -h is taken as well as --help, so "-h" prints the usage text and ends with status 0.
const LineaOrdenes kLinea{"osmavu-convert", kUso, true};

// Matched against the end of OUTPUT without regard to case, so "scan.PNG" counts as picture
// output. Keep this list in step with the usage text and with the error message main gives for a
// bad OUTPUT.
constexpr const char* kExtensionesImagen[] = {".png", ".bmp", ".tif", ".ppm", ".xbm", ".xpm"};

// Both the C++ stream and C stdout are flushed before writing to standard error. This keeps every
// writer line already produced ahead of the error when both streams go to the same terminal or
// file.
void informa(const std::string& ruta, const std::string& motivo) {
  std::cout.flush();
  std::fflush(stdout);
  std::fprintf(stderr, "osmavu-convert: %s: %s\n", ruta.c_str(), motivo.c_str());
}

// from_chars must use up the whole text and the value must lie in 0..65535. "300" passes; "-1"
// parses but fails the range; "70000" fails the range; "12x", "+5" and "" fail to parse.
bool enteroVentana(std::string_view texto, int& valor) {
  const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  return r.ec == std::errc() && r.ptr == texto.data() + texto.size() && valor >= 0 && valor <= 65535;
}

// The text is split at the first colon only. "10:200" gives 10 and 200. "10:20:30" fails because
// "20:30" is not a whole number, and text without a colon fails at once.
bool leeVentana(const std::string& texto, int& inferior, int& superior) {
  const std::size_t dos = texto.find(':');
  if (dos == std::string::npos) return false;
  const std::string_view t(texto);
  return enteroVentana(t.substr(0, dos), inferior) && enteroVentana(t.substr(dos + 1), superior);
}

// True when OUTPUT ends in one of the picture suffixes.
bool esExtensionImagen(const QString& salida) {
  for (const char* e : kExtensionesImagen)
    if (salida.endsWith(QLatin1String(e), Qt::CaseInsensitive)) return true;
  return false;
}

// "--name VALUE" or "--name=VALUE": true when argv[i] is the option, with the
// value taken (or an empty `falta` naming the option that lacks it).
bool opcionConValor(int argc, char** argv, int& i, const std::string& nombre, std::string& valor, bool& falta) {
  // Both spellings are handled; any other argument returns false so main can try the next option.
  const std::string a = argv[i];
  if (a == nombre) {
    // An option given as the last argument still counts as recognised, with falta set. main then
    // gives a usage error instead of taking the option for a path.
    if (i + 1 >= argc) {
      falta = true;
      return true;
    }
    // Moving i past the value makes main's loop skip it, so a value that begins with '-' is never
    // read as an option.
    valor = argv[++i];
    return true;
  }
  // rfind at position 0 is a prefix test. "--type=u" yields "u". "--type=" yields an empty value,
  // which the --type check rejects for its length and leeVentana rejects for lacking a colon.
  if (a.rfind(nombre + "=", 0) == 0) {
    valor = a.substr(nombre.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

// Argument handling and the consistency checks come first, and any usage error returns 2 before a
// file is opened.
int main(int argc, char** argv) {
  bool carpeta = false;
  bool hayTipo = false, hayVentana = false;
  char tipo = 's';
  int inferior = 0, superior = 0;
  QStringList rutas;
  // Cleared by "--", after which every argument, even one starting with '-', is a path.
  bool opciones = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::string valor;
    bool falta = false;
    // Help and version are tested before any other option, but only for arguments reached so far;
    // an earlier bad option has already returned 2.
    if (opciones && kLinea.respondeAyudaOVersion(a)) return 0;
    if (opciones && a == "--folder") {
      carpeta = true;
    } else if (opciones && opcionConValor(argc, argv, i, "--type", valor, falta)) {
      if (falta) return kLinea.errorDeUso("--type needs one of c, u, s, f");
      if (valor.size() != 1 || std::string("cusf").find(valor[0]) == std::string::npos)
        return kLinea.errorDeUso("--type takes c, u, s or f, not \"" + valor + "\"");
      tipo = valor[0];
      hayTipo = true;
    } else if (opciones && opcionConValor(argc, argv, i, "--window", valor, falta)) {
      if (falta) return kLinea.errorDeUso("--window needs L:U");
      if (!leeVentana(valor, inferior, superior))
        return kLinea.errorDeUso("--window takes L:U, two whole numbers from 0 to 65535, not \"" + valor + "\"");
      hayVentana = true;
    } else if (opciones && a == "--") {
      opciones = false;
    } else if (opciones && a.size() > 1 && a[0] == '-') {
      return kLinea.errorDeUso("unknown option " + a);
    } else {
      rutas << QString::fromLocal8Bit(argv[i]);
    }
  }
  // The last path is OUTPUT, so at least two are needed.
  if (rutas.size() < 2) return kLinea.errorDeUso(rutas.isEmpty() ? "no INPUT and no OUTPUT given" : "no OUTPUT given");
  const QString salida = rutas.takeLast();
  // Checked after OUTPUT is removed, so --folder needs exactly two paths in all.
  if (carpeta && rutas.size() != 1) return kLinea.errorDeUso("--folder takes exactly one INPUT");
  const bool nifti = esNombreNifti(salida);
  // NIfTI names count as Analyze output, so --type applies to them and --window is refused for
  // them.
  const bool analyze = nifti || esNombreAnalyze(salida);
  if (!analyze && !esExtensionImagen(salida))
    return kLinea.errorDeUso("OUTPUT must contain .hdr or end in .nii, .nii.gz, .png, .bmp, .tif, .ppm, .xbm or .xpm");
  if (analyze && hayVentana) return kLinea.errorDeUso("--window applies to picture output only");
  if (!analyze && hayTipo) return kLinea.errorDeUso("--type applies to Analyze output only");

  // Reports the readers' progress and log lines on standard error.
  ObservadorTerminal observador("osmavu-convert");
  VolumenAbierto abierto;
  try {
    abierto = carpeta ? abreListaCarpeta(ficherosCarpeta(rutas.first()), observador)
                      : abreLista(rutas, observador);
  } catch (const ErrorLectura& e) {
    // A read error with no path of its own is blamed on the first INPUT.
    informa(e.ruta().empty() ? rutas.first().toLocal8Bit().toStdString() : e.ruta(), e.motivo());
    return 1;
  } catch (const std::exception& e) {
    informa(rutas.first().toLocal8Bit().toStdString(), e.what());
    return 1;
  }

  // The working volume the viewer saves: its 16-bit copy of the display volume.
  const std::unique_ptr<Cubo> trabajo = abierto.display->clona();
  // Stays 0 unless a writer reports an error.
  int estado = 0;
  if (analyze) {
    // The Analyze and NIfTI writers report failure by throwing ErrorEscritura, which is turned
    // into one message and status 1.
    try {
      if (nifti)
        guardarNifti(*trabajo, salida, tipo);
      else
        guardarVolumenAnalyze(*trabajo, salida, tipo, bitacoraEstandar());
    } catch (const ErrorEscritura& e) {
      informa(e.ruta(), e.motivo());
      estado = 1;
    }
  } else {
    // With no --window, the pictures use the window the opened volume starts with.
    if (!hayVentana) {
      inferior = abierto.inferior;
      superior = abierto.superior;
    }
    // guardarCortes returns its errors instead of throwing. Each one is reported and sets status
    // 1.
    for (const ErrorEscritura& e : guardarCortes(*trabajo, inferior, superior, salida)) {
      informa(e.ruta(), e.motivo());
      estado = 1;
    }
  }
  std::cout.flush();
  // A failed write to standard output turns even a complete save into status 1.
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("osmavu-convert: standard output");
    return 1;
  }
  return estado;
}
