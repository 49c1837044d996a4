// Screen output of the loans programs: texts printed exactly as given,
// numbers, hot-key marking, key-bar items and arrows; the stored-date
// forms; the framed box; the number writers and the progress display; the
// three file names of a database; the work buffers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "console/DOS-EKR.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXROZ.h"
#include "platform/dosfile.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace screen_test {

namespace {

std::string cells(int row, int column, int n) {
  return std::string(reinterpret_cast<const char*>(ekranZ) + row * 80 + column, static_cast<size_t>(n));
}

class LoansScreen : public ::testing::Test {
 protected:
  void SetUp() override { CLREKR(); }
};

TEST_F(LoansScreen, TextsArePrintedAsGiven) {
  EXPECT_EQ(loans::EKRpri1(210, "#?******"), 0);
  EXPECT_EQ(qeltest::screen_row(2), "");
  EXPECT_EQ(loans::EKRpri1(300, "#a $$ 50%"), 9) << "no mark-up";
  EXPECT_EQ(qeltest::screen_row(3), "#a $$ 50%");
  EXPECT_EQ(loans::EKRpri2(2470, "0123456789AB"), 12);
  EXPECT_EQ(cells(24, 70, 10), "0123456789") << "nothing past the screen";
  EXPECT_EQ(ekranS[24 * 80 + 79], EreviZ) << "the last cell is kept in the shadow";
}

TEST_F(LoansScreen, Numbers) {
  struct Case {
    int w;
    int32_t value;
    const char* shown;
    int result;
  } cases[] = {
      {2, 7, " 7", 2}, {2, 123, "123", 4}, {0, 45, "45", 3}, {5, -12, "  -12", 4}, {3, 0, "  0", 2},
  };
  for (const Case& c : cases) {
    CLREKR();
    EXPECT_EQ(loans::prild0(c.w, 2420, c.value), c.result) << c.value;
    EXPECT_EQ(qeltest::screen_row(24), std::string(20, ' ') + c.shown);
  }
  EXPECT_EQ(loans::prild0(2, -1, 5), 0);
  EXPECT_EQ(loans::prid2(2420, 7), 2);
  // prid1 to prid5: widths 0, 2, 3, 4 and 5.
  struct Width {
    int (*print)(int, int32_t);
    int32_t value;
    const char* shown;
    int result;
  } widths[] = {
      {loans::prid1, 42, "42", 3},     {loans::prid2, 42, "42", 3},      {loans::prid3, 42, " 42", 3},
      {loans::prid4, 42, "  42", 3},   {loans::prid5, 42, "   42", 3},   {loans::prid5, 123456, "123456", 7},
      {loans::prid5, -7, "   -7", 3},  {loans::prid5, 0, "    0", 2},
  };
  for (const Width& w : widths) {
    CLREKR();
    EXPECT_EQ(w.print(2420, w.value), w.result) << w.value;
    EXPECT_EQ(qeltest::screen_row(24), std::string(20, ' ') + w.shown) << w.value;
  }
  EXPECT_EQ(loans::prid5(-1, 5), 0);
  loans::pricc(-1, 'x');
  loans::pricc(101, 'y');
  EXPECT_EQ(qeltest::screen_row(1), " y");
}

// The loans menus mark their hot keys through the core's EKRpriN1 to
// EKRpriN6: each offset marks the cell at its absolute value, a negative
// one (the last hot key of a loans menu line) as a positive one.
TEST_F(LoansScreen, HotKeysMarked) {
  struct Case {
    const char* text;
    int k[6];
    int given;
    const char* marks;  // '^' under each intense cell
  } cases[] = {
      {"Dzialania dla Administratora ...", {-14}, 1, "              ^"},
      {"Abcdef", {0, 3}, 2, "^  ^"},
      {"Abcdef", {1, 3}, 2, " ^ ^"},
      {"Abcdef", {1, -4, 2}, 3, " ^^ ^"},
      {"Abcdef", {0, 2, 5}, 3, "^ ^  ^"},
      {"Abcdefghij", {0, 2, 5, 7}, 4, "^ ^  ^ ^"},
      {"Abcdefghij", {1, -3, 5, 7}, 4, " ^ ^ ^ ^"},
      {"Abcdefghij", {-1, 2, 5, 7}, 4, " ^^  ^ ^"},
      {"Abcdefghijkl", {0, 1, 3, 5, 8}, 5, "^^ ^ ^  ^"},
      {"Abcdefghijkl", {0, 1, 3, -5, 8}, 5, "^^ ^ ^  ^"},
      {"Abcdefghijkl", {0, 1, 3, 5, 8, 11}, 6, "^^ ^ ^  ^  ^"},
      {"Abcdefghijkl", {-2, 1, 3, 5, 8, 11}, 6, " ^^^ ^  ^  ^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CLREKR();
    if (c.given == 1) EKRpriN1(1416, c.text, c.k[0]);
    if (c.given == 2) EKRpriN2(1416, c.text, c.k[0], c.k[1]);
    if (c.given == 3) EKRpriN3(1416, c.text, c.k[0], c.k[1], c.k[2]);
    if (c.given == 4) EKRpriN4(1416, c.text, c.k[0], c.k[1], c.k[2], c.k[3]);
    if (c.given == 5) EKRpriN5(1416, c.text, c.k[0], c.k[1], c.k[2], c.k[3], c.k[4]);
    if (c.given == 6) EKRpriN6(1416, c.text, c.k[0], c.k[1], c.k[2], c.k[3], c.k[4], c.k[5]);
    std::string marks;
    for (int i = 0; i < 20; ++i) marks += ekranS[14 * 80 + 16 + i] == EinsiZ ? '^' : ' ';
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    EXPECT_EQ(marks, c.marks);
  }
}

// Cells back in the normal colour: DISPoff (DISPrev0), DISPrev with its
// flag clear; with the flag set the cells become intense.
TEST_F(LoansScreen, CellsMarkedAndUnmarked) {
  struct Case {
    const char* name;
    void (*paint)();
    const char* colours;  // row 3, columns 0-9: r reverse, i intense, n normal
  } cases[] = {
      {"DISPoff", [] { loans::DISPoff(3, 2, 5); }, "rrnnnrrrrr"},
      {"DISPrev clear", [] { loans::DISPrev(0, 3, 2, 5); }, "rrnnnrrrrr"},
      {"DISPrev set", [] { loans::DISPrev(1, 3, 2, 5); }, "rriiirrrrr"},
      {"DISPoff empty range", [] { loans::DISPoff(3, 4, 4); }, "rrrrrrrrrr"},
      {"DISPrev0", [] { loans::DISPrev0(3, 2, 5); }, "rrnnnrrrrr"},
      // DISPpot in the colour of option P=W: intense while it is 0.
      {"DISPpot intense", [] { loans::opcje.PODppsW = 0; loans::DISPpot(3, 1, 4); }, "riiirrrrrr"},
      {"DISPpot in P=W's colour", [] { loans::opcje.PODppsW = 0x4E; loans::DISPpot(3, 6, 9); }, "rrrrrr???r"},
  };
  for (const Case& c : cases) {
    CLREKR();
    loans::DISPon(3, 0, 10);
    c.paint();
    std::string got;
    for (int i = 0; i < 10; ++i) {
      const int a = ekranS[3 * 80 + i];
      got += a == EreviZ ? 'r' : a == EinsiZ ? 'i' : a == EnoriZ ? 'n' : '?';
    }
    EXPECT_EQ(got, c.colours) << c.name;
    for (int i = 0; i < 10; ++i)
      if (c.colours[i] == '?') { EXPECT_EQ(ekranS[3 * 80 + i], 0x4E) << c.name << " " << i; }
  }
  loans::opcje.PODppsW = 0;
}

// The mask name of an element of the focused panel's database, the filler
// as blanks; nothing for an element outside the mask.
TEST_F(LoansScreen, MaskNameOfAnElement) {
  qeltest::SavedGlobals names{loans::OPInazD, loans::EKRllpp};
  for (int d = 0; d < 2; ++d) {
    loans::OPInazD[d].count = 3;
    const char fill = static_cast<char>(0xFC);
    const std::string names3[3] = {d ? std::string("CZ") + fill + "A" : "245", "a",
                                   std::string("TYTU") + fill + "L" + fill + "GLOWN"};
    for (int e = 0; e < 3; ++e) {
      const std::string& n = names3[e];
      loans::OPInazD[d].el[e].nameLen = static_cast<uint8_t>(n.size());
      std::memcpy(loans::OPInazD[d].el[e].name, n.data(), n.size());
    }
  }
  const struct {
    int panel, element;
    const char* name;
  } cases[] = {
      {0, 0, "245"}, {1, 0, "CZ A"}, {0, 1, "a"}, {1, 2, "TYTU L GLOWN"}, {0, 3, ""}, {1, -1, ""},
  };
  for (const auto& c : cases) {
    loans::EKRllpp = c.panel;
    char out[16] = "xxxxxxxxxxxxxxx";
    EXPECT_EQ(loans::MOVtekN(c.element, out), static_cast<int>(std::strlen(c.name))) << c.name;
    EXPECT_STREQ(out, c.name);
  }
}

// The character left of the cursor erased, the cursor on its cell; at the
// start of a row the last cell of the row above.
TEST_F(LoansScreen, CharacterLeftOfTheCursorErased) {
  struct Case {
    int cursor;      // RRCC
    const char* row3;  // row 3 afterwards
    int x, y;        // the cursor afterwards, 1-based column and row
  } cases[] = {
      {305, "abcd f", 5, 4},
      {301, " bcdef", 1, 4},
      {306, "abcde", 6, 4},
      {400, "abcdef", 80, 4},
  };
  for (const Case& c : cases) {
    CLREKR();
    loans::EKRpri1(300, "abcdef");
    GOTOXY2(c.cursor);
    EXPECT_EQ(loans::prib(), 0);
    EXPECT_EQ(qeltest::screen_row(3), c.row3) << c.cursor;
    EXPECT_EQ(ekranX, c.x) << c.cursor;
    EXPECT_EQ(ekranY, c.y) << c.cursor;
  }
}

TEST_F(LoansScreen, KeyBarItemsAndArrows) {
  loans::EKRpri7(7473, " F10", " KONCZ ");
  EXPECT_EQ(cells(21, 74, 4), " F10");
  EXPECT_EQ(ekranS[21 * 80 + 75], EnoriZ);
  EXPECT_EQ(cells(22, 73, 7), " KONCZ ");
  EXPECT_EQ(ekranS[22 * 80 + 73], EreviZ);
  loans::StrzP(1, 54, 4);
  EXPECT_EQ(cells(1, 54, 4), "\xCD\xCD\xCD\x10");
  loans::StrzL(2, 10, 3);
  EXPECT_EQ(cells(2, 10, 3), "\x11\xCD\xCD");
  loans::Strz0(1, 54, 4);
  EXPECT_EQ(qeltest::screen_row(1), "");
}

// The key window of either panel scrolls inside its rectangle: the other
// panel, the header rows and the key bar stay; the rows uncovered clear.
TEST_F(LoansScreen, KeyWindowScrolls) {
  struct Case {
    int left, right;  // the focused panel's columns
    int n;
    // The letter that comes onto the window's first and last row (' ':
    // cleared); rows are lettered A, B, ... from the first text row.
    char first, last;
  } cases[] = {
      {0, 38, 1, 'B', ' '},  {40, 78, 1, 'B', ' '}, {0, 38, -1, ' ', 'P'}, {40, 78, -3, ' ', 'N'},
      {0, 38, 0, 'A', 'Q'},  {0, 38, 17, ' ', ' '}, {40, 78, -40, ' ', ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.n));
    CLREKR();
    loans::EKRind = {c.left, c.right, loans::kPanelTop, loans::kPanelBottom};
    loans::EKRindWY = loans::kPanelRows;
    for (int r = 0; r <= loans::kPanelBottom; ++r) {
      const std::string row(80, static_cast<char>('A' + r - loans::kPanelTop + (r < loans::kPanelTop ? 40 : 0)));
      ASSERT_EQ(loans::EKRpri1(r * 100, row.c_str()), 80);
    }
    EXPECT_EQ(loans::EKRmov1(c.n), 0);
    const int top = loans::kPanelTop, bottom = top + loans::kPanelRows - 1;
    EXPECT_EQ(cells(top, c.left, 39), std::string(39, c.first));
    EXPECT_EQ(cells(bottom, c.left, 39), std::string(39, c.last));
    // The other panel, the rows above and the rows below are untouched.
    const int other = c.left == 0 ? 40 : 0;
    EXPECT_EQ(cells(top, other, 39), std::string(39, 'A'));
    EXPECT_EQ(cells(top - 1, c.left, 39), std::string(39, static_cast<char>('A' - 1 + 40)));
    EXPECT_EQ(cells(bottom + 1, c.left, 39), std::string(39, static_cast<char>('A' + loans::kPanelRows)));
  }
}

TEST_F(LoansScreen, StoredDateForms) {
  const char* const expected[10] = {"05.03.07", "050307",  "2005.03.07", "2005/03/07", "2005-03-07",
                                    "2005.03",  "20050307", "030705",    "2005",       "07.03.2005"};
  for (int form = 0; form < 10; ++form) {
    char out[16] = {};
    const int n = BDATk("050307", out, form);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), expected[form]) << form;
  }
}

