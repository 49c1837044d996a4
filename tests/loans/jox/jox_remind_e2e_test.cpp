// JOX end to end, reminders and notices (item 4, W) and the receipt
// printing loop (main-menu item 7) on the loans fixture (books "kat",
// readers "czyt", kat.jox; today 2024-03-05).  The books' titles and the
// readers' names are their short descriptions here, and "Lalka" has a
// second copy, so that a reminder shows only the lent copy.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/BAZAD.h"

#include "loans/lib/JOXREW.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/standardset.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "loans/jox/joxe2e.h"
#include "loans/lib/statstext.h"

namespace jox_remind_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

using joxe2e::clock;

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// readerIdShort: the reader's identifier is part of its short description;
// longTitle: "Lalka" gets a word longer than a line of 20.
void fixture(Sandbox& box, const std::string& options = "", bool readerIdShort = false, bool longTitle = false,
             const std::string& moreLoans = "") {
  joxe2e::writeList(box, "Ksiazki r kat czyt" + options);
  std::string books = replaced(loanstest::kStandardBooks, "field 245 index TY\nsub a\n",
                               "field 245 index TY\nsub a loans 08\n");
  books = replaced(books, "sub h index ID loans 04", "sub h index ID loans 0C");
  if (longTitle) books = replaced(books, "245 $a Lalka\n", "245 $a Lalka Konstytucjonalistycznie\n");
  books = replaced(books, "852 $h Ż-102 $s 0\n", "852 $h Ż-102 $s 0\n852 $h Ż-105 $s 0\n");
  std::string readers = replaced(loanstest::kStandardReaders, "sub n index NA\n", "sub n index NA loans 08\n");
  if (readerIdShort) readers = replaced(readers, "sub a index ID loans 04", "sub a index ID loans 0C");
  ASSERT_EQ(qeltest::inDir(box, [&] { return loanstest::buildSet(books, readers, std::string(loanstest::kStandardLoans) + moreLoans); }),
            "");
}

// Into the reminders: the pair opened with its password, item 4, W.
const std::string kReminders = joxe2e::kOpen + " P W";
// The parameter dialog: the standard reminder, width 50, no extra text.
const std::string kStandard = " S \\ENTE \\ENTE";

// A text in Windows 1250, the output code page.
std::string w(const std::string& utf8) { return statstest::inPage(utf8, 3); }

