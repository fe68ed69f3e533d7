// trelkin: the filter library's run without a window, for batches of files.

#include <exception>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "apertura.h"
#include "cubo.h"
#include "ejecucion.h"
#include "entrega_filtro.h"
#include "errores.h"
#include "errores_escritura.h"
#include "escritor_analyze.h"
#include "guardado_imagenes.h"
#include "observador.h"
#include "opciones.h"
#include "progreso.h"
#include "rutas.h"

namespace {

// Reads a headerless file as one slice of dim0*dim1 little-endian uint16 samples, in a new
// one-slice volume with empty attributes. The file size must be exactly twice the sample count,
// and it is checked before any reading, so a short or padded file is refused with both sizes
// named; --raw 4x3 expects 24 bytes.
std::unique_ptr<Cubo> abreCrudo(const std::string& ruta, int dim0, int dim1) {
  std::ifstream f(ruta, std::ios::binary);
  if (!f) throw ErrorLectura(ruta, "cannot open the file");
  // The product is taken in size_t, so 50000x50000, whose 2.5e9 samples exceed int's range, does
  // not overflow.
  const std::size_t n = static_cast<std::size_t>(dim0) * static_cast<std::size_t>(dim1);
  std::error_code ec;
  const auto tamano = std::filesystem::file_size(ruta, ec);
  if (ec || tamano != n * 2)
    throw ErrorLectura(ruta, "holds " + (ec ? std::string("an unknown number of") : std::to_string(tamano)) +
                                 " bytes, not the " + std::to_string(n * 2) + " of " +
                                 std::to_string(dim0) + "x" + std::to_string(dim1) + " uint16 samples");
  std::vector<unsigned char> bytes(n * 2);
  if (!f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    throw ErrorLectura(ruta, "cannot read the file");
  auto muestras = std::make_unique<uint16_t[]>(n);
  for (std::size_t i = 0; i < n; ++i)
    muestras[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  Geometria g = nuevaGeometria(dim0, dim1);
  auto cubo = std::make_unique<Cubo>(g, 1, AttributeMap{});
  cubo->ponCorte(std::make_unique<CorteUnsignedShort>(std::move(muestras), 0, 65535, g), 0);
  return cubo;
}

// The working volume the viewer would filter: the display volume's copy. The
// readers' log lines go to stderr: stdout carries the filter's lines only.
std::unique_ptr<Cubo> abreTrabajo(const Opciones& o, const std::string& ruta) {
  // Both paths return a clone, so a raw input is filtered the same way as the display volume's
  // copy.
  if (o.crudo) return abreCrudo(ruta, o.crudoDim0, o.crudoDim1)->clona();
  ObservadorTerminal observador("trelkin");
  VolumenAbierto abierto = abreLista(QStringList{QFile::decodeName(ruta.c_str())}, observador);
  return abierto.display->clona();
}

bool esAnalyze(const std::string& ruta) {
  // Chooses between the two writers by the path's last four characters.
  return ruta.size() > 4 && ruta.compare(ruta.size() - 4, 4, ".hdr") == 0;
}

// The rewritten slice as a one-slice unsigned 16-bit Analyze pair, through the
// viewer's own writer. A raw buffer has no pixel sizes; they are written as 1.
bool escribeAnalyze(const std::string& ruta, const std::vector<uint16_t>& muestras, int w, int h,
                    AttributeMap atributos, std::string& error) {
  // PixelDimx, PixelDimy and ST are set to "1" only when they are missing; values already present
  // are kept.
  for (const char* clave : {"PixelDimx", "PixelDimy", "ST"})
    if (!atributos.contains(clave)) atributos.set(clave, "1");
  Geometria g = nuevaGeometria(w, h);
  Cubo cubo(g, 1, atributos);
  // The volume takes ownership of its samples through a unique_ptr, so the buffer is copied into a
  // new array and muestras stays the caller's.
  auto copia = std::make_unique<uint16_t[]>(muestras.size());
  std::copy(muestras.begin(), muestras.end(), copia.get());
  cubo.ponCorte(std::make_unique<CorteUnsignedShort>(std::move(copia), 0, 65535, g), 0);
  try {
    guardarVolumenAnalyze(cubo, QFile::decodeName(ruta.c_str()), 'u', bitacoraErrores());
  } catch (const ErrorEscritura& e) {
    error = e.motivo();
    return false;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// The rewritten slice as a .raw, .png or .tif file of 16-bit samples.
bool escribeCorte(const std::string& ruta, const std::vector<uint16_t>& muestras, int w, int h,
                  std::string& error) {
  try {
    // Only ErrorEscritura is caught here; any other exception leaves through ejecutaUna.
    guardarCorte16(QFile::decodeName(ruta.c_str()), muestras.data(), w, h);
  } catch (const ErrorEscritura& e) {
    error = e.motivo();
    return false;
  }
  return true;
}

// Runs one input from opening to output and returns its exit status. It returns 1 when the input
// cannot be opened, holds no slice, stops the filter, or cannot be written to --out, and 0
// otherwise. --out writes buffer, the same array the pipeline was handed.
int ejecutaUna(const Opciones& o, const std::string& ruta, const std::string& carpeta) {
  std::unique_ptr<Cubo> trabajo;
  try {
    trabajo = abreTrabajo(o, ruta);
  } catch (const ErrorLectura& e) {
    std::cerr << "trelkin: " << e.ruta() << ": " << e.motivo() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "trelkin: " << ruta << ": " << e.what() << '\n';
    return 1;
  }
  const Geometria& g = trabajo->geometria();
  // A null geometry gives 0 by 0, which the next check reports as a volume with nothing to filter.
  const int w = g ? g->ancho() : 0;
  const int h = g ? g->alto() : 0;
  if (w <= 0 || h <= 0 || trabajo->cortesPresentes() < 1 || !trabajo->corte(0)) {
    std::cerr << "trelkin: " << ruta << ": the volume has no samples to filter\n";
    return 1;
  }

  // Handed over as the viewer's host does: the first slice's samples as
  // stored, the attributes without the seed keys, the position all zero.
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::vector<uint16_t> buffer(n);
  copiaCorteParaFiltro(*trabajo, 0, buffer.data(), n);
  const MapaParametros parametros = mapaDeOpciones(o, atributosParaFiltro(*trabajo).mapa());

  std::error_code ec;
  std::filesystem::create_directories(carpeta, ec);
  // A folder that cannot be created is only reported; the run still goes ahead.
  if (ec) std::cerr << "trelkin: " << carpeta << ": cannot create the folder: " << ec.message() << '\n';

  Dimensiones dims{w, h};
  try {
    // progreso lives only inside the try block. Its destructor clears the progress line before any
    // error or result line is printed, even when the pipeline throws. seguimiento() is null when
    // stderr is not a terminal or this process is a batch child.
    ProgresoTerminal progreso;
    ejecutaPipeline(Registro{std::cout, std::cerr, nullptr, progreso.seguimiento()}, buffer.data(), &dims,
                    parametros, carpeta);
  } catch (const std::exception& e) {
    // stdout is flushed first, so the filter's own lines come out before the error line.
    std::cout.flush();
    std::cerr << "trelkin: " << ruta << ": the filter run stopped: " << motivoDeParada(e) << '\n';
    return 1;
  }
  std::cout.flush();

  if (!o.salida.empty()) {
    std::string error;
    const bool escrito = esAnalyze(o.salida)
                             ? escribeAnalyze(o.salida, buffer, w, h, trabajo->atributos(), error)
                             : escribeCorte(o.salida, buffer, w, h, error);
    if (!escrito) {
      std::cerr << "trelkin: " << o.salida << ": " << error << '\n';
      return 1;
    }
  }
  return 0;
}

// Each input runs in a child process of its own: the filter writes to the one
// stdout, so each child's lines are held and printed whole, in input order.
int ejecutaLote(const Opciones& o) {
  // One input's state: its folder, the child process while it runs, the stdout gathered once it
  // ends, and its exit status.
  struct Tarea {
    QString entrada;
    QString carpeta;
    QProcess* proceso = nullptr;
    QByteArray salida;
    bool hecha = false;
    int estado = 0;
  };
  std::vector<Tarea> tareas(o.entradas.size());
  std::set<QString> usados;
  const QString raiz = QFile::decodeName(o.carpetaDatos.c_str());
  for (std::size_t i = 0; i < tareas.size(); ++i) {
    tareas[i].entrada = QFile::decodeName(o.entradas[i].c_str());
    // completeBaseName drops only the last suffix, so scan.nii.gz gives the folder name scan.nii.
    QString base = QFileInfo(tareas[i].entrada).completeBaseName();
    if (base.isEmpty()) base = QStringLiteral("input");
    // Two inputs of one name (a/scan.hdr, b/scan.hdr) must not share a folder.
    QString nombre = base;
    // Later inputs that share a name get -2, -3 and so on: a/scan.hdr and b/scan.hdr go to scan
    // and scan-2. The loop checks each candidate again, so an earlier input that is itself named
    // scan-2 is passed over too.
    for (int n = 2; usados.count(nombre); ++n) nombre = base + QStringLiteral("-%1").arg(n);
    usados.insert(nombre);
    if (nombre != base)
      std::cerr << "trelkin: " << o.entradas[i] << ": results go to " << nombre.toStdString()
                << " (an earlier input has the same name)\n";
    tareas[i].carpeta = raiz + QLatin1Char('/') + nombre;
  }

  QStringList comunes;
  // Each child gets the shaping options the user gave, then its own --data-dir, then its single
  // input after "--", so each child takes ejecutaUna's path.
  for (const std::string& a : o.reenvio) comunes << QString::fromLocal8Bit(a.c_str());
  // The children run this same executable.
  const QString programa = QCoreApplication::applicationFilePath();
  // siguiente is the next task to start, enCurso counts the running ones, hechas the finished
  // ones, and impresas the leading finished ones whose output has been written.
  std::size_t siguiente = 0, enCurso = 0, hechas = 0, impresas = 0;
  QEventLoop bucle;

  auto imprimeListas = [&] {
    // Output is written only for an unbroken run of finished tasks counted from the front: if
    // input 2 ends before input 1, its lines wait until input 1 is done.
    while (impresas < tareas.size() && tareas[impresas].hecha) {
      std::cout.write(tareas[impresas].salida.constData(), tareas[impresas].salida.size());
      std::cout.flush();
      ++impresas;
    }
  };
  // Declared before termina because termina and lanza call each other.
  std::function<void()> lanza;
  auto termina = [&](std::size_t i, int estado) {
    Tarea& t = tareas[i];
    if (t.proceso) {
      // The child's stdout is read in full only once it has ended; deleteLater is used because
      // this runs inside a signal that the process itself emitted.
      t.salida = t.proceso->readAllStandardOutput();
      t.proceso->deleteLater();
      t.proceso = nullptr;
    }
    t.hecha = true;
    t.estado = estado;
    // Each ending frees a slot, so lanza can start the next input; the loop quits when the last
    // one ends.
    --enCurso;
    ++hechas;
    std::cerr << "trelkin: [" << hechas << "/" << tareas.size() << "] " << o.entradas[i]
              << (estado == 0 ? " done" : " failed") << '\n';
    imprimeListas();
    if (hechas == tareas.size())
      bucle.quit();
    else
      lanza();
  };
  lanza = [&] {
    // Starts inputs until -j of them are running or none are left: with -j 2 and five inputs, two
    // start here and each ending starts one more.
    while (enCurso < static_cast<std::size_t>(o.trabajos) && siguiente < tareas.size()) {
      const std::size_t i = siguiente++;
      ++enCurso;
      auto* p = new QProcess;
      tareas[i].proceso = p;
      // The child's stderr goes straight to this process's stderr, while its stdout is held back
      // for printing in input order.
      p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
      // The marker switches ProgresoTerminal off in the child.
      entorno.insert(QString::fromLatin1(ProgresoTerminal::kVariableHijo), QStringLiteral("1"));
      p->setProcessEnvironment(entorno);
      // A crash counts as status 1; a normal exit keeps the child's own code.
      QObject::connect(p, &QProcess::finished, p, [&, i](int codigo, QProcess::ExitStatus como) {
        if (como != QProcess::NormalExit)
          std::cerr << "trelkin: " << o.entradas[i] << ": the run crashed\n";
        termina(i, como == QProcess::NormalExit ? codigo : 1);
      });
      QObject::connect(p, &QProcess::errorOccurred, p, [&, i, p](QProcess::ProcessError e) {
        // Only a failure to start ends the task here; a crash also emits finished, which ends the
        // task once.
        if (e != QProcess::FailedToStart) return;
        std::cerr << "trelkin: " << o.entradas[i] << ": cannot start a run: "
                  << p->errorString().toStdString() << '\n';
        termina(i, 1);
      });
      p->start(programa, QStringList(comunes) << QStringLiteral("--data-dir") << tareas[i].carpeta
                                                << QStringLiteral("--") << tareas[i].entrada);
    }
  };
  lanza();
  // quit() has no effect before exec(), so the loop is entered only while some task is still
  // pending.
  if (hechas < tareas.size()) bucle.exec();

  int estado = 0;
  // Any failed input makes the batch's status 1; every nonzero child code, 2 included, is folded
  // into 1.
  for (const Tarea& t : tareas) estado = std::max(estado, t.estado == 0 ? 0 : 1);
  return estado;
}

}  // namespace

int main(int argc, char** argv) {
  // Created first: QProcess, QEventLoop and applicationFilePath in ejecutaLote need an application
  // object.
  QCoreApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  Opciones o;
  std::string error;
  // A usage error returns 2 before any input is touched.
  if (!leeOpciones(args, o, error)) {
    std::cerr << "trelkin: " << error << "\nTry 'trelkin --help'.\n";
    return 2;
  }
  if (o.ayuda) {
    std::cout << textoUso();
    return 0;
  }
  if (o.version) {
    std::cout << "trelkin " OSMAVU_VERSION "\n";
    return 0;
  }
  // With no --data-dir the default folder is resolved once here, and a batch's per-input folders
  // are built under it.
  if (o.carpetaDatos.empty()) {
    const CarpetaResultados carpeta = carpetaResultadosLocal();
    if (!carpeta.motivo.isEmpty())
      std::cerr << "trelkin: " << carpeta.motivo.toStdString() << ", so the result files go to "
                << carpeta.ruta.toStdString() << '\n';
    o.carpetaDatos = QFile::encodeName(carpeta.ruta).toStdString();
  }
  // A single input runs in this process; two or more always go through child processes, even with
  // -j 1.
  if (o.entradas.size() == 1) return ejecutaUna(o, o.entradas.front(), o.carpetaDatos);
  return ejecutaLote(o);
}
