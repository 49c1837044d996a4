// JOX end to end, the statements menu and the rankings on the loans fixture
// (books "kat", readers "czyt", kat.jox; today 2024-03-05).  The history
// holds four loans: Ż-101 to C1 on 2024-03-05 (open), Ż-102 to C2 on
// 2023-10-05 (open), C-001 to C3 on 2022-02-12 (open-ended, open), Ż-104 to
// C1 on 2024-02-22 returned on 2024-03-05; the visits are those of the
// loans, the return and C4's.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loans/lib/standardset.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/smalldisk.h"
#include "loans/jox/joxe2e.h"
#include "platform/dosfile.h"
#include "storage/btree.h"

namespace jox_stat_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

using joxe2e::clock;

void fixture(Sandbox& box) { joxe2e::standardFixture(box); }

// The statements menu: the pair opened with its password, item 4, Z.
const std::string kZes = joxe2e::kOpen + " P Z";

// The statements menu: its first item highlighted; Up from it goes round
// to the last; End then Enter takes "Koniec" back to the first menu; C and
// F10 do the same at once.
TEST(JoxStatements, MenuKeys) {
  Sandbox box;
  fixture(box);
  RunResult m = box.run("JOX", {"bazospis"}, kZes, clock());
  EXPECT_EQ(m.row(3), std::string(24, ' ') + "Zestawienia, statystyka, ...") << m.screen_text();
  EXPECT_NE(m.attr(6, 7), m.attr(8, 7)) << "item 0 highlighted";
  RunResult up = box.run("JOX", {"bazospis"}, kZes + " \\STG", clock());
  EXPECT_NE(up.attr(20, 7), up.attr(18, 7)) << "the last item highlighted";
  EXPECT_EQ(up.attr(6, 7), up.attr(8, 7));
  for (const std::string& keys : {std::string(" \\END \\ENTE"), std::string(" C"), std::string(" \\F0")}) {
    RunResult r = box.run("JOX", {"bazospis"}, kZes + keys, clock());
    EXPECT_TRUE(r.screen_contains("Przeglądanie, monity, statystyka, ...")) << keys << "\n" << r.screen_text();
  }
}

// The typed period 2022-01-01 .. 2024-03-05 (every loan of the history).
const std::string kWide = " 4 2022 01 01 2024 03 05 \\ENTE";

// The current loans: three loans of three readers; under a reader
// condition (Nowak) one and one.
TEST(JoxStatements, CurrentLoansStatement) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kZes + " Z", clock());
  EXPECT_EQ(r.row(1), std::string(29, ' ') + "ZESTAWIENIE  WYPOŻYCZEŃ") << r.screen_text();
  EXPECT_EQ(r.row(6).substr(20), "║ Wypożyczonych ogółem:      3          ║");
  EXPECT_EQ(r.row(9).substr(20), "║     wypożyczeń:            3          ║");
  EXPECT_EQ(r.row(11).substr(20), "║     czytelników:           3          ║");
  EXPECT_TRUE(r.screen_contains("ZEST.WYPOŻYCZONYCH"));
  // The selection form first: reader field 100, subfield n, "Nowak".
  std::string form = " O" ;
  for (int i = 0; i < 12; ++i) form += " \\TBL";
  form += " 1 0 0 \\TBL n \\TBL N o w a k \\TBL \\ENTE";
  RunResult c = box.run("JOX", {"bazospis"}, joxe2e::kOpen + " P" + form + " Z Z", clock());
  EXPECT_EQ(c.row(6).substr(20), "║ Wypożyczonych ogółem:      3          ║") << c.screen_text();
  EXPECT_EQ(c.row(9).substr(20), "║     wypożyczeń:            1          ║");
  EXPECT_EQ(c.row(11).substr(20), "║     czytelników:           1          ║");
}

