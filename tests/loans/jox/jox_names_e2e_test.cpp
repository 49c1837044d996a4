// A books database whose name has a Polish letter, named in the database
// list as every program takes a name: written in the list's code page
// (Windows 1250 without a letter), put in Mazovia with its Polish letters
// in capitals, so the desk finds the files the catalogue programs made
// under that name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "joxe2e.h"
#include "support/e2ehelp.h"
#include "support/harness.h"

namespace jox_names_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

TEST(JoxNames, ABooksDatabaseWithAPolishNameIsFound) {
  Sandbox box;
  joxe2e::standardFixture(box);
  // The books database's files under the name "KSIĘGI" as the catalogue
  // programs make it (Ę is 0x90 in Mazovia).
  int moved = 0;
  for (const std::string& f : box.files()) {
    if (f.size() < 4 || (f.compare(0, 4, "KAT.") != 0 && f.compare(0, 4, "kat.") != 0)) continue;
    EXPECT_EQ(std::rename(box.path(f).c_str(), box.path("KSI\x90GI" + f.substr(3)).c_str()), 0) << f;
    ++moved;
  }
  ASSERT_GE(moved, 4);  // .baz, .ind, .org, .jox
  joxe2e::writeList(box, "Ksiazki r Ksi\xEAgi czyt");  // "ę" in Windows 1250
  const RunResult r = box.run("JOX", {"bazospis"}, joxe2e::kOpen + " D \\ESC Ż-103 \\ENTE", joxe2e::clock());
  EXPECT_TRUE(r.screen_contains("852   hŻ-103")) << r.screen_text();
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
