// fuzz-libs: trelkin_core
// The detector's run against its plain reading on small slices and any
// parameters the dialog or the batch tool could give: the samples, the
// extents, both logs and the four files must be the same to the byte, and
// neither may crash.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "objetivo.h"
#include "pipeline.h"

namespace {

struct Corrida {
  Dimensiones dims;
  std::vector<uint16_t> muestras;
  std::string salida, errores, ficheros;
};

std::string lee(const std::filesystem::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

Corrida corrida(decltype(&procesaImagen) procesa, Dimensiones dims, const std::vector<uint16_t>& muestras,
                const MapaParametros& p, const std::filesystem::path& carpeta) {
  std::error_code ec;
  std::filesystem::remove_all(carpeta, ec);
  Corrida c{dims, muestras, "", "", ""};
  std::ostringstream salida, errores;
  procesa(Registro{salida, errores}, c.muestras.data(), &c.dims, p, carpeta.string());
  c.salida = salida.str();
  c.errores = errores.str();
  for (const char* f : {"dataLen.dat", "dataAng.dat", "histoLen.dat", "histoAng.dat"})
    c.ficheros += std::string(f) + ":\n" + lee(carpeta / f);
  return c;
}

// Reads the input a byte at a time, then as 16-bit samples; past its end,
// zeros.
struct Lector {
  const uint8_t* datos;
  size_t tamano, pos = 0;
  uint8_t byte() { return pos < tamano ? datos[pos++] : 0; }
  template <size_t N>
  std::string elige(const char* const (&valores)[N]) {
    return valores[byte() % N];
  }
};

void falla(const char* que) {
  std::fprintf(stderr, "pipeline_fuzz: the run and its plain reading differ in %s\n", que);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  Lector l{datos, tamano};
  const int filas = 1 + l.byte() % 40, columnas = 1 + l.byte() % 40;
  const uint8_t etapas = l.byte();
  MapaParametros p = {{"nAng", l.elige({"-3", "0", "1", "2", "3", "4", "7", "8", "16", "33"})},
                      {"lLine", "75"},
                      {"lMinLine", l.elige({"-1", "0", "2", "5", "10", "30"})},
                      {"speed", l.elige({"-1", "1", "2", "3"})},
                      {"minSize", l.elige({"-1", "1", "3", "10"})},
                      {"maxSize", l.elige({"0", "50", "100000"})},
                      {"nBins", l.elige({"0", "1", "3", "10"})},
                      {"tipoOutput", l.elige({"n", "c", "x"})}};
  if (etapas & 1) p["nIts"] = l.elige({"0", "1", "2", "4"});
  if (etapas & 2) {
    p["s"] = l.elige({"0", "1", "2", "3"});
    p["w"] = l.elige({"-1", "0", "1", "2", "3", "5"});
  }
  if (etapas & 4) p["th"] = l.elige({"-1", "0", "50", "150", "300"});
  if (etapas & 8) p["dl"] = "t";
  const Dimensiones dims{filas, columnas};
  std::vector<uint16_t> muestras(static_cast<size_t>(filas) * columnas);
  for (uint16_t& m : muestras) {
    const uint8_t bajo = l.byte();
    m = static_cast<uint16_t>(bajo | l.byte() << 8);
  }

  const std::filesystem::path carpeta =
      std::filesystem::temp_directory_path() / ("pipeline_fuzz-" + std::to_string(::getpid()));
  const Corrida plana = corrida(procesaImagenReferencia, dims, muestras, p, carpeta / "plana");
  const Corrida rapida = corrida(procesaImagen, dims, muestras, p, carpeta / "rapida");
  if (rapida.muestras != plana.muestras) falla("the samples");
  if (rapida.dims.dim0 != plana.dims.dim0 || rapida.dims.dim1 != plana.dims.dim1) falla("the extents");
  if (rapida.salida != plana.salida) falla("the log");
  if (rapida.errores != plana.errores) falla("the messages");
  if (rapida.ficheros != plana.ficheros) falla("the result files");
  std::error_code ec;
  std::filesystem::remove_all(carpeta, ec);
  return 0;
}

void escribeSemillas(const std::string& carpeta) {
  // Bars on noise, every stage on (16 angles, lMinLine 5, speed 1, minSize
  // 3, maxSize 100000, 10 bins, 'n', 2 iterations, s 1, w 2, th 150); the
  // same with detection alone; a single row; random samples.
  std::string barras = {char(30), char(33), char(15), 8, 3, 1, 2, 2, 3, 0, 2, 1, 3, 3};
  for (int i = 0; i < 31 * 34; ++i) {
    const int v = (i / 34) % 7 < 2 ? 3000 + i % 5 : 100 + (i * 37) % 200;
    barras += static_cast<char>(v & 0xFF);
    barras += static_cast<char>(v >> 8);
  }
  escribeFichero(carpeta, "barras", barras);
  std::string deteccion = barras;
  deteccion[2] = 8;
  escribeFichero(carpeta, "deteccion", deteccion);
  std::string fila = barras;
  fila[0] = 0;
  fila[1] = 39;
  escribeFichero(carpeta, "fila", fila);
  std::string azar = {char(20), char(17), char(15), 8, 0, 1, 1, 2, 3, 0, 2, 1, 1, 3};
  for (int i = 0; i < 21 * 18 * 2; ++i) azar += static_cast<char>((i * 2654435761u) >> 13);
  escribeFichero(carpeta, "azar", azar);
}
