/*
 * Tells whether a DICOM file's meta header names the deflated transfer syntax, and where its data
 * set then begins, and inflates that data set into a file of its own. inicioDeflado looks for
 * "DICM" at byte 128 to choose whether the meta header starts at 132 or 0. metaCabecera walks the
 * header from there and gives the end position that desinflaDicom is later handed. Inflation goes
 * 64 KiB at a time and stops at a byte limit.
 */
#include "dicom_deflate.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "dicom_reconocimiento.h"
#include "errores.h"

namespace {

constexpr const char* kDeflado = "1.2.840.10008.1.2.1.99";

// Little-endian reads: the meta header is never stored otherwise.
uint32_t u16(const unsigned char* b) { return b[0] | (b[1] << 8); }
uint32_t u32(const unsigned char* b) { return u16(b) | (u16(b + 2) << 16); }

// Walks the meta header (group 0x0002, always explicit VR little endian) from
// `pos`: its transfer syntax and where the data set starts. False when the
// bytes hold no meta header.
bool metaCabecera(std::ifstream& f, std::streamoff pos, std::string& sintaxis, std::streamoff& inicio) {
  for (;;) {
    unsigned char h[12];
    // An earlier failed or short read leaves the stream failed, and seekg then does nothing;
    // clearing first lets each step seek.
    f.clear();
    f.seekg(pos);
    if (!f.read(reinterpret_cast<char*>(h), 8)) return false;
    if (u16(h) != 0x0002) break;
    // Short VRs keep a 2-byte length at offset 6 and the value at 8; long ones keep a 4-byte
    // length at 8 and the value at 12. A UI element of length 22 at 132 puts the next header at
    // 162.
    uint32_t longitud = u16(h + 6);
    std::streamoff valor = pos + 8;
    bool larga = false;
    if (!vrDicom(reinterpret_cast<const char*>(h + 4), larga)) return false;
    if (larga) {
      if (!f.read(reinterpret_cast<char*>(h + 8), 4)) return false;
      longitud = u32(h + 8);
      valor = pos + 12;
    }
    if (longitud > 4096) return false;  // no meta element is this long
    if (u16(h + 2) == 0x0010) {
      std::string s(longitud, '\0');
      if (!f.read(s.data(), longitud)) return false;
      // Drops trailing spaces and NULs; a value of padding alone becomes empty, so the function
      // then returns false.
      s.erase(s.find_last_not_of(std::string(" \0", 2)) + 1);
      sintaxis = s;
    }
    pos = valor + longitud;
  }
  inicio = pos;
  return !sintaxis.empty();
}

}  // namespace

std::optional<uint64_t> inicioDeflado(const std::string& fichero) {
  std::ifstream f(fichero, std::ios::binary);
  if (!f) return std::nullopt;
  char dicm[4] = {};
  f.seekg(128);
  const bool preambulo = f.read(dicm, 4) && std::memcmp(dicm, "DICM", 4) == 0;
  std::string sintaxis;
  std::streamoff inicio = 0;
  if (!metaCabecera(f, preambulo ? 132 : 0, sintaxis, inicio) || sintaxis != kDeflado) return std::nullopt;
  return static_cast<uint64_t>(inicio);
}

void desinflaDicom(const std::string& fichero, uint64_t inicio, const std::string& destino, uint64_t limite) {
  std::ifstream f(fichero, std::ios::binary);
  f.seekg(static_cast<std::streamoff>(inicio));
  std::ofstream s(destino, std::ios::binary | std::ios::trunc);
  if (!s) throw ErrorLectura(fichero, "no room to inflate the deflated data set");
  z_stream z{};
  // Negative window bits: a raw deflate stream, without zlib header or trailer.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw ErrorLectura(fichero, "the deflated data set cannot be inflated");
  std::vector<unsigned char> entrada(1 << 16), salida(1 << 16);
  uint64_t total = 0;
  int r = Z_OK;
  std::string motivo;
  while (r != Z_STREAM_END && motivo.empty()) {
    if (z.avail_in == 0) {
      f.read(reinterpret_cast<char*>(entrada.data()), static_cast<std::streamsize>(entrada.size()));
      z.avail_in = static_cast<uInt>(f.gcount());
      z.next_in = entrada.data();
      if (z.avail_in == 0) break;  // the stream ends early: what it gave is kept
    }
    z.next_out = salida.data();
    z.avail_out = static_cast<uInt>(salida.size());
    r = inflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
      motivo = std::string("the deflated data set is damaged (") + (z.msg ? z.msg : "zlib error") + ")";
      break;
    }
    const std::size_t n = salida.size() - z.avail_out;
    // With no output and input still waiting, inflate makes no progress, and looping again would
    // never end.
    if (r == Z_BUF_ERROR && n == 0 && z.avail_in > 0) {
      motivo = "the deflated data set is damaged";
      break;
    }
    total += n;
    // The chunk that crosses the limit is not written, and the reason now set ends the loop.
    if (total > limite)
      motivo = "the deflated data set inflates to more than " + std::to_string(limite) + " bytes";
    else
      s.write(reinterpret_cast<const char*>(salida.data()), static_cast<std::streamsize>(n));
  }
  inflateEnd(&z);
  if (motivo.empty() && !s) motivo = "no room to inflate the deflated data set";
  if (!motivo.empty()) throw ErrorLectura(fichero, motivo);
}
