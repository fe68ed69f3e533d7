#pragma once

#include <cstdint>
#include <string>

// The headers of the Analyze family as other tools write them: Analyze 7.5 and
// NIfTI-1 (348 bytes) and NIfTI-2 (540 bytes), in either byte order. The
// Analyze reader reads all of them by its own conventions.

enum class FamiliaCabecera { Analyze, Nifti1, Nifti2 };

struct CabeceraVolumen {
  FamiliaCabecera familia = FamiliaCabecera::Analyze;
  bool grandeFinal = false;  // big-endian: samples are swapped too
  bool unFichero = false;    // NIfTI "n+1"/"n+2": the samples follow in the same file
  uint64_t desplazamiento = 0;  // where they start (vox_offset); 0 for a pair
  bool desplazamientoValido = true;
  // dim[0] … dim[7] as stored (16-bit for 348-byte headers).
  int64_t dim[8] = {};
  int16_t tipo = 0;  // datatype
  double pixdim[4] = {};  // pixdim[1…3]; 348-byte headers store floats
  std::string unidades;   // cal_units (Analyze only)
  float pitch = 0.0f;     // funused3 (Analyze only)
  signed char orientacion = 0;  // orient (Analyze only)

  // Rows (the slice height), columns (the width) and slices, as the reader
  // takes them: dim[1…3] for Analyze, as the format has always been read;
  // for NIfTI an axis beyond dim[0] has extent 1.
  int64_t filas() const { return extension(1); }
  int64_t columnas() const { return extension(2); }
  int64_t cortes() const { return extension(3); }
  // Volumes in the file beyond the first (NIfTI's time and further axes).
  int64_t volumenes() const;
  std::string nombreFamilia() const;

 private:
  int64_t extension(int eje) const;
};

// The n-byte unsigned number at b, in either byte order.
uint64_t enteroOrdenado(const unsigned char* b, int n, bool grandeFinal);

// 348 or 540 when the first four bytes are the sizeof_hdr of one of these
// headers in either byte order (grandeFinal says which); 0 otherwise.
int tamanoCabeceraVolumen(const unsigned char* b, bool& grandeFinal);

// The header of `tamano` bytes (348 or 540) at b.
CabeceraVolumen interpretaCabeceraVolumen(const unsigned char* b, int tamano, bool grandeFinal);
