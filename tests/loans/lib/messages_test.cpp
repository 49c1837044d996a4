// The loans message table and its operations: the table's order and end,
// the texts shown for known and unknown numbers, the "$" runs filled with a
// value, the desk's error codes, and the report of a loans file that
// cannot be opened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXPLIK.h"
#include "platform/console.h"
#include "loanstest.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace messages_test {

namespace {

int numberOf(const char* entry) { return std::atoi(std::string(entry, 4).c_str()); }

TEST(LoansMessages, TableIsSortedAndEndsWithKoniec) {
  int last = 0;
  for (int i = 0; i < loans::kTabBla; ++i) {
    const char* e = loans::TabBla[i];
    ASSERT_NE(e[0], 'q') << i;
    ASSERT_EQ(e[4], ' ') << i;
    EXPECT_GT(numberOf(e), last) << e;
    last = numberOf(e);
  }
  EXPECT_STREQ(loans::TabBla[loans::kTabBla - 1], "9999 Koniec");
  EXPECT_STREQ(loans::BLAtxt(5), MZ("Bardzo dużo wypożyczeń, nie wszystkie będą wyświetlone"));
  EXPECT_STREQ(loans::BLAtxt(516), MZ("Nie można założyć listy dokumentów z licznikiem zero"));
  EXPECT_STREQ(loans::BLAtxt(735), MZ("Za długi tekst monitu / rewersu, będzie obcięty"));
  EXPECT_EQ(loans::BLAtxt(50), nullptr) << "a gap in the numbering";
  EXPECT_EQ(loans::BLAtxt(10000), nullptr) << "past the table's end";
}

TEST(LoansMessages, ShownTextsOfKnownAndUnknownNumbers) {
  struct Case {
    int n;
    int32_t value;
    bool withValue;
    const char* shown;
  } cases[] = {
      {9999, 0, false, MZ("Koniec")},
      {6, 0, false, MZ("Nieznany błąd (   6)")},
      {12345, 0, false, MZ("Nieznany błąd (2345)")},
      {230, 0, false, MZ("KONIEC PROGRAMU")},
      {710, 5, true, MZ("Brak algorytmu  5")},
      {710, 0, true, MZ("Brak algorytmu   ")},
      {710, 123, true, MZ("Brak algorytmu 23")},
      {715, 7, true, MZ("Niepoprawny parametr dla algorytmu  7")},
      {11, 42, true, MZ("Nieznany błąd (  11)")},
      {190, 42, true, MZ("Koniec")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(c.withValue ? loans::BLAN1(c.n, c.value) : loans::BLAN(c.n), -1);
    EXPECT_STREQ(loans::BLAtek, c.shown);
    EXPECT_EQ(loans::BLAnr, c.n);
  }
}

TEST(LoansMessages, DeskErrorCodes) {
  const int expected[23] = {120, 255, 65,  75,  585, 290, 590, 360, 175, 365, 485, 490,
                            535, 540, 605, 125, 595, 675, 170, 385, 320, 270, 295};
  for (int code = -1; code <= 23; ++code) {
    SCOPED_TRACE(code);
    loans::BLAnr = 0;
    EXPECT_EQ(loans::WYKblad(code), -1);
    EXPECT_EQ(loans::BLAnr, code >= 0 && code <= 22 ? expected[code] : 0);
  }
}

// The one end of the loans programs: message 230, exit code 0; 1 when an
// operation of the run was not done or a write of it failed (the latch of
// platform/); 5 when the fatal stop or the nearly-full-disk stop ends the
// program through it.
TEST(LoansMessagesDeathTest, OrderlyEndEndsWithZeroUnlessSomethingFailed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    void (*before)();
    int code;
  };
  const Case cases[] = {
      {"nothing failed", [] {}, 0},
      {"an operation not done", [] { loans::NIEwyk(); }, 1},
  };
  const Case stops[] = {
      {"the fatal stop", [] { loans::FATAL(999, 7); }, 5},
      {"the disk nearly full", [] { loans::OVDYSK(); }, 5},
  };
  for (const Case& c : stops) {
    SCOPED_TRACE(c.name);
    plat::set_closed_input_key(27);
    EXPECT_EXIT(c.before(), ::testing::ExitedWithCode(c.code), "");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::set_closed_input_key(27);
    EXPECT_EXIT(
        {
          c.before();
          loans::KONIEC();
        },
        ::testing::ExitedWithCode(c.code), "");
  }
}

TEST(LoansMessages, FailedWriteByTheSystemsError) {
  errno = ENOSPC;
  EXPECT_EQ(loans::BLAwewy(), 0);
  EXPECT_EQ(loans::BLAnr, 110);
  errno = EIO;
  loans::BLAwewy();
  EXPECT_EQ(loans::BLAnr, 635);
}

}  // namespace

namespace {

using loanstest::LoansTest;

// A loans file that cannot be opened is named in the program's code page,
// Mazovia, as every other text is; a folder in its place is refused by its
// numbered message (0765), not by the system's error number.
TEST_F(LoansTest, OpenErrorIsShownInMazovia) {
  qeltest::SavedGlobals saved{wsklitM};
  wsklitM = 0;  // the loans programs' internal code page
  loans::ZAMjox();  // the fixture's open: no second open of the file is left behind
  ASSERT_EQ(::mkdir("zly.jox", 0755), 0);
  EXPECT_EQ(loans::OTWbazw("zly.jox", 'R'), -1);
  EXPECT_EQ(loans::BLAnr, 765) << "the numbered refusal of a file that is not plain";
  EXPECT_STREQ(loans::BLAtek, MZ("To nie jest zwykły zbiór (potok, urządzenie lub katalog): zly.jox"));
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
}

}  // namespace

}  // namespace messages_test
