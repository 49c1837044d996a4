// NUX end to end, the standards of F9: the OrgRecord words each screen
// writes, the numbering symbols in the document file's header, the
// condition record, the stored questions, the sort key sets and the
// macros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace nux_standards_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kFixture =
    "index AU autor 40\n"
    "index TY tytul 60\n"
    "field 100\nsub a index AU\n"
    "field 245\nsub a index TY\nsub b\n"
    "doc\n100 $a Prus\n245 $a Lalka\n";

// Into the standards of "kat"; from the standards menu to the end.
const std::string kStandards = "kat \\ENTE T \\F9 ";
const std::string kEnd = "\\F0 \\F0 \\ENTE";

Sandbox& prepared(Sandbox& box) {
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  EXPECT_EQ(inDir(box, [] { return qelfix::build("kat", kFixture); }), "");
  return box;
}

std::string record(int32_t rec, int32_t room = 8192) {
  std::vector<uint8_t> buf(static_cast<size_t>(room));
  int32_t len = room;
  if (rec <= 0 || GETREC(id[0][2], rec, buf.data(), &len) != ST_OK) return "";
  return std::string(buf.begin(), buf.begin() + len);
}

// What the run left: the OrgRecord bytes, the numbering symbols of the
// document file and the records the editors store.
struct Stored {
  std::string org;
  OrgRecord o;
  int32_t counters[4] = {};
  std::string symbols;
  std::string questions, sortKeys, macros;
};

Stored readBack(const Sandbox& box) {
  return inDir(box, [] {
    Stored s;
    if (qelfix::open("kat", 'r') != 0) return s;
    s.org = record(kOrgRecordNo);
    s.o = OPIorg;
    for (int k = 0; k < 4; ++k) s.counters[k] = symboN[k];
    s.symbols.assign(reinterpret_cast<const char*>(symboL), 16);
    s.questions = record(OPIorg.questionRec);
    s.sortKeys = record(OPIorg.sortRec);
    s.macros = record(OPIorg.macroRec);
    qelfix::close();
    return s;
  });
}

