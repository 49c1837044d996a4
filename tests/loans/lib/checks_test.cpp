// The desk's checks: status texts to status indexes and permission flags,
// the reader's limits, the fine's text, the prolonged period, the card's
// currency, and the copy's loan and reservation queue read from the loans
// file itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstring>
#include <string>

#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXSPR.h"
#include "loanstest.h"
#include "platform/dosfile.h"
#include "storage/btree.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace checks_test {

namespace {

using loanstest::LoansTest;

void setName(int i, const char* name) {
  char* n = loans::OPIstdD.statusNames[i];
  std::memset(n, ' ', 13);
  std::memcpy(n, name, std::strlen(name));
}

class StatusTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&loans::OPIstdD, 0, sizeof loans::OPIstdD);
    setName(1, "Magazyn");
    setName(2, "Kat-W");
    setName(3, "Zbiory specja");  // names hold 13 characters
    setName(10 + 4, "Student");
  }
  void TearDown() override { std::memset(&loans::OPIstdD, 0, sizeof loans::OPIstdD); }
  qeltest::SavedGlobals saved_;
};

TEST_F(StatusTexts, NamesDigitsAndFlags) {
  struct Case {
    const char* text;
    int side;
    int index;
    int flags;
  };
  const Case cases[] = {
      // A name as the text's prefix, capitals refuse (3), small letters warn (1).
      {"Zbiory specjalne -WM", 0, 3, (3 << 4) | (3 << 2)},
      {"Zbiory specjalne -wm", 0, 3, (1 << 4) | (1 << 2)},
      {"zbiory SPECJALNE -Z", 0, 3, 3},
      {"Magazyn -Rz", 0, 1, (3 << 6) | 1},
      // Only the letters after the last "-" count; other characters are passed over.
      {"Magazyn -W x-r", 0, 1, 1 << 6},
      {"Magazyn -W.M", 0, 1, (3 << 4) | (3 << 2)},
      // No name matches: a first digit gives the index, else 0.
      {"7", 0, 7, 0},
      {"7 -W", 0, 7, 3 << 4},
      {"Inny", 0, 0, 0},
      {"", 0, 0, 0},
      // A "-" inside the matched name is no flag mark.
      {"Kat-W", 0, 2, 0},
      {"Kat-W -m", 0, 2, 1 << 2},
      // Each side reads its own ten names.
      {"Student -w", 1, 4, 1 << 4},
      {"Student", 0, 0, 0},
      {"Magazyn", 1, 0, 0},
      // A name longer than the text never matches.
      {"Mag", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint8_t flags = 0xFF;
    const int n = static_cast<int>(std::strlen(c.text));
    EXPECT_EQ(loans::USTsts2(reinterpret_cast<const uint8_t*>(c.text), n, c.side, &flags), c.index);
    EXPECT_EQ(flags, c.flags);
  }
}

TEST_F(StatusTexts, PolishNameMatchesWithoutRegardToCase) {
  wsklitM = 0;  // the texts are Mazovia
  setName(5, MZ("Czytelnia"));
  setName(6, MZ("Księgozbiór"));
  const std::string text = MZ("KSIĘGOZBIÓR podręczny -w");
  uint8_t flags = 0;
  EXPECT_EQ(loans::USTsts2(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), 0, &flags), 6);
  EXPECT_EQ(flags, 1 << 4);
}

TEST(CheckRules, OperationBits) {
  EXPECT_EQ(loans::STSshift('z'), 0);
  EXPECT_EQ(loans::STSshift('m'), 2);
  EXPECT_EQ(loans::STSshift('w'), 4);
  EXPECT_EQ(loans::STSshift('r'), 6);
  EXPECT_EQ(loans::STSshift('x'), -1);
}

