// The statistics' walk through the loan history: loans made in a period,
// loans returned in a period (open loans never), the day filters and the
// reader filter, over a loans file written through the store operations.
// Today is 2024-03-05 (day 11752); loan dates are typed (DATjox 1), returns
// are dated today.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXWYN.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/btree.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXSTA.h"
#include "loanstest.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "statstext.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace stathistory_test {

namespace {

using loanstest::LoansTest;

// The statistics walk's look-up of a book document, standing in: records
// the book and its reference, and reads nothing.
std::string walkSeen;
int recordBook(int db, const uint8_t* id) {
  if (db == 0 && walkSeen.size() <= 40) {
    walkSeen += static_cast<char>(DEKODz(id[0]));
    walkSeen += std::to_string(loans::LAXopis.historyPos);
  }
  return -1;
}

class History : public LoansTest {
 protected:
  void SetUp() override {
    LoansTest::SetUp();
    loans::JOXopc.datjox = 1;
    // a: lent 2023-12-20, returned; b: 2024-01-15, open; c: 2024-02-01,
    // returned; d: 2024-03-05, returned the same day; e: 2024-03-01,
    // open-ended and open.
    ASSERT_EQ(section("lend a r1 1 11 11676 30\n"
                      "lend b r2 2 12 11702 30\n"
                      "lend c r1 3 11 11719 30\n"
                      "lend d r3 4 13 11752 30\n"
                      "lend e r2 5 12 11748 30000\n"
                      "return a r1 1\n"
                      "return c r1 3\n"
                      "return d r3 4\n"),
              "");
    loans::LAXzwr = 0;
    loans::LAXdzien = 0;
    loans::PoId0 = 1;
    loans::PoIdN = 0;
  }
  // The book identifiers' first letters of the entries the statistics walk
  // classifies, with the reference of each: the walk asks for each one's
  // book document (recordBook).
  std::string walk(const char* from, const char* to) {
    std::memcpy(loans::LAXopis.from, from, 8);
    std::memcpy(loans::LAXopis.to, to, 8);
    loans::LAXopis.n = 1;
    loans::LAXopis.database[0] = 0;
    loans::LAXczytId = recordBook;
    CZYeof = 0;
    walkSeen.clear();
    EXPECT_EQ(loans::LAXtysW(), 0);
    return walkSeen;
  }
  qeltest::SavedGlobals savedStats_{loans::LAXopis, loans::LAXzwr,    loans::LAXdzien, loans::PoId0,
                                    loans::PoIdN,   loans::PoId,      loans::LAXczytId, CZYeof,
                                    loans::LAXlicz};
};

TEST_F(History, LoansMadeInThePeriod) {
  struct Case {
    const char *from, *to, *seen;
  } const kCases[] = {
      {"20240101", "20240305", "B2C3E5D4"},
      {"20240201", "20240301", "C3E5"},
      {"20231220", "20231220", "A1"},
      {"20240302", "20240304", ""},
      {"20240306", "20241231", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(walk(c.from, c.to), c.seen) << c.from << "-" << c.to;
}

// A loan made before the period and returned inside it counts; an open
// loan, open-ended or not, never does.
TEST_F(History, LoansReturnedInThePeriod) {
  loans::LAXzwr = 1;
  EXPECT_EQ(walk("20240301", "20240305"), "A1C3D4");
  EXPECT_EQ(walk("20240101", "20240229"), "");
  EXPECT_EQ(walk("20240305", "20240305"), "A1C3D4");
}

// X counts the loans returned on their loan day, Y the rest, open loans
// included.
TEST_F(History, DayFilters) {
  loans::LAXdzien = 1;
  EXPECT_EQ(walk("20230101", "20240305"), "D4");
  loans::LAXdzien = 2;
  EXPECT_EQ(walk("20230101", "20240305"), "A1B2C3E5");
}

// V: only the loans of readers whose identifier begins with the text,
// compared as index-key codes (letter case does not matter).
TEST_F(History, ReaderFilter) {
  loans::PoId0 = 2;
  std::memset(loans::PoId, 0, sizeof loans::PoId);
  loans::PoId[0] = static_cast<uint8_t>(KODz('R', 0));
  loans::PoId[1] = static_cast<uint8_t>(KODz('2', 0));
  EXPECT_EQ(walk("20240101", "20240305"), "B2E5");
  loans::PoId[1] = 0;
  EXPECT_EQ(walk("20240101", "20240305"), "B2C3E5D4") << "every reader begins with R";
  loans::PoId[0] = static_cast<uint8_t>(KODz('x', 0));
  EXPECT_EQ(walk("20240101", "20240305"), "");
}

// A history across the century, its keys written as the store writes
// them (loan date, return date, book, reader, sequence; the book's number
// as reference) and visits by date:
//   a 1999-06-10 returned 1999-06-20   b 1999-12-20 returned 2000-01-10
//   c 1999-12-31 open                  d 2000-01-01 returned the same day
//   e 2000-02-15 returned 2000-03-01   f 2024-03-01 returned 2024-03-05
// As texts every key of 1999 comes after those of 2000-2024.
class CenturyHistory : public History {
 protected:
  void SetUp() override {
    LoansTest::SetUp();
    loans::LAXzwr = 0;
    loans::LAXdzien = 0;
    loans::PoId0 = 1;
    loans::PoIdN = 0;
    struct Loan {
      const char *book, *lent, *back;
    } const kLoans[] = {
        {"a", "990610", "990620"}, {"b", "991220", "000110"}, {"c", "991231", "000000"},
        {"d", "000101", "000101"}, {"e", "000215", "000301"}, {"f", "240301", "240305"},
    };
    ASSERT_EQ(loans::ZAMjox(), 0);
    int32_t h = 0;
    ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
    int32_t ref = 0;
    for (const Loan& l : kLoans) {
      uint8_t key[77] = {};
      std::memcpy(key, l.lent, 6);
      std::memcpy(key + 6, l.back, 6);
      std::memcpy(key + 12, loanstest::ident(l.book).data(), 32);
      std::memcpy(key + 44, loanstest::ident("r1", 1).data(), 32);
      key[76] = std::strcmp(l.back, "000000") == 0 ? 0 : 1;
      ASSERT_EQ(ADDKEY(h, "st", key, ++ref, nullptr), 0) << l.book;
    }
    for (const char* day : {"990610", "991231", "000101", "000215", "240301"}) {
      uint8_t key[38] = {};
      std::memcpy(key, day, 6);
      std::memcpy(key + 6, loanstest::ident("r1", 1).data(), 32);
      ASSERT_EQ(ADDKEY(h, "so", key, 1, nullptr), 0) << day;
    }
    ASSERT_EQ(CLOSEX(h), 0);
    ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  }
  // The visit days a count of the period takes, as the visits count walks
  // them: from the period's first key, in the order of the days, up to the
  // first day after the period.
  std::string visits(const char* from, const char* to) {
    std::memcpy(loans::LAXopis.from, from, 8);
    std::memcpy(loans::LAXopis.to, to, 8);
    std::string seen;
    const bool any = loans::LAXpocz(loans::OPIindO, static_cast<int>(sizeof loans::OPIindO), from);
    int32_t ref = 0;
    for (int guard = 0; any && guard < 20 && loans::INDgetDni("so", &ref, 'N') == 0; ++guard) {
      if (loans::LAXdaj3(loans::PTRdatSO, to) == 2) break;
      seen += std::string(reinterpret_cast<const char*>(loans::PTRdatSO), 6) + " ";
    }
    return seen;
  }
};

// Loans made and loans returned in a period, by the days, whatever the
// century: within 1999, across 1999/2000, within the 2000s, up to the
// window's last day (2099-12-31), the whole window, the days either side
// of the new year, an empty period and a reversed one.
TEST_F(CenturyHistory, PeriodsAcrossTheCentury) {
  struct Case {
    const char *from, *to, *made, *returned;
  } const kCases[] = {
      {"19990101", "19991231", "A1B2C3", "A1"},
      {"19991215", "20000131", "B2C3D4", "B2D4"},
      {"20000101", "20000131", "D4", "B2D4"},
      {"20000101", "20241231", "D4E5F6", "B2D4E5F6"},
      {"20000101", "20991231", "D4E5F6", "B2D4E5F6"},
      {"19920101", "20991231", "A1B2C3D4E5F6", "A1B2D4E5F6"},
      {"19991231", "20000101", "C3D4", "D4"},
      {"20000201", "20000210", "", ""},
      {"20000110", "19991220", "", ""},
  };
  for (const Case& c : kCases) {
    loans::LAXzwr = 0;
    EXPECT_EQ(walk(c.from, c.to), c.made) << "made " << c.from << "-" << c.to;
    loans::LAXzwr = 1;
    EXPECT_EQ(walk(c.from, c.to), c.returned) << "returned " << c.from << "-" << c.to;
  }
}

// The visits of a period, by the days: a visit of 1999 is never one of a
// period of the 2000s, nor one of 2000 left out of a period that crosses
// into it.
TEST_F(CenturyHistory, VisitsAcrossTheCentury) {
  struct Case {
    const char *from, *to, *seen;
  } const kCases[] = {
      {"19990101", "19991231", "990610 991231 "},
      {"19991215", "20000131", "991231 000101 "},
      {"20000101", "20241231", "000101 000215 240301 "},
      {"20000101", "20991231", "000101 000215 240301 "},
      {"19920101", "20991231", "990610 991231 000101 000215 240301 "},
      {"20000201", "20000210", ""},
      {"20000110", "19991220", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(visits(c.from, c.to), c.seen) << c.from << "-" << c.to;
}

// The history and the visits walked in the order of the days (INDgetDni),
// as the history screen walks them newest first and the statements
// oldest first, each way from either end, and turning at a day inside:
// a loan of 1999 is older than one of 2000 whatever its key's text.
TEST_F(CenturyHistory, WalkedInTheOrderOfTheDays) {
  const auto walk = [](const char* sym, char first, char then) {
    std::string seen;
    int32_t ref = 0;
    uint8_t* key = sym[1] == 't' ? loans::OPIindS : loans::OPIindO;
    std::memset(key, 0, sym[1] == 't' ? sizeof loans::OPIindS : sizeof loans::OPIindO);
    for (int rc = loans::INDgetDni(sym, &ref, first), guard = 0; rc == 0 && guard < 20;
         rc = loans::INDgetDni(sym, &ref, then), ++guard)
      seen += std::string(reinterpret_cast<const char*>(key), 6) + " ";
    return seen;
  };
  EXPECT_EQ(walk("st", 'Z', 'P'), "240301 000215 000101 991231 991220 990610 ");
  EXPECT_EQ(walk("st", 'A', 'N'), "990610 991220 991231 000101 000215 240301 ");
  EXPECT_EQ(walk("so", 'Z', 'P'), "240301 000215 000101 991231 990610 ");
  EXPECT_EQ(walk("so", 'A', 'N'), "990610 991231 000101 000215 240301 ");
  // From a day inside: back from 2000-01-01 into 1999, on from 1999-12-31
  // into 2000.
  int32_t ref = 0;
  std::memset(loans::OPIindO, 0, sizeof loans::OPIindO);
  std::memcpy(loans::OPIindO, "000101", 6);
  ASSERT_EQ(loans::INDgetDni("so", &ref, 'F'), 0);
  ASSERT_EQ(loans::INDgetDni("so", &ref, 'P'), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(loans::OPIindO), 6), "991231");
  ASSERT_EQ(loans::INDgetDni("so", &ref, 'N'), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(loans::OPIindO), 6), "000101");
}

TEST(HistoryDates, ComparedAsSixCharacters) {
  const uint8_t d[] = "240305";
  EXPECT_EQ(loans::LAXdaj3(d, "20240305"), 0);
  EXPECT_EQ(loans::LAXdaj3(d, "20240306"), 1);
  EXPECT_EQ(loans::LAXdaj3(d, "20240304"), 2);
  const uint8_t open[] = "000000";
  EXPECT_EQ(loans::LAXdaj3(open, "20000101"), 1) << "an open loan lies before every period";
}

}  // namespace

namespace {

// The period typed: dates of the desk's window from 1992-01-01 to today
// (2024-03-05), from not after to: a period beginning in the 1990s too.
TEST(Period, TypedPeriodChecked) {
  qeltest::SavedGlobals saved{loans::LAXopis, Daty};
  struct Case {
    const char *from, *to;
    int result;
  } const kCases[] = {
      {"20000101", "20240305", 0},  {"20240305", "20240305", 0},  {"19991231", "20240101", 0},
      {"19920101", "20240101", 0},  {"19911231", "20240101", -1},
      {"20240101", "20240306", -1}, {"20240201", "20240131", -1}, {"20240230", "20240301", -1},
      {"2024xx01", "20240301", -1}, {"20230229", "20230301", -1}, {"20240229", "20240229", 0},
  };
  std::memcpy(Daty, "19990909", 8);
  for (const Case& c : kCases) {
    std::memcpy(loans::LAXopis.from, c.from, 8);
    std::memcpy(loans::LAXopis.to, c.to, 8);
    EXPECT_EQ(loans::LAXokr3a(), c.result) << c.from << "-" << c.to;
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Daty), 8), "19990909") << "the core's date record kept";
}

// The three ready periods, set and shown inside the parentheses.
TEST(Period, ReadyPeriods) {
  qeltest::SavedGlobals saved{loans::LAXopis, wsklitM};
  wsklitM = 0;
  struct Case {
    int choice;
    const char *from, *row;
  } const kCases[] = {
      {1, "20240101", "Od początku roku        (01.01.2024 - 05.03.2024)"},
      {2, "20240301", "Od początku miesiąca    (01.03.2024 - 05.03.2024)"},
      {3, "20240305", "Dzień dzisiejszy        (05.03.2024)"},
  };
  for (const Case& c : kCases) {
    CLREKRi(2);
    EXPECT_EQ(loans::LAXokr1(c.choice), 0);
    EXPECT_EQ(std::string(loans::LAXopis.from, 8), c.from);
    EXPECT_EQ(std::string(loans::LAXopis.to, 8), "20240305");
    EXPECT_EQ(qeltest::screen_row(2), statstest::inPage(c.row, 0)) << c.choice;
  }
}

}  // namespace

