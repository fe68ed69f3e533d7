// fuzz-libs: osmavu_import
// A PelixOld file through its reader, its display conversion and its summary,
// alone and as a list of two files.
#include <cstring>

#include <QStringList>

#include "conversion.h"
#include "errores.h"
#include "objetivo.h"
#include "pelix.h"
#include "resumen.h"

namespace {

// Copies the doubles' bytes in host byte order. memcpy is skipped for an empty vector.
std::string dobles(const std::vector<double>& v) {
  std::string s(v.size() * 8, '\0');
  if (!v.empty()) std::memcpy(s.data(), v.data(), s.size());
  return s;
}

// Writes alto*ancho samples i*0.5, then seven trailing values with modo third. ceroAlFinal appends
// six zeros. For example, 4x3 gives 12 + 7 = 19 doubles, 152 bytes.
std::string fichero(int alto, int ancho, double modo, bool ceroAlFinal) {
  std::vector<double> v;
  for (int i = 0; i < alto * ancho; ++i) v.push_back(i * 0.5);
  for (double h : {double(alto), 0.0, modo, 0.2, 0.5, 300.0, 600.0}) v.push_back(h);
  if (ceroAlFinal) v.insert(v.end(), 6, 0.0);
  return dobles(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  silencia();
  const QString ruta = QString::fromStdString(ficheroDeEntrada(datos, tamano));
  // Each input is read alone, then as a list naming the same path twice.
  for (const QStringList& l : {QStringList{ruta}, QStringList{ruta, ruta}}) {
    try {
      auto v = leerPelixOld(l, observadorCallado());
      // A throwing read skips the conversion and the summary, so they only see volumes the reader
      // accepted.
      escalarA16Bits(*v, bitacoraMuda());
      resumenAdquisicion(*v, bitacoraMuda());
    } catch (const ErrorLectura&) {
    }
  }
  return 0;
}

void escribeSemillas(const std::string& carpeta) {
  // Seeds vary the third trailing value through 5, 0, 1 and -1.
  escribeFichero(carpeta, "modo5", fichero(4, 3, 5, false));
  escribeFichero(carpeta, "modo0", fichero(2, 2, 0, false));
  escribeFichero(carpeta, "cerosDetras", fichero(3, 2, 1, true));
  escribeFichero(carpeta, "modoNegativo", fichero(2, 2, -1, false));
}
