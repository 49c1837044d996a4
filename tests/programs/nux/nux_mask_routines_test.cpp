// NUX in-process, the mask screens' named steps: the save and restore of
// a mask's header and elements around a copy from another mask, the
// completion of one name after the model's, one subfield's code signs
// shown and read, the prompts and bars of the element dialogs, the
// clearing of every extra line or name exception, the modification menu's
// lines and keys, the yes/no questions of the name rules, the order lists,
// the exceptions menu, and what a copy from another database takes and
// puts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "document/BUFOR.h"
#include "console/keys.h"
#include "programs/nux/MODnaz.h"
#include "programs/nux/MODst.h"
#include "programs/nux/MODst4.h"
#include "programs/nux/MODst5.h"
#include "programs/nux/MODtst.h"
#include "programs/nux/NUXdop.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/description.h"
#include "support/globals.h"
#include "support/headless.h"
#include "support/inproc.h"

#include "nuxunit.h"

namespace nux_mask_routines_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

using nuxunit::putName;

std::string nameOf(const MaskElement& m) {
  std::string s(m.name, m.nameLen);
  for (char& c : s)
    if (static_cast<uint8_t>(c) == kNameFiller) c = ' ';
  return s;
}

// The structure and mask 0 from "F245 Sa Sb F100 Sa": F a field, S a
// subfield, then its name.
void structure(const std::vector<std::string>& elements) {
  OPIstr.count = OPInaz.count = static_cast<int16_t>(elements.size());
  for (size_t e = 0; e < elements.size(); ++e) {
    OPIstr.el[e] = StructureElement{};
    OPIstr.el[e].flags = elements[e][0] == 'S' ? kElemSubfield : 0;
    OPInaz.el[e] = MaskElement{};
    putName(OPInaz.el[e], elements[e].substr(1));
  }
}

class MaskRoutines : public ::testing::Test {
 protected:
  void TearDown() override { qeltest::drop_script(); }
  qeltest::SavedGlobals saved_{OPIstr, OPInaz, IOPInaz, MASnaz, nrmas};
};

TEST_F(MaskRoutines, HeaderSavedAndRestored) {
  structure({"F245", "Sa"});
  OPInaz.flags = 0x1234;
  std::memcpy(OPInaz.name, "Edytowana", 9);
  IOPInaz = MaskRecord{};
  EXPECT_EQ(MODnazV1(0), 0);
  EXPECT_EQ(IOPInaz.flags, 0x1234);
  EXPECT_EQ(IOPInaz.count, 2);
  EXPECT_EQ(std::string(IOPInaz.name, 9), "Edytowana");
  EXPECT_EQ(IOPInaz.el[0].nameLen, 0) << "the elements are not the header's";
  // The model's header replaced by the saved one; its elements stay.
  OPInaz.flags = 0x0001;
  OPInaz.count = 7;
  std::memcpy(OPInaz.name, "Wzorzec  ", 9);
  EXPECT_EQ(MODnazV1(1), 0);
  EXPECT_EQ(OPInaz.flags, 0x1234);
  EXPECT_EQ(OPInaz.count, 2);
  EXPECT_EQ(std::string(OPInaz.name, 9), "Edytowana");
  EXPECT_EQ(nameOf(OPInaz.el[0]), "245");
}

