// The document on the screen: the window over the edit buffer with its
// names, hits and chosen elements, the header rows, the criteria rows and
// the legend of special batch actions, on the headless console.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "platform/console.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/OPRKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/USTKRY.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace display_test {

using doctest::DocTest;
using doctest::element;
using doctest::store;
using doctest::structure;

namespace {

const std::string B = "\xB0";  // the filler of empty criteria cells

// Screen row r as the console shows it, trailing blanks removed.
std::string row(int r) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += static_cast<char>(plat::cell_char(r, c));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The rows from..to-1.
std::vector<std::string> rows(int from, int to) {
  std::vector<std::string> v;
  for (int r = from; r < to; ++r) v.push_back(row(r));
  return v;
}

// Attributes of n cells of a row: '.' normal, 'R' reverse, 'I' intense,
// 'P' 0x1E, 'W' 0x4E, '?' anything else.
std::string attrs(int r, int from, int n) {
  std::string s;
  for (int c = from; c < from + n; ++c) {
    uint8_t a = plat::cell_attr(r, c);
    s += a == EnoriZ ? '.' : a == EreviZ ? 'R' : a == EinsiZ ? 'I' : a == 0x1E ? 'P' : a == 0x4E ? 'W' : '?';
  }
  return s;
}

std::string mz(const char* s) { return s; }

// An expected screen row: texts at their columns, trailing blanks removed.
std::string at(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string s(80, ' ');
  for (const auto& [col, text] : texts) s.replace(static_cast<size_t>(col), text.size(), text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class Display : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    wsklitE = wsklitK = wsklitM = 0;
    EnoriZ = 0x0F;
    EreviZ = 0x71;
    EinsiZ = 0x0A;
    CLREKR();
    BUFpe = 0;
    std::memset(EKRind, 0, sizeof EKRind);
    std::memset(OPIpod, 0, sizeof OPIpod);
    std::memset(KRYT, 0, sizeof KRYT);
    PODpp0 = 0;
    PODppK[0] = EinsiZ;
    PODwie[0] = PODwie[1] = 0;
    NRbazy = 0;
    for (int& z : wskzgo) z = 0;
    ktory = zilu = 0;
    NAZzew[0] = 0;
    nrmas = 0;
    std::memset(MASnaz, 0, sizeof MASnaz);
    nrdok = 0;
    LISPOL = 0;
    NRszu = -1;
    EKRpoc = 0;
    std::memset(BUFOR, ' ', 40 * 80);
    if (BUFOR3) std::memset(BUFOR3, 0, static_cast<size_t>(DLBUF));
  }
  void TearDown() override {
    PTRppB = nullptr;
    wsklitE = wsklitK = wsklitM = 1;
    DocTest::TearDown();
  }

  // Two fields: TYT with a and b, AUT with a (AUT a feeds index 1).
  void katalog() {
    structure({{"TYT", {"a", "b"}}, {"AUT", {"a"}}});
    OPIstr.el[element("AUT", "a")].index = 1;
    store({{element("TYT"), ""},
           {element("TYT", "a"), "Pan Tadeusz"},
           {element("TYT", "b"), "czyli ostatni zajazd"},
           {element("AUT"), ""},
           {element("AUT", "a"), "Mickiewicz"}});
  }
  // Index i of the working index table: the bytes of its name field
  // (trailing filler included), the length of the name and of the key.
  static void setIndex(int i, const std::string& nameField, int nameLen, int keyLen, uint8_t flags = 0) {
    std::memset(&OPIind.e[i], 0, sizeof OPIind.e[i]);
    std::memcpy(OPIind.e[i].name, nameField.data(), nameField.size());
    OPIind.e[i].nameLen = static_cast<uint8_t>(nameLen);
    OPIind.e[i].keyLen = static_cast<int16_t>(keyLen);
    OPIind.e[i].flags = flags;
  }
};

// A 20-row window of the laid-out document: names in the reverse
// attribute, texts in the normal one, the rest of the window cleared.
TEST_F(Display, WindowShowsTheDocumentWithNamesReversed) {
  katalog();
  for (int r = 0; r < 20; ++r) EKRpri1(r * 100, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  BUFpe = 7;
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(DISPdok(0), 0);
  EXPECT_EQ(BUFpe, 0);
  EXPECT_EQ(plat::cursorsize(), 0);
  std::vector<std::string> want(20, "");
  want[0] = "TYT   aPan Tadeusz bczyli ostatni zajazd";
  want[1] = "AUT   aMickiewicz";
  EXPECT_EQ(rows(0, 20), want);
  EXPECT_EQ(attrs(0, 0, 42), "RRRRRRR............R......................");
  EXPECT_EQ(attrs(1, 0, 20), "RRRRRRR.............");
}

// The whole screen of a found document: the window and the header rows.
TEST_F(Display, WholeDocumentScreen) {
  katalog();
  ASSERT_EQ(BUFDPR(0), 0);
  nrdok = 58;
  ktory = 2;
  zilu = 7;
  nrmas = 0;
  std::strcpy(MASnaz[0], "Pełna");
  std::memcpy(OPIdok.h.entryDate, "240305", 6);
  OPIdok.h.superior = 25;
  std::strcpy(NAZzew, "KATALOG");
  DISPdok(1);
  DISPB0();
  std::vector<std::string> want(25, "");
  want[0] = "TYT   aPan Tadeusz bczyli ostatni zajazd";
  want[1] = "AUT   aMickiewicz";
  want[20] = at({{0, "dokument     58   (2/7)"}, {63, "nr nadrz.     25"}});
  want[21] = "maska nr  0: Pełna";
  want[23] = at({{61, "wprow.: 2024.03.05"}});
  want[24] = at({{57, "baza: KATALOG"}});
  EXPECT_EQ(rows(0, 25), want);
}

// An empty layout: the stored document has elements the mask hides, or
// the stored document is empty too.
TEST_F(Display, EmptyLayoutMessages) {
  const std::string notInMask = MZ("DOKUMENT NIE ZAWIERA WYBRANYCH W MASCE PÓL");
  struct Case {
    bool storedEmpty;
    int flag;
    int row, col;
    std::string text;
  } cases[] = {
      {false, 1, 4, 20, notInMask},
      {false, 0, 4, 20, notInMask},
      {true, 1, 4, 33, " DOKUMENT PUSTY"},
      {true, 0, 4, 20, notInMask},
  };
  for (const Case& c : cases) {
    CLREKR();
    katalog();
    if (c.storedEmpty) store({});
    for (int e = 0; e < OPInaz.count; ++e) OPInaz.el[e].flags = kMaskHidden;
    ASSERT_EQ(BUFDPR(0), 0);
    ASSERT_EQ(OPIdok.h.count, 0);
    DISPdok(c.flag);
    std::vector<std::string> want(20, "");
    want[c.row] = std::string(static_cast<size_t>(c.col), ' ') + c.text;
    EXPECT_EQ(rows(0, 20), want) << c.storedEmpty << c.flag;
  }
}

// A layout of 10 lines shown from line 0 clears window rows 10 to 19; a
// window beside a list (offset and width) touches only its own columns.
TEST_F(Display, ShortLayoutClearsTheRestOfTheWindow) {
  const std::string x80(79, 'x');
  for (int n = 0; n < 10; ++n) {
    std::string t = "wiersz " + std::to_string(n);
    std::memcpy(BUFOR + n * 80, t.data(), t.size());
  }
  BUFmy = 800;
  OPIdok.h.count = 0;

  for (int r = 0; r < 20; ++r) EKRpri1(r * 100, x80.c_str());
  DISPBpe();
  std::vector<std::string> want(20, "");
  for (int n = 0; n < 10; ++n) want[n] = "wiersz " + std::to_string(n);
  EXPECT_EQ(rows(0, 20), want);

  for (int r = 0; r < 20; ++r) EKRpri1(r * 100, x80.c_str());
  EKRind[0] = 20;
  EKRdlw = 40;
  DISPBpe();
  for (int n = 0; n < 20; ++n) {
    std::string mid = n < 10 ? "wiersz " + std::to_string(n) : "";
    want[n] = std::string(20, 'x') + mid + std::string(40 - mid.size(), ' ') + std::string(19, 'x');
  }
  EXPECT_EQ(rows(0, 20), want);
}

// A window offset with a full line width is cut at the screen's edge
// instead of running into the next row.
TEST_F(Display, WindowIsCutAtTheScreenEdge) {
  std::string t(80, 'a');
  t[79] = 'z';
  std::memcpy(BUFOR, t.data(), 80);
  BUFmy = 80;
  OPIdok.h.count = 0;
  EKRind[0] = 50;
  EKRdlw = 80;
  DISPBpe();
  EXPECT_EQ(row(0), std::string(50, ' ') + std::string(30, 'a'));
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(20), "");
}

// Scrolled windows: BUFpe picks the first line; DISPB1 redraws a line
// inside the window on its row, ignores lines outside it and clears the row
// of a line past the used part.
TEST_F(Display, ScrolledWindowAndOneLineRedrawn) {
  for (int n = 0; n < 30; ++n) {
    std::string t = "L" + std::to_string(n);
    std::memcpy(BUFOR + n * 80, t.data(), t.size());
  }
  BUFmy = 30 * 80;
  OPIdok.h.count = 0;
  BUFpe = 5;
  DISPBpe();
  EXPECT_EQ(row(0), "L5");
  EXPECT_EQ(row(19), "L24");
  BUFOR[10 * 80 + 1] = 'X';
  BUFOR[12 * 80 + 1] = 'Y';
  BUFOR[30 * 80] = 'Q';  // beyond BUFmy
  const std::vector<std::string> before = rows(0, 25);
  EXPECT_EQ(DISPB1(4), 0);
  EXPECT_EQ(DISPB1(25), 0);
  EXPECT_EQ(rows(0, 25), before);
  EXPECT_EQ(DISPB1(12), 0);
  EXPECT_EQ(row(5), "L10");  // only the line asked for is redrawn
  EXPECT_EQ(row(7), "LY2");
  BUFpe = 15;
  DISPB1(29);
  DISPB1(30);
  EXPECT_EQ(row(14), "L29");
  EXPECT_EQ(row(15), "");
}

// DISPBn: from a line inside the window every line to the window's bottom
// is redrawn; a line outside the window redraws nothing.
TEST_F(Display, WindowRedrawnFromALineToItsBottom) {
  struct Case {
    int pe, line;
    std::vector<std::pair<int, std::string>> rows;  // screen row, what it shows
  } cases[] = {
      {5, 4, {{5, "L10"}, {6, "L11"}, {7, "L12"}}},    // above the window: nothing
      {5, 25, {{5, "L10"}, {7, "L12"}, {19, "L24"}}},  // below it: nothing
      {5, 12, {{5, "L10"}, {6, "L11"}, {7, "LY2"}, {8, "LZ3"}, {19, "LW4"}}},
      {5, 5, {{0, "L5"}, {5, "LX0"}, {19, "LW4"}}},     // the first line: the whole window
      {5, 24, {{7, "L12"}, {19, "LW4"}}},               // the last line alone
      {15, 29, {{14, "L29"}, {15, ""}, {19, ""}}},      // past the used part: cleared
  };
  for (const Case& c : cases) {
    for (int n = 0; n < 31; ++n) std::memset(BUFOR + n * 80, ' ', 80);
    for (int n = 0; n < 30; ++n) {
      std::string t = "L" + std::to_string(n);
      std::memcpy(BUFOR + n * 80, t.data(), t.size());
    }
    BUFmy = 30 * 80;
    OPIdok.h.count = 0;
    BUFpe = c.pe;
    DISPBpe();
    BUFOR[10 * 80 + 1] = 'X';
    BUFOR[12 * 80 + 1] = 'Y';
    BUFOR[13 * 80 + 1] = 'Z';
    BUFOR[24 * 80 + 1] = 'W';
    BUFOR[30 * 80] = 'Q';  // beyond BUFmy
    if (c.pe == 15) {
      for (int r = 0; r < 20; ++r) EKRpri1(r * 100, "old");
    }
    EXPECT_EQ(DISPBn(c.line), 0);
    for (const auto& [r, shown] : c.rows) EXPECT_EQ(row(r), shown) << c.pe << " " << c.line << " row " << r;
  }
}

// Which names are coloured under the display flags of the mask.
TEST_F(Display, NamesColouredByTheMaskFlags) {
  struct Case {
    unsigned flags;
    std::string line0, attr0;
  } cases[] = {
      {0x0000, "TYT   aPan Tadeusz bczyli ostatni zajazd", "RRRRRRR............R...................."},
      {0x0100, "aPan Tadeusz bczyli ostatni zajazd", "R............R.........................."},
      {0x0101, "aPan Tadeusz, czyli ostatni zajazd", "........................................"},
      {0x0002, "TYT    Pan Tadeusz bczyli ostatni zajazd", "RRRRRR.............R...................."},
      {0x0004, "TYT   a Pan Tadeusz b czyli ostatni zajazd", "RRRRRR.................................."},
      {0x0102, "Pan Tadeusz bczyli ostatni zajazd", "........................................"},
  };
  for (const Case& c : cases) {
    CLREKR();
    katalog();
    wsknaz = static_cast<uint16_t>(c.flags);
    ASSERT_EQ(BUFDPR(0), 0);
    DISPdok(0);
    EXPECT_EQ(row(0), c.line0) << std::hex << c.flags;
    EXPECT_EQ(attrs(0, 0, 40), c.attr0) << std::hex << c.flags;
  }
}

// DISPmas colours every name of a layout with names in full as with
// display flags 0, and keeps the flags.
TEST_F(Display, MaskViewColoursAllNames) {
  katalog();
  ASSERT_EQ(BUFDPR(0), 0);
  wsknaz = 0x0101;
  DISPdok(0);
  EXPECT_EQ(attrs(0, 0, 22), "......................");
  EXPECT_EQ(DISPmas(), 0);
  EXPECT_EQ(wsknaz, 0x0101);
  EXPECT_EQ(attrs(0, 0, 22), "RRRRRRR............R..");
  EXPECT_EQ(attrs(1, 0, 10), "RRRRRRR...");
}

// List option W=n:m paints n cells of the first two entries in attribute
// m, even where the mask hides the name.
TEST_F(Display, OptionWPaintsTheFirstTwoEntries) {
  katalog();
  PODwie[0] = 5;
  PODwie[1] = 0x4E;
  ASSERT_EQ(BUFDPR(0), 0);
  DISPdok(0);
  EXPECT_EQ(attrs(0, 0, 22), "WWWWW.WWWWW........R..");
  EXPECT_EQ(row(0), "TYT   aPan Tadeusz bczyli ostatni zajazd");
  CLREKR();
  wsknaz = 0x0100;
  ASSERT_EQ(BUFDPR(0), 0);
  DISPdok(0);
  EXPECT_EQ(row(0), "aPan Tadeusz bczyli ostatni zajazd");
  EXPECT_EQ(attrs(0, 0, 16), "WWWWW........R..");
}

// Highlight spans of the search: intense over the texts, names coloured
// over them; a document of a mapped database shows neither.
TEST_F(Display, HighlightSpans) {
  katalog();
  ASSERT_EQ(BUFDPR(0), 0);
  const uint8_t spans[] = {3, 0, 11, 19, 1, 5, 10, 40, 0, 5};
  std::memcpy(OPIpod, spans, sizeof spans);
  DISPdok(0);
  EXPECT_EQ(attrs(0, 0, 24), "RRRRRRR....IIIIIIIIR....");
  EXPECT_EQ(attrs(1, 0, 12), "RRRRRRRIII..");
  NRbazy = 2;
  wskzgo[2] = 1;
  DISPdok(0);
  EXPECT_EQ(attrs(0, 0, 24), "........................");
  EXPECT_EQ(attrs(1, 0, 12), "............");
  EXPECT_EQ(row(0), "TYT   aPan Tadeusz bczyli ostatni zajazd");
}

// List option P=: the texts of a chosen field's subfields, or of a chosen
// subfield, in the attribute of PP=; only with display flags, no window
// offset, full width and the text starts of the layout.
TEST_F(Display, ChosenElementsHighlighted) {
  std::vector<uint16_t> starts(20000);
  struct Case {
    std::vector<std::string> chosen;  // "F" or "F/s"
    unsigned flags;
    int dlw;
    bool table;
    std::string attr0, attr1;
  } cases[] = {
      {{"AUT"}, 0x0040, 80, true, "RRRRRRR............R....................", "RRRRRRRPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP"},
      {{"TYT/b"}, 0x0040, 80, true, "RRRRRRR............RPPPPPPPPPPPPPPPPPPPP", "RRRRRRR................................."},
      {{"TYT/a", "AUT/a"}, 0x0040, 80, true, "RRRRRRRPPPPPPPPPPPPR....................", "RRRRRRRPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP"},
      {{"AUT"}, 0x0000, 80, true, "RRRRRRR............R....................", "RRRRRRR................................."},
      {{"AUT"}, 0x0040, 79, true, "RRRRRRR............R....................", "RRRRRRR................................."},
      {{"AUT"}, 0x0040, 80, false, "RRRRRRR............R....................", "RRRRRRR................................."},
  };
  for (const Case& c : cases) {
    CLREKR();
    katalog();
    wsknaz = static_cast<uint16_t>(c.flags);
    EKRdlw = c.dlw;
    PTRppB = c.table ? starts.data() : nullptr;
    PODpp0 = 0;
    for (const std::string& s : c.chosen) {
      size_t slash = s.find('/');
      PODpp[PODpp0++] = slash == std::string::npos ? element(s) : element(s.substr(0, slash), s.substr(slash + 1));
    }
    PODppK[0] = 0x331E;
    ASSERT_EQ(BUFDPR(0), 0);
    DISPdok(0);
    EXPECT_EQ(attrs(0, 0, 40), c.attr0) << c.chosen[0] << " " << c.flags << " " << c.dlw;
    EXPECT_EQ(attrs(1, 0, 40), c.attr1) << c.chosen[0] << " " << c.flags << " " << c.dlw;
    EXPECT_EQ(EinsiZ, 0x0A);
    EKRdlw = 80;
  }
}

// A character that came from a text escape (display code set) is shown in
// the keyboard code page; the others are converted from the database's.
TEST_F(Display, DisplayCodesShowTheKeyboardCodePage) {
  wsklitM = 0;  // a Mazovia database, keyboard and screen IBM Latin 2
  wsklitK = 1;
  wsklitE = 1;
  ASSERT_NE(BUFOR3, nullptr);
  BUFOR[0] = 134;   // ą in Mazovia
  BUFOR[1] = 0xA5;  // ą in IBM Latin 2, from an escape
  BUFOR[2] = 0xFD;
  BUFOR3[1] = 1;
  BUFmy = 80;
  OPIdok.h.count = 0;
  DISPBpe();
  EXPECT_EQ(plat::cell_char(0, 0), 0xA5);
  EXPECT_EQ(plat::cell_char(0, 1), 0xA5);
  EXPECT_EQ(plat::cell_char(0, 2), ' ');
  EXPECT_EQ(ekranZ[0], 134);
  EXPECT_EQ(ekranZ[1], 0xA5);
  EXPECT_EQ(wsklitM, 0);
  // Highlighting the cell keeps its character.
  const uint8_t span[] = {1, 0, 0, 2};
  std::memcpy(OPIpod, span, sizeof span);
  DISPBpe();
  EXPECT_EQ(plat::cell_char(0, 0), 0xA5);
  EXPECT_EQ(plat::cell_char(0, 1), 0xA5);
  EXPECT_EQ(attrs(0, 0, 3), "II.");
}

// The header rows: number, list mark, place among the hits, mask line,
// dates, hierarchy link, subordinates and the database label.
TEST_F(Display, HeaderRows) {
  katalog();
  ASSERT_EQ(BUFDPR(0), 0);
  // The program's list is set aside for this one, not freed.
  qeltest::SavedGlobals keptList(LISTA);
  int32_t list[3] = {7, 123, 9};
  LISTA = list;
  LISPOL = 3;
  nrdok = 123;
  ktory = 3;
  zilu = 10;
  nrmas = 2;
  std::strcpy(MASnaz[2], MZ("Katalog główny"));
  std::memcpy(OPIdok.h.entryDate, "981231", 6);
  std::memcpy(OPIdok.h.modDate, "050102", 6);
  OPIdok.h.superior = 4711;
  OPIdok.h.subordinates = 12;
  std::strcpy(NAZzew, "Biblioteka^A");
  CLREKR();
  EXPECT_EQ(DISPB0(), 0);
  const std::string mask = mz(MZ("maska nr  2: Katalog główny"));
  EXPECT_EQ(rows(20, 25), (std::vector<std::string>{
                              at({{0, "dokument    123 * (3/10)"}, {63, "nr nadrz.   4711"}}),
                              at({{0, mask}, {63, "l. podrz.     12"}}),
                              "",
                              at({{37, "wprow.: 1998.12.31"}, {56, "(ost. mod.: 2005.01.02)"}}),
                              at({{57, "baza: Biblioteka A"}}),
                          }));

  // Not in the list, hits not counted, entry date only, link to another
  // database, no subordinates, no label.
  LISPOL = 0;
  zilu = 0;
  std::memset(OPIdok.h.modDate, ' ', 6);
  OPIdok.h.superior = -25;
  OPIdok.h.subordinates = 0;
  NAZzew[0] = 0;
  CLREKR();
  DISPB0();
  EXPECT_EQ(rows(20, 25), (std::vector<std::string>{
                              at({{0, "dokument    123   (3/?)"}, {54, "dok. z innej bazy:     25"}}),
                              mask,
                              "",
                              at({{61, "wprow.: 1998.12.31"}}),
                              "",
                          }));

  // No place among the hits; row 23 is cleared first; a hit count that was
  // stopped shows "?".
  ktory = 0;
  OPIdok.h.superior = 0;
  std::memcpy(OPIdok.h.entryDate, "050102", 6);
  CLREKR();
  EKRpri1(2300, "stary tekst");
  DISPB0();
  EXPECT_EQ(row(20), "dokument    123");
  EXPECT_EQ(row(23), at({{61, "wprow.: 2005.01.02"}}));
  ktory = 1;
  zilu = -4;
  DISPB0();
  EXPECT_EQ(row(20), "dokument    123   (1/?)");
}

// Dates YYMMDD from a column of row 23 as CCYY.MM.DD.
TEST_F(Display, Dates) {
  struct Case {
    const char* date;
    std::string shown;
  } cases[] = {
      {"981231", "1998.12.31"},
      {"050102", "2005.01.02"},
      {"891231", "2089.12.31"},
      {"900101", "1990.01.01"},
  };
  for (const Case& c : cases) {
    CLREKRi(23);
    EXPECT_EQ(DISdat(10, c.date), 0);
    EXPECT_EQ(row(23), std::string(10, ' ') + c.shown) << c.date;
  }
}

// The 12-character names of elements and indexes.
TEST_F(Display, ElementAndIndexNames) {
  katalog();
  OPIind.count = 3;
  setIndex(1, "autor", 5, 30);
  setIndex(2, "tytul\xFC\xFC\xFC\xFC\xFC\xFC\xFC", 5, 72, kIdxComposite);
  OPIindI.count = 2;
  OPIindI.index[0] = 1;
  OPIindI.slot[0] = 0;
  OPIindI.index[1] = 2;
  OPIindI.slot[1] = 3;

  EXPECT_EQ(DISPnap(80, element("AUT", "a"), EinsiZ), 0);
  EXPECT_EQ(DISPnap(94, ~2, EreviZ), 0);
  EXPECT_EQ(row(1), "a" + std::string(13, ' ') + "tytul");
  EXPECT_EQ(attrs(1, 0, 28), "IIIIIIIIIIII..RRRRRRRRRRRR..");

  EKRpri1(300, "????????????????????????????????????????????????????????????");
  DISnazI(0, 240, 0);
  DISnazI(1, 260, 1);
  DISnazI(0, 280, 1);
  DISnazI(1, 300, 2);
  DISnazI(0, 320, 2);
  EXPECT_EQ(row(3), "autor       ????????2tytul       ????????autor       ???????*tytul");
  EXPECT_EQ(row(4), " autor");
  EXPECT_EQ(attrs(3, 0, 14), "RRRRRRRRRRRR..");
  EXPECT_EQ(attrs(3, 20, 14), ".RRRRRRRRRRRR.");
  EXPECT_EQ(attrs(3, 60, 14), ".RRRRRRRRRRRR.");
  EXPECT_EQ(DISnazI(5, 400, 0), 0);
  EXPECT_EQ(row(5), "");
}

// The criteria rows: names or labels, operators (blanks as byte 176),
// values padded with byte 176, and the question line.
TEST_F(Display, CriteriaRows) {
  katalog();
  OPIind.count = 2;
  setIndex(1, "autor", 5, 30);
  OPIindI.count = 1;
  OPIindI.index[0] = 1;
  OPIindI.slot[0] = 0;
  auto put = [](int r, int e, int kind, char op, char op2, const std::string& value, bool coded) {
    KRYelU(r, e);
    KRYTrow(r)[2] = static_cast<uint8_t>(kind);
    KRYTrow(r)[3] = 2;
    KRYTrow(r)[4] = static_cast<uint8_t>(op);
    KRYTrow(r)[5] = static_cast<uint8_t>(op2);
    for (size_t k = 0; k < value.size(); ++k)
      KRYval(r)[k] = static_cast<uint8_t>(coded ? KODz(static_cast<unsigned char>(value[k]), 0) : value[k]);
  };
  put(0, 0, 0, '=', ' ', "MICK", true);
  put(1, element("TYT"), 1, ' ', ' ', "", true);
  put(2, element("AUT", "a"), 1, '>', ' ', "M", true);
  put(3, element("TYT", "b"), 1, '<', '=', "ZA", true);
  put(4, 10002, 2, '@', ' ', "9912??", false);
  put(5, 8192, 1, '-', ' ', "XYZ", false);
  put(6, 10004, 2, '#', ' ', "100", false);
  put(7, 10005, 2, '^', ' ', "", false);
  KRYTileU(8);
  NRszu = 5;
  std::memset(OPIpyt, 0, sizeof OPIpyt);
  std::memcpy(OPIpyt + kOPIpytName, "Autor i tytul                           ", 40);
  EKRpri1(400, "stary wiersz");
  EXPECT_EQ(DISPkry(), 0);
  const std::string b12(12, ' ');
  std::vector<std::string> want = {
      "autor" + std::string(23, ' ') + "=  MICK" + std::string(26, '\xB0'),
      "TYT" + std::string(11, ' ') + "************  " + B + B + " " + std::string(40, '\xB0'),
      "AUT" + std::string(11, ' ') + "a" + std::string(13, ' ') + ">" + B + " M" + std::string(39, '\xB0'),
      "TYT" + std::string(11, ' ') + "b" + std::string(13, ' ') + "<= ZA" + std::string(38, '\xB0'),
      "data wprowadzenia" + std::string(11, ' ') + "@  9912??",
      "dowolne podpole" + std::string(13, ' ') + "-",
      mz(MZ("nr dokumentu nadrzędnego")) + "    #  100" + std::string(5, '\xB0'),
      mz(MZ("liczba dok. podrzędnych")) + "     ^  " + std::string(4, '\xB0'),
  };
  EXPECT_EQ(rows(4, 12), want);
  EXPECT_EQ(attrs(4, 0, 30), "RRRRRRRRRRRR..................");
  EXPECT_EQ(attrs(5, 0, 30), "RRRRRRRRRRRR..................");
  EXPECT_EQ(attrs(6, 0, 30), "RRRRRRRRRRRR..RRRRRRRRRRRR....");
  EXPECT_EQ(attrs(7, 0, 30), "RRRRRRRRRRRR..................");
  EXPECT_EQ(row(21), "pytanie nr  5: Autor i tytul");

  struct Q {
    int nr;
    std::string text;
  } questions[] = {
      {0, "Wg poprzedniego kryterium"},
      {33, mz(MZ("Wg indeksów"))},
      {34, mz(MZ("Pytanie własne"))},
      {35, "Pytanie wczytane"},
  };
  for (const Q& q : questions) {
    CLREKRi(21);
    NRszu = q.nr;
    DISPkry();
    EXPECT_EQ(row(21), q.text);
  }

  // An index row from the column offset of the view.
  EKRpoc = 2;
  DISPkry1(0);
  EXPECT_EQ(row(4), "  autor" + std::string(21, ' ') + "=  MICK" + std::string(26, '\xB0'));
  EXPECT_EQ(DISPkry3(0), 30);
  EXPECT_EQ(DISPkry3(4), 6);
  EXPECT_EQ(DISPkry3(6), 8);
  EXPECT_EQ(DISPkry3(5), 40);
}

// The legend of special batch actions, two letters of each item intense.
TEST_F(Display, SpecialActionsLegend) {
  EXPECT_EQ(DispSpec(817), 0);
  std::vector<std::string> want = {
      std::string(17, ' ') + mz(MZ("us: usuń dokumenty")),
      std::string(17, ' ') + "mo: modyfikuj dokumenty (mt - testuj dokumenty)",
      std::string(17, ' ') + mz(MZ("rz: przenieś treść pola, podpola itp")),
      std::string(17, ' ') + "is: dopisz podpole lub pole",
      std::string(17, ' ') + mz(MZ("nu, nx, nr: numeruj (patrz help dla działań specjalnych)")),
      std::string(17, ' ') + mz(MZ("na: różne (ustal nadrzędny, ...)")),
      "",
  };
  EXPECT_EQ(rows(8, 15), want);
  EXPECT_EQ(attrs(8, 17, 4), "II..");
  EXPECT_EQ(attrs(9, 17, 29), "II.......................II..");
  EXPECT_EQ(attrs(12, 17, 12), "II..II..II..");
}

}  // namespace

}  // namespace display_test