TEST_F(LoansScreen, FramedBox) {
  loans::RAMA(10, 6);
  // Reverse rows 7-12, columns 35-44; a height of 6 leaves no inner rows.
  EXPECT_EQ(ekranS[7 * 80 + 35], EreviZ);
  EXPECT_EQ(ekranS[12 * 80 + 44], EreviZ);
  EXPECT_NE(ekranS[13 * 80 + 44], EreviZ);
  EXPECT_NE(ekranS[7 * 80 + 45], EreviZ);
  CLREKR();
  loans::RAMA(46, 10);
  EXPECT_EQ(ekranS[5 * 80 + 17], EreviZ);
  EXPECT_EQ(ekranS[8 * 80 + 20], EnoriZ) << "the inner area";
  EXPECT_EQ(ekranS[8 * 80 + 19], EreviZ) << "a border three cells wide";
  EXPECT_EQ(ekranS[11 * 80 + 59], EnoriZ);
  EXPECT_EQ(ekranS[12 * 80 + 59], EreviZ);
  EXPECT_EQ(ekranS[14 * 80 + 62], EreviZ);
  EXPECT_NE(ekranS[15 * 80 + 62], EreviZ);
  EKRdisTi();
}

TEST_F(LoansScreen, NumberWritersAndProgress) {
  struct Case {
    int32_t value;
    const char* out;
  } cases[] = {{0, "########"}, {7, "#######7"}, {1234, "####1234"}, {123456789, "23456789"}};
  for (const Case& c : cases) {
    char buf[9] = "########";
    loans::ltoa0(c.value, buf, 8);
    EXPECT_STREQ(buf, c.out) << c.value;
    char buf2[9] = "########";
    loans::itoa0(static_cast<uint32_t>(c.value), buf2, 8);
    EXPECT_STREQ(buf2, c.out) << c.value;
  }
  loans::pricp1(500, 456, 1000);
  EXPECT_EQ(qeltest::screen_row(5), "(45,6%)");
  loans::pricp1(600, 1, 3);
  EXPECT_EQ(qeltest::screen_row(6), "(33,3%)");
  loans::pricp1(700, 5, 0);
  EXPECT_EQ(qeltest::screen_row(7), "(0,0%)") << "an empty total divides nothing";
}