// A loan of 1999 still out (Ż-104 lent to C4 on 1999-12-20, day 2910) is
// a current loan like the others: four loans of four readers, all of them
// meeting the default conditions, whose window begins in 1992.
TEST(JoxStatements, ALoanOf1999IsCountedAmongTheCurrentLoans) {
  Sandbox box;
  joxe2e::writeList(box, "Ksiazki r kat czyt");
  ASSERT_EQ(qeltest::inDir(box,
                           [] {
                             return loanstest::buildStandardSet(loanstest::kStandardBooks,
                                                                "lend Ż-104 C4 8 8 2910 14\n");
                           }),
            "");
  RunResult r = box.run("JOX", {"bazospis"}, kZes + " Z", clock());
  EXPECT_EQ(r.row(6).substr(20), "║ Wypożyczonych ogółem:      4          ║") << r.screen_text();
  EXPECT_EQ(r.row(9).substr(20), "║     wypożyczeń:            4          ║");
  EXPECT_EQ(r.row(11).substr(20), "║     czytelników:           4          ║");
}

// Every visit is dated by the day it was made (today): C1, C2, C3 lending
// and C4's visit; the letters of the identifiers make the group C.
TEST(JoxStatements, VisitsWithTheirGroups) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kZes + " L 1", clock());
  EXPECT_EQ(r.row(0), "") << r.screen_text();
  EXPECT_EQ(r.row(1), std::string(31, ' ') + "LICZENIE  ODWIEDZIN");
  EXPECT_EQ(r.row(5).substr(20), "║ Od: 01.01.2024      do: 05.03.2024    ║");
  EXPECT_EQ(r.row(7).substr(20), "║ Do dnia:                05.03.2024    ║");
  EXPECT_EQ(r.row(8).substr(20), "║ Liczba odwiedzin:             4       ║");
  EXPECT_EQ(r.row(14), "w tym:");
  EXPECT_EQ(r.row(15), "C            4");
  // A period before every visit: nothing counted, no groups.
  RunResult none = box.run("JOX", {"bazospis"}, kZes + " L 4 2023 01 01 2023 12 31 \\ENTE", clock());
  EXPECT_EQ(none.row(8).substr(20), "║ Liczba odwiedzin:             0       ║") << none.screen_text();
  EXPECT_EQ(none.row(14), "");
}

// The standard fixture with a loan and a visit of 1999 besides: Ż-104 lent
// to C4 on 1999-12-20 and returned on 2000-01-10, C4's visit on
// 1999-12-31, their keys written beside the others (each identifier taken
// from an entry that holds it).  As texts these keys come after every key
// of 2000-2024.
void centuryFixture(Sandbox& box) {
  fixture(box);
  const std::string e = qeltest::inDir(box, [] {
    int32_t h = 0;
    if (OPENX("kat.jox", 'W', &h) != 0) return std::string("open");
    // The visits are all of today: C4's, the last reader, is the last key.
    uint8_t so[38] = {}, last[38] = {};
    int32_t ref = 0;
    while (GETKEY(h, "so", so, &ref, 'N', nullptr, 0, nullptr) == 0) std::memcpy(last, so, sizeof so);
    // The only closed loan is Ż-104's.
    uint8_t st[77] = {}, closed[77] = {};
    ref = 0;
    while (GETKEY(h, "st", st, &ref, 'N', nullptr, 0, nullptr) == 0)
      if (std::memcmp(st + 6, "000000", 6) != 0) std::memcpy(closed, st, sizeof st);
    std::memcpy(closed, "991220000110", 12);
    std::memcpy(closed + 44, last + 6, 32);
    std::memcpy(last, "991231", 6);
    const bool added = ADDKEY(h, "st", closed, 8, nullptr) == 0 && ADDKEY(h, "so", last, 1, nullptr) == 0;
    return CLOSEX(h) == 0 && added ? std::string() : std::string("write");
  });
  ASSERT_EQ(e, "");
}

// The counts of a period of the 2000s take its days only: the visit and
// the reader of 1999 are not counted in 2000-01-01 .. today; the loan of
// 1999 returned in January 2000 is a return of that month.
TEST(JoxStatements, PeriodsOfTheCenturyTakeTheirOwnDays) {
  const std::string since2000 = " 4 2000 01 01 2024 03 05 \\ENTE";
  struct Case {
    const char* name;
    std::string keys;
    int row;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"visits", " L" + since2000, 8, "║ Liczba odwiedzin:             4       ║"},
      {"readers", " W" + since2000, 9, "║ Liczba czytelników:           3       ║"},
      {"returns of January 2000", " O Z 4 2000 01 01 2000 01 31 \\ENTE", 17, "Zwrócono:      10.01.2000"},
      // A period beginning in 1999 takes the visit of 1999-12-31 too.
      {"visits since 1999", " L 4 1999 01 01 2024 03 05 \\ENTE", 8, "║ Liczba odwiedzin:             5       ║"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    centuryFixture(box);
    const RunResult r = box.run("JOX", {"bazospis"}, kZes + c.keys, clock());
    const std::string row = r.row(c.row);
    EXPECT_EQ(row.substr(row.size() > 20 && c.row < 10 ? 20 : 0), c.shown) << r.screen_text();
  }
}

