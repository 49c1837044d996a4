// JOXADM end to end on the standard loans fixture (books "kat" with the
// loans password "ab12", readers "czyt", the loans file kat.jox): its
// start and exit codes, the password that opens the administrator's
// menus, and the operations run from the menus against the files they
// leave.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/idcoding.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/loanstest.h"
#include "loans/lib/standardset.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/inproc.h"
#include "support/smalldisk.h"
#include "support/terminals.h"
#include "support/writesweep.h"

namespace joxadm_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

const char* const kHelp = "$Hjox\r\nHELP operatora\r\n$Hadm\r\nHELP administratora\r\n";
const std::string kList = "SYS\nKsiazki r kat czyt\n";
// The entry chosen and the right password typed: the main menu.
const std::string kOpen = "\\ENTE a b 1 2";
// From the administrator's menu back to the main menu, to the list, out.
const std::string kOut = " \\F0 \\F0 \\F0";

void fixture(Sandbox& box) {
  box.write("joxv.hlp", kHelp);
  box.write("bazospis", kList);
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
}

std::string loansName(const Sandbox& box) { return box.exists("KAT.JOX") ? "KAT.JOX" : "kat.jox"; }
std::string dump(const Sandbox& box) { return loanstest::dumpJox(box.path(loansName(box))); }

// Whether text stands in row at column col (the cells before it ASCII).
bool at(const std::string& row, size_t col, const std::string& text) {
  return row.size() >= col + text.size() && row.compare(col, text.size(), text) == 0;
}
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// ---------------------------------------------------------------- start

TEST(JoxadmStart, WithoutArgumentsShowsTheTitleAndTheCall) {
  Sandbox box;
  const RunResult shown = box.run("JOXADM", {});
  EXPECT_NE(shown.row(1).find(" PROGRAM DLA ADMINISTRATORA WYPOŻYCZALNI"), std::string::npos) << shown.screen_text();
  EXPECT_EQ(shown.row(24).find("Poprawne wywołanie programu: JOXADM bazospis"), 0u) << shown.row(24);
  const RunResult r = box.run("JOXADM", {}, "\\ESC");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.row(1).find(" PROGRAM DLA ADMINISTRATORA WYPOŻYCZALNI"), std::string::npos) << "the screen stays";
}

TEST(JoxadmStart, QuestionMarkEndsAtOnceShowingNothing) {
  for (const char* arg : {"?", "/?", "-?"}) {
    SCOPED_TRACE(arg);
    Sandbox box;
    box.write("joxv.hlp", kHelp);
    const RunResult r = box.run("JOXADM", {arg});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.screen_text().find_first_not_of(" \n"), std::string::npos) << r.screen_text();
  }
}

TEST(JoxadmStart, MissingHelpFileEndsWithTwo) {
  Sandbox box;
  box.write("bazospis", kList);
  const RunResult shown = box.run("JOXADM", {"bazospis"});
  EXPECT_EQ(shown.row(24).find("Nie można otworzyć zbioru \"joxv.hlp\""), 0u) << shown.row(24);
  EXPECT_EQ(box.run("JOXADM", {"bazospis"}, "\\ESC").exit_code, 2);
}

// The group prolongation's two questions (GRUmod1, GRUmod2): nothing
// typed gives the operation up with the loans file as it was; a number
// that is not all digits, or a day not after today, is refused with its
// message and asked again; a number of days prolongs.
TEST(JoxadmGroupProlongation, QuestionsRefuseAskAgainOrGiveUp) {
  const struct {
    const char* keys;     // after G
    const char* shown;    // on the screen at the end ("" none looked for)
    bool changed;         // the loans file changed
  } cases[] = {
      {"S \\ENTE", "", false},
      {"S 1 x \\ENTE", "Niepoprawna odpowiedź", false},
      {"S 1 x \\ENTE \\ESC \\ENTE", "", false},
      {"S 7 \\ENTE", "Zakończono modyfikację wypożyczeń", true},
      {"D \\ENTE", "", false},
      {"D 1 9 9 9 . 0 1 . 0 1 \\ENTE", "Niepoprawna data", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Sandbox box;
    fixture(box);
    const std::string before = dump(box);
    const RunResult r = box.run("JOXADM", {"bazospis"}, kOpen + " A G " + c.keys);
    if (*c.shown) { EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text(); }
    EXPECT_EQ(dump(box) != before, c.changed) << dump(box);
  }
}

TEST(JoxadmStart, PairOpenedMenusLeftInOrder) {
  Sandbox box;
  fixture(box);
  const std::string before = dump(box);
  const RunResult menu = box.run("JOXADM", {"bazospis"}, kOpen);
  EXPECT_NE(menu.row(1).find("PROGRAM DLA ADMINISTRATORA WYPOŻYCZALNI"), std::string::npos) << menu.screen_text();
  EXPECT_NE(menu.row(14).find("Działania dla Administratora ..."), std::string::npos) << menu.screen_text();
  // Up from the first item wraps to the last: Enter there ends the pair.
  const RunResult wrapped = box.run("JOXADM", {"bazospis"}, kOpen + " \\STG \\ENTE");
  EXPECT_TRUE(wrapped.screen_contains("Wybierz bazę")) << wrapped.screen_text();
  // The administrator's menu, its second menu, X straight back to the
  // main menu, then out.
  const RunResult adm = box.run("JOXADM", {"bazospis"}, kOpen + " A");
  EXPECT_TRUE(at(adm.row(2), 26, "Działania administratora")) << adm.screen_text();
  const RunResult second = box.run("JOXADM", {"bazospis"}, kOpen + " A M");
  EXPECT_TRUE(at(second.row(5), 25, "Monity, rewersy, kompresja")) << second.screen_text();
  const RunResult x = box.run("JOXADM", {"bazospis"}, kOpen + " A M X");
  EXPECT_TRUE(x.screen_contains("wybierz operację, którą chcesz wykonywać")) << x.screen_text();
  const RunResult end = box.run("JOXADM", {"bazospis"}, kOpen + " A M X \\F0 \\F0");
  EXPECT_EQ(end.exit_code, 0) << end.screen_text();
  EXPECT_EQ(dump(box), before) << "looking changes nothing";
}

// The letter each menu item marks is the key that takes it: the marked
// cells of an item's text, in the colour that differs from its other
// cells, are exactly its key's letter.
struct MenuItem {
  int row;
  char key;
};

// The characters of a screen row, one per column (the row is UTF-8).
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    const unsigned char c = static_cast<unsigned char>(row[i]);
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    out.push_back(row.substr(i, n));
    i += n;
  }
  return out;
}

void expectMarkedKeys(const RunResult& r, const std::vector<MenuItem>& items) {
  const int plain = r.attr(items.front().row, 17);
  for (const MenuItem& item : items) {
    SCOPED_TRACE(r.row(item.row));
    const std::vector<std::string> row = cells(r.row(item.row));
    std::string marked;
    for (size_t col = 16; col < row.size() && row[col] != "\xe2\x95\x91"; ++col)
      if (r.attr(item.row, static_cast<int>(col)) != plain) marked += row[col];
    ASSERT_EQ(marked.size(), 1u) << marked;
    EXPECT_EQ(std::toupper(static_cast<unsigned char>(marked[0])), item.key);
  }
}

TEST(JoxadmStart, EachMenuMarksTheKeyOfItsItems) {
  Sandbox box;
  fixture(box);
  expectMarkedKeys(box.run("JOXADM", {"bazospis"}, kOpen), {{12, 'H'}, {14, 'A'}, {16, 'C'}});
  expectMarkedKeys(box.run("JOXADM", {"bazospis"}, kOpen + " A"),
                   {{5, 'H'}, {7, 'U'}, {9, 'P'}, {11, 'B'}, {13, 'T'}, {15, 'N'}, {17, 'G'}, {19, 'M'}, {21, 'C'}});
  expectMarkedKeys(box.run("JOXADM", {"bazospis"}, kOpen + " A M"),
                   {{7, 'H'}, {9, 'U'}, {11, 'M'}, {13, 'Z'}, {15, 'P'}, {17, 'K'}, {19, 'C'}});
}

