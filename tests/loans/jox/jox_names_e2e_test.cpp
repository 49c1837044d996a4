// A books database whose name has a Polish letter, named in the database
// list as every program takes a name: written in the list's code page
// (Windows 1250 without a letter), put in Mazovia with its Polish letters
// in capitals, so the desk finds the files the catalogue programs made
// under that name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "joxe2e.h"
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

}  // namespace

}  // namespace jox_names_e2e_test
