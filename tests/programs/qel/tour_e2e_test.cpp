// The first session of docs/QEL.md typed as written, step after step, on
// the demo catalogue of `make run`: each step's keys are added to those of
// the steps before it, QEL is run on a fresh copy of the demo with them,
// and the screen the step promises is checked (and at the end the change
// log, the printed texts and the exit code).  A side look that the page
// names (the refusal of a second index row beside a '>' row, the
// operators' help) is run from the step it starts from without being
// carried on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/harness.h"

namespace tour_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typedUtf8;

struct Step {
  const char* what;
  std::string keys;                 // carried on to the next steps
  std::vector<std::string> shown;   // texts on the screen afterwards
  std::string aside = {};           // keys of a side look, not carried on
  std::vector<std::string> asideShown = {};
};

// The clearing of a criteria row: Home, Home reach its operator, a blank
// there clears it.
const char* const kClearRow = " \\HOM \\HOM \\SPAC ";

const std::vector<Step>& tour() {
  static const std::vector<Step> steps = {
      {"1. Enter opens the catalogue", "\\ENTE", {"wybierz operację, którą chcesz wykonywać", "Katalog"}},
      {"2. F2 enters a document, F8 saves, F10 ends",
       " \\F2 " + typedUtf8("Zażółć") + " \\F8 \\F0",
       {"wybierz operację, którą chcesz wykonywać"}},
      {"3. the author on the standard question",
       " \\F6 I " + typedUtf8("Żeromski Stefan") + " \\ENTE",
       {"dokument      5", "aŻeromski, Stefan", "aPrzedwiośnie"}},
      {"3. F5 the next hit", " \\F5", {"dokument      6", "aLudzie bezdomni"}},
      {"3. F4 back", " \\F4", {"dokument      5", "aPrzedwiośnie"}},
      {"4. F10, Down and a title: that book of the author",
       " \\F0 \\STD " + typedUtf8("Przedwiośnie") + " \\ENTE",
       {"dokument      5", "aPrzedwiośnie"}},
      // The '>' row typed while the title row still holds its value: Enter
      // refuses the combination.
      {"5. F10, the author row cleared and '>Żerom' typed",
       std::string(" \\F0") + kClearRow + "> " + typedUtf8("Żerom"),
       {"autor                       >  Żerom", "tytuł                       =  PRZEDWIOŚNIE"},
       " \\ENTE",
       {"Niepoprawnie ustawione kryteria (patrz \"help\")"}},
      {"5. the title row cleared: Enter walks the authors from Żerom on",
       std::string(" \\STD") + kClearRow + "\\ENTE",
       {"dokument      5", "aŻeromski, Stefan"}},
      {"5. F5, F5: past Żeromski's books", " \\F5 \\F5", {"dokument     35", "aŻuławski, Jerzy"}},
      {"6. a field row with a pattern joins the '>' row",
       " \\F0 \\ESC " + typedUtf8("245 a") + " \\ENTE @ " + typedUtf8("*globie") + " \\ENTE",
       {"dokument     35", "aNa srebrnym globie"}},
      {"7. the field row alone asks the first document's number",
       std::string(" \\F0") + kClearRow + "\\ENTE",
       {"podaj początkowy nr dokumentu"}},
      // F1, N on the form: the operators, and that a '>' row stands alone.
      {"7. 1 and Enter read from the first document",
       " 1 \\ENTE",
       {"dokument     35", "aNa srebrnym globie"},
       " \\F0 \\F1 N",
       {"USTAWIANIE KRYTERIUM - OPERATORY", "Wiersz indeksu z > lub < (albo przedział) stoi sam"}},
      {"8. F10, F10, then F5 finds the entered document by number", " \\F0 \\F0 \\F5 20 \\ENTE",
       {"dokument     20", "Zażółć"}},
      {"8. F7 and T delete it: the next one is shown", " \\F7 T", {"dokument     21", "aWesele"}},
      {"8. F10 asks another number: 5", " \\F0 5 \\ENTE", {"dokument      5", "aPrzedwiośnie"}},
      {"9. F3 modifies, F8 saves", " \\F3 \\END " + typedUtf8(" gęślą") + " \\F8", {"dokument      5", "dm gęślą"}},
      {"9. F6 marks it", " \\F6", {"dokument      5 *"}},
      {"10. Ctrl+F8, 3: the card; Ctrl+F8, 7: the bibliography", " \\FC8 3 \\ESC \\FC8 7 \\ESC", {"dokument      5 *"}},
      {"11. F10 asks another number, Enter: the main menu", " \\F0 \\ENTE", {"wybierz operację, którą chcesz wykonywać"}},
      {"11. F10 asks about the marked list", " \\F0", {"Nie zapisałeś listy"}},
      {"11. T drops it: the database list", " T", {"Wybierz bazę"}},
  };
  return steps;
}

