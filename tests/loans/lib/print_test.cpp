// The output channels: the conversion of the Polish letters to the output
// code page (program texts, database texts of each code page, option I
// letter U), the skipped bytes of database texts, the line ends, margin and
// page breaks of a channel without the file flag, the parameter dialog's
// answers by key script, and a write that fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "console/KODUJ.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXPRI.h"
#include "loans/lib/JOXTXT.h"
#include "loans/lib/JOXREW.h"
#include "loans/lib/JOXSZU.h"
#include "platform/dosfile.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace print_test {

namespace {

// The nine small and nine capital letters ą ć ę ł ń ó ś ź ż in each code
// page, from the code pages' published tables.
struct Letters {
  uint8_t small[9], capital[9];
};
const Letters kMazovia = {{0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7},
                          {0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1}};
const Letters kLatin2 = {{0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE},
                         {0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD}};
const Letters kIso = {{0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF},
                      {0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF}};
const Letters kWin = {{0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF},
                      {0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF}};

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.emplace(wsklitM, loans::opcje.NIEdru1, loans::DRUwsk, loans::opcje.DRUpfi, loans::kan::DRUdlt, loans::kan::DRUdlw,
                   loans::kan::DRUmar, loans::kan::DRUkom, loans::kan::DRUnrw, loans::kan::DRUnrk, loans::opcje.DRUdlwS,
                   loans::opcje.DRUkomS, loans::opcje.DRUmonS, loans::FDmon, loans::DRUdlt, loans::DRUmar, loans::REWlic);
    loans::opcje.NIEdru1 = 0;
  }
  void TearDown() override {
    qeltest::drop_script();
    loans::PRIflush();
    loans::ZAMlog();
    saved_.reset();
  }
  // What the current channel wrote into a file of its own.
  std::string written(void (*write)()) {
    const int h = plat::open("kanal.txt", O_WRONLY | O_CREAT | O_TRUNC, 0664);
    EXPECT_GE(h, 0);
    loans::FDmowy[loans::DRUwsk] = h;
    write();
    EXPECT_EQ(loans::PRIflush(), 0);
    plat::close_settled(h);
    loans::FDmowy[loans::DRUwsk] = 0;
    std::FILE* f = std::fopen("kanal.txt", "rb");
    std::string s;
    for (int c; f && (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    if (f) std::fclose(f);
    return s;
  }
  qeltest::ScratchDir dir_;
  std::optional<qeltest::SavedGlobals> saved_;
};

TEST_F(PrintTest, ProgramTextsGoFromMazoviaToWindows1250) {
  loans::DRUwsk = 1;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(loans::PRIKznak(kMazovia.small[i], 1), kWin.small[i]) << i;
    EXPECT_EQ(loans::PRIKznak(kMazovia.capital[i], 1), kWin.capital[i]) << i;
  }
  // Raw kinds and bytes that are no Polish letter pass unchanged.
  EXPECT_EQ(loans::PRIKznak(0x92, 0), 0x92);
  EXPECT_EQ(loans::PRIKznak(0x92, 3), 0x92);
  EXPECT_EQ(loans::PRIKznak(0xC4, 1), 0xC4);
  EXPECT_EQ(loans::PRIKznak('a', 1), 'a');
}

TEST_F(PrintTest, DatabaseTextsGoFromTheirCodePageToWindows1250) {
  const struct {
    int codepage;
    const Letters* from;
  } cases[] = {{0, &kMazovia}, {1, &kLatin2}, {2, &kIso}, {3, &kWin}};
  loans::DRUwsk = 0;
  for (const auto& c : cases) {
    wsklitM = static_cast<int8_t>(c.codepage);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(loans::PRIKznak(c.from->small[i], 2), kWin.small[i]) << c.codepage << " " << i;
      EXPECT_EQ(loans::PRIKznak(c.from->capital[i], 2), kWin.capital[i]) << c.codepage << " " << i;
    }
  }
}