TEST(LoansNames, ThreeFileNamesOfADatabase) {
  struct Case {
    const char* path;
    const char* index;
    const char* description;
    const char* baz;
    const char* ind;
    const char* org;
  } cases[] = {
      {"C:\\DANE\\KSIAZKI", "+1\\KAT", "", "C:\\DANE\\KSIAZKI.baz", "D:\\KAT\\KSIAZKI.ind", "C:\\DANE\\KSIAZKI.org"},
      {"C:\\DANE\\KSIAZKI.baz", "", "-1\\", "C:\\DANE\\KSIAZKI.baz", "C:\\DANE\\KSIAZKI.ind", "B:\\KSIAZKI.org"},
      {"..\\kat", "IND", "ORG\\", "..\\kat.baz", "IND\\kat.ind", "ORG\\kat.org"},
      {"D:kat.x", "", "", "D:kat.baz", "D:kat.ind", "D:kat.org"},
      // A Linux path's name follows its last "/".
      {"/srv/bazy/ksiazki", "/srv/idx", "ORG/", "/srv/bazy/ksiazki.baz", "/srv/idx\\ksiazki.ind",
       "ORG/ksiazki.org"},
      // A dot in a folder's name is the folder's; the name's own ends it.
      {"/srv/bazy.2026/ksiazki", "", "", "/srv/bazy.2026/ksiazki.baz", "/srv/bazy.2026/ksiazki.ind",
       "/srv/bazy.2026/ksiazki.org"},
      {"kat.2024\\nowa.v2", "", "", "kat.2024\\nowa.baz", "kat.2024\\nowa.ind", "kat.2024\\nowa.org"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char names[300] = {};
    std::strcpy(names, c.path);
    std::strcpy(names + 100, c.index);
    std::strcpy(names + 200, c.description);
    EXPECT_EQ(loans::USTnazB(names), 0) << "none of them exists";
    EXPECT_STREQ(names, c.baz);
    EXPECT_STREQ(names + 100, c.ind);
    EXPECT_STREQ(names + 200, c.org);
  }
}

// A name no database can have is refused with the catalogue's message,
// never cut into the name of another database in another place.
TEST(LoansNames, NamesNoDatabaseCanHaveAreRefused) {
  qeltest::ScratchDir dir;
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"biblioteka_miejska\\katalogi_glowne\\ksiegozbior", MZ("Nazwa bazy dłuższa niż 45 znaków")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char names[300] = {};
    std::strcpy(names, c.name);
    char before[300];
    std::memcpy(before, names, sizeof names);
    loans::BLAtek[0] = 0;
    EXPECT_EQ(loans::USTnazB(names), -1);
    EXPECT_EQ(std::memcmp(before, names, sizeof names), 0);
    EXPECT_NE(std::string(loans::BLAtek).find(c.message), std::string::npos) << loans::BLAtek;
  }
}