// ------------------------------------------------------------- password

TEST(JoxadmPassword, RightOneOpensTheAdministratorsMenu) {
  Sandbox box;
  fixture(box);
  const RunResult r = box.run("JOXADM", {"bazospis"}, kOpen + " A");
  EXPECT_TRUE(at(r.row(2), 26, "Działania administratora")) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("dostęp ograniczony"));
}

TEST(JoxadmPassword, WrongOrEmptyOneKeepsTheAdministratorsMenusClosed) {
  for (const std::string& keys : {std::string(" \\ENTE"), std::string(" a b 1 3"), std::string(" x y z w")}) {
    SCOPED_TRACE(keys);
    Sandbox box;
    fixture(box);
    const RunResult asked = box.run("JOXADM", {"bazospis"}, "\\ENTE" + keys);
    EXPECT_EQ(asked.row(10).substr(31), "dostęp ograniczony") << asked.screen_text();
    // Past the key wait: A gives the refusal, not the menu.
    const RunResult r = box.run("JOXADM", {"bazospis"}, "\\ENTE" + keys + " \\ESC A");
    EXPECT_EQ(r.row(24).find("0740 Niepoprawne hasło - działania administratora niedostępne"), std::string::npos)
        << "shown without its number";
    EXPECT_EQ(r.row(24).find("Niepoprawne hasło - działania administratora niedostępne"), 0u) << r.row(24);
    EXPECT_FALSE(r.screen_contains("Działania administratora")) << r.screen_text();
    // After the message the main menu again; its end still works.
    const RunResult end = box.run("JOXADM", {"bazospis"}, "\\ENTE" + keys + " \\ESC A \\ESC \\F0 \\F0");
    EXPECT_EQ(end.exit_code, 0) << end.screen_text();
  }
}

// As a night job (no terminal, the list's one entry opened by "SYS 1"),
// the entry's key script answers the loans password as the same keys
// typed after Enter on the entry do: the check runs, jox.log is written,
// exit 0.  A script without the password stops at it: exit 1, said on
// standard error.
TEST(JoxadmPassword, ANightJobsScriptAnswersIt) {
  for (const bool password : {true, false}) {
    SCOPED_TRACE(password ? "the script types it" : "the script lacks it");
    Sandbox box;
    fixture(box);
    box.write("bazospis", "SYS 1\nKsiazki {WS=noc.skr} r kat czyt\n");
    box.write("noc.skr", std::string(password ? "a b 1 2 " : "") + "A P \\ESC \\F0 \\F0 \\F0\n");
    qeltest::RunOptions cron;
    cron.night = true;
    const RunResult r = box.run("JOXADM", {"bazospis"}, "", cron);
    EXPECT_FALSE(r.timed_out);
    if (password) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(r.err.find("brak terminala"), std::string::npos) << r.err;
      EXPECT_TRUE(box.exists("jox.log"));
    } else {
      EXPECT_EQ(r.exit_code, 1) << r.err;
      EXPECT_EQ(r.err.rfind("JOXADM: brak terminala; pytanie bez odpowiedzi na ekranie:\n", 0), 0u) << r.err;
      EXPECT_FALSE(box.exists("jox.log"));
    }
  }
}

// ---------------------------------------------------------------- check

// The first entry of index sym deleted (as a crash between the two halves
// of a loan's write would leave it): "" or what failed.
std::string dropFirst(const Sandbox& box, const char* sym) {
  return qeltest::inDir(box, [&]() -> std::string {
    int32_t h = 0;
    const std::string name = loansName(box);
    if (OPENX(name.c_str(), 'W', &h) != ST_OK) return "open";
    uint8_t key[80] = {}, data[128] = {};
    int32_t ref = 0;
    int rc = GETKEY(h, sym, key, &ref, 'A', nullptr, 0, data);
    if (rc == ST_OK) rc = DELKEY(h, sym, key, ref);
    CLOSEX(h);
    return rc == ST_OK ? "" : "delete " + std::to_string(rc);
  });
}

std::string logOf(const Sandbox& box) {
  return std::regex_replace(box.read("jox.log"),
                            std::regex("[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}  [0-9]{2}:[0-9]{2}:[0-9]{2}"), "DATE  TIME");
}

std::string id(const std::string& text) {
  std::string s = qelfix::mz(text);
  s.resize(32, ' ');
  return s;
}

std::string reportHead() {
  return qelfix::mz(
      "\n\n********************************\nDATE  TIME\n\nObjaśnienia:\n"
      "Z:    brak zapisu po drugiej stronie\nO:    odsyłacz do dokumentu 0\n"
      "K:    brak dokumentu w bazie książek\nC:    brak dokumentu w bazie czytelników\n"
      "***:  usunięto\n+++:  odtworzono z drugiej strony\n\nSzczegółowe badanie indeksów JOX\n"
      "PW            indeks poprawny  \nLW            indeks poprawny  \n");
}
const std::string kPwHead = qelfix::mz("\n\nCzytelnik                        Książka  ");
const std::string kLwHead = qelfix::mz("\n\nKsiążka                          Czytelnik");

TEST(JoxadmCheck, DamagedLoansFileReportedRepairedAndCleanAfterwards) {
  Sandbox box;
  fixture(box);
  // lw in key order begins with the reading-room copy C-001 (lent to C3):
  // its pw entry is left without its counterpart, which T makes again
  // from it (the loan is kept).
  ASSERT_EQ(dropFirst(box, "lw"), "");
  const RunResult asked = box.run("JOXADM", {"bazospis"}, kOpen + " A P");
  EXPECT_TRUE(at(asked.row(14), 0, "Błąd: brak zapisu po drugiej stronie")) << asked.screen_text();
  // The progress of the pw pass: the entry in question (the last of the
  // three), all of them reached.
  EXPECT_EQ(asked.row(4), "Aktualnie sprawdzane dane:") << asked.screen_text();
  EXPECT_EQ(asked.row(6), "Czytelnik                        Książka") << asked.screen_text();
  EXPECT_EQ(asked.row(7), "C3" + std::string(31, ' ') + "C 001") << asked.screen_text();
  EXPECT_EQ(asked.row(8), "Wykonano: 100,0%") << asked.screen_text();
  box.write("jox.log", "");  // the run stopped at the question: its report is cut short
  const RunResult r = box.run("JOXADM", {"bazospis"}, kOpen + " A P T");
  EXPECT_EQ(r.row(24).find("Koniec sprawdzania"), 0u) << r.screen_text();
  EXPECT_EQ(logOf(box), reportHead() + kPwHead + "\n" + id("C3") + " " + id("C 001") + "Z  +++" + kLwHead);
  const std::string repaired = dump(box);
  EXPECT_NE(repaired.find("book=\"C 001\" ref=7 reader=\"C3\""), std::string::npos) << repaired;
  box.write("jox.log", "");
  const RunResult again = box.run("JOXADM", {"bazospis"}, kOpen + " A P \\ESC" + kOut);
  EXPECT_EQ(again.exit_code, 0) << again.screen_text();
  EXPECT_EQ(logOf(box), reportHead() + kPwHead + kLwHead) << "nothing found the second time";
  EXPECT_EQ(dump(box), repaired);
}

// lw's first entry made to name the reader of its second (a loan written
// half under another reader): its pw entry then has no lw entry under that
// reader, and which side is right cannot be told.  "" or what failed.
std::string lwNamesAnotherReader(const Sandbox& box) {
  return qeltest::inDir(box, [&]() -> std::string {
    int32_t h = 0;
    if (OPENX(loansName(box).c_str(), 'W', &h) != ST_OK) return "open";
    uint8_t key[80] = {}, data[128] = {}, second[128] = {};
    int32_t ref = 0, ref2 = 0;
    int rc = GETKEY(h, "lw", key, &ref, 'A', nullptr, sizeof data, data);
    uint8_t key2[80] = {};
    std::memcpy(key2, key, sizeof key);
    ref2 = ref;
    if (rc == ST_OK) rc = GETKEY(h, "lw", key2, &ref2, 'N', nullptr, sizeof second, second);
    if (rc == ST_OK && std::memcmp(data, second, 32) == 0) rc = -1;
    std::memcpy(data, second, 32);
    if (rc == ST_OK) rc = MODKEY(h, "lw", key, ref, data);
    CLOSEX(h);
    return rc == ST_OK ? "" : "change " + std::to_string(rc);
  });
}