TEST(CheckRules, ReaderLimits) {
  struct Case {
    int maxLoans, maxOverdue, maxDays, loans, overdue, days, reached;
  };
  const Case cases[] = {
      {3, 0, 0, 3, 0, 0, 1},    // three loans of three: the fourth is warned
      {3, 0, 0, 2, 0, 0, 0},
      {0, 0, 0, 500, 400, 9000, 0},  // nothing set: no limit
      {0, 1, 0, 4, 1, 3, 1},
      {0, 2, 0, 4, 1, 3, 0},
      {0, 0, 14, 2, 1, 14, 1},
      {0, 0, 14, 2, 1, 13, 0},
      {5, 5, 30, 4, 4, 29, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxLoans) + "/" + std::to_string(c.maxOverdue) + "/" + std::to_string(c.maxDays));
    EXPECT_EQ(loans::CZYstdL(c.maxLoans, c.maxOverdue, c.maxDays, c.loans, c.overdue, c.days), c.reached);
  }
}

TEST(CheckRules, FineText) {
  struct Case {
    int32_t days;
    uint16_t perDay;
    const char* text;
    int rc;
  };
  const Case cases[] = {
      {10, 1253, "  12.50", 0},  // 1.25 a day
      {10, 103, "   1.00", 0},   // 0.10 a day
      {10, 10, "     10", 0},    // 1 a day, no point
      {1, 103, "   0.10", 0},    // leading zero before the point
      {1, 1004, "  0.100", 0},
      {3000, 6543, "  ???  ", -1},  // 19620.00 needs eight characters
      {3000, 6540, "1962000", 0},   // seven digits fit
      // The stored word is unsigned: 40000 is 4000 a day, not a negative fine.
      {1, 40000, "   4000", 0},
      {2, 65535, " 1.3106", 0},  // 6553 a day, a point before the last four digits
      // A fine far beyond 32 bits never wraps into a small or negative text.
      {39446, 65530, "  ???  ", -1},
      // No overdue days: never a negative amount.
      {-5, 1253, "   0.00", 0},
      {0, 10, "      0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.days) + " x " + std::to_string(c.perDay));
    char out[8];
    EXPECT_EQ(loans::KARtekst(c.days, c.perDay, out), c.rc);
    EXPECT_STREQ(out, c.text);
  }
}

TEST(CheckRules, FineLogWord) {
  char out[8];
  loans::KARtekst(3000, 6543, out);
  EXPECT_STREQ(loans::KARslowo(out), "???") << "not the amount's last seven digits";
  loans::KARtekst(10, 1253, out);
  EXPECT_STREQ(loans::KARslowo(out), "  12.50");
}

TEST(CheckRules, ProlongedPeriod) {
  const int32_t t = loanstest::kToday;
  int16_t p = -1;
  // A prolongation by 14 days of a loan made 30 days ago stores 44.
  ASSERT_EQ(loans::OKRprz(t, t - 30, 14, &p), 0);
  EXPECT_EQ(p, 44);
  ASSERT_EQ(loans::OKRprz(t, t, 0, &p), 0);
  EXPECT_EQ(p, 0);
  ASSERT_EQ(loans::OKRprz(t, t - 29990, 9, &p), 0);
  EXPECT_EQ(p, 29999);
  // Reaching 30000 would make the loan open-ended; beyond 16 bits it would
  // wrap: both refused, the period left as it was.
  p = 7;
  EXPECT_EQ(loans::OKRprz(t, t - 29990, 10, &p), -1);
  EXPECT_EQ(loans::OKRprz(t, t - 32000, 999, &p), -1);
  EXPECT_EQ(loans::OKRprz(loans::kLastDay, 0, 999, &p), -1);
  EXPECT_EQ(loans::OKRprz(t, t + 5, 0, &p), -1);
  EXPECT_EQ(p, 7);
}

TEST(CheckRules, CardCurrency) {
  const char* today = "20120305";
  auto card = [&](const char* text) {
    return loans::KARTakt(reinterpret_cast<const uint8_t*>(text), static_cast<int>(std::strlen(text)), today);
  };
  EXPECT_FALSE(card("2011/12"));
  EXPECT_TRUE(card("2012/01"));
  EXPECT_TRUE(card("2012"));
  EXPECT_FALSE(card("201"));
  EXPECT_FALSE(card(""));
  EXPECT_FALSE(card("12.2012"));
}

TEST_F(LoansTest, CopysLoanIsReadFromTheFile) {
  ASSERT_EQ(section("lend k1 c1 5 7 11750 14\n"), "");
  // The lw image holds another copy, as a panel's stale image would.
  loan("k9", "c9", 9, 9);
  EXPECT_EQ(loans::SPRwyp(reinterpret_cast<const uint8_t*>(loanstest::ident("k1").data())), 0);
  EXPECT_EQ(std::memcmp(loans::PTRideWL, loanstest::ident("c1").data(), 32), 0) << "the loan read";
  EXPECT_EQ(loans::blokWL().period, 14);
  EXPECT_EQ(loans::SPRwyp(reinterpret_cast<const uint8_t*>(loanstest::ident("k2").data())), -1);
}

TEST_F(LoansTest, ReservationQueuePlace) {
  ASSERT_EQ(section("reserve k1 c1 5 7 240301 100000\n"
                    "reserve k1 c2 5 8 240302 100000\n"
                    "reserve k2 c1 6 7 240302 100000\n"),
            "");
  const auto key = [](const char* t) {
    static std::string k;
    k = loanstest::ident(t);
    return reinterpret_cast<const uint8_t*>(k.data());
  };
  // A new reservation of k1 would be third in its queue.
  EXPECT_EQ(loans::LICrez(key("k1")) + 1, 3);
  EXPECT_EQ(loans::LICrez(key("k2")), 1);
  EXPECT_EQ(loans::LICrez(key("k3")), 0);
}

// The queue of a copy's reservations by the days of the desk's window and
// then by the time: across 1999/2000 (as keys 991230 follows 000102), the
// window's first day, and two of one day in the order of their times.
TEST_F(LoansTest, ReservationQueueInTheOrderOfTheDays) {
  ASSERT_EQ(section("reserve k1 c4 5 8 000102 090000\n"
                    "reserve k1 c3 5 7 991230 120000\n"
                    "reserve k1 c2 5 6 240305 080000\n"
                    "reserve k1 c1 5 5 920101 230000\n"
                    "reserve k1 c5 5 9 240305 070000\n"),
            "");
  const std::string k1 = loanstest::ident("k1");
  const auto copy = reinterpret_cast<const uint8_t*>(k1.data());
  std::string order;
  for (const loans::REZwpis& r : loans::REZkolejka(copy)) order += std::to_string(r.czytelnik) + " ";
  EXPECT_EQ(order, "5 7 8 9 6 ");
  // The k-th of the queue into the lr image, its reader's number.
  struct Case {
    int k;
    int32_t reader;
    const char* when;
  } const kCases[] = {{0, 5, "920101230000"}, {1, 7, "991230120000"}, {2, 8, "000102090000"},
                      {3, 9, "240305070000"}, {4, 6, "240305080000"}, {5, 0, nullptr}};
  for (const Case& c : kCases) {
    EXPECT_EQ(loans::REZwKolejce(copy, c.k), c.reader) << c.k;
    if (c.when) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(loans::PTRdreRL), 12), c.when) << c.k;
    }
  }
}

