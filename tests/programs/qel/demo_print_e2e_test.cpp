// The demo catalogue prints: its builder compiles the card and bibliography
// formats with HOLT, and a print hand-off from QEL runs the demo's print
// script, which prints with QELD (FALM sorts the bibliography), converts the
// print file to UTF-8 and shows it in the pager ($PAGER: here a script that
// keeps a copy of what it was given) when it runs at a terminal; without
// one (as here, and in a night job) it leaves the text in its file and
// pages nothing.  The script finds the programs beside QEL (QEL puts its
// own folder first on the script's PATH) or on PATH; a print
// whose script is missing or fails is said by QEL, naming the script.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/harness.h"
#include "support/tmux.h"

namespace demo_print_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

bool makeDemo(const Sandbox& box) { return qeltest::buildDemo(box, "qeldemo"); }

// A text as keys: every character one key, blanks spelled out, ";" (a
// comment in a key file) escaped.
std::string text(const std::string& utf8) {
  std::string k;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == ' ') k += " \\SPAC ";
    else if (c == ';') k += " \\; ";
    else k += c;
    // A blank after the last byte of a character.
    if (i + 1 == utf8.size() || (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) != 0x80) k += ' ';
  }
  return k;
}

// From the database list: the catalogue, the standard question with the
// value on one row (0 autor, 2 hasło), searched; Esc passes the count.
std::string find(int row, const std::string& value) {
  std::string k = "\\ENTE \\F6 I";
  for (int i = 0; i < row; ++i) k += " \\STD";
  return k + " " + text(value) + " \\ENTE \\ESC";
}

// Ctrl+F8 on a found document: the print menu, the choice, and Esc for
// "Przekazano do drukowania".
std::string print(char choice) { return std::string(" \\FC8 ") + choice + " \\ESC"; }

// From the browse screen of a search back out of QEL.
const char* const kLeave = " \\F0 \\F0 \\F0 \\F0";

// The folder of the built programs.
std::string binDir() {
  const std::string qel = qeltest::program_path("QEL");
  return qel.substr(0, qel.rfind('/'));
}

// QEL on the demo with a pager that copies the text it shows to shown.txt;
// PATH holds the programs' folder unless withPrograms is false.
RunResult runQel(const Sandbox& box, const std::string& keys, bool withPrograms = true) {
  box.write("pager.sh", "#!/bin/sh\ncp \"$1\" shown.txt\n");
  ::chmod(box.path("pager.sh").c_str(), 0755);
  RunOptions o;
  const char* path = std::getenv("PATH");
  o.env = {{"PAGER", box.path("pager.sh")},
           {"PATH", (withPrograms ? binDir() + ":" : std::string()) + (path ? path : "/usr/bin:/bin")}};
  return box.run("QEL", {"bazospis"}, keys, o);
}

size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

TEST(QelDemoPrint, TheBuildCompilesTheFormatsAndWritesThePrintScripts) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  for (const char* name : {"OPEPKART.TTT", "OPEPBIBL.TTT"}) {
    ASSERT_TRUE(box.exists(name)) << name;
    // A compiled format of the current kind for the Mazovia code page.
    EXPECT_EQ(box.read(name).substr(0, 2), "\xFF" "4") << name;
  }
  for (const char* name : {"32katkka.bat", "32katbia.bat", "vzawbaz.bat", "pzawbaz.bat"}) {
    struct stat st;
    ASSERT_EQ(::stat(box.path(name).c_str(), &st), 0) << name;
    EXPECT_TRUE(st.st_mode & S_IXUSR) << name;
    // No folder of the build in the script: a moved checkout still prints.
    EXPECT_EQ(box.read(name).find(binDir()), std::string::npos) << name;
  }
  // A demo directory from before the formats: they are made, the database
  // is kept as it is.
  const std::string baz = box.read("KATALOG.BAZ");
  std::remove(box.path("OPEPBIBL.TTT").c_str());
  ASSERT_TRUE(makeDemo(box));
  EXPECT_TRUE(box.exists("OPEPBIBL.TTT"));
  EXPECT_EQ(box.read("KATALOG.BAZ"), baz);
}

