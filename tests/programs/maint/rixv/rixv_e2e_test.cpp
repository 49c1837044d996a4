// RIXV end to end: menu files and keys against the exit code and the
// state file menu.tmp; the value prompt /Z and the files it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/smalldisk.h"
#include "support/writesweep.h"

namespace rixv_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

std::string twenty(const std::string& head) { return head + std::string(20 - head.size(), '0'); }

struct MenuCase {
  const char* what;
  const char* file;         // the menu file's name ("*" names a batch file)
  std::string content;
  std::vector<std::string> args;  // after the file's name
  const char* keys;
  int code;
  const char* stateBefore;  // menu.tmp before the run, nullptr none
  const char* stateAfter;   // menu.tmp after it, nullptr none
};

// Twenty entry lines "linia 01" to "linia 20": more than the fifteen rows
// 9 to 23 show.
std::string twentyLines() {
  std::string s = "SYS\r\n";
  for (int i = 1; i <= 20; ++i) s += "linia " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  return s;
}

const std::string kTwo = "SYS\r\nprogram qel\r\nprogram xeb\r\n";

TEST(RixvMenu, ChoicesExitCodesAndState) {
  const MenuCase cases[] = {
      {"SYS: F10 leaves at once", "menu", kTwo, {}, "\\F0", 0, nullptr, nullptr},
      {"SYS: Enter on the second entry", "menu", kTwo, {}, "\\STD \\ENTE", 2, nullptr, nullptr},
      {"Tab wraps to the first", "menu", kTwo, {}, "\\TBL \\TBL \\ENTE", 1, nullptr, nullptr},
      {"a ';' line keeps its number", "menu", "SYS\r\nprogram qel\r\n;program nux\r\nprogram xeb\r\n", {},
       "\\STD \\ENTE", 3, nullptr, nullptr},
      {"comments and empty lines go", "menu", "SYS $% uwaga\r\n\r\nprogram qel\r\n$% cale\r\nprogram xeb\r\n\r\n\r\n",
       {}, "\\END \\ENTE", 2, nullptr, nullptr},
      {"a letter finds the line", "menu", "SYS\r\nQel\r\nNux\r\nXeb\r\n", {}, "x \\ENTE", 3, nullptr, nullptr},
      {"line password typed", "menu", "SYS\r\nprogram qel|abc\r\n", {}, "\\ENTE a b c", 1, nullptr, nullptr},
      {"line password wrong: the menu goes on", "menu", "SYS\r\nprogram qel|abc\r\nprogram xeb\r\n", {},
       "\\ENTE a b x \\STD \\ENTE", 2, nullptr, nullptr},
      {"end password", "menu", "TAJNE\r\nprogram qel\r\nprogram xeb\r\n", {}, "\\F0 T A J N X \\F0 T A J N E", 0,
       nullptr, nullptr},
      {"SYS in any case with more letters is no password", "menu", "SysAdmin\r\nprogram qel\r\nprogram xeb\r\n",
       {}, "\\F0", 0, nullptr, nullptr},
      {"call identifier: the choice kept, later ones reset", "menu", "SYS\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n",
       {"2"}, "\\STD \\STD \\STD \\STD \\STD \\ENTE", 6, "11111111111111111111", "11110500000000000000"},
      {"call identifier: the kept line highlighted", "menu", "SYS\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n", {"2"},
       "\\ENTE", 6, "00000500000000000000", "00000500000000000000"},
      {"call identifier: F10 keeps its pair, resets later ones", "menu", kTwo, {"3"}, "\\F0", 0,
       "11111111111111111111", "11111111000000000000"},
      {"call identifier: menu.tmp made when missing", "menu", kTwo, {"1"}, "\\STD \\ENTE", 2, nullptr,
       "00010000000000000000"},
      // A second argument that is no number 1 to 9 as a whole names no
      // call identifier: its first digit's pair is left as it was.
      {"call identifier 15 is none, not 1", "menu", kTwo, {"15"}, "\\STD \\ENTE", 2, "11111111111111111111",
       "11111111111111111111"},
      {"call identifier 2^32 + 1 is none", "menu", kTwo, {"4294967297"}, "\\STD \\ENTE", 2,
       "11111111111111111111", "11111111111111111111"},
      {"hidden lines shift the shown position, not the code", "menu",
       "SYS\r\n;ukryta\r\na\r\nb\r\n", {"4"}, "\\STD \\ENTE", 3, nullptr, "00000000010000000000"},
      {"scrolling to the last of twenty", "menu", twentyLines(), {}, "\\END \\ENTE", 20, nullptr, nullptr},
      {"scrolling down past the window", "menu", twentyLines(), {}, "\\PGD \\STG \\STG \\ENTE", 18, nullptr, nullptr},
      {"a batch file's REM menu", "*menu.bat",
       "@echo off\r\nREM SYS\r\nrem program a\r\necho x\r\nREM program b\r\nREM *\r\nREM program c\r\n", {},
       "\\END \\ENTE", 2, nullptr, nullptr},
      {"a file that cannot be opened", "brak", "", {}, "\\ESC", 0, nullptr, nullptr},
      {"a file of one line is refused", "menu", "SYS\r\n", {}, "\\ESC", 0, nullptr, nullptr},
      {"line 1 with a blank second character is refused", "menu", "S YS\r\nprogram\r\n", {}, "\\ESC", 0, nullptr,
       nullptr},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    std::string name = c.file;
    if (name != "brak") box.write(name[0] == '*' ? name.substr(1) : name, c.content);
    if (c.stateBefore) box.write("menu.tmp", c.stateBefore);
    std::vector<std::string> args = {name};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = box.run("RIXV", args, c.keys);
    EXPECT_EQ(r.exit_code, c.code) << r.screen_text();
    if (c.stateAfter) {
      EXPECT_EQ(box.read("menu.tmp"), c.stateAfter);
    } else if (!c.stateBefore) {
      EXPECT_FALSE(box.exists("menu.tmp"));
    }
  }
}

