// One reminder unit in the standard layout and the counting of a reminder
// in the loan, on a loans file without the catalogue databases (the
// descriptions of reader and book are then empty): the earlier reminder
// dates (at most three, newest first), the open-ended loan, the offsets
// moved and written to both indexes with the log word "Monit".
#include <gtest/gtest.h>

#include <fcntl.h>

#include <optional>
#include <string>

#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMON.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRI.h"
#include "loans/lib/JOXREW.h"
#include "loans/lib/JOXIND.h"
#include "loanstest.h"
#include "platform/dosfile.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace remind_test {

namespace {

class RemindTest : public loanstest::LoansTest {
 protected:
  void SetUp() override {
    LoansTest::SetUp();
    saved2_.emplace(loans::DRUwsk, loans::opcje.DRUpfi, loans::kan::DRUdlw, loans::kan::DRUkom, loans::kan::DRUnrw,
                    loans::kan::DRUnrk, loans::opcje.NIEdru1, loans::FDmon);
    loans::opcje.NIEdru1 = 0;
    loans::FDmon = -1;
    loans::opcje.DRUpfi[0] = 1;
    loans::kan::DRUdlw[0] = 50;
    loans::kan::DRUkom[0] = 0;
    loans::kan::DRUnrw = loans::kan::DRUnrk = 0;
  }
  void TearDown() override {
    if (loans::FDmowy[0] > 0) plat::close_settled(loans::FDmowy[0]);
    loans::FDmowy[0] = 0;
    saved2_.reset();
    LoansTest::TearDown();
  }
  // A loan of K1 to C1 with these reminder data, stored, in the images.
  void stored(int32_t day, int16_t period, int16_t reminders, int16_t latest, int16_t before, int16_t third) {
    loan("K1", "C1", 11, 1, day, period);
    ASSERT_EQ(loans::WPIindW(), 0);
    loans::LoanBlock b = loans::blokWL();
    b.reminders = reminders;
    b.latest = latest;
    b.before = before;
    b.third = third;
    loans::ustBlokWL(b);
    loans::INDmodW("test");
  }
  // What MONwypi wrote to channel 0.
  static std::string unit(int count, int section) {
    const int h = plat::open("monity.txt", O_WRONLY | O_CREAT | O_TRUNC, 0664);
    loans::FDmowy[0] = h;
    EXPECT_EQ(loans::MONwypi(0, count, section), 0);
    plat::close_settled(h);
    loans::FDmowy[0] = 0;
    std::FILE* f = std::fopen("monity.txt", "rb");
    std::string s;
    for (int c; f && (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    if (f) std::fclose(f);
    return s;
  }
  std::optional<qeltest::SavedGlobals> saved2_;
};

// Windows 1250: "ż" 0xBF, "ą" 0xB9, "ó" 0xF3.
const std::string kReader = "\nWypo\xBF" "yczaj\xB9" "cy:";
const std::string kBook = "\nIdentyfikator ksi\xB9\xBF" "ki: K1" + std::string(30, ' ');
const std::string kLent = "\nWypo\xBF" "yczono:";

TEST_F(RemindTest, FiveEarlierRemindersListTheThreeNewest) {
  stored(11700, 30, 5, 30, 20, 10);
  EXPECT_EQ(unit(0, 0), kReader + "\nMonit nr  6\nDaty poprzednich monit\xF3w:   2024.02.12, 2024.02.02, 2024.01.23" +
                            kBook + "\nData wypo\xBF" "yczenia: 2024.01.13\nTermin zwrotu:     2024.02.12" + kLent +
                            "\f\n");
}

TEST_F(RemindTest, OpenEndedLoanHasNoDueDay) {
  stored(11700, 30000, 0, 0, 0, 0);
  EXPECT_EQ(unit(0, 2), "\nMonit nr  1" + kBook + "\nData wypo\xBF" "yczenia: 2024.01.13\nTermin zwrotu:     bezterminowo" +
                            kLent);
}

TEST_F(RemindTest, CountingMovesTheOffsetsAndLogsMonit) {
  stored(11700, 30, 5, 30, 20, 10);
  const std::string before = log();
  unit(1, 3);
  // Newest today - loan day (52), then 30 and 20; the oldest dropped.
  for (const char* symbol : {"lw", "pw"}) {
    SCOPED_TRACE(symbol);
    loanstest::fillLoan("K1", "C1", 11, 1, 0, 0, "");
    loans::MOVstrWP();
    int32_t ref = 0;
    ASSERT_EQ(loans::INDget(symbol, &ref, 'E'), 0);
    const loans::LoanBlock b = std::string(symbol) == "lw" ? loans::blokWL() : loans::blokWP();
    EXPECT_EQ(b.reminders, 6);
    EXPECT_EQ(b.latest, 52);
    EXPECT_EQ(b.before, 30);
    EXPECT_EQ(b.third, 20);
    EXPECT_EQ(b.day, 11700);
    EXPECT_EQ(ref, std::string(symbol) == "lw" ? 1 : 11);
  }
  EXPECT_EQ(log().substr(before.size()), loanstest::logLine("K1", "C1", "Monit"));
  expectIdle();
}

TEST_F(RemindTest, CountingFindsTheDocumentNumbersItself) {
  // A walk over lw knows only the reader's number, one over pw only the
  // book's: the rewrite must still find the loan.
  stored(11700, 30, 0, 0, 0, 0);
  loans::nrdok[0] = 0;
  loans::nrdok[1] = 0;
  EXPECT_EQ(loans::MONmodd(), 0);
  loanstest::fillLoan("K1", "C1", 11, 1, 0, 0, "");
  int32_t ref = 0;
  ASSERT_EQ(loans::INDget("lw", &ref, 'E'), 0);
  EXPECT_EQ(loans::blokWL().reminders, 1);
  EXPECT_EQ(loans::blokWL().latest, 52);
}

}  // namespace

}  // namespace remind_test
