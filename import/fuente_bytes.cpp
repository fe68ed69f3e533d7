/*
 * Gives a file's bytes from its start to readers that only go forward, through fread for a plain
 * file and through zlib's inflate for one that opens with the gzip signature. abreFuente picks the
 * kind from the first two bytes and rewinds, so either source begins at byte 0. salta and
 * primerosBytes work through lee alone, so they serve both kinds.
 */
#include "fuente_bytes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <zlib.h>

#include "lectura_comun.h"

namespace {

// Deflate never packs more than about 1032 bytes into one.
constexpr uint64_t kRazonDeflate = 1032;
constexpr std::size_t kTrozoEntrada = std::size_t{1} << 18;

struct CierraFichero {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichero = std::unique_ptr<std::FILE, CierraFichero>;

class FuentePlana final : public FuenteBytes {
 public:
  FuentePlana(Fichero f, uint64_t tamano) : f_(std::move(f)), tamano_(tamano) {}
  std::size_t lee(void* destino, std::size_t n) override { return std::fread(destino, 1, n, f_.get()); }
  uint64_t alcance() const override { return tamano_; }

 private:
  Fichero f_;
  uint64_t tamano_;
};

// gzip through zlib's inflate, one member after another as gzip -dc reads them.
class FuenteGzip final : public FuenteBytes {
 public:
  FuenteGzip(Fichero f, uint64_t tamano) : f_(std::move(f)), tamano_(tamano), entrada_(kTrozoEntrada) {
    z_.zalloc = Z_NULL;
    z_.zfree = Z_NULL;
    z_.opaque = Z_NULL;
    z_.next_in = Z_NULL;
    z_.avail_in = 0;
    // Adding 16 to the window bits makes zlib expect and check a gzip header and trailer.
    listo_ = inflateInit2(&z_, 16 + MAX_WBITS) == Z_OK;
    if (!listo_) dano_ = "zlib cannot start";
  }
  ~FuenteGzip() override {
    if (listo_) inflateEnd(&z_);
  }

  std::size_t lee(void* destino, std::size_t n) override {
    auto* salida = static_cast<unsigned char*>(destino);
    std::size_t dados = 0;
    while (dados < n && listo_ && !fin_) {
      // Input runs dry before the stream's end: the file is cut short.
      if (z_.avail_in == 0 && !rellena()) {
        dano_ = "the compressed data ends in the middle of its stream";
        fin_ = true;
        break;
      }
      // zlib counts in 32 bits.
      const std::size_t pide = std::min<std::size_t>(n - dados, 1u << 30);
      z_.next_out = salida + dados;
      z_.avail_out = static_cast<uInt>(pide);
      const int r = inflate(&z_, Z_NO_FLUSH);
      dados += pide - z_.avail_out;
      if (r == Z_STREAM_END) {
        // Another member may follow; anything else after the data is ignored,
        // as gzip -dc does.
        if (z_.avail_in == 0) rellena();
        // inflateReset keeps next_in, so a following member is decoded from where the first ended:
        // members of 10 and 20 bytes give 30.
        if (z_.avail_in >= 2 && z_.next_in[0] == 0x1F && z_.next_in[1] == 0x8B)
          inflateReset(&z_);
        else
          fin_ = true;
      } else if (r != Z_OK && r != Z_BUF_ERROR) {
        dano_ = std::string("the compressed data is damaged") + (z_.msg ? std::string(": ") + z_.msg : "");
        fin_ = true;
      }
    }
    return dados;
  }
  uint64_t alcance() const override {
    // A 1 000-byte file may give up to 1 032 000 bytes; sizes whose product would overflow give
    // UINT64_MAX.
    return tamano_ > UINT64_MAX / kRazonDeflate ? UINT64_MAX : tamano_ * kRazonDeflate;
  }
  std::string dano() const override { return dano_; }
  bool comprimida() const override { return true; }

 private:
  // False at end of file or on a read error; input always restarts at the buffer's start.
  bool rellena() {
    const std::size_t n = std::fread(entrada_.data(), 1, entrada_.size(), f_.get());
    z_.next_in = entrada_.data();
    z_.avail_in = static_cast<uInt>(n);
    return n > 0;
  }

  Fichero f_;
  uint64_t tamano_;
  std::vector<unsigned char> entrada_;
  z_stream z_{};
  bool listo_ = false;
  bool fin_ = false;
  std::string dano_;
};

}  // namespace

bool FuenteBytes::salta(uint64_t n) {
  char trozo[65536];
  while (n > 0) {
    const std::size_t pide = static_cast<std::size_t>(std::min<uint64_t>(n, sizeof trozo));
    const std::size_t dados = lee(trozo, pide);
    n -= dados;
    // A short read means the data ended first, or was damaged.
    if (dados < pide) return false;
  }
  return true;
}

std::unique_ptr<FuenteBytes> abreFuente(const std::string& ruta) {
  std::error_code ec;
  // A folder is refused before fopen, which on some systems opens one.
  if (std::filesystem::is_directory(ruta, ec)) return nullptr;
  Fichero f(std::fopen(ruta.c_str(), "rb"));
  if (!f) return nullptr;
  const uint64_t bytes = bytesFichero(ruta);
  unsigned char cabeza[2] = {0, 0};
  // A file of fewer than two bytes cannot be gzip and is read plain.
  const std::size_t n = std::fread(cabeza, 1, 2, f.get());
  std::rewind(f.get());
  if (esGzip(cabeza, n)) return std::make_unique<FuenteGzip>(std::move(f), bytes);
  return std::make_unique<FuentePlana>(std::move(f), bytes);
}

std::string primerosBytes(const std::string& ruta, std::size_t n) {
  const std::unique_ptr<FuenteBytes> f = abreFuente(ruta);
  if (!f) return {};
  std::string b(n, '\0');
  // Shortened to what lee gave.
  b.resize(f->lee(b.data(), n));
  return b;
}
