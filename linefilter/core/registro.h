#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// A run its caller stopped (Seguimiento::parar): thrown at the run's next
// check, before anything of the run is written.
class RunDetenida : public std::exception {
 public:
  const char* what() const noexcept override { return "the run was cancelled"; }
};

// The stages a run tells its follower, in the order they come.
inline constexpr char kEtapaSuavizado[] = "Smoothing";
inline constexpr char kEtapaGradiente[] = "Gradient";
inline constexpr char kEtapaEstiramiento[] = "Contrast stretch";
inline constexpr char kEtapaUmbral[] = "Thresholding";
inline constexpr char kEtapaEtiquetado[] = "Labelling regions";
inline constexpr char kEtapaBusqueda[] = "Searching for segments";
inline constexpr char kEtapaPoda[] = "Pruning segments";

// How a caller follows a run and stops it. `avisa(etapa, hecho, total)` is
// told each stage as it starts (hecho and total 0) and, where the stage
// counts its work (iterations, regions, groups of segments), each step done;
// it may be called from the run's worker threads, one call at a time, and
// should return quickly. `parar`, set from any thread, stops the run at its
// next check: at every stage, iteration, region and angle, so well within a
// second. The result files are written after the last check, so a stopped
// run writes none.
struct Seguimiento {
  std::function<void(const char* etapa, int hecho, int total)> avisa;
  std::atomic<bool> parar{false};

  void informa(const char* etapa, int hecho, int total) {
    if (!avisa) return;
    const std::lock_guard<std::mutex> cierre(cierre_);
    avisa(etapa, hecho, total);
  }

 private:
  std::mutex cierre_;
};

// Where the detector's lines go, as its caller chooses: `salida` takes the
// lines the run is specified to print (the stages' values, the counts, the
// segments), `avisos` what it says of a mend or of a file or folder it could
// not write. The plug-in and the batch tool pass the standard output and
// the standard error. Every function of the core that writes a line takes
// one, first.
struct Registro {
  std::ostream& salida;
  std::ostream& avisos;
  // When given, also collects the warnings about a result file or folder
  // that could not be written, for a caller that must tell the user.
  std::vector<std::string>* noEscritos = nullptr;
  // When given, follows the run and may stop it.
  Seguimiento* seguimiento = nullptr;

  void avisaNoEscrito(const std::string& linea) const {
    avisos << linea << '\n';
    if (noEscritos) noEscritos->push_back(linea);
  }

  // Throws RunDetenida once the caller has asked the run to stop.
  void compruebaParada() const {
    if (seguimiento && seguimiento->parar.load(std::memory_order_relaxed)) throw RunDetenida();
  }

  // Tells the caller where the run is, then checks whether to stop.
  void avanza(const char* etapa, int hecho = 0, int total = 0) const {
    if (!seguimiento) return;
    seguimiento->informa(etapa, hecho, total);
    compruebaParada();
  }
};
