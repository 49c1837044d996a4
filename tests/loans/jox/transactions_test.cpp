// The steps of the desk's transactions in process: the number prompt, the
// period of a lend (default, proposed and typed), the lend's comment, the
// return's frame, the reserved-copy question of a prolongation and its
// day count, the queue place of a reservation, the confirmation point of
// a group run; over the desk pair, the checks of a prolongation and of a
// reservation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/jox/JOXTRA.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXSPR.h"
#include "loans/lib/JOXSZU.h"
#include "loans/lib/optionbits.h"
#include "loans/lib/searchtest.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace transactions_test {

namespace {

using namespace loans;

class DeskSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    CLREKR();
    wsklitM = 0;
    BLAnr = 0;
  }
  void TearDown() override { qeltest::drop_script(); }
  qeltest::SavedGlobals saved_{wsklitM, BLAnr, CzyTer, CzyZwr, StatuW, OPIstdD, opcje.NIEdru1, opcje.REWjox, WSKbaz};
};

// Three digits at most: "*" alone, Enter on an empty line, and a wrong
// answer told with message 290 and asked again.
TEST_F(DeskSteps, NumberPrompt) {
  struct Case {
    const char* keys;
    int rc, value, message;
  } cases[] = {
      {"12\\ENTE", 0, 12, 0},    {"0\\ENTE", 0, 0, 0},   {"999\\ENTE", 0, 999, 0},
      {"*\\ENTE", 1, -1, 0},      {"\\ENTE", -1, -1, 0},  {"1a\\ENTE \\ESC 7\\ENTE", 0, 7, 290},
      {"**\\ENTE \\ESC \\ENTE", -1, -1, 290},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    BLAnr = 0;
    qeltest::feed_keys(c.keys);
    int v = -1;
    EXPECT_EQ(WYKope25d(938, &v), c.rc);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(BLAnr, c.message);
    EXPECT_TRUE(qeltest::script_used());
  }
}

// The period: the first one without a question under default periods,
// the category's periods to choose from under proposed periods, a number
// typed otherwise or for "INNE".
TEST_F(DeskSteps, LendPeriod) {
  struct Case {
    int czyTer;
    int16_t periods[4];
    const char* keys;
    int rc;
    int16_t period;
  } cases[] = {
      {0, {30, 14, 7, 0}, "", 0, 30},
      {0, {0, 0, 0, 0}, "21\\ENTE", 0, 21},
      {1, {30, 14, 7, 0}, "\\ENTE", 0, 30},
      {1, {30, 14, 7, 0}, "\\STP \\STP \\ENTE", 0, 7},
      {1, {30, 14, 7, 0}, "\\STL \\ENTE 45\\ENTE", 0, 45},  // left from the first: INNE
      {1, {30, 14, 7, 0}, "\\END \\STP \\ENTE", 0, 30},     // right from INNE: the first
      {1, {30, 14, 7, 60}, "\\END \\STL \\ENTE", 0, 60},
      {1, {30, 14, 7, 0}, "\\END \\ENTE *\\ENTE", 0, kOpenEnded},
      {1, {30, 14, 7, 0}, "\\ESC", -1, -1},
      {1, {30, 14, 7, 0}, "\\F0", -1, -1},
      {1, {30, 14, 7, 0}, "\\END \\ENTE \\ENTE", -1, -1},
      {1, {0, 0, 0, 0}, "9\\ENTE", 0, 9},
      {2, {30, 14, 7, 0}, "3\\ENTE", 0, 3},
      {2, {30, 14, 7, 0}, "\\ENTE", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "CzyTer " << c.czyTer << " " << c.keys);
    CzyTer = c.czyTer;
    StatuW = 11;
    std::memcpy(OPIstdD.rows[11], c.periods, sizeof c.periods);
    qeltest::feed_keys(c.keys);
    int16_t period = -1;
    EXPECT_EQ(WYKop10a(&period), c.rc);
    EXPECT_EQ(period, c.period);
    if (*c.keys) {
      EXPECT_TRUE(qeltest::script_used());
    }
  }
}

TEST_F(DeskSteps, LendComment) {
  qeltest::feed_keys("Pilne\\ENTE");
  uint8_t comment[33];
  EXPECT_EQ(WYKop10e(comment), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(comment), 5), "Pilne");
  EXPECT_EQ(qeltest::screen_row(11), "") << "the frame is taken away";
}

// The return's frame: T, K and anything else; without confirmation a key
// wait, and the fine's text when a fine applies.
TEST_F(DeskSteps, ReturnFrame) {
  struct Case {
    int czyZwr;
    int32_t days;
    uint16_t perDay;
    const char* keys;
    int rc;
    bool computed;
    const char* fine;
  } cases[] = {
      {0, 0, 0, "T", 0, false, "       "},   {0, 0, 0, "K", 1, false, "       "},
      {0, 0, 0, "\\ENTE", -1, false, "       "}, {1, 0, 0, "x", 0, false, "       "},
      {0, 10, 1253, "T", 0, true, "  12.50"}, {1, 10, 10, "x", 0, true, "     10"},
      {0, -3, 1253, "T", 0, false, "       "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "CzyZwr " << c.czyZwr << " days " << c.days << " " << c.keys);
    CzyZwr = c.czyZwr;
    LoanBlock b;
    std::memset(b.comment, ' ', sizeof b.comment);
    std::memcpy(b.comment, "uwaga", 5);
    b.reminders = 0;
    char fine[8] = "       ";
    bool computed = false;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(WYKop11c(b, c.days, c.perDay, fine, &computed), c.rc);
    EXPECT_EQ(computed, c.computed);
    EXPECT_EQ(std::string(fine), c.fine);
    EXPECT_TRUE(qeltest::script_used());
  }
}