// The check over damages its T mends and answers that leave them (N,
// Enter, Q, a night job with no answer, a night job whose key script
// answers T): a run that ends with 0 leaves nothing that the next check
// lists (its report the clean one), and one that leaves a faulty entry
// says how many and ends with 1.
TEST(JoxadmCheck, NeverEndsCleanLeavingAnEntryTheNextCheckLists) {
  struct Damage {
    const char* name;
    std::string (*make)(const Sandbox&);
  };
  const Damage damages[] = {{"lw's first entry gone", [](const Sandbox& b) { return dropFirst(b, "lw"); }},
                            {"lw's first entry under another reader", lwNamesAnotherReader}};
  struct Answer {
    const char* name;
    const char* key;  // typed at every question; nullptr: a night job
    bool script;      // the night job's key script answers T
    bool mends;
  };
  const Answer answers[] = {{"T", "T", false, true},         {"N", "N", false, false},
                            {"Enter", "\\ENTE", false, false}, {"Q", "Q", false, false},
                            {"night, no answer", nullptr, false, false}, {"night, script T", nullptr, true, true}};
  for (const Damage& d : damages) {
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(d.name) + ", " + a.name);
      Sandbox box;
      fixture(box);
      ASSERT_EQ(d.make(box), "");
      std::string each;
      for (int i = 0; i < 3; ++i) each += std::string(" ") + (a.key ? a.key : "T");
      RunResult r;
      if (a.key) {
        if (!a.mends) {
          const RunResult shown = box.run("JOXADM", {"bazospis"}, kOpen + " A P" + each);
          EXPECT_EQ(shown.message_row().find("Pozostawiono błędnych zapisów: 1 - następne sprawdzenie je wykaże"),
                    0u)
              << shown.screen_text();
          box.write("jox.log", "");
        }
        r = box.run("JOXADM", {"bazospis"}, kOpen + " A P" + each + " \\ESC \\ESC" + kOut);
      } else {
        box.write("bazospis", "SYS 1\nKsiazki {WS=noc.skr} r kat czyt\n");
        box.write("noc.skr", std::string("a b 1 2 A P") + (a.script ? each + " \\ESC \\ESC" + kOut : "") + "\n");
        qeltest::RunOptions cron;
        cron.night = true;
        r = box.run("JOXADM", {"bazospis"}, "", cron);
        box.write("bazospis", kList);
      }
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, a.mends ? 0 : 1) << r.screen_text() << r.err;
      // The next check, answering N: nothing listed after a run that
      // ended with 0.
      box.write("jox.log", "");
      const RunResult next = box.run("JOXADM", {"bazospis"}, kOpen + " A P N N N \\ESC \\ESC" + kOut);
      if (r.exit_code == 0) {
        EXPECT_EQ(logOf(box), reportHead() + kPwHead + kLwHead) << "listed again after an end with 0";
        EXPECT_EQ(next.exit_code, 0) << next.screen_text();
      } else {
        EXPECT_NE(logOf(box), reportHead() + kPwHead + kLwHead) << "an end with 1 that left nothing";
        EXPECT_EQ(next.exit_code, 1) << next.screen_text();
      }
    }
  }
}

// The report on a full disk (jox.log is /dev/full): the check runs, and
// ends saying the report could not be written, not "Koniec sprawdzania".
TEST(JoxadmCheck, ReportOnAFullDiskIsSaid) {
  Sandbox box;
  fixture(box);
  ASSERT_EQ(::symlink("/dev/full", box.path("jox.log").c_str()), 0);
  const RunResult r = box.run("JOXADM", {"bazospis"}, kOpen + " A P");
  EXPECT_EQ(r.row(24).find("Brak pamięci dyskowej"), 0u) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("Koniec sprawdzania")) << r.screen_text();
}

// A document record of the books database whose chain leaves the file:
// reading it is a fatal error of the storage engine, and the program stops
// as after one, with exit code 5.
TEST(JoxadmCheck, BrokenDocumentRecordStopsWithFive) {
  Sandbox box;
  fixture(box);
  // Document 6 (the copy Ż-102, lent to C2) is block 6 of kat.baz: 128
  // bytes of header, blocks of 10 + 502 bytes, the chain's next block at
  // 4 in the block's head.
  const std::string name = box.exists("kat.baz") ? "kat.baz" : "KAT.BAZ";
  std::string baz = box.read(name);
  const size_t next = 128 + 5 * 512 + 4;
  ASSERT_GT(baz.size(), next + 4);
  baz.replace(next, 4, std::string("\x3f\x42\x0f\x00", 4));  // block 999999
  box.write(name, baz);
  const RunResult stopped = box.run("JOXADM", {"bazospis"}, kOpen + " A P");
  EXPECT_EQ(stopped.row(24).find("BŁĄD FATALNY; PROGRAM ZOSTANIE ZAKOŃCZONY"), 0u) << stopped.screen_text();
  const RunResult r = box.run("JOXADM", {"bazospis"}, kOpen + " A P \\ESC x x \\ESC");
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
  EXPECT_FALSE(box.exists("TMP/kat.tmp") || box.exists("TMP/KAT.TMP")) << "no lock left";
}

// The administrator's screens whose every question Enter gives up (the
// purge, the document numbers, the group prolongation) say so on row 0, as
// the removal of entries does; Enter at the first question leaves the
// loans as they were and the administrator's menu comes back.
TEST(JoxadmScreens, EnterGivesUpIsSaidWhereItHolds) {
  struct Case {
    const char* name;
    const char* key;
    int row;
    const char* question;
  };
  for (const Case& c : {Case{"purge", "T", 6, "Z jakiego indeksu usuwać zapisy (wybierz odpowiednią cyfrę):"},
                        Case{"numbers", "N", 2, "Co robić (wybierz odpowiednią cyfrę):"},
                        Case{"prolongation", "G", 3, "Przedłużyć:"}}) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    fixture(box);
    const std::string before = dump(box);
    const std::string keys = kOpen + " A " + c.key;
    const RunResult asked = box.run("JOXADM", {"bazospis"}, keys);
    EXPECT_EQ(asked.row(0), "Uwaga:  \"Enter\" w odpowiedzi na dowolne pytanie oznacza rezygnację") << asked.screen_text();
    EXPECT_NE(asked.row(c.row).find(c.question), std::string::npos) << asked.screen_text();
    const RunResult enter = box.run("JOXADM", {"bazospis"}, keys + " \\ENTE");
    EXPECT_TRUE(enter.screen_contains("Działania administratora")) << enter.screen_text();
    EXPECT_FALSE(enter.screen_contains(c.question)) << enter.screen_text();
    EXPECT_EQ(dump(box), before);
  }
}

// ---------------------------------------------------------------- purge

TEST(JoxadmPurge, BadDatesRefusedNothingPurged) {
  for (const char* date : {"29999999", "20990101", "19991231", "2024030", "20240230"}) {
    SCOPED_TRACE(date);
    Sandbox box;
    fixture(box);
    const std::string before = dump(box);
    const std::string keys = kOpen + " A T 1 " + typed(date) + " \\ENTE";
    const RunResult r = box.run("JOXADM", {"bazospis"}, keys);
    EXPECT_EQ(r.row(24).find("Niepoprawna data"), 0u) << r.screen_text();
    // The question again; an empty answer gives up.
    const RunResult again = box.run("JOXADM", {"bazospis"}, keys + " \\ESC");
    EXPECT_EQ(trimmed(again.row(10)), "Do jakiej daty usuwać zapisy (rrrrmmdd):") << again.screen_text();
    const RunResult end = box.run("JOXADM", {"bazospis"}, keys + " \\ESC \\ENTE" + kOut);
    EXPECT_EQ(end.exit_code, 0) << end.screen_text();
    EXPECT_EQ(dump(box), before);
  }
}

