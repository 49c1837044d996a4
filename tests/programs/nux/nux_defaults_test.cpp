// NUX in-process, the questions of the standards screens: the one-bit
// questions of the operations of mode P (F7) and of the marked list (F8),
// and the defaults word (F9) in both senses, each asked with the answer
// held shown, and answered T, N or Enter; the printer defaults (F5); one
// row of a stored question and its combination; one sort key.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DRUK.h"
#include "console/MENU.h"
#include <cstring>
#include <vector>
#include "programs/nux/NUXszu.h"
#include "storage/BLADY.h"
#include "storage/description.h"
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

// The current printer values: the list entry's where it gives them, else
// the database's word when there is one, else those held.
TEST(NuxDefaults, PrinterValuesNow) {
  qeltest::SavedGlobals saved{OPIorg, MENdru, DRUdlw, DRUods, DRUwsk2, DRUwsk3};
  struct Case {
    const char* what;
    int32_t org, list;
    int width, blank;
    bool documents, pages;
  };
  const int32_t org = (600 + 3) * 256 + 2;  // 60, 3, pages numbered
  const Case cases[] = {
      {"neither: the values held", 0, 0, 70, 2, true, false},
      {"the database's word whole", org, 0, 60, 3, false, true},
      {"the list's width and documents over it", org, (500 + 0) * 256 + 4, 50, 3, true, true},
      {"the list's blank lines over the values held", 0, 4 * 256, 70, 4, true, false},
      {"a database word of zero width", 5 * 256, 0, 0, 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DRUdlw = 70;
    DRUods = 2;
    DRUwsk2 = 0;
    DRUwsk3 = 1;
    OPIorg.printSettings = c.org;
    MENdru = c.list;
    int width = -1, blank = -1;
    bool documents = false, pages = false;
    EXPECT_EQ(NUXdru0(&width, &blank, &documents, &pages), 0);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(blank, c.blank);
    EXPECT_EQ(documents, c.documents);
    EXPECT_EQ(pages, c.pages);
  }
}

// The numbering questions and the printer settings word they complete.
TEST(NuxDefaults, PrinterNumberingAndWord) {
  qeltest::SavedGlobals saved{OPIorg};
  struct Case {
    const char* keys;  // pages, then documents
    int width, blank;
    bool documents, pages;
    int32_t word;
  };
  const Case cases[] = {
      {"T N", 60, 2, true, false, 154114},
      {"N T", 60, 2, false, true, (600 + 2) * 256 + 4},
      {"\\ENTE \\ENTE", 60, 2, true, false, (600 + 2) * 256 + 4},
      {"\\ENTE \\ENTE", 60, 2, false, true, 154114},
      {"N N", 100, 7, true, true, (800 + 1) * 256},
      {"T T", 12, 5, false, false, (300 + 5) * 256 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    OPIorg.printSettings = 0;
    CLREKR();
    GOTOXY2(500);
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(NUXdru2(c.width, c.blank, c.documents, c.pages), 0);
    EXPECT_EQ(OPIorg.printSettings, c.word);
    EXPECT_TRUE(qeltest::script_used());
    qeltest::drop_script();
  }
}

// A structure of field 245 with subfields a and b, named in mask 0.
void structure245() {
  OPIstr.count = OPInaz.count = 3;
  const char* const names[] = {"245", "a", "b"};
  for (int e = 0; e < 3; ++e) {
    OPIstr.el[e] = StructureElement{};
    OPIstr.el[e].flags = e == 0 ? 0 : kElemSubfield;
    OPInaz.el[e] = MaskElement{};
    std::memset(OPInaz.el[e].name, kNameFiller, kElementNameSize);
    std::memcpy(OPInaz.el[e].name, names[e], std::strlen(names[e]));
    OPInaz.el[e].nameLen = static_cast<uint8_t>(std::strlen(names[e]));
  }
}

// One row of a new stored question: its five bytes, or the end (K); an
// unknown name or a wrong operator asked again after its message (Esc).
TEST(NuxDefaults, QuestionRow) {
  qeltest::SavedGlobals saved{OPIstr, OPInaz};
  structure245();
  struct Case {
    const char* keys;
    int result;
    std::vector<uint8_t> row;
    int message;
  };
  const Case cases[] = {
      {"K", 1, {9, 9, 9, 9, 9}, 0},
      {"S W >= \\ENTE", 0, {0x12, 0x27, 2, '>', '='}, 0},
      {"S C + \\ENTE", 0, {0x00, 0x20, 1, '+', ' '}, 0},
      {"S W + \\ENTE \\ESC @ \\ENTE", 0, {0x12, 0x27, 2, '@', ' '}, 1160},
      {"S N - \\ENTE", 0, {0x14, 0x27, 2, '-', ' '}, 0},
      {"S D - \\ENTE \\ESC = \\ENTE", 0, {0x11, 0x27, 2, '=', ' '}, 1160},  // "-" not for D
      {"P 245 \\ENTE a \\ENTE @* \\ENTE", 0, {1, 0, 1, '@', '@'}, 0},
      {"P 245 \\ENTE * \\ENTE = \\ENTE", 0, {0, 0, 1, '=', ' '}, 0},
      {"P * \\ENTE # \\ENTE", 0, {0x00, 0x20, 1, '#', ' '}, 0},
      {"P xyz \\ENTE \\ESC K", 1, {9, 9, 9, 9, 9}, 275},
      {"P 245 \\ENTE q \\ENTE \\ESC b \\ENTE < \\ENTE", 0, {2, 0, 1, '<', ' '}, 270},
      {"S \\ENTE K", 1, {9, 9, 9, 9, 9}, 0},
      {"S M \\ENTE K", 1, {9, 9, 9, 9, 9}, 0},  // no operator: the row again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    uint8_t row[5] = {9, 9, 9, 9, 9};
    BLAtek[0] = 0;
    CLREKR();
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(NUXsz3a(row, 5), c.result);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 5), c.row);
    EXPECT_EQ(qeltest::last_message(), c.message);
    EXPECT_TRUE(qeltest::script_used());
    qeltest::drop_script();
  }
}

