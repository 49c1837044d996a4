// F1 on each screen of QEL whose bar or text offers it shows that
// screen's own help page: the page's title belongs to the screen, and no
// other screen's page comes instead.
#include <gtest/gtest.h>

#include <string>

#include "support/e2ehelp.h"
#include "support/harness.h"

namespace help_pages_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// The demo catalogue's books by Żeromski found and shown.
const std::string kFound = "\\ENTE \\F6 I Ż e r o m s k i \\SPAC S t e f a n \\ENTE \\ESC";

struct Screen {
  const char* name;
  std::string keys;
  const char* title;  // the title of the screen's own page
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

const Screen kScreens[] = {
    // F6: the choice of the question ("Podaj nr pytania").
    {"QuestionChooser", "\\ENTE \\F6 \\F1", "WYBÓR PYTANIA"},
    // F3: the mask prompt ("Podaj nr maski").
    {"MaskPrompt", "\\ENTE \\F3 \\F1", "WYBÓR MASKI"},
    // Ctrl+F8 on a document: "Jak drukować".
    {"PrintMenu", kFound + " \\FC8 \\F1", "JAK DRUKOWAĆ"},
    // The standard question's rows: the criteria page.
    {"CriteriaRows", "\\ENTE \\F6 I \\F1", "USTAWIANIE KRYTERIUM"},
};

class HelpPage : public ::testing::TestWithParam<Screen> {};

TEST_P(HelpPage, F1ShowsTheScreensOwnPage) {
  const Screen& s = GetParam();
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  const RunResult r = box.run("QEL", {"bazospis"}, s.keys);
  EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  EXPECT_TRUE(r.screen_contains(s.title)) << r.screen_text();
  // Pages that were shown in their place before.
  for (const char* other : {"USUWANIE WIERSZA KRYTERIUM", "MAKROOPERACJE"})
    EXPECT_FALSE(r.screen_contains(other)) << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(Screens, HelpPage, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace help_pages_e2e_test
