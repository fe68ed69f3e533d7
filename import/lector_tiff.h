#pragma once

#include <memory>

#include <QStringList>

#include "cubo.h"
#include "observador.h"

// TIFF pictures (either byte order), one slice a page of every file, in order,
// as a CuboSinograma of double slices. 8-bit grey and colour pages go through
// libtiff's RGBA interface (the sample is red + 256 x green, limits 0 and
// 65535); 16-bit grey pages give their sample values and 32-bit float grey
// pages their float values. When the first page is float, every slice
// carries its own least and greatest value and `flotante` is set: the volume
// is then shown by the float rule (escalarFlotantesA16Bits), not stretched
// slice by slice. Throws ErrorLectura naming the file that libtiff cannot
// open or decode, or whose size cannot be right; a picture that decodes with
// errors is kept, with a warning through the observer.
struct LecturaTiff {
  std::unique_ptr<Cubo> cubo;
  bool flotante = false;
};
LecturaTiff leerTiffPaginas(const QStringList& ficheros, ObservadorLectura& observador);
// The volume alone.
std::unique_ptr<Cubo> leerTiff(const QStringList& ficheros, ObservadorLectura& observador);
