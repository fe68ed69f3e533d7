#pragma once

// The detector's lines dropped, so that the terminal takes no part in a
// benchmark's timing: a sink whose streams write nowhere.

#include <ostream>
#include <streambuf>

#include "registro.h"

class Descarte : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

inline const Registro& mudo() {
  static Descarte descarte;
  static std::ostream nada(&descarte);
  static const Registro registro{nada, nada};
  return registro;
}
