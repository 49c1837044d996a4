// The shadow screen and the print mark-up, on the headless console.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXEKR.h"
#include "platform/console.h"
#include "support/globals.h"

namespace ekran_test {

namespace {

class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    wsklitE = wsklitK = wsklitM = 1;
    pollit = 0;
    EKRust();
    GOTOXY2(0x2000);
  }
  // The code pages the tests set, put back after each.
  qeltest::SavedGlobals saved_{wsklitE, wsklitK, wsklitM, pollit};
  static std::string shadow(int row, int column, int n) {
    return std::string(reinterpret_cast<char*>(ekranZ) + row * 80 + column, static_cast<size_t>(n));
  }
  static std::string console(int row, int column, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>(plat::cell_char(row, column + k));
    return s;
  }
};

TEST_F(Screen, MarkupWidthsAndCells) {
  struct Case {
    const char* text;
    int32_t number;
    int width;
    std::string cells;
  } cases[] = {
      {"#?*abc", 0, 0, "      "},
      {"abcd$$$$$", 42, 9, "abcd   42"},
      {"abcd$$$$$", 1234567, 11, "abcd1234567"},
      {"abcd$$$$$xy", -5, 11, "abcd   -5xy"},
      {"#c|", 0, 4, "   |"},
      {"# x", 0, 3, "# x"},
      {"a#", 0, 2, "a#"},
      {"a#Rb", 0, 2, "ab"},
      {"a#Yb#Z", 0, 2, "ab"},
      {"$$ x $$$", 7, 8, " 7 x    "},
      {"ab$$xyz", 12345, 7, "ab12345"},
      {MZ("Znaleziono $$$ dokumentów"), 5, 25, "Znaleziono   5 dokument"},
      {"$", 0, 1, "0"},
  };
  for (const Case& t : cases) {
    CLREKRi(3);
    EXPECT_EQ(EKRpri(3, 10, t.text, EreviZ, t.number), t.width) << t.text;
    EXPECT_EQ(shadow(3, 10, static_cast<int>(t.cells.size())), t.cells) << t.text;
    EXPECT_EQ(console(3, 10, static_cast<int>(t.cells.size())), t.cells) << t.text;
  }
}

TEST_F(Screen, PhrasesAndTheirWidths) {
  int w = EKRpri1(500, "#A");
  EXPECT_EQ(w, 22);
  EXPECT_EQ(shadow(5, 0, 22), std::string("\"Enter\" - akceptowa\x86, "));  // ć in IBM Latin 2
  EXPECT_EQ(EKRpri1(600, "#P"), 13);
  EXPECT_EQ(shadow(6, 0, 13), std::string("prosz\xA9 czeka\x86"));
}

TEST_F(Screen, NumberFieldTakesNormalAttributeTextTheCallsOne) {
  EKRpri(2, 0, "ab$$$", EreviZ, 5);
  EXPECT_EQ(ekranS[2 * 80 + 1], EreviZ);
  EXPECT_EQ(ekranS[2 * 80 + 2], EnoriZ);  // the whole field
  EXPECT_EQ(ekranS[2 * 80 + 4], EnoriZ);
  EXPECT_EQ(plat::cell_attr(2, 4), EnoriZ);
}

TEST_F(Screen, RunWiderThanTheNumberBufferStaysInIt) {
  EXPECT_EQ(EKRpri(4, 0, "$$$$$$$$$$$$$$$$", EnoriZ, 77), 16);
  EXPECT_EQ(shadow(4, 0, 16), std::string(14, ' ') + "77");
}

TEST_F(Screen, TextPastTheLastCellIsClipped) {
  EXPECT_EQ(EKRpri1(2475, "abcdefghij"), 10);
  EXPECT_EQ(shadow(24, 75, 5), "abcde");
  EXPECT_EQ(console(24, 75, 5), "abcd ");  // the last cell is never drawn
  EXPECT_EQ(EKRpri(30, 0, "far", EnoriZ, 0), 3);
  EXPECT_EQ(EKRpriV(24, 78, "xyz"), 3);
  EXPECT_EQ(shadow(24, 78, 2), "xy");
}

TEST_F(Screen, ClearingRow24ClearsTheWholeShadowRow) {
  EKRpri1(2470, "0123456789");
  CLREKRi(24);
  EXPECT_EQ(shadow(24, 0, 80), std::string(80, ' '));
  EXPECT_EQ(console(24, 0, 80), std::string(80, ' '));
  EXPECT_EQ(ekranS[24 * 80 + 79], EnoriZ);
}

