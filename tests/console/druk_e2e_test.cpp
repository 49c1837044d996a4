// The print hand-off: ".\qeld.par" and ".\tmp.zaz" byte for byte, and the
// print script started once, after both files are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

}  // namespace

}  // namespace druk_e2e_test