// The database is open for modification while QEL hands the document over:
// QELD still reads it, and QEL writes to it again afterwards.
TEST(QelDemoPrint, AFoundDocumentPrintsAsACardInUtf8) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  RunResult r = runQel(box, find(0, "Żeromski Stefan") + print('3') + " \\F3 \\END " + text(" x") + " \\F8" + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_TRUE(box.exists("karta.txt")) << box.read("druk.out");
  const std::string card = box.read("karta.txt");
  EXPECT_NE(card.find("Żeromski, Stefan"), std::string::npos) << card;
  EXPECT_NE(card.find("Przedwiośnie / Stefan Żeromski"), std::string::npos) << card;
  // One card: the document found, and no other of the author.
  EXPECT_EQ(card.find("Ludzie bezdomni"), std::string::npos) << card;
  EXPECT_EQ(card.find('\r'), std::string::npos);
  // No terminal: nothing paged.
  EXPECT_FALSE(box.exists("shown.txt"));
  // The modification after the print was saved.
  EXPECT_NE(box.read("katalog.log").find("5 M"), std::string::npos);
}

// Text of the catalogue that would mean something to a shell is printed as
// it stands and runs nothing.
TEST(QelDemoPrint, CatalogueTextNeverReachesTheShell) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const std::string added = " `touch x1` $(touch x2) ';touch x3";
  // The author's row is the fourth of the editor (LDR, 008, 020, 100).
  RunResult r = runQel(box, find(0, "Żeromski Stefan") + " \\F3 \\STD \\STD \\STD \\END " + text(added) + " \\F8" +
                                print('3') + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_NE(box.read("karta.txt").find("Żeromski, Stefan" + added), std::string::npos) << box.read("karta.txt");
  for (const char* name : {"x1", "x2", "x3"}) EXPECT_FALSE(box.exists(name)) << name;
}

// A print that fails shows why in the pager, and QEL goes on; the run
// does not end with 0.
TEST(QelDemoPrint, AFailedPrintShowsItsReason) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  std::remove(box.path("OPEPKART.TTT").c_str());
  RunResult r = runQel(box, find(0, "Żeromski Stefan") + print('3') + kLeave);
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
  const std::string shown = box.read("karta.txt");
  EXPECT_NE(shown.find("Drukowanie nie powiodło się (QELD)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("nie ma takiego formatu"), std::string::npos) << shown;
}

// A print line whose script is not in the catalogue's folder, and one whose
// script fails (also one stopped by a full disk): QEL names the script,
// does not claim the hand-off, and its run, left as usual afterwards, ends
// with 5 (it ended with 0, the print lost without a trace in the exit
// code).
TEST(QelDemoPrint, AMissingOrFailingScriptIsSaid) {
  struct Case {
    const char* what;
    const char* script;  // the card script's text, nullptr: none
    const char* said;
  };
  const Case cases[] = {
      {"no script", nullptr, "Nie ma skryptu drukowania: 32katkka.bat"},
      {"a script ending with 3", "#!/bin/sh\nexit 3\n", "Skrypt drukowania zakończył się błędem (  3): 32katkka.bat"},
      {"a script whose print file meets a full disk", "#!/bin/sh\nprintf 'karta' >/dev/full\n",
       "Skrypt drukowania zakończył się błędem (  1): 32katkka.bat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    ASSERT_TRUE(makeDemo(box));
    std::remove(box.path("32katkka.bat").c_str());
    if (c.script != nullptr) {
      box.write("32katkka.bat", c.script);
      ::chmod(box.path("32katkka.bat").c_str(), 0755);
    }
    // The key script ends at the message.
    const RunResult r = runQel(box, find(0, "Żeromski Stefan") + " \\FC8 3");
    EXPECT_TRUE(r.screen_contains(c.said)) << r.screen_text();
    EXPECT_FALSE(r.screen_contains("Przekazano do drukowania")) << r.screen_text();
    const RunResult left = runQel(box, find(0, "Żeromski Stefan") + print('3') + kLeave);
    EXPECT_EQ(left.exit_code, 5) << left.screen_text();
  }
}

// The print programs lie beside QEL: the script finds them there whatever
// PATH QEL was given (a night job's holds no build; with it QEL printed
// nothing and ended 5).  A QEL lying where they are not: the script says
// which it did not find, and QEL that the print failed.
TEST(QelDemoPrint, TheProgramsBesideQelAreFoundWhateverPath) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const RunResult r = runQel(box, find(0, "Żeromski Stefan") + print('3') + kLeave, false);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text() << box.read("karta.txt");
  EXPECT_NE(box.read("karta.txt").find("Przedwiośnie / Stefan Żeromski"), std::string::npos) << box.read("karta.txt");

  Sandbox alone;
  ASSERT_TRUE(makeDemo(alone));
  ASSERT_EQ(::mkdir(alone.path("qel").c_str(), 0755), 0);
  for (const char* f : {"QEL", "qel.hlp", "qelv.hlp"}) {
    const std::string copy = "cp " + binDir() + "/" + f + " " + alone.path("qel") + "/";
    ASSERT_EQ(std::system(copy.c_str()), 0) << f;
  }
  RunOptions o;
  o.env = {{"PATH", "/usr/bin:/bin"}};
  const RunResult lost = alone.run(alone.path("qel/QEL"), {"bazospis"}, find(0, "Żeromski Stefan") + " \\FC8 3", o);
  EXPECT_TRUE(lost.screen_contains("Skrypt drukowania zakończył się błędem (  1): 32katkka.bat")) << lost.screen_text();
  const std::string shown = alone.read("karta.txt");
  EXPECT_NE(shown.find("Drukowanie nie powiodło się (nie znaleziono: QELD FALM KRUP)"), std::string::npos) << shown;
}

// Three documents marked in the order 5, 6, 7 (Żeromski, Żeromski, Prus)
// print as a bibliography sorted by author and title.
TEST(QelDemoPrint, AMarkedListPrintsAsASortedBibliography) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  RunResult r =
      runQel(box, find(2, "Powieść polska") + " \\F6 \\F5 \\F6 \\F5 \\F6" + print('7') + " \\F0 \\F0 \\F0 \\F0 \\F0");
  ASSERT_TRUE(box.exists("bibliografia.txt")) << box.read("druk.out") << r.screen_text();
  const std::string bib = box.read("bibliografia.txt");
  const size_t lalka = bib.find("Prus, Bolesław. Lalka / Bolesław Prus");
  const size_t ludzie = bib.find("Żeromski, Stefan. Ludzie bezdomni");
  const size_t przedwiosnie = bib.find("Żeromski, Stefan. Przedwiośnie");
  ASSERT_NE(lalka, std::string::npos) << bib;
  ASSERT_NE(ludzie, std::string::npos) << bib;
  ASSERT_NE(przedwiosnie, std::string::npos) << bib;
  EXPECT_LT(lalka, ludzie) << bib;
  EXPECT_LT(ludzie, przedwiosnie) << bib;
  // The marked documents only, each once; no separator bytes left.
  EXPECT_EQ(count(bib, "Żeromski, Stefan. "), 2u) << bib;
  EXPECT_EQ(bib.find("Nad Niemnem"), std::string::npos) << bib;
  EXPECT_EQ(bib.find('\r'), std::string::npos);
  EXPECT_FALSE(box.exists("shown.txt"));
}

