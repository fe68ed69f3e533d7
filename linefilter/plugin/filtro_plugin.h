#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>

#include "filterinterface.h"
#include "filterresults.h"
#include "pipeline.h"
#include "rutas.h"
#include "tipos.h"

class FilterVolume;

// The library's root object. It is never shown; it keeps the extents of the
// last run and what its detection found.
class FiltroPlugin : public QMainWindow, public FilterInterface, public FilterResultsInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID OSMAVU_FILTER_INTERFACE_IID)
  Q_INTERFACES(FilterInterface FilterResultsInterface)

 public:
  QStringList filterNames() const override;
  // Asks for the parameters and runs the detector on the first slice, off
  // the window's thread behind a progress dialog. A parameter that stops the
  // run is reported on stderr and in a message box over `parent`, and the
  // samples stay as they were; so do closing the dialog without "Run" and
  // Cancel in the progress dialog, which also leave the result files. The
  // outcome is left in the properties the host reads.
  void runFilter(FilterVolume* volume, QWidget* parent) override;
  bool lastResults(DetectionResults* results) const override;

 private:
  std::optional<MapaParametros> pideParametros(const FilterVolume& volume);
  // The run on a thread of its own behind a progress dialog over `parent`,
  // whose Cancel stops it (RunDetenida); throws what the run throws.
  ResultadoDeteccion ejecutaConProgreso(std::vector<std::string>& noEscritos, uint16_t* muestras, Dimensiones* dims,
                                        const MapaParametros& parametros, const std::string& carpeta,
                                        QWidget* parent);
  // The results went elsewhere than ./data: says where on stderr, and in a
  // message box the first time they go to that folder.
  void avisaCarpeta(const CarpetaResultados& carpeta, QWidget* parent);

  int alto_ = 0;
  int ancho_ = 0;
  int profundidad_ = 0;
  QString avisada_;
  std::optional<DetectionResults> resultados_;
};
