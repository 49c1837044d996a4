// Loan selection stepping over a small loans file: which loans (and
// reservations) each stepper selects, in index order, under the default
// conditions and under changed ones; the first step from an identifier,
// the step by a book's identifier, F10 during a walk, and the copy between
// the lw and pw images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-GET.h"
#include "loans/lib/CzytJox.h"
#include "loans/lib/JAKwyb.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loanstest.h"
#include "walktest.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace stepping_test {

namespace {

// Documents: books K1-K4 are 11-14, readers C1-C3 are 1-3.
const char* const kLoans =
    "lend K1 C1 11 1 11752 30\n"      // lent today
    "lend K2 C2 12 2 11600 14\n"      // 138 days overdue
    "lend K3 C1 13 1 11000 30000\n"   // open-ended
    "lend K4 C3 14 3 11753 30\n"      // lent tomorrow: fails the defaults
    "reserve K2 C1 12 1 240304 101500\n"
    "reserve K4 C2 14 2 240305 090000\n";

using loanstest::idText;

class LoanStepping : public loanstest::WalkTest {
 protected:
  void SetUp() override { SetUpWalk(kLoans); }
  void TearDown() override {
    qeltest::drop_script();
    WalkTest::TearDown();
  }
  // A whole walk: "book reader document" per step.
  static std::vector<std::string> walk(int (*step)(char), char first, int which) {
    std::vector<std::string> out;
    for (char mode = first; step(mode) == 0; mode = 'N') {
      if (which == 0) out.push_back(idText(loans::PTRsygWL) + " " + idText(loans::PTRideWL) + " " + std::to_string(loans::nrdok[1]));
      if (which == 1) out.push_back(idText(loans::PTRsygWP) + " " + idText(loans::PTRideWP) + " " + std::to_string(loans::nrdok[0]));
      if (which == 2) out.push_back(idText(loans::PTRsygRL) + " " + idText(loans::PTRideRL) + " " + std::to_string(loans::nrdok[1]));
      if (out.size() > 10) break;
    }
    return out;
  }
};

using Strings = std::vector<std::string>;

TEST_F(LoanStepping, WalksSelectInIndexOrder) {
  const struct {
    const char* what;
    void (*change)(loans::LoanSelectionConditions&);
    Strings lw, pw, lr;
  } cases[] = {
      {"defaults: the desk's window up to today, open-ended included", [](loans::LoanSelectionConditions&) {},
       {"K1 C1 1", "K2 C2 2", "K3 C1 1"},
       {"K1 C1 11", "K3 C1 13", "K2 C2 12"},
       {"K2 C1 1", "K4 C2 2"}},
      {"overdue only", [](loans::LoanSelectionConditions& o) { o.overFrom = 1; },
       {"K2 C2 2"}, {"K2 C2 12"}, {"K2 C1 1", "K4 C2 2"}},
      {"due limit lowered: no open-ended loan", [](loans::LoanSelectionConditions& o) { o.dueTo = 39445; },
       {"K1 C1 1", "K2 C2 2"}, {"K1 C1 11", "K2 C2 12"}, {"K2 C1 1", "K4 C2 2"}},
      {"loan days up to tomorrow", [](loans::LoanSelectionConditions& o) { o.loanTo = 11753; },
       {"K1 C1 1", "K2 C2 2", "K3 C1 1", "K4 C3 3"},
       {"K1 C1 11", "K3 C1 13", "K2 C2 12", "K4 C3 14"},
       {"K2 C1 1", "K4 C2 2"}},
      {"a comment asked for", [](loans::LoanSelectionConditions& o) { o.comment[0] = 'x'; }, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    loans::JAKwyb0();
    c.change(loans::OGRjox);
    EXPECT_EQ(walk(loans::CzytJoxL, 'A', 0), c.lw);
    EXPECT_EQ(walk(loans::CzytJoxP, 'A', 1), c.pw);
    EXPECT_EQ(walk(loans::CzytRezL, 'A', 2), c.lr);
  }
}

// A reader condition over reservations: the reader of the lr image is the
// one looked up (C2 alone has the text asked for).
std::vector<std::string> askedReaders;
int readerDocument(int db, const uint8_t* id) {
  askedReaders.push_back(std::to_string(db) + ":" + idText(id));
  return idText(id) == "C2" ? 0 : -2;
}
int readerOccurrence(int, const uint8_t** t, int* length) {
  static const char kName[] = "Nowak, Jan";
  *t = reinterpret_cast<const uint8_t*>(kName);
  *length = 10;
  return 0;
}

TEST_F(LoanStepping, ReservationsMeetTheReaderCondition) {
  loans::OGRbaz = {nullptr, readerDocument, readerOccurrence};
  loans::OGRjox.readerElement = 3;
  std::memcpy(loans::OGRjox.readerPattern, "now", 3);
  askedReaders.clear();
  EXPECT_EQ(walk(loans::CzytRezL, 'A', 2), (Strings{"K4 C2 2"}));
  EXPECT_EQ(askedReaders, (Strings{"1:C1", "1:C2"}));
  askedReaders.clear();
  EXPECT_EQ(walk(loans::CzytJoxL, 'A', 0), (Strings{"K2 C2 2"}));
  EXPECT_EQ(askedReaders, (Strings{"1:C1", "1:C2", "1:C1"}));
}

TEST_F(LoanStepping, FirstStepFromAnIdentifier) {
  loans::OGRjox.overFrom = 1;
  // From K1, which fails: on to K2.
  std::memcpy(loans::PTRsygWL, loanstest::ident("K1").data(), 32);
  ASSERT_EQ(loans::CzytJoxL('F'), 0);
  EXPECT_EQ(idText(loans::PTRsygWL), "K2");
  // From K3: nothing after it passes.
  std::memcpy(loans::PTRsygWL, loanstest::ident("K3").data(), 32);
  EXPECT_EQ(loans::CzytJoxL('F'), -1);
  // 'N' from K1 moves to the next key, not to K1 itself.
  loans::JAKwyb0();
  std::memcpy(loans::PTRsygWL, loanstest::ident("K1").data(), 32);
  ASSERT_EQ(loans::CzytJoxL('N'), 0);
  EXPECT_EQ(idText(loans::PTRsygWL), "K2");
}

TEST_F(LoanStepping, StepByBookIdentifierWhateverTheConditions) {
  std::memcpy(loans::PTRsygWL, loanstest::ident("K4").data(), 32);
  ASSERT_EQ(loans::CzytJoxL('E'), 0) << "K4 fails the defaults but is found";
  EXPECT_EQ(idText(loans::PTRideWL), "C3");
  EXPECT_EQ(loans::nrdok[1], 3);
  EXPECT_EQ(loans::blokWL().day, 11753);
  std::memcpy(loans::PTRsygWL, loanstest::ident("K9").data(), 32);
  EXPECT_EQ(loans::CzytJoxL('E'), -1);
  // Over pw 'E' is tested: the reader's loan of K4 fails and nothing follows.
  std::memcpy(loans::PTRideWP, loanstest::ident("C3").data(), 32);
  std::memcpy(loans::PTRsygWP, loanstest::ident("K4").data(), 32);
  EXPECT_EQ(loans::CzytJoxP('E'), -1);
  std::memcpy(loans::PTRideWP, loanstest::ident("C1").data(), 32);
  std::memcpy(loans::PTRsygWP, loanstest::ident("K1").data(), 32);
  ASSERT_EQ(loans::CzytJoxP('E'), 0);
  EXPECT_EQ(loans::nrdok[0], 11);
}

TEST_F(LoanStepping, F10ConfirmedEndsTheWalk) {
  const struct {
    const char* keys;
    int result;
    int message;
  } cases[] = {
      {"t \\ESC", -1, 555},  // stop: "Operację przerwano"
      {"n", 0, 0},           // go on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    loans::BLAnr = 0;
    CZYeof = 2;  // F10 seen among the keys
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::CzytJoxL('A'), c.result);
    EXPECT_EQ(loans::BLAnr, c.message);
    EXPECT_TRUE(qeltest::script_used());
  }
}

TEST_F(LoanStepping, CopyBetweenTheImages) {
  ASSERT_EQ(loans::CzytJoxL('A'), 0);
  ASSERT_EQ(loans::CzytJoxL('N'), 0);  // K2 lent to C2
  std::memset(loans::OPIindWP, 0, sizeof loans::OPIindWP);
  EXPECT_EQ(loans::MovJoxLP(0), 0);
  EXPECT_EQ(idText(loans::PTRideWP), "C2");
  EXPECT_EQ(idText(loans::PTRsygWP), "K2");
  EXPECT_EQ(loans::blokWP().day, 11600);
  EXPECT_EQ(loans::blokWP().period, 14);
  std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
  EXPECT_EQ(loans::MovJoxLP(1), 0);
  EXPECT_EQ(idText(loans::PTRsygWL), "K2");
  EXPECT_EQ(idText(loans::PTRideWL), "C2");
  EXPECT_EQ(loans::blokWL().day, 11600);
}

}  // namespace

}  // namespace stepping_test
