// JOX end to end, reminders and notices (item 4, W) and the receipt
// printing loop (main-menu item 7) on the loans fixture (books "kat",
// readers "czyt", kat.jox; today 2024-03-05).  The books' titles and the
// readers' names are their short descriptions here, and "Lalka" has a
// second copy, so that a reminder shows only the lent copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loans/lib/joxdump.h"
#include "loans/lib/standardset.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

RunOptions clock() {
  RunOptions o;
  o.env = {{"QEL_CLOCK", "2024-03-05 09:07:45"}};
  return o;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

void fixture(Sandbox& box, const std::string& options = "") {
  box.write("joxv.hlp", "$Hjox\r\nHELP operatora\r\n");
  box.write("bazospis", "SYS\nKsiazki r kat czyt" + options + "\n");
  std::string books = replaced(loanstest::kStandardBooks, "field 245 index TY\nsub a\n",
                               "field 245 index TY\nsub a loans 08\n");
  books = replaced(books, "sub h index ID loans 04", "sub h index ID loans 0C");
  books = replaced(books, "852 $h Ż-102 $s 0\n", "852 $h Ż-102 $s 0\n852 $h Ż-105 $s 0\n");
  const std::string readers =
      replaced(loanstest::kStandardReaders, "sub n index NA\n", "sub n index NA loans 08\n");
  ASSERT_EQ(qeltest::inDir(box, [&] { return loanstest::buildSet(books, readers, loanstest::kStandardLoans); }),
            "");
}

// Into the reminders: the pair opened with its password, item 4, W.
const std::string kReminders = "\\ENTE  a b 1 2 P W";

TEST(JoxRemind, Probe) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kReminders + " Z K S \\ENTE \\ENTE", clock());
  std::cerr << r.screen_text() << "\n" << r.exit_code << "\n";
  std::cerr << box.read("monity.txt") << "\n";
}

}  // namespace
namespace {
TEST(JoxRemind, Probe2) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kReminders + " T Z S \\ENTE \\ENTE", clock());
  std::cerr << r.screen_text() << "\n" << r.exit_code << "\n";
  std::cerr << box.read("monity.txt") << "\n";
  std::cerr << qeltest::inDir(box, [] { return loanstest::dumpJox("kat.jox"); });
  for (auto f : box.files()) std::cerr << f << " ";
}
}
