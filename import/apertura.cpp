/*
 * Opens a chosen file list or folder and turns it into a 16-bit display volume, its header summary
 * and an initial grey window. abreLista and abreListaCarpeta each wrap their dispatcher in a
 * lambda and hand it to abreProtegido. abreProtegido runs the recognizer, lets the dispatcher fill
 * a VolumenAbierto, and checks what was filled. It then turns any escaping exception into an
 * ErrorLectura naming the first path. The dispatchers pick a reader by the recognizer's key and
 * decide whether the reader's volume is kept in `leido` beside a converted copy or shown directly.
 */
#include "apertura.h"

#include <functional>
#include <new>
#include <stdexcept>

#include "adquisicion.h"
#include "analyze.h"
#include "conversion.h"
#include "dicom.h"
#include "errores.h"
#include "his.h"
#include "lectura_comun.h"
#include "imagen_qt.h"
#include "lector_jpeg.h"
#include "lector_tiff.h"
#include "pelix.h"
#include "reconocedor.h"
#include "resumen.h"

namespace {

// An empty list gives an empty path, which the error messages then carry.
std::string primeraRuta8(const QStringList& rutas) {
  return rutas.isEmpty() ? std::string() : rutaLocal(rutas.first());
}

void log(const ObservadorLectura& o, const char* texto) { o.bitacora().depuracion().noquote() << texto; }
void salida(const ObservadorLectura& o, const char* texto) { o.bitacora().salida << texto << std::endl; }

// Either path writes one line to the output log. A throw writes "Error Leyendo" and is rethrown,
// and a returned null volume writes the same line. A null volume is then rejected by
// compruebaDisplay.
LecturaDicom leeDicom(LecturaDicom (*lector)(const QStringList&, ObservadorLectura&),
                      const QStringList& rutas, ObservadorLectura& observador) {
  LecturaDicom l;
  try {
    l = lector(rutas, observador);
  } catch (...) {
    salida(observador, "Error Leyendo");
    throw;
  }
  salida(observador, l.cubo ? "Leyendo Dicom" : "Error Leyendo");
  return l;
}

// Every file no other test takes reaches the PelixOld reader. Where that
// reader refuses a file that is no PelixOld file either, the user learns that
// the file is of no format the viewer reads, not a figure of a header it
// never had.
std::unique_ptr<CuboSinograma> leePelixOAjeno(const QStringList& rutas, ObservadorLectura& o) {
  try {
    return leerPelixOld(rutas, o);
  } catch (const ErrorLectura& e) {
    const std::string ruta = primeraRuta8(rutas);
    // An error about another path, or about a file pareceFicheroPelix accepts, keeps the reader's
    // own message. Only the fallback case gets the broader explanation.
    if (e.ruta() != ruta || pareceFicheroPelix(ruta)) throw;
    throw ErrorLectura(ruta, "not an image format this viewer reads (tried by content: Analyze and NIfTI, His, "
                             "TIFF, JPEG, PNG, BMP, XDAS and flat-panel trailers, DICOM, and last PelixOld, "
                             "whose reader says: " + e.motivo() + ")");
  }
}

void dispatchFichero(const std::string& clave, const QStringList& rutas, ObservadorLectura& o,
                     VolumenAbierto& v) {
  if (clave == "PelixOld") {
    log(o, "Pelix");
    v.leido = leePelixOAjeno(rutas, o);
    // The PelixOld volume stays in `leido` and a per-slice stretched copy is shown.
    v.display = escalarA16Bits(*v.leido, o.bitacora());
    v.resumen = resumenAdquisicion(*v.leido, o.bitacora());
  } else if (clave == "Analyze") {
    log(o, "Analyze");
    v.display = leerAnalyze(rutas, o);
    v.resumen = resumenVolumen(*v.display);
  } else if (clave == "Dicom") {
    LecturaDicom l = leeDicom(leerSerieDicom, rutas, o);
    v.display = std::move(l.cubo);
    // No summary for a null volume, which compruebaDisplay later reports.
    if (v.display) v.resumen = resumenVolumen(*v.display);
    // DICOM alone takes its initial window from the reader's minimum and maximum instead of
    // 0…65535.
    v.inferior = l.minimo;
    v.superior = l.maximo;
  } else if (clave == "His") {
    salida(o, "His");
    v.display = leerHis(rutas, o);
    v.resumen = resumenHis(*v.display);
  } else if (clave == "ConeBeam") {
    log(o, "LEE FORMATO CONEBEAM");
    throw ErrorLectura(primeraRuta8(rutas), "ConeBeam files cannot be read");
  } else if (clave == "TIFF") {
    log(o, "LEE FORMATO TIFF");
    LecturaTiff l = leerTiffPaginas(rutas, o);
    v.leido = std::move(l.cubo);
    // Float pages are stretched over the whole volume to 0..32767. Other pages are stretched slice
    // by slice to 0..65535.
    v.display = l.flotante ? escalarFlotantesA16Bits(*v.leido) : escalarA16Bits(*v.leido, o.bitacora());
    v.resumen = resumenAdquisicion(*v.leido, o.bitacora());
  } else if (clave == "JPEG") {
    log(o, "LEE FORMATO JPEG");
    v.leido = leerJpeg(rutas, o);
    v.display = escalarA16Bits(*v.leido, o.bitacora());
    v.resumen = resumenAdquisicion(*v.leido, o.bitacora());
    v.superior = 255;
  } else if (clave == "PNG" || clave == "BMP") {
    log(o, clave == "PNG" ? "LEE FORMATO PNG" : "LEE FORMATO BMP");
    v.display = leerImagenQt(rutas, o);
    // 16-bit grey pictures are shown over their whole range.
    v.superior = v.display->cortesPresentes() > 0 && v.display->corte(0) ? v.display->corte(0)->maximo() : 255;
  } else if (clave == "radXDAS") {
    log(o, "LEE FORMATO Radiografia XDAS");
    v.display = leerRadiografiaXDAS(rutas, o);
    // This key takes its summary from the volume's own header text and keeps no separate read
    // volume.
    v.resumen = v.display->textoCabecera();
  } else if (clave == "sinoXDAS") {
    log(o, "LEE FORMATO Sinograma XDAS");
    v.leido = leerSinogramaXDAS(rutas, o);
    v.display = escalarA16Bits(*v.leido, o.bitacora());
    v.resumen = v.leido->textoCabecera();
  } else if (clave == "radFP") {
    log(o, "LEE FORMATO Radiografia Flat-Panel");
    v.leido = leerRadiografiaFP(rutas, o);
    // Flat-panel radiographs are inverted, not stretched. invertir16Bits also demands the ST
    // attribute.
    v.display = invertir16Bits(*v.leido);
    v.resumen = v.leido->textoCabecera();
  } else if (clave == "NIfTI") {
    log(o, "LEE FORMATO NIfTI");
    v.display = leerAnalyze(rutas, o);
    v.resumen = resumenVolumen(*v.display);
  } else {
    log(o, "Tipo no definido");
    // The recognizer's "noFile" key means the path could not be opened, so it gets that message
    // instead of "no reader".
    throw ErrorLectura(primeraRuta8(rutas), clave == "noFile" ? "the file cannot be opened"
                                                              : "no reader for files of type " + clave);
  }
}

void dispatchCarpeta(const std::string& clave, const QStringList& ficheros, ObservadorLectura& o,
                     VolumenAbierto& v) {
  if (clave == "Dicom") {
    LecturaDicom l = leeDicom(leerCarpetaDicom, ficheros, o);
    v.display = std::move(l.cubo);
    // Folders never set the window, so it stays at the defaults 0…65535.
    if (v.display) v.resumen = resumenVolumen(*v.display);
  } else if (clave == "sinoXDAS") {
    log(o, "LEE FORMATO Sinograma XDAS");
    v.leido = leerSinogramaXDAS(ficheros, o);
    v.display = escalarA16Bits(*v.leido, o.bitacora());
    v.resumen = v.leido->textoCabecera();
  } else {
    salida(o, "Tipo no definido");
    throw ErrorLectura(primeraRuta8(ficheros),
                       ficheros.isEmpty() ? "the folder holds no files"
                                          : "the folder holds neither a DICOM series nor an XDAS "
                                            "sinogram (type " + clave + ")");
  }
}

// What the viewer takes for granted of every display volume: a first slice,
// and the pixel sizes that set up its view.
void compruebaDisplay(const VolumenAbierto& v, const std::string& ruta) {
  if (!v.display) throw ErrorLectura(ruta, "the reader produced no volume");
  // corte(0) is only asked for once both counts are at least 1.
  if (v.display->numCortes() < 1 || v.display->cortesPresentes() < 1 || !v.display->corte(0))
    throw ErrorLectura(ruta, "the volume holds no slices");
  for (const char* clave : {"PixelDimx", "PixelDimy", "PixelDimz"})
    if (!v.display->atributosRef().contains(clave))
      throw ErrorLectura(ruta, std::string("the volume lacks the attribute ") + clave);
}

// Readers and summaries report bad input by throwing; whatever else escapes
// them (a missing attribute, memory) becomes the same kind of report, so that a
// bad file never ends the program.
}  // namespace