// C1 borrowed twice in 2024 and counts once; over the whole history three
// readers; V with the text C2 only C2.  jox.sor is gone afterwards.
TEST(JoxStatements, ReadersOfAPeriod) {
  struct Case {
    const char* name;
    std::string keys;
    const char* count;
  };
  const std::vector<Case> cases = {
      {"this year", " W 1", "1"},
      {"the whole history", " W" + kWide, "3"},
      {"filtered by C2", " V" + kWide + " C 2 \\ENTE", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    fixture(box);
    RunResult r = box.run("JOX", {"bazospis"}, kZes + c.keys, clock());
    EXPECT_EQ(r.row(1), std::string(31, ' ') + "LICZENIE CZYTELNIKÓW") << r.screen_text();
    EXPECT_EQ(r.row(9).substr(20), "║ Liczba czytelników:           " + std::string(c.count) + "       ║");
    // The key after the count: the work file is removed.
    box.run("JOX", {"bazospis"}, kZes + c.keys + " \\ESC", clock());
    EXPECT_FALSE(box.exists("jox.sor"));
  }
}

// A jox.sor already there (another count's, perhaps of a live program):
// the count is refused with 0530 and that file is left as it was.
TEST(JoxStatements, ReadersCountLeavesAnotherWorkFileAlone) {
  Sandbox box;
  fixture(box);
  box.write("jox.sor", "other");
  RunResult r = box.run("JOX", {"bazospis"}, kZes + " W", clock());
  EXPECT_EQ(r.row(24).find("Nie można założyć zbioru roboczego"), 0u) << r.screen_text();
  box.run("JOX", {"bazospis"}, kZes + " W \\ESC", clock());
  EXPECT_EQ(box.read("jox.sor"), "other");
}

// The returns of 2024: the loan of 2024-02-22 returned today, the open
// loans never; the loans from 2022 start with the open-ended one.
TEST(JoxStatements, LoansOrReturnsOfAPeriod) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kZes + " O Z 1", clock());
  EXPECT_EQ(r.row(2), " Zwroty:      01.01.2024 - 05.03.2024") << r.screen_text();
  EXPECT_EQ(r.row(10), "Opracowanie wypożyczeń z dnia  22.02.2024 (1)");
  EXPECT_EQ(r.row(13), "C1                                      Ż 104");
  EXPECT_EQ(r.row(15), "Wypożyczono:   22.02.2024");
  EXPECT_EQ(r.row(17), "Zwrócono:      05.03.2024");
  // Under restricted access the reader shows as stars.
  RunResult masked = box.run("JOX", {"bazospis"}, "\\ENTE \\ENTE \\ENTE P Z O Z 1", clock());
  EXPECT_EQ(masked.row(13), "**                                      Ż 104") << masked.screen_text();
  // After it the list ends: no second loan is shown.
  RunResult end = box.run("JOX", {"bazospis"}, kZes + " O Z 1 \\ENTE", clock());
  EXPECT_TRUE(end.screen_contains("Zestawienia, statystyka, ...")) << end.screen_text();
  RunResult w = box.run("JOX", {"bazospis"}, kZes + " O W" + kWide, clock());
  EXPECT_EQ(w.row(2), "Wypożyczenia: 01.01.2022 - 05.03.2024") << w.screen_text();
  EXPECT_EQ(w.row(13), "C3                                      C 001");
  EXPECT_EQ(w.row(15), "Wypożyczono:   12.02.2022");
  EXPECT_EQ(w.row(17), "Nie zwrócono");
}