TEST_F(PrintTest, OptionUKeepsTheDatabaseCodePageInReminders) {
  loans::opcje.NIEdru1 = loans::kOpt1RemindersRaw;
  wsklitM = 1;  // IBM Latin 2
  loans::DRUwsk = 0;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(loans::PRIKznak(kMazovia.small[i], 1), kLatin2.small[i]) << i;
    EXPECT_EQ(loans::PRIKznak(kLatin2.capital[i], 2), kLatin2.capital[i]) << i;
  }
  // A Mazovia database: program texts unchanged.
  wsklitM = 0;
  EXPECT_EQ(loans::PRIKznak(0x92, 1), 0x92);
  // Loan lists are converted as always.
  wsklitM = 1;
  loans::DRUwsk = 1;
  EXPECT_EQ(loans::PRIKznak(0x88, 2), 0xB3);
}

TEST_F(PrintTest, DatabaseTextsSkipBarsAndEscapes) {
  loans::DRUwsk = 1;
  loans::opcje.DRUpfi[1] = 1;
  wsklitM = 3;
  EXPECT_EQ(written([] { loans::PRIKtek2("a|b\xBA" "c~xd", 0); }), "abc~xd");
  EXPECT_EQ(written([] { loans::PRIKtek2("a|b\xBA" "c~xd~", 1); }), "abcd");
  EXPECT_EQ(written([] { loans::PRIKtek1("\x92"); }), "\xB3");
  EXPECT_EQ(written([] { loans::PRIKtek3("\x92|"); }), "\x92|");
}

// The database-text writers over one table: on the channel as it stands
// (PRItek2) and into the receipt buffer (PRItek2Z) with the same bytes
// left out; a Polish letter is not converted by either.
const char* g_text = nullptr;
int g_flag = 0;

TEST_F(PrintTest, DatabaseTextsAsTheyStand) {
  loans::DRUwsk = 1;
  loans::opcje.DRUpfi[1] = 1;
  wsklitM = 3;
  struct Case {
    const char* text;
    int flag;
    const char* out;
  } cases[] = {
      {"abc", 0, "abc"},           {"a|b\xBA" "c", 0, "abc"},  {"a|b\xBA" "c", 1, "abc"},
      {"c~xd", 0, "c~xd"},         {"c~xd", 1, "cd"},          {"d~", 1, "d"},
      {"~~a", 1, "a"},             {"\x88~\x88|", 1, "\x88"}, {"", 1, ""},
      {"|\xBA|", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << c.flag);
    g_text = c.text;
    g_flag = c.flag;
    EXPECT_EQ(written([] { loans::PRItek2(g_text, g_flag); }), c.out);
    loans::REWlic = 0;
    loans::PRItek2Z(c.text, c.flag);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(loans::REWwyn), static_cast<size_t>(loans::REWlic)), c.out);
    // The raw text into the buffer as given.
    loans::REWlic = 0;
    loans::PRItek3Z(c.text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(loans::REWwyn), static_cast<size_t>(loans::REWlic)), c.text);
  }
}

TEST_F(PrintTest, FileFlagGivesPlainLines) {
  loans::DRUwsk = 0;
  loans::opcje.DRUpfi[0] = 1;
  loans::kan::DRUmar[0] = 3;
  loans::kan::DRUdlt[0] = 2;
  loans::kan::DRUnrw = loans::kan::DRUnrk = 0;
  EXPECT_EQ(written([] {
              loans::PRIKtek1("ab");
              loans::PRInl();
              loans::PRIKtek1("c");
              loans::PRInl();
              loans::PRIKtek1("d");
              loans::PRIff();
              loans::PRIff();
            }),
            "ab\nc\nd\f\n\n");
}

