#include "dicom_reconocimiento.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Enough for the preamble, "DICM" and the first two elements of a bare data
// set.
constexpr std::size_t kCabeza = 512;

struct Codificacion {
  bool explicita;
  bool littleEndian;
};

class Lector {
 public:
  Lector(const std::vector<unsigned char>& b, bool le) : b_(b), le_(le) {}
  bool hay(std::size_t pos, std::size_t n) const { return pos <= b_.size() && b_.size() - pos >= n; }
  uint32_t u16(std::size_t pos) const {
    return le_ ? b_[pos] | (b_[pos + 1] << 8) : (b_[pos] << 8) | b_[pos + 1];
  }
  uint32_t u32(std::size_t pos) const {
    return le_ ? u16(pos) | (u16(pos + 2) << 16) : (u16(pos) << 16) | u16(pos + 2);
  }
  const char* en(std::size_t pos) const { return reinterpret_cast<const char*>(b_.data() + pos); }

 private:
  const std::vector<unsigned char>& b_;
  bool le_;
};

// The header of one element at `pos`: its tag, the position of its value and
// its length. False when the bytes there are no element header.
struct Elemento {
  uint32_t tag = 0;
  std::size_t valor = 0;
  uint32_t longitud = 0;
};

bool leeElemento(const Lector& l, Codificacion c, std::size_t pos, Elemento& e) {
  if (!l.hay(pos, 8)) return false;
  e.tag = (l.u16(pos) << 16) | l.u16(pos + 2);
  if (!c.explicita) {
    e.longitud = l.u32(pos + 4);
    e.valor = pos + 8;
    return true;
  }
  bool larga = false;
  if (!vrDicom(l.en(pos + 4), larga)) return false;
  if (!larga) {
    e.longitud = l.u16(pos + 6);
    e.valor = pos + 8;
    return true;
  }
  if (!l.hay(pos, 12) || l.u16(pos + 6) != 0) return false;
  e.longitud = l.u32(pos + 8);
  e.valor = pos + 12;
  return true;
}

// The first element is of group 0x0002 or 0x0008 with an even length that the
// file can hold (or an undefined one, for a sequence); the element after it,
// when the bytes read reach it, has the same kind of header and a larger tag.
bool empiezaConjunto(const std::vector<unsigned char>& b, uint64_t tamano, Codificacion c) {
  const Lector l(b, c.littleEndian);
  Elemento primero;
  if (!leeElemento(l, c, 0, primero)) return false;
  const uint32_t grupo = primero.tag >> 16;
  if (grupo != 0x0002 && grupo != 0x0008) return false;
  constexpr uint32_t kIndefinida = 0xFFFFFFFFu;
  if (primero.longitud == kIndefinida) return true;
  if (primero.longitud % 2 || primero.longitud > tamano - primero.valor) return false;
  const uint64_t siguiente = uint64_t(primero.valor) + primero.longitud;
  if (siguiente == tamano) return true;
  // The second header lies beyond the bytes read: the first must do.
  if (siguiente + 12 > b.size() && b.size() < tamano) return true;
  Elemento segundo;
  if (!leeElemento(l, c, static_cast<std::size_t>(siguiente), segundo)) return false;
  return segundo.tag > primero.tag &&
         (segundo.longitud == kIndefinida ||
          (segundo.longitud % 2 == 0 && segundo.longitud <= tamano - segundo.valor));
}

// The first bytes of a file and its size; nothing when it cannot be read.
bool cabeza(const std::string& ruta, std::vector<unsigned char>& b, uint64_t& tamano) {
  std::error_code ec;
  if (std::filesystem::is_directory(ruta, ec)) return false;
  std::ifstream f(ruta, std::ios::binary);
  if (!f) return false;
  b.resize(kCabeza);
  f.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
  b.resize(static_cast<std::size_t>(f.gcount()));
  f.clear();
  f.seekg(0, std::ios::end);
  const std::streamoff fin = f.tellg();
  tamano = fin > 0 ? static_cast<uint64_t>(fin) : 0;
  return true;
}

}  // namespace

bool tieneMarcaDicom(const std::string& ruta) {
  std::vector<unsigned char> b;
  uint64_t tamano = 0;
  return cabeza(ruta, b, tamano) && b.size() >= 132 && std::memcmp(b.data() + 128, "DICM", 4) == 0;
}

bool empiezaConjuntoDicom(const std::string& ruta) {
  std::vector<unsigned char> b;
  uint64_t tamano = 0;
  if (!cabeza(ruta, b, tamano)) return false;
  for (Codificacion c : {Codificacion{true, true}, Codificacion{false, true}, Codificacion{true, false},
                         Codificacion{false, false}})
    if (empiezaConjunto(b, tamano, c)) return true;
  return false;
}

bool esFicheroDicom(const std::string& ruta) { return tieneMarcaDicom(ruta) || empiezaConjuntoDicom(ruta); }

bool vrDicom(const char* vr, bool& larga) {
  static constexpr const char* kCortas[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS",
                                            "LO", "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL",
                                            "US"};
  static constexpr const char* kLargas[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV",
                                            "UC", "UN", "UR", "UT", "UV"};
  for (const char* v : kCortas)
    if (std::memcmp(v, vr, 2) == 0) return larga = false, true;
  for (const char* v : kLargas)
    if (std::memcmp(v, vr, 2) == 0) return larga = true, true;
  return false;
}