// The folder of the built programs.
std::string binDir() {
  const std::string qel = qeltest::program_path("QEL");
  return qel.substr(0, qel.rfind('/'));
}

// QEL on a fresh demo with the keys, the programs' folder on PATH (the
// demo's print script finds QELD there, as under make run) and a pager
// that keeps what it was given.
RunResult runTour(const Sandbox& box, const std::string& keys) {
  EXPECT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  box.write("pager.sh", "#!/bin/sh\ncat \"$1\" >> shown.txt\n");
  ::chmod(box.path("pager.sh").c_str(), 0755);
  RunOptions o;
  const char* path = std::getenv("PATH");
  o.env = {{"PAGER", box.path("pager.sh")}, {"PATH", binDir() + ":" + (path ? path : "/usr/bin:/bin")}};
  return box.run("QEL", {"bazospis"}, keys, o);
}

void expectShown(const RunResult& r, const std::vector<std::string>& texts, const std::string& what) {
  for (const std::string& t : texts) EXPECT_TRUE(r.screen_contains(t)) << what << ": " << t << "\n" << r.screen_text();
}

TEST(QelTour, EveryStepShowsWhatThePageSays) {
  std::string keys;
  for (const Step& s : tour()) {
    SCOPED_TRACE(s.what);
    keys += s.keys;
    {
      Sandbox box;
      const RunResult r = runTour(box, keys);
      EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
      expectShown(r, s.shown, s.what);
    }
    if (!s.aside.empty()) {
      Sandbox box;
      const RunResult r = runTour(box, keys + s.aside);
      expectShown(r, s.asideShown, s.what);
    }
  }
}

// The whole tour and F10 on the database list: QEL ends with 0, the change
// log holds the entry, its deletion and the modification, the card and
// the bibliography of the marked book were printed.
TEST(QelTour, TheWholeTourEndsCleanly) {
  std::string keys;
  for (const Step& s : tour()) keys += s.keys;
  Sandbox box;
  const RunResult r = runTour(box, keys + " \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(qeltest::changeLog(box, "katalog.log"), (std::vector<std::string>{"20 W", "20 U", "5 M"}));
  // Without a terminal the print script pages nothing: the card is read
  // from its file.
  EXPECT_FALSE(box.exists("shown.txt"));
  const std::string shown = box.read("karta.txt");
  EXPECT_NE(shown.find("Przedwiośnie / Stefan Żeromski"), std::string::npos) << shown;
  EXPECT_EQ(box.read("karta.txt").find("Ludzie bezdomni"), std::string::npos) << box.read("karta.txt");
  EXPECT_NE(box.read("bibliografia.txt").find("Przedwiośnie"), std::string::npos) << box.read("bibliografia.txt");
  EXPECT_TRUE(qeltest::closedNoJournal(box, {"katalog.baz", "katalog.ind", "katalog.org"}, r.screen_text()));
}

}  // namespace

}  // namespace tour_e2e_test
