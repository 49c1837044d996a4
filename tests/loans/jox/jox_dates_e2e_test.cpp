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

}  // namespace

}  // namespace jox_dates_e2e_test