namespace {

// The kind letters set the options of the walk.
TEST(StatisticsKind, Letters) {
  qeltest::SavedGlobals saved{loans::LAXrodz, loans::LAXzwr, loans::LAXdzien, loans::PoId0};
  struct Case {
    int letter, kind, returns, day, filter;
  } const kCases[] = {
      {'W', 0, 0, 0, 1}, {'Z', 0, 1, 0, 1}, {'V', 0, 0, 0, 2}, {'X', 0, 0, 1, 1},
      {'Y', 0, 0, 2, 1}, {'K', 1, 0, 0, 1}, {'C', 2, 0, 0, 1},
  };
  for (const Case& c : kCases) {
    loans::LAXrodz = loans::LAXzwr = loans::LAXdzien = 9;
    loans::PoId0 = 9;
    ASSERT_EQ(loans::LAXrodzaj(c.letter), 0) << static_cast<char>(c.letter);
    EXPECT_EQ(loans::LAXrodz, c.kind);
    EXPECT_EQ(loans::LAXzwr, c.returns);
    EXPECT_EQ(loans::LAXdzien, c.day);
    EXPECT_EQ(loans::PoId0, c.filter);
  }
  for (int bad : {int{'w'}, int{'A'}, 0, 0x1FF, -59}) EXPECT_EQ(loans::LAXrodzaj(bad), -1) << bad;
  EXPECT_EQ(loans::LAXrodz, 2) << "nothing changed";
}

// The loans of the period counted under the row classes (no document is
// found: class 0), with the last loan date and the count shown.
TEST_F(History, LoansWalkCounted) {
  qeltest::SavedGlobals saved{CZYeof, wsklitM};
  CZYeof = 0;
  wsklitM = 0;
  auto& o = loans::LAXopis;
  o.n = 1;
  o.database[0] = 0;
  o.classifier[0] = 1;
  o.parameter[0] = 0;
  ASSERT_EQ(loans::LAXprz(), 0);
  struct Case {
    int letter;
    const char *from, *to;
    int32_t count;
    const char* row21;
  } const kCases[] = {
      {'W', "20240101", "20240305", 4, "Opracowanie wypożyczeń z dnia  05.03.2024 (4)"},
      {'Z', "20240301", "20240305", 3, "Opracowanie wypożyczeń z dnia  05.03.2024 (3)"},
      {'X', "20230101", "20240305", 1, "Opracowanie wypożyczeń z dnia  05.03.2024 (5)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<char>(c.letter));
    ASSERT_EQ(loans::LAXrodzaj(c.letter), 0);
    std::memcpy(o.from, c.from, 8);
    std::memcpy(o.to, c.to, 8);
    loans::LAXzer();
    CLREKRi(21);
    EXPECT_EQ(loans::LAXtysW(), 0);
    EXPECT_EQ(loans::LAXlicz[0], c.count);
    EXPECT_EQ(qeltest::screen_row(21), statstest::inPage(c.row21, 0));
  }
}

// A loans statistic over the history, start to end: the readers' sex and
// town classify the loans of the period, and the results file has its
// header, the result and subtotal lines and the totals in Windows 1250.
// Readers (structure: 1 field CZY, 2 its subfield P sex, 3 subfield M
// town): r1 M Łódź, r2 K Kraków, r3 M Łódź.
TEST_F(History, ResultsOfALoansStatistic) {
  qeltest::SavedGlobals saved{CZYeof, wsklitM, OPIstr, loans::OPIstrD[1], loans::OPInazD[1], loans::LAXczytId,
                              loans::WYNdata, loans::LAXrodz, loans::LAXele, BUFOR1, OPIdok1, loans::ALGbuf};
  CZYeof = 0;
  wsklitM = 0;
  OPIstr.count = 4;
  for (int e = 0; e < 4; ++e) OPIstr.el[e] = {};
  OPIstr.el[2].flags = OPIstr.el[3].flags = kElemSubfield;
  loans::OPIstrD[1] = OPIstr;
  auto& m = loans::OPInazD[1];
  m.count = 4;
  const char* names[4] = {"", "CZY", "P", "M"};
  for (int e = 0; e < 4; ++e) {
    m.el[e] = {};
    m.el[e].nameLen = static_cast<uint8_t>(std::strlen(names[e]));
    std::memcpy(m.el[e].name, names[e], m.el[e].nameLen);
  }
  static std::string text;
  loans::LAXczytId = [](int db, const uint8_t* id) {
    if (db != 1) return -1;
    const char* who[3][3] = {{"r1", "M", "Łódź"}, {"r2", "K", "Kraków"}, {"r3", "M", "Łódź"}};
    for (const auto& w : who) {
      const std::string raw = std::string(w[0]) + '\xFD';
      uint8_t key[32];
      loans::KLUbud(reinterpret_cast<const uint8_t*>(raw.c_str()), key, 1);
      if (std::memcmp(key, id, 32) != 0) continue;
      text = std::string("\xFD") + w[1] + '\xFD' + statstest::inPage(w[2], 0) + '\xFD';
      OPIdok1.h = {};
      OPIdok1.h.count = 3;
      const int at[3] = {0, 1, 3};
      for (int i = 0; i < 3; ++i) {
        OPIdok1.e[i].element = i + 1;
        OPIdok1.e[i].position = static_cast<uint16_t>(at[i]);
      }
      BUFOR1 = reinterpret_cast<unsigned char*>(text.data());
      return 0;
    }
    return -1;
  };
  auto& o = loans::LAXopis;
  o.n = 2;
  o.database[0] = o.database[1] = 1;
  o.element[0] = 2;
  o.classifier[0] = 2;
  o.parameter[0] = 1;
  o.element[1] = 3;
  o.classifier[1] = 8;
  o.parameter[1] = 0;
  ASSERT_EQ(loans::ALGOR(1, -2), 1);
  ASSERT_EQ(loans::LAXprz(), 0);
  ASSERT_EQ(loans::LAXrodzaj('W'), 0);
  std::memcpy(o.from, "20240101", 8);
  std::memcpy(o.to, "20240305", 8);
  loans::LAXzer();
  ASSERT_EQ(loans::LAXtysW(), 0);
  loans::WYNdata = 0;
  qeltest::ScratchDir dir;
  ASSERT_EQ(loans::PISZwynOtw("r.wyn", false), 0);
  qeltest::feed_keys("\\F0");
  ASSERT_EQ(loans::LAXwyp(), 0);
  EXPECT_TRUE(qeltest::script_used());
  loans::PISZwyn2();
  std::string data;
  ASSERT_TRUE(plat::read_file("r.wyn", data));
  auto w = [](const char* utf8) { return statstest::inPage(utf8, 3) + "\r\n"; };
  // Loans b (r2), c (r1), e (r2), d (r3): the towns numbered as met.
  EXPECT_EQ(data, w("Statystyka dotyczy okresu od 2024.01.01 do 2024.03.05 (wypożyczenia)") + w("") +
                      w("C              C              ") +
                      w("CZY            CZY            liczba    ") +
                      w("P              M              wypożyczeń") +
                      w("----------------------------------------------") +
                      w("M              ŁÓDŹ                    2") +
                      w("M                RAZEM        2") +
                      w("K              KRAKÓW                  2") +
                      w("K                RAZEM        2") +
                      w("  RAZEM        4"));
  // On the screen the letters are the program's own again.
  EXPECT_EQ(qeltest::screen_row(6), statstest::inPage("M              ŁÓDŹ                    2", 0));
}

}  // namespace

}  // namespace stathistory_test