// The header of a new question: one row asks nothing; with more the
// combination "I", "LUB" or "I*".
TEST(NuxDefaults, QuestionHeader) {
  struct Case {
    int rows;
    const char* keys;
    int header;
  };
  for (const Case& c : {Case{1, "", 1}, Case{2, "I", 2}, Case{2, "L", 34}, Case{3, "*", 67}, Case{15, "x l", 47},
                        Case{15, "i", 15}}) {
    SCOPED_TRACE(c.keys);
    CLREKR();
    if (*c.keys) qeltest::feed_keys(c.keys);
    EXPECT_EQ(NUXsz3h(c.rows), c.header);
    EXPECT_EQ(qeltest::screen_row(21).find("Operator") != std::string::npos, c.rows >= 2);
    EXPECT_TRUE(qeltest::script_used());
    qeltest::drop_script();
  }
}

// One key of a new sort key set: field, subfield and adjustment.
TEST(NuxDefaults, SortKeyAsked) {
  qeltest::SavedGlobals saved{OPIstr, OPInaz};
  structure245();
  struct Case {
    const char* keys;
    int word;
    int message;
  };
  const Case cases[] = {
      {"245 \\ENTE b \\ENTE L", 2, 0},
      {"245 \\ENTE a \\ENTE P", 0x4000 - 1, 0},
      {"\\ENTE", 0, 0},
      {"xyz \\ENTE \\ESC \\ENTE", 0, 275},
      {"245 \\ENTE q \\ENTE \\ESC 245 \\ENTE b \\ENTE p", 0x4000 - 2, 270},
      {"245 \\ENTE \\ENTE \\ENTE", 0, 0},  // no subfield: the key again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    BLAtek[0] = 0;
    CLREKR();
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(NUXsr3a(0, 8), c.word);
    EXPECT_EQ(qeltest::last_message(), c.message);
    EXPECT_TRUE(qeltest::script_used());
    qeltest::drop_script();
  }
}

