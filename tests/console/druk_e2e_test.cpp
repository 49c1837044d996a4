// The print hand-off: ".\qeld.par" and ".\tmp.zaz" byte for byte, and the
// print script started once, after both files are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/fullsweep.h"
#include "support/harness.h"

namespace druk_e2e_test {

namespace {

const std::string kPar =
    "C:\\BAZY\\KAT2#2#.\\tmp.zaz##############0 numstr\r\n#0 numdok\r\n#60 lzn\r\n#2 lwmd\r\n#00 maska\r\n"
    "#00000 OPInaz.wsk#\r\n OPInaz.POLE [kk].wsk\r\n#";

TEST(PrintHandOff, OneDocumentWritesBothFilesAndRunsTheScriptOnce) {
  qeltest::Sandbox box;
  // The script records its arguments and what the two files held when it ran.
  box.write("druk.bat", "echo \"args:$#\" > seen\ncat qeld.par tmp.zaz >> seen\n");
  qeltest::RunOptions o;
  o.env.push_back({"MENPROBE_DRUBAT", "druk.bat"});
  o.env.push_back({"QEL_SPAWN_LOG", box.path("spawn.log")});
  auto r = box.run("menprobe", {"-print", "0", "C:\\BAZY\\KAT2", "1234"}, "\\Esc", o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "result 0\n");
  const std::string zaz = "C:\\BAZY\\KAT?\r\n1234\r\n";
  EXPECT_EQ(box.read("tmp.zaz"), zaz);
  EXPECT_EQ(box.read("qeld.par"), kPar);
  EXPECT_EQ(box.read("seen"), "args:0\n" + kPar + zaz);
  std::string log = box.read("spawn.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("druk.bat"), std::string::npos);
}

TEST(PrintHandOff, ListsAreWrittenTenNumbersToALine) {
  qeltest::Sandbox box;
  box.write("druk.bat", "true\n");
  qeltest::RunOptions o;
  o.env.push_back({"MENPROBE_DRUBAT", "druk.bat"});
  std::vector<std::string> args{"-print", "1", "D:\\B1", "5"};
  for (int i = 1; i <= 12; ++i) args.push_back(std::to_string(i * 11));
  auto r = box.run("menprobe", args, "\\Esc", o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(box.read("tmp.zaz"), "D:\\B?\r\n11, 22, 33, 44, 55, 66, 77, 88, 99, 110,\r\n121, 132, \r\n");
  std::string par = box.read("qeld.par");
  EXPECT_NE(par.find("#0 numstr\r\n#0 numdok\r\n"), std::string::npos);
}

TEST(PrintHandOff, NoScriptForTheMethodMeansNoPrint) {
  qeltest::Sandbox box;
  auto r = box.run("menprobe", {"-print", "1", "D:\\B1", "5", "7"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "result 0\n");
  EXPECT_FALSE(box.exists("qeld.par"));
  EXPECT_FALSE(box.exists("tmp.zaz"));
  EXPECT_EQ(r.row(24), "");
}

// The hand-off files on a small disk of their own, 0-8 KB free (each
// needs a page): both land whole and the script runs once, or the first
// that did not land is said (400 for qeld.par, 50 for tmp.zaz), neither is
// left behind for the print-out program to read, and the script does not
// run.  The keys end at the message that closes the hand-off.
TEST(PrintHandOff, OnASmallDiskTheFilesLandOrAreSaid) {
  const std::string zaz = "C:\\BAZY\\KAT?\r\n1234\r\n";
  int said = 0, done = 0;
  for (int kb = 0; kb <= 8; kb += 4) {
    SCOPED_TRACE(kb);
    qeltest::TightBox box;
    if (!box.ok()) GTEST_SKIP() << box.why();
    qeltest::Sandbox logs;
    box.write("druk.bat", "true\n");
    qeltest::RunOptions o;
    o.env.push_back({"MENPROBE_DRUBAT", "druk.bat"});
    o.env.push_back({"QEL_SPAWN_LOG", logs.path("spawn.log")});
    ASSERT_TRUE(box.leave(kb));
    auto r = box.run("menprobe", {"-print", "0", "C:\\BAZY\\KAT2", "1234"}, "", o);
    box.unfill();
    const bool ran = logs.exists("spawn.log");
    if (r.row(24).rfind("Przekazano do drukowania", 0) == 0) {
      ++done;
      EXPECT_EQ(box.read("qeld.par"), kPar);
      EXPECT_EQ(box.read("tmp.zaz"), zaz);
      EXPECT_TRUE(ran);
      continue;
    }
    ++said;
    const bool par = r.row(24).rfind("Nie można założyć \"qeld.par\"", 0) == 0;
    EXPECT_TRUE(par || r.row(24).rfind("Błąd przy pisaniu listy", 0) == 0) << r.screen_text();
    EXPECT_EQ(box.exists("qeld.par"), !par);
    if (!par) {
      EXPECT_EQ(box.read("qeld.par"), kPar);
    }
    EXPECT_FALSE(box.exists("tmp.zaz"));
    EXPECT_FALSE(ran);
  }
  EXPECT_GT(said, 0);
  EXPECT_GT(done, 0);
}

}  // namespace

}  // namespace druk_e2e_test
