#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "estado_vista.h"
#include "observador.h"

// The point file that may lie beside a single chosen file: the name with its
// last four characters replaced by ".txt", then ".dat"; " " when neither opens.
QString nombreFicheroDatos(const QStringList& ficheros);

// Parses a point file into an edge point list. A file that cannot be used is
// reported through the observer and gives no points (null).
std::shared_ptr<Borde> leerFicheroDatos(const QString& nombre, ObservadorLectura& observador);

// The companion step of an open, as the window and the tools take it: for a
// single chosen file, the points of the point file beside it, or none with the
// line "NO HAY FICHERO DATOS" on the observer's log output when there is no
// such file. A choice of several files has no point file and says nothing.
std::shared_ptr<Borde> bordeDeEleccion(const QStringList& ficheros, ObservadorLectura& observador);
