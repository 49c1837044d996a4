// NUX's screens on the headless dump: the first page of the structure
// (F1, F1 of the structure viewing) gives the index file's figures as they
// are, as QEL's administrator page does.
#include <gtest/gtest.h>

#include <string>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace nux_screens_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

TEST(NuxScreens, TheStructurePageShowsTheIndexFilesFigures) {
  Sandbox box;
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.write("bazospis", "SYS\nKatalog TWMU kat\n");
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [] {
              return qelfix::build("kat",
                                   "index AU autor 40\n"
                                   "field 100\nsub a index AU\n"
                                   "doc\n100 $a Prus\n"
                                   "doc\n100 $a Sienkiewicz\n");
            }),
            "");
  const RunResult nux = box.run("NUX", {}, "kat \\ENTE T \\F1 \\F1");
  ASSERT_EQ(nux.exit_code, qeltest::kKeysUsedUp) << nux.screen_text();
  ASSERT_EQ(nux.row(2).rfind("Dł. bloku w indeksach:", 0), 0u) << nux.screen_text();
  // The same figures as QEL's administrator page of the same database.
  const RunResult qel = box.run("QEL", {"bazospis"}, "\\ENTE \\F1 \\F1");
  ASSERT_EQ(qel.row(2).rfind("Dł. bloku w indeksach:", 0), 0u) << qel.screen_text();
  EXPECT_EQ(nux.row(2), qel.row(2));
  EXPECT_EQ(nux.row(2).rfind("Dł. bloku w indeksach:   2048", 0), 0u) << nux.row(2);
}

}  // namespace

}  // namespace nux_screens_e2e_test
