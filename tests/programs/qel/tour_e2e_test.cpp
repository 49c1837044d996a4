// The first session of docs/QEL.md typed as written: its key lines ("Type:"
// and "Try:", support/manual.h) are read from the page, so that a page
// that drifts from the program fails here.  Each step's keys are added to
// those of the steps before it, QEL is run on a fresh copy of the demo
// with them, and the screen the line promises is checked; a "Try" line is
// run from its step without being carried on.  At the end the whole
// session's change log, printed texts and exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/harness.h"
#include "support/manual.h"

namespace tour_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::SessionStep;

std::vector<SessionStep> tour() { return qeltest::sessionSteps(qeltest::manualText("QEL"), "A first session", "QEL"); }

// The folder of the built programs.
std::string binDir() {
  const std::string qel = qeltest::program_path("QEL");
  return qel.substr(0, qel.rfind('/'));
}

// QEL on a fresh demo with the keys, the programs' folder on PATH (the
// demo's print script finds QELD there, as under make run) and a pager
// that keeps what it was given.
RunResult runTour(const Sandbox& box, const std::string& keys) {
  EXPECT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  box.write("pager.sh", "#!/bin/sh\ncat \"$1\" >> shown.txt\n");
  ::chmod(box.path("pager.sh").c_str(), 0755);
  RunOptions o;
  const char* path = std::getenv("PATH");
  o.env = {{"PAGER", box.path("pager.sh")}, {"PATH", binDir() + ":" + (path ? path : "/usr/bin:/bin")}};
  return box.run("QEL", {"bazospis"}, keys, o);
}

void expectShown(const RunResult& r, const SessionStep& s) {
  for (const std::string& t : s.shows) EXPECT_TRUE(qeltest::screenShows(r, t)) << s.line << "\n" << t << "\n" << r.screen_text();
}

// The page holds the session, every line in the notation, in QEL alone.
TEST(QelTour, ThePageGivesTheKeysOfEveryStep) {
  const std::vector<SessionStep> steps = tour();
  ASSERT_GE(steps.size(), 20u);
  for (const SessionStep& s : steps) {
    EXPECT_EQ(s.error, "") << s.line;
    EXPECT_EQ(s.program, "QEL") << s.line;
  }
  EXPECT_TRUE(steps.back().ends) << steps.back().line;
}

TEST(QelTour, EveryStepShowsWhatThePageSays) {
  std::string keys;
  for (const SessionStep& s : tour()) {
    SCOPED_TRACE(s.line);
    Sandbox box;
    const RunResult r = runTour(box, keys + " " + s.keys);
    EXPECT_EQ(r.exit_code, s.ends ? 0 : qeltest::kKeysUsedUp) << r.screen_text();
    expectShown(r, s);
    if (!s.aside) keys += " " + s.keys;
  }
}

// The whole session: QEL ends with 0, the change log holds the entry, its
// deletion and the modification, the card and the bibliography of the
// marked book were printed.
TEST(QelTour, TheWholeTourEndsCleanly) {
  std::string keys;
  for (const SessionStep& s : tour())
    if (!s.aside) keys += " " + s.keys;
  Sandbox box;
  const RunResult r = runTour(box, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(qeltest::changeLog(box, "katalog.log"), (std::vector<std::string>{"20 W", "20 U", "5 M"}));
  // Without a terminal the print script pages nothing: the card is read
  // from its file.
  EXPECT_FALSE(box.exists("shown.txt"));
  const std::string shown = box.read("karta.txt");
  EXPECT_NE(shown.find("Przedwiośnie / Stefan Żeromski"), std::string::npos) << shown;
  EXPECT_EQ(box.read("karta.txt").find("Ludzie bezdomni"), std::string::npos) << box.read("karta.txt");
  EXPECT_NE(box.read("bibliografia.txt").find("Przedwiośnie"), std::string::npos) << box.read("bibliografia.txt");
  EXPECT_TRUE(qeltest::closedNoJournal(box, {"katalog.baz", "katalog.ind", "katalog.org"}, r.screen_text()));
}

}  // namespace

}  // namespace tour_e2e_test
