#pragma once

#include <string>

#include <QString>
#include <QStringList>

#include "bitacora.h"

// The type key of a file, from its content only; "noFile", with the line
// "Can't open: PATH" on the log's errors, when it cannot be opened.
std::string formatoDeFichero(const std::string& ruta, const Bitacora& log);
// The key of the first path of a choice; writes "Cabecera <key>" to the debug log.
std::string detectarFormato(const QStringList& ficheros, const Bitacora& log);
// The first 8 bytes of a file as a little-endian double.
double valorInicial(const std::string& ruta);
// "Dicom" when the folder's first file starts with a zero double, else "".
std::string formatoDeCarpeta(const QString& carpeta, const Bitacora& log);
