#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cpu.h"

// A test that runs once in each lanes the core's fast readings have
// (cpu.h): AVX-512, AVX2 and none. Lanes the machine does not have are
// skipped, and said so. Each suite derives its own class and instantiates
// it with PorCarriles::todos() and PorCarriles::nombre.
class PorCarriles : public testing::TestWithParam<Carriles> {
 public:
  static auto todos() { return testing::Values(Carriles::avx512, Carriles::avx2, Carriles::ninguno); }
  static std::string nombre(const testing::TestParamInfo<Carriles>& info) { return nombreDe(info.param); }
  static std::string nombreDe(Carriles c) {
    switch (c) {
      case Carriles::avx512: return "Avx512";
      case Carriles::avx2: return "Avx2";
      case Carriles::ninguno: break;
    }
    return "Plain";
  }

 protected:
  void SetUp() override {
    if (limitaCarriles(GetParam()) != GetParam()) GTEST_SKIP() << "no " << nombreDe(GetParam()) << " lanes here";
  }
  void TearDown() override { limitaCarriles(Carriles::avx512); }
};
