// The loan steppers walking backwards ('Z', then 'P') keep their direction
// past loans that fail the conditions, and a step moves to the next key
// whatever document number the entry holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/DOS-GET.h"
#include "loans/lib/CzytJox.h"
#include "loans/lib/JAKwyb.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loanstest.h"
#include "walktest.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace walkback_test {

namespace {

// K4's loan day is tomorrow, after the default conditions' last loan day
// (today): it never passes (a loan of 1997 would: the defaults take the
// desk's whole window).  C4's document number is past a million.
const char* const kLoans =
    "lend K1 C1 11 1 11752 30\n"
    "lend K2 C2 12 2 11600 14\n"
    "lend K3 C1 13 1 11000 30000\n"
    "lend K4 C3 14 3 11753 30\n"
    "lend K5 C4 15 2000000 11700 30\n";

using loanstest::idText;

class LoanWalkDirection : public loanstest::WalkTest {
 protected:
  void SetUp() override { SetUpWalk(kLoans); }
  // The books of a walk of lw from first, going on with next; at most 12.
  static std::vector<std::string> books(char first, char next) {
    std::vector<std::string> out;
    for (char mode = first; loans::CzytJoxL(mode) == 0 && out.size() < 12; mode = next)
      out.push_back(idText(loans::PTRsygWL) + " " + std::to_string(loans::nrdok[1]));
    return out;
  }
};

using Strings = std::vector<std::string>;

TEST_F(LoanWalkDirection, ForwardPassesEachLoanOnce) {
  EXPECT_EQ(books('A', 'N'), (Strings{"K1 1", "K2 2", "K3 1", "K5 2000000"}));
}

TEST_F(LoanWalkDirection, BackwardSkipsFailingLoansBackwards) {
  EXPECT_EQ(books('Z', 'P'), (Strings{"K5 2000000", "K3 1", "K2 2", "K1 1"}));
  // From K5 a step back passes over K4 (lent tomorrow) to K3.
  loanstest::fillLoan("K5", "C4", 15, 2000000, 11700, 30, "");
  ASSERT_EQ(loans::CzytJoxL('E'), 0);
  ASSERT_EQ(loans::CzytJoxL('P'), 0);
  EXPECT_EQ(idText(loans::PTRsygWL), "K3");
}

}  // namespace

}  // namespace walkback_test
