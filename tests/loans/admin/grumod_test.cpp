// The group prolongation: a table of kinds S and D over loans that are
// ordinary, open-ended, near the period's limit and lent on a day beyond
// the 16-bit range; lw and pw keep the same period; one log line.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "admtest.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "platform/dosfile.h"
#include "storage/btree.h"

namespace grumod_test {

namespace {

using loanstest::LoansTest;

// L1 ordinary, L2 open-ended, L3 near the limit, L4 lent in 2098 (day
// 39000, above 32767).
const char* const kLoans =
    "lend L1 R1 5 5 11752 30\n"
    "lend L2 R2 6 6 11000 30000\n"
    "lend L3 R3 7 7 11700 29990\n"
    "lend L4 R4 8 8 39000 10\n";

// The period of a loan in lw and in pw (-1 when the two differ).
int period(const std::string& dump, const std::string& book, const std::string& reader) {
  std::smatch a, b;
  const std::regex lw("book=\"" + book + "\" ref=[0-9]+ reader=\"" + reader + "\" mark=W day=[0-9]+ period=([0-9]+)");
  const std::regex pw("reader=\"" + reader + "\" book=\"" + book + "\" ref=[0-9]+ mark=W day=[0-9]+ period=([0-9]+)");
  if (!std::regex_search(dump, a, lw) || !std::regex_search(dump, b, pw)) return -2;
  return a[1] == b[1] ? std::stoi(a[1]) : -1;
}

TEST_F(LoansTest, GroupProlongationTable) {
  struct Case {
    char kind;
    int32_t value;
    int periods[4];
    int changed, open, refused;
    const char* what;
  } cases[] = {
      {'S', 0, {30, 30000, 29990, 10}, 3, 1, 0, "S 0"},
      {'S', 7, {37, 30000, 29997, 17}, 3, 1, 0, "S 7"},
      // 29990 + 10 would reach the open-ended mark.
      {'S', 10, {40, 30000, 29990, 20}, 2, 1, 1, "S 10"},
      // Ten days on: L4's loan day lies after it.
      {'D', 11762, {10, 30000, 62, 10}, 2, 1, 1, "D 2024.03.15"},
      // The whole 32-bit loan day: 39440 - 39000.
      {'D', 39440, {27688, 30000, 27740, 440}, 3, 1, 0, "D 2099.12.25"},
      // 29999 days for L1 is a period; 30051 for L3 is not.
      {'D', 41751, {29999, 30000, 29990, 2751}, 2, 1, 1, "D 41751"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + " " + std::to_string(c.value));
    TearDown();
    SetUp();
    ASSERT_EQ(section(kLoans), "");
    loans::AdmGru r;
    ASSERT_EQ(loans::GRUmod(c.kind, c.value, &r), 0);
    const std::string d = dump();
    const char* books[] = {"L1", "L2", "L3", "L4"};
    const char* readers[] = {"R1", "R2", "R3", "R4"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(period(d, books[i], readers[i]), c.periods[i]) << books[i] << "\n" << d;
    EXPECT_EQ(r.zmieniono, c.changed);
    EXPECT_EQ(r.bezTerminu, c.open);
    EXPECT_EQ(r.odrzucono, c.refused);
    EXPECT_EQ(r.bledy, 0);
    // One summary line after the four lending lines.
    std::string l = log();
    const size_t at = l.rfind('\n', l.size() - 2);
    const std::string last = l.substr(at + 1);
    char want[200];
    std::snprintf(want, sizeof want,
                  "2024.03.05  Grupowa prolongata (%s): zmieniono %d, bez terminu %d, odrzucono %d, %s 0\n", c.what,
                  c.changed, c.open, c.refused, MZ("błędów"));
    EXPECT_EQ(last, want);
    expectIdle();
  }
}

// A loan whose pw entry is missing (beside a pw entry of another loan
// without its lw entry, so that the two sides count alike) keeps its lw
// entry as it was: the two entries of a loan change together or not at
// all.
TEST_F(LoansTest, GroupProlongationLeavesALoanWithoutItsPwEntry) {
  ASSERT_EQ(section(kLoans), "");
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  const std::string pk = loanstest::ident("R1") + loanstest::ident("L1");
  std::string block(47, '\0');
  ASSERT_EQ(DELKEY(loans::FDjox, "pw", pk.data(), 5), 0);
  const std::string other = loanstest::ident("R9") + loanstest::ident("L9");
  ASSERT_EQ(ADDKEY(loans::FDjox, "pw", other.data(), 9, block.data()), 0);
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
  loans::AdmGru r;
  ASSERT_EQ(loans::GRUmod('S', 7, &r), 0);
  EXPECT_EQ(r.bledy, 1);
  EXPECT_EQ(r.zmieniono, 2);
  const std::string d = dump();
  EXPECT_NE(d.find("book=\"L1\" ref=5 reader=\"R1\" mark=W day=11752 period=30 "), std::string::npos) << d;
  EXPECT_EQ(period(d, "L3", "R3"), 29997);
  expectIdle();
}

// A loans file whose pw counts a loan fewer than lw (an entry deleted on
// one side alone, a side emptied): no loan is moved, the refusal names
// JOXADM's check (0755), and the run is one with an operation not done.
TEST_F(LoansTest, GroupProlongationRefusedWhenTheTwoSidesDisagree) {
  ASSERT_EQ(section(kLoans), "");
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  const std::string pk = loanstest::ident("R1") + loanstest::ident("L1");
  ASSERT_EQ(DELKEY(loans::FDjox, "pw", pk.data(), 5), 0);
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
  const std::string before = dump();
  const std::string logBefore = log();
  loans::AdmGru r;
  EXPECT_EQ(loans::GRUmod('S', 7, &r), -1);
  EXPECT_EQ(loans::BLAnr, 755);
  EXPECT_TRUE(loans::NIEwykonano());
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(log(), logBefore);
  expectIdle();
}

// One loan's write: both entries get the period, or neither does.  The
// rows take away the pw entry, the lw entry (after it was read) or
// nothing, over periods at the ends of the range.
TEST_F(LoansTest, OneLoanRewriteTable) {
  struct Case {
    const char* gone;  // "", "pw" or "lw"
    int16_t period;
    int rc;
    int lwPeriod, pwPeriod;  // what the dump holds after (-1: no entry)
  } cases[] = {
      {"", 37, 0, 37, 37},   {"", 0, 0, 0, 0},        {"", 29999, 0, 29999, 29999},
      {"pw", 37, -1, 30, -1}, {"lw", 37, -1, -1, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gone) + " " + std::to_string(c.period));
    TearDown();
    SetUp();
    ASSERT_EQ(section("lend L1 R1 5 5 11752 30\n"), "");
    ASSERT_EQ(loans::OTWbazRw('w'), 0);
    loans::AdmWpis w;
    ASSERT_EQ(loans::JOXczytaj("lw", w, 'A'), 0);
    if (std::string(c.gone) == "pw") {
      const std::string pk = loanstest::ident("R1") + loanstest::ident("L1");
      ASSERT_EQ(DELKEY(loans::FDjox, "pw", pk.data(), 5), 0);
    } else if (std::string(c.gone) == "lw") {
      ASSERT_EQ(DELKEY(loans::FDjox, "lw", w.klucz.data(), w.odsylacz), 0);
    }
    EXPECT_EQ(loans::GRUmod3(w, c.period), c.rc);
    ASSERT_EQ(loans::OTWbazRw('r'), 0);
    const std::string d = dump();
    std::smatch m;
    const std::regex lw("book=\"L1\" ref=5 reader=\"R1\" mark=W day=11752 period=([0-9]+)");
    const std::regex pw("reader=\"R1\" book=\"L1\" ref=5 mark=W day=11752 period=([0-9]+)");
    EXPECT_EQ(std::regex_search(d, m, lw) ? std::stoi(m[1]) : -1, c.lwPeriod) << d;
    EXPECT_EQ(std::regex_search(d, m, pw) ? std::stoi(m[1]) : -1, c.pwPeriod) << d;
  }
}

TEST(GroupProlongationDate, OnlyADayAfterTodayIsTaken) {
  struct Case {
    const char* text;
    int32_t day;  // -1: refused
  } cases[] = {{"2024.03.06", 11753}, {"2099.12.31", 39446}, {"2024.03.05", -1}, {"2024.01.01", -1},
               {"2024.3.06", -1},     {"2024.02.30", -1},    {"24.03.06", -1},   {"2024-03-06", -1}};
  for (const Case& c : cases) {
    int32_t day = 0;
    const int rc = loans::GRUmod2a(c.text, &day);
    EXPECT_EQ(rc, c.day < 0 ? -1 : 0) << c.text;
    if (c.day >= 0) {
      EXPECT_EQ(day, c.day) << c.text;
    }
  }
}

}  // namespace

}  // namespace grumod_test