TEST(JoxadmPurge, CountShownAndConfirmed) {
  Sandbox box;
  fixture(box);
  const std::string before = dump(box);
  const std::string keys = kOpen + " A T 1 " + typed("20240305") + " \\ENTE";
  const RunResult shown = box.run("JOXADM", {"bazospis"}, keys);
  // Of the fixture's four loan history entries, the three open ones are of
  // loans still out: kept, and not counted.
  EXPECT_EQ(trimmed(shown.row(12)), "Zapisów do usunięcia:  1") << "the returned loan's history entry";
  // Declined: nothing goes.
  box.run("JOXADM", {"bazospis"}, keys + " N" + kOut);
  EXPECT_EQ(dump(box), before);
  const RunResult done = box.run("JOXADM", {"bazospis"}, keys + " T");
  EXPECT_EQ(trimmed(done.row(16)), "Usunięto zapisów:  1") << done.screen_text();
  const std::string after = dump(box);
  EXPECT_NE(after.find("st key=77 data=0 dups=N keys=3"), std::string::npos) << after;
  EXPECT_EQ(after.find("return=240305"), std::string::npos) << after;
}

// ---------------------------------------------------------- compression

TEST(JoxadmCompress, CopyTPutInPlaceKeepsTheOldFile) {
  Sandbox box;
  fixture(box);
  const std::string before = dump(box);
  const std::string keys = kOpen + " A M K T";
  {
    Sandbox probe;
    fixture(probe);
    const RunResult asked = probe.run("JOXADM", {"bazospis"}, keys);
    EXPECT_TRUE(asked.screen_contains("Czy zbiór \"rob.jox\" wstawić na miejsce aktualnego zbioru jox,")) << asked.screen_text();
  }
  const RunResult r = box.run("JOXADM", {"bazospis"}, keys + " T");
  EXPECT_TRUE(r.screen_contains("poprzedni zbiór jox zachowano jako kat.jxs")) << r.screen_text();
  EXPECT_FALSE(box.exists("rob.jox") || box.exists("ROB.JOX"));
  EXPECT_TRUE(box.exists("kat.jxs") || box.exists("KAT.JXS"));
  EXPECT_EQ(dump(box), before) << "the same entries in the new file";
  // The desk's file in place works: a second compression declined leaves
  // rob.jox and the description of the manual step on screen.
  const RunResult manual = box.run("JOXADM", {"bazospis"}, keys + " N");
  EXPECT_TRUE(manual.screen_contains("Kompresja wykonana poprawnie. Teraz należy:")) << manual.screen_text();
  EXPECT_TRUE(box.exists("rob.jox") || box.exists("ROB.JOX"));
  EXPECT_EQ(loanstest::dumpJox(box.path(box.exists("rob.jox") ? "rob.jox" : "ROB.JOX")), before);
}

// The question whether to put rob.jox in place says its keys and Enter's
// answer after the backup's name, or on row 24 when a long name leaves
// them no room within the 80 columns; Enter leaves rob.jox beside the
// loans file, which stays as it was, and says what to do by hand.
TEST(JoxadmCompress, TheSwapQuestionSaysEnterIsNo) {
  struct Case {
    const char* folder;  // of the loans pair ("" the sandbox's)
    const char* row23;
    const char* row24;
  };
  for (const Case& c : {Case{"", "a aktualny zachować jako kat.jxs [T/N, Enter = N]", ""},
                        Case{"wypozyczalnia_miejska_centralna",
                             "a aktualny zachować jako wypozyczalnia_miejska_centralna/kat.jxs", "[T/N, Enter = N]"}}) {
    SCOPED_TRACE(c.folder);
    Sandbox box;
    const std::string dir = c.folder[0] ? std::string(c.folder) + "/" : "";
    box.write("joxv.hlp", kHelp);
    box.write("bazospis", "SYS\nKsiazki r " + dir + "kat " + dir + "czyt\n");
    if (!dir.empty()) box.mkdir(c.folder);
    ASSERT_EQ(qeltest::inDir(box.path(dir.empty() ? "." : c.folder), [] { return loanstest::buildStandardSet(); }),
              "");
    const std::string jox = box.path(dir + "kat.jox");
    const std::string before = loanstest::dumpJox(jox);
    const std::string keys = kOpen + " A M K T";
    const RunResult asked = box.run("JOXADM", {"bazospis"}, keys);
    EXPECT_EQ(asked.row(22), "Czy zbiór \"rob.jox\" wstawić na miejsce aktualnego zbioru jox,") << asked.screen_text();
    EXPECT_EQ(asked.row(23), c.row23) << asked.screen_text();
    EXPECT_EQ(asked.row(24), c.row24) << asked.screen_text();
    for (const char* f : {"rob.jox", "ROB.JOX"}) std::remove(box.path(f).c_str());
    const RunResult r = box.run("JOXADM", {"bazospis"}, keys + " \\ENTE");
    EXPECT_TRUE(r.screen_contains("Kompresja wykonana poprawnie. Teraz należy:")) << r.screen_text();
    EXPECT_TRUE(box.exists("rob.jox") || box.exists("ROB.JOX"));
    EXPECT_FALSE(box.exists(dir + "kat.jxs") || box.exists(dir + "KAT.JXS"));
    EXPECT_EQ(loanstest::dumpJox(jox), before);
  }
}

TEST(JoxadmCompress, ProgressOfEachIndexStaysWhileTheSwapIsAsked) {
  Sandbox box;
  fixture(box);
  const RunResult asked = box.run("JOXADM", {"bazospis"}, kOpen + " A M K T");
  EXPECT_EQ(asked.row(22), "Czy zbiór \"rob.jox\" wstawić na miejsce aktualnego zbioru jox,") << asked.screen_text();
  // Each index on two rows from row 4: its bar all shaded, its entries
  // all done (the fixture's counts: pw 3, lw 3, pr 2, lr 2, st 4, so 4).
  std::string bar;
  for (int i = 0; i < 80; ++i) bar += "░";
  const char* const syms[] = {"pw", "lw", "pr", "lr", "st", "so"};
  const int counts[] = {3, 3, 2, 2, 4, 4};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(syms[i]);
    EXPECT_EQ(asked.row(4 + 3 * i), bar) << asked.screen_text();
    std::string line(71, ' ');
    line.replace(0, 8, "indeks: ");
    line.replace(8, 2, syms[i]);
    line.replace(20, 8, "Wykonano");
    line.replace(31, 7, " 100,0%");
    line.replace(50, 21, "(         /         )");
    const std::string n = std::to_string(counts[i]);
    line.replace(59 - n.size(), n.size(), n);
    line.replace(70 - n.size(), n.size(), n);
    EXPECT_EQ(asked.row(5 + 3 * i), line) << asked.screen_text();
  }
}

TEST(JoxadmCompress, OtherKeyGivesUpWithoutAFile) {
  Sandbox box;
  fixture(box);
  const RunResult r = box.run("JOXADM", {"bazospis"}, kOpen + " A M K x" + " \\F0" + kOut);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_FALSE(box.exists("rob.jox") || box.exists("ROB.JOX"));
}

