// A books database whose name has a Polish letter, named in the database
// list as every program takes a name: written in the list's code page
// (Windows 1250 without a letter), put in Mazovia with its Polish letters
// in capitals, so the desk finds the files the catalogue programs made
// under that name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "joxe2e.h"
#include "support/e2ehelp.h"
#include "support/harness.h"

namespace jox_names_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// The standard fixture's books database under the name "KSIĘGI" as the
// catalogue programs make its files (Ę is 0x90 in Mazovia), named in the
// list as `listed` (Windows 1250).
void polishBooks(Sandbox& box, const std::string& listed) {
  joxe2e::standardFixture(box);
  int moved = 0;
  for (const std::string& f : box.files()) {
    const std::string lower = qeltest::lower(f);
    // Its data files and its loans file; a log of the fixture's keeps its
    // name, so that a log named anew is seen.
    if (lower.compare(0, 4, "kat.") != 0 || lower == "kat.log") continue;
    EXPECT_EQ(std::rename(box.path(f).c_str(), box.path("KSI\x90GI" + f.substr(3)).c_str()), 0) << f;
    ++moved;
  }
  ASSERT_GE(moved, 4);  // .baz, .ind, .org, .jox
  joxe2e::writeList(box, "Ksiazki r " + listed + " czyt");
}

TEST(JoxNames, ABooksDatabaseWithAPolishNameIsFound) {
  Sandbox box;
  polishBooks(box, "Ksi\xEAgi");  // "ę" in Windows 1250
  const RunResult r = box.run("JOX", {"bazospis"}, joxe2e::kOpen + " D \\ESC Ż-103 \\ENTE", joxe2e::clock());
  EXPECT_TRUE(r.screen_contains("852   hŻ-103")) << r.screen_text();
}

// The files of the sandbox whose name, without regard to ASCII case, ends
// in ext: the files a name of the books database names with it.
std::vector<std::string> filesEndingIn(const Sandbox& box, const std::string& ext) {
  std::vector<std::string> out;
  for (const std::string& f : box.files()) {
    const std::string lower = qeltest::lower(f);
    if (lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0) out.push_back(f);
  }
  return out;
}

// The spellings of the books database's name in the list: each is the
// name "KSIĘGI" (ę and Ę in Windows 1250).
const char* const kSpellings[] = {"ksi\xEAgi", "Ksi\xEAgi", "KSI\xCAGI"};

// A loan on the desk: its log line goes to the log named in the bytes of
// the books database's own files, whatever the list's spelling, and an
// old log under another ASCII case is the same file, appended to.
TEST(JoxNames, TheLoansLogOfAPolishNameIsNamedAsTheDatabasesFiles) {
  const std::string lend = joxe2e::kOpen + " D \\ESC Ż-103 \\ENTE \\TBL \\ESC C4 \\ENTE \\TBL " +
                           "\\F8 \\STP \\ENTE p i l n e \\ENTE \\FC0 \\F0 \\F0";
  for (const char* listed : kSpellings) {
    SCOPED_TRACE(listed);
    Sandbox box;
    polishBooks(box, listed);
    const RunResult r = box.run("JOX", {"bazospis"}, lend, joxe2e::clock());
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(filesEndingIn(box, "gi.log"), std::vector<std::string>{"KSI\x90GI.log"});
    EXPECT_NE(box.read("KSI\x90GI.log").find("C4"), std::string::npos) << box.read("KSI\x90GI.log");
  }
  Sandbox box;
  polishBooks(box, kSpellings[0]);
  box.write("ksi\x90gi.log", "before\n");
  const RunResult r = box.run("JOX", {"bazospis"}, lend, joxe2e::clock());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(filesEndingIn(box, "gi.log"), std::vector<std::string>{"ksi\x90gi.log"});
  EXPECT_EQ(box.read("ksi\x90gi.log").find("before\n"), 0u);
  EXPECT_NE(box.read("ksi\x90gi.log").find("C4"), std::string::npos) << box.read("ksi\x90gi.log");
}