// "RIXV 0" starts every call identifier on its first line again.
TEST(RixvMenu, ResetStartsOnTheFirstLine) {
  Sandbox box;
  box.write("menu", "SYS\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n");
  EXPECT_EQ(box.run("RIXV", {"menu", "2"}, "\\STD \\STD \\STD \\STD \\STD \\ENTE").exit_code, 6);
  EXPECT_EQ(box.read("menu.tmp"), twenty("000005"));
  EXPECT_EQ(box.run("RIXV", {"0"}, "").exit_code, 0);
  EXPECT_EQ(box.read("menu.tmp"), twenty(""));
  EXPECT_EQ(box.run("RIXV", {"menu", "2"}, "\\ENTE").exit_code, 1);
  // Without menu.tmp "RIXV 0" makes none.
  Sandbox bare;
  EXPECT_EQ(bare.run("RIXV", {"0"}, "").exit_code, 0);
  EXPECT_FALSE(bare.exists("menu.tmp"));
}

// menu.tmp that the disk does not take (its write fails with ENOSPC), or
// whose close fails once the write went through, is said with message 0105
// or 0660; the choice still reaches the batch file as the exit code, and a
// reset that was not written ends with 5.
TEST(RixvMenu, AStateFileNotWrittenIsSaid) {
  struct Case {
    const char* what;
    qeltest::RunOptions fault;
    const char* message;
  };
  Case cases[] = {{"a full disk", {}, "Brak pamięci dyskowej"},
                  {"a failed close", {}, "Wystąpił błąd wejścia - wyjścia"}};
  cases[0].fault.write_fault = "menu.tmp:" + std::to_string(ENOSPC) + ":1";
  cases[1].fault.close_fault = "menu.tmp:" + std::to_string(EIO);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("menu", "SYS\r\na\r\nb\r\n");
    box.write("menu.tmp", twenty(""));
    RunResult r = box.run("RIXV", {"menu", "2"}, "\\STD \\ENTE", c.fault);
    EXPECT_TRUE(r.screen_contains(c.message)) << r.screen_text();
    EXPECT_EQ(box.run("RIXV", {"menu", "2"}, "\\STD \\ENTE \\ESC", c.fault).exit_code, 2);
    box.write("menu.tmp", twenty("000005"));
    r = box.run("RIXV", {"0"}, "", c.fault);
    EXPECT_TRUE(r.screen_contains(c.message)) << r.screen_text();
    EXPECT_EQ(box.run("RIXV", {"0"}, "\\ESC", c.fault).exit_code, 5);
  }
}