// A loans statistic by the readers' status over the whole history: C3
// (status 1) once, C1 twice and C2 (status 0) three times, total 4; the
// results file in CR LF lines.
TEST(JoxStatements, LoansStatisticByReaderStatus) {
  Sandbox box;
  fixture(box);
  const std::string row = " C 100 \\ENTE s \\ENTE 8 \\ENTE 0 \\ENTE";
  RunResult r = box.run("JOX", {"bazospis"}, kZes + " S W" + kWide + " N" + row + " \\ENTE N T wyn1 \\ENTE", clock());
  EXPECT_EQ(r.row(0), "Statystyka dotyczy okresu od 2022.01.01 do 2024.03.05 (wypożyczenia)") << r.screen_text();
  EXPECT_EQ(r.row(4), "s              wypożyczeń");
  EXPECT_EQ(r.row(6), "1                       1");
  EXPECT_EQ(r.row(7), "0                       3");
  EXPECT_EQ(r.row(8), "  RAZEM        4");
  const std::string wyn = box.read("wyn1.wyn");
  EXPECT_NE(wyn.find("1                       1\r\n0                       3\r\n  RAZEM        4\r\n"), std::string::npos)
      << wyn;
  // The returns statistic (Z) of 2024: only the loan returned today.
  RunResult z = box.run("JOX", {"bazospis"}, kZes + " S Z 1 N" + row + " \\ENTE N T wyn2 \\ENTE", clock());
  EXPECT_EQ(z.row(6), "0                       1") << z.screen_text();
  EXPECT_EQ(z.row(7), "  RAZEM        1");
}

// The statistics' first question: Enter gives up, back to the menu.
TEST(JoxStatements, StatisticGivenUp) {
  Sandbox box;
  fixture(box);
  RunResult q = box.run("JOX", {"bazospis"}, kZes + " S", clock());
  EXPECT_EQ(q.row(0), "Stat. wypoż. (W, Z, V, X lub Y - patrz help), książek (K) czy czytelników (C)")
      << q.screen_text();
  EXPECT_NE(q.attr(0, 14), q.attr(0, 13)) << "W marked";
  EXPECT_NE(q.attr(0, 75), q.attr(0, 74)) << "C marked";
  RunResult r = box.run("JOX", {"bazospis"}, kZes + " S \\ENTE", clock());
  EXPECT_TRUE(r.screen_contains("Zestawienia, statystyka, ...")) << r.screen_text();
  // A period outside the desk's window 1992-01-01 .. today is refused
  // (0295) and asked again: one beginning in 1991, or ending tomorrow.
  for (const char* period : {" 4 1991 12 31 2024 03 05", " 4 2024 01 01 2024 03 06"}) {
    RunResult bad = box.run("JOX", {"bazospis"}, kZes + " S W" + period + " \\ENTE", clock());
    EXPECT_EQ(bad.row(24).find("Niepoprawne dane"), 0u) << period << "\n" << bad.screen_text();
  }
  // One beginning in the 1990s is taken, the window's first day named.
  RunResult asked = box.run("JOX", {"bazospis"}, kZes + " S W 4", clock());
  EXPECT_TRUE(asked.screen_contains("Dopuszczalne daty: 1992.01.01 - dziś")) << asked.screen_text();
  RunResult good = box.run("JOX", {"bazospis"}, kZes + " S W 4 1992 01 01 2024 03 05 \\ENTE", clock());
  EXPECT_NE(good.row(24).find("Niepoprawne dane"), 0u) << good.screen_text();
}