// JOXADM's compression keeps the old loans file under the books
// database's files' name, and says that name on the screen in the same
// one spelling, whatever the list's spelling; a copy kept before under
// another ASCII case is still found.
TEST(JoxNames, TheCompressionKeepsAPolishNamedCopyAsTheDatabasesFiles) {
  for (const char* listed : kSpellings) {
    SCOPED_TRACE(listed);
    Sandbox box;
    polishBooks(box, listed);
    const RunResult r = box.run("JOXADM", {"bazospis"}, joxe2e::kOpen + " A M K T T");
    EXPECT_TRUE(r.screen_contains("poprzedni zbiór jox zachowano jako KSIĘGI.jxs")) << r.screen_text();
    EXPECT_EQ(filesEndingIn(box, ".jxs"), std::vector<std::string>{"KSI\x90GI.jxs"});
  }
  // A copy an earlier compression kept under another ASCII case is found:
  // the desk names it in place of making an empty loans file.
  Sandbox box;
  polishBooks(box, kSpellings[0]);
  const std::vector<std::string> jox = filesEndingIn(box, ".jox");
  ASSERT_EQ(jox.size(), 1u);
  ASSERT_EQ(std::rename(box.path(jox[0]).c_str(), box.path("ksi\x90gi.jxs").c_str()), 0);
  const RunResult r = box.run("JOX", {"bazospis"}, joxe2e::kOpen, joxe2e::clock());
  EXPECT_TRUE(r.screen_contains("a jest zbiór \"KSIĘGI.jxs\"")) << r.screen_text();
}

// A pair in folders with a dot in their names (a home folder, a year's
// folder): only the databases' own names are DOS names.  JOX opens it by
// absolute paths with the lock letters and by relative ones without them,
// and finds a copy; JOXADM and LAX open it and show their main menus.
TEST(JoxNames, APairInFoldersWithADotOpensInEveryLoansProgram) {
  // The loans list takes a name of at most 38 characters: the folders are
  // short enough for the sandbox's own path (harness.h).
  constexpr char kDir[] = "j.k/b.26";
  static_assert(qeltest::kSandboxPathMax + sizeof "/" + sizeof kDir + sizeof "/czyt" - 3 <= 38);
  struct Case {
    const char* program;
    bool absolute;
    const char* access;
    std::string keys;
    const char* shown;
  };
  const Case cases[] = {
      {"JOX", true, "TWMU", joxe2e::kOpen + " D \\ESC Ż-103 \\ENTE", "852   hŻ-103"},
      {"JOX", false, "r", joxe2e::kOpen + " D \\ESC Ż-103 \\ENTE", "852   hŻ-103"},
      {"JOXADM", true, "TWMU", "\\ENTE a b 1 2", "Działania dla Administratora ..."},
      {"LAX", false, "r", "\\ENTE", "OBSŁUGA listy zaznaczonych dokumentów"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.absolute ? " absolute" : " relative"));
    Sandbox box;
    joxe2e::standardFixture(box);
    box.write("laxv.hlp", "$Hlax\r\nHELP\r\n");
    box.mkdir("j.k");
    box.mkdir(kDir);
    box.mkdir(std::string(kDir) + "/TMP");
    int moved = 0;
    for (const std::string& f : box.files()) {
      const std::string lower = qeltest::lower(f);
      if (lower.compare(0, 4, "kat.") != 0 && lower.compare(0, 5, "czyt.") != 0) continue;
      EXPECT_EQ(std::rename(box.path(f).c_str(), box.path(std::string(kDir) + "/" + f).c_str()), 0) << f;
      ++moved;
    }
    ASSERT_GE(moved, 7);  // .baz, .ind, .org of both, kat.jox
    const std::string dir = c.absolute ? box.path(kDir) : std::string(kDir);
    joxe2e::writeList(box, std::string("Ksiazki ") + c.access + " " + dir + "/kat " + dir + "/czyt");
    const RunResult r = box.run(c.program, {"bazospis"}, c.keys, joxe2e::clock());
    EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text();
    EXPECT_EQ(qeltest::sh(box, std::string("ls -A ") + kDir + "/TMP").out, "") << "no lock left";
  }
}

}  // namespace

}  // namespace jox_names_e2e_test