// menu.tmp on a full device (a link to /dev/full, which reads as endless
// zero bytes): its 20 characters are read, the choice made, and the state
// that the device does not take is said once; the choice still reaches the
// batch file.  (It was read without end: the run is kept within 1 GB, so
// that such a read fails at once.  The sanitizers' run-time takes more
// than that: the normal build only.)
TEST(RixvMenu, AStateFileOnAFullDeviceIsReadToItsLimit) {
  Sandbox box;
  box.write("menu", "SYS\r\na\r\nb\r\n");
  ASSERT_EQ(::symlink("/dev/full", box.path("menu.tmp").c_str()), 0);
  auto rixv = [&](const std::string& keys) {
    qeltest::RunOptions o;
    o.timeout_seconds = 20;
    return box.run("/bin/sh", {"-c", "ulimit -v 1048576; exec \"$0\" menu 3", qeltest::program_path("RIXV")}, keys, o);
  };
  const RunResult shown = rixv("\\STD \\ENTE");
  EXPECT_FALSE(shown.timed_out);
  EXPECT_EQ(shown.row(24).find("Brak pamięci dyskowej"), 0u) << shown.screen_text();
  const RunResult r = rixv("\\STD \\ENTE \\ESC");
  EXPECT_EQ(r.exit_code, 2) << r.screen_text();
  // Nothing chosen (F10), the state not written (said): not 0 either.
  const RunResult none = rixv("\\F0 \\ESC");
  EXPECT_NE(none.exit_code, 0) << none.screen_text();
}

// The window of rows 9 to 23 and the arrow rows above and below it.
TEST(RixvMenu, ScrollingShowsTheArrows) {
  Sandbox box;
  box.write("menu", twentyLines());
  RunResult top = box.run("RIXV", {"menu"}, "\\STD");
  EXPECT_NE(top.row(9).find("linia 01"), std::string::npos) << top.screen_text();
  EXPECT_NE(top.row(23).find("linia 15"), std::string::npos);
  EXPECT_NE(top.row(24).find("↓ ↓ ↓ ↓ ↓ ↓ ↓ ↓ ↓"), std::string::npos) << top.screen_text();
  EXPECT_EQ(top.row(8).find("↑"), std::string::npos);
  RunResult end = box.run("RIXV", {"menu"}, "\\END \\STG");
  EXPECT_NE(end.row(9).find("linia 06"), std::string::npos) << end.screen_text();
  EXPECT_NE(end.row(23).find("linia 20"), std::string::npos);
  EXPECT_NE(end.row(8).find("↑ ↑ ↑ ↑ ↑ ↑ ↑ ↑ ↑"), std::string::npos) << end.screen_text();
}

// Header lines and the pointer mode: a header on the row in parentheses,
// centred; /S points at the highlighted line from column 4, texts at 13.
TEST(RixvMenu, HeadersAndPointer) {
  Sandbox box;
  box.write("menu", "SYS F\r\n$<(3)Naglowek\r\n$$(70)PION\r\nprogram qel\r\nprogram xeb\r\n");
  RunResult r = box.run("RIXV", {"menu", "/S"}, "\\STD");
  EXPECT_EQ(r.row(3).find("Naglowek"), static_cast<size_t>((77 - 8) / 2)) << r.screen_text();
  EXPECT_EQ(r.row(6).substr(70, 1), "P");
  EXPECT_EQ(r.row(9).substr(70, 1), "N");
  EXPECT_EQ(r.row(9).substr(0, 20), std::string(13, ' ') + "program");
  EXPECT_EQ(r.row(10).substr(4, 16), "=======> program");
  // F: no "Wybierz program" line.
  EXPECT_FALSE(r.screen_contains("Wybierz program"));
}

