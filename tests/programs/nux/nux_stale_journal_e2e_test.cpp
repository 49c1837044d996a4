// NUX end to end: a code-page conversion killed right after it created the
// document file's journal (before the file was marked open) leaves the
// journal beside closed files.  The conversion run again goes on: the
// journal, which holds nothing to replay, is set aside as KAT.BA~.GOZ
// with a line in qel.log, and the database ends converted.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "nuxe2e.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/description.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace nux_stale_journal_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const std::string kSystem = "kat \\ENTE T \\FS9 ";
// Mazovia to Windows 1250 from the first document, the run let through to
// its end; a stopped one is resumed where it stopped.
const std::string kConvert = "\\F5 1 \\ENTE M W \\ESC \\F0 \\F0 \\ENTE";
const std::string kResume = "\\F5 M W \\ESC \\F0 \\F0 \\ENTE";

TEST(NuxStaleJournal, AConversionKilledAfterCreatingAJournalGoesOnWhenRunAgain) {
  Sandbox box;
  nuxe2e::withHelp(box);
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", "field 245\nsub a\ndoc\n245 $a Łódź\n"); }), "");
  qeltest::RunOptions kill;
  kill.write_signal = "KAT.BA~:" + std::to_string(SIGKILL) + ":0";
  const RunResult killed = box.run("NUX", {}, kSystem + kConvert, kill);
  ASSERT_EQ(killed.signal, SIGKILL) << killed.screen_text();
  // The journal beside the document file, which is still closed.
  EXPECT_TRUE(box.exists("KAT.BA~"));
  EXPECT_EQ(box.read("KAT.BAZ").at(28), 'Z');

  // The conversion had begun: it is resumed with its codes.
  const RunResult again = box.run("NUX", {}, kSystem + kResume);
  EXPECT_EQ(again.exit_code, 0) << again.screen_text();
  EXPECT_FALSE(again.screen_contains("nie można założyć kroniki")) << again.screen_text();
  inDir(box, [] {
    EXPECT_FALSE(plat::exists("KAT.BA~"));
    EXPECT_TRUE(plat::exists("KAT.BA~.GOZ"));
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    EXPECT_EQ(OPIorg.codePage, 3);
    qelfix::close();
    for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) EXPECT_EQ(btCheckFile(f), "") << f;
    return 0;
  });
  const std::string log = box.read("qel.log");
  EXPECT_NE(log.find(qelfix::mz("odłożona jako")), std::string::npos) << log;
}

}  // namespace

}  // namespace nux_stale_journal_e2e_test