// Statistics of a database by the status of its documents: the books
// (statuses 0, 0, 0, 0, 1) and the readers (0, 0, 1, 0), counting
// documents; the question of what to count marks its two letters.
TEST(JoxStatements, StatisticsOfTheDatabases) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<std::string> rows;  // from row 0
  };
  const std::string row = " s \\ENTE 8 \\ENTE 0 \\ENTE \\ENTE N T";
  const std::vector<Case> cases = {
      {"books", " K N 852 \\ENTE" + row,
       {"Statystyka dla bazy książek", "", "K", "852            liczba", "s", "-------------------------------",
        "0                       4", "1                       1", "  RAZEM        5"}},
      {"readers", " C N 100 \\ENTE" + row,
       {"Statystyka dla bazy czytelników", "", "C", "100            liczba", "s", "-------------------------------",
        "0                       3", "1                       1", "  RAZEM        4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    fixture(box);
    RunResult q = box.run("JOX", {"bazospis"}, kZes + " S" + c.keys, clock());
    EXPECT_EQ(q.row(10), "Liczyć dokumenty (D) czy wystąpienia podpola (P)") << q.screen_text();
    EXPECT_NE(q.attr(10, 18), q.attr(10, 17)) << "D marked";
    EXPECT_NE(q.attr(10, 46), q.attr(10, 45)) << "P marked";
    EXPECT_EQ(q.attr(10, 17), q.attr(10, 16));
    RunResult r = box.run("JOX", {"bazospis"}, kZes + " S" + c.keys + " D wyn \\ENTE", clock());
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(r.row(static_cast<int>(i)), c.rows[i]) << r.screen_text();
    EXPECT_TRUE(box.exists("wyn.wyn"));
  }
}

// List option I letter C: the statistic's results go to "tmp.wyn" without
// a name asked, the browser showing them.
TEST(JoxStatements, OptionILetterCWritesTmpWynUnasked) {
  Sandbox box;
  fixture(box);
  joxe2e::writeList(box, "Ksiazki {I=C} r kat czyt");
  const std::string keys = kZes + " S K N 852 \\ENTE s \\ENTE 8 \\ENTE 0 \\ENTE \\ENTE N T D";
  const RunResult r = box.run("JOX", {"bazospis"}, keys, clock());
  EXPECT_EQ(r.row(0), "Statystyka dla bazy książek") << r.screen_text();
  ASSERT_TRUE(box.exists("tmp.wyn"));
  EXPECT_NE(box.read("tmp.wyn").find("RAZEM        5"), std::string::npos) << box.read("tmp.wyn");
}

// ---- rankings

const std::string kRank = joxe2e::kOpen + " P P";

// The readers of 2024: C1 (document 5) lent twice, the others never.
// Books over the whole history: one loan each for 9, 8, 6, 5 (equal counts
// go the higher number first), none for 7.
TEST(JoxRanking, ReadersAndBooksGiveTheirFiles) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kRank + " Y 1", clock());
  // The most lent reader's document in the panel, its count below.
  EXPECT_TRUE(r.screen_contains("Kowalska, Anna")) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("Faza"));
  EXPECT_EQ(r.row(24), "Czytelnik wypożyczał         2 razy");
  EXPECT_EQ(box.read("jox0.zaz"), qelfix::mz("\r\nBaza czytelników: dokumenty z licznikiem zero\r\n6, 7, 8, "));
  EXPECT_EQ(box.read("jox2.zaz"), "5, ");
  EXPECT_TRUE(box.exists("JOX0.SOR")) << "the index file under the engine's name";
  EXPECT_FALSE(box.exists("jox.rob"));

  RunResult b = box.run("JOX", {"bazospis"}, kRank + " V" + kWide, clock());
  EXPECT_TRUE(b.screen_contains("Encyklopedia")) << b.screen_text();
  EXPECT_EQ(b.row(24), "Książka była wypożyczana     1 razy");
  // One step down: the next book of the same count, the lower number (8).
  RunResult next = box.run("JOX", {"bazospis"}, kRank + " V T \\F5", clock());
  EXPECT_TRUE(next.screen_contains("Ferdydurke")) << next.screen_text();
  EXPECT_EQ(box.read("jox1.zaz"), qelfix::mz("\r\nBaza książek:     dokumenty z licznikiem zero\r\n7, "));
  EXPECT_EQ(box.read("jox2.zaz"), "9, 8, 6, 5, ");
}

// C ends the browse back in the browsing menu; X leaves the browsing
// menus for the main menu.
TEST(JoxRanking, BrowserEndsAndLeaves) {
  Sandbox box;
  fixture(box);
  RunResult c = box.run("JOX", {"bazospis"}, kRank + " Y 1 C", clock());
  EXPECT_EQ(c.row(2), std::string(25, ' ') + "Przeglądanie, eksport, ...") << c.screen_text();
  RunResult x = box.run("JOX", {"bazospis"}, kRank + " Y T X", clock());
  EXPECT_TRUE(x.screen_contains("Udostępnianie")) << x.screen_text();
}