VolumenAbierto abreProtegido(const QStringList& rutas, const LectorClave& dispatch, const Bitacora& log) {
  const std::string ruta = primeraRuta8(rutas);
  VolumenAbierto v;
  try {
    // The key is stored before dispatch, so a reader that throws still leaves it set.
    v.clave = detectarFormato(rutas, log);
    dispatch(v.clave, v);
    compruebaDisplay(v, ruta);
  } catch (const ErrorLectura&) {
    throw;
  } catch (const std::out_of_range& e) {
    throw ErrorLectura(ruta, std::string("the volume lacks a required attribute or slice (") +
                                 e.what() + ")");
  } catch (const std::bad_alloc&) {
    throw ErrorLectura(ruta, "not enough memory to read the file");
  } catch (const std::exception& e) {
    throw ErrorLectura(ruta, e.what());
  }
  // This is reached only after compruebaDisplay, so display is non-null. For PNG and BMP the
  // summary is still a null QString.
  v.display->setTextoCabecera(v.resumen);
  return v;
}

VolumenAbierto abreLista(const QStringList& rutas, ObservadorLectura& observador) {
  // The lambda captures by reference, which is sound because abreProtegido calls it before
  // returning.
  return abreProtegido(rutas, [&](const std::string& clave, VolumenAbierto& v) {
    dispatchFichero(clave, rutas, observador, v);
  }, observador.bitacora());
}

VolumenAbierto abreListaCarpeta(const QStringList& ficheros, ObservadorLectura& observador) {
  return abreProtegido(ficheros, [&](const std::string& clave, VolumenAbierto& v) {
    dispatchCarpeta(clave, ficheros, observador, v);
  }, observador.bitacora());
}