// One element after a copy of kind how from a model: what the edited
// mask keeps (from the save area) and what the model gives.
TEST_F(MaskRoutines, OneElementRestoredAsTheCopyKeepsIt) {
  struct Case {
    int how;
    int element;  // 0 the field, 1 its subfield
    const char* name;
    const char* signs;
  };
  // Edited: field "Tytul" signs "ab", subfield "glowny" signs "cd"; the
  // model: "245" signs "xy", "a" signs "zz"; order and flags always kept.
  const Case cases[] = {
      {0, 0, "245", "ab"},         {0, 1, "glowny", "cd"},     {1, 0, "Tytul", "ab"},
      {1, 1, "a", "cd"},           {2, 0, "Tytul", "xy"},      {2, 1, "glowny", "zz"},
      {3, 0, "245.Tytul", "ab"},   {3, 1, "glowny", "cd"},     {4, 0, "Tytul", "ab"},
      {4, 1, "a)glowny", "cd"},    {-1, 0, "Tytul", "ab"},     {-1, 1, "glowny", "cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "how " << c.how << " element " << c.element);
    structure({"FTytul", "Sglowny"});
    OPInaz.el[0].order = 7;
    OPInaz.el[0].flags = 0x02;
    std::memcpy(OPInaz.el[0].shortName, "ab", 2);
    OPInaz.el[1].order = 9;
    OPInaz.el[1].flags = 0x05;
    std::memcpy(OPInaz.el[1].shortName, "cd", 2);
    ASSERT_EQ(MODnazW(0), 0);
    // The model read over it.
    putName(OPInaz.el[0], "245");
    putName(OPInaz.el[1], "a");
    for (MaskElement& m : OPInaz.el) {
      if (&m - OPInaz.el >= 2) break;
      m.order = 25;
      m.flags = 0;
      std::memcpy(m.shortName, &m == OPInaz.el ? "xy" : "zz", 2);
    }
    EXPECT_EQ(MODnazV2(c.how, c.element), 0);
    const MaskElement& d = OPInaz.el[c.element];
    EXPECT_EQ(nameOf(d), c.name);
    EXPECT_EQ(std::string(d.shortName, 2), c.signs);
    EXPECT_EQ(d.order, c.element == 0 ? 7 : 9);
    EXPECT_EQ(d.flags, c.element == 0 ? 0x02 : 0x05);
  }
}

// A name completed after the model's: the model's name, the separator and
// as much of the own name as fits in 12.
TEST_F(MaskRoutines, OneNameCompletedAfterTheModel) {
  struct Case {
    int kind;
    const char* model;
    const char* own;
    const char* result;
  };
  const Case cases[] = {
      {3, "245", "Tytul", "245.Tytul"},
      {4, "a", "tytul", "a)tytul"},
      {3, "245", "245 Tytul", "245 Tytul"},          // begins with the model's name
      {3, "245", "Tytul glowny", "245.Tytul gl"},    // cut to 12
      {4, "Tytul", "a", "Tytul)a"},
      {3, "Tytul glown", "x", "x"},                  // 11 characters: no room
      {3, "Tytul glowny", "x", "x"},                 // 12 characters: no room
      {3, "Tytul glow", "xyz", "Tytul glow.x"},      // room for one character
      {4, "", "abc", ")abc"},                        // the empty model name is one filler
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.model << " / " << c.own);
    structure({"F245", "Sa"});
    const int e = c.kind == 3 ? 0 : 1;
    IOPInaz.el[e] = MaskElement{};
    putName(IOPInaz.el[e], c.own);
    putName(OPInaz.el[e], c.model);
    EXPECT_EQ(MODnazV2a(c.kind, e), 0);
    std::string want = c.result;
    if (std::string(c.model).empty()) want = " " + want;  // the filler shown as a blank
    EXPECT_EQ(nameOf(OPInaz.el[e]), want);
    // The bytes after the name stay the filler.
    for (int i = OPInaz.el[e].nameLen; i < kElementNameSize; ++i)
      EXPECT_EQ(static_cast<uint8_t>(OPInaz.el[e].name[i]), kNameFiller) << i;
  }
}