int32_t word(const std::string& b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

RunResult run(Sandbox& box, const std::string& keys) {
  RunResult r = box.run("NUX", {}, kStandards + keys + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  return r;
}

// The internal code of a database without documents (F6): the question
// fills its row, Enter's answer stands on the row below; a letter sets the
// code, and Enter then leaves it as it was.
TEST(NuxStandards, TheCodeQuestionSaysEnterLeavesTheCode) {
  Sandbox box;
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  EXPECT_EQ(inDir(box, [] { return qelfix::build("kat", "index TY tytul 60\nfield 245\nsub a index TY\n"); }), "");
  const RunResult asked = box.run("NUX", {}, kStandards + "\\F6");
  EXPECT_EQ(asked.row(5), "Podaj kod: Mazovia (M), IBM Latin 2 (L), ISO Latin 2 (I) lub Windows 1250 (W):")
      << asked.screen_text();
  EXPECT_EQ(asked.row(6), "(Enter = bez zmian)") << asked.screen_text();
  run(box, "\\F6 W ");
  EXPECT_EQ(readBack(box).o.codePage, 3);
  run(box, "\\F6 \\ENTE ");
  EXPECT_EQ(readBack(box).o.codePage, 3);
}

// ------------------------------------------------------------ OrgRecord

TEST(NuxStandards, PrinterDefaultsWord) {
  Sandbox box;
  prepared(box);
  // Width 60, 2 blank lines, 25 documents allowed, pages numbered,
  // documents not.
  run(box, "\\F5 6 0 \\ENTE 2 \\ENTE 2 5 \\ENTE T N ");
  const Stored s = readBack(box);
  ASSERT_EQ(s.org.size(), 256u);
  EXPECT_EQ(word(s.org, 20, 4), 154114);
  EXPECT_EQ(word(s.org, 46, 2), 25);
}

TEST(NuxStandards, PrinterDefaultsHeldInRange) {
  struct Case {
    const char* keys;
    int32_t word;
  };
  const Case cases[] = {
      {"1 0 0 \\ENTE 7 \\ENTE \\ENTE N T ", (800 + 1) * 256 + 4},
      {"1 2 \\ENTE 0 \\ENTE \\ENTE N N ", 300 * 256},
  };
  for (const Case& c : cases) {
    Sandbox box;
    prepared(box);
    run(box, std::string("\\F5 ") + c.keys);
    EXPECT_EQ(word(readBack(box).org, 20, 4), c.word) << c.keys;
  }
}

TEST(NuxStandards, NumberingSymbolGoesToTheDocumentFile) {
  Sandbox box;
  prepared(box);
  // Default mask kept, no condition, no indicator table, bars kept; symbol
  // 1 "ABCD1" refused (0627), "ABC" refused (0625), then "AB^12"; symbol 2
  // "7"; 3 and 4 kept.
  RunResult r = run(box, "\\F4 \\ENTE N \\ENTE \\ENTE A B C D 1 \\ENTE \\ESC A B C \\ENTE \\ESC A B ^ 1 2 \\ENTE 7 \\ENTE "
                         "\\ENTE \\ENTE ");
  const Stored s = readBack(box);
  EXPECT_EQ(s.counters[0], 194);
  EXPECT_EQ(s.counters[1], 7 * 16 + 1);
  EXPECT_EQ(s.counters[2], 0);
  EXPECT_EQ(s.symbols.substr(0, 8), std::string("AB \0\0\0\0\0", 8));
  EXPECT_EQ(word(s.org, 50, 2), 8);
}

TEST(NuxStandards, IndicatorTableKeepsTheBarRule) {
  Sandbox box;
  prepared(box);
  // Table 3 with bars skipped; then table 5 with Enter for the bars.
  run(box, "\\F4 \\ENTE N 3 \\ENTE T \\ENTE \\ENTE \\ENTE \\ENTE "
           "\\F4 \\ENTE N 9 \\ENTE \\ESC 5 \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE ");
  EXPECT_EQ(word(readBack(box).org, 50, 2), 0x100 | 5);
}

TEST(NuxStandards, AllowedOperationsAndDefaults) {
  Sandbox box;
  prepared(box);
  // Mode P: every operation refused.  Marked list: nothing refused, so the
  // full-menu question is not asked.  Defaults: F1 swap, counter shown,
  // documents not counted before an index search (the count question is
  // then not asked), the change log on, date form 4.
  run(box, "\\F7 N N N N N N N N N "
           "\\F8 \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE "
           "\\F9 T T N \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE T 4 ");
  const Stored s = readBack(box);
  EXPECT_EQ(word(s.org, 26, 2), 1 | 2 | 128 | 64 | 32 | 256 | 8 | 16 | 512);
  EXPECT_EQ(word(s.org, 28, 2), 0);
  EXPECT_EQ(word(s.org, 32, 2), 1 | 2 | 4 | 8192);
  EXPECT_EQ(static_cast<uint8_t>(s.org[52]), 4);
}

TEST(NuxStandards, ForcedMacroByte) {
  struct Case {
    const char* keys;
    int byte;
  };
  const Case cases[] = {
      {"\\FC9 V 3 \\ENTE ", 3},
      {"\\FC9 Z 3 \\ENTE ", 53},
      {"\\FC9 Z 3 \\ENTE \\FC9 P ", 53},
      {"\\FC9 Z 3 \\ENTE \\FC9 U ", 0},
      {"\\FC9 V 3 \\ENTE \\FC9 V 4 1 \\ENTE \\ESC ", 3},
      {"\\FC9 N ", 0},
  };
  for (const Case& c : cases) {
    Sandbox box;
    prepared(box);
    run(box, c.keys);
    EXPECT_EQ(static_cast<uint8_t>(readBack(box).org[53]), c.byte) << c.keys;
  }
}

TEST(NuxStandards, ForcedMacroScreen) {
  Sandbox box;
  prepared(box);
  run(box, "\\FC9 V 3 \\ENTE ");
  RunResult refused = box.run("NUX", {}, kStandards + "\\FC9 ");
  EXPECT_TRUE(refused.screen_contains("Ta baza wymusza wykonanie makr.  3; stare programy nie mogą na bazie działać."))
      << refused.screen_text();
  run(box, "\\FC9 Z 3 \\ENTE ");
  RunResult allowed = box.run("NUX", {}, kStandards + "\\FC9 ");
  EXPECT_TRUE(allowed.screen_contains("stare programy mogą na bazie działać.")) << allowed.screen_text();
}

TEST(NuxStandards, ConditionRecordFile) {
  Sandbox box;
  prepared(box);
  box.write("stary.mas", "x");
  // Field 245, subfield a, kind "begins with" (T), text
  // "lal", all subfields; the existing name refused, then "war".
  RunResult r = box.run("NUX", {}, kStandards + "\\F4 \\ENTE T 2 4 5 \\ENTE a \\ENTE T l a l \\ENTE W "
                                    "s t a r y \\ENTE \\ESC w a r \\ENTE N \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE " + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_TRUE(box.exists("war.mas")) << r.screen_text();
  const std::string b = box.read("war.mas");
  ASSERT_EQ(b.size(), 24u);
  EXPECT_EQ(word(b, 0, 4), 2);
  EXPECT_EQ(word(b, 4, 4), 3);
  EXPECT_EQ(b.substr(8), std::string("LAL\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(box.read("stary.mas"), "x");
}

// ------------------------------------------------------------ questions

std::string golden(const std::string& file) { return qeltest::hexGolden("tests/programs/nux/golden/" + file); }

// Adds question 1: the index autor with "=", 245/a with "@*", the entry
// date with ">=", combined by LUB.
const std::string kAddQuestion =
    "\\F2 \\F3 A u t o r \\ENTE I a u t o r \\ENTE = \\ENTE P 2 4 5 \\ENTE a \\ENTE @ * \\ENTE "
    "S W > = \\ENTE K L \\ENTE \\F0 ";

TEST(NuxQuestions, AddedSetBytes) {
  Sandbox box;
  prepared(box);
  // A wrong operator for an index row ("@": 1160) is asked again.
  run(box, "\\F2 \\F3 A u t o r \\ENTE I a u t o r \\ENTE @ \\ENTE \\ESC = \\ENTE P 2 4 5 \\ENTE a \\ENTE @ * \\ENTE "
           "S W > = \\ENTE K L \\ENTE \\F0 ");
  const Stored s = readBack(box);
  ASSERT_EQ(s.questions.size(), 3712u);
  EXPECT_EQ(s.questions.substr(0, 116), golden("question_set.hex"));
  EXPECT_EQ(s.questions.substr(116), std::string(3712 - 116, '\0'));
}

TEST(NuxQuestions, OperatorsByKind) {
  struct Case {
    const char* row;  // the row's keys up to the operator
    const char* op;
    bool taken;
  };
  const Case cases[] = {
      {"I a u t o r \\ENTE ", "> = ", true},   {"I a u t o r \\ENTE ", "# ", false},
      {"P 2 4 5 \\ENTE * \\ENTE ", "! ", true}, {"P * \\ENTE ", "- ", true},
      {"S M ", "@ ", true},                      {"S W ", "+ ", false},
      {"S N ", "+ ", true},                      {"S D ", "+ ", false},
      {"S D ", "^ ", false},
      {"S C ", "^ * ", true},                    {"P 2 4 5 \\ENTE a \\ENTE ", "x ", false},
  };
  for (const Case& c : cases) {
    Sandbox box;
    prepared(box);
    // A refused operator is answered with Esc and then "=".
    const std::string op = std::string(c.op) + "\\ENTE " + (c.taken ? "" : "\\ESC = \\ENTE ");
    RunResult r = run(box, std::string("\\F2 \\F3 Q \\ENTE ") + c.row + op + "K \\ENTE \\F0 ");
    const Stored s = readBack(box);
    ASSERT_EQ(s.questions.size(), 3712u) << c.row << c.op;
    std::string typed = c.op;
    typed.erase(std::remove(typed.begin(), typed.end(), ' '), typed.end());
    if (typed.size() == 1) typed += ' ';
    if (typed == "^*") typed = "^^";
    EXPECT_EQ(s.questions.substr(4, 2), c.taken ? typed : std::string("= ")) << c.row << c.op;
  }
}

TEST(NuxQuestions, FirstRowEndedStoresNothing) {
  Sandbox box;
  prepared(box);
  run(box, "\\F2 \\F3 P u s t y \\ENTE K \\F0 ");
  const Stored s = readBack(box);
  EXPECT_EQ(s.o.questionRec, 0);
}

TEST(NuxQuestions, RenumberRenameDelete) {
  Sandbox box;
  prepared(box);
  run(box, kAddQuestion);
  // Renumber 1 onto itself (1280), then to 5; rename 5; then delete it.
  run(box, "\\F2 \\F5 1 \\ENTE 1 \\ENTE \\ESC 1 \\ENTE 5 \\ENTE \\ENTE \\F4 5 \\ENTE N o w a \\ENTE \\ENTE \\F0 ");
  Stored s = readBack(box);
  ASSERT_EQ(s.questions.size(), 3712u);
  EXPECT_EQ(s.questions.substr(0, 116), std::string(116, '\0'));
  std::string moved = golden("question_set.hex");
  moved.replace(76, 40, "Nowa" + std::string(36, ' '));
  EXPECT_EQ(s.questions.substr(4 * 116, 116), moved);
  // Every set deleted: the record goes and +12 becomes 0.
  run(box, "\\F2 \\F2 5 \\ENTE \\ENTE \\F0 ");
  s = readBack(box);
  EXPECT_EQ(s.o.questionRec, 0);
}

TEST(NuxQuestions, CopiedByNames) {
  Sandbox box;
  prepared(box);
  // Another database with the same names at other numbers: elements 245 0,
  // 245/a 1, 100 2, 100/a 3, 650 4, 650/a 5; indexes tytul 1, autor 2.
  ASSERT_EQ(inDir(box, [] {
              return qelfix::build("inna", "index TY tytul 60\nindex AU autor 40\n"
                                           "field 245\nsub a index TY\nfield 100\nsub a index AU\n"
                                           "field 650\nsub a\n");
            }),
            "");
  RunResult made = box.run("NUX", {}, "inna \\ENTE T \\F9 \\F2 \\F3 Z \\ENTE I a u t o r \\ENTE = \\ENTE "
                                      "P 2 4 5 \\ENTE a \\ENTE = \\ENTE P 6 5 0 \\ENTE a \\ENTE = \\ENTE "
                                      "S W > = \\ENTE K I \\ENTE \\F0 " + kEnd);
  ASSERT_EQ(made.exit_code, 0) << made.screen_text();
  RunResult r = run(box, "\\F2 \\FS3 i n n a \\ENTE 1 \\ENTE \\ENTE \\ESC \\F0 ");
  const Stored s = readBack(box);
  ASSERT_EQ(s.questions.size(), 3712u) << r.screen_text();
  // autor 2 -> 1, 245/a 1 -> 3, 650/a dropped (kat has no 650), the date
  // kept; still combined by I.
  const std::string expected = std::string("\x03", 1) + std::string("\x01\x00\x00= ", 5) +
                               std::string("\x03\x00\x01= ", 5) + std::string("\x12\x27\x02>=", 5);
  EXPECT_EQ(s.questions.substr(0, 16), expected);
  EXPECT_EQ(s.questions.substr(76, 4), "Z   ");
}

TEST(NuxQuestions, CopyShowsTheDroppedRows) {
  Sandbox box;
  prepared(box);
  ASSERT_EQ(inDir(box, [] { return qelfix::build("inna", "field 650\nsub a\n"); }), "");
  RunResult made = box.run("NUX", {}, "inna \\ENTE T \\F9 \\F2 \\F3 Z \\ENTE P 6 5 0 \\ENTE a \\ENTE = \\ENTE K \\ENTE \\F0 " + kEnd);
  ASSERT_EQ(made.exit_code, 0) << made.screen_text();
  RunResult r = box.run("NUX", {}, kStandards + "\\F2 \\FS3 i n n a \\ENTE 1 \\ENTE \\ENTE ");
  EXPECT_TRUE(r.screen_contains("Pominięto wierszy pytań bez odpowiednika w tej bazie: 1")) << r.screen_text();
}

// ------------------------------------------------------------ sort keys

TEST(NuxSortKeys, AddedSetBytes) {
  Sandbox box;
  prepared(box);
  run(box, "\\F3 \\F3 T y t u l \\ENTE 2 4 5 \\ENTE a \\ENTE L 1 0 0 \\ENTE a \\ENTE P \\ENTE \\ENTE \\F0 ");
  const Stored s = readBack(box);
  ASSERT_EQ(s.sortKeys.size(), 1152u);
  EXPECT_EQ(s.sortKeys.substr(0, 72), golden("sort_set.hex"));
  EXPECT_EQ(s.sortKeys.substr(72), std::string(1152 - 72, '\0'));
}

TEST(NuxSortKeys, RenumberAndDelete) {
  Sandbox box;
  prepared(box);
  run(box, "\\F3 \\F3 T y t u l \\ENTE 2 4 5 \\ENTE a \\ENTE L 1 0 0 \\ENTE a \\ENTE P \\ENTE \\ENTE \\F0 ");
  run(box, "\\F3 \\F5 1 \\ENTE 1 6 \\ENTE \\ENTE \\F0 ");
  Stored s = readBack(box);
  ASSERT_EQ(s.sortKeys.size(), 1152u);
  EXPECT_EQ(s.sortKeys.substr(15 * 72), golden("sort_set.hex"));
  run(box, "\\F3 \\F2 1 6 \\ENTE \\ENTE \\F0 ");
  EXPECT_EQ(readBack(box).o.sortRec, 0);
}

// ---------------------------------------------------------------- macros

std::string goldenBytes(const std::string& file) {
  std::ifstream in(qeltest::source_path("tests/programs/nux/golden/" + file), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Macro 1 "Test" typed as keys: a, Enter, F2, Shift+F3, then the date.
const std::string kTypeMacro = "\\FS3 \\F3 K T e s t \\ENTE D a \\ENTE \\F2 \\FS3 \\ESC T K ";

TEST(NuxMacros, SavedAsMacroAndKeyScriptFiles) {
  Sandbox box;
  prepared(box);
  RunResult r = run(box, kTypeMacro + "\\F8 m 1 \\ENTE \\FS8 m 1 \\ENTE \\F0 ");
  ASSERT_TRUE(box.exists("m1.mac")) << r.screen_text();
  EXPECT_EQ(box.read("m1.mac"), golden("macro_mac.hex"));
  ASSERT_TRUE(box.exists("m1.skr"));
  EXPECT_EQ(box.read("m1.skr"), goldenBytes("macro.skr"));
  // The directory: entry 1 names the text's record, "Test", no password.
  const Stored s = readBack(box);
  ASSERT_EQ(s.macros.size(), 2100u);
  EXPECT_EQ(s.macros.substr(5, 5), std::string("Test\0", 5));
  EXPECT_EQ(s.macros.substr(45, 5), std::string(5, '\0'));
  EXPECT_NE(s.o.macroRec, 0);
}

TEST(NuxMacros, ReadFromAMacroFile) {
  Sandbox box;
  prepared(box);
  box.write("zly.mac", std::string("\x01", 1));
  box.write("dobry.mac", golden("macro_mac.hex"));
  // The odd file refused (0505), then the good one read and saved again.
  RunResult r = run(box, "\\FS3 \\F3 W Z l y \\ENTE z l y \\ENTE \\ESC \\F3 W D o b r y \\ENTE d o b r y \\ENTE "
                         "\\F8 k o p i a \\ENTE \\F0 ");
  ASSERT_TRUE(box.exists("kopia.mac")) << r.screen_text();
  EXPECT_EQ(box.read("kopia.mac"), golden("macro_mac.hex"));
  const Stored s = readBack(box);
  EXPECT_EQ(s.macros.substr(5, 6), std::string("Dobry\0", 6));
  EXPECT_EQ(s.macros.substr(55, 5), std::string(5, '\0'));
}

TEST(NuxMacros, RenumberPasswordDelete) {
  Sandbox box;
  prepared(box);
  run(box, kTypeMacro + "\\F5 7 \\ENTE \\F7 a b \\ENTE \\F0 ");
  Stored s = readBack(box);
  ASSERT_EQ(s.macros.size(), 2100u);
  EXPECT_EQ(s.macros.substr(5, 40), std::string(40, '\0'));
  EXPECT_EQ(s.macros.substr(6 * 50 + 5, 5), std::string("Test\0", 5));
  EXPECT_EQ(s.macros.substr(6 * 50 + 45, 5), std::string("ab\0\0\0", 5));
  // Deleting the last macro drops the directory.
  run(box, "\\FS3 \\F2 T \\F0 ");
  EXPECT_EQ(readBack(box).o.macroRec, 0);
}

TEST(NuxMacros, ShownWithItsItems) {
  Sandbox box;
  prepared(box);
  run(box, kTypeMacro + "\\F0 ");
  RunResult r = box.run("NUX", {}, kStandards + "\\FS3 \\F1 ");
  EXPECT_TRUE(r.screen_contains("a<Enter><F2><F3s><T>")) << r.screen_text();
}

// The viewing menu (F1 of the main menu) lists the macros read-only: F1
// shows one, the editing keys do nothing.
TEST(NuxMacros, ViewingMenuListsThemReadOnly) {
  Sandbox box;
  prepared(box);
  run(box, kTypeMacro + "\\F0 ");
  const std::string view = "kat \\ENTE T \\F1 ";
  RunResult menu = box.run("NUX", {}, view);
  EXPECT_TRUE(menu.screen_contains("F8: wyświetlenie makrooperacji")) << menu.screen_text();
  RunResult list = box.run("NUX", {}, view + "\\F8 ");
  EXPECT_TRUE(list.screen_contains("F1 WYŚWIETL  F10 KOŃCZ")) << list.screen_text();
  EXPECT_FALSE(list.screen_contains("F2 USUŃ")) << list.screen_text();
  RunResult shown = box.run("NUX", {}, view + "\\F8 \\F1 ");
  EXPECT_TRUE(shown.screen_contains("PRZYPOMNIENIE MAKROOPERACJI")) << shown.screen_text();
  EXPECT_TRUE(shown.screen_contains("a<Enter><F2><F3s><T>")) << shown.screen_text();
  // F2 (delete), F4 (rename) and F3 (add) are ignored; the macro stays.
  RunResult back = box.run("NUX", {}, view + "\\F8 \\F2 T \\F4 X \\ENTE \\F3 K \\F0 \\F0 \\F0 \\ENTE");
  EXPECT_EQ(back.exit_code, 0) << back.screen_text();
  const Stored s = readBack(box);
  ASSERT_EQ(s.macros.size(), 2100u);
  EXPECT_EQ(s.macros.substr(5, 5), std::string("Test\0", 5));
}

// Without a macro directory F8 of the viewing menu has no label and does
// nothing.
TEST(NuxMacros, ViewingMenuWithoutMacros) {
  Sandbox box;
  prepared(box);
  RunResult r = box.run("NUX", {}, "kat \\ENTE T \\F1 \\F8 ");
  EXPECT_FALSE(r.screen_contains("makrooperacji")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("PRZEGLĄDANIE STRUKTURY BAZY")) << r.screen_text();
}

// The macro forced before F8: QEL plays it when a document is entered.
TEST(NuxMacros, QelPlaysTheForcedMacroBeforeF8) {
  for (const char* older : {"V", "Z", ""}) {
    Sandbox box;
    box.write("qelv.hlp", "$Hqel1\r\nHELP operatora\r\n$Hmod1\r\nedycja\r\n");
    box.write("bazospis", "SYS\nKatalog TWMU kat\n");
    box.mkdir("TMP");
    ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", "index TY tytul 60\nfield 245\nsub a index TY\n"); }), "");
    // Macro 1 types "OP1"; it is forced before F8 (older programs refused
    // or allowed), or not forced (N).
    RunResult nux = box.run("NUX", {}, kStandards + "\\FS3 \\F3 K M a k r o \\ENTE D O P 1 \\ESC K \\F0 \\FC9 " +
                                           (*older ? older + std::string(" 1 \\ENTE ") : "N ") + kEnd);
    ASSERT_EQ(nux.exit_code, 0) << nux.screen_text();
    RunResult qel = box.run("QEL", {"bazospis"}, "\\Ente \\F2 L a l k a \\F8 \\F0 \\F0 \\F0");
    EXPECT_EQ(qel.exit_code, 0) << qel.screen_text();
    const std::string baz = box.read(qeltest::actual(box, "kat.baz"));
    // The editor stands at the start of the field again when it plays the
    // macro: "OP1" goes before the typed text.
    if (*older) EXPECT_NE(baz.find("OP1Lalka"), std::string::npos) << older;
    else EXPECT_EQ(baz.find("OP1"), std::string::npos);
    EXPECT_NE(baz.find("Lalka"), std::string::npos) << older;
  }
}

TEST(NuxMacros, ModifiedAndCopied) {
  Sandbox box;
  prepared(box);
  // Modify: the "?" special at the end, the first item (a) deleted; then
  // macro 1 copied as macro 2 and saved.
  RunResult r = run(box, kTypeMacro + "\\F6 \\END ? \\HOM \\DEL \\F0 \\F3 M 1 \\ENTE \\STD \\F8 k \\ENTE \\F0 ");
  ASSERT_TRUE(box.exists("k.mac")) << r.screen_text();
  const std::string expected = golden("macro_mac.hex").substr(2) + std::string("\x01\xFC", 2);
  EXPECT_EQ(box.read("k.mac"), expected);
  const Stored s = readBack(box);
  ASSERT_EQ(s.macros.size(), 2100u);
  EXPECT_EQ(s.macros.substr(55, 5), std::string("Test\0", 5));
  EXPECT_NE(s.macros.substr(0, 5), s.macros.substr(50, 5));
}

TEST(NuxMacros, ModifyLeftWithF9KeepsTheText) {
  Sandbox box;
  prepared(box);
  run(box, kTypeMacro + "\\F6 \\DEL \\DEL \\F9 \\F8 k \\ENTE \\F0 ");
  EXPECT_EQ(box.read("k.mac"), golden("macro_mac.hex"));
}

TEST(NuxStandards, CodePageOnlyWithoutDocuments) {
  struct Case {
    const char* fixture;
    int page;
  };
  const Case cases[] = {
      {kFixture, 0},
      {"field 245\nsub a\n", 3},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("qelv.hlp", qeltest::kOperatorHelp);
    ASSERT_EQ(inDir(box, [&] { return qelfix::build("kat", c.fixture); }), "");
    run(box, "\\F6 W ");
    EXPECT_EQ(word(readBack(box).org, 24, 2), c.page) << c.fixture;
  }
}

// The key script NUX writes for a macro, replayed by QEL (Alt+W), enters
// the same document as the macro played from the list (Alt+M).
TEST(NuxMacros, QelReplaysTheKeyScriptAsTheMacro) {
  std::string stored[2];
  for (int played = 0; played < 2; ++played) {
    Sandbox box;
    box.write("qelv.hlp", "$Hqel1\r\nHELP operatora\r\n$Hmod1\r\nedycja\r\n");
    box.write("bazospis", "SYS\nKatalog TWMU kat\n");
    box.mkdir("TMP");
    ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", "index TY tytul 60\nfield 245\nsub a index TY\n"); }), "");
    // The macro: "Lalka tom", two keys Left, "2 " (a blank typed as a
    // key script's \Spac), then F8.
    RunResult nux = box.run("NUX", {}, kStandards + "\\FS3 \\F3 K M a k r o \\ENTE D L a l k a \\SPAC t o m \\STL \\STL "
                                                    "2 \\SPAC \\F8 \\ESC K \\FS8 m 1 \\ENTE \\F0 " + kEnd);
    ASSERT_EQ(nux.exit_code, 0) << nux.screen_text();
    ASSERT_TRUE(box.exists("m1.skr"));
    const std::string keys = played ? "\\<A-M> \\ENTE" : "\\<A-W> m 1 . s k r \\ENTE";
    RunResult qel = box.run("QEL", {"bazospis"}, "\\Ente \\F2 " + keys + " \\F0 \\F0 \\F0");
    EXPECT_EQ(qel.exit_code, 0) << qel.screen_text();
    const std::string baz = box.read(qeltest::actual(box, "kat.baz"));
    const size_t at = baz.find("Lalka");
    ASSERT_NE(at, std::string::npos) << played << qel.screen_text();
    stored[played] = baz.substr(at, 12);
  }
  EXPECT_EQ(stored[0], stored[1]);
  EXPECT_EQ(stored[0].substr(0, 11), "Lalka t2 om");
}

TEST(NuxMacros, CopiedFromAnotherDatabase) {
  Sandbox box;
  prepared(box);
  ASSERT_EQ(inDir(box, [] { return qelfix::build("inna", "field 245\nsub a\n"); }), "");
  RunResult made = box.run("NUX", {}, "inna \\ENTE T \\F9 " + kTypeMacro + "\\F7 x y \\ENTE \\F0 " + kEnd);
  ASSERT_EQ(made.exit_code, 0) << made.screen_text();
  // A database without macros first (1225), then "inna"; its macro 1 comes
  // in with its name, its password cleared as for every macro added; this
  // database's description is kept.
  ASSERT_EQ(inDir(box, [] { return qelfix::build("pusta", "field 100\nsub a\n"); }), "");
  RunResult r = run(box, "\\F5 6 0 \\ENTE 2 \\ENTE \\ENTE T N "
                         "\\FS3 \\F3 B p u s t a \\ENTE \\ESC \\F3 B i n n a \\ENTE 1 \\ENTE \\F8 k \\ENTE \\F0 ");
  ASSERT_TRUE(box.exists("k.mac")) << r.screen_text();
  EXPECT_EQ(box.read("k.mac"), golden("macro_mac.hex"));
  const Stored s = readBack(box);
  ASSERT_EQ(s.macros.size(), 2100u);
  EXPECT_EQ(s.macros.substr(5, 5), std::string("Test\0", 5));
  EXPECT_EQ(s.macros.substr(45, 5), std::string(5, '\0'));
  EXPECT_EQ(word(s.org, 20, 4), 154114);
}

TEST(NuxQuestions, ListedByNumberAndName) {
  Sandbox box;
  prepared(box);
  run(box, kAddQuestion);
  RunResult r = box.run("NUX", {}, kStandards + "\\F2 \\F1 ");
  EXPECT_TRUE(r.screen_contains("pytanie  1:        Autor")) << r.screen_text();
}

// Every set taken: adding shows that there is no room at once.
TEST(NuxQuestions, FullTablesRefuseAdding) {
  struct Case {
    const char* menu;
    const char* oneSet;
    int sets;
    const char* message;
  };
  const Case cases[] = {
      {"\\F2 ", "Q \\ENTE I a u t o r \\ENTE = \\ENTE K ", 32, "Brak miejsca na nowy zestaw pytań"},
      {"\\F3 ", "S \\ENTE 2 4 5 \\ENTE a \\ENTE L \\ENTE ", 16, "Brak miejsca na nowy zestaw kluczy"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    prepared(box);
    std::string keys = std::string(c.menu) + "\\F3 ";
    for (int n = 0; n < c.sets; ++n) keys += c.oneSet;
    // The adding goes on after the last set: the message at once.
    RunResult r = box.run("NUX", {}, kStandards + keys);
    EXPECT_TRUE(r.screen_contains(c.message)) << c.menu << r.screen_text();
    // Stored whole when the editor ends.
    run(box, keys + "\\ESC \\F0 ");
    const Stored s = readBack(box);
    const std::string& table = c.sets == 32 ? s.questions : s.sortKeys;
    ASSERT_EQ(table.size(), c.sets == 32 ? 3712u : 1152u);
    const size_t size = c.sets == 32 ? 116 : 72;
    for (int n = 0; n < c.sets; ++n) EXPECT_NE(table[n * size + (c.sets == 32 ? 0 : 40)], 0) << n;
  }
}

TEST(NuxMacros, FortyMacrosOfferNoAdding) {
  Sandbox box;
  prepared(box);
  std::string keys = "\\FS3 ";
  for (int n = 0; n < 40; ++n) keys += "\\F3 K N \\ENTE D a \\ESC K ";
  RunResult shown = box.run("NUX", {}, kStandards + keys);
  EXPECT_FALSE(shown.screen_contains("F3 DOPISZ")) << shown.screen_text();
  EXPECT_FALSE(shown.screen_contains("F5 ZM.NUMER")) << shown.screen_text();
  EXPECT_TRUE(shown.screen_contains("F4 ZM.NAZWĘ")) << shown.screen_text();
  // F3 is not taken: the keys after it fall to the list.
  run(box, keys + "\\F3 K X \\ENTE \\F0 ");
  const Stored s = readBack(box);
  ASSERT_EQ(s.macros.size(), 2100u);
  for (int n = 0; n < 40; ++n) EXPECT_EQ(s.macros.substr(static_cast<size_t>(n) * 50 + 5, 2), std::string("N\0", 2)) << n;
}

}  // namespace

}  // namespace nux_standards_e2e_test