TEST_F(Screen, CursorCallsAndClearFlag) {
  EKRpri1(0, "x");
  GOTOXY2(0x2000 + 1005);
  EXPECT_EQ(ekranX, 6);
  EXPECT_EQ(ekranY, 11);
  EXPECT_EQ(shadow(0, 0, 1), " ");
  EXPECT_EQ(plat::wherex(), 6);
  EXPECT_EQ(plat::wherey(), 11);
  int pos, column, row;
  EXPECT_EQ(DAJXY1(&pos), 1005);
  EXPECT_EQ(pos, 1005);
  DAJXY(&column, &row);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(row, 10);
  KURSOR(0);
  GOTOXY2(0x1000 + 100);
  EXPECT_EQ(ekranK, 20);
  EXPECT_EQ(wskkur, 1);
  KURSOR(5);
  EXPECT_EQ(ekranK, 99);
  EXPECT_EQ(plat::cursorsize(), 99);
  // Printing elsewhere leaves the cursor where it was.
  EKRpri1(2000, "abc");
  EXPECT_EQ(plat::wherex(), 1);
  EXPECT_EQ(plat::wherey(), 2);
}

TEST_F(Screen, AttributesFromTheirCode) {
  struct Case {
    const char* code;
    int result;
    unsigned char n, r, i, m;
  } cases[] = {
      {"1f710ACF", 0, 0x1F, 0x71, 0x0A, 0xCF},
      {"70172e8c", 0, 0x70, 0x17, 0x2E, 0x8C},
      {"1234", 0, 0x0F, 0x71, 0x0A, 0xCF},
      {"12G45678", -1, 0x0F, 0x71, 0x0A, 0xCF},
      {"123456789", 0, 0x0F, 0x71, 0x0A, 0xCF},
  };
  for (const Case& t : cases) {
    EKRust();
    char text[16];
    std::strcpy(text, t.code);
    EXPECT_EQ(EKRust1(text), t.result) << t.code;
    EXPECT_EQ(EnoriZ, t.n) << t.code;
    EXPECT_EQ(EreviZ, t.r) << t.code;
    EXPECT_EQ(EinsiZ, t.i) << t.code;
    EXPECT_EQ(EmrniZ, t.m) << t.code;
  }
  setenv("QELK", "1F710ACF", 1);
  EKRust();
  EXPECT_EQ(EnoriZ, 0x1F);
  unsetenv("QELK");
  EKRust();
  EXPECT_EQ(EnoriZ, 0x0F);
}

TEST_F(Screen, HotLettersAndBars) {
  EKRpri3(100, "Koniec");
  EXPECT_EQ(ekranS[80], EinsiZ);
  EXPECT_EQ(ekranS[81], EnoriZ);
  EKRpriN2(200, "ab cd", 0, -3);
  EXPECT_EQ(ekranS[160], EinsiZ);
  EXPECT_EQ(ekranS[163], EinsiZ);
  EXPECT_EQ(ekranS[161], EnoriZ);
  EXPECT_EQ(EKRpriNR(300, "F1", " HELP ", 1), 8);
  EXPECT_EQ(ekranS[240], EnoriZ);
  EXPECT_EQ(ekranS[242], EreviZ);
  DISPonof(3, 0, 2);
  EXPECT_EQ(ekranS[240], EreviZ);
  DISPonof(3, 0, -2);
  EXPECT_EQ(ekranS[241], EnoriZ);
  DISPpod1(3, 0, 1);
  EXPECT_EQ(ekranS[240], EinsiZ);
  DISPrev1(3, 0, -3);  // the first cell was lit: all three stay lit
  EXPECT_EQ(ekranS[242], EinsiZ);
  DISPonof(3, 0, 3);
  DISPrev1(3, 0, -3);
  EXPECT_EQ(ekranS[242], EnoriZ);
}

