// The fixture of the loan steppers' tests: a small loans file written
// through the store operations, the selection conditions and reminder
// switches saved, cleared and put back afterwards, and the default
// conditions set.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "console/DOS-GET.h"
#include "loans/lib/JAKwyb.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loanstest.h"
#include "support/globals.h"

namespace loanstest {

// A 32-byte identifier as text (its bytes as coded), trailing blanks
// dropped.
inline std::string idText(const uint8_t* id) {
  char t[40];
  loans::KLUdek(id, t, 32);
  std::string s(t, 32);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class WalkTest : public LoansTest {
 protected:
  // Sets the fixture up over the loans section given.
  void SetUpWalk(const char* loansSection) {
    LoansTest::SetUp();
    saved2_.emplace(loans::OGRjox, loans::OGRbaz, loans::opcje.WARmonC1, loans::opcje.NIEdru3, CZYeof);
    loans::OGRbaz = {};
    loans::opcje.WARmonC1 = 0;
    CZYeof = 0;
    ASSERT_EQ(section(loansSection), "");
    loans::JAKwyb0();
  }
  void TearDown() override {
    saved2_.reset();
    LoansTest::TearDown();
  }
  std::optional<qeltest::SavedGlobals> saved2_;
};

}  // namespace loanstest