// Answering T browses the earlier sorted file without counting: no period
// asked, jox2.zaz written again from it; moving below the last gives
// "Koniec"; N counts again.
TEST(JoxRanking, ReuseOfTheEarlierRun) {
  Sandbox box;
  fixture(box);
  box.run("JOX", {"bazospis"}, kRank + " V" + kWide + " C", clock());
  box.write("jox2.zaz", "");
  RunResult r = box.run("JOX", {"bazospis"}, kRank + " V", clock());
  EXPECT_EQ(r.row(1), "Czy korzystać z poprzednio założonego zbioru [T/N]") << r.screen_text();
  RunResult t = box.run("JOX", {"bazospis"}, kRank + " V T", clock());
  EXPECT_FALSE(t.screen_contains("Faza 1")) << t.screen_text();
  EXPECT_EQ(t.row(24), "Książka była wypożyczana     1 razy");
  EXPECT_EQ(box.read("jox2.zaz"), "9, 8, 6, 5, ");
  RunResult end = box.run("JOX", {"bazospis"}, kRank + " V T \\F8 \\F5", clock());
  EXPECT_EQ(end.row(24).find("Koniec"), 0u) << end.screen_text();
  RunResult again = box.run("JOX", {"bazospis"}, kRank + " V N 1", clock());
  EXPECT_TRUE(again.screen_contains("Ferdydurke")) << again.screen_text();
  EXPECT_EQ(box.read("jox2.zaz"), "8, 5, ");
}

// The browser's searches over the books ranking of the whole history (9,
// 8, 6, 5 with one loan each): by identifier, typed as the document holds
// it; by a count, the first document of that count from the lowest
// number; an unknown identifier shows 0125 and the highest again.  With
// the books or the readers converted by NUX to Windows 1250 (the pair's
// code pages then differ), the identifier typed is looked for in the
// books' code page all the same.
TEST(JoxRanking, BrowserSearches) {
  struct Case {
    const char* name;
    std::string keys;
    const char* shown;
    const char* message;  // row 24 begins with it ("" the count line)
    const char* converted = nullptr;  // the database NUX converts first
  };
  const std::vector<Case> cases = {
      {"identifier", " / I Ż - 1 0 2 \\ENTE", "Lalka", ""},
      {"count 1", " / L 1 \\ENTE", "Przedwiośnie", ""},
      {"unknown identifier", " / I X 9 \\ENTE", "Encyklopedia", "Brak takiego identyfikatora"},
      {"identifier, the books converted", " / I Ż - 1 0 2 \\ENTE", "Lalka", "", "kat"},
      {"identifier, the readers converted", " / I Ż - 1 0 2 \\ENTE", "Lalka", "", "czyt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    fixture(box);
    if (c.converted) {
      const RunResult conv = joxe2e::convertTo1250(box, c.converted);
      ASSERT_EQ(conv.exit_code, 0) << conv.screen_text();
    }
    RunResult r = box.run("JOX", {"bazospis"}, kRank + " V" + kWide + c.keys, clock());
    EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text();
    if (*c.message) EXPECT_EQ(r.row(24).find(c.message), 0u);
    else EXPECT_EQ(r.row(24), "Książka była wypożyczana     1 razy");
  }
}

// The readers' ranking searched by a card with a Polish letter (C2's card
// "Ł2", Nowak, one loan): typed while the books' code page is in force,
// it is looked for among the readers' cards in the readers' code page,
// whichever of the pair NUX converted to Windows 1250 (not found, 0125
// and the most lent reader, Kowalska, again).
TEST(JoxRanking, AReadersCardSearchedInTheReadersCodePage) {
  const auto polish = [](std::string s) {
    for (size_t at = s.find("C2"); at != std::string::npos; at = s.find("C2", at)) s.replace(at, 2, "Ł2");
    return s;
  };
  for (const char* converted : {"", "kat", "czyt"}) {
    SCOPED_TRACE(std::string("converted: ") + converted);
    Sandbox box;
    joxe2e::writeList(box, "Ksiazki r kat czyt");
    ASSERT_EQ(qeltest::inDir(box,
                             [&] {
                               return loanstest::buildSet(loanstest::kStandardBooks, polish(loanstest::kStandardReaders),
                                                          polish(loanstest::kStandardLoans));
                             }),
              "");
    if (*converted) {
      const RunResult conv = joxe2e::convertTo1250(box, converted);
      ASSERT_EQ(conv.exit_code, 0) << conv.screen_text();
    }
    const RunResult r = box.run("JOX", {"bazospis"}, kRank + " Y" + kWide + " / I Ł 2 \\ENTE", clock());
    EXPECT_TRUE(r.screen_contains("Nowak, Jan")) << r.screen_text();
    EXPECT_EQ(r.row(24), "Czytelnik wypożyczał         1 razy") << r.screen_text();
  }
}

// The browser's search asks by what it searches: its row says that Enter
// gives the search up, and Enter leaves the browser at the book it showed.
TEST(JoxRanking, TheSearchQuestionSaysEnterGivesUp) {
  // Each run in a sandbox of its own: a run whose keys run out leaves its
  // sorted file, which the next would offer.
  auto run = [](const std::string& keys) {
    Sandbox box;
    fixture(box);
    return box.run("JOX", {"bazospis"}, keys, clock());
  };
  const std::string toQuestion = kRank + " V" + kWide + " /";
  RunResult asked = run(toQuestion);
  EXPECT_EQ(asked.row(21), "Szukać wg identyfikatora (I) czy liczby wypożyczeń (L), Enter = rezygnacja")
      << asked.screen_text();
  RunResult enter = run(toQuestion + " \\ENTE");
  EXPECT_FALSE(enter.screen_contains("Szukać wg")) << enter.screen_text();
  EXPECT_FALSE(enter.screen_contains("Podaj")) << enter.screen_text();
  EXPECT_TRUE(enter.screen_contains("Encyklopedia")) << enter.screen_text();
  EXPECT_EQ(enter.row(24), "Książka była wypożyczana     1 razy") << enter.screen_text();
}

// A ranking given up at the period leaves no sorted file behind: the next
// one does not offer an empty file to browse.
TEST(JoxRanking, GivenUpLeavesNoSortedFile) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kRank + " Y \\ENTE", clock());
  EXPECT_TRUE(r.screen_contains("Przeglądanie, eksport, ...")) << r.screen_text();
  EXPECT_FALSE(box.exists("JOX0.SOR"));
  RunResult again = box.run("JOX", {"bazospis"}, kRank + " Y", clock());
  EXPECT_FALSE(again.screen_contains("Czy korzystać")) << again.screen_text();
  EXPECT_TRUE(again.screen_contains("Dla jakiego okresu (naciśnij właściwą cyfrę):"));
}

