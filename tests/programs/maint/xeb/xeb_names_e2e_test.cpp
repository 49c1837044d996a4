// A database name with Polish letters: one rule for every program and the
// command line.  The name is put in Mazovia and its letters outside ASCII
// upper-cased by the code-page table, so that a database NUX or XEB made
// under a name is found by QEL (and GOZ) under that name, typed in any case
// or given on the command line in UTF-8 or in a database list in the
// list's code page; a name Mazovia cannot write is refused with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace xeb_names_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kCatalogue =
    "field 245\n"
    "sub a\n"
    "doc\n"
    "245 $a Lalka\n";

// The files of "KSIĘGI" and of "ŻÓŁW" as they lie on the disk: the block
// files name themselves in capitals, the Polish letters in Mazovia
// (Ę 0x90; Ż 0xA1, Ó 0xA3, Ł 0x9C).
const std::vector<std::string> kKsiegi = {"KSI\x90GI.BAZ", "KSI\x90GI.IND", "KSI\x90GI.ORG"};
const std::vector<std::string> kZolw = {"\xA1\xA3\x9CW.BAZ", "\xA1\xA3\x9CW.IND", "\xA1\xA3\x9CW.ORG"};

// The sandbox's database files but those of "kat", sorted.
std::vector<std::string> madeFiles(const Sandbox& box) {
  std::vector<std::string> out;
  for (const std::string& f : box.files()) {
    const std::string ext = f.size() > 4 ? f.substr(f.size() - 4) : "";
    if ((ext == ".BAZ" || ext == ".IND" || ext == ".ORG") && f.rfind("KAT.", 0) != 0) out.push_back(f);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void setUp(const Sandbox& box) {
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kCatalogue); }), "");
}

// QEL started without a list opens the database typed (read-only, N) and
// shows its main menu.
bool opensTyped(const Sandbox& box, const std::string& name) {
  const RunResult r = box.run("QEL", {}, qeltest::typedUtf8(name) + "\\ENTE N");
  return r.screen_contains("KONIEC PRACY");
}

TEST(PolishName, MadeByNuxFoundByQelTypedInAnyCase) {
  Sandbox box;
  setUp(box);
  // NUX asks the name at its start, with the keyboard's code page (IBM
  // Latin 2) in memory: record length S, code page W, field 245 with a.
  const RunResult made = box.run(
      "NUX", {}, qeltest::typedUtf8("Księgi") + "\\ENTE T S W 2 4 5 \\ENTE a \\ENTE \\ENTE \\ENTE \\ESC \\F0 \\ENTE");
  ASSERT_EQ(made.exit_code, 0) << made.screen_text();
  EXPECT_EQ(madeFiles(box), kKsiegi);
  for (const char* name : {"Księgi", "KSIĘGI", "księgi"}) EXPECT_TRUE(opensTyped(box, name)) << name;
}

TEST(PolishName, MadeByXebTypedAfterTheSourceIsOpenFoundByQel) {
  Sandbox box;
  setUp(box);
  // The new name is typed once the source is open: the memory code page
  // is then the source's, not the keyboard's.
  const RunResult made = box.run("XEB", {"kat"}, qeltest::typedUtf8("Księgi") + "\\ENTE \\ENTE");
  EXPECT_TRUE(made.screen_contains("Bazę założono")) << made.screen_text();
  EXPECT_EQ(madeFiles(box), kKsiegi);
  EXPECT_TRUE(opensTyped(box, "księgi"));
}

// The command line's UTF-8: the same files as the name typed, found by
// QEL typed, by GOZ on its command line and through database lists
// written in Mazovia (letter M) and in Windows 1250 (no letter).
TEST(PolishName, GivenOnTheCommandLineIsTheNameTyped) {
  Sandbox box;
  setUp(box);
  const RunResult made = box.run("XEB", {"kat", "Żółw"});
  ASSERT_EQ(made.exit_code, 0) << made.screen_text();
  EXPECT_EQ(madeFiles(box), kZolw);
  EXPECT_TRUE(opensTyped(box, "żółw"));
  const RunResult goz = box.run("GOZ", {"Żółw", "/N", "/P"});
  EXPECT_EQ(goz.exit_code, 0) << goz.screen_text();
  EXPECT_FALSE(goz.screen_contains("Taka baza nie istnieje")) << goz.screen_text();
  for (const std::string& list : {std::string("SYS M\nZolw R \xA1\xA2\x92w\n"),   // Mazovia
                                  std::string("SYS\nZolw R \xAF\xF3\xB3w\n")}) {  // Windows 1250
    box.write("bazospis", list);
    const RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE");
    EXPECT_TRUE(r.screen_contains("KONIEC PRACY")) << r.screen_text();
  }
}

// A name Mazovia cannot write is refused with a message, nothing made:
// on the command line (the euro sign, a Cyrillic letter) and typed (ř of
// IBM Latin 2).
TEST(PolishName, ANameMazoviaCannotWriteIsRefused) {
  const char* const kRefused = "W nazwie bazy jest znak, którego nie ma w kodzie Mazovia";
  for (const char* name : {"Kat€", "Книги"}) {
    SCOPED_TRACE(name);
    Sandbox box;
    setUp(box);
    const RunResult r = box.run("XEB", {"kat", name});
    EXPECT_EQ(r.exit_code, 3) << r.screen_text();
    EXPECT_TRUE(r.screen_contains(kRefused)) << r.screen_text();
    EXPECT_TRUE(madeFiles(box).empty());
  }
  Sandbox box;
  setUp(box);
  const RunResult r = box.run("QEL", {}, qeltest::typedUtf8("kař") + "\\ENTE");
  EXPECT_TRUE(r.screen_contains(kRefused)) << r.screen_text();
}

}  // namespace

}  // namespace xeb_names_e2e_test