TEST_F(LoansTest, ACopyLentSinceItWasShownIsRefusedUnderTheLock) {
  ASSERT_EQ(section("lend k1 c1 5 7 11750 14\n"), "");
  const std::string before = dump();
  // The desk showed k1 free and lends it to c2 now.
  loan("k1", "c2", 5, 8);
  qeltest::feed_keys("\\ESC");
  EXPECT_EQ(loans::SPRwpi(0), -1);
  EXPECT_EQ(loans::BLAnr, 585);
  EXPECT_EQ(dump(), before);
  expectIdle();
}

TEST_F(LoansTest, AReservationMadeSinceTheCopyWasShownIsAsked) {
  ASSERT_EQ(section("reserve k1 c1 5 7 240301 100000\n"), "");
  loan("k1", "c2", 5, 8);
  // Enter: not lent.
  qeltest::feed_keys("\\ENTE");
  EXPECT_EQ(loans::SPRwpi(0), -1);
  EXPECT_EQ(dump().find("lw key=32 data=79 dups=N keys=0"), 0u) << dump();
  expectIdle();
  // T: lent all the same; shown as reserved already: not asked.
  qeltest::feed_keys("T");
  loan("k1", "c2", 5, 8);
  EXPECT_EQ(loans::SPRwpi(0), 0);
  loan("k2", "c2", 6, 8);
  EXPECT_EQ(loans::SPRwpi(1), 0);
  EXPECT_EQ(dump().find("lw key=32 data=79 dups=N keys=2"), 0u) << dump();
  expectIdle();
}

