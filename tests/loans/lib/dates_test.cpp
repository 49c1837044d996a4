// Loan dates: day numbers from 1992-01-01, the eight-, six- and
// ten-character forms, and open-ended loans.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "console/ROZNE.h"
#include "loans/lib/JOXDAT.h"

namespace dates_test {

namespace {

int32_t dayOf(const char* ccyymmdd) {
  std::memcpy(Daty, ccyymmdd, 8);
  int32_t before = -7;
  std::memcpy(Daty + 8, &before, 4);
  if (loans::DatyZnBi() != 0) return -1;
  int32_t d;
  std::memcpy(&d, Daty + 8, 4);
  return d;
}

TEST(LoanDates, EightCharactersToDayNumber) {
  struct Case {
    const char* text;
    int32_t day;
  };
  // Counted by hand: 1992 and 1996 are leap years (366 + 3 x 365 + 366 days
  // to 1997), 2000 is one too.
  const Case cases[] = {
      {"19920101", 0},     {"19920229", 59},    {"19930101", 366},   {"19970101", 1827},
      {"20000229", 2981},  {"20000301", 2982},  {"20240305", 11752}, {"20991231", 39446},
      {"20990229", -1},    {"19911231", -1},    {"21000101", -1},    {"20100132", -1},
      {"2010013a", -1},    {"20101301", -1},    {"20100001", -1},    {"20100100", -1},
      {"20010229", -1},    {"20040229", 4442},
  };
  for (const Case& c : cases) EXPECT_EQ(dayOf(c.text), c.day) << c.text;
}

TEST(LoanDates, RefusedTextLeavesDatyAsItWas) {
  std::memcpy(Daty, "2010013a", 8);
  int32_t before = 1234;
  std::memcpy(Daty + 8, &before, 4);
  EXPECT_EQ(loans::DatyZnBi(), -1);
  int32_t after;
  std::memcpy(&after, Daty + 8, 4);
  EXPECT_EQ(after, 1234);
}

TEST(LoanDates, EveryDayRoundTrips) {
  char prev[9] = "19911231";
  for (int32_t n = 0; n <= loans::kLastDay; ++n) {
    std::memcpy(Daty + 8, &n, 4);
    ASSERT_EQ(DatyBiZn(), 0) << n;
    char text[9] = {};
    std::memcpy(text, Daty, 8);
    ASSERT_LT(std::strcmp(prev, text), 0) << "day " << n << " gives " << text << " after " << prev;
    std::memcpy(prev, text, 9);
    ASSERT_EQ(dayOf(text), n) << text;
  }
  EXPECT_STREQ(prev, "20991231");
  int32_t past = loans::kLastDay + 1;
  std::memcpy(Daty + 8, &past, 4);
  EXPECT_EQ(DatyBiZn(), -1);
}

TEST(LoanDates, SixCharactersRoundTripFrom2000To2099) {
  for (int32_t n = dayOf("20000101"); n <= loans::kLastDay; ++n) {
    char six[6];
    ASSERT_EQ(loans::DatBi6(n, six), 0);
    // The six characters are the date of 2000-2099 whose day it is.
    ASSERT_EQ(dayOf(("20" + std::string(six, 6)).c_str()), n) << std::string(six, 6);
  }
  char six[6];
  EXPECT_EQ(loans::DatBi6(-1, six), -1);
  EXPECT_EQ(loans::DatBi6(loans::kLastDay + 1, six), -1);
}

// The value of a 2- or 4-digit part of a date; -1 at any character that is
// not a digit.
TEST(LoanDates, DigitPartsOfADate) {
  struct Case {
    const char* text;
    int n;
    int value;
  };
  const Case cases[] = {
      {"0a", 2, -1},   {"2012", 4, 2012}, {"07", 2, 7},     {"00", 2, 0},    {"99", 2, 99},
      {"1999", 4, 1999}, {"2099", 4, 2099}, {"20 9", 4, -1}, {"-1", 2, -1},   {"12x4", 2, 12},
      {"a012", 4, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(loans::OblDat(c.text, c.n), c.value) << c.text << " " << c.n;
}

TEST(LoanDates, TypedDates) {
  EXPECT_EQ(loans::DatTyp("2024.03.05", 10), 0);
  int32_t d;
  std::memcpy(&d, Daty + 8, 4);
  EXPECT_EQ(d, 11752);
  for (const char* bad : {"2024-03-05", "2024.3.05", "2023.02.29", "1991.12.31", "2024.03.0x"})
    EXPECT_EQ(loans::DatTyp(bad, static_cast<int>(std::strlen(bad))), -1) << bad;
  EXPECT_EQ(loans::DatTyp("2024.03.05 ", 11), -1);
}

TEST(LoanDates, OpenEndedLoanHasNoDueDayAndIsNeverOverdue) {
  int32_t due = -1;
  EXPECT_TRUE(loans::DniZwrot(100, 30, &due));
  EXPECT_EQ(due, 130);
  EXPECT_EQ(loans::DniPrzetrz(100, 30, 135), 5);
  EXPECT_EQ(loans::DniPrzetrz(100, 30, 120), -10);
  due = -1;
  EXPECT_FALSE(loans::DniZwrot(100, loans::kOpenEnded, &due));
  EXPECT_EQ(due, -1);
  // Day 100 + 30000 would lie past 2099 and read as a date that is not one.
  EXPECT_EQ(loans::DniPrzetrz(100, loans::kOpenEnded, loans::kLastDay), 0);
}

// Today's date from the clock's whole year: 1992 to 2099 taken with their
// own century, 2100 refused (not read as 2000).
TEST(LoanDates, TodayFromTheClocksYear) {
  struct Case {
    int year, month, day;
    const char* text;
    int rc;
  };
  const Case cases[] = {
      {2089, 12, 31, "20891231", 0}, {2090, 1, 1, "20900101", 0},  {2091, 6, 30, "20910630", 0},
      {2096, 2, 28, "20960228", 0},  {2099, 12, 31, "20991231", 0}, {2100, 1, 1, "21000101", -1},
      {1991, 12, 31, "19911231", -1}, {1992, 1, 1, "19920101", 0},
  };
  for (const Case& c : cases) {
    std::tm t{};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    char out[8];
    EXPECT_EQ(loans::DatDzis(t, out), c.rc) << c.text;
    EXPECT_EQ(std::string(out, 8), c.text);
  }
}

// The desk's window: a key's two-digit year 92-99 is of the 1900s while
// 20YY lies after this year, every other of the 2000s; on a clock of
// 2092 on, the years up to it are of the 2090s.
TEST(LoanDates, CenturyOfAKeysYearInTheWindow) {
  struct Case {
    int yy, year, century;
  };
  const Case cases[] = {
      {99, 2024, 19}, {92, 2024, 19}, {0, 2024, 20},  {91, 2024, 20}, {24, 2024, 20}, {25, 2024, 20},
      {92, 1992, 19}, {99, 1999, 19}, {0, 2000, 20},  {92, 2091, 19}, {92, 2092, 20}, {93, 2092, 19},
      {95, 2095, 20}, {96, 2095, 19}, {99, 2099, 20}, {99, 2098, 19},
  };
  for (const Case& c : cases) EXPECT_EQ(loans::Dat6Wiek(c.yy, c.year), c.century) << c.yy << " in " << c.year;
}

// A key's date on the tests' clock (2024-03-05) as its day, its eight
// characters and against another: 1999 before 2000 and after 1998, the
// window's ends, and texts that are no date of it.
TEST(LoanDates, KeysDatesReadInTheWindow) {
  struct Case {
    const char* key;
    const char* full;
    int32_t day;
  };
  const Case cases[] = {
      {"920101", "19920101", 0},     {"991231", "19991231", 2921},  {"000101", "20000101", 2922},
      {"240305", "20240305", 11752}, {"911231", "20911231", 36524}, {"991220", "19991220", 2910},
      {"990229", "19990229", -1},    {"000000", "20000000", -1},    {"9a0101", "209a0101", -1},
  };
  for (const Case& c : cases) {
    char d[8];
    EXPECT_EQ(loans::Dat6Zn(c.key, d), c.day < 0 ? -1 : 0) << c.key;
    EXPECT_EQ(std::string(d, 8), c.full) << c.key;
    EXPECT_EQ(loans::Dat6Bi(c.key), c.day) << c.key;
  }
  // Ordered as days: 1998 < 1999 < 2000 < 2024; a text that is no date
  // before every date.
  const char* const ordered[] = {"000000", "981231", "991230", "000102", "240305", "911231"};
  for (size_t i = 0; i < std::size(ordered); ++i)
    for (size_t j = 0; j < std::size(ordered); ++j) {
      const int c = loans::Dat6Por(ordered[i], ordered[j]);
      EXPECT_EQ(c < 0, i < j) << ordered[i] << " " << ordered[j];
      EXPECT_EQ(c == 0, i == j) << ordered[i] << " " << ordered[j];
    }
  // The 1900s part of an index keyed by dates begins at 92 on this clock.
  uint8_t start[6];
  loans::Dat6Start(start);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(start), 6), "920000");
  EXPECT_TRUE(loans::Dat6Wczesny(reinterpret_cast<const uint8_t*>("991231")));
  EXPECT_FALSE(loans::Dat6Wczesny(reinterpret_cast<const uint8_t*>("911231")));
}

// A day number as its eight characters, the day's own year.
TEST(LoanDates, DayNumberToEightCharacters) {
  char d[8];
  for (const char* text : {"19920101", "19991231", "20000101", "20240305", "20991231"}) {
    ASSERT_EQ(loans::DatBi8(dayOf(text), d), 0) << text;
    EXPECT_EQ(std::string(d, 8), text);
  }
  EXPECT_EQ(loans::DatBi8(-1, d), -1);
  EXPECT_EQ(loans::DatBi8(loans::kLastDay + 1, d), -1);
}

TEST(LoanDates, TodayOnTheTestClock) {
  ASSERT_EQ(loans::USTdat(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Daty), 8), "20240305");
  int32_t d;
  std::memcpy(&d, Daty + 8, 4);
  EXPECT_EQ(d, 11752);
}

}  // namespace

}  // namespace dates_test