// Started with W (filter mode 2) the books ranking asks the full-browse
// question: W counts the books with and without loans; with Z the readers
// always get the counting.  Nothing is sorted, nothing left behind.
TEST(JoxRanking, CountingVariant) {
  Sandbox box;
  fixture(box);
  RunResult b = box.run("JOX", {"bazospis"}, kRank + " W" + kWide + " * \\ENTE \\ENTE W", clock());
  EXPECT_EQ(b.row(5), "Pełny przegląd (P) czy liczba wypożyczeń (W)") << b.screen_text();
  EXPECT_EQ(b.row(6), "Faza 1: zakładanie zbioru roboczego");
  EXPECT_EQ(b.row(8), "Faza 2: opracowanie wypożyczeń - wykonane");
  EXPECT_EQ(b.row(9), "") << "no highest count in the counting";
  EXPECT_EQ(b.row(11), "Faza 3: policzenie czytelników / książek" + std::string(11, ' ') + "(100,0%)");
  EXPECT_EQ(b.row(14), "Wypożyczenia        4");
  EXPECT_EQ(b.row(15), "Brak wypożyczeń:    1");
  RunResult r = box.run("JOX", {"bazospis"}, kRank + " Z 1 \\ENTE", clock());
  EXPECT_EQ(r.row(14), "Wypożyczenia        1") << r.screen_text();
  EXPECT_EQ(r.row(15), "Brak wypożyczeń:    3");
  box.run("JOX", {"bazospis"}, kRank + " Z 1 \\ENTE \\ENTE", clock());
  EXPECT_FALSE(box.exists("JOX0.SOR"));
  EXPECT_FALSE(box.exists("JOX1.SOR"));
  EXPECT_FALSE(box.exists("jox.rob"));
  // P with the text C: the full ranking of the books whose identifier
  // begins with C only.
  RunResult p = box.run("JOX", {"bazospis"}, kRank + " W" + kWide + " * \\ENTE C \\ENTE P", clock());
  EXPECT_EQ(p.row(24), "Książka była wypożyczana     1 razy") << p.screen_text();
  EXPECT_EQ(box.read("jox2.zaz"), "9, ");
}