// The numbers of the command line's options, read whole: a shift or a
// width in its range is taken; a number past the widest shift (999 either
// way) at any length, or one that is no number, is refused with 0935
// naming the option, and the menu is drawn as without it, never with the
// number's low bits (4294967336 is 40 in 32 bits).  In pointer mode the
// first line's text stands at column 13 of row 9 without options.
TEST(RixvOptions, NumbersTakenInTheirRangeRefusedOtherwise) {
  const struct {
    const char* option;
    bool taken;
    int row, column;  // of the first line's text, as drawn after the option
  } cases[] = {
      {"/P4", true, 9, 17},
      {"/X3", true, 9, 16},
      {"/P-3", true, 9, 10},
      {"/L2", true, 9, 11},
      {"/D2", true, 11, 13},
      {"/Y1", true, 10, 13},
      {"/G1", true, 8, 13},
      {"/P0", true, 9, 13},
      {"/P", true, 9, 13},
      {"/P999", true, -1, -1},
      {"/P1000", false, 9, 13},
      {"/P-1000", false, 9, 13},
      {"/P4294967336", false, 9, 13},
      {"/X4294967336", false, 9, 13},
      {"/P2147483648", false, 9, 13},
      {"/P99999999999999999999", false, 9, 13},
      {"/G4294967297", false, 9, 13},
      {"/D4294967298", false, 9, 13},
      {"/L4294967298", false, 9, 13},
      {"/R4294967336", false, 9, 13},
      {"/C4294967296", false, 9, 13},
      {"/O4294967296", false, 9, 13},
      {"/P4x", false, 9, 13},
      {"/P+4", false, 9, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    Sandbox box;
    box.write("menu", kTwo);
    // The run ended at what the option brings first: the message, or the
    // menu.
    const RunResult first = box.run("RIXV", {"menu", "/S", c.option}, "");
    EXPECT_EQ(first.err.find("runtime error"), std::string::npos) << first.err;
    EXPECT_EQ(first.screen_contains("Niepoprawny numer: " + std::string(c.option)), !c.taken) << first.screen_text();
    if (c.row < 0) continue;
    const RunResult r = box.run("RIXV", {"menu", "/S", c.option}, c.taken ? "\\STD" : "\\ESC \\STD");
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    EXPECT_EQ(r.row(c.row).find("program qel"), static_cast<size_t>(c.column)) << r.screen_text();
  }
}

// The code page of the file: Windows 1250 unless line 1 names another.
TEST(RixvMenu, CodePageLetters) {
  struct Page {
    const char* line1;
    std::string word;  // "Zażółć" in that code page
  };
  const Page pages[] = {
      {"SYS", "Za\xBF\xF3\xB3\xE6"},       // Windows 1250
      {"SYS W", "Za\xBF\xF3\xB3\xE6"},
      {"SYS M", "Za\xA7\xA2\x92\x8D"},     // Mazovia
      {"SYS L", "Za\xBE\xA2\x88\x86"},     // IBM Latin 2
      {"SYS ZI", "Za\xBF\xF3\xB3\xE6"},    // ISO 8859-2
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.line1);
    Sandbox box;
    box.write("menu", std::string(p.line1) + "\r\n" + p.word + "\r\nkoniec\r\n");
    RunResult r = box.run("RIXV", {"menu"}, "\\STD");
    EXPECT_TRUE(r.screen_contains("Zażółć")) << r.screen_text();
  }
}

