// JOX end to end on clocks of the loans dates' last decade: a loan's day
// is the clock's own (the century always 20, never read as 19xx), and a
// clock past 2099 is refused with "Niepoprawna data systemowa"; the
// menus' date line shows the clock's own year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loans/jox/joxe2e.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/standardset.h"
#include "support/harness.h"

namespace jox_dates_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

RunOptions at(const std::string& clock) {
  RunOptions o;
  o.env = {{"QEL_CLOCK", clock}};
  return o;
}

// Into the desk, Ż-103 on the books panel and C4 on the readers panel.
const std::string kDesk = joxe2e::kOpen + " D \\ESC Ż-103 \\ENTE \\TBL \\ESC C4 \\ENTE \\TBL ";
const std::string kEnd = " \\FC0 \\F0 \\F0";

std::string lwOf(const std::string& dump) {
  const size_t at = dump.find("  book=\"Ż 103\" ref=");
  return at == std::string::npos ? "" : dump.substr(at, dump.find('\n', at) - at);
}

// A lend with the proposed period: the loan's day number is the clock's
// day, counted by hand from 1992-01-01 (every fourth year a leap year),
// and its history key carries the clock's YYMMDD.
TEST(JoxDates, LoanDayIsTheClocksOwnUpTo2099) {
  struct Case {
    const char* clock;
    const char* day;
    const char* yymmdd;
  };
  const Case cases[] = {
      {"2089-12-31 10:00:00", "35794", "891231"},
      {"2090-01-01 10:00:00", "35795", "900101"},
      {"2091-06-30 10:00:00", "36340", "910630"},
      {"2096-02-28 10:00:00", "38044", "960228"},
      {"2099-11-30 10:00:00", "39415", "991130"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    Sandbox box;
    joxe2e::standardFixture(box);
    const RunResult r = box.run("JOX", {"bazospis"}, kDesk + "\\F8 \\ENTE \\ENTE" + kEnd, at(c.clock));
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const std::string d = loanstest::dumpJox(box.path("kat.jox"));
    EXPECT_NE(lwOf(d).find(std::string("mark=W day=") + c.day + " period=30 "), std::string::npos) << d;
    EXPECT_NE(d.find(std::string("loan=") + c.yymmdd + " return=000000 book=\"Ż 103\""), std::string::npos) << d;
    // Shown at once, the new loan is not overdue: (W), not (P).
    const RunResult shown = box.run("JOX", {"bazospis"}, kDesk, at(c.clock));
    EXPECT_NE(shown.screen_text().find("Ż 103 (W)"), std::string::npos) << shown.screen_text();
  }
}

// The desk works on today.  On a clock outside 1992-2099 it says so with
// message 275 and is not entered (a clock of 2100 would otherwise pass for
// 2000, one of 1991 for no day at all): after the message the main menu
// again, and a lend tried through the desk writes nothing.  The first and
// the last day of the range open the desk.
TEST(JoxDates, DeskRefusedOnAClockOutside1992To2099) {
  struct Case {
    const char* clock;
    bool open;
  };
  const Case cases[] = {
      {"2100-01-01 10:00:00", false},
      {"1991-12-31 23:59:00", false},
      {"1992-01-01 00:00:00", true},
      {"2099-12-31 23:59:00", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    Sandbox box;
    joxe2e::standardFixture(box);
    const std::string before = loanstest::dumpJox(box.path("kat.jox"));
    const RunResult d = box.run("JOX", {"bazospis"}, joxe2e::kOpen + " D", at(c.clock));
    if (c.open) {
      EXPECT_TRUE(d.screen_contains("WYBIERZ INDEKS")) << d.screen_text();
      EXPECT_EQ(joxe2e::trimmed(d.row(24)), "") << d.screen_text();
      continue;
    }
    EXPECT_EQ(joxe2e::trimmed(d.row(24)), "Niepoprawna data systemowa  naciśnij \"Esc\"") << d.screen_text();
    EXPECT_FALSE(d.screen_contains("WYBIERZ INDEKS")) << d.screen_text();
    const RunResult menu = box.run("JOX", {"bazospis"}, joxe2e::kOpen + " D \\ESC", at(c.clock));
    EXPECT_TRUE(menu.screen_contains("wybierz operację, którą chcesz wykonywać")) << menu.screen_text();
    EXPECT_EQ(joxe2e::trimmed(menu.row(24)), "") << menu.screen_text();
    // The keys of a lend after it reach no desk.
    box.run("JOX", {"bazospis"}, kDesk + "\\F8 \\ENTE \\ENTE", at(c.clock));
    EXPECT_EQ(loanstest::dumpJox(box.path("kat.jox")), before);
  }
}

// The main menu's date line (row 23, column 30: the date and the clock's
// hours and minutes) shows the clock's own date, its year whole: 2090-2099
// are not taken for 1990-1999, and a clock past 2099 shows its year, not
// 2000 (the operations that need today refuse it with message 275).
TEST(JoxDates, MenuDateLineIsTheClocksOwn) {
  struct Case {
    const char* clock;
    const char* line;
  };
  const Case cases[] = {
      {"1992-01-01 00:00:00", "01/01/1992 00:00"},
      {"2090-01-01 10:00:00", "01/01/2090 10:00"},
      {"2099-12-31 23:59:00", "31/12/2099 23:59"},
      {"2100-01-01 00:00:00", "01/01/2100 00:00"},
  };
  Sandbox box;
  joxe2e::standardFixture(box);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    const RunResult r = box.run("JOX", {"bazospis"}, joxe2e::kOpen, at(c.clock));
    EXPECT_TRUE(r.screen_contains("wybierz operację, którą chcesz wykonywać")) << r.screen_text();
    EXPECT_EQ(joxe2e::trimmed(r.row(23)), std::string(30, ' ') + c.line) << r.screen_text();
  }
  // The administrator's and the statistics program's menus have the same
  // line.
  box.write("laxv.hlp", "$Hstb\r\nHELP statystyki\r\n");
  for (const char* program : {"JOXADM", "LAX"}) {
    SCOPED_TRACE(program);
    const RunResult r =
        box.run(program, {"bazospis"}, std::string(program) == "LAX" ? "\\ENTE" : joxe2e::kOpen, at(cases[2].clock));
    EXPECT_TRUE(r.screen_contains("KONIEC PRACY")) << r.screen_text();
    EXPECT_EQ(joxe2e::trimmed(r.row(23)), std::string(30, ' ') + cases[2].line) << r.screen_text();
  }
}

// The reservation queue of Ż-102 across the new year: C1 reserved it on
// 1999-12-30 and C4 on 2000-01-02 (as keys 991230 follows 000102).  After
// the return C4 is not first: its lend asks ("był wcześniej przez kogoś
// innego", Enter gives it up, nothing lent); the copy's other side is C1;
// C1's lend takes it without a question and takes C1's reservation away,
// C4's staying.  On the first and the last day of the window likewise
// (a reservation of 1992-01-01 before one of 2099-12-31 on a clock of
// 2099).
TEST(JoxDates, TheReservationQueueGoesByTheDays) {
  struct Case {
    const char* clock;
    const char* first;   // C1's day
    const char* second;  // C4's day
  };
  const Case cases[] = {
      {"2024-03-05 09:07:45", "991230", "000102"},
      {"2099-12-31 10:00:00", "920101", "991231"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    Sandbox box;
    joxe2e::writeList(box, "Ksiazki r kat czyt");
    const std::string loans = std::string("lend Ż-102 C2 6 6 11600 14\n") + "reserve Ż-102 C1 6 5 " + c.first +
                              " 120000\nreserve Ż-102 C4 6 8 " + c.second + " 090000\n";
    ASSERT_EQ(qeltest::inDir(box, [&] {
                return loanstest::buildSet(loanstest::kStandardBooks, loanstest::kStandardReaders, loans);
              }),
              "");
    const auto desk = [](const char* book, const char* reader) {
      return joxe2e::kOpen + " D \\ESC " + book + " \\ENTE \\TBL \\ESC " + reader + " \\ENTE \\TBL ";
    };
    const RunOptions on = at(c.clock);
    const RunResult back = box.run("JOX", {"bazospis"}, desk("Ż-102", "C2") + "\\F7 T \\ENTE" + kEnd, on);
    ASSERT_EQ(back.exit_code, 0) << back.screen_text();
    const RunResult asked = box.run("JOX", {"bazospis"}, desk("Ż-102", "C4") + "\\F8", on);
    EXPECT_TRUE(asked.screen_contains("wcześniej przez kogoś innego")) << asked.screen_text();
    box.run("JOX", {"bazospis"}, desk("Ż-102", "C4") + "\\F8 \\ENTE" + kEnd, on);
    std::string d = loanstest::dumpJox(box.path("kat.jox"));
    EXPECT_EQ(d.find("  book=\"Ż 102\" ref="), std::string::npos) << "lent to C4\n" << d;
    // The other side of the reserved copy: the first in its queue.
    const RunResult other = box.run("JOX", {"bazospis"}, joxe2e::kOpen + " D \\ESC Ż-102 \\ENTE *", on);
    EXPECT_TRUE(other.screen_contains("Kowalska, Anna")) << other.screen_text();
    const RunResult lent = box.run("JOX", {"bazospis"}, desk("Ż-102", "C1") + "\\F8 \\ENTE \\ENTE" + kEnd, on);
    EXPECT_FALSE(lent.screen_contains("przez kogoś innego")) << lent.screen_text();
    d = loanstest::dumpJox(box.path("kat.jox"));
    EXPECT_NE(d.find("  book=\"Ż 102\" ref=5 reader=\"C1\""), std::string::npos) << d;
    EXPECT_EQ(d.find("reader=\"C1\" book=\"Ż 102\" ref=6 date="), std::string::npos) << d;
    EXPECT_NE(d.find(std::string("reader=\"C4\" book=\"Ż 102\" ref=6 date=") + c.second), std::string::npos) << d;
  }
}

}  // namespace

}  // namespace jox_dates_e2e_test