// A compression whose rob.jox the disk cannot hold, on a small disk of its
// own swept over its free space in steps of 4 KB (a page) up to the first
// size where the copy fits: below it rob.jox, begun or not, is removed;
// the failed write is said (0110, never "Nie można założyć zbioru
// roboczego", which is for a rob.jox found there) below the copy's
// progress as far as it went; the loans file is as it was; and JOXADM ends
// with 1.  Among the sizes are some where rob.jox was made and its copy
// then failed (the progress of the first index shown).
TEST(JoxadmCompress, ARobJoxTheDiskCannotHoldIsRemovedAndTheWriteSaid) {
  const std::string keys = kOpen + " A M K T";
  int failed = 0, copying = 0;
  bool fits = false;
  for (int kb = 0; kb <= 256 && !fits; kb += 4) {
    SCOPED_TRACE(std::to_string(kb) + " KB free");
    Sandbox box;
    qeltest::SmallDisk disk(box.dir(), 1 << 20);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    fixture(box);
    const std::string before = dump(box);
    ASSERT_TRUE(qeltest::waitForHandedCloses());
    ASSERT_TRUE(disk.leaveFree(static_cast<uint64_t>(kb) * 1024));
    const RunResult r = box.run("JOXADM", {"bazospis"}, keys);
    if (r.screen_contains("Czy zbiór \"rob.jox\" wstawić na miejsce aktualnego zbioru jox,")) {
      fits = true;
      break;
    }
    ++failed;
    if (r.screen_contains("indeks: pw")) ++copying;
    EXPECT_EQ(r.row(24).find("Brak pamięci dyskowej"), 0u) << r.screen_text();
    EXPECT_FALSE(r.screen_contains("Nie można założyć")) << r.screen_text();
    EXPECT_FALSE(r.screen_contains("poprawnie")) << r.screen_text();
    EXPECT_FALSE(box.exists("rob.jox") || box.exists("ROB.JOX"));
    EXPECT_EQ(dump(box), before);
    const RunResult end = box.run("JOXADM", {"bazospis"}, keys + " \\ESC \\F0" + kOut);
    EXPECT_EQ(end.exit_code, 1) << end.screen_text();
    EXPECT_FALSE(box.exists("rob.jox") || box.exists("ROB.JOX"));
    EXPECT_EQ(dump(box), before);
  }
  EXPECT_TRUE(fits);
  EXPECT_GT(copying, 0) << "rob.jox made and its copy failing is among the sizes";
  EXPECT_GT(failed, copying) << "rob.jox not made is among them";
}

}  // namespace