// The identifier filter of the books: the text is coded as identifiers
// are, so Ż-10 (its dash coded as the identifiers' dashes) keeps the Ż
// books; with a subfield of the copy's field (status s) only the copies of
// status 1; "*" before the text finds it anywhere in the subfield; an
// unknown subfield is refused (0135) and every loan counts.
TEST(JoxRanking, IdentifierFilterOfTheBooks) {
  struct Case {
    const char* name;
    std::string keys;  // after the period
    const char* list;  // jox2.zaz
  };
  const std::vector<Case> cases = {
      {"identifier Ż-10", " * \\ENTE Ż - 1 0 \\ENTE P", "8, 6, 5, "},
      {"identifier ż-10 in lower case", " * \\ENTE ż - 1 0 \\ENTE P", "8, 6, 5, "},
      {"status 1", " s \\ENTE 1 \\ENTE P", "9, "},
      {"status 0 anywhere", " s \\ENTE * 0 \\ENTE P", "8, 6, 5, "},
      {"unknown subfield", " q \\ENTE \\ESC", "9, 8, 6, 5, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    fixture(box);
    RunResult r = box.run("JOX", {"bazospis"}, kRank + " W" + kWide + c.keys, clock());
    EXPECT_EQ(r.row(24), "Książka była wypożyczana     1 razy") << r.screen_text();
    EXPECT_EQ(box.read("jox2.zaz"), c.list);
  }
}

// A ranking run by a live program in this directory holds jox.rob locked:
// a second one is refused with 0750 and the file stays; a jox.rob left by
// a program that ended is taken over.
TEST(JoxRanking, LiveRunIsRefusedStaleFileTakenOver) {
  Sandbox box;
  fixture(box);
  box.write("jox.rob", "left");
  RunResult stale = box.run("JOX", {"bazospis"}, kRank + " Y 1", clock());
  EXPECT_EQ(stale.row(24), "Czytelnik wypożyczał         2 razy") << stale.screen_text();
  EXPECT_FALSE(box.exists("jox.rob"));

  box.write("jox.rob", "live");
  const int h = plat::open(box.path("jox.rob"), O_RDWR, 0);
  ASSERT_GE(h, 0);
  ASSERT_EQ(plat::lock(h, 0, 0, true, false), 0);
  RunResult live = box.run("JOX", {"bazospis"}, kRank + " Y N 1", clock());
  EXPECT_EQ(live.row(24).find("Zbiory robocze są używane przez inny program"), 0u) << live.screen_text();
  EXPECT_EQ(box.read("jox.rob"), "live");
  plat::close_settled(h);
}

// The ranking's counter file on a disk that takes no write (read-only):
// not made, and said with the system's reason and its name; the ranking is
// not done (no lists), the browsing menu again after Esc, and the run left
// with F10 does not end with 0.
TEST(JoxRanking, ACounterFileTheDiskRefusedIsSaid) {
  {
    Sandbox probe;
    qeltest::SmallDisk disk(probe.dir(), 1 << 20);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
  }
  for (const bool toTheEnd : {false, true}) {
    SCOPED_TRACE(toTheEnd ? "to the end" : "at the message");
    Sandbox box;
    qeltest::SmallDisk disk(box.dir(), 4 << 20);
    ASSERT_TRUE(disk.ok()) << disk.why();
    ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
    ASSERT_TRUE(disk.readOnly(true));
    const RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE P P Y N 1" + std::string(toTheEnd ? " \\ESC X \\F0 \\F0" : ""), clock());
    disk.readOnly(false);
    if (toTheEnd) {
      EXPECT_NE(r.exit_code, 0) << r.screen_text();
      EXPECT_NE(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
    } else {
      EXPECT_TRUE(r.screen_contains("Nie można założyć zbioru roboczego: dysk tylko do odczytu jox.rob")) << r.screen_text();
    }
    EXPECT_FALSE(box.exists("jox.rob"));
    EXPECT_FALSE(box.exists("jox0.zaz"));
  }
}

}  // namespace

}  // namespace jox_stat_e2e_test