TEST(LoansNames, ExistingFilesAndOverlongNames) {
  qeltest::ScratchDir dir;
  std::ofstream("kat.baz") << "x";
  std::ofstream("kat.org") << "x";
  char names[300] = "kat";
  EXPECT_EQ(loans::USTnazB(names), 1 + 4);
  std::ofstream("kat.ind") << "x";
  std::memset(names, 0, sizeof names);
  std::strcpy(names, "kat");
  EXPECT_EQ(loans::USTnazB(names), 7);
  // A directory that would carry a name past its 100 bytes: refused, the
  // buffer as it was.
  std::memset(names, 0, sizeof names);
  std::strcpy(names, "C:\\DANE\\KSIAZKI");
  std::memset(names + 100, 'D', 95);
  char before[300];
  std::memcpy(before, names, sizeof names);
  EXPECT_EQ(loans::USTnazB(names), -1);
  EXPECT_EQ(std::memcmp(before, names, sizeof names), 0);
}

TEST(LoansNames, ReadIntoTheNameBuffer) {
  qeltest::SavedGlobals saved{loans::PTRB0};
  static char area[1000];
  loans::PTRB0 = area;
  std::memset(area, 'Q', sizeof area);
  qeltest::feed_keys("k a t . x \\ENTE");
  GOTOXY2(1000);
  EXPECT_EQ(loans::CZYTnazB(), 0) << "none of the files exists";
  EXPECT_STREQ(area, "kat.baz");
  EXPECT_STREQ(area + 100, "kat.ind");
  EXPECT_STREQ(area + 200, "kat.org");
  qeltest::feed_keys("\\ENTE");
  EXPECT_EQ(loans::CZYTnazB(), -1);
  qeltest::drop_script();
}

