// HUV's filling stopped by a closed terminal: where it got to is kept in the
// session log qel.log, and the resume after an interruption (Ctrl+F7) shows
// it beside its question for the document to start from.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace huv_resume_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

std::string catalogue() {
  std::string t =
      "index AU autor 40 flags 02\n"
      "index TW tytul 40 flags 02\n"
      "field 100\nsub a index AU\n"
      "field 245\nsub a index TW\n";
  for (int i = 1; i <= 200; ++i)
    t += "doc\n100 $a Autor " + std::to_string(i) + "\n245 $a Tytuł " + std::to_string(i) + "\n";
  return t;
}

Sandbox* made(Sandbox& box) {
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  EXPECT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", catalogue()); }), "");
  return &box;
}

TEST(HuvResume, AClosedTerminalLeavesTheResumePointInTheLogForTheResume) {
  struct Case {
    const char* what;
    const char* keys;  // after the database's name, up to the pass
  } cases[] = {
      // Both indexes, errors on the screen (the log is otherwise not used).
      {"chosen indexes, errors on the screen", "\\F7 T T E 120\\ENTE "},
      // Successive indexes, from the first.
      {"successive indexes", "\\FS7 120\\ENTE "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    made(box);
    RunOptions hangUp;
    hangUp.signal_at_pause = SIGHUP;
    // The pass stops at its first look at the keyboard, after document 120.
    const RunResult cut = box.run("HUV", {}, std::string("kat\\ENTE ") + c.keys + "\\<pause>", hangUp);
    ASSERT_TRUE(cut.signal_sent) << cut.screen_text();
    EXPECT_EQ(cut.exit_code, 128 + SIGHUP) << cut.screen_text();
    ASSERT_TRUE(box.exists("qel.log"));
    const std::string log = box.read("qel.log");
    EXPECT_NE(log.find("Ostatni opracowany dokument: 120\r\n"), std::string::npos) << log;

    // The resume, started from the first index, names it at its question.
    const RunResult resumed = box.run("HUV", {}, "kat\\ENTE \\FC7 T");
    EXPECT_TRUE(resumed.screen_contains("Ostatni opracowany dokument (wg qel.log):     120"))
        << resumed.screen_text();
  }
}

}  // namespace

}  // namespace huv_resume_e2e_test
