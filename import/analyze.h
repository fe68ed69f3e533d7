#pragma once

#include <memory>

#include <QStringList>

#include "cubo.h"
#include "observador.h"

// An Analyze 7.5 pair (a 348-byte header, samples in the .img beside it) as a
// volume of signed 16-bit slices, whatever the sample type on disk. Only the
// first path is read. The same conventions read the family's later members:
// big-endian headers, NIfTI-1 and NIfTI-2 as a pair or as one file (samples at
// vox_offset), any of them gzip-compressed; int32 and float64 samples are
// stretched as float ones are, and of a 4-D file the first volume is read
// (with a warning). Throws ErrorLectura for a header that cannot be used,
// an unsupported sample type, or a sample file that holds less than one slice;
// a sample file shorter than the header says is read as far as it goes, with a
// warning through the observer.
std::unique_ptr<Cubo> leerAnalyze(const QStringList& ficheros, ObservadorLectura& observador);