// Sizes the allocation grants: none above the limit.
size_t g_limit = 0;
void* upTo(size_t n) { return n <= g_limit ? std::calloc(1, n) : nullptr; }

// The blocks DajBufory took from the allocation, given back.
void giveBack() {
  for (char* p : {loans::PTRB2, loans::PTRBX[0], loans::PTRBX[1]})
    if (p < loans::BUFORY || p >= loans::BUFORY + loans::kBufory) std::free(p);
}

TEST(LoansBuffers, LargestBlocksOrTheStaticArea) {
  // The buffers of the tests before it come back (DajBufory never frees
  // them): a test after it in the same process finds them as they were,
  // not the static area's smaller ones.
  qeltest::SavedGlobals saved{loans::DajPam, loans::PTRB2, loans::DLBUF1, loans::PTRBX, loans::PTRBY,
                              loans::PTRB0,  loans::PTRB1, loans::DLBUFk, loans::DLBUFc, loans::PTRBS};
  g_limit = 1u << 30;
  loans::DajPam = upTo;
  loans::DajBufory();
  EXPECT_EQ(loans::DLBUF1, 128000);
  EXPECT_EQ(loans::DLBUFk, 128000);
  EXPECT_EQ(loans::DLBUFc, 16000);
  EXPECT_EQ(loans::PTRBY[0], loans::PTRB0 + 128000);
  EXPECT_EQ(loans::PTRBY[1], loans::PTRB1 + 16000);
  giveBack();
  g_limit = 50000;
  loans::DajBufory();
  EXPECT_EQ(loans::DLBUF1, 50000) << "the first size that fits";
  EXPECT_EQ(loans::DLBUFk, 25000);
  EXPECT_EQ(loans::DLBUFc, 16000);
  giveBack();
  g_limit = 10000;
  loans::DajBufory();
  EXPECT_EQ(loans::PTRB2, loans::BUFORY + 32000);
  EXPECT_EQ(loans::DLBUF1, 16000);
  EXPECT_EQ(loans::PTRB0, loans::BUFORY);
  EXPECT_EQ(loans::PTRB1, loans::BUFORY + 16000);
  EXPECT_LE(loans::PTRBY[0] + loans::DLBUFk, loans::PTRB1) << "the halves stay in their 16000 bytes";
  EXPECT_LE(loans::PTRBY[1] + loans::DLBUFc, loans::PTRB2);
  EXPECT_EQ(loans::PTRBS, loans::BUFORY);
}

}  // namespace

}  // namespace screen_test