TEST_F(PrintTest, PrinterChannelHasMarginCrAndPages) {
  loans::DRUwsk = 2;
  loans::opcje.DRUpfi[2] = 0;
  loans::kan::DRUmar[2] = 2;
  loans::kan::DRUdlt[2] = 2;
  loans::kan::DRUnrw = loans::kan::DRUnrk = 0;
  EXPECT_EQ(written([] {
              loans::PRIKtek1("ab");
              loans::PRInl();
              loans::PRIKtek1("c");
              loans::PRInl();  // the page is full
              loans::PRIKtek1("d");
              loans::PRIff();
            }),
            "  ab\r\n  c\r\n\f  d\f\r\n");
}

TEST_F(PrintTest, FailedWriteIsReported) {
  loans::DRUwsk = 1;
  loans::opcje.DRUpfi[1] = 1;
  const int h = plat::open("tylko.txt", O_RDONLY | O_CREAT, 0664);
  ASSERT_GE(h, 0);
  loans::FDmowy[1] = h;
  loans::PRIKtek1("tekst");
  loans::PRIff();
  EXPECT_EQ(loans::PRIflush(), -1);
  // Reported once: the next flush starts clean.
  EXPECT_EQ(loans::PRIflush(), 0);
  plat::close_settled(h);
  loans::FDmowy[1] = 0;
}

TEST_F(PrintTest, DialogAsksWhichAndTheWidth) {
  const struct {
    const char* what;
    const char* keys;
    int result;
    int channel;
    int width;
  } cases[] = {
      {"Enter cancels the question", "\\ENTE", -1, -1, 0},
      {"W: loan lists, Enter takes 50", "W \\ENTE", 0, 1, 50},
      {"a width of 10 becomes 20", "W \\ESC 1 0 \\ENTE", 0, 1, 20},
      {"a width of 200 becomes 80", "W \\ESC 2 0 0 \\ENTE", 0, 1, 80},
      {"M: reminders, standard, extra text turned on", "M S \\ESC 3 5 \\ENTE \\ESC", 0, 0, 35},
      {"M: Enter at the kind cancels", "M \\ENTE", -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    loans::ZAMlog();
    loans::kan::DRUdlw[0] = loans::kan::DRUdlw[1] = 0;
    loans::kan::DRUkom[0] = 0;
    loans::opcje.DRUdlwS[0] = loans::opcje.DRUdlwS[1] = -1;
    loans::opcje.DRUkomS[0] = -1;
    loans::opcje.DRUmonS = -1;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::PRIust(-1), c.result);
    EXPECT_TRUE(qeltest::script_used());
    if (c.channel >= 0) {
      EXPECT_EQ(loans::kan::DRUdlw[c.channel], c.width);
      EXPECT_EQ(loans::opcje.DRUpfi[c.channel], c.result == 0 ? 1 : loans::opcje.DRUpfi[c.channel]);
    }
    if (c.channel == 0 && c.result == 0) {
      EXPECT_EQ(loans::kan::DRUkom[0], 1);
    }
  }
}

TEST_F(PrintTest, EntryDefaultsAskNothing) {
  // US=0, UC=60, UE=0: no question at all.
  loans::opcje.DRUmonS = 0;
  loans::opcje.DRUdlwS[0] = 60;
  loans::opcje.DRUkomS[0] = 0;
  qeltest::feed_keys("");
  EXPECT_EQ(loans::PRIust(0), 0);
  EXPECT_EQ(loans::kan::DRUdlw[0], 60);
  EXPECT_EQ(loans::kan::DRUkom[0], 0);
  EXPECT_EQ(::access("monity.txt", F_OK), 0);
  EXPECT_EQ(loans::PRIust(2), -1);
}

TEST_F(PrintTest, SearchKeysEAndCtrlF8OpenTheDialog) {
  loans::opcje.DRUdlwS[1] = -1;
  loans::kan::DRUdlw[1] = 0;
  // E: loan lists, width 50 taken; Ctrl+F8: cancelled; then M, a code.
  qeltest::feed_keys("e W \\ENTE \\FC8 \\ENTE m");
  EXPECT_EQ(loans::SZUopr(), 64);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(loans::kan::DRUdlw[1], 50);
}

}  // namespace

}  // namespace print_test