std::string padded(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

struct Loan {
  const char* reader;     // the reader's name
  const char* id;         // the book identifier as printed: the copy's text without its status mark
  const char* title;      // the book's title
  const char* copy;       // the lent copy's identifier text
  const char* lent;       // loan day
  const char* due;        // due day
};
const Loan kC1 = {"Kowalska, Anna", "Ż-101", "Przedwiośnie", "Ż-101(P)", "2024.03.05", "2024.04.04"};
const Loan kC2 = {"Nowak, Jan", "Ż-102", "Lalka", "Ż-102", "2023.10.05", "2023.10.19"};
const Loan kC3 = {"Wiśniewski, Piotr", "C-001", "Encyklopedia", "C-001", "2022.02.12", "bezterminowo"};

std::string readerPart(const Loan& l) { return w("\nWypożyczający:\n\t" + std::string(l.reader) + " "); }
std::string loanPart(const Loan& l, int number = 1, const std::string& earlier = "") {
  std::string s = "\nMonit nr  " + std::to_string(number);
  if (!earlier.empty()) s += "\nDaty poprzednich monitów:   " + earlier;
  s += "\nIdentyfikator książki: ";
  return w(s) + padded(w(l.id), 32) + w("\nData wypożyczenia: " + std::string(l.lent) + "\nTermin zwrotu:     " + l.due +
                  "\nWypożyczono:\n\t" + l.title + " \n\t" + l.copy + " ");
}
const std::string kPage = "\f\n";
std::string single(const Loan& l) { return readerPart(l) + loanPart(l) + kPage; }
std::string opening(const Loan& l) { return "\n\n" + std::string(40, '-') + "\n" + readerPart(l); }

// monity.txt without its date header (26 bytes: four LF, the date and
// time, two LF).
std::string body(const Sandbox& box) {
  const std::string all = box.read("monity.txt");
  EXPECT_EQ(all.substr(0, 16), "\n\n\n\n2024.03.05  ") << all;
  return all.size() >= 26 ? all.substr(26) : all;
}

std::string dump(const Sandbox& box) {
  return qeltest::inDir(box, [] { return loanstest::dumpJox("kat.jox"); });
}

// The reminder data of the loan of book in a dump ("reminders=n latest=d
// before=d third=d"), lw and pw.
std::string counts(const std::string& d, const std::string& book) {
  std::string out;
  for (size_t at = d.find("book=\"" + book + "\""); at != std::string::npos;
       at = d.find("book=\"" + book + "\"", at + 1)) {
    const size_t r = d.find("reminders=", at);
    const size_t e = d.find(" comment", r);
    if (r == std::string::npos || e == std::string::npos) break;
    if (d.rfind("\n", at) > d.find("lr key")) break;  // only lw and pw
    out += d.substr(r, e - r) + ";";
  }
  return out;
}

TEST(JoxRemind, RunsGiveTheirGoldenFiles) {
  const struct {
    const char* what;
    std::string keys;  // after item W
    std::string golden;
    std::string countsC2;  // the overdue loan's reminder data afterwards
  } cases[] = {
      {"notices by books: every loan, none counted", " Z K" + kStandard, single(kC3) + single(kC1) + single(kC2),
       "reminders=0 latest=0 before=0 third=0;reminders=0 latest=0 before=0 third=0;"},
      {"notices by readers", " Z C" + kStandard, single(kC1) + single(kC2) + single(kC3),
       "reminders=0 latest=0 before=0 third=0;reminders=0 latest=0 before=0 third=0;"},
      {"reminders by books: the overdue loan alone, counted", " T K" + kStandard, single(kC2),
       "reminders=1 latest=152 before=0 third=0;reminders=1 latest=152 before=0 third=0;"},
      {"collective notices: one reminder per reader", " Z Z" + kStandard,
       opening(kC1) + loanPart(kC1) + kPage + opening(kC2) + loanPart(kC2) + kPage + opening(kC3) + loanPart(kC3) +
           kPage,
       "reminders=0 latest=0 before=0 third=0;reminders=0 latest=0 before=0 third=0;"},
      {"collective reminders", " T Z" + kStandard, opening(kC2) + loanPart(kC2) + kPage,
       "reminders=1 latest=152 before=0 third=0;reminders=1 latest=152 before=0 third=0;"},
      {"collective notices from reader C2 on", " Z P C 2 \\ENTE" + kStandard,
       opening(kC2) + loanPart(kC2) + kPage + opening(kC3) + loanPart(kC3) + kPage,
       "reminders=0 latest=0 before=0 third=0;reminders=0 latest=0 before=0 third=0;"},
      {"from a reader beyond all readers: nothing", " Z P Z Z \\ENTE" + kStandard, "",
       "reminders=0 latest=0 before=0 third=0;reminders=0 latest=0 before=0 third=0;"},
      {"chosen readers: C3, an unknown one, then Enter", " Z W" + kStandard + " C 3 \\ENTE C 9 \\ENTE \\ESC \\ENTE",
       opening(kC3) + loanPart(kC3) + kPage,
       "reminders=0 latest=0 before=0 third=0;reminders=0 latest=0 before=0 third=0;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    fixture(box);
    RunResult r = box.run("JOX", {"bazospis"}, kReminders + c.keys, clock());
    EXPECT_EQ(r.row(24).find("Koniec wypisywania"), 0u) << r.screen_text();
    EXPECT_EQ(body(box), c.golden);
    EXPECT_EQ(counts(dump(box), "Ż 102"), c.countsC2);
  }
}

// A loan of 1999 beside those of the 2000s: Ferdydurke's Ż-104 lent to C4
// on 1999-12-20 (day 2910) for 14 days, due 2000-01-03.  It is overdue,
// so a reminder run takes it with Lalka's (by books: Ż 102 before Ż 104;
// by readers: C2 before C4) and counts it; the notices take every loan.
TEST(JoxRemind, ALoanOf1999IsRemindedBesideThoseOfTheLaterYears) {
  const Loan c4 = {"Żak, Łucja", "Ż-104", "Ferdydurke", "Ż-104", "1999.12.20", "2000.01.03"};
  const struct {
    const char* what;
    std::string keys;
    std::string golden;
  } cases[] = {
      {"reminders by books", " T K" + kStandard, single(kC2) + single(c4)},
      {"reminders by readers", " T C" + kStandard, single(kC2) + single(c4)},
      {"notices by books", " Z K" + kStandard, single(kC3) + single(kC1) + single(kC2) + single(c4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    fixture(box, "", false, false, "lend Ż-104 C4 8 8 2910 14\n");
    const RunResult r = box.run("JOX", {"bazospis"}, kReminders + c.keys, clock());
    EXPECT_EQ(r.row(24).find("Koniec wypisywania"), 0u) << r.screen_text();
    EXPECT_EQ(body(box), c.golden);
    const bool counted = c.keys[1] == 'T';
    // The latest reminder's offset: today (day 11752) less the loan day.
    EXPECT_EQ(counts(dump(box), "Ż 104"), counted ? "reminders=1 latest=8842 before=0 third=0;reminders=1 latest=8842 before=0 third=0;"
                                                  : "reminders=0 latest=0 before=0 third=0;reminders=0 latest=0 before=0 third=0;");
  }
}

TEST(JoxRemind, SecondReminderListsTheFirstAndLogsItsOwnWord) {
  Sandbox box;
  fixture(box);
  box.run("JOX", {"bazospis"}, kReminders + " T K" + kStandard, clock());
  const std::string log1 = box.read("kat.log");
  RunOptions later = clock();
  later.env = {{"QEL_CLOCK", "2024-03-12 10:00:00"}};
  box.run("JOX", {"bazospis"}, kReminders + " T K" + kStandard, later);
  const std::string all = box.read("monity.txt");
  const std::string second = all.substr(all.rfind("2024.03.12  ") + 22);
  EXPECT_EQ(second, readerPart(kC2) + loanPart(kC2, 2, "2024.03.05") + kPage);
  EXPECT_EQ(counts(dump(box), "Ż 102"),
            "reminders=2 latest=159 before=152 third=0;reminders=2 latest=159 before=152 third=0;");
  // Each counted reminder is one log line with the word "Monit".
  const std::string log = box.read("kat.log");
  ASSERT_GT(log.size(), log1.size());
  const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
  EXPECT_NE(last.find("Monit"), std::string::npos) << last;
  EXPECT_EQ(log.find(qelfix::mz("Przedłużenie")), std::string::npos);
}

TEST(JoxRemind, RestrictedAccessMasksReaderIdentifiers) {
  // The reader's identifier is part of its description here: shown as it
  // is with the password, as stars under restricted access (Enter at the
  // password and a key after the notice).
  const struct {
    const char* what;
    std::string start;
    std::string reader;
  } cases[] = {
      {"password given", kReminders, "C2 Nowak, Jan "},
      {"restricted access", "\\ENTE \\ENTE \\ENTE P W", "** Nowak, Jan "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    fixture(box, "", true);
    RunResult r = box.run("JOX", {"bazospis"}, c.start + " T K" + kStandard, clock());
    EXPECT_EQ(r.row(24).find("Koniec wypisywania"), 0u) << r.screen_text();
    EXPECT_EQ(body(box), w("\nWypożyczający:\n\t" + c.reader) + loanPart(kC2) + kPage);
  }
}

TEST(JoxRemind, DescriptionsWrapToTheLineWidth) {
  Sandbox box;
  fixture(box, "", false, true);
  // Width 20 typed; the TAB counts as eight columns.  A word longer than a
  // whole line is cut at the line's end, never past it.
  box.run("JOX", {"bazospis"}, kReminders + " T K S \\ESC 2 0 \\ENTE \\ENTE", clock());
  const std::string all = body(box);
  const std::string tail = w("\nWypożyczono:\n\tLalka \n\tKonstytucjon\n\talistycznie \n\tŻ-102 ") + kPage;
  ASSERT_GE(all.size(), tail.size());
  EXPECT_EQ(all.substr(all.size() - tail.size()), tail) << all;
  EXPECT_EQ(all.substr(0, 28), w("\nWypożyczający:\n\tNowak, Jan "));
}

TEST(JoxRemind, ConditionsFirstOpensTheForm) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kReminders + " N", clock());
  EXPECT_EQ(r.row(1), "     Ustaw warunki i naciśnij \"Enter\":") << r.screen_text();
}

TEST(JoxRemind, DialogScreens) {
  Sandbox box;
  fixture(box);
  RunResult kind = box.run("JOX", {"bazospis"}, kReminders + " E", clock());
  // Row 6 begins with the question's "jeśli chce" (one letter of two
  // bytes) left of the box.
  EXPECT_EQ(kind.row(6).substr(24, 34), "  PARAMETRY DLA WYPISANIA MONITU  ") << kind.screen_text();
  EXPECT_EQ(kind.row(7).substr(20), "Monit standardowy (S) czy wg wzoru (W)");
  RunResult width = box.run("JOX", {"bazospis"}, kReminders + " E S", clock());
  EXPECT_EQ(width.row(10).substr(23), "liczba znaków w wierszu:    50") << width.screen_text();
  EXPECT_EQ(width.row(13).substr(21), "\"Enter\" - akceptacja    \"Esc\" - zmiana");
  RunResult typed = box.run("JOX", {"bazospis"}, kReminders + " E S \\ESC", clock());
  EXPECT_EQ(typed.row(11).substr(23), "podaj liczbę znaków w wierszu:") << typed.screen_text();
  RunResult extra = box.run("JOX", {"bazospis"}, kReminders + " E S \\ENTE", clock());
  EXPECT_EQ(extra.row(10).substr(22), "Czy wypisywać dodatkowy tekst (nie)") << extra.screen_text();
  // Back at the question after the dialog.
  RunResult back = box.run("JOX", {"bazospis"}, kReminders + " E S \\ENTE \\ENTE", clock());
  EXPECT_EQ(back.row(0).find("Czy określono warunki"), 0u) << back.screen_text();
}

// The kind of reminder: while it waits the frame's bottom says that Enter
// gives the parameters up, as the choice between reminders and loans
// does; Enter gives them up, and S goes on to the width, where Enter
// accepts, with the words gone.
TEST(JoxRemind, TheKindQuestionSaysEnterGivesUp) {
  Sandbox box;
  fixture(box);
  RunResult kind = box.run("JOX", {"bazospis"}, kReminders + " E", clock());
  EXPECT_EQ(kind.row(7).substr(20), "Monit standardowy (S) czy wg wzoru (W)") << kind.screen_text();
  EXPECT_EQ(kind.row(15).find(" Enter - rezygnacja"), 30u) << kind.screen_text();
  RunResult enter = box.run("JOX", {"bazospis"}, kReminders + " E \\ENTE", clock());
  EXPECT_FALSE(enter.screen_contains("PARAMETRY DLA WYPISANIA MONITU")) << enter.screen_text();
  EXPECT_FALSE(enter.screen_contains("liczba znaków w wierszu")) << enter.screen_text();
  RunResult width = box.run("JOX", {"bazospis"}, kReminders + " E S", clock());
  EXPECT_EQ(width.row(15).find("rezygnacja"), std::string::npos) << width.screen_text();
  EXPECT_EQ(width.row(10).substr(23), "liczba znaków w wierszu:    50") << width.screen_text();
}

// The way of writing reminders or notices: its last line says that Enter
// gives the run up, within the 80 columns, the line of choices above it
// whole; Enter writes nothing and asks nothing more.
TEST(JoxRemind, TheWayQuestionSaysEnterGivesUp) {
  for (const char* kind : {" T", " Z"}) {
    SCOPED_TRACE(kind);
    Sandbox box;
    fixture(box);
    RunResult asked = box.run("JOX", {"bazospis"}, kReminders + kind, clock());
    EXPECT_EQ(asked.row(8), "   zbiorcze (Z), wg czytelników (C), wg książek (K), dla wybr. czytelników (W)")
        << asked.screen_text();
    EXPECT_EQ(asked.row(9), "   zbiorcze poczynając od wybranego czytelnika (P), Enter = rezygnacja") << asked.screen_text();
    RunResult enter = box.run("JOX", {"bazospis"}, kReminders + kind + " \\ENTE", clock());
    EXPECT_FALSE(enter.screen_contains("wypisywanie dla:")) << enter.screen_text();
    EXPECT_FALSE(enter.screen_contains("PARAMETRY DLA WYPISANIA MONITU")) << enter.screen_text();
    EXPECT_FALSE(box.exists("monity.txt"));
  }
}

TEST(JoxRemind, TemplateChosenInTheDialog) {
  // Sections: the reader, each loan, the closing ("$*" between them); the
  // template's own line ends are dropped, "$L1" makes one.
  const std::string tpl = "Do: $C\"100\"n\"$L1\r\n$*Ksiazka: $K\"245\"a\" termin $DZ$L1\r\n$*Koniec$L1\r\n";
  auto part = [](const std::string& reader, const std::string& title, const std::string& due) {
    return w("Do: " + reader + "\nKsiazka: " + title + " termin " + due + "\nKoniec\n");
  };
  const struct {
    const char* what;
    std::string keys;
    std::string golden;
    std::string countsC2;
    bool fixed = false;
  } cases[] = {
      {"fixed template of the entry, collective notices", " Z Z",
       part("Kowalska, Anna", "Przedwiośnie", "2024.04.04") + part("Nowak, Jan", "Lalka", "2023.10.19") +
           part("Wiśniewski, Piotr", "Encyklopedia", "bezterminowo"),
       "", true},
      {"collective notices", " Z Z",
       part("Kowalska, Anna", "Przedwiośnie", "2024.04.04") + part("Nowak, Jan", "Lalka", "2023.10.19") +
           part("Wiśniewski, Piotr", "Encyklopedia", "bezterminowo"),
       "reminders=0 latest=0 before=0 third=0;reminders=0 latest=0 before=0 third=0;"},
      {"individual reminders by books, counted", " T K", part("Nowak, Jan", "Lalka", "2023.10.19"),
       "reminders=1 latest=152 before=0 third=0;reminders=1 latest=152 before=0 third=0;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    fixture(box);
    box.write("wzor.mon", tpl);
    if (c.fixed) {
      // The entry names the template (MD=): no parameter dialog at all.
      box.write("bazospis", "SYS\nKsiazki {MD=wzor.mon} r kat czyt\n");
      RunResult r = box.run("JOX", {"bazospis"}, kReminders + c.keys, clock());
      EXPECT_EQ(r.row(24).find("Koniec wypisywania"), 0u) << r.screen_text();
      EXPECT_EQ(body(box), c.golden);
      continue;
    }
    // W: the template's name asked (default extension "mon"); no width or
    // extra-text question then.
    RunResult r = box.run("JOX", {"bazospis"}, kReminders + c.keys + " W " + typed("wzor") + "\\ENTE", clock());
    EXPECT_EQ(r.row(24).find("Koniec wypisywania"), 0u) << r.screen_text();
    EXPECT_EQ(body(box), c.golden);
    EXPECT_EQ(counts(dump(box), "Ż 102"), c.countsC2);
  }
}

// ---- the receipt printing loop (list letter V: main-menu item 7 at once)

// The queue kat.rew made and the receipts appended, as desks append them.
void queue(Sandbox& box, const std::vector<std::string>& receipts) {
  qeltest::inDir(box, [&] {
    std::strcpy(NAZbaz, "kat");
    wskop3 |= 0x40;
    loans::ZALbazZ();
    for (const std::string& r : receipts) {
      std::memcpy(loans::REWwyn, r.data(), r.size());
      loans::REWlic = static_cast<int32_t>(r.size());
      EXPECT_EQ(loans::WPIbazZ(), 0);
    }
    return 0;
  });
}

// The receipts left in the queue, lowest first (taken and deleted).
std::vector<std::string> left(Sandbox& box) {
  return qeltest::inDir(box, [] {
    std::vector<std::string> out;
    std::strcpy(NAZbaz, "kat");
    for (int32_t n = 0; loans::GETbazZ(&n) == 0 && out.size() < 10; loans::DELbazZ(n))
      out.emplace_back(reinterpret_cast<char*>(loans::REWwyn), static_cast<size_t>(loans::REWlic));
    return out;
  });
}

// The entry: shared work (lock files), list letter V.
// The password, then the loop; F10 and T end it once it waits.
const std::string kPrinting = joxe2e::kOpen + " \\F0 t";

TEST(JoxReceipts, PrintedLowestFirstThenTheLoopWaits) {
  Sandbox box;
  fixture(box, "");
  box.write("bazospis", "SYS\nKsiazki rw (V) kat czyt\n");
  queue(box, {"Rewers 1\nPrzedwiosnie\n", "Rewers 2\n"});
  RunResult r = box.run("JOX", {"bazospis"}, kPrinting, clock());
  EXPECT_FALSE(r.timed_out) << "an empty queue waits for a key, it does not spin";
  EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  // Channel 2: CR LF line ends, each receipt on a page of its own.
  EXPECT_EQ(box.read("rewersy.txt"), "Rewers 1\r\nPrzedwiosnie\r\n\f\r\nRewers 2\r\n\f\r\n");
  EXPECT_TRUE(left(box).empty());
}

TEST(JoxReceipts, TwoDesksQueueThenEachReceiptIsPrintedOnce) {
  Sandbox box;
  fixture(box, "");
  box.write("bazospis", "SYS\nKsiazki rw (V) kat czyt\n");
  queue(box, {});
  // Two desk processes append 20 receipts each at the same time, under the
  // books database's lock.
  constexpr int kEach = 20;
  pid_t pids[2];
  for (int d = 0; d < 2; ++d) {
    pids[d] = fork();
    ASSERT_GE(pids[d], 0);
    if (pids[d] == 0) {
      if (chdir(box.dir().c_str()) != 0) _exit(2);
      std::strcpy(NAZbaz, "kat");
      wskop3 |= 0x40;
      for (int i = 0; i < kEach; ++i) {
        const std::string r = "Biurko " + std::to_string(d) + " rewers " + std::to_string(i) + "\n";
        std::memcpy(loans::REWwyn, r.data(), r.size());
        loans::REWlic = static_cast<int32_t>(r.size());
        // The lock is waited for here without end (a desk's operator
        // answers the question to try again); the append takes it over.
        while (SemaProba() != 0) usleep(1000);
        if (loans::WPIbazZ() != 0) _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t p : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(p, &status, 0), p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  RunResult r = box.run("JOX", {"bazospis"}, kPrinting, clock());
  EXPECT_FALSE(r.timed_out);
  const std::string printed = box.read("rewersy.txt");
  // Every receipt once; each desk's own in the order it queued them.
  size_t total = 0;
  for (int d = 0; d < 2; ++d) {
    size_t last = 0;
    for (int i = 0; i < kEach; ++i) {
      const std::string one = "Biurko " + std::to_string(d) + " rewers " + std::to_string(i) + "\r\n\f\r\n";
      total += one.size();
      const size_t at = printed.find(one);
      ASSERT_NE(at, std::string::npos) << one;
      EXPECT_EQ(printed.find(one, at + 1), std::string::npos) << one;
      EXPECT_GE(at, last) << one;
      last = at;
    }
  }
  EXPECT_EQ(printed.size(), total) << "nothing else printed";
  EXPECT_TRUE(left(box).empty());
}

TEST(JoxReceipts, AFailedPrintLeavesTheReceiptQueued) {
  Sandbox box;
  fixture(box, "");
  box.write("bazospis", "SYS\nKsiazki rw (V) kat czyt\n");
  queue(box, {"Rewers 1\n", "Rewers 2\n"});
  box.mkdir("rewersy.txt");  // the receipts file cannot be written
  RunResult r = box.run("JOX", {"bazospis"}, kPrinting, clock());
  EXPECT_FALSE(r.timed_out) << "a failed print waits before the next pass";
  EXPECT_EQ(left(box), (std::vector<std::string>{"Rewers 1\n", "Rewers 2\n"}));
}

// A full disk under "rewersy.txt": nothing of the receipts lands, and each
// stays queued (the loop says so on row 22 while it waits).
TEST(JoxReceipts, AFullDiskLeavesTheReceiptsQueued) {
  Sandbox box;
  fixture(box, "");
  box.write("bazospis", "SYS\nKsiazki rw (V) kat czyt\n");
  queue(box, {"Rewers 1\n", "Rewers 2\n"});
  ASSERT_EQ(::symlink("/dev/full", box.path("rewersy.txt").c_str()), 0);
  RunResult r = box.run("JOX", {"bazospis"}, kPrinting, clock());
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(left(box), (std::vector<std::string>{"Rewers 1\n", "Rewers 2\n"}));
}

TEST(JoxReceipts, EmptyQueueShowsTheWaitUntilF10) {
  Sandbox box;
  fixture(box, "");
  box.write("bazospis", "SYS\nKsiazki rw (V) kat czyt\n");
  queue(box, {});
  // Without the answer to the question the run ends there: the screen of
  // the loop with the interrupt question.
  RunResult r = box.run("JOX", {"bazospis"}, joxe2e::kOpen + " \\F0", clock());
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.row(4), std::string(30, ' ') + "Drukowanie  rewersów") << r.screen_text();
  EXPECT_EQ(r.row(7), "Uwaga: Proces można przerwać przez F10");
  EXPECT_EQ(r.row(24), "Czy przerwać wykonywanie operacji (t = tak, inny = nie)");
  EXPECT_FALSE(box.exists("rewersy.txt"));
}

TEST(JoxReceipts, LockedQueueIsPassedOverAndWaitedFor) {
  Sandbox box;
  fixture(box, "");
  box.write("bazospis", "SYS\nKsiazki rw (V) kat czyt\n");
  queue(box, {"Rewers 1\n"});
  // Another workstation holds the books database's lock for the whole run.
  ASSERT_EQ(qeltest::inDir(box, [] {
              std::strcpy(NAZbaz, "kat");
              return SemaProba();
            }),
            0);
  // "Baza niedostępna; czy próbę powtórzyć": N; then the loop waits.
  RunResult r = box.run("JOX", {"bazospis"}, joxe2e::kOpen + " n \\F0 t", clock());
  qeltest::inDir(box, [] { return Sema(1); });
  EXPECT_FALSE(r.timed_out) << "a locked queue waits for a key, it does not spin";
  EXPECT_FALSE(box.exists("rewersy.txt"));
  EXPECT_EQ(left(box), (std::vector<std::string>{"Rewers 1\n"}));
}

TEST(JoxReceipts, MissingQueueEndsTheLoop) {
  Sandbox box;
  fixture(box, "");
  box.write("bazospis", "SYS\nKsiazki rw (V) kat czyt\n");
  RunResult r = box.run("JOX", {"bazospis"}, joxe2e::kOpen, clock());
  EXPECT_EQ(r.row(24).find("Nie można otworzyć rewersów"), 0u) << r.screen_text();
}

}  // namespace

}  // namespace jox_remind_e2e_test