// The calls of the screen's interface that programs reach by name, each
// row one call on a cleared screen and what it leaves in the cells.
TEST_F(Screen, NamedCellCursorAndRowCalls) {
  struct Case {
    const char* name;
    void (*call)();
    int row, column;
    std::string cells;      // shadow characters from (row, column)
    std::string attrs;      // their attributes: n normal, r reverse, i intense
    int cursorX, cursorY;   // ekranX, ekranY after the call (1-based)
  } cases[] = {
      // Rows 20-24 cleared, the cursor at row 20, column 0; the work area kept.
      {"q20", [] { EKRpri1(1900, "keep"); EKRpri1(2000, "gone"); EKRpri1(2470, "gone"); GOTOXY2(505); q20(); },
       19, 0, "keep", "nnnn", 1, 21},
      {"q20 clears row 24", [] { EKRpri1(2470, "gone"); q20(); }, 24, 70, "    ", "nnnn", 1, 21},
      // Mark-up and the number field are not read: every byte as itself.
      {"EKRpriV no mark-up", [] { GOTOXY2(101); EKRpriV(3, 4, "#A$$x"); }, 3, 4, "#A$$x", "nnnnn", 2, 2},
      // The last cell of the screen is never drawn, the shadow holds what fits.
      {"EKRpriV at the last row", [] { EKRpriV(24, 78, "xyz"); }, 24, 78, "xy", "nn", 1, 1},
      {"EKRpriN4 four hot letters", [] { EKRpriN4(400, "abcdefg", 0, 2, -4, 6); }, 4, 0, "abcdefg", "ininini", 1,
       1},
      {"EKRpriN6 six hot letters", [] { EKRpriN6(500, "abcdefgh", 0, 1, 2, -3, 5, 7); }, 5, 0, "abcdefgh",
       "iiiinini", 1, 1},
      // One cell as given (no conversion), normal, cursor put back.
      {"EKRdisNa1", [] { GOTOXY2(1010); EKRdisNa1(6 * 80 + 3, 0xA5); }, 6, 3, "\xA5", "n", 11, 11},
      // Bar off over a first cell that was intense: the cells turn intense.
      {"DISPrev1 off, first intense", [] { DISPonof(7, 0, 3); DISPpod1(7, 0, 1); DISPrev1(7, 0, -3); }, 7, 0,
       "   ", "iii", 1, 1},
      // Bar off over a reversed first cell: normal, as DISPonof.
      {"DISPrev1 off, first reversed", [] { DISPonof(7, 0, 3); DISPrev1(7, 0, -3); }, 7, 0, "   ", "nnn", 1, 1},
      // Bar on: as DISPonof, whatever the first cell was.
      {"DISPrev1 on", [] { DISPpod1(7, 0, 1); DISPrev1(7, 0, 2); }, 7, 0, "   ", "rrn", 1, 1},
  };
  for (const Case& t : cases) {
    GOTOXY2(0x2000);
    t.call();
    EXPECT_EQ(shadow(t.row, t.column, static_cast<int>(t.cells.size())), t.cells) << t.name;
    for (size_t k = 0; k < t.attrs.size(); ++k) {
      const int want = t.attrs[k] == 'r' ? EreviZ : (t.attrs[k] == 'i' ? EinsiZ : EnoriZ);
      EXPECT_EQ(ekranS[t.row * 80 + t.column + static_cast<int>(k)], want) << t.name << " cell " << k;
    }
    EXPECT_EQ(ekranX, t.cursorX) << t.name;
    EXPECT_EQ(ekranY, t.cursorY) << t.name;
  }
  // The logical cursor, 0-based, as column and row, after GOTOXY2 (which
  // the loans programs call GOTOXY1).
  const struct {
    int rrcc, column, row;
  } places[] = {{0, 0, 0}, {1005, 5, 10}, {2479, 79, 24}};
  for (const auto& p : places) {
    (p.rrcc % 2 ? loans::GOTOXY1 : GOTOXY2)(p.rrcc);
    int column = -1, row = -1;
    EXPECT_EQ(DAJXY(&column, &row), 0);
    EXPECT_EQ(column, p.column) << p.rrcc;
    EXPECT_EQ(row, p.row) << p.rrcc;
  }
}