namespace {

// ------------------------------------------------------ group prolongation

// Every "period=N" of the dump, in order.
std::vector<std::string> periods(const std::string& d) {
  std::vector<std::string> out;
  const std::regex re("period=(-?[0-9]+)");
  for (auto it = std::sregex_iterator(d.begin(), d.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

TEST(JoxadmProlong, ByDaysMovesEachLoanAndLeavesOpenEndedOnes) {
  Sandbox box;
  fixture(box);
  const std::vector<std::string> before = periods(dump(box));
  const RunResult r = box.run("JOXADM", {"bazospis"}, kOpen + " A G S " + typed("7") + " \\ENTE");
  EXPECT_EQ(r.row(24).find("Zakończono modyfikację wypożyczeń"), 0u) << r.screen_text();
  const std::vector<std::string> after = periods(dump(box));
  ASSERT_EQ(after.size(), before.size());
  int moved = 0, kept = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == "30000") {
      EXPECT_EQ(after[i], "30000") << "an open-ended loan stays open-ended";
      ++kept;
    } else {
      EXPECT_EQ(std::stoi(after[i]), std::stoi(before[i]) + 7);
      ++moved;
    }
  }
  EXPECT_EQ(moved, 4) << "two loans, lw and pw each";
  EXPECT_EQ(kept, 2);
}

TEST(JoxadmProlong, BadAnswersAskAgainAndChangeNothing) {
  struct Case {
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {" S 1 x", "Niepoprawna odpowiedź"},
      {" D 2024.03.05", "Niepoprawna data"},  // today is not later than today
      {" D 2024.02.30", "Niepoprawna data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Sandbox box;
    fixture(box);
    const std::string before = dump(box);
    std::string keys = kOpen + " A G";
    const std::string k = c.keys;
    keys += " " + k.substr(1, 1) + " " + typed(k.substr(3)) + " \\ENTE";
    const RunResult r = box.run("JOXADM", {"bazospis"}, keys);
    EXPECT_EQ(r.row(24).find(c.message), 0u) << r.screen_text();
    const RunResult end = box.run("JOXADM", {"bazospis"}, keys + " \\ESC \\ENTE" + kOut);
    EXPECT_EQ(end.exit_code, 0) << end.screen_text();
    EXPECT_EQ(dump(box), before);
  }
}

// Kind D on clocks of the loans dates' last decade: a day later than the
// clock's today is taken, today or a past day refused (a year 9x never read
// as 199x), and a clock past 2099 refused with message 275.
TEST(JoxadmProlong, GivenDayAgainstTheClocksToday) {
  struct Case {
    const char* clock;
    const char* date;
    const char* message;
  };
  const Case cases[] = {
      {"2089-06-01 10:00:00", "2089.05.31", "Niepoprawna data"},
      {"2089-06-01 10:00:00", "2089.06.02", "Zakończono modyfikację wypożyczeń"},
      {"2096-02-28 10:00:00", "2095.12.31", "Niepoprawna data"},
      {"2096-02-28 10:00:00", "2096.02.28", "Niepoprawna data"},
      {"2096-02-28 10:00:00", "2096.02.29", "Zakończono modyfikację wypożyczeń"},
      {"2099-12-30 10:00:00", "2099.12.31", "Zakończono modyfikację wypożyczeń"},
      {"2100-01-01 10:00:00", "2000.01.02", "Niepoprawna data systemowa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clock) + " " + c.date);
    Sandbox box;
    fixture(box);
    const std::string before = dump(box);
    qeltest::RunOptions o;
    o.env = {{"QEL_CLOCK", c.clock}};
    const RunResult r = box.run("JOXADM", {"bazospis"}, kOpen + " A G D " + typed(c.date) + " \\ENTE", o);
    EXPECT_EQ(r.row(24).find(c.message), 0u) << r.screen_text();
    const bool done = std::string(c.message).find("Zakończono") == 0;
    EXPECT_EQ(dump(box) != before, done);
  }
}

// ------------------------------------------- rewriting, receipt queue

TEST(JoxadmRewrite, SoundReferencesGiveNoErrors) {
  for (const char* choice : {"1", "2", "3"}) {
    SCOPED_TRACE(choice);
    Sandbox box;
    fixture(box);
    const std::string before = dump(box);
    const RunResult r = box.run("JOXADM", {"bazospis"}, kOpen + " A N " + choice);
    EXPECT_EQ(r.row(24).find("Zakończono sprawdzanie, nie było błędów"), 0u) << r.screen_text();
    EXPECT_EQ(dump(box), before);
  }
}

TEST(JoxadmQueue, CreatedThenEmptied) {
  Sandbox box;
  fixture(box);
  const RunResult made = box.run("JOXADM", {"bazospis"}, kOpen + " A M Z");
  EXPECT_EQ(made.row(24).find("Zbiór założono"), 0u) << made.screen_text();
  EXPECT_TRUE(box.exists("kat.rew") || box.exists("KAT.REW"));
  const RunResult emptied = box.run("JOXADM", {"bazospis"}, kOpen + " A M P \\F0" + kOut);
  EXPECT_EQ(emptied.exit_code, 0) << emptied.screen_text();
  EXPECT_TRUE(box.exists("kat.rew") || box.exists("KAT.REW"));
}

}  // namespace

namespace {

// ------------------------------------------------------- forced deletion

TEST(JoxadmForced, OneSideOfALoanDeletedAfterTak) {
  Sandbox box;
  fixture(box);
  const std::string before = dump(box);
  const std::string keys = kOpen + " A B 1 " + typed("C-001") + " \\ENTE";
  const RunResult shown = box.run("JOXADM", {"bazospis"}, keys);
  EXPECT_EQ(trimmed(shown.row(11)), "Wypożyczone przez:" + std::string(18, ' ') + "C3") << shown.screen_text();
  // Anything but TAK keeps the entry.
  box.run("JOXADM", {"bazospis"}, keys + " \\F7 " + typed("NIE") + " \\ENTE");
  EXPECT_EQ(dump(box), before);
  box.run("JOXADM", {"bazospis"}, keys + " \\F7 " + typed("TAK") + " \\ENTE");
  const std::string after = dump(box);
  EXPECT_NE(after, before);
  EXPECT_EQ(after.find("lw key=32 data=79 dups=N keys=2"), after.find("lw key=32")) << after;
  EXPECT_NE(after.find("reader=\"C3\" book=\"C 001\""), std::string::npos) << "its pw side stays\n" << after;
}

// ------------------------------------------------------ reminder removal

// Gives the loan of book by reader three reminders, lw and pw alike: ""
// or what failed.
std::string threeReminders(const Sandbox& box, const std::string& book, const std::string& reader) {
  return qeltest::inDir(box, [&]() -> std::string {
    int32_t h = 0;
    if (OPENX(loansName(box).c_str(), 'W', &h) != ST_OK) return "open";
    const std::string mb = qelfix::mz(book), mr = qelfix::mz(reader);
    std::string lk = loanstest::ident(mb), pk = loanstest::ident(mr) + loanstest::ident(mb);
    uint8_t lwd[79], pwd[47];
    int32_t lref = 0, pref = 0;
    std::string e;
    if (GETKEY(h, "lw", lk.data(), &lref, 'E', nullptr, 79, lwd) != ST_OK ||
        GETKEY(h, "pw", pk.data(), &pref, 'E', nullptr, 47, pwd) != ST_OK) {
      e = "no loan of " + book;
    } else {
      loans::LoanBlock b;
      loans::unpackLoanBlock(lwd + 32, b);
      b.reminders = 3;
      b.latest = 30;
      b.before = 20;
      b.third = 10;
      loans::packLoanBlock(b, lwd + 32);
      loans::packLoanBlock(b, pwd);
      if (MODKEY(h, "lw", lk.data(), lref, lwd) != ST_OK || MODKEY(h, "pw", pk.data(), pref, pwd) != ST_OK) e = "modify";
    }
    CLOSEX(h);
    return e;
  });
}

TEST(JoxadmReminders, OnlyTheLoansOfTheConditionsLoseTheirReminders) {
  Sandbox box;
  fixture(box);
  ASSERT_EQ(threeReminders(box, "Ż-101", "C1"), "");
  ASSERT_EQ(threeReminders(box, "Ż-102", "C2"), "");
  const std::string before = dump(box);
  // The conditions form comes first.
  const RunResult form = box.run("JOXADM", {"bazospis"}, kOpen + " A M M");
  EXPECT_TRUE(form.screen_contains("Ustaw warunki i naciśnij \"Enter\":")) << form.screen_text();
  // The reader's subfield 100 $a must be C2 (the form's fields 25-27,
  // after twelve fields of the ranges); then all of its reminders go.
  std::string keys = kOpen + " A M M";
  for (int i = 0; i < 12; ++i) keys += " \\TBL";
  keys += " " + typed("100") + " \\TBL " + typed("a") + " \\TBL " + typed("C2") + " \\TBL \\ENTE W";
  const RunResult done = box.run("JOXADM", {"bazospis"}, keys);
  EXPECT_EQ(done.row(24).find("Koniec poprawiania"), 0u) << done.screen_text();
  const std::string after = dump(box);
  EXPECT_NE(after, before);
  const std::string three = "reminders=3 latest=30 before=20 third=10";
  const std::string none = "reminders=0 latest=0 before=0 third=0";
  // C1's loan keeps its three reminders on both sides, C2's has none.
  std::regex c1("reader=\"C1\"[^\n]*" + three), c2("reader=\"C2\"[^\n]*" + none);
  EXPECT_TRUE(std::regex_search(after, c1)) << after;
  EXPECT_TRUE(std::regex_search(after, c2)) << after;
  EXPECT_EQ(after.find("reader=\"C2\" mark=W day=11600 period=14 " + three), std::string::npos) << after;
  // Enter at the form and at the question: nothing changes.
  const RunResult none2 = box.run("JOXADM", {"bazospis"}, kOpen + " A M M \\ENTE \\ENTE" + kOut);
  EXPECT_EQ(dump(box), after);
}

// ------------------------------------------ identifiers of the books

// The books database built again with a previous-identifier subfield
// 852 $p: the copy of document 6 now carries "Ż-202", its former
// identifier "Ż-102" (the one its loan and reservations were made under)
// in $p; the copy of document 8 has a $p that no loan names.  The
// documents keep their numbers.
const char* const kRenamedBooks =
    "index ID sygnatura 20 flags 10 unique\n"
    "index TY tytul 60\n"
    "field 245 index TY\n"
    "sub a\n"
    "field 852\n"
    "sub h index ID loans 04\n"
    "sub s loans 40\n"
    "sub p\n"
    "loanstd 0 30 14 5 3 0 0 0 50\n"
    "loanstd 1 0 0 0 0 0 0 0 0\n"
    "loanstatus 0 zwykły\n"
    "loanstatus 1 czytelnia\n"
    "loanpass ab12\n"
    "doc\n245 $a Przedwiośnie\n852 $h Ż-101(P) $s 0\n"
    "doc\n245 $a Lalka\n852 $h X-1 $s 0 $p Q-9\n852 $h Ż-202 $s 0 $p Ż-102\n"
    "doc\n245 $a Chłopi\n852 $h Ż-103 $s 0\n"
    "doc\n245 $a Ferdydurke\n852 $h Ż-204 $s 0 $p Ż-999\n"
    "doc\n245 $a Encyklopedia\n852 $h C-001 $s 1\n";

TEST(JoxadmRewrite, PreviousIdentifiersGiveWayToTheCurrentOnes) {
  Sandbox box;
  fixture(box);
  for (const char* f : {"kat.baz", "kat.ind", "kat.org", "KAT.BAZ", "KAT.IND", "KAT.ORG"})
    std::remove(box.path(f).c_str());
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kRenamedBooks); }), "");
  const std::string before = dump(box);
  ASSERT_NE(before.find("book=\"Ż 102\""), std::string::npos) << before;
  // Without option X no book has a previous identifier: nothing changes.
  const RunResult plain = box.run("JOXADM", {"bazospis"}, kOpen + " A N 3");
  EXPECT_EQ(plain.row(24).find("Zakończono sprawdzanie, nie było błędów"), 0u) << plain.screen_text();
  EXPECT_EQ(dump(box), before);
  // With X naming 852 $p: the loan of Ż-102 is now Ż-202's, lw and pw.
  const std::vector<std::string> args = {"bazospis", "{X=\"852/p\"}"};
  const RunResult r = box.run("JOXADM", args, kOpen + " A N 3");
  EXPECT_EQ(r.row(24).find("Zakończono poprawianie"), 0u) << r.screen_text();
  const RunResult end = box.run("JOXADM", args, kOpen + " A N 3 \\ESC" + kOut);
  EXPECT_EQ(end.exit_code, 0) << end.screen_text();
  const std::string after = dump(box);
  // Only the loan's lw and pw keys change; reservations and history keep
  // the identifier they were made under.
  std::string want = before;
  const auto swap = [&](const std::string& from, const std::string& to) {
    const size_t at = want.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    want.replace(at, from.size(), to);
  };
  swap("book=\"Ż 102\" ref=6 reader=\"C2\" mark=W", "book=\"Ż 202\" ref=6 reader=\"C2\" mark=W");
  swap("reader=\"C2\" book=\"Ż 102\" ref=6 mark=W", "reader=\"C2\" book=\"Ż 202\" ref=6 mark=W");
  EXPECT_EQ(after, want);
  EXPECT_NE(after.find("book=\"Ż 202\" ref=6 reader=\"C2\""), std::string::npos) << after;
  EXPECT_NE(after.find("reader=\"C2\" book=\"Ż 202\""), std::string::npos) << after;
}

