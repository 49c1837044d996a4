// The loans file missing beside the copies a compression keeps (the old
// file as kat.jxs beside the books, its rob.jox in the current folder):
// JOX and JOXADM refuse to make an empty loans file and name the copy that
// holds the latest loans, weighed by the days the copies record (their
// modification times only between copies that record the same day).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "loans/jox/joxe2e.h"
#include "loans/lib/joxdump.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace jox_kept_copies_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kHelp = "$Hjox\r\nHELP operatora\r\n$Hadm\r\nHELP administratora\r\n";

std::string loansName(const Sandbox& box) { return box.exists("KAT.JOX") ? "KAT.JOX" : "kat.jox"; }

// The file's modification time moved by seconds from now.
void touch(const Sandbox& box, const std::string& name, int seconds) {
  namespace fs = std::filesystem;
  fs::last_write_time(box.path(name), fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

struct Row {
  const char* name;
  const char* jxs;  // what kat.jxs holds: "old", "new" or nullptr (none)
  const char* rob;  // what rob.jox holds
  const char* newer;  // the copy written last
  const char* named;  // the copy the advice names
};

// "old": the standard loans; "new": the same and one loan more, lent two
// weeks later; "more": "new" and one loan more, lent the same day.  A copy
// written last that holds older loans (a stale rob.jox, one restored from
// a backup) is not the one named, nor one of the same last day that holds
// a loan fewer.
const Row kRows[] = {
    {"only kat.jxs", "old", nullptr, "kat.jxs", "kat.jxs"},
    {"only rob.jox", nullptr, "old", "rob.jox", "rob.jox"},
    {"kat.jxs newer, rob.jox stale and written last", "new", "old", "rob.jox", "kat.jxs"},
    {"rob.jox newer, kat.jxs stale and written last", "old", "new", "kat.jxs", "rob.jox"},
    {"the same loans, kat.jxs written last", "old", "old", "kat.jxs", "kat.jxs"},
    {"the same loans, rob.jox written last", "new", "new", "rob.jox", "rob.jox"},
    {"the same last day, rob.jox a loan fewer and written last", "more", "new", "rob.jox", "kat.jxs"},
    {"the same last day, kat.jxs a loan fewer and written last", "new", "more", "kat.jxs", "rob.jox"},
};

TEST(LoansFileMissing, BesideKeptCopiesTheNewestIsNamedAndNoneIsMade) {
  Sandbox base;
  joxe2e::standardFixture(base);
  const std::string jox = loansName(base);
  const std::string oldFile = base.read(jox);
  // One loan more, two weeks after the fixture's day.
  RunOptions later;
  later.env = {{"QEL_CLOCK", "2024-03-19 10:00:00"}};
  const std::string lend = joxe2e::kOpen + " D \\ESC Ż-103 \\ENTE \\TBL \\ESC C1 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0";
  const RunResult lent = base.run("JOX", {"bazospis"}, lend, later);
  ASSERT_EQ(lent.exit_code, 0) << lent.screen_text();
  const std::string newFile = base.read(jox);
  ASSERT_NE(newFile, oldFile);
  ASSERT_NE(loanstest::dumpJox(base.path(jox)).find("Ż 103"), std::string::npos);
  const std::string lendMore =
      joxe2e::kOpen + " D \\ESC Ż-104 \\ENTE \\TBL \\ESC C4 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0";
  const RunResult more = base.run("JOX", {"bazospis"}, lendMore, later);
  ASSERT_EQ(more.exit_code, 0) << more.screen_text();
  const std::string moreFile = base.read(jox);
  ASSERT_NE(loanstest::dumpJox(base.path(jox)).find("reader=\"C4\" book=\"Ż 104\""), std::string::npos)
      << loanstest::dumpJox(base.path(jox));

  for (const Row& row : kRows) {
    for (const char* program : {"JOX", "JOXADM"}) {
      SCOPED_TRACE(std::string(program) + ": " + row.name);
      Sandbox box;
      joxe2e::standardFixture(box);
      box.write("joxv.hlp", kHelp);
      std::remove(box.path(loansName(box)).c_str());
      const auto content = [&](const char* which) {
        const std::string w = which;
        return w == "more" ? moreFile : w == "new" ? newFile : oldFile;
      };
      if (row.jxs) box.write("kat.jxs", content(row.jxs));
      if (row.rob) box.write("rob.jox", content(row.rob));
      touch(box, row.newer, 60);
      const RunResult r = box.run(program, {"bazospis"}, joxe2e::kOpen, joxe2e::clock());
      const std::string advice =
          std::string("Brak zbioru wypożyczeń, a jest zbiór \"") + row.named + "\": należy go przenazwać na kat.jox";
      EXPECT_TRUE(r.screen_contains(advice)) << r.screen_text();
      EXPECT_FALSE(r.screen_contains("czy założyć")) << r.screen_text();
      EXPECT_FALSE(box.exists("kat.jox") || box.exists("KAT.JOX"));
      if (row.jxs) {
        EXPECT_EQ(box.read("kat.jxs"), content(row.jxs));
      }
      if (row.rob) {
        EXPECT_EQ(box.read("rob.jox"), content(row.rob));
      }
    }
  }
}

// With no copy beside it, the missing loans file is offered with the keys
// the question takes; N makes nothing, T makes the file.
TEST(LoansFileMissing, WithoutACopyTheQuestionSaysItsKeys) {
  for (const char* program : {"JOX", "JOXADM"}) {
    SCOPED_TRACE(program);
    Sandbox box;
    joxe2e::standardFixture(box);
    box.write("joxv.hlp", kHelp);
    std::remove(box.path(loansName(box)).c_str());
    const RunResult asked = box.run(program, {"bazospis"}, joxe2e::kOpen, joxe2e::clock());
    EXPECT_EQ(asked.row(10), "Baza nie zawiera zbioru dla wypożyczeń; czy założyć: [T/N]") << asked.screen_text();
    EXPECT_FALSE(box.exists("kat.jox") || box.exists("KAT.JOX"));
    box.run(program, {"bazospis"}, joxe2e::kOpen + " T \\ESC", joxe2e::clock());
    EXPECT_TRUE(box.exists("kat.jox") || box.exists("KAT.JOX"));
  }
}

}  // namespace

}  // namespace jox_kept_copies_e2e_test