// The script itself, run as a night job runs it (no terminal, standard
// input /dev/null, its own session) and at a terminal (a tmux pane): the
// text of the print (here the failure's, no programs on PATH) is written
// to its file either way, the pager is run at the terminal only.
TEST(QelDemoPrint, ThePagerRunsOnlyAtATerminal) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  box.write("pager.sh", "#!/bin/sh\ncp \"$1\" shown.txt\n");
  ::chmod(box.path("pager.sh").c_str(), 0755);
  const std::string env = "env -i PATH=/usr/bin:/bin PAGER=" + box.path("pager.sh") + " ";
  const std::string night = "cd " + box.path("") + " && setsid " + env + "./32katkka.bat </dev/null >noc.out 2>&1";
  EXPECT_NE(std::system(night.c_str()), 0);
  EXPECT_NE(box.read("karta.txt").find("Drukowanie nie powiodło się (nie znaleziono: QELD FALM KRUP)"),
            std::string::npos)
      << box.read("karta.txt");
  EXPECT_FALSE(box.exists("shown.txt"));
  EXPECT_EQ(box.read("noc.out"), "");
  // At a terminal: paged.
  const std::string socket = "druk" + std::to_string(::getpid());
  qeltest::tmux(socket, {"new-session", "-d", "-s", "t", "-x", "80", "-y", "25", "-c", box.path(""),
                         env + "./32katkka.bat; echo KONIEC-SKRYPTU; sleep 30"});
  std::string screen;
  EXPECT_TRUE(qeltest::tmux_wait_for(socket, "t", "KONIEC-SKRYPTU", &screen)) << screen;
  qeltest::tmux(socket, {"kill-server"});
  EXPECT_EQ(box.read("shown.txt"), box.read("karta.txt"));
}

}  // namespace

}  // namespace demo_print_e2e_test
