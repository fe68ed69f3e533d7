#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "atributos.h"
#include "lectura_comun.h"
#include "observador.h"

// What the picture readers share: the size checks made before any pixel is
// allocated, and the warning for a picture whose size is not the first one's.

// The attributes of a picture volume: none of these formats carries a pixel
// size, so it is fixed. "FileName" is set when `nombreFichero` is not empty.
AttributeMap atributosImagen(const std::string& tamanoPixel, const std::string& nombreFichero);

// Refuses (ErrorLectura) a picture whose extents are not positive, or that
// claims far more pixels than a file of `bytes` could describe at
// `pixelesPorByte`, the best compression the format reaches in practice.
// Small pictures always pass, so an extreme but honest compression still opens.
void compruebaExtension(const std::string& ruta, int64_t ancho, int64_t alto, uint64_t bytes,
                        uint64_t pixelesPorByte);

// Every file of one choice becomes a slice of the first file's size: a
// different picture is cut to it or padded with 0, and the user is told.
void avisoTamanoDistinto(ObservadorLectura& observador, const std::string& ruta, int ancho, int alto,
                         int anchoPrimero, int altoPrimero);

