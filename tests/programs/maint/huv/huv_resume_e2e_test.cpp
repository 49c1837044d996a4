// HUV's filling stopped by a closed terminal: where it got to is kept in the
// session log qel.log, and the resume after an interruption (Ctrl+F7) shows
// it beside its question for the document to start from.  A stop and a
// whole pass name the last document done, on the screen and in the log
// alike, and a resume from the one after it fills what was left.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

// "Ostatni opracowany dokument:" with the number in 8 places, as the
// screen shows it.
std::string shown(const char* label, int32_t n) {
  char t[16];
  std::snprintf(t, sizeof t, "%8d", n);
  return std::string(label) + t;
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

// F10 at document 100 of a filling of both indexes: the screen and the log
// name it; Ctrl+F7 shows it at its question, and started
// from the next document it fills the rest, ending on the last document
// (not on the number after it).  The keys come out as the documents give
// them: those of the documents up to 100 after the stop, all of them after
// the resume.
TEST(HuvResume, TheStopNamesTheLastDocumentDoneAndTheResumeFillsTheRest) {
  Sandbox box;
  made(box);
  const std::vector<int32_t> doc = qelfix::built();
  ASSERT_EQ(doc.size(), 200u);
  constexpr int32_t kStop = 100;
  ASSERT_TRUE(std::find(doc.begin(), doc.end(), kStop) != doc.end());
  const std::vector<qelfix::Key> all = qeltest::inDir(box, [] {
    std::vector<qelfix::Key> k;
    if (qelfix::open("kat", 'r') == 0) k = qelfix::dumpIndexes();
    qelfix::close();
    return k;
  });
  ASSERT_FALSE(all.empty());
  ASSERT_TRUE(qeltest::inDir(box, [] {
    const bool ok = qelfix::keylessCopy("kat", "pus");
    qelfix::close();
    return ok;
  }));
  auto keysOf = [&box] {
    return qeltest::inDir(box, [] {
      std::vector<qelfix::Key> k;
      if (qelfix::open("pus", 'r') == 0) k = qelfix::dumpIndexes();
      qelfix::close();
      return k;
    });
  };

  // The pass looks at the keyboard after each number, a document or not:
  // keys that are not F10 let the numbers before 100 pass, F10 and "t"
  // stop it after 100; the keys run out at the end message.
  std::string ahead;
  for (int i = 1; i < kStop; ++i) ahead += "x ";
  const RunResult stop =
      box.run("HUV", {}, "pus\\ENTE \\F7 T T E 1\\ENTE \\<ahead>" + ahead + "\\F0\\</ahead> t \\ESC");
  EXPECT_TRUE(stop.screen_contains(shown("Ostatni opracowany dokument:", kStop))) << stop.screen_text();
  EXPECT_NE(box.read("qel.log").find("Ostatni opracowany dokument: " + std::to_string(kStop) + "\r\n"),
            std::string::npos)
      << box.read("qel.log");
  std::vector<qelfix::Key> first;
  for (const qelfix::Key& k : all)
    if (std::get<2>(k) <= kStop) first.push_back(k);
  EXPECT_EQ(keysOf(), first);

  // Ctrl+F7 from the first index, both indexes from the next document.
  const std::string next = std::to_string(kStop + 1);
  const RunResult resumed = box.run("HUV", {}, "pus\\ENTE \\FC7 T " + next + "\\ENTE " + next + "\\ENTE ");
  EXPECT_TRUE(resumed.screen_contains(shown("Ostatni opracowany dokument (wg qel.log):", kStop)))
      << resumed.screen_text();
  EXPECT_TRUE(resumed.screen_contains(shown("Ostatni opracowany dokument:", doc.back()))) << resumed.screen_text();
  const std::string log = box.read("qel.log");
  EXPECT_NE(log.find(qelfix::mz("Wypełnianie indeksów od dokumentu: ") + next), std::string::npos) << log;
  EXPECT_NE(log.rfind("Ostatni opracowany dokument: " + std::to_string(doc.back()) + "\r\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("Ostatni opracowany dokument: " + std::to_string(doc.back() + 1)), std::string::npos) << log;
  EXPECT_EQ(keysOf(), all);
}

}  // namespace

}  // namespace huv_resume_e2e_test
