// The loans desk demo of `make run-loans`, built in a fresh directory by its
// builder: JOX starts on it, a copy is lent and returned, the loans file's
// entries follow; JOXADM's check finds it sound and LAX counts the books.
#include <gtest/gtest.h>

#include <string>

#include "loans/lib/joxdump.h"
#include "support/e2ehelp.h"
#include "support/harness.h"

namespace jox_demo_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

bool makeDemo(const Sandbox& box) { return qeltest::buildDemo(box, "joxdemo"); }

RunOptions today() {
  RunOptions o;
  o.env = {{"QEL_CLOCK", "2024-03-05 09:00:00"}};
  return o;
}

// The pair chosen (no loans password), the desk; P-201 on the books panel,
// C2 on the readers panel, the focus back on the books.
const std::string kDesk = "\\ENTE D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL ";
// Out of the desk, the menu and the list.
const std::string kEnd = " \\FC0 \\F0 \\F0";

TEST(JoxDemo, BuiltThenALendAndAReturn) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  for (const char* f : {"bazospis", "joxv.hlp", "laxv.hlp", "KSIAZKI.JOX"}) EXPECT_TRUE(box.exists(f)) << f;
  // A second build leaves the demo as it is.
  ASSERT_TRUE(makeDemo(box));

  const RunResult lent = box.run("JOX", {"bazospis"}, kDesk + "\\F8 \\ENTE \\ENTE" + kEnd, today());
  EXPECT_EQ(lent.exit_code, 0) << lent.screen_text();
  std::string d = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
  EXPECT_NE(d.find("book=\"P 201\" ref="), std::string::npos) << d;
  EXPECT_NE(d.find("reader=\"C2\" book=\"P 201\""), std::string::npos) << d;
  EXPECT_NE(d.find("loan=240305 return=000000 book=\"P 201\" reader=\"C2\""), std::string::npos) << d;

  // The return: the reader's loan picked on the readers panel (*), F7, T.
  const RunResult back = box.run("JOX", {"bazospis"}, kDesk + "\\TBL * \\F7 T" + kEnd, today());
  EXPECT_EQ(back.exit_code, 0) << back.screen_text();
  d = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
  EXPECT_EQ(d.find("reader=\"C2\" book=\"P 201\""), std::string::npos) << d;
  EXPECT_NE(d.find("loan=240305 return=240305 book=\"P 201\" reader=\"C2\""), std::string::npos) << d;
}

TEST(JoxDemo, JoxadmAndLaxOnTheSamePair) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const RunResult adm = box.run("JOXADM", {"bazospis"}, "\\ENTE A P", today());
  EXPECT_EQ(adm.row(24).find("Koniec sprawdzania"), 0u) << adm.screen_text();
  const RunResult lax = box.run("LAX", {"bazospis"}, "\\ENTE", today());
  EXPECT_NE(lax.exit_code, 2) << lax.screen_text();
  EXPECT_FALSE(lax.screen_contains("Brak")) << lax.screen_text();
}

}  // namespace

}  // namespace jox_demo_e2e_test