// Two code-sign keys read for one subfield or for every subfield: Enter
// gives no character there (0).
TEST_F(MaskRoutines, CodeSignsRead) {
  struct Case {
    int element;
    const char* keys;
    const char* signs;  // of each subfield after, "__" for the 0 bytes
  };
  const Case cases[] = {
      {1, "x y", "xy|cd|ef"},
      {1, "\\ENTE z", "_z|cd|ef"},
      {4, "q \\ENTE", "ab|cd|q_"},
      {-1, "u v", "uv|uv|uv"},
      {-1, "\\ENTE \\ENTE", "__|__|__"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    structure({"F245", "Sa", "Sb", "F100", "Sa"});
    std::memcpy(OPInaz.el[1].shortName, "ab", 2);
    std::memcpy(OPInaz.el[2].shortName, "cd", 2);
    std::memcpy(OPInaz.el[4].shortName, "ef", 2);
    std::memcpy(OPInaz.el[0].shortName, "FF", 2);
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(MODnazs2(c.element), 0);
    std::string got;
    for (int e : {1, 2, 4}) {
      if (!got.empty()) got += '|';
      for (char b : OPInaz.el[e].shortName) got += b == 0 ? '_' : b;
    }
    EXPECT_EQ(got, c.signs);
    EXPECT_EQ(std::string(OPInaz.el[0].shortName, 2), "FF") << "a field keeps its signs";
    EXPECT_TRUE(qeltest::script_used());
  }
}

// One subfield of the code-sign dialog: its field's and its own name and
// its present signs in round brackets, only the nonzero bytes.
TEST_F(MaskRoutines, CodeSignsShown) {
  struct Case {
    const char* signs;
    const char* shown;
  };
  const Case cases[] = {{"xy", "(xy)"}, {"x\0", "(x)"}, {"\0y", "(y)"}, {"\0\0", "()"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    structure({"F245", "Sa", "F100", "Sglowny"});
    std::memcpy(OPInaz.el[3].shortName, c.signs, 2);
    CLREKR();
    GOTOXY2(600);
    EXPECT_EQ(MODnazs1(2, 3), 0);
    const std::string row = qeltest::screen_row(7);
    EXPECT_NE(row.find("100"), std::string::npos) << row;
    EXPECT_NE(row.find("glowny"), std::string::npos) << row;
    EXPECT_NE(row.find(c.shown), std::string::npos) << row;
    EXPECT_LT(row.find("100"), row.find("glowny")) << row;
    EXPECT_LT(row.find("glowny"), row.find(c.shown)) << row;
  }
}

// The prompt and the bar of each element dialog, and the screen of the
// shown fields.
TEST_F(MaskRoutines, ElementDialogPromptsAndBars) {
  struct Case {
    int kind, subfields;
    uint16_t flags;        // the mask's flag word
    const char* question;  // on the prompt's row
    const char* label;     // the bar's title, on the screen
    const char* title;     // at row 3
  };
  const Case cases[] = {
      {0, 0, 0, "wymienione pole?", "CZY WY", "USTAWIENIE ZESTAWU P"},
      {0, 1, 0, "wymienione podpole?", "CZY WY", "USTAWIENIE ZESTAWU PODP"},
      {1, 0, 0, "wymienione pole dodatkow", "CZY DODA", "DODAWANIE LINII"},
      {1, 1, 0, "wymienione podpole dodatkow", "CZY DODA", "DODAWANIE LINII"},
      // Names written by the rule: the exception leaves one out.
      {2, 0, 0, "Czy pomin", "NAZW", "WYJ"},
      {2, 1, 0, "nazw", "NAZW", "WYJ"},
      // Field names not written (0x0100): the exception shows one.
      {2, 0, 0x0100, "Czy wy", "NAZW", "WYJ"},
      // Subfield names not written (0x0001).
      {2, 1, 0x0001, "Czy wy", "NAZW", "WYJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << " " << c.subfields << " " << c.flags);
    structure({"F245", "Sa"});
    OPInaz.flags = c.flags;
    CLREKR();
    GOTOXY2(600);
    EXPECT_EQ(MODwypM(c.kind, c.subfields), 0);
    const std::string row = qeltest::screen_row(6);
    EXPECT_NE(row.find(c.question), std::string::npos) << row;
    EXPECT_NE(row.find("bez zmian"), std::string::npos) << row;
    EXPECT_NE(qeltest::screen_row(3).find(c.title), std::string::npos) << qeltest::screen_row(3);
    std::string screen;
    for (int r = 0; r < 25; ++r) screen += qeltest::screen_row(r) + "\n";
    EXPECT_NE(screen.find(c.label), std::string::npos) << screen;
    const std::string bar = qeltest::screen_row(23);
    EXPECT_NE(bar.find(" TAK "), std::string::npos) << bar;
    EXPECT_NE(bar.find(" NIE "), std::string::npos) << bar;
    if (c.kind == 2) {
      // The rule decides the question: show a name, or leave one out.
      const bool shows = c.flags != 0;
      EXPECT_EQ(row.find("Czy pomin") != std::string::npos, !shows) << row;
    }
  }
  // The screen of the shown fields: the mask screens' header, then the
  // field question.
  structure({"F245", "Sa"});
  CLREKR();
  EXPECT_EQ(MODst5a1(), 0);
  EXPECT_NE(qeltest::screen_row(1).find("MODYFIKOWANIE"), std::string::npos) << qeltest::screen_row(1);
  EXPECT_NE(qeltest::screen_row(6).find("wymienione pole?"), std::string::npos) << qeltest::screen_row(6);
  EXPECT_NE(qeltest::screen_row(3).find("USTAWIENIE ZESTAWU P"), std::string::npos) << qeltest::screen_row(3);
}

// Every element's extra line (F4) or name exception (F7) cleared, the
// other flag bits kept, and the message that says so.
TEST_F(MaskRoutines, ExtraLinesOrExceptionsCleared) {
  struct Case {
    int exceptions;
    uint8_t flagsAfter[3];
    int message;
  };
  const Case cases[] = {
      {0, {0x06, 0x04, 0x02}, 1025},
      {1, {0x03, 0x01, 0x02}, 1240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exceptions);
    structure({"F245", "Sa", "Sb"});
    const uint8_t before[3] = {0x07, 0x05, 0x02};
    for (int e = 0; e < 3; ++e) OPInaz.el[e].flags = before[e];
    BLAtek[0] = 0;
    EXPECT_EQ(MODwy0(c.exceptions), 0);
    for (int e = 0; e < 3; ++e) EXPECT_EQ(OPInaz.el[e].flags, c.flagsAfter[e]) << e;
    EXPECT_EQ(qeltest::last_message(), c.message);
  }
}

// The whole screen as text, one line a row.
std::string screen() {
  std::string all;
  for (int r = 0; r < 25; ++r) all += qeltest::screen_row(r) + "\n";
  return all;
}

// The modification menu: its lines from the table, row after row from row
// 7 at column 16 ("8") or 8 ("0"), the table ending with "q".
TEST_F(MaskRoutines, ModificationMenuLinesFromTheTable) {
  structure({"F245", "Sa"});
  CLREKR();
  EXPECT_EQ(MODmas1(0), 0);
  int n = 0;
  for (; TABmmas[n][0] != 'q'; ++n) {
    SCOPED_TRACE(TABmmas[n]);
    ASSERT_TRUE(TABmmas[n][0] == '8' || TABmmas[n][0] == '0');
    const size_t column = TABmmas[n][0] == '8' ? 16 : 8;
    const std::string text = TABmmas[n] + 1;
    EXPECT_EQ(qeltest::screen_row(7 + n).substr(0, column), std::string(column, ' '));
    // The screen holds the console's code page: the Polish letters differ,
    // the rest of the line is the table's.
    const std::string row = qeltest::screen_row(7 + n);
    EXPECT_EQ(row.size(), column + text.size());
    EXPECT_EQ(row.substr(column, 10), text.substr(0, 10));
  }
  EXPECT_EQ(n, 13);
  EXPECT_EQ(std::string(TABmmas[0] + 1, 4), "F1: ");
  EXPECT_EQ(std::string(TABmmas[n - 1] + 1), "F10:koniec");
  EXPECT_NE(std::string(TABmmas[3]).find("\"~\" i \"|\""), std::string::npos) << TABmmas[3];
}

// One key of the modification or copy menu: F10 ends (-1), a key the menu
// does not take is ignored (1), an operation runs (0).
TEST_F(MaskRoutines, ModificationMenuKeyRunsItsOperation) {
  struct Case {
    int copyMenu;
    int key;
    const char* keys;  // the operation's answers
    int result;
    uint16_t flagsAfter;  // from 0x0800 | 0x4000
  };
  const Case cases[] = {
      {0, kKeyF10, "", -1, 0x4800},
      {1, kKeyF10, "", -1, 0x4800},
      {0, 'x', "", 1, 0x4800},
      {0, kKeyEnter, "", 1, 0x4800},
      {0, kKeyF11, "", 1, 0x4800},
      {1, kKeyF1, "", 1, 0x4800},   // the copy menu has no F1, F8, F9
      {1, kKeyF8, "", 1, 0x4800},
      {1, kKeyF9, "", 1, 0x4800},
      {0, kKeyShiftF9, "", 0, 0x0800},  // the order cancelled
      {0, kKeyF3, "T N", 0, 0x5000},    // tildes left out, bars kept
      {0, kKeyF3, "\\ENTE \\ENTE", 0, 0x4800},
      {0, kKeyF1, "Nowa \\ENTE", 0, 0x4800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.copyMenu << " key " << c.key << " " << c.keys);
    structure({"F245", "Sa", "Sb"});
    OPInaz.flags = 0x4800;
    for (int e = 0; e < 3; ++e) OPInaz.el[e].order = static_cast<uint16_t>(10 + e);
    std::memset(OPInaz.name, ' ', sizeof OPInaz.name);
    std::memcpy(OPInaz.name, "Stara", 5);
    nrmas = 2;
    std::memset(MASnaz[2], 0, sizeof MASnaz[2]);
    qeltest::feed_keys(c.keys);
    CLREKR();
    EXPECT_EQ(MODmas2a(c.copyMenu, c.key), c.result);
    EXPECT_EQ(OPInaz.flags, c.flagsAfter);
    EXPECT_TRUE(qeltest::script_used());
    for (int e = 0; e < 3; ++e)
      EXPECT_EQ(OPInaz.el[e].order, c.key == kKeyShiftF9 ? 25 : 10 + e) << e;
    const bool renamed = c.key == kKeyF1 && c.copyMenu == 0;
    EXPECT_EQ(std::string(OPInaz.name, 5), renamed ? "Nowa " : "Stara");
    EXPECT_EQ(std::string(MASnaz[2]).substr(0, 4), renamed ? "Nowa" : "");
  }
}

// A yes/no question of the name rules: the state, the keys with Enter's
// answer, the answer read; the bit of a "no" question (CZY) and of a "yes"
// one (CZX) as each answer leaves it.
TEST_F(MaskRoutines, YesNoQuestionsOfTheNameRules) {
  struct Shown {
    bool yes;
    const char* key;
    const char* text;
    int answer;
  };
  for (const Shown& c : {Shown{true, "T", "(tak) [N/T, Enter = T]  T", 'T'},
                         Shown{false, "N", "(nie) [N/T, Enter = N]  N", 'N'},
                         Shown{true, "\\ENTE", "(tak) [N/T, Enter = T]", kKeyEnter},
                         Shown{false, "x \\ENTE", "(nie) [N/T, Enter = N]", kKeyEnter}}) {
    SCOPED_TRACE(c.key);
    CLREKR();
    GOTOXY2(600);
    qeltest::feed_keys(c.key);
    EXPECT_EQ(MODstCZZ(c.yes), c.answer);
    EXPECT_EQ(qeltest::screen_row(6), c.text);
  }
  struct Bit {
    bool meansNo;  // MODstCZY, else MODstCZX
    bool setBefore;
    const char* key;
    bool setAfter;
  };
  const Bit bits[] = {
      {true, false, "T", false},      {true, false, "N", true},      {true, false, "\\ENTE", false},
      {true, true, "T", false},       {true, true, "N", true},       {true, true, "\\ENTE", true},
      {false, false, "T", true},      {false, false, "N", false},    {false, false, "\\ENTE", false},
      {false, true, "T", true},       {false, true, "N", false},     {false, true, "\\ENTE", true},
  };
  for (const Bit& b : bits) {
    SCOPED_TRACE(::testing::Message() << b.meansNo << b.setBefore << " " << b.key);
    structure({"F245"});
    OPInaz.flags = static_cast<uint16_t>(0x8000 | (b.setBefore ? 0x0100 : 0));
    CLREKR();
    GOTOXY2(600);
    qeltest::feed_keys(b.key);
    EXPECT_EQ(b.meansNo ? MODstCZY(0x0100) : MODstCZX(0x0100), b.setAfter != b.setBefore ? 1 : 0);
    EXPECT_EQ(OPInaz.flags, 0x8000 | (b.setAfter ? 0x0100 : 0));
    // "(tak)" says what the question asks is so.
    const bool yes = b.meansNo ? !b.setBefore : b.setBefore;
    EXPECT_EQ(qeltest::screen_row(6).substr(0, 5), yes ? "(tak)" : "(nie)");
  }
}

// The width of a field name in the order list by the longest name.
TEST_F(MaskRoutines, FieldOrderListWidth) {
  struct Case {
    size_t longest;
    int width;
  };
  for (const Case& c : {Case{1, 3}, Case{3, 3}, Case{4, 4}, Case{5, 8}, Case{8, 8}, Case{9, 12}, Case{12, 12}}) {
    SCOPED_TRACE(c.longest);
    // The longest name on a field; subfields do not count.
    structure({"Fab", "F" + std::string(c.longest, 'x'), "S" + std::string(12, 's'), "Fc"});
    EXPECT_EQ(MODst6a3(), c.width);
  }
}

// The fields by their order number, equal ones in structure order, in
// columns of the width plus 8; a full page of 14 rows waits: Enter shows
// the next, Home the first again, F10 stops.
TEST_F(MaskRoutines, FieldOrderListPages) {
  structure({"Fabc", "Sa", "Fdef", "Fghi"});
  OPInaz.el[0].order = 30;
  OPInaz.el[2].order = 10;
  OPInaz.el[3].order = 10;
  CLREKR();
  EXPECT_EQ(MODst6a1(), 0);
  EXPECT_EQ(qeltest::screen_row(4), " 10: def    10: ghi    30: abc");
  // 7 entries a row (80 / 11) and 14 rows: field 99 starts the second page.
  std::vector<std::string> many;
  for (int i = 0; i < 100; ++i) many.push_back("F" + std::to_string(i % 10) + std::to_string(i / 10));
  struct Keys {
    const char* keys;
    std::string row4;
  };
  const std::string second = " 25: 99     26: 00";
  const Keys keys[] = {
      {"\\ENTE", second},        {"x \\STD", second},     {"\\STP", second},       {"\\END", second},
      {"\\PGD", second},         {"\\STDC", second},      {"\\STPC", second},      {"\\ENDC", second},
      {"\\PGDC", second},        {"\\F0", ""},            {"\\FS0", ""},           {"\\FC0", ""},
      {"\\HOM \\F0", ""},      {"\\STL \\F0", ""},    {"\\STG \\F0", ""},    {"\\PGU \\F0", ""},
      {"\\HOMC \\F0", ""},     {"\\STLC \\F0", ""},   {"\\STGC \\F0", ""},   {"\\PGUC \\F0", ""},
      {"\\HOM \\ENTE", second},
  };
  for (const Keys& k : keys) {
    SCOPED_TRACE(k.keys);
    structure(many);
    for (int e = 0; e < 100; ++e) OPInaz.el[e].order = 25;
    OPInaz.el[0].order = 26;  // "00" last
    CLREKR();
    qeltest::feed_keys(k.keys);
    EXPECT_EQ(MODst6a1(), 0);
    EXPECT_TRUE(qeltest::script_used());
    const std::string row4 = qeltest::screen_row(4);
    if (!k.row4.empty()) {
      EXPECT_EQ(row4, k.row4);
    } else {
      EXPECT_EQ(row4.substr(0, 9), " 25: 10  ") << row4;  // the first page stays
      EXPECT_NE(screen().find("PRZERWIJ"), std::string::npos);
    }
  }
}

// One field's subfields by their order number after "Pole: " and its name.
TEST_F(MaskRoutines, SubfieldOrderList) {
  structure({"F245", "Sa", "Sb", "Sc", "F100", "Sx"});
  OPInaz.el[1].order = 7;
  OPInaz.el[2].order = 3;
  OPInaz.el[3].order = 7;
  CLREKR();
  GOTOXY2(600);
  EXPECT_EQ(MODst6b1(0), 0);
  EXPECT_EQ(qeltest::screen_row(6), "Pole: 245");
  EXPECT_EQ(qeltest::screen_row(7), "  3: b     7: a     7: c");
  CLREKR();
  GOTOXY2(600);
  EXPECT_EQ(MODst6b1(4), 0);
  EXPECT_EQ(qeltest::screen_row(7), "  0: x");
}

// The exceptions menu: its F5, F6 and F8 lines follow the flag word; one
// key runs its operation, F10 ends.
TEST_F(MaskRoutines, ExceptionsMenu) {
  struct Lines {
    uint16_t flags;
    const char* f5;
    const char* f6;
    const char* f8;
  };
  for (const Lines& l : {Lines{0, "pomijanie    wybranych nazw p", "pomijanie    wybranych nazw podp", "(NIE)"},
                         Lines{0x0111, "wy", "wy", "(TAK)"}}) {
    SCOPED_TRACE(l.flags);
    structure({"F245", "Sa"});
    OPInaz.flags = l.flags;
    CLREKR();
    EXPECT_EQ(MODst9a(), 0);
    EXPECT_EQ(qeltest::screen_row(13).find(std::string("F5: ") + l.f5), 8u) << qeltest::screen_row(13);
    EXPECT_EQ(qeltest::screen_row(14).find(std::string("F6: ") + l.f6), 8u) << qeltest::screen_row(14);
    EXPECT_NE(qeltest::screen_row(16).find(l.f8), std::string::npos) << qeltest::screen_row(16);
    EXPECT_EQ(qeltest::screen_row(17), "        F10:koniec");
  }
  struct Key {
    const char* keys;
    int result;
    uint16_t flags;
    uint8_t flags0;  // the field's flag byte after (0x05 before)
    int message;
  };
  for (const Key& k : {Key{"\\F0", -1, 0x0000, 0x05, 0}, Key{"\\F8", 0, 0x0010, 0x05, 0},
                       Key{"x \\F1 \\F4", 0, 0x0000, 0x04, 1025}, Key{"\\F7", 0, 0x0000, 0x01, 1240}}) {
    SCOPED_TRACE(k.keys);
    structure({"F245", "Sa"});
    OPInaz.flags = 0;
    OPInaz.el[0].flags = 0x05;
    BLAtek[0] = 0;
    qeltest::feed_keys(k.keys);
    EXPECT_EQ(MODst9b(), k.result);
    EXPECT_EQ(OPInaz.flags, k.flags);
    EXPECT_EQ(OPInaz.el[0].flags, k.flags0);
    EXPECT_EQ(qeltest::last_message(), k.message);
    EXPECT_TRUE(qeltest::script_used());
  }
}

// The copy from another database: what is taken from the other database's
// mask for the matched elements (a counterpart past its elements is none),
// and what each kind puts into the edited mask.
TEST_F(MaskRoutines, SettingsTakenFromAnotherDatabaseAndCopied) {
  // The other database's mask read into OPInaz: three elements.
  structure({"F245", "Sa", "Sb"});
  OPInaz.flags = 0x2001;
  for (int e = 0; e < 3; ++e) std::memcpy(OPInaz.el[e].shortName, e == 2 ? "zz" : "yy", 2);
  std::vector<int> cp = {2, -1, 0, 5};
  std::vector<MaskElement> taken;
  uint16_t word = 0;
  EXPECT_EQ(MODnazB1(cp, taken, &word), 0);
  EXPECT_EQ(cp, (std::vector<int>{2, -1, 0, -1}));
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(nameOf(taken[0]), "b");
  EXPECT_EQ(std::string(taken[0].shortName, 2), "zz");
  EXPECT_EQ(nameOf(taken[2]), "245");
  EXPECT_EQ(word, 0x2001);

  struct Case {
    int kind;
    const char* names;  // of the four elements after
    const char* signs;
    uint8_t flags[4];
    uint16_t word;
  };
  const Case cases[] = {
      {0, "T0|a|100|b", "aa|bb|cc|dd", {1, 1, 1, 1}, 0x0001},
      {1, "245|T1|100|T3", "aa|bb|cc|dd", {1, 1, 1, 1}, 0x0001},
      {2, "245|a|100|b", "x0|x1|cc|x3", {1, 1, 1, 1}, 0x0001},
      {3, "245|a|100|b", "aa|bb|cc|dd", {1, 1, 1, 1}, 0x4000},
      {4, "245|a|100|b", "aa|bb|cc|dd", {0x10, 0x11, 1, 0x13}, 0x0001},
      {5, "245|a|100|b", "aa|bb|cc|dd", {0x10, 0x11, 1, 0x13}, 0x4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    structure({"F245", "Sa", "F100", "Sb"});
    OPInaz.flags = 0x0001;
    const char* const signs[] = {"aa", "bb", "cc", "dd"};
    std::vector<MaskElement> t(4);
    for (int e = 0; e < 4; ++e) {
      OPInaz.el[e].flags = 1;
      std::memcpy(OPInaz.el[e].shortName, signs[e], 2);
      putName(t[static_cast<size_t>(e)], "T" + std::to_string(e));
      std::memcpy(t[static_cast<size_t>(e)].shortName, ("x" + std::to_string(e)).c_str(), 2);
      t[static_cast<size_t>(e)].flags = static_cast<uint8_t>(0x10 + e);
    }
    // Field 100 has no counterpart.
    EXPECT_EQ(MODnazB3(c.kind, {0, 1, -1, 3}, t, 0x4000), 0);
    std::string names, got;
    for (int e = 0; e < 4; ++e) {
      names += (e ? "|" : "") + nameOf(OPInaz.el[e]);
      got += (e ? "|" : "") + std::string(OPInaz.el[e].shortName, 2);
      EXPECT_EQ(OPInaz.el[e].flags, c.flags[e]) << e;
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(got, c.signs);
    EXPECT_EQ(OPInaz.flags, c.word);
  }
}

// The tests' bits from another database: taken from the counterparts, put
// into the matched elements, the other bits kept.
TEST_F(MaskRoutines, TestBitsTakenFromAnotherDatabaseAndCopied) {
  struct Case {
    int kind;
    uint8_t taken[4];  // from the other mask's flags 0xFF, 0x00, 0xA8
    uint8_t after[3];  // the edited flags 0x55 each, taken 0xFF, 0x00 and none
  };
  const Case cases[] = {
      {0, {0x08, 0x08, 0, 0}, {0x5D, 0x55, 0x55}},
      {1, {0x00, 0x10, 0, 0}, {0x55, 0x45, 0x55}},
      {2, {0xA0, 0xE0, 0, 0}, {0xF5, 0x15, 0x55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    structure({"F245", "Sa", "Sb"});
    OPInaz.el[0].flags = 0xFF;
    OPInaz.el[1].flags = 0x00;
    OPInaz.el[2].flags = 0xA8;
    std::vector<int> cp = {2, 0, -1, 9};
    std::vector<uint8_t> taken;
    EXPECT_EQ(MODtstB1(c.kind, cp, taken), 0);
    EXPECT_EQ(cp, (std::vector<int>{2, 0, -1, -1}));
    EXPECT_EQ(taken, std::vector<uint8_t>(c.taken, c.taken + 4));
    for (int e = 0; e < 3; ++e) OPInaz.el[e].flags = 0x55;
    EXPECT_EQ(MODtstB3(c.kind, {0, 1, -1}, {0xFF, 0x00, 0xFF}), 0);
    for (int e = 0; e < 3; ++e) EXPECT_EQ(OPInaz.el[e].flags, c.after[e]) << e;
  }
  // A kind outside 0-2 takes and copies nothing.
  structure({"F245"});
  OPInaz.el[0].flags = 0x55;
  std::vector<int> cp = {0};
  std::vector<uint8_t> taken = {7};
  EXPECT_EQ(MODtstB1(3, cp, taken), 0);
  EXPECT_EQ(MODtstB3(-1, {0}, {0xFF}), 0);
  EXPECT_EQ(OPInaz.el[0].flags, 0x55);
}

}  // namespace

}  // namespace nux_mask_routines_test