std::string golden(const std::string& name) {
  std::ifstream in(qeltest::source_path("tests/programs/maint/rixv/golden/" + name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RixvValuePrompt, WritesTheBatchAndShellFiles) {
  Sandbox box;
  RunResult r = box.run("RIXV", {"/ZPodaj^kod#KOD#ustaw#"}, "A B C 1 2 \\ENTE");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box.read("ustaw.bat"), golden("ustaw.bat"));
  EXPECT_EQ(box.read("ustaw.sh"), golden("ustaw.sh"));
  RunResult shown = box.run("RIXV", {"/ZPodaj^kod#KOD#ustaw#"}, "A");
  EXPECT_TRUE(shown.screen_contains("Podaj kod")) << shown.screen_text();
  // The argument goes on in the following ones that are not options; an
  // extension is replaced.
  RunResult joined = box.run("RIXV", {"/ZPodaj", "kod#KOD#inny.txt#", "/S"}, "x \\ENTE");
  EXPECT_EQ(joined.exit_code, 0) << joined.screen_text();
  EXPECT_EQ(box.read("inny.bat"), "set KOD=x");
  EXPECT_EQ(box.read("inny.sh"), "export KOD='x'\n");
  // A following word that is an absolute path is no option either.
  RunResult path = box.run("RIXV", {"/ZWpisz^kod", "/srv/bazy/kat^lub^inny#KOD#sciezka#"}, "y \\ENTE");
  EXPECT_EQ(path.exit_code, 0) << path.screen_text();
  EXPECT_EQ(box.read("sciezka.bat"), "set KOD=y");
}

// A "/" in the argument of /Z (a date format in the prompt, the files in a
// folder) keeps it the value prompt's: both files are written, where the
// argument names them.
TEST(RixvValuePrompt, ASlashInTheArgumentKeepsItWhole) {
  const struct {
    std::vector<std::string> args;
    const char* prompt;
    const char* file;  // the file named, without its extension
  } cases[] = {
      {{"/ZData^(dd/mm/rr)#DATA#ustaw#"}, "Data (dd/mm/rr)", "ustaw"},
      {{"/ZPodaj^kod#DATA#wyn/ustaw#"}, "Podaj kod", "wyn/ustaw"},
      {{"/ZOd^dnia^dd/mm/rr", "i^dalej#DATA#wyn/od#"}, "Od dnia dd/mm/rr i dalej", "wyn/od"},
      {{"-ZData^(dd/mm/rr)#DATA#wyn/ustaw#"}, "Data (dd/mm/rr)", "wyn/ustaw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Sandbox box;
    box.mkdir("wyn");
    const RunResult shown = box.run("RIXV", c.args, "1");
    EXPECT_TRUE(shown.screen_contains(c.prompt)) << shown.screen_text();
    const RunResult r = box.run("RIXV", c.args, "1 2 / 0 4 \\ENTE");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(box.read(std::string(c.file) + ".bat"), "set DATA=12/04");
    EXPECT_EQ(box.read(std::string(c.file) + ".sh"), "export DATA='12/04'\n");
  }
}

// The files of /Z keep everything of the name before its last dot, in
// folders with and without dots: names with no, one and two dots (a name
// is at most 12 characters, its folder counted).
TEST(RixvValuePrompt, TheFilesKeepTheNameBeforeItsLastDot) {
  const struct {
    const char* name;
    const char* stem;
  } names[] = {{"wy", "wy"}, {"wy.txt", "wy"}, {"a.b.c", "a.b"}};
  const char* const folders[] = {"", "d/", "d.2/", "a.b/"};
  for (const char* folder : folders) {
    for (const auto& n : names) {
      const std::string named = std::string(folder) + n.name, stem = std::string(folder) + n.stem;
      SCOPED_TRACE(named);
      Sandbox box;
      if (*folder) box.mkdir(std::string(folder, std::strlen(folder) - 1));
      const RunResult r = box.run("RIXV", {"/ZPodaj^kod#KOD#" + named + "#"}, "x \\ENTE");
      EXPECT_EQ(r.exit_code, 0) << r.screen_text();
      EXPECT_EQ(box.read(stem + ".bat"), "set KOD=x");
      EXPECT_EQ(box.read(stem + ".sh"), "export KOD='x'\n");
    }
  }
}

TEST(RixvValuePrompt, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    const char* arg;
    const char* keys;
    const char* shown;  // on the screen when the keys end, "" nothing checked
  };
  const Case cases[] = {
      {"an interpreter's character", "/ZPodaj#KOD#ustaw#", "a & b \\ENTE", "Niepoprawny znak"},
      {"a quote", "/ZPodaj#KOD#ustaw#", "a ' b \\ENTE", "Niepoprawny znak"},
      {"a backslash", "/ZPodaj#KOD#ustaw#", "a \\\\ b \\ENTE", "Niepoprawny znak"},
      {"an empty value", "/ZPodaj#KOD#ustaw#", "\\ENTE", ""},
      {"a field without its #", "/ZPodaj#KOD#ustaw", "", "Niepoprawny parametr Z"},
      {"a variable name no shell takes", "/ZPodaj#K D#ustaw#", "", "Niepoprawny parametr Z"},
      // Longer than the 19 and 12 characters they may have: cut, they would
      // name another variable or another file.
      {"a variable name of 20 characters", "/ZPodaj#KOD_KODU_KODOWANIA_X#ustaw#", "", "Niepoprawny parametr Z"},
      {"a file name of 13 characters", "/ZPodaj#KOD#ustawienia_ko#", "", "Niepoprawny parametr Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    if (*c.shown) {
      RunResult seen = box.run("RIXV", {c.arg}, c.keys);
      EXPECT_TRUE(seen.screen_contains(c.shown)) << seen.screen_text();
    }
    RunResult r = box.run("RIXV", {c.arg}, std::string(c.keys) + " \\ESC");
    EXPECT_EQ(r.exit_code, 1) << r.screen_text();
    EXPECT_FALSE(box.exists("ustaw.bat"));
    EXPECT_FALSE(box.exists("ustaw.sh"));
  }
}

// /Z on a small disk of its own with 0, 4 and 8 KB free (each file takes a
// page): the two files are written both or neither; a disk that does not
// take one is said as the failed write it is (0105, not 0355 "cannot open
// the output"), exit code 1; the same run with room writes both.
TEST(RixvValuePrompt, BothFilesOrNeitherOnASmallDisk) {
  Sandbox box;
  qeltest::SmallDisk disk(box.dir(), 64 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::vector<std::string> arg = {"/ZPodaj^kod#KOD#ustaw#"};
  for (uint64_t free : {0u, 4096u, 8192u}) {
    SCOPED_TRACE(free);
    disk.unfill();
    ::unlink(box.path("ustaw.bat").c_str());
    ::unlink(box.path("ustaw.sh").c_str());
    ASSERT_TRUE(disk.leaveFree(free));
    const RunResult shown = box.run("RIXV", arg, "x \\ENTE");
    const RunResult r = box.run("RIXV", arg, "x \\ENTE \\ESC");
    if (r.exit_code == 0) {
      EXPECT_EQ(free, 8192u);
      EXPECT_EQ(box.read("ustaw.bat"), "set KOD=x");
      EXPECT_EQ(box.read("ustaw.sh"), "export KOD='x'\n");
      continue;
    }
    EXPECT_EQ(r.exit_code, 1) << r.screen_text();
    EXPECT_EQ(shown.row(24).find("Brak pamięci dyskowej"), 0u) << shown.screen_text();
    EXPECT_FALSE(box.exists("ustaw.bat"));
    EXPECT_FALSE(box.exists("ustaw.sh"));
    disk.unfill();
    EXPECT_EQ(box.run("RIXV", arg, "y \\ENTE").exit_code, 0);
    EXPECT_EQ(box.read("ustaw.bat"), "set KOD=y");
    EXPECT_EQ(box.read("ustaw.sh"), "export KOD='y'\n");
  }
}

TEST(RixvHelp, PagesAndExitZero) {
  Sandbox box;
  RunResult r = box.run("RIXV", {}, "\\ESC \\ESC \\ESC");
  EXPECT_EQ(r.exit_code, 0);
  RunResult page1 = box.run("RIXV", {"/?"}, "");
  EXPECT_TRUE(page1.screen_contains("Program zwraca ERRORLEVEL = 0")) << page1.screen_text();
}

// The options page writes the /Z form with its "#" signs as they are typed
// ("#Z" and "#z" are no screen mark-up there), beside the lines around it.
TEST(RixvHelp, TheValuePromptsFormIsWrittenWhole) {
  Sandbox box;
  RunResult r = box.run("RIXV", {"/?"}, "\\ESC");
  ASSERT_TRUE(r.screen_contains("dozwolone opcje programu")) << r.screen_text();
  EXPECT_EQ(r.row(12), "/Zpytanie#ZMIENNA#zbiór#   zamiast menu: zapytaj o wartość (^ to spacja)");
  EXPECT_EQ(r.row(13), "     i zapisz zbiór.bat z \"set ZMIENNA=wartość\" oraz zbiór.sh z");
}

// ------------------------------------------------- every write in turn

// RIXV's writes with each of them failing in turn (support/writesweep.h):
// the reset of the call identifiers ("RIXV 0"), the menu left with F10
// under a call identifier (its pair kept, the later ones reset) and the value
// prompt's two files (typed at the terminal: no night form).  After each
// row menu.tmp holds the new state exactly when its write went through,
// and the value prompt's files are both there, whole, or neither.
class RixvWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

const std::string kStateBefore = "11111111111111111111";

qeltest::SweptRun rixvRun(const std::vector<std::string>& args, const std::string& work) {
  qeltest::SweptRun run;
  run.program = "RIXV";
  run.make = [](const Sandbox& box) {
    box.write("menu", kTwo);
    box.write("menu.tmp", kStateBefore);
  };
  run.args = args;
  run.choose = "";
  run.work = work;
  run.leave = "\\ESC";
  return run;
}

void checkState(const Sandbox& box, const qeltest::SweepOutcome& o, const std::string& want) {
  const std::string said = o.r.screen_text();
  if (!o.failed) {
    EXPECT_EQ(box.read("menu.tmp"), want) << said;
  } else {
    EXPECT_NE(box.read("menu.tmp"), want) << said;
  }
}

TEST_P(RixvWrites, Reset) {
  qeltest::sweepWrites(rixvRun({"0"}, ""), GetParam(), [](const Sandbox& box, const qeltest::SweepOutcome& o) {
    checkState(box, o, twenty(""));
  });
}

TEST_P(RixvWrites, LeftUnderACallIdentifier) {
  // Without a terminal the run ends at its first key, nothing chosen and
  // nothing written (the write point is never reached: exit 0).
  qeltest::sweepWrites(rixvRun({"menu", "3"}, "\\F0"), GetParam(),
                       [](const Sandbox& box, const qeltest::SweepOutcome& o) {
                         if (o.kind.ending == qeltest::SweepEnding::kNoTerminal) {
                           EXPECT_FALSE(o.failed);
                           EXPECT_EQ(box.read("menu.tmp"), kStateBefore);
                           return;
                         }
                         checkState(box, o, "11111111000000000000");
                       });
}

TEST_P(RixvWrites, ValuePromptFiles) {
  qeltest::SweptRun run = rixvRun({"/ZPodaj^kod#KOD#ustaw#"}, "A B C 1 2 \\ENTE");
  run.nightForm = false;  // the value is typed at the terminal
  qeltest::sweepWrites(run, GetParam(),
                       [](const Sandbox& box, const qeltest::SweepOutcome& o) {
                         const std::string said = o.r.screen_text();
                         EXPECT_EQ(box.exists("ustaw.bat"), box.exists("ustaw.sh")) << said;
                         const bool typed = o.kind.ending != qeltest::SweepEnding::kNoTerminal;
                         EXPECT_EQ(box.exists("ustaw.bat"), typed && !o.failed) << said;
                         if (box.exists("ustaw.bat")) {
                           EXPECT_EQ(box.read("ustaw.bat"), golden("ustaw.bat"));
                           EXPECT_EQ(box.read("ustaw.sh"), golden("ustaw.sh"));
                         }
                       });
}

INSTANTIATE_TEST_SUITE_P(Writes, RixvWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace rixv_e2e_test
