// Masks: the choice dialog, taking names from another mask, the list of
// masks, stepping, the +/- view and the condition of the conditional field,
// in-process on the headless console with keys given through a key script.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "docfix.h"

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/DISPLAY.h"
#include "document/MAS.h"
#include "storage/BAZAD.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "tests/support/fixture.h"
#include "tests/support/inproc.h"

namespace mas_test {

namespace {

using doctest::lastMessage;
using qeltest::drop_script;
using qeltest::feed_keys;
using qeltest::screen_row;
using qeltest::script_used;

// Fields 100 {a, b}, 245 {a, b}, 700 {a}: elements 0 .. 7.
const char* const kStructure =
    "field 100\nsub a\nsub b\nfield 245\nsub a\nsub b\nfield 700\nsub a\n"
    "doc\n100 $a Kowalski $b Jan\n245 $a Tytul\n";
constexpr int kElements = 8;

// A mask added to the database: its number, its 40-character name, the
// element names (empty: those of mask 0), a flag byte, order numbers and
// short names derived from `tag`, and an element count (0: the structure's).
struct MaskDef {
  int nr;
  std::string title;
  std::vector<std::string> names;
  uint8_t flags = 0;
  int tag = 0;
  int count = 0;
};

MaskDef mask(int nr, const std::string& title, uint8_t flags = 0, int tag = 0, int count = 0,
             const std::vector<std::string>& names = {}) {
  MaskDef d;
  d.nr = nr;
  d.title = title;
  d.names = names;
  d.flags = flags;
  d.tag = tag;
  d.count = count;
  return d;
}

MaskRecord g_base;

std::string pad(const std::string& s, size_t n) { return s.size() >= n ? s : s + std::string(n - s.size(), ' '); }

std::string nameOf(const MaskElement& m) { return std::string(m.name, m.nameLen); }

class Masks : public doctest::DocTest {
 protected:
  void SetUp() override {
    doctest::DocTest::SetUp();
    wsklitM = 0;
    WARmm = -1;
    WARws2 = 0;
    WARqq = -1;
    WSKmas = 0;
    MENwskI = 0;
    for (auto& m : MISTA) m = 0;
    drop_script();
  }
  void TearDown() override {
    drop_script();
    qelfix::close();
    doctest::DocTest::TearDown();
  }