// Two desks lend the same ten copies at the same moment, each to its own
// reader: every copy is lent once, whole (lw, pw, the open history entry
// and the log line), the other desk refused with 0585, and no lock is left.
TEST_F(LoansTest, TwoDesksNeverLendOneCopyTwice) {
  constexpr int kCopies = 10;
  const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  pid_t pids[2];
  for (int n = 0; n < 2; ++n) {
    pids[n] = fork();
    ASSERT_GE(pids[n], 0);
    if (pids[n] != 0) continue;
    loans::ZAMjox();
    btCacheReset();
    if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) _exit(3);
    std::string answers;
    for (int i = 0; i < 40 * kCopies; ++i) answers += "T \\ESC ";
    qeltest::feed_keys(answers);
    std::this_thread::sleep_until(start);
    std::string results;
    for (int b = 0; b < kCopies; ++b) {
      loans::BLAnr = 0;
      loanstest::fillLoan("k" + std::to_string(b), "c" + std::to_string(n), b + 1, 100 + n, loanstest::kToday, 30, "");
      const int rc = loans::SPRwpi(0);
      results += rc == 0 ? "L" : loans::BLAnr == 585 ? "R" : "?";
    }
    int h = plat::open("desk" + std::to_string(n), O_WRONLY | O_CREAT | O_TRUNC, 0664);
    EXPECT_EQ(plat::write(h, results.data(), static_cast<uint32_t>(results.size())), static_cast<int32_t>(results.size()));
    EXPECT_EQ(plat::close(h), 0);
    _exit(0);
  }
  for (pid_t p : pids) {
    int st = 0;
    ASSERT_EQ(waitpid(p, &st, 0), p);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  std::string r0, r1;
  ASSERT_TRUE(plat::read_file("desk0", r0));
  ASSERT_TRUE(plat::read_file("desk1", r1));
  ASSERT_EQ(r0.size(), static_cast<size_t>(kCopies));
  ASSERT_EQ(r1.size(), static_cast<size_t>(kCopies));
  for (int b = 0; b < kCopies; ++b) {
    SCOPED_TRACE(b);
    EXPECT_TRUE((r0[b] == 'L' && r1[b] == 'R') || (r0[b] == 'R' && r1[b] == 'L')) << r0 << " " << r1;
  }
  loans::ZAMjox();
  btCacheReset();
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  const std::string d = dump();
  EXPECT_NE(d.find("lw key=32 data=79 dups=N keys=10\n"), std::string::npos) << d;
  EXPECT_NE(d.find("pw key=64 data=47 dups=N keys=10\n"), std::string::npos) << d;
  EXPECT_NE(d.find("st key=77 data=0 dups=N keys=10\n"), std::string::npos) << d;
  // Each copy's loan is whole and of the desk that was told so.
  for (int b = 0; b < kCopies; ++b) {
    const std::string reader = r0[b] == 'L' ? "C0" : "C1";
    const std::string lw = "  book=\"K" + std::to_string(b) + "\" ref=" + (r0[b] == 'L' ? "100" : "101") +
                           " reader=\"" + reader + "\"";
    EXPECT_NE(d.find(lw), std::string::npos) << lw;
    EXPECT_NE(log().find(loanstest::logLine("K" + std::to_string(b), reader, MZ("Wypożyczenie"))), std::string::npos);
  }
  size_t lines = 0;
  for (char c : log()) lines += c == '\n';
  EXPECT_EQ(lines, static_cast<size_t>(kCopies));
  EXPECT_FALSE(lockLeft());
}

}  // namespace

}  // namespace checks_test