// A shelf relabelled: the books database built again from its standard
// head with the copies given (852 $h the current identifier, $p the
// previous one), after the standard loans and a loan of Ż-103 to C4, so
// that every copy the relabelling touches is lent.  The documents keep
// their numbers (5 to 9).
void relabelled(Sandbox& box, const std::string& copies) {
  box.write("joxv.hlp", kHelp);
  box.write("bazospis", kList);
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(loanstest::kStandardBooks,
                                                                        "lend Ż-103 C4 7 8 11752 30\n"); }),
            "");
  for (const char* f : {"kat.baz", "kat.ind", "kat.org", "KAT.BAZ", "KAT.IND", "KAT.ORG"})
    std::remove(box.path(f).c_str());
  std::string books = loanstest::kStandardBooks;
  books.erase(books.find("doc\n"));
  books.insert(books.find("sub s loans 40\n") + 15, "sub p\n");
  books += copies;
  ASSERT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", books); }), "");
}

// The entries of each index of a dump in key order, with the books of
// the loans file's lw and pw entries renamed by the table (each at most
// once): what the identifier correction must leave.
std::string renamed(const std::string& dump, const std::vector<std::pair<std::string, std::string>>& moves) {
  std::string out, head;
  std::vector<std::string> lines;
  auto flush = [&] {
    std::sort(lines.begin(), lines.end());
    if (!head.empty()) out += head + "\n";
    for (const std::string& l : lines) out += l + "\n";
    lines.clear();
  };
  size_t start = 0;
  while (start < dump.size()) {
    size_t end = dump.find('\n', start);
    std::string l = dump.substr(start, end - start);
    start = end + 1;
    if (l.rfind("  ", 0) != 0) {
      flush();
      head = l;
      continue;
    }
    const bool loan = head.rfind("lw ", 0) == 0 || head.rfind("pw ", 0) == 0;
    for (const auto& [from, to] : moves) {
      const std::string a = "book=\"" + from + "\"";
      const size_t at = l.find(a);
      if (loan && at != std::string::npos) {
        l.replace(at, a.size(), "book=\"" + to + "\"");
        break;
      }
    }
    // In key order: the book first in lw, the reader first in pw.
    lines.push_back(l);
  }
  flush();
  return out;
}

const std::vector<std::string> kCorrection = {"bazospis", "{X=\"852/p\"}"};

