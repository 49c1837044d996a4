// NUX's passes over every document show their progress while they run: the
// screen is brought up to date during the pass (the headless console
// records every such showing when QEL_FLUSHES names a file), with the count
// of documents and what F10 does there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace nux_progress_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::inDir;

constexpr int kDocuments = 300;

std::string fixtureText() {
  std::string t =
      "index AU autor 40\n"
      "field 100\nsub a index AU\nsub d\n"
      "field 245\nsub a\nsub b\nsub c\n"
      "field 260\nsub a\nsub b\n"
      "field 500\nsub a\n";
  for (int i = 1; i <= kDocuments; ++i) {
    const std::string n = std::to_string(i);
    t += "doc\n100 $a Autor " + n + "\n245 $a Tytuł " + n + "\n";
    if (i % 2 == 0) t += "260 $a Warszawa\n";
  }
  return t;
}

// The screens shown during the run, each its 25 rows joined.
std::vector<std::string> shownScreens(const Sandbox& box) {
  std::vector<std::string> out;
  if (!box.exists("flushes")) return out;
  const std::string all = box.read("flushes");
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find("----\n", at);
    if (end == std::string::npos) end = all.size();
    const std::string dump = all.substr(at, end - at);
    const size_t rows = dump.find("attributes:\n");
    out.push_back(dump.substr(0, rows));
    at = end + 5;
  }
  return out;
}

// Whether a screen shown during the run holds every one of the texts.
bool shown(const std::vector<std::string>& screens, const std::vector<std::string>& texts) {
  for (const std::string& s : screens) {
    bool all = true;
    for (const std::string& t : texts) all = all && s.find(t) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST(NuxProgress, EveryPassOverTheDocumentsShowsItsCountAndWhatF10Does) {
  const std::string kOpen = "kat \\ENTE T ";
  const std::string kLeave = "\\F0 \\F0 \\ENTE";
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::vector<std::string>> screens;  // each shown at some point
  } cases[] = {
      // A subfield put in the middle of 100: every document renumbered.
      {"insertion",
       "\\F2 \\FA5 T A K \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE T x \\ENTE \\ENTE \\F0 \\ESC \\F0 ",
       {{" DOPISANIE PÓL / PODPÓL W ŚRODKU DOKUMENTU ", "Tego procesu nie wolno przerwać",
         "Opracowano dokument:     64"}}},
      // 245/c, which no document fills, deleted: the check that it is empty,
      // then the rewrite.
      {"deletion",
       "\\F2 \\FA3 T A K \\ENTE \\ENTE \\ENTE \\ENTE T \\F0 T \\F0 ",
       {{" SPRAWDZANIE, CZY SKREŚLANE POLA / PODPOLA SĄ PUSTE ",
         "Ten proces możesz jeszcze przerwać naciskając F10", "Opracowano dokument:     64"},
        {" USUWANIE PÓL / PODPÓL W ŚRODKU DOKUMENTU ", "Tego procesu nie wolno przerwać",
         "Opracowano dokument:     64"}}},
      {"statistics", "\\FS9 \\F2 \\F0 \\F0 ",
       {{"czytany dokument:", "F10 - przerwanie: statystyka obejmie dokumenty przeczytane"}}},
      {"code-page conversion", "\\FS9 \\F5 1 \\ENTE M W \\ESC \\F0 ",
       {{"Opracowano dokument:", "F10 - przerwanie (zamianę można potem wznowić od miejsca przerwania)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("qelv.hlp", qeltest::kOperatorHelp);
    ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", fixtureText()); }), "");
    RunOptions o;
    o.env.push_back({"QEL_FLUSHES", box.path("flushes")});
    const RunResult r = box.run("NUX", {}, kOpen + c.keys + kLeave, o);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const std::vector<std::string> screens = shownScreens(box);
    for (const std::vector<std::string>& texts : c.screens)
      EXPECT_TRUE(shown(screens, texts)) << texts.front() << " (" << screens.size() << " screens shown)";
  }
}

}  // namespace

}  // namespace nux_progress_e2e_test