// A reserved copy: counted, asked outside a group run, passed in a group
// prolongation.
TEST_F(DeskSteps, ReservedCopyOfAProlongation) {
  struct Case {
    bool group;
    const char* keys;
    int rc;
  } cases[] = {{false, "T", 0}, {false, "\\ENTE", -1}, {true, "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WSKbaz[2] = 4;
    opcje.NIEdru1 = c.group ? kGroupPro : 0;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(WYKop12a1(), c.rc);
    EXPECT_EQ(WSKbaz[2], 5);
  }
}

// The prolongation's days from today: loan day 11722 (30 days before
// 11752), so 14 days give the period 44.
TEST_F(DeskSteps, ProlongationDays) {
  struct Case {
    bool group;
    const char* keys;
    int rc;
    int16_t period;
    int message;
  } cases[] = {
      {false, "14\\ENTE", 0, 44, 0},
      {false, "0\\ENTE", 0, 30, 0},
      {false, "*\\ENTE", 0, kOpenEnded, 0},
      {false, "\\ENTE", -1, -1, 0},
      // 30 + 999 is a period; a loan day far back would pass 30000.
      {false, "999\\ENTE", 0, 1029, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    opcje.NIEdru1 = c.group ? kGroupPro : 0;
    BLAnr = 0;
    LoanBlock b;
    b.day = 11722;
    b.period = 30;
    int16_t period = -1;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(WYKop12b(11752, b, &period), c.rc);
    EXPECT_EQ(period, c.period);
    EXPECT_EQ(BLAnr, c.message);
  }
  // Past the range: message 290; a group run stops there, the desk asks
  // again.
  LoanBlock old;
  old.day = 39000 - 29990;
  old.period = 30;
  int16_t period = -1;
  opcje.NIEdru1 = kGroupPro;
  qeltest::feed_keys("999\\ENTE \\ESC");
  EXPECT_EQ(WYKop12b(39000, old, &period), -1);
  EXPECT_EQ(BLAnr, 290);
  opcje.NIEdru1 = 0;
  qeltest::feed_keys("999\\ENTE \\ESC 5\\ENTE");
  EXPECT_EQ(WYKop12b(39000, old, &period), 0);
  EXPECT_EQ(period, 29995);
}

// The queue place of a new reservation against the limit of list option
// J letter T.
TEST_F(DeskSteps, QueuePlaceOfAReservation) {
  struct Case {
    int limit, place;
    const char* keys;
    int rc;
    bool asked;
  } cases[] = {
      {0, 9, "", 0, false}, {2, 2, "", 0, false}, {2, 3, "T", 0, true}, {2, 3, "N", -1, true}, {1, 5, "t", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.limit << " " << c.place << " " << c.keys);
    CLREKR();
    opcje.REWjox[1] = static_cast<char>(c.limit);
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(WYKop16b(c.place), c.rc);
    if (*c.keys) {
      EXPECT_TRUE(qeltest::script_used());
    }
  }
}

// The confirmation point: nothing outside a run with confirmations; T
// performs, N and Enter skip.
TEST_F(DeskSteps, ConfirmationPoint) {
  struct Case {
    int flags;
    const char* keys;
    int rc;
  } cases[] = {{0, "", 0}, {kPotwierdz, "T", 0}, {kPotwierdz, "t", 0}, {kPotwierdz, "N", -1}, {kPotwierdz, "\\ENTE", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    opcje.NIEdru1 = c.flags;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(WYKope25c(), c.rc);
  }
}

// Over the desk pair: reader C1 (document 5) has Ż-101 lent and Ż-102
// reserved; Ż-102 is lent to C2 (6); Ż-103 (7) is free.
using searchtest::DeskPanels;

TEST_F(DeskPanels, ChecksOfAProlongationAndAReservation) {
  qeltest::SavedGlobals keep{BLAnr};
  open();
  struct Case {
    int32_t book, reader;
    int rc;       // WYKop12a
    int message;  // its message
  } cases[] = {
      {5, 5, 0, 0},      // Ż-101 lent to C1
      {6, 5, -1, 360},   // Ż-102 is C2's loan, C1's item 0 is Ż-101
      {6, 6, 0, 0},      // Ż-102 lent to C2
      {7, 5, -1, 590},   // Ż-103 free
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.book << " " << c.reader);
    show(0, c.book);
    show(1, c.reader);
    focus(1);
    OPIsygD[1].selected = 0;
    focus(0);
    BLAnr = 0;
    EXPECT_EQ(WYKop12a(), c.rc);
    EXPECT_EQ(BLAnr, c.message);
  }
  // The reader has the book among the items already: the reserved Ż-102
  // and the lent Ż-101 of C1, not Ż-103.
  show(0, 5);
  show(1, 5);
  for (const char* id : {MZ("Ż-101"), MZ("Ż-102"), MZ("Ż-103")}) {
    SCOPED_TRACE(id);
    const std::string t = std::string(id) + "\xFD";
    uint8_t key[kIdLen];
    ASSERT_EQ(KLUbud(reinterpret_cast<const uint8_t*>(t.data()), key, 0), 0);
    BLAnr = 0;
    const bool held = std::string(id) != MZ("Ż-103");
    EXPECT_EQ(WYKop16a(key), held ? -1 : 0);
    EXPECT_EQ(BLAnr, held ? 595 : 0);
  }
}

}  // namespace

}  // namespace transactions_test