  // Builds the database "kat" with mask 0 and the masks given, then opens
  // it read-only with mask 0 current.  nameList: write the mask-name list
  // (without it masks that do not fit the structure stay offered).
  void makeDb(const std::vector<MaskDef>& masks, bool nameList = true, const char* structure = kStructure) {
    ASSERT_EQ(qelfix::build("kat", structure), "");
    char* nb = reinterpret_cast<char*>(BUFOR);
    std::memset(nb, 0, 300);
    std::snprintf(nb, 100, "kat");
    ASSERT_GE(USTnazB(0), 0);
    ASSERT_EQ(OTWbaz0(0, 'w', 'r', 'r'), 0);
    ASSERT_EQ(CZYTopi(0, 0), 0);
    std::memcpy(&g_base, &OPInaz, sizeof OPInaz);
    for (const MaskDef& d : masks) {
      std::memcpy(&OPInaz, &g_base, sizeof OPInaz);
      std::memset(OPInaz.name, ' ', sizeof OPInaz.name);
      std::memcpy(OPInaz.name, d.title.data(), d.title.size());
      if (d.count) OPInaz.count = static_cast<int16_t>(d.count);
      for (int e = 0; e < kElements && e < OPIstr.count; ++e) {
        MaskElement& m = OPInaz.el[e];
        if (!d.names.empty()) {
          const std::string& n = d.names[static_cast<size_t>(e)];
          std::memset(m.name, kNameFiller, sizeof m.name);
          std::memcpy(m.name, n.data(), n.size());
          m.nameLen = static_cast<uint8_t>(n.size());
        }
        m.flags = d.flags;
        m.order = static_cast<uint16_t>(d.tag * 10 + kElements - e);
        m.shortName[0] = static_cast<char>('a' + d.tag % 26);
        m.shortName[1] = static_cast<char>('0' + e);
      }
      ASSERT_EQ(ZAPopin(0, OPIorg.maskRec[d.nr] ? 1 : 0, d.nr), 0) << d.nr;
    }
    if (nameList) {
      ASSERT_EQ(ZAPopit(0), 0);
    }
    ASSERT_EQ(ZAPopio(0, 1), 0);
    ZAMbaz(0);
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    ASSERT_EQ(nrmas, 0);
    doctest::clearMessage();
  }
};

const std::vector<std::string> kAuthorNames = {"Autor", "imie", "nazw", "Tytul", "gl", "pod", "Wsp", "nz"};

TEST_F(Masks, NamesTakenFromAnotherMask) {
  makeDb({mask(3, "trzecia", 0x08, 3), mask(7, "siodma", 0x10, 7, 0, kAuthorNames)});
  ASSERT_EQ(CZYTopin(0, 3), 0);
  MaskRecord three;
  std::memcpy(&three, &OPInaz, sizeof OPInaz);
  ASSERT_EQ(CZYTopin(0, 0), 0);

  feed_keys("3 + 7 \\Ente");
  ASSERT_EQ(MAS(), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(nrmas, 3);
  EXPECT_EQ(std::string(OPInaz.name, 7), "trzecia");
  for (int e = 0; e < kElements; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(nameOf(OPInaz.el[e]), kAuthorNames[static_cast<size_t>(e)]);
    EXPECT_EQ(OPInaz.el[e].flags, three.el[e].flags);
    EXPECT_EQ(OPInaz.el[e].order, three.el[e].order);
    EXPECT_EQ(std::string(OPInaz.el[e].shortName, 2), std::string(three.el[e].shortName, 2));
  }
  EXPECT_EQ(screen_row(23), MZ("Z której maski brać nazwy   7"));

  // The change lives in memory only: reading mask 3 again gives its names.
  ASSERT_EQ(CZYTopin(0, 3), 0);
  EXPECT_EQ(nameOf(OPInaz.el[0]), "100");
}

TEST_F(Masks, ChoiceScreenAndKeys) {
  makeDb({mask(3, "trzecia"), mask(7, "siodma")});
  feed_keys("\\STD \\STD \\Ente");
  ASSERT_EQ(MAS(), 0);
  EXPECT_EQ(nrmas, 7);
  EXPECT_EQ(std::string(OPInaz.name, 6), "siodma");

  // F10 keeps the mask; the screen stays as the dialog drew it.
  feed_keys("\\STG 3 \\COF \\F0");
  ASSERT_EQ(MAS(), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(nrmas, 7);
  const std::vector<std::string> expected = {
      "",
      MZ("Podaj nr maski (\"Enter\" - akceptować, \"Esc\" - rozwinąć, F10 - nie zmieniać)"),
      "",
      "     maska  0:  maska podstawowa",
      "\xCD\xCD\xCD\x10 maska  3:  trzecia",  // the arrow at the current mask
      "     maska  7:  siodma",
      "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
      MZ("Uwaga: jeśli chcesz wybrać maskę z nazwami z innej maski wpisz numer i zakończ"),
      "       znakiem plus zamiast Enter",
      "",
      "",
  };
  for (int r = 0; r < 25; ++r) EXPECT_EQ(screen_row(r), expected[static_cast<size_t>(r)]) << r;
  // The arrow stands at the mask made current by Up (mask 3, list row 4).
  EXPECT_EQ(ekranZ[4 * 80 + 3], 16);
  EXPECT_EQ(ekranZ[4 * 80 + 0], 205);
  EXPECT_EQ(ekranZ[5 * 80 + 3], ' ');

  // Restricted masks: no Esc hint, and Esc does not open the view.
  WSKmas = 1;
  MENwskI = kMenIMaskNoPlus;
  feed_keys("\\Esc 3 \\Esc \\Ente");
  ASSERT_EQ(MAS(), 0);
  EXPECT_EQ(nrmas, 7);
  EXPECT_EQ(screen_row(1).substr(0, 58), MZ("Podaj nr maski (\"Enter\" - akceptować, F10 - nie zmieniać)"));
  EXPECT_EQ(screen_row(21), "");
  EXPECT_EQ(screen_row(23), MZ("                   Plusy i minusy w masce nie mają znaczenia"));
}

TEST_F(Masks, MoreThanSixteenMasksInTwoColumns) {
  std::vector<MaskDef> defs;
  for (int m = 1; m <= 17; ++m) defs.push_back(mask(m, "m" + std::to_string(m)));
  makeDb(defs);
  ASSERT_EQ(limas, 18);
  MAS1();
  EXPECT_EQ(screen_row(3), pad("      0.maska podstawowa", 45) + "16.m16");
  EXPECT_EQ(screen_row(4), pad("      1.m1", 45) + "17.m17");
  EXPECT_EQ(screen_row(5), "      2.m2");
  EXPECT_EQ(screen_row(18), "     15.m15");
  EXPECT_EQ(screen_row(19), "");
  // The 17th listed mask: row 3, column 45.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ekranZ) + 3 * 80 + 45, 6), "16.m16");

  // Up from mask 0 goes round to mask 17, second column: the arrow at 40.
  feed_keys("\\STG \\F0");
  ASSERT_EQ(MAS(), 0);
  EXPECT_EQ(nrmas, 0);
  EXPECT_EQ(ekranZ[4 * 80 + 43], 16);
  EXPECT_EQ(ekranZ[4 * 80 + 40], 205);
  EXPECT_EQ(ekranZ[3 * 80 + 3], ' ');
}

TEST_F(Masks, WrongNumbersAreRefused) {
  makeDb({mask(3, "trzecia"), mask(7, "siodma")});
  struct Case {
    const char* keys;
    int message;
    int mask;
  } cases[] = {
      {"45 \\Ente \\Esc \\F0", 455, 0},
      {"9 \\Ente \\Esc \\F0", 300, 0},
      {"45 + \\Esc 3 \\Ente", 455, 3},
      {"3 + 45 \\Ente \\Esc", 455, 3},  // names from mask 45: refused, mask 3 kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_EQ(CZYTopin(0, 0), 0);
    doctest::clearMessage();
    feed_keys(c.keys);
    EXPECT_EQ(MAS(), 0);
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(nrmas, c.mask);
    EXPECT_EQ(nameOf(OPInaz.el[0]), "100");
    EXPECT_TRUE(script_used());
  }
}

TEST_F(Masks, NumberOnRowTwentyFour) {
  // Without the mask-name list a mask that does not fit stays offered.
  makeDb({mask(3, "trzecia"), mask(9, "krotka", 0, 9, 5)}, false);
  struct Case {
    const char* keys;
    int message;
  } cases[] = {
      {"40 \\Ente \\Esc 3 \\Ente", 455},
      {"12 \\Ente \\Esc 3 \\Ente", 300},
      {"9 \\Ente \\Esc 3 \\Ente", 435},
      {"3 \\Ente", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_EQ(CZYTopin(0, 0), 0);
    doctest::clearMessage();
    feed_keys(c.keys);
    EXPECT_EQ(MAS6(), 0);
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(nrmas, 3);
    EXPECT_EQ(OPInaz.count, kElements);
    EXPECT_EQ(screen_row(24), "");
    EXPECT_TRUE(script_used());
  }
}

TEST_F(Masks, SteppingSkipsMasksThatDoNotFit) {
  makeDb({mask(3, "krotka", 0, 3, 5), mask(7, "siodma"), mask(30, "trzydziesta")}, false);
  struct Case {
    int from;
    int step;
    int to;
  } cases[] = {{0, 1, 7}, {7, 1, 30}, {30, 1, 0}, {0, -1, 30}, {7, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from * 10 + c.step);
    ASSERT_EQ(CZYTopin(0, c.from), 0);
    EXPECT_EQ(MAS4(c.step), 0);
    EXPECT_EQ(nrmas, c.to);
    EXPECT_EQ(OPInaz.count, kElements);
  }
}

TEST_F(Masks, SteppingKeepsTheOnlyFittingMask) {
  makeDb({mask(3, "krotka", 0, 3, 5)}, false);
  ASSERT_EQ(CZYTopin(0, 0), 0);
  OPInaz.el[2].flags = 0x02;  // a change made in memory survives the round
  EXPECT_EQ(MAS4(1), 0);
  EXPECT_EQ(nrmas, 0);
  EXPECT_EQ(OPInaz.count, kElements);
  EXPECT_EQ(OPInaz.el[2].flags, 0x02);
}

TEST_F(Masks, MinusOnAFieldHidesItWithItsSubfields) {
  makeDb({});
  feed_keys("\\Esc - \\F0");
  ASSERT_EQ(MAS(), 0);
  EXPECT_TRUE(script_used());
  const uint8_t hidden[kElements] = {2, 2, 2, 0, 0, 0, 0, 0};
  for (int e = 0; e < kElements; ++e) EXPECT_EQ(OPInaz.el[e].flags & 0x02, hidden[e]) << e;

  // The view as it was left (the marks after "-" on field 100).
  const std::vector<std::string> expected = {
      "100   -  a-  b-",
      "245   +  a+  b+",
      "700   +  a+",
  };
  for (int r = 0; r < 3; ++r) EXPECT_EQ(screen_row(r), expected[static_cast<size_t>(r)]) << r;
  for (int r = 3; r < 20; ++r) EXPECT_EQ(screen_row(r), "") << r;
  EXPECT_EQ(screen_row(21).substr(0, 29), "maska nr  0: maska podstawowa");
  EXPECT_NE(screen_row(20).find("MASKOWANIE"), std::string::npos);
  EXPECT_EQ(ekranS[0], EreviZ);  // names coloured
  EXPECT_EQ(ekranS[6], EnoriZ);  // the mark is not

  // A mask read again from the file shows everything: the change was in
  // memory only.
  ASSERT_EQ(CZYTopin(0, 0), 0);
  EXPECT_EQ(OPInaz.el[0].flags & 0x02, 0);
}

TEST_F(Masks, PlusOnOneSubfieldShowsItAndItsField) {
  makeDb({});
  // Everything "-", then Tab four times to 245 $a and "+".
  feed_keys("\\Esc = \\TBL \\TBL \\TBL \\TBL + \\F0");
  ASSERT_EQ(MAS(), 0);
  EXPECT_TRUE(script_used());
  const uint8_t hidden[kElements] = {2, 2, 2, 0, 0, 2, 2, 2};
  for (int e = 0; e < kElements; ++e) EXPECT_EQ(OPInaz.el[e].flags & 0x02, hidden[e]) << e;
  EXPECT_EQ(screen_row(1), "245   +  a+  b-");

  // "#" marks everything "+" again; F9 leaves the mask as it was.
  feed_keys("\\Esc # \\F9");
  ASSERT_EQ(MAS(), 0);
  for (int e = 0; e < kElements; ++e) EXPECT_EQ(OPInaz.el[e].flags & 0x02, hidden[e]) << e;
  EXPECT_EQ(screen_row(0), "100   +  a+  b+");
}

TEST_F(Masks, CursorKeysOfTheView) {
  makeDb({});
  // Down twice reaches 700; F4 goes back a field; End on 245's line then
  // "-" marks the last entry of that line (245 $b); Ctrl+End and "-" marks
  // 700 $a; Left and "-" marks 700.
  feed_keys("\\Esc \\STD \\STD \\F4 \\END - \\ENDC - \\STL - \\F0");
  ASSERT_EQ(MAS(), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(screen_row(1), "245   +  a+  b-");
  EXPECT_EQ(screen_row(2), "700   -  a-");
  const uint8_t hidden[kElements] = {0, 0, 0, 0, 0, 2, 2, 2};
  for (int e = 0; e < kElements; ++e) EXPECT_EQ(OPInaz.el[e].flags & 0x02, hidden[e]) << e;
}

TEST_F(Masks, PagingScrollsTheWindow) {
  // Thirty fields F0 .. F29 with one subfield each: one line per field.
  std::string text;
  for (int f = 0; f < 30; ++f) text += "field F" + std::to_string(f) + "\nsub a\n";
  makeDb({}, true, text.c_str());
  // PgDn three times: lines 10, 20 (out of the window, which then starts 10
  // lines above it) and the last line, 29; "-" marks F29.  PgUp goes back
  // 10 lines (F19); Home keeps the line; "-" marks F19.
  feed_keys("\\Esc \\PGD \\PGD \\PGD - \\PGU \\HOM - \\F0");
  ASSERT_EQ(MAS(), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(BUFpe, 10);
  EXPECT_EQ(screen_row(0), "F10   +  a+");
  EXPECT_EQ(screen_row(9), "F19   -  a-");
  EXPECT_EQ(screen_row(19), "F29   -  a-");
  for (int f = 0; f < 30; ++f) {
    const int hidden = f == 19 || f == 29 ? 2 : 0;
    EXPECT_EQ(OPInaz.el[2 * f].flags & 0x02, hidden) << f;
    EXPECT_EQ(OPInaz.el[2 * f + 1].flags & 0x02, hidden) << f;
  }
}

// F3 when no other mask fits leaves the view on the same mask: F9 still
// leaves without applying the marks, and its label stays.
TEST_F(Masks, StepWithoutAnotherFittingMaskKeepsF9) {
  makeDb({mask(3, "krotka", 0, 3, 5)}, false);
  ASSERT_EQ(limas, 2);
  feed_keys("\\Esc - \\F3 - \\F9 \\F0");
  ASSERT_EQ(MAS(), 0);
  EXPECT_FALSE(script_used());  // F9 ended the view; F10 was not read
  EXPECT_EQ(nrmas, 0);
  for (int e = 0; e < kElements; ++e) EXPECT_EQ(OPInaz.el[e].flags & 0x02, 0) << e;
  EXPECT_NE(screen_row(22).substr(55, 13), std::string(13, ' '));
}

// A number ended with Esc chooses that mask and opens its view; Enter alone
// keeps the mask shown by the arrow.
TEST_F(Masks, NumberThenEscOpensTheViewOfThatMask) {
  makeDb({mask(3, "trzecia"), mask(7, "siodma")});
  feed_keys("7 \\Esc - \\F0");
  ASSERT_EQ(MAS(), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(nrmas, 7);
  EXPECT_EQ(std::string(OPInaz.name, 6), "siodma");
  EXPECT_EQ(screen_row(21).substr(0, 19), "maska nr  7: siodma");
  EXPECT_EQ(screen_row(0), "100   -  a-  b-");
  EXPECT_EQ(OPInaz.el[0].flags & 0x02, 0x02);

  feed_keys("\\Ente");
  ASSERT_EQ(MAS(), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(nrmas, 7);
  EXPECT_EQ(OPInaz.el[0].flags & 0x02, 0x02);  // not read again
}

TEST_F(Masks, StepsToOtherMasksInTheView) {
  makeDb({mask(3, "trzecia")});
  // F3 moves the view to mask 3; F9 is then ignored and F10 ends it.
  feed_keys("\\Esc \\F3 \\F9 - \\F0");
  ASSERT_EQ(MAS(), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(nrmas, 3);
  EXPECT_EQ(screen_row(21).substr(0, 20), "maska nr  3: trzecia");
  // After the change of mask F9 is off: its label is blanked.
  EXPECT_EQ(screen_row(22).substr(55, 13), std::string(13, ' '));
  EXPECT_NE(screen_row(22).find("F10"), std::string::npos);
  EXPECT_EQ(OPInaz.el[0].flags & 0x02, 0x02);

  // Shift+F3 asks the number on row 24.
  ASSERT_EQ(CZYTopin(0, 0), 0);
  feed_keys("\\Esc \\FS3 3 \\Ente \\F0");
  ASSERT_EQ(MAS(), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(nrmas, 3);
}

// ---- the conditional field

class MaskCondition : public Masks {
 protected:
  void SetUp() override {
    Masks::SetUp();
    makeDb({});
    WARpp1 = 3;  // 245
    WARqq1 = 4;  // 245 $a
    WARtt01 = 5;
    WARws1 = 0;
    std::memset(WARtt1, 0, sizeof WARtt1);
    WARtt0 = 0;
    std::memset(WARtt, 0, sizeof WARtt);
    WARws = 0;
  }
  void TearDown() override {
    WARmm = -1;
    WARws2 = 0;
    Masks::TearDown();
  }
};

TEST_F(MaskCondition, PresetWithoutTextAsksOnlyTheText) {
  WARmm = 0;
  WARws2 = 1;
  CLREKR();
  feed_keys("ab \\Ente");
  ASSERT_EQ(CZYTopin(0, 0), 0);
  EXPECT_TRUE(script_used());
  EXPECT_NE(wsknaz & 0x10, 0);
  EXPECT_EQ(WARpp, 3);
  EXPECT_EQ(WARqq, 4);
  EXPECT_EQ(WARtt0, 5);
  EXPECT_STREQ(WARtt, "AB");
  EXPECT_EQ(lastMessage(), 0);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(screen_row(r), "") << r;  // the screen is restored

  // Enter on an empty text: no condition.
  feed_keys("\\Ente");
  ASSERT_EQ(CZYTopin(0, 0), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(WARpp, -1);
  EXPECT_EQ(WARqq, -1);
}

// A preset read from a WM= record has no kind; without a text it gives
// nothing to complete, so the whole dialog is asked.
TEST_F(MaskCondition, PresetWithoutKindOrTextAsksEverything) {
  WARmm = 0;
  WARws2 = 1;
  WARtt01 = 0;
  CLREKR();
  feed_keys("700 \\Ente a \\Ente @ xy \\Ente w");
  ASSERT_EQ(CZYTopin(0, 0), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(WARpp, 6);
  EXPECT_EQ(WARqq, 7);
  EXPECT_EQ(WARtt0, 5);
  EXPECT_STREQ(WARtt, "XY");
  EXPECT_EQ(WARws, 0);

  // Cancelled: no condition.
  feed_keys("\\Ente");
  ASSERT_EQ(CZYTopin(0, 0), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(WARpp, -1);
  EXPECT_EQ(WARqq, -1);
}

// The text alone: the preset field and subfield are shown by name, the
// prompt of the kind asks the text, and there is no W/S question.
TEST_F(MaskCondition, TextOnlyDialogScreen) {
  struct Case {
    int kind;
    std::string prompt;
  } cases[] = {
      {3, MZ("początek podpola:")},
      {4, MZ("wartości oddzielone dwukropkiem:")},
      {5, "tekst:"},
      {6, "tekst:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    WARpp = 3;
    WARqq = 4;
    WARtt0 = c.kind;
    WARws = 1;
    CLREKR();
    feed_keys("ab \\Ente");
    ASSERT_EQ(MAS8a(0), 0);
    EXPECT_TRUE(script_used());
    EXPECT_STREQ(WARtt, "AB");
    EXPECT_EQ(WARws, 1);  // kept from the preset
    EXPECT_EQ(screen_row(5), pad("", 19) + "PODAJ DANE DLA POLA WYBIERANEGO WARUNKOWO");
    EXPECT_EQ(screen_row(8), pad("", 25) + pad("245", 15) + "a");
    EXPECT_EQ(screen_row(11), pad(pad("", 16) + c.prompt, 49) + "ab");
    EXPECT_EQ(screen_row(13), "");
    EXPECT_EQ(screen_row(14), "");
  }
}

TEST_F(MaskCondition, CompletePresetAsksNothing) {
  WARmm = 0;
  WARws2 = 1;
  struct Case {
    int kind;
    const char* text;
  } cases[] = {{1, ""}, {2, ""}, {6, "XY"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    WARtt01 = c.kind;
    std::snprintf(WARtt1, sizeof WARtt1, "%s", c.text);
    feed_keys("z");
    ASSERT_EQ(CZYTopin(0, 0), 0);
    EXPECT_FALSE(script_used());  // the key is still there
    EXPECT_EQ(WARpp, 3);
    EXPECT_EQ(WARtt0, c.kind);
    EXPECT_STREQ(WARtt, c.text);
  }
  // Another mask than the conditional one has no condition.
  WARmm = 5;
  feed_keys("z");
  ASSERT_EQ(CZYTopin(0, 0), 0);
  EXPECT_FALSE(script_used());
  EXPECT_EQ(WARpp, -1);
}

TEST_F(MaskCondition, FullDialog) {
  CLREKR();
  RAMAx(2809);
  feed_keys("245 \\Ente a \\Ente @ xy \\Ente s");
  ASSERT_EQ(MAS8a(1), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(WARpp, 3);
  EXPECT_EQ(WARqq, 4);
  EXPECT_EQ(WARtt0, 5);
  EXPECT_STREQ(WARtt, "XY");
  EXPECT_EQ(WARws, 1);
  const std::string box(56, ' ');
  // Columns 12-67 of a row: the frame, the box (columns 15-64), the frame.
  auto inner = [&](const std::string& s) {
    return box.substr(0, 3) + pad(s.size() > 15 ? s.substr(15) : "", 50) + box.substr(0, 3);
  };
  const std::vector<std::string> expected = {
      "",
      box,
      box,
      box,
      inner(""),
      inner(pad("", 19) + "PODAJ DANE DLA POLA WYBIERANEGO WARUNKOWO"),
      inner(""),
      inner(""),
      inner(pad("", 16) + "pole:    245            podpole: a"),
      inner(pad("", 16) + MZ("Określ warunek dla podpola:")),
      inner(pad("", 21) + "zawiera tekst (@)"),
      inner(pad("", 16) + "tekst:" + pad("", 27) + "xy"),
      inner(""),
      inner(pad("", 16) + MZ("uwzględniać wszystkie podpola (W)") + pad("", 5) + "S"),
      inner(pad("", 19) + MZ("czy tylko spełniające warunek (S)")),
      inner(""),
      box,
      box,
      box,
      "",
  };
  for (int r = 0; r < 20; ++r) {
    std::string got(reinterpret_cast<const char*>(ekranZ) + r * 80 + 12, 56);
    if (expected[static_cast<size_t>(r)].empty()) {
      EXPECT_EQ(screen_row(r), "") << r;
    } else {
      EXPECT_EQ(got, expected[static_cast<size_t>(r)]) << r;
    }
  }
  EXPECT_EQ(ekranS[1 * 80 + 12], EreviZ);  // the frame
  EXPECT_EQ(ekranS[4 * 80 + 15], EnoriZ);  // the box
  EKRdisTi();
}

TEST_F(MaskCondition, DialogAnswers) {
  struct Case {
    const char* keys;
    int result;
    int kind;
    int message;
  } cases[] = {
      {"\\Ente", -1, 0, 0},                                // no field: cancelled
      {"999 \\Ente \\Esc \\Ente", -1, 0, 275},             // unknown field, then nothing
      {"245 \\Ente \\Ente \\Ente", -1, 0, 0},              // no subfield: the field again
      {"245 \\Ente x \\Ente \\Esc \\Ente", -1, 0, 270},    // unknown subfield
      {"245 \\Ente a \\Ente \\Ente", -1, 0, 0},            // Enter in the table
      {"245 \\Ente a \\Ente +", 0, 1, 0},                  // kinds 1 and 2 ask no text
      {"245 \\Ente a \\Ente : \\Ente", -1, 4, 0},          // an empty text cancels
      {"245 \\Ente a \\Ente ^ ab \\Ente w", 0, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WARtt0 = 0;
    doctest::clearMessage();
    CLREKR();
    RAMAx(2809);
    feed_keys(c.keys);
    EXPECT_EQ(MAS8a(1), c.result);
    EXPECT_EQ(WARtt0, c.kind);
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(WARws, 0);
    EXPECT_TRUE(script_used());
    EKRdisTi();
  }
}

TEST_F(MaskCondition, AskedWhenTheConditionalMaskIsChosen) {
  WARmm = 0;
  wsknaz = 0x10;
  // Cancelling the dialog leaves the mask without a condition.
  WARpp = 3;
  feed_keys("\\Ente");
  EXPECT_EQ(MAS8(), 0);
  EXPECT_EQ(WARpp, -1);
  EXPECT_EQ(WARqq, -1);
  feed_keys("700 \\Ente a \\Ente -");
  EXPECT_EQ(MAS8(), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(WARpp, 6);
  EXPECT_EQ(WARqq, 7);
  EXPECT_EQ(WARtt0, 2);
  // Not the conditional mask: nothing asked.
  wsknaz = 0;
  WARpp = -1;
  feed_keys("z");
  EXPECT_EQ(MAS8(), 0);
  EXPECT_FALSE(script_used());
  EXPECT_EQ(WARpp, -1);
}

}  // namespace

}  // namespace mas_test
