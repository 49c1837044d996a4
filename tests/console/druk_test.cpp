// The document list of the print hand-off for a range of a real database:
// deleted or unreadable numbers are skipped, the end of the file ends it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/DRUK.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "support/fixture.h"
#include "support/globals.h"

namespace druk_test {

namespace {

// The list range the test sets, put back after it.
class PrintHandOffRange : public ::testing::Test {
  qeltest::SavedGlobals saved_{LISPOL, LISTAk, LISTAp};
};

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(PrintHandOffRange, NumbersThatReadAreListed) {
  char tmpl[] = "/tmp/drukXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(tmpl), 0);
  qelfix::buffers();
  ASSERT_EQ(qelfix::build("kat1", "field 100\nsub a\ndoc\n100 $a jeden\ndoc\n100 $a dwa\ndoc\n100 $a trzy\n"), "");
  ASSERT_EQ(qelfix::built().size(), 3u);
  ASSERT_EQ(qelfix::open("kat1", 'r'), 0);
  const auto& nr = qelfix::built();
  LISPOL = -1;
  LISTAp = 1;
  LISTAk = nr.back() + 5;
  ASSERT_EQ(PRIdok2(1), 0);
  std::string path(NAZbaz, static_cast<size_t>(NAZbazDL));
  for (char& c : path)
    if (c >= '0' && c <= '9') c = '?';
  EXPECT_EQ(slurp("tmp.zaz"), path + "\r\n" + std::to_string(nr[0]) + ", " + std::to_string(nr[1]) + ", " +
                                  std::to_string(nr[2]) + ", \r\n");
  EXPECT_EQ(path.substr(path.size() - 4), "kat?");
  qelfix::close();
  LISPOL = 0;
  ASSERT_EQ(chdir(old), 0);
  std::string rm = std::string("rm -rf '") + tmpl + "'";
  ASSERT_EQ(std::system(rm.c_str()), 0);
}

}  // namespace

}  // namespace druk_test
