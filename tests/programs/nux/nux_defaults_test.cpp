// NUX in-process, the one-bit questions of the standards screens: the
// operations of mode P (F7) and of the marked list (F8), and the defaults
// word (F9) in both senses, each asked with the answer held shown, and
// answered T, N or Enter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/DOS-EKR.h"
#include "programs/nux/NUXstnd.h"
#include "storage/BAZAD.h"
#include "support/globals.h"
#include "support/headless.h"
#include "support/inproc.h"

namespace nux_defaults_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

enum Word { kMenu1, kMenu2, kSettings };

uint16_t& word(Word w) { return w == kMenu1 ? OPIorg.menu1 : w == kMenu2 ? OPIorg.menu2 : OPIorg.settings; }

TEST(NuxDefaults, OneBitQuestions) {
  qeltest::SavedGlobals saved{OPIorg};
  struct Case {
    const char* what;
    int (*ask)(int);
    Word word;
    int bit;
    uint16_t before;
    const char* keys;
    int result;
    uint16_t after;
    const char* question;  // on the question's line, "" none asked
    const char* shown;     // the answer held
  };
  // Around the bit asked the other bits of the word are set and stay.
  const uint16_t others = 0x0A00;
  const Case cases[] = {
      // Defaults whose set bit means yes (NUXdom1).
      {"counting before a criterion search, T", NUXdom1, kSettings, 8, others, "T", 0, others | 8, "kryterium", "(nie)"},
      {"the same held, N", NUXdom1, kSettings, 8, others | 8, "N", 0, others, "kryterium", "(tak)"},
      {"the same held, Enter", NUXdom1, kSettings, 8, others | 8, "\\ENTE", 0, others | 8, "kryterium", "(tak)"},
      {"the change log, Enter", NUXdom1, kSettings, 8192, others, "\\ENTE", 0, others, "kronik", "(nie)"},
      // Defaults whose set bit means no (NUXdom2).
      {"counting before an index search, N", NUXdom2, kSettings, 4, others, "N", 0, others | 4, "indeks", "(tak)"},
      {"the same off, T", NUXdom2, kSettings, 4, others | 4, "T", 0, others, "indeks", "(nie)"},
      {"the same off, Enter", NUXdom2, kSettings, 4, others | 4, "\\ENTE", 0, others | 4, "indeks", "(nie)"},
      {"asking before a copy, T", NUXdom2, kSettings, 16, others, "T", 0, others, "kopiowaniem", "(tak)"},
      // A bit of the defaults word that has no one-bit question (bits 5,
      // 6, 11, 12 are asked together).
      {"bit 0x20", NUXdom1, kSettings, 0x20, others, "", -1, others, "", ""},
      {"bit 0x800", NUXdom2, kSettings, 0x800, others, "", -1, others, "", ""},
      // Operations of mode P: a set bit takes the operation away.
      {"browsing the indexes taken away, T", NUXope1, kMenu1, 128, others | 128, "T", 0, others, "PRZEGL", "(nie)"},
      {"export allowed, N", NUXope1, kMenu1, 16, others, "N", 0, others | 16, "EKSPORT", "(tak)"},
      {"the full menu, Enter", NUXope1, kMenu1, 512, others | 512, "\\ENTE", 0, others | 512, "ROZSZERZENIE", "(nie)"},
      {"bit 4 names no operation of mode P", NUXope1, kMenu1, 4, others, "", -1, others, "", ""},
      // Operations of the marked list.
      {"searching, N", NUXlis1, kMenu2, 4, others, "N", 0, others | 4, "szukanie w bazie", "(tak)"},
      {"extending to the full menu, T", NUXlis1, kMenu2, 0x4000, others | 0x4000, "T", 0, others, "rozwijanie", "(nie)"},
      {"bit 0x8000", NUXlis1, kMenu2, 0x8000, others, "", -1, others, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    word(c.word) = c.before;
    CLREKR();
    GOTOXY2(400);
    if (*c.keys) qeltest::feed_keys(c.keys);
    EXPECT_EQ(c.ask(c.bit), c.result);
    EXPECT_EQ(word(c.word), c.after);
    const std::string row = qeltest::screen_row(5);
    if (*c.question) {
      EXPECT_NE(row.find(c.question), std::string::npos) << row;
      EXPECT_NE(row.find(c.shown), std::string::npos) << row;
      EXPECT_TRUE(qeltest::script_used());
    } else {
      EXPECT_EQ(row, "") << "nothing asked";
    }
    qeltest::drop_script();
  }
}

// F8 asks the full menu only when one of the operations before it is
// taken away; otherwise that bit is cleared without a question.
TEST(NuxDefaults, TheFullMenuOfTheListAskedOnlyAfterATakenOperation) {
  qeltest::SavedGlobals saved{OPIorg};
  std::string fourteenEnters;
  for (int i = 0; i < 14; ++i) fourteenEnters += "\\ENTE ";
  struct Case {
    const char* what;
    uint16_t before;
    std::string keys;
    uint16_t after;
    bool asked;
  };
  const Case cases[] = {
      {"nothing taken away: the bit cleared", 0x4000, fourteenEnters, 0x0000, false},
      {"one taken away: asked, Enter keeps it", 0x4000 | 0x0100, fourteenEnters + "\\ENTE", 0x4100, true},
      {"one taken away by the answer: asked, N sets it", 0x0000, "N " + fourteenEnters.substr(6) + "N", 0x4001, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OPIorg.menu2 = c.before;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(NUXlis(), 0);
    EXPECT_EQ(OPIorg.menu2, c.after);
    EXPECT_TRUE(qeltest::script_used());
    std::string screen;
    for (int r = 0; r < 25; ++r) screen += qeltest::screen_row(r) + "\n";
    EXPECT_EQ(screen.find("rozwijanie") != std::string::npos, c.asked) << screen;
    qeltest::drop_script();
  }
}

}  // namespace

}  // namespace nux_defaults_test
