#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The bytes of a file read from its start, whether the file holds them as they
// are or compressed with gzip (the single-file volumes other tools write as
// .nii.gz, .hdr.gz). Readers that only go forward take either alike.
class FuenteBytes {
 public:
  virtual ~FuenteBytes() = default;
  // Up to n bytes into destino; fewer only at the end of the data (or where
  // compressed data is damaged: see dano()).
  virtual std::size_t lee(void* destino, std::size_t n) = 0;
  // Skips n bytes; false when the data ends first.
  bool salta(uint64_t n);
  // The most bytes the file could give: its size, or for compressed data the
  // size times deflate's best ratio. A claim beyond this is not the file's.
  virtual uint64_t alcance() const = 0;
  // Why the data ended early, or empty: compressed data can be damaged.
  virtual std::string dano() const { return {}; }
  virtual bool comprimida() const { return false; }
};

// True for the two bytes that open a gzip member.
inline bool esGzip(const unsigned char* b, std::size_t n) { return n >= 2 && b[0] == 0x1F && b[1] == 0x8B; }

// The file at ruta as a source, decompressed when it starts as gzip; null when
// it cannot be opened (a folder cannot either).
std::unique_ptr<FuenteBytes> abreFuente(const std::string& ruta);

// The first n bytes of the data a file holds (decompressed when it is gzip);
// fewer when it ends first, none when it cannot be opened.
std::string primerosBytes(const std::string& ruta, std::size_t n);
