// The document display's rules in-process: highlight spans, the text
// search, scrolling, the function keys that depend on the document and the
// open mode, and the print menu.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DRUK.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "platform/dosfile.h"
#include "retfix.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/SZU.h"
#include "retrieval/WYPDOK.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "tests/support/inproc.h"

namespace oprbuf_test {

using namespace rettest;

namespace {

using Span = std::vector<int>;  // {line, first column, end column}

std::vector<Span> spans() {
  std::vector<Span> out;
  for (int s = 0; s < OPIpod[0]; ++s) out.push_back({OPIpod[1 + 3 * s], OPIpod[2 + 3 * s], OPIpod[3 + 3 * s]});
  return out;
}

// The edit-buffer position of a text in the laid-out document.
int where(const std::string& utf8) {
  const std::string t = pl(utf8);
  const std::string buf(reinterpret_cast<const char*>(BUFOR), static_cast<size_t>(BUFmy));
  const size_t p = buf.find(t);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

// The document laid out under mask 0 and the spans of the table for it.
void layOut(const Doc& d) {
  static uint16_t ptr[20000];
  PTRppB = ptr;
  put(d);
  BUFDPR(0);
}

// ------------------------------------------------------------------ spans

TEST(Spans, FieldEqualityMarksTheSubfieldTextsThatEqual) {
  big();
  layOut(doc({{F245, ""}, {A245, "X"}, {B245, "Y"}, {F245, ""}, {A245, "Z"}, {B245, "X"}}));
  table({{1, F245, "=", "x"}});
  DOKpod();
  // The texts equal to X: the first 245a and the second 245b; not the
  // field's names, not Y or Z.
  std::vector<Span> want;
  const std::string buf(reinterpret_cast<const char*>(BUFOR), static_cast<size_t>(BUFmy));
  for (size_t p = buf.find('X'); p != std::string::npos; p = buf.find('X', p + 1))
    want.push_back({static_cast<int>(p / 80), static_cast<int>(p % 80), static_cast<int>(p % 80) + 1});
  ASSERT_EQ(want.size(), 2u);
  EXPECT_EQ(spans(), want);
}

TEST(Spans, PatternMarksEveryOccurrence) {
  big();
  layOut(doc({{F500, ""}, {A500, "anna, ANNA i Anna"}}));
  table({{1, A500, "@", "anna"}});
  DOKpod();
  const int p = where("anna");
  const int line = p / 80, col = p % 80;
  EXPECT_EQ(spans(), (std::vector<Span>{{line, col, col + 4}, {line, col + 6, col + 10}, {line, col + 13, col + 17}}));
}

TEST(Spans, AWrappedTextGivesOneSpanALine) {
  big();
  std::string text;
  for (int i = 0; i < 25; ++i) text += "słowo" + std::to_string(i) + " ";
  text += "koniec";
  layOut(doc({{F500, ""}, {A500, text}}));
  table({{1, A500, "@", "słowo0*koniec"}});
  DOKpod();
  const int from = where("słowo0");
  const std::string buf(reinterpret_cast<const char*>(BUFOR), static_cast<size_t>(BUFmy));
  const int to = static_cast<int>(buf.find('\xFD', static_cast<size_t>(from)));
  ASSERT_EQ(to / 80 - from / 80, 2) << "the text should take three lines";
  EXPECT_EQ(spans(), (std::vector<Span>{{from / 80, from % 80, 80}, {from / 80 + 1, 0, 80}, {to / 80, 0, to % 80}}));
}

TEST(Spans, FirstWordForTheOtherComparisons) {
  big();
  layOut(doc({{F500, ""}, {A500, "ala ma kota"}}));
  table({{1, A500, ">", "a"}});
  DOKpod();
  const int p = where("ala");
  EXPECT_EQ(spans(), (std::vector<Span>{{p / 80, p % 80, p % 80 + 3}}));
  table({{1, A500, "<", "a"}});  // not satisfied: nothing
  DOKpod();
  EXPECT_TRUE(spans().empty());
}

TEST(Spans, TwentyAtMost) {
  big();
  std::string text;
  for (int i = 0; i < 25; ++i) text += "a ";
  layOut(doc({{F500, ""}, {A500, text}}));
  table({{1, A500, "@", "a"}});
  DOKpod();
  EXPECT_EQ(OPIpod[0], 20);
}

struct SplitCase {
  int from, to;
  std::vector<Span> want;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, OneSpanALine) {
  OPIpod[0] = 0;
  DOKpodD(GetParam().from, GetParam().to);
  EXPECT_EQ(spans(), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    ::testing::Values(SplitCase{85, 90, {{1, 5, 10}}}, SplitCase{75, 245, {{0, 75, 80}, {1, 0, 80}, {2, 0, 80}, {3, 0, 5}}},
                      // A line a byte cannot name is left unmarked rather than
                      // marked on line 44 (300 - 256).
                      SplitCase{300 * 80 + 5, 300 * 80 + 10, {}},
                      SplitCase{255 * 80 + 70, 256 * 80 + 5, {{255, 70, 80}}}));

// ------------------------------------------------------------ text search

class TextSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    big();
    std::memset(BUFOR, ' ', 500 * 80);
    BUFmy = 500 * 80;
    BUFpe = 0;
    OPIdok.h.count = 0;
    OPIpod[0] = 0;
    ROBszu[0] = 3;
    std::memcpy(ROBszu + kROBszuText, "abc", 3);
  }
  void at(int line, int col, const char* text) { std::memcpy(BUFOR + line * 80 + col, text, std::strlen(text)); }
};

TEST_F(TextSearch, F11FindsEachOccurrenceThenEnds) {
  at(2, 5, "xABCx");
  at(3, 0, "abc");
  EXPECT_EQ(DAJtek1(scan::F11, 0), 2 * 80 + 6);
  EXPECT_EQ(DAJtek(scan::F11), 3 * 80);
  BLAtek[0] = 0;
  keys("\\ESC");
  EXPECT_EQ(DAJtek(scan::F11), -1);
  EXPECT_EQ(qeltest::last_message(), 610);
  // From the top again.
  EXPECT_EQ(DAJtek(scan::F11), 2 * 80 + 6);
  qeltest::drop_script();
}

TEST_F(TextSearch, CtrlF11TakesOnlyLineStarts) {
  at(2, 5, "abc");
  at(4, 0, "abc");
  EXPECT_EQ(DAJtek1(scan::CF11, 0), 4 * 80);
}

TEST_F(TextSearch, ShiftF11AsksTheText) {
  at(7, 1, "Kot");
  keys("kot\\ENTE");
  EXPECT_EQ(DAJtek1(scan::SF11, 300), 7 * 80 + 1);
  EXPECT_EQ(ROBszu[0], 3);
  keys("\\ENTE");
  EXPECT_EQ(DAJtek1(scan::AF11, 0), -2);
  qeltest::drop_script();
}

TEST_F(TextSearch, TheNextSearchGoesOnPastLine255) {
  // The position is kept past line 255: the next F11 goes on from there.
  at(300, 5, "abc");
  at(10, 0, "abc");
  at(400, 7, "abc");
  EXPECT_EQ(DAJtek1(scan::F11, 11 * 80), 300 * 80 + 5);
  EXPECT_EQ(BUFpe, 296);  // the window moved there
  EXPECT_EQ(DAJtek(scan::F11), 400 * 80 + 7);
}

TEST_F(TextSearch, BadCharacters) {
  at(1, 2, "\x01");
  EXPECT_EQ(DAJtek2(0), 82);
  BLAtek[0] = 0;
  keys("\\ESC");
  EXPECT_EQ(DAJtek2(83), -1);
  EXPECT_EQ(qeltest::last_message(), 612);
  qeltest::drop_script();
}

// The first character from a position on that texts may not hold: control
// bytes and bytes above 127 other than the Polish letters of the memory code
// page and the marks 0xBA, 0xFC, 0xFD, 0xFE.
TEST_F(TextSearch, FirstCharacterNotAllowed) {
  struct Case {
    const char* bytes;  // put at line 1, column 2
    int from, result;
  } cases[] = {
      {"\x01", 0, 82},
      {"\x01", 82, 82},       // from the character itself
      {"\x01", -5, 82},       // a position before the buffer starts at 0
      {"ab\x1F", 0, 84},
      {"\x7F\xBA\xFC\xFD\xFE\x80", 0, 87},  // 127 and the marks pass
      {"\xB1\xA1\xBF\x09", 0, 85},  // Polish letters (ISO 8859-2 here) pass, a tab not
  };
  for (const Case& c : cases) {
    std::memset(BUFOR, ' ', 4 * 80);
    at(1, 2, c.bytes);
    EXPECT_EQ(DAJtek2(c.from), c.result) << c.from;
  }
  // Nothing from the position on: message 612 and -1.
  std::memset(BUFOR, ' ', 4 * 80);
  at(0, 0, "\x01");
  BLAtek[0] = 0;
  keys("\\ESC");
  EXPECT_EQ(DAJtek2(1), -1);
  EXPECT_EQ(qeltest::last_message(), 612);
  qeltest::drop_script();
}

// -------------------------------------------------------------- scrolling

struct ScrollCase {
  int type, lines, from, key;
  int first;   // BUFpe afterwards
  int passed;  // the key passed on, 0 none
};

class Scroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(Scroll, Window) {
  const ScrollCase& c = GetParam();
  big();
  BUFmy = c.lines * 80;
  BUFpe = c.from;
  EXPECT_EQ(ESCAPES(c.key, c.type), c.passed);
  EXPECT_EQ(BUFpe, c.first);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Scroll,
    ::testing::Values(
        // A document of 50 lines: the window's first line is 0..30.
        ScrollCase{0, 50, 0, scan::Down, 1, 0}, ScrollCase{0, 50, 0, scan::Up, 0, 0},
        ScrollCase{0, 50, 30, scan::Down, 30, 0}, ScrollCase{0, 50, 0, scan::PgDn, 10, 0},
        ScrollCase{0, 50, 25, scan::PgDn, 30, 0}, ScrollCase{0, 50, 5, scan::PgUp, 0, 0},
        ScrollCase{0, 50, 12, scan::CtrlHome, 0, 0}, ScrollCase{0, 50, 3, scan::End, 30, 0},
        ScrollCase{0, 50, 0, scan::Right, 0, 0},
        // The list view: 19 lines a page, F5 past the bottom, F4 for Ctrl+Home.
        ScrollCase{3, 50, 0, scan::PgDn, 19, 0}, ScrollCase{3, 50, 25, scan::PgUp, 6, 0},
        ScrollCase{3, 50, 30, scan::Down, 30, scan::F5}, ScrollCase{3, 50, 30, scan::PgDn, 30, scan::F5},
        ScrollCase{3, 50, 12, scan::CtrlHome, 12, scan::F4}, ScrollCase{3, 50, 12, scan::Home, 0, 0},
        // A text that fits in the window does not scroll; in the list view
        // it stands at its bottom.
        ScrollCase{0, 10, 0, scan::Down, 0, 0}, ScrollCase{3, 10, 0, scan::Down, 0, scan::F5}));

// ------------------------------------------------- keys by document and mode

TEST(FunctionKeys, F2IsRefusedForADocumentOfAnotherDatabaseInModeW) {
  big();
  NRbazy = 0;
  OPIdok1.h.superior = -25;
  OPIdok1.h.subordinates = 0;
  wskop1 = wskop2 = 'w';
  EXPECT_EQ(KLFUNS(scan::F2, 0), 0);
  EXPECT_EQ(KLFUNS(scan::F3, 0), scan::F3);
  EXPECT_EQ(KLFUNS(scan::SF6, 0), 0);
  wskop2 = 'r';
  EXPECT_EQ(KLFUNS(scan::F2, 0), scan::F2);  // the previous mask
  OPIdok1.h.superior = 0;
}

TEST(FunctionKeys, DeletingNeedsWriteAccessWithOption4) {
  big();
  NRbazy = 0;
  wskop1 = 'c';
  wskop2 = 'w';
  wskop3 = 4;
  EXPECT_EQ(KLFUNS(scan::F7, 0), 0);
  wskop3 = 0;
  EXPECT_EQ(KLFUNS(scan::F7, 0), scan::F7);
  NRbazy = 2;  // a document of another slot
  EXPECT_EQ(KLFUNS(scan::F7, 0), 0);
  EXPECT_EQ(KLFUNS(scan::F3, 0), 0);
  wskop2 = 'r';
  EXPECT_EQ(KLFUNS(scan::F3, 0), scan::F3);
  NRbazy = 0;
  wskop1 = wskop2 = 'w';
}

TEST(FunctionKeys, CtrlF2ChangesTheStorageMode) {
  big();
  NRbazy = 0;
  wskop1 = wskop2 = 'w';
  OPIdok1.h.superior = 0;
  EXPECT_EQ(KLFUNS(scan::CF2, 0), scan::F2);
  EXPECT_EQ(wprmod1, 0);
  EXPECT_EQ(KLFUNS(scan::F2, 0), scan::F2);
  EXPECT_EQ(wprmod1, -1);
}

TEST(FunctionKeys, AltF8SetsTheWidthWithinItsLimits) {
  big();
  keys("20\\ENTE 70\\ENTE");
  EXPECT_EQ(KLFUNS(scan::AF8, 0), scan::AF8);
  EXPECT_EQ(EKRdlw, 30);
  EXPECT_EQ(EKRind[0], 50);
  EKRdlw = 80;
  EKRind[0] = 0;
  qeltest::drop_script();
}

// -------------------------------------------------------------- print menu

TEST(PrintMenu, AChoiceNotShownIsRefused) {
  big();
  // The menu's choices alone: the database is read here, not lent to the
  // print-out program (its files are not in the scratch folder).
  qeltest::SavedGlobals saved{wskop2};
  wskop2 = 'r';
  qeltest::ScratchDir dir;
  DRUbatW[0] = 0;
  std::strcpy(DRUbatP, "");
  DRUbatK[0] = 0;
  LISPOL = 0;
  DRUjak[0] = 1;
  NrMARC = 1;
  nrdok = 7;
  // 1 (Word) and 4 (the list) are not offered: refused; 3 prints this
  // document as a card.
  keys("1 4 3 \\ESC");
  ASSERT_EQ(KLFUNSdr(), 0);
  EXPECT_EQ(NrMARC, 0);
  EXPECT_EQ(DRUjak[0], 1);
  std::string list;
  ASSERT_TRUE(plat::read_file("tmp.zaz", list));
  EXPECT_NE(list.find("7"), std::string::npos);
  keys("\\ENTE");
  ASSERT_EQ(KLFUNSdr(), 0);
  qeltest::drop_script();
}

// Ctrl+K, G, V, Y and U (handed on as Alt keys) are no choice of the
// print menu: 3 after them prints this document as a card.
class PrintMenuKeys : public ::testing::TestWithParam<int> {};

TEST_P(PrintMenuKeys, AreNoChoice) {
  big();
  // The menu's choices alone: the database is read here, not lent to the
  // print-out program (its files are not in the scratch folder).
  qeltest::SavedGlobals saved{wskop2};
  wskop2 = 'r';
  qeltest::ScratchDir dir;
  DRUbatW[0] = 0;
  std::strcpy(DRUbatP, "");
  DRUbatK[0] = 0;
  LISPOL = 0;
  DRUjak[0] = 1;
  NrMARC = 1;
  nrdok = 7;
  const std::string c(1, static_cast<char>(GetParam()));
  keys(c + c + "3 \\ESC");
  ASSERT_EQ(KLFUNSdr(), 0);
  EXPECT_EQ(NrMARC, 0);
  EXPECT_EQ(DRUjak[0], 1);
  std::string list;
  ASSERT_TRUE(plat::read_file("tmp.zaz", list));
  EXPECT_NE(list.find("7"), std::string::npos);
  qeltest::drop_script();
}

INSTANTIATE_TEST_SUITE_P(CtrlKeys, PrintMenuKeys, ::testing::Values(11, 7, 22, 25, 21));

}  // namespace

}  // namespace oprbuf_test