// A relabelled shelf: a chain (Ż-101, lent to C1, is now Ż-102; Ż-102,
// lent to C2, Ż-103; Ż-103, lent to C4, Ż-105) and a swap (Ż-101 and
// Ż-102, both lent).  Every loan moves whole.
TEST(JoxadmRewrite, RelabelledLentCopiesMoveWhole) {
  struct Case {
    const char* what;
    const char* copies;
    std::vector<std::pair<std::string, std::string>> moves;
  };
  const Case cases[] = {
      {"chain",
       "doc\n245 $a Przedwiośnie\n852 $h Ż-102 $s 0 $p Ż-101\n"
       "doc\n245 $a Lalka\n852 $h Ż-103 $s 0 $p Ż-102\n"
       "doc\n245 $a Chłopi\n852 $h Ż-105 $s 0 $p Ż-103\n"
       "doc\n245 $a Ferdydurke\n852 $h Ż-104 $s 0\n"
       "doc\n245 $a Encyklopedia\n852 $h C-001 $s 1\n",
       {{"Ż 103", "Ż 105"}, {"Ż 102", "Ż 103"}, {"Ż 101", "Ż 102"}}},
      {"swap",
       "doc\n245 $a Przedwiośnie\n852 $h Ż-102 $s 0 $p Ż-101\n"
       "doc\n245 $a Lalka\n852 $h Ż-101 $s 0 $p Ż-102\n"
       "doc\n245 $a Chłopi\n852 $h Ż-103 $s 0\n"
       "doc\n245 $a Ferdydurke\n852 $h Ż-104 $s 0\n"
       "doc\n245 $a Encyklopedia\n852 $h C-001 $s 1\n",
       {{"Ż 101", "Ż 102"}, {"Ż 102", "Ż 101"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    relabelled(box, c.copies);
    const std::string before = dump(box);
    const RunResult r = box.run("JOXADM", kCorrection, kOpen + " A N 3");
    EXPECT_EQ(r.row(24).find("Zakończono poprawianie"), 0u) << r.screen_text();
    EXPECT_EQ(box.run("JOXADM", kCorrection, kOpen + " A N 3 \\ESC" + kOut).exit_code, 0);
    // lw and pw carry every loan under its copy's current identifier, its
    // reader, references and loan block unchanged; reservations and the
    // history keep the identifiers they were made under.
    EXPECT_EQ(renamed(dump(box), {}), renamed(before, c.moves));
  }
}

// The refused change is named by the identifiers as the book keeps them
// (as the cataloguer typed them), the loan's entry above it decoded from
// its keys.
TEST(JoxadmRewrite, ACorrectionThatCannotMoveEveryLoanChangesNothing) {
  const struct {
    const char* previous;  // Ż-101's copy: its previous identifier (852 $p)
    const char* current;   // its identifier now (852 $h), the key of Ż-102
  } cases[] = {{"Ż-101", "Ż-102"}, {"ż.101", "Ż/102(P)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.previous);
    Sandbox box;
    // Ż-103 (C4's) could move to the free Ż-105, but Ż-101 (C1's) would land
    // on Ż-102, whose loan to C2 does not move: its copy was relabelled
    // Ż-106 without keeping Ż-102 as its previous identifier.
    relabelled(box, std::string("doc\n245 $a Przedwiośnie\n852 $h ") + c.current + " $s 0 $p " + c.previous +
                        "\n"
                        "doc\n245 $a Lalka\n852 $h Ż-106 $s 0\n"
                        "doc\n245 $a Chłopi\n852 $h Ż-105 $s 0 $p Ż-103\n"
                        "doc\n245 $a Ferdydurke\n852 $h Ż-104 $s 0\n"
                        "doc\n245 $a Encyklopedia\n852 $h C-001 $s 1\n");
    const std::string before = dump(box);
    const RunResult r = box.run("JOXADM", kCorrection, kOpen + " A N 3");
    EXPECT_EQ(r.row(24).find("Nie można zmodyfikować wypożyczenia (książka)"), 0u) << r.screen_text();
    EXPECT_FALSE(r.screen_contains("Zakończono")) << r.screen_text();
    // The loan that could not be moved, named.
    EXPECT_EQ(trimmed(r.row(12)), "Identyfikator czytelnika:  C1") << r.screen_text();
    EXPECT_EQ(trimmed(r.row(13)), "Identyfikator książki:     Ż 101") << r.screen_text();
    EXPECT_EQ(trimmed(r.row(15)), "Nie można poprawić; zbiór pozostał bez zmian") << r.screen_text();
    EXPECT_EQ(trimmed(r.row(16)), std::string("zamiana:  ") + c.previous) << r.screen_text();
    EXPECT_EQ(trimmed(r.row(17)), std::string("na:       ") + c.current) << r.screen_text();
    EXPECT_EQ(box.run("JOXADM", kCorrection, kOpen + " A N 3 \\ESC" + kOut).exit_code, 0);
    EXPECT_EQ(dump(box), before);
  }
}

// ------------------------------------ a desk lending during a compression

// A desk in a child process: the loans library on the pair's loans file
// with shared work on (the books lock taken for each change), lending
// Ż-103 to C4.  Its user answers T to "Baza niedostępna; czy próbę
// powtórzyć" while the lock is held elsewhere.  Exit code 0 when lent.
[[noreturn]] void deskLends(const std::string& dir) {
  if (chdir(dir.c_str()) != 0) _exit(10);
  btCacheReset();
  if (qelfix::open("kat", 'r') != 0) _exit(11);
  std::strcpy(NAZbaz, "kat");
  loans::WYKON2b();
  loans::WYKON2c();
  loanstest::codeIdentifiersAs(1);
  wskop3 |= 0x40;
  {
    std::string answers;
    for (int i = 0; i < 400; ++i) answers += "T \\ESC ";
    std::FILE* f = std::fopen("deskkeys", "w");
    std::fputs(answers.c_str(), f);
    std::fclose(f);
    qeltest::use_script("deskkeys");
  }
  if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) _exit(12);
  const std::string failed = loanstest::writeSection(qelfix::mz("lend Ż-103 C4 7 8 11752 30\n"));
  loans::ZAMjox();
  _exit(failed.empty() ? 0 : 13);
}

TEST(JoxadmCompressDesk, ALoanMadeWhileTheQuestionWaitsKeepsTheCopyOut) {
  if (!qeltest::Terminals::available()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  fixture(box);
  // Shared work (W): the administrator and the desk take the books lock.
  box.write("bazospis", "SYS\nKsiazki W kat czyt\n");
  qeltest::Terminals t;
  // Its exit code kept in rc.txt.
  t.start("a", box.dir(), "sh -c '" + qeltest::program_path("JOXADM") + " bazospis; echo $? > rc.txt'");
  ASSERT_TRUE(t.waitFor("a", "Ksiazki")) << t.screen();
  t.keys("a", {"Enter"});
  ASSERT_TRUE(t.waitFor("a", "Podaj hasło")) << t.screen();
  t.type("a", "ab12");
  ASSERT_TRUE(t.waitFor("a", "Działania dla Administratora")) << t.screen();
  t.type("a", "A");
  ASSERT_TRUE(t.waitFor("a", "Działania administratora")) << t.screen();
  t.type("a", "M");
  ASSERT_TRUE(t.waitFor("a", "Kompresowanie zbioru JOX")) << t.screen();
  t.type("a", "K");
  ASSERT_TRUE(t.waitFor("a", "duże T aby kontynuować")) << t.screen();
  t.type("a", "T");
  // The copy is made; the question waits for the administrator with the
  // lock released, so the desks go on.
  ASSERT_TRUE(t.waitFor("a", "wstawić na miejsce aktualnego zbioru jox")) << t.screen();
  EXPECT_FALSE(box.exists("TMP/kat.tmp") || box.exists("TMP/KAT.TMP")) << "the books lock is held";

  const pid_t desk = fork();
  if (desk == 0) deskLends(box.dir());
  ASSERT_GT(desk, 0);
  int status = 0;
  ASSERT_EQ(waitpid(desk, &status, 0), desk);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the desk could not lend while the question waited";

  // T: the copy lacks the desk's loan, so it is not put in place.
  t.type("a", "T");
  ASSERT_TRUE(t.waitFor("a", "kompresję należy powtórzyć")) << t.screen();
  const std::string after = dump(box);
  EXPECT_NE(after.find("book=\"Ż 103\" ref=8 reader=\"C4\" mark=W"), std::string::npos) << after;
  EXPECT_NE(after.find("reader=\"C4\" book=\"Ż 103\" ref=7 mark=W"), std::string::npos) << after;
  // Every loan of before is there too.
  for (const char* loan : {"book=\"Ż 101\" ref=5 reader=\"C1\"", "book=\"Ż 102\" ref=6 reader=\"C2\"",
                           "book=\"C 001\" ref=7 reader=\"C3\""})
    EXPECT_NE(after.find(loan), std::string::npos) << loan << "\n" << after;
  EXPECT_FALSE(box.exists("kat.jxs") || box.exists("KAT.JXS"));
  EXPECT_FALSE(box.exists("rob.jox") || box.exists("ROB.JOX"));
  EXPECT_FALSE(box.exists("TMP/kat.tmp") || box.exists("TMP/KAT.TMP"));
  t.keys("a", {"Escape"});
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    t.keys("a", {"F10"});
  }
  EXPECT_TRUE(t.ended("a")) << t.screen();
  // The compression was not done: the run does not end with 0.
  EXPECT_EQ(box.read("rc.txt"), "1\n");
}

// ------------------------------------------------- every write in turn

// The group prolongation by 7 days with each write of the run failing in
// turn (support/writesweep.h), at the terminal and as a night job's key
// script (which ends at the password: no terminal to type it at).  After
// each row every loan is as it was or prolonged (its period 7 days longer,
// an open-ended one left), its lw and pw entries alike, and every loan
// prolonged when nothing failed; "Zmieniono wypożyczeń" on the screen and
// "zmieniono" in the loans log count the loans prolonged on the disk.

// The loans of a dump's lw or pw section: "book reader" -> period.
std::map<std::string, int> periods(const std::string& dump, const std::string& section) {
  std::map<std::string, int> out;
  std::istringstream in(dump);
  std::string line, now;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != ' ') {
      now = line.substr(0, line.find(' '));
      continue;
    }
    if (now != section) continue;
    auto field = [&](const std::string& name) {
      const size_t at = line.find(" " + name + "=");
      if (at == std::string::npos) return std::string();
      const size_t from = at + name.size() + 2;
      const size_t to = line[from] == '"' ? line.find('"', from + 1) + 1 : line.find(' ', from);
      return line.substr(from, to - from);
    };
    out[field("book") + " " + field("reader")] = std::stoi(field("period"));
  }
  return out;
}

// The number in a text after its label, -1 when the label is not there.
int countAfter(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  return std::atoi(text.c_str() + at + label.size());
}

class JoxadmWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

// The sweep of the group prolongation under the list entry's access
// letters (and the rest of its line).
void sweepProlongation(const std::string& access, const qeltest::SweepKind& kind) {
  qeltest::SweptRun run;
  run.program = "JOXADM";
  run.make = qeltest::madeOnce([](const Sandbox& box) {
    box.write("joxv.hlp", kHelp);
    ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
  });
  run.label = "Ksiazki";
  run.entry = access + " kat czyt";
  run.work = "a b 1 2 A G S 7 \\ENTE";
  run.leave = "\\ESC" + kOut;
  run.blockFiles = {"kat.jox"};
  // Under Z the loans file's journal is kept between write opens: a run
  // whose write failed may leave it idle, for the next write open.
  run.idleJournals = {"kat.jo~"};
  // The password is asked: no night form of the prolongation.
  run.nightForm = false;
  static std::map<std::string, int> before;
  if (before.empty()) {
    Sandbox box;
    run.make(box);
    before = periods(dump(box), "lw");
    ASSERT_EQ(periods(dump(box), "pw"), before);
  }
  qeltest::sweepWrites(run, kind, [](const Sandbox& box, const qeltest::SweepOutcome& o) {
    const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err;
    const std::string now = dump(box);
    const std::map<std::string, int> lw = periods(now, "lw");
    EXPECT_EQ(periods(now, "pw"), lw) << "the two sides disagree\n" << now << said;
    ASSERT_EQ(lw.size(), before.size()) << now;
    int prolonged = 0, prolongable = 0;
    for (const auto& [loan, period] : before) {
      const int want = period == 30000 ? period : period + 7;
      prolongable += want != period;
      const int have = lw.at(loan);
      EXPECT_TRUE(have == period || have == want) << loan << " " << have << "\n" << said;
      prolonged += have != period;
    }
    // Without a terminal the entry's key script answers the password too,
    // so the run prolongs as it does at the terminal.
    if (!o.failed) {
      EXPECT_EQ(prolonged, prolongable) << said;
    }
    const int shown = countAfter(o.r.screen_text(), "Zmieniono wypożyczeń:");
    if (shown >= 0) {
      EXPECT_EQ(shown, prolonged) << said;
    }
    const int logged = countAfter(box.exists("kat.log") ? box.read("kat.log") : "", "zmieniono ");
    if (logged >= 0) {
      EXPECT_EQ(logged, prolonged) << said;
    } else if (!o.failed && o.kind.ending != qeltest::SweepEnding::kNoTerminal) {
      ADD_FAILURE() << "no line in the loans log\n" << said;
    }
  });
}

TEST_P(JoxadmWrites, GroupProlongation) { sweepProlongation("r", GetParam()); }

// The pair shared (the books database's lock around each write) and the
// loans file's journal kept between write opens (Z): the pair's close
// removes the idle journal under the lock, whose file is one more write
// of the run.
TEST_P(JoxadmWrites, GroupProlongationSharedWithItsJournalKept) { sweepProlongation("CWMUZ", GetParam()); }

INSTANTIATE_TEST_SUITE_P(Writes, JoxadmWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace joxadm_e2e_test
