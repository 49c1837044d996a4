// The desk's document state in process: the action each key leads to on
// either panel, with and without restricted access (the filter of the
// restricted access and the option letters that switch actions off).
#include <gtest/gtest.h>

#include <string>

#include "console/DOS-EKR.h"
#include "loans/jox/JOXOPE.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXSZU.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace desk_test {

namespace {

using namespace loans;

class DeskActions : public ::testing::Test {
 protected:
  void SetUp() override {
    CLREKR();
    KRYT[0].count = KRYT[1].count = 0;
  }
  void TearDown() override { qeltest::drop_script(); }
  // The state panel d goes to from state 7 by the keys; -1 when the desk
  // is left.  Its item 0 has the status letter given.
  int after(int d, const std::string& keys, char status = 'W') {
    EKRllpp = d;
    NRop[0] = NRop[1] = 3;
    NRop[d] = 7;
    OPIsygD[d].count = 1;
    OPIsygD[d].selected = 0;
    OPIsygD[d].item[0].status = status;
    qeltest::feed_keys(keys);
    const int r = WYKope07();
    EXPECT_TRUE(qeltest::script_used()) << keys;
    if (r != 0) return -1;
    return EKRllpp == d ? NRop[d] : 100 + NRop[1 - d];
  }
  // The same with Ctrl+F10 after the key: a key the action reader passes
  // over leaves the desk at Ctrl+F10 (-1).
  int filtered(int d, const std::string& key, char status) {
    EKRllpp = d;
    NRop[0] = NRop[1] = 3;
    NRop[d] = 7;
    OPIsygD[d].count = 1;
    OPIsygD[d].selected = 0;
    OPIsygD[d].item[0].status = status;
    qeltest::feed_keys(key + " \\FC0");
    const int r = WYKope07();
    qeltest::drop_script();
    if (r != 0) return -1;
    return EKRllpp == d ? NRop[d] : 100 + NRop[1 - d];
  }
  qeltest::SavedGlobals saved_{EKRllpp, NRop, NRopB, NIEczyt, opcje.NIEdru1, OPIsygD, KRYT, KIERsz, LewPra};
};

TEST_F(DeskActions, KeysOfTheDocumentState) {
  // 100 + state: the focus went to the other panel, whose state is kept.
  struct Case {
    const char* keys;
    int books, readers;
  };
  const Case cases[] = {
      {"?", 8, 8},         {"/", 8, 8},          {"i", 8, 8},          {"*", 9, 9},
      {"8", 9, 9},         {"D", 9, 9},          {".", 14, 14},        {">", 14, 14},
      {"S", 14, 14},       {",", 17, 17},        {"<", 17, 17},        {"o", 17, 17},
      {"\\ESC", 15, 15},   {"#", 24, 24},        {"3", 24, 24},        {"^", 25, 25},
      {"6", 25, 25},       {"!", 26, 26},        {"1", 26, 26},        {"\\TBL", 103, 103},
      {"\\F6", 12, 12},    {"M", 12, 12},        {"\\F7", 11, 11},     {"Z", 11, 11},
      {"\\F8", 10, 10},    {"W", 10, 10},        {"\\F9", 18, 18},     {"J", 18, 18},
      {"\\F0", 2, 2},      {"C", 2, 2},          {"\\FS6", 21, 21},    {"\\FS8", 13, 13},
      {"T", 13, 13},       {"\\FS9", 19, 19},    {"Q", 19, 19},        {"V", 22, 22},
      {"\\FA8", 16, 16},   {"R", 16, 16},        {"\\FA9", 23, 23},    {"Y", 23, 23},
      {"\\FC0", -1, -1},   {"X", -1, -1},
      // Previous and next only with criteria: none here, so the state stays.
      {"\\F5", 7, 7},      {"N", 7, 7},          {"\\F4", 7, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(after(0, c.keys), c.books) << c.keys;
    EXPECT_EQ(after(1, c.keys), c.readers) << c.keys;
  }
  EXPECT_EQ(NRopB[1], 7) << "Esc comes back to the document state";
}

TEST_F(DeskActions, NextAndPreviousStepWithCriteria) {
  KRYT[0].count = 1;
  EKRllpp = 0;
  EXPECT_EQ(after(0, "\\F5"), 5);
  EXPECT_EQ(KIERsz, 1);
  KRYT[0].count = 1;
  EXPECT_EQ(after(0, "-"), 5);
  EXPECT_EQ(KIERsz, -1);
  KRYT[0].count = 1;
  EXPECT_EQ(after(0, "\\F0"), 2);
  EXPECT_EQ(KRYT[0].count, 0) << "F10 clears the criteria";
}

TEST_F(DeskActions, RestrictedAccessFiltersTheActions) {
  // An action the restricted access does not allow leaves the panel in
  // its document state (7).
  struct Case {
    const char* key;
    int books, readersLoan, readersReservation;
  };
  const Case cases[] = {
      {"*", 7, 9, 9},           // the other side: not from the books panel
      {"\\F6", 7, 7, 7},      {"\\F8", 7, 7, 7},     {"\\FS6", 7, 7, 7},
      {"\\FS8", 7, 7, 7},     {"\\FS9", 7, 7, 7},    {"\\FA9", 7, 7, 7},
      {"\\F7", 7, 7, 11},      // a reservation is cancelled, a loan not returned
      {"?", 8, 8, 8},            {".", 14, 14, 14},        {"\\F9", 18, 18, 18},
      {"V", 22, 22, 22},         {"\\FA8", 16, 16, 16},    {"\\ESC", 15, 15, 15},
      {"\\F0", 2, 0, 0},         // F10 sets the readers panel back to its index list
  };
  NIEczyt = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(filtered(0, c.key, 'W'), c.books) << c.key;
    EXPECT_EQ(filtered(1, c.key, 'W'), c.readersLoan) << c.key;
    EXPECT_EQ(filtered(1, c.key, 'R'), c.readersReservation) << c.key;
  }
  // B1 hides the reservation key, B2 the order key, B3 both.
  struct Bits {
    int nieczyt;
    int reserve, order;
  };
  const Bits bits[] = {{1, 16, 22}, {3, 7, 22}, {5, 16, 7}, {7, 7, 7}};
  for (const Bits& b : bits) {
    NIEczyt = b.nieczyt;
    for (int d = 0; d < 2; ++d) {
      EXPECT_EQ(filtered(d, "\\FA8", 'W'), b.reserve) << b.nieczyt << " panel " << d;
      EXPECT_EQ(filtered(d, "R", 'W'), b.reserve) << b.nieczyt << " panel " << d;
      EXPECT_EQ(filtered(d, "V", 'W'), b.order) << b.nieczyt << " panel " << d;
    }
  }
}

TEST_F(DeskActions, OptionLettersSwitchOffReminderListAndOrder) {
  // I letters T, Q and V: Shift+F8 (T), Shift+F9 (Q) and V do nothing.
  const struct {
    int bits;
    const char* key;
  } cases[] = {{kOpt1IgnoreShiftF8, "\\FS8"}, {kOpt1IgnoreShiftF8, "T"}, {kOpt1IgnoreShiftF9, "\\FS9"},
                 {kOpt1IgnoreShiftF9, "Q"},        {kOpt1IgnoreCodeV, "V"}};
  for (const auto& c : cases) {
    opcje.NIEdru1 = c.bits;
    EXPECT_EQ(filtered(0, c.key, 'W'), -1) << c.key;
    opcje.NIEdru1 = 0;
    EXPECT_NE(filtered(0, c.key, 'W'), -1) << c.key;
  }
}

}  // namespace

}  // namespace desk_test
