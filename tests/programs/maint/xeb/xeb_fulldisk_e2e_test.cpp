// XEB's copy on a full disk: the source database (every kind of
// description record, a help file of its own) on a small disk of its own,
// swept over 0 to 128 KB free.  At every size the copy is whole (the same
// description, the help file, exit 0) or not there at all: every file it
// made is removed (no half-made database QEL would open as an empty
// catalogue, nothing that makes a retry find the name taken), the failure
// is said once and the run does not end with 0.  A later run with room
// makes the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/fullsweep.h"
#include "support/harness.h"
#include "support/writesweep.h"
#include "xebcopy.h"

namespace xeb_fulldisk_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::TightBox;

const std::string kHelpText = "$Hsrc1\r\npomoc bazy\r\n" + std::string(6000, 'p') + "\r\n";

void setUp(const Sandbox& box) {
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::build("src", xebtest::kFixture), "");
    xebtest::addStandards("src.org");
    return 0;
  });
  box.write("src.hlp", kHelpText);
}

xebtest::Copy readCopy(const Sandbox& box, const std::string& name) {
  return qeltest::inDir(box, [&] { return xebtest::readCopy(name); });
}

// The names in the sandbox without the input history XEB writes at its end
// and the log a night job's failure is written to.
std::vector<std::string> names(const Sandbox& box) {
  std::vector<std::string> out = qeltest::filesLower(box);
  out.erase(std::remove(out.begin(), out.end(), "qel.ini"), out.end());
  out.erase(std::remove(out.begin(), out.end(), "qel.log"), out.end());
  return out;
}

// The copy made is whole: the description of the source and its help.
void expectWhole(const Sandbox& box) {
  const xebtest::Copy s = readCopy(box, "src");
  const xebtest::Copy d = readCopy(box, "dst");
  ASSERT_TRUE(d.opened);
  EXPECT_EQ(d.structure, s.structure);
  EXPECT_EQ(d.indexTable, s.indexTable);
  EXPECT_EQ(d.questions, s.questions);
  EXPECT_EQ(d.macros, s.macros);
  for (int m = 0; m < kMasks; ++m) EXPECT_EQ(d.masks[m], s.masks[m]) << "mask " << m;
  EXPECT_EQ(box.read(qeltest::actual(box, "dst.hlp")), kHelpText);
}

class XebFullDisk : public ::testing::TestWithParam<int> {};

TEST_P(XebFullDisk, TheCopyIsWholeOrNotThereAndSaidOnce) {
  const int kb = GetParam();
  TightBox box;
  if (!box.ok()) GTEST_SKIP() << box.why();
  setUp(box);
  const std::vector<std::string> before = names(box);
  ASSERT_TRUE(box.leave(kb));
  // Both names: unattended, the outcome the exit code.
  const RunResult r = box.run("XEB", {"src", "dst"}, "");
  box.unfill();
  if (r.exit_code == 0) {
    expectWhole(box);
    return;
  }
  if (names(box) != before) {
    // The copy went through whole and the input history, written last,
    // found no room: a failed write of the run all the same, said, and the
    // run does not end with 0.
    expectWhole(box);
    EXPECT_EQ(r.exit_code, 5) << r.screen_text();
    EXPECT_TRUE(r.screen_contains("Brak pamięci dyskowej")) << r.screen_text();
    return;
  }
  EXPECT_EQ(r.exit_code, 3) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Były błędy")) << r.screen_text();
  EXPECT_EQ(names(box), before) << r.screen_text();
  {
    // One name: the new name and the record length asked; the failure
    // waits for Esc, once, and after it nothing else is said (no "Bazę
    // założono").
    TightBox again;
    setUp(again);
    ASSERT_TRUE(again.leave(kb));
    const std::string keys = "dst \\ENTE \\ENTE";
    const RunResult said = again.run("XEB", {"src"}, keys);
    EXPECT_NE(said.row(24).find("naciśnij"), std::string::npos) << said.screen_text();
    TightBox third;
    setUp(third);
    ASSERT_TRUE(third.leave(kb));
    const RunResult passed = third.run("XEB", {"src"}, keys + " \\ESC");
    EXPECT_EQ(passed.row(24).find("naciśnij"), std::string::npos) << passed.screen_text();
    EXPECT_FALSE(passed.screen_contains("Bazę założono")) << passed.screen_text();
    EXPECT_NE(passed.exit_code, 0) << passed.screen_text();
    EXPECT_NE(passed.exit_code, qeltest::kKeysUsedUp) << passed.screen_text();
    third.unfill();
    EXPECT_EQ(names(third), before);
  }
  // A later run with room makes the copy: nothing of the failed one is in
  // its way.
  const RunResult later = box.run("XEB", {"src", "dst"}, "");
  EXPECT_EQ(later.exit_code, 0) << later.screen_text();
  expectWhole(box);
}

INSTANTIATE_TEST_SUITE_P(FreeSizes, XebFullDisk, ::testing::ValuesIn(qeltest::freeSizes()), qeltest::freeSizeName);

// ------------------------------------------------- every write in turn

// The copy with each write of the run failing in turn (support/
// writesweep.h): at the terminal the new name and the record length typed
// (the failure's message waits for Esc), as a night job both names given.
// After each row the copy is whole, or not there at all.
class XebWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

TEST_P(XebWrites, CopyWholeOrNotThere) {
  static std::vector<std::string> before;
  qeltest::SweptRun run;
  run.program = "XEB";
  run.make = qeltest::madeOnce([](const Sandbox& box) {
    setUp(box);
    before = names(box);
  });
  run.args = {"src"};
  run.nightArgs = {"src", "dst"};
  run.choose = "";
  run.work = "dst \\ENTE \\ENTE";
  run.leave = "\\ESC \\ESC";
  run.blockFiles = {"src.baz", "src.ind", "src.org"};
  qeltest::sweepWrites(run, GetParam(), [](const Sandbox& box, const qeltest::SweepOutcome& o) {
    std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err + "\nfiles:";
    for (const std::string& f : names(box)) said += " " + f;
    if (qeltest::lower(o.write.file).rfind("qel.in", 0) == 0 || names(box) != before) {
      // The copy made (the input history written after it may have
      // failed): whole.
      expectWhole(box);
      EXPECT_FALSE(::testing::Test::HasFailure()) << said;
    }
    if (!o.failed) {
      EXPECT_NE(names(box), before) << said;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Writes, XebWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace xeb_fulldisk_e2e_test