TEST_F(Screen, ArrowsAndFrames) {
  StrzV(10, 513);
  EXPECT_EQ(ekranZ[10], 16);
  StrzV(10, 257);
  EXPECT_EQ(ekranZ[10], 17);
  StrzV(10, 3 * 1 + 256);
  EXPECT_EQ(shadow(0, 10, 3), "\x11\xCD\xCD");
  StrzV(10, 2 * 256 + 3);
  EXPECT_EQ(shadow(0, 10, 3), "\xCD\xCD\x10");
  StrzV(10, 3);
  EXPECT_EQ(shadow(0, 10, 3), "   ");
  Ramka(2, 5, 5, 9);
  EXPECT_EQ(shadow(2, 5, 5), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(shadow(3, 5, 5), "\xBA   \xBA");
  EXPECT_EQ(shadow(5, 5, 5), "\xC8\xCD\xCD\xCD\xBC");
  // A frame at the screen's edges is clipped, not written outside it.
  EKRpri1(0, "xxxxxxxxxx");
  RamkaZ(0, 79, 0, 24);
  EXPECT_EQ(shadow(0, 0, 2), "\xC9\xCD");
  EXPECT_EQ(ekranZ[24 * 80 + 79], 0xBC);
}

TEST_F(Screen, SavedScreenComesBack) {
  EKRpri2(700, "saved");
  EKRscaTi();
  CLREKR();
  EKRpri1(700, "other");
  EKRdisTi();
  EXPECT_EQ(shadow(7, 0, 5), "saved");
  EXPECT_EQ(console(7, 0, 5), "saved");
  EXPECT_EQ(plat::cell_attr(7, 0), EreviZ);
}

TEST_F(Screen, ScrollingTheWorkArea) {
  EKRpri1(0, "row0");
  EKRpri1(100, "row1");
  EKRpri1(1900, "row19");
  EKRpri1(2000, "title");
  EKRmov(1);
  EXPECT_EQ(shadow(0, 0, 4), "row1");
  EXPECT_EQ(shadow(18, 0, 5), "row19");
  EXPECT_EQ(shadow(19, 0, 5), "row19");  // left behind
  EXPECT_EQ(shadow(20, 0, 5), "title");
  EKRmov(-2);
  EXPECT_EQ(shadow(2, 0, 4), "row1");
  EXPECT_EQ(console(2, 0, 4), "row1");
  EKRpri1(1000, "abcdef");
  EKRpri1(1100, "ghijkl");
  EKRmovO(1, 3, 10, 12, 1);
  EXPECT_EQ(shadow(10, 0, 6), "ahidef");
  EXPECT_EQ(shadow(11, 0, 6), "g  jkl");
}

TEST_F(Screen, CellsCharactersAndBackspace) {
  GOTOXY2(578);
  pric0('a');
  pric0('b');
  pric0('c');
  EXPECT_EQ(shadow(5, 78, 2), "ab");
  EXPECT_EQ(shadow(6, 0, 1), "c");
  EXPECT_EQ(ekranY, 7);
  EXPECT_EQ(ekranX, 2);
  EXPECT_EQ(prib1(3), 2);
  EXPECT_EQ(shadow(6, 0, 1), " ");
  EXPECT_EQ(prib1(0), 0);
  pric1(800, '\t');
  EXPECT_EQ(ekranX, 9);
  pric0('\n');
  EXPECT_EQ(ekranX, 1);
  EXPECT_EQ(ekranY, 10);
  EKRdisT(900, "xyz", 3);
  char back[4] = {};
  EKRscaT(900, back, 3);
  EXPECT_STREQ(back, "xyz");
  EXPECT_EQ(EKRscaCc(901), 'y');
  EXPECT_EQ(EKRscaCc(5000), 0);
}

TEST_F(Screen, ProgramTextsShowInTheMemoryCodePage) {
  // Program texts are Mazovia; with IBM Latin 2 in memory the shadow holds
  // Latin 2 letters.
  EKRpri1(0, MZ("ąż"));
  EXPECT_EQ(ekranZ[0], 165);
  EXPECT_EQ(ekranZ[1], 190);
  pollit = 1;
  EKRpri1(100, MZ("ąż"));
  EXPECT_EQ(shadow(1, 0, 2), "az");
  pollit = 0;
  wsklitM = 0;
  EKRpri1(200, MZ("ąż"));
  EXPECT_EQ(ekranZ[160], 134);
}

TEST_F(Screen, CellsAreConvertedForTheScreenWhenMemoryDiffersFromKeyboard) {
  wsklitM = 0;  // a Mazovia database open, keyboard and screen IBM Latin 2
  EKRdisC(0, 134);
  EXPECT_EQ(ekranZ[0], 134);
  EXPECT_EQ(plat::cell_char(0, 0), 165);
  wsklitM = 1;
  EKRdisC(1, 134);
  EXPECT_EQ(plat::cell_char(0, 1), 134);
  wsklitM = 3;
  wsklitE = 2;
  EKRdisC(2, 185);  // ą in Windows 1250, shown on an ISO 8859-2 screen
  EXPECT_EQ(plat::cell_char(0, 2), 177);
}

}  // namespace

}  // namespace ekran_test