// F9's display before a copy by an index (bits 11-12) and what a copy
// takes by default (bits 5-6): the answers as each question shows the
// value held; the other bits of the word stay.
TEST(NuxDefaults, CopyQuestionsOfTheDefaults) {
  struct Case {
    const char* what;
    void (*ask)(uint16_t*);
    uint16_t before;
    const char* keys;
    uint16_t after;
    int questions;
    const char* first;  // the first question's answer shown
  };
  const Case cases[] = {
      {"display: no", NUXdom4, 0x0000, "N", 0x0000, 1, "(nie)"},
      {"display: Enter with neither", NUXdom4, 0x0000, "\\ENTE", 0x0000, 1, "(nie)"},
      {"display with all subfields", NUXdom4, 0x0000, "T T", 0x1000, 2, "(nie)"},
      {"display with matching subfields", NUXdom4, 0x0000, "T N", 0x0800, 2, "(nie)"},
      {"display held, Enter twice", NUXdom4, 0x0800, "\\ENTE \\ENTE", 0x0800, 2, "(tak)"},
      {"all subfields held, Enter twice", NUXdom4, 0x1000, "\\ENTE \\ENTE", 0x1000, 2, "(tak)"},
      {"all subfields held, then N", NUXdom4, 0x1000, "T N", 0x0800, 2, "(tak)"},
      {"display switched off", NUXdom4, 0x1800, "N", 0x0000, 1, "(tak)"},
      {"whole document: T ends", NUXdom3, 0x0040, "T", 0x0000, 1, "(nie)"},
      {"whole document held: Enter ends", NUXdom3, 0x0000, "\\ENTE", 0x0000, 1, "(tak)"},
      {"a field: N, N", NUXdom3, 0x0000, "N N", 0x0020, 2, "(tak)"},
      {"a subfield: N, T, N", NUXdom3, 0x0000, "N T N", 0x0040, 3, "(tak)"},
      {"the value: N, T, T", NUXdom3, 0x0000, "N T T", 0x0060, 3, "(tak)"},
      {"a field held: Enter, Enter", NUXdom3, 0x0020, "\\ENTE \\ENTE", 0x0020, 2, "(nie)"},
      {"the value held: Enter three times", NUXdom3, 0x0060, "\\ENTE \\ENTE \\ENTE", 0x0060, 3, "(nie)"},
  };
  const uint16_t others = 0x2004;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t w = static_cast<uint16_t>(others | c.before);
    CLREKR();
    GOTOXY2(400);
    qeltest::feed_keys(c.keys);
    c.ask(&w);
    EXPECT_EQ(w, others | c.after);
    EXPECT_TRUE(qeltest::script_used());
    int asked = 0;
    for (int r = 5; r < 25; ++r)
      if (qeltest::screen_row(r).find("Czy ") == 0) ++asked;
    EXPECT_EQ(asked, c.questions);
    EXPECT_NE(qeltest::screen_row(5).find(c.first), std::string::npos) << qeltest::screen_row(5);
    qeltest::drop_script();
  }
}

// The standard date form: a digit stores it, Enter keeps it.
TEST(NuxDefaults, DateForm) {
  qeltest::SavedGlobals saved{OPIorg};
  struct Case {
    uint8_t before;
    const char* keys;
    uint8_t after;
  };
  for (const Case& c : {Case{3, "7", 7}, Case{3, "\\ENTE", 3}, Case{9, "x 0", 0}}) {
    SCOPED_TRACE(c.keys);
    OPIorg.dateSetting = c.before;
    CLREKR();
    GOTOXY2(400);
    qeltest::feed_keys(c.keys);
    NUXdom5();
    EXPECT_EQ(OPIorg.dateSetting, c.after);
    EXPECT_NE(qeltest::screen_row(5).find("(" + std::to_string(c.before) + ")"), std::string::npos)
        << qeltest::screen_row(5);
    EXPECT_TRUE(qeltest::script_used());
    qeltest::drop_script();
  }
}

}  // namespace

}  // namespace nux_defaults_test
