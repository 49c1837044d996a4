// The criteria editor's rules in-process: typing on the operator and value
// cells by the row's kind, taking the screen into the table, the own
// question, the question choice, and the AND/OR switch and criteria block
// of the help pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "document/BUFOR.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "retfix.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/OPRKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/USTKRY.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"
#include "tests/support/fixture.h"
#include "tests/support/globals.h"
#include "tests/support/inproc.h"

namespace editor_test {

using namespace rettest;

namespace {

constexpr char kFill = '\xB0';  // an empty cell

// Columns [from, from + n) of a screen row, raw bytes.
std::string cells(int row, int from, int n) {
  return std::string(reinterpret_cast<const char*>(ekranZ) + row * 80 + from, static_cast<size_t>(n));
}

std::string filler(int n) { return std::string(static_cast<size_t>(n), kFill); }
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The editor on one row, the keys typed, then F9.
struct Edit {
  explicit Edit(const Row& row, const std::string& typed) {
    big();
    NRszu = 34;
    szulic = 0;
    table({row});
    USTdisp();
    keys(typed + " \\F9");
    result = OPRkry();
  }
  int result;
};

struct TypeCase {
  const char* what;
  Row row;
  const char* keys;
  std::string ops;     // columns 28-29 afterwards
  std::string value;   // the first value cells (from column 31)
  int column;          // the cursor column afterwards
};

class Typing : public ::testing::TestWithParam<TypeCase> {
 protected:
  void TearDown() override { qeltest::drop_script(); }
};

TEST_P(Typing, OperatorAndValueCells) {
  const TypeCase& c = GetParam();
  Edit e(c.row, c.keys);
  EXPECT_EQ(e.result, 67);
  EXPECT_EQ(cells(4, 28, 2), c.ops) << c.what;
  EXPECT_EQ(cells(4, 31, static_cast<int>(c.value.size())), c.value) << c.what;
  EXPECT_EQ(EKRy, c.column) << c.what;
}

const TypeCase kTyping[] = {
    // A codable character on the operator cell starts a value with '='.
    {"letter on a field row", {1, F100, " ", ""}, "K", "= ", "K" + filler(3), 32},
    {"letter on an index row", {0, AU, " ", ""}, "k", "= ", "k" + filler(3), 32},
    {"letter after '-'", {1, F100, "-", ""}, "K", "= ", "K" + filler(3), 32},
    // Operators the kind admits, and those it does not.
    {"'-' on a field row", {1, F100, " ", ""}, "-", "- ", blanks(40), 28},
    {"'-' on an index row", {0, AU, " ", ""}, "-", filler(2), filler(40), 28},
    {"'1' on a field row", {1, A100, " ", ""}, "1", "1 ", blanks(40), 28},
    {"'1' on an index row", {0, AU, " ", ""}, "1", filler(2), filler(40), 28},
    {"'#' on an index row", {0, AU, " ", ""}, "#", filler(2), filler(40), 28},
    {"'@' on the entry date", {2, 10002, " ", ""}, "@", "@ ", filler(6), 31},
    {"'@' on the subordinates", {2, 10005, " ", ""}, "@", filler(2), filler(4), 28},
    {"'+' on the modification date", {2, 10003, " ", ""}, "+", "+ ", blanks(6), 28},
    {"'+' on the document number", {2, 10001, " ", ""}, "+", filler(2), filler(8), 28},
    {"'!' on a system variable", {2, 10001, " ", ""}, "!5", "! ", "5" + filler(7), 32},
    // A blank clears the row's condition.
    {"blank clears", {1, A100, "=", "Ab"}, "\\HOM \\HOM \\SPAC", filler(2), filler(40), 28},
    // '<' and '>' take a second character.
    {"'<=' on an index row", {0, RK, " ", ""}, "<=5", "<=", "5" + filler(7), 32},
    {"'<' then a value", {0, RK, " ", ""}, "<5", "< ", "5" + filler(7), 32},
    // Patterns take any character in the value; '=' values also those
    // their index makes a separator of, as of a blank.
    {"pattern value", {1, A245, " ", ""}, "@*a?", "@ ", "*a?" + filler(2), 34},
    {"'*' divides an '=' value", {1, A100, " ", ""}, "=a*b", "= ", "a*b" + filler(1), 34},
    {"'*' divides an index row's value", {0, AU, " ", ""}, "k*l", "= ", "k*l" + filler(1), 34},
    // Punctuation is a character of the value where the row's index keeps
    // it (tytul), also as the first one typed on the operator cell; where
    // it does not (autor) it divides the value's words, and on the
    // operator cell it begins nothing.  An operator the row admits stays
    // one.
    {"quote begins a value of a punctuation index", {0, TY, " ", ""}, "\"Quo", "= ", "\"Quo" + filler(2), 35},
    {"dash begins a value of a punctuation index", {0, TY, " ", ""}, "-x", "= ", "-x" + filler(2), 33},
    {"quote, dash and stop in its value", {0, TY, " ", ""}, "a\"b-c.", "= ", "a\"b-c." + filler(2), 37},
    {"'>' stays the operator there", {0, TY, " ", ""}, ">\"a", "> ", "\"a" + filler(2), 33},
    {"'1' is still no value there", {0, TY, " ", ""}, "1", filler(2), filler(40), 28},
    {"subfield row of that index", {1, A245, " ", ""}, "vadis\"", "= ", "vadis\"" + filler(2), 37},
    {"'*' a character of its '=' value", {1, A245, " ", ""}, "=a*b", "= ", "a*b" + filler(2), 34},
    {"quote passed over, dash and stop divide in an index without", {0, AU, " ", ""}, "\"a-b.", "= ",
     "a-b." + filler(1), 35},
};

INSTANTIATE_TEST_SUITE_P(Rules, Typing, ::testing::ValuesIn(kTyping));

TEST(Editing, InsertingIntoAFullValueDropsTheLastCell) {
  // An index row of key length 8 (rok), full, and a character inserted at
  // its start.
  Edit e({0, RK, "=", "12345678"}, "9");
  (void)e;
  EXPECT_EQ(cells(4, 31, 8), "91234567");
  qeltest::drop_script();
}

TEST(Editing, DeleteAndBackspaceInTheValue) {
  Edit e({1, A100, "=", "abcd"}, "\\DEL \\END \\COF");
  (void)e;
  EXPECT_EQ(cells(4, 31, 5), "BC" + filler(3));
  qeltest::drop_script();
}

// ------------------------------------------------------------- take-in

TEST(TakeIn, IncompleteRowsAreDroppedWithTheCheck) {
  big();
  NRszu = 34;
  table({{1, A100, " ", ""}, {1, A245, "=", ""}, {1, A300, ">", ""}, {1, A500, "-", ""}, {1, A900, "=", "x"}});
  USTdisp();
  ASSERT_EQ(MOVkry(0), 0);
  EXPECT_EQ(KRYTile(), 5);  // without the check every row stays
  USTdisp();
  ASSERT_EQ(MOVkry(1), 0);
  ASSERT_EQ(KRYTile(), 3);
  EXPECT_EQ(KRYel(0), A300);
  EXPECT_EQ(KRYop(0), '>');
  EXPECT_EQ(KRYel(1), A500);
  EXPECT_EQ(KRYel(2), A900);
  EXPECT_EQ(KRYval(2)[0], KODz('x', 0));
}

// The form left at a checked take-in comes back, the rows the check
// dropped included, while the table is the one searched by: also once the
// search has aligned a value within its key.  A table made otherwise (the
// same row with another value) is left as it is.
TEST(TakeIn, TheFormComesBackWhileTheTableIsTheOneSearched) {
  big();
  NRszu = 34;
  table({{0, AU, " ", ""}, {0, RK, "=", "25"}, {1, A245, " ", ""}});
  USTdisp();
  ASSERT_EQ(MOVkry(1), 0);
  ASSERT_EQ(KRYTile(), 1);
  FORMzap();
  uint8_t typed[kKrytValue];
  std::memcpy(typed, KRYval(0), kKrytValue);
  SZUadj(KRYind(0), 0);
  ASSERT_NE(std::memcmp(typed, KRYval(0), kKrytValue), 0);  // aligned right
  ASSERT_EQ(FORModt(0), 1);
  ASSERT_EQ(KRYTile(), 3);
  EXPECT_EQ(KRYkind(0), 0);
  EXPECT_EQ(KRYel(0), AU);
  EXPECT_EQ(KRYop(0), ' ');
  EXPECT_EQ(KRYel(1), RK);
  EXPECT_EQ(KRYop(1), '=');
  EXPECT_EQ(std::memcmp(KRYval(1), typed, kKrytValue), 0);
  EXPECT_EQ(KRYel(2), A245);
  EXPECT_EQ(KRYTmain(), kKrytNone);
  USTdisp();
  EXPECT_EQ(screen(5).substr(28, 5), "=  25");
  // Another table of the same row: not the one searched.
  table({{0, RK, "=", "26"}});
  EXPECT_EQ(FORModt(0), 0);
  EXPECT_EQ(KRYTile(), 1);
}

// An index row's value is coded as its index codes its keys: a word
// index (hasla) takes the first word typed, a leading blank or quote
// passed over; an index that keeps punctuation (tytul) keeps the quote,
// the dash and the full stop; a subfield row of a word index keeps the
// whole text (the document test compares it with whole texts).  The
// expected keys are written out from the collation codes.
struct CodedCase {
  const char* what;
  Row row;
  const char* keys;
  std::vector<uint8_t> value;
};

void PrintTo(const CodedCase& c, std::ostream* os) { *os << c.what; }

class Coded : public ::testing::TestWithParam<CodedCase> {
 protected:
  void TearDown() override { qeltest::drop_script(); }
};

TEST_P(Coded, AsTheIndexCodesItsKeys) {
  const CodedCase& c = GetParam();
  big();
  NRszu = 34;
  table({c.row});
  USTdisp();
  keys(std::string(c.keys) + " \\F9");
  ASSERT_EQ(OPRkry(), 67);
  ASSERT_EQ(MOVkry(1), 0);
  ASSERT_EQ(KRYTile(), 1) << c.what;
  std::vector<uint8_t> want(kKrytValue, 0);
  std::copy(c.value.begin(), c.value.end(), want.begin());
  EXPECT_EQ(std::vector<uint8_t>(KRYval(0), KRYval(0) + kKrytValue), want) << c.what;
}

// Codes: Q 34, U 42, O 30, V 44, A 2, D 8, I 18, S 38, P 32, N 28, E 10,
// L 24, digits 64.., separator 0, '"' 83, '-' 75, '.' 80.
const CodedCase kCoded[] = {
    {"two words on a word index", {0, HA, " ", ""}, "Quo\\SPAC vadis", {34, 42, 30}},
    {"a quote before the word there", {0, HA, " ", ""}, "=\\SPAC \"vadis\"", {44, 2, 8, 18, 38}},
    {"quotes kept by a punctuation index", {0, TY, " ", ""}, "\"Quo\\SPAC vadis\"",
     {83, 34, 42, 30, 0, 44, 2, 8, 18, 38, 83}},
    {"dash and stop kept there", {0, TY, " ", ""}, "a\\SPAC -\\SPAC d.", {2, 0, 75, 0, 8, 80}},
    {"whole text on a subfield row", {1, X650, " ", ""}, "Quo\\SPAC vadis", {34, 42, 30, 0, 44, 2, 8, 18, 38}},
    // Where the index keeps no punctuation a dash, an apostrophe or a full
    // stop divides words as in the index's keys.
    {"a dash divides on an index without", {0, AU, " ", ""}, "P-201", {32, 0, 66, 64, 65}},
    {"an apostrophe ends a word index's word", {0, HA, " ", ""}, "O'Neill", {30}},
    {"a dash divides a subfield row's text", {1, X650, " ", ""}, "Quo-vadis.", {34, 42, 30, 0, 44, 2, 8, 18, 38}},
};

INSTANTIATE_TEST_SUITE_P(Rows, Coded, ::testing::ValuesIn(kCoded));

TEST(TakeIn, PatternsAndVariablesAreUpperCaseText) {
  big();
  NRszu = 34;
  table({{1, A245, "@", ""}, {2, 10002, "=", ""}});
  USTdisp();
  keys("  a\\SPAC\\SPAC b* \\STD 9912 \\F9");
  ASSERT_EQ(OPRkry(), 67);
  ASSERT_EQ(MOVkry(1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(KRYval(0)), 4), "A B*");
  EXPECT_EQ(KRYval(0)[4], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(KRYval(1)), 4), "9912");
  qeltest::drop_script();
}

// ----------------------------------------------------------- row commands

TEST(Rows, ShiftF5FromASubfieldGoesToTheNextField) {
  // 100a is an indexed subfield; stepping on goes through the indexed
  // subfields of other fields first.
  big();
  NRszu = 34;
  table({{1, A100, "=", "x"}});
  USTdisp();
  keys("\\FS5 \\F9");
  ASSERT_EQ(OPRkry(), 67);
  ASSERT_EQ(KRYTile(), 2);
  EXPECT_EQ(KRYkind(1), 1);
  EXPECT_EQ(KRYel(1), DAJnqq(A100));
  EXPECT_NE(CZYpole(KRYel(1)) ? DAJPPS(KRYel(1)) : KRYel(1), F100);
  EXPECT_EQ(EKRx, 5);
  qeltest::drop_script();
}

TEST(Rows, ShiftF6RepeatsAndFullTableRefuses) {
  big();
  NRszu = 34;
  std::vector<Row> rows;
  for (int i = 0; i < 15; ++i) rows.push_back({1, A100, "=", "x"});
  table(rows);
  USTdisp();
  BLAtek[0] = 0;
  keys("\\FS6 \\ESC \\F9");
  ASSERT_EQ(OPRkry(), 67);
  EXPECT_EQ(qeltest::last_message(), 675);
  qeltest::drop_script();
}

TEST(Rows, F7DoesNothingWhileTheActionIsFixed) {
  big();
  NRszu = 34;
  table({{1, A100, "=", "x"}});
  szulic = 10;
  USTdisp();
  keys("\\F7 \\F7 \\F9");
  ASSERT_EQ(OPRkry(), 67);
  EXPECT_EQ(szulic, 10);
  szulic = 0;
  keys("\\F7 \\F6 \\FS7 \\F9");
  czylicS = 0;
  wsklub = 0;
  ASSERT_EQ(OPRkry(), 67);
  EXPECT_EQ(szulic, 1);
  EXPECT_EQ(wsklub, 1);
  EXPECT_EQ(czylicS, 1);
  szulic = 0;
  qeltest::drop_script();
}

TEST(Rows, KeystrokeBufferIsTyped) {
  big();
  NRszu = 34;
  table({{1, A100, " ", ""}});
  USTdisp();
  std::memcpy(BufRob[11], "\x03Nov", 4);
  keys("\\FA6 b \\F9");
  ASSERT_EQ(OPRkry(), 67);
  EXPECT_EQ(cells(4, 28, 7), "=  Nov" + std::string(1, kFill));
  std::memset(BufRob[11], 0, sizeof BufRob[11]);
  qeltest::drop_script();
}

// ------------------------------------------------------------ own question

TEST(OwnQuestion, RowsByIndexFieldAndVariable) {
  big();
  BLAtek[0] = 0;
  keys("I nieznany\\ENTE \\ESC autor\\ENTE P 245\\ENTE *\\ENTE S W \\ENTE");
  ASSERT_EQ(USTkry5(), 0);
  EXPECT_EQ(qeltest::last_message(), 265);
  ASSERT_EQ(KRYTile(), 3);
  EXPECT_EQ(KRYkind(0), 0);
  EXPECT_EQ(KRYel(0), AU);
  EXPECT_EQ(KRYkind(1), 1);
  EXPECT_EQ(KRYel(1), F245);
  EXPECT_EQ(KRYkind(2), 2);
  EXPECT_EQ(KRYel(2), 10002);
  const uint8_t image[1 + 3 * 5] = {3, AU, 0, 0, ' ', ' ', F245, 0, 1, ' ', ' ', 10002 & 0xFF, 10002 >> 8, 2, ' ', ' '};
  EXPECT_EQ(std::memcmp(OPIpyt, image, sizeof image), 0);
  qeltest::drop_script();
}

// Ctrl+K, G, V, Y and U (bytes 11, 7, 22, 25, 21 of a key script, handed
// on as Alt keys) are no answer at the own question's menu (I, P, S) nor
// at the pick of a system variable: one row, for the keys offered.
class OwnQuestionKeys : public ::testing::TestWithParam<int> {};

TEST_P(OwnQuestionKeys, AreNoAnswer) {
  big();
  const std::string c(1, static_cast<char>(GetParam()));
  keys(c + "S" + c + "W" + c + "\\ENTE");
  ASSERT_EQ(USTkry5(), 0);
  EXPECT_TRUE(qeltest::script_used());
  ASSERT_EQ(KRYTile(), 1);
  EXPECT_EQ(KRYkind(0), 2);
  EXPECT_EQ(KRYel(0), 10002);
  qeltest::drop_script();
}

INSTANTIATE_TEST_SUITE_P(CtrlKeys, OwnQuestionKeys, ::testing::Values(11, 7, 22, 25, 21));

// ---------------------------------------------------------- question choice

StoredQuestion named(int count, const std::vector<QuestionRow>& rows, const char* name) {
  StoredQuestion q{};
  q.header = static_cast<uint8_t>(count);
  for (size_t i = 0; i < rows.size(); ++i) q.rows[i] = rows[i];
  std::memset(q.name, ' ', sizeof q.name);
  std::memcpy(q.name, name, std::strlen(name));
  return q;
}

class Choice : public ::testing::Test {
 protected:
  void SetUp() override {
    big();
    static StoredQuestion q[kQuestions];
    std::memset(q, 0, sizeof q);
    q[4] = named(1, {{A300, 0, 1, '>', ' '}}, "piate");
    q[31] = named(1, {{A900, 0, 1, '=', ' '}}, "ostatnie");
    packQuestions(q, BUFOR);
    ASSERT_EQ(ZAPopip(0, OPIorg.questionRec ? 1 : 0), 0);
    ASSERT_EQ(ZAPopio(0, 1), 0);
    KRYTileU(0);
  }
  void TearDown() override { qeltest::drop_script(); }
};

TEST_F(Choice, ThirtySixIsRefusedThirtyTwoChosen) {
  NRszu = -1;
  BLAtek[0] = 0;
  keys("36\\ENTE \\ESC 32\\ENTE");
  ASSERT_EQ(USTkry1(), 0);
  EXPECT_EQ(qeltest::last_message(), 460);
  EXPECT_EQ(NRszu, 32);
  ASSERT_EQ(KRYTile(), 1);
  EXPECT_EQ(KRYel(0), A900);
  EXPECT_EQ(KRYop(0), '=');
}

TEST_F(Choice, AQuestionThatDoesNotExist) {
  NRszu = -1;
  BLAtek[0] = 0;
  keys("7\\ENTE \\ESC \\ESC");
  EXPECT_EQ(USTkry1(), -1);
  EXPECT_EQ(qeltest::last_message(), 280);
}

TEST_F(Choice, ArrowsWalkTheChoices) {
  // From 35 down: the first stored question (5); up from 5: 35.
  NRszu = 35;
  keys("\\STD \\ENTE");
  ASSERT_EQ(USTkry1(), 0);
  EXPECT_EQ(NRszu, 5);
  EXPECT_EQ(KRYel(0), A300);
  KRYTileU(0);
  NRszu = 5;
  keys("\\STP \\STP \\STG \\STG \\STG \\STD \\ENTE");  // 5 -> 32 -> 33 -> 32 -> 5 -> 35 -> 5
  ASSERT_EQ(USTkry1(), 0);
  EXPECT_EQ(NRszu, 5);
}

TEST_F(Choice, WithoutStoredQuestionsDownFrom35GoesTo33) {
  const int32_t kept = OPIorg.questionRec;
  OPIorg.questionRec = 0;
  NRszu = 35;
  keys("\\STD \\ENTE");
  EXPECT_EQ(USTkry1(), 0);
  EXPECT_EQ(NRszu, 33);
  EXPECT_EQ(KRYkind(0), 0);
  OPIorg.questionRec = kept;
}

// ------------------------------------------------- help block and switch

TEST(HelpBlock, CriteriaAndTheirCombination) {
  big();
  CLREKR();
  NRszu = 34;
  table({{0, AU, "=", "a"}, {1, A900, "+", ""}}, 1);
  EKRpri1(100, "x");
  HLP02();
  EXPECT_EQ(cells(1, 65, 3), "LUB");
  EXPECT_EQ(cells(4, 0, 5), "autor");
  EXPECT_EQ(cells(5, 28, 2), "+ ");
  KRYTileU(0);
  HLP02();
  EXPECT_EQ(cells(1, 0, 80), blanks(80));
}

TEST(AltF7, ShownForSeveralRowsOfSingleKeys) {
  big();
  CLREKR();
  table({{0, AU, "=", "a"}, {0, TY, "=", "b"}}, 1);
  KRYTmainU(0);
  USTalt();
  EXPECT_EQ(cells(23, 61, 19), "Alt + F7:  I   LUB ");
  EXPECT_EQ(ekranS[23 * 80 + 75], EreviZ);
  EXPECT_EQ(ekranS[23 * 80 + 70], EnoriZ);
  CLREKR();
  KRYTmainU(255);  // a range: no switch
  USTalt();
  EXPECT_EQ(cells(23, 61, 19), blanks(19));
}

// The text value of a pattern row or a system variable, from its cells:
// the filler 176 of empty cells is a blank and ends the value where only
// filler follows, letters are upper-cased, leading blanks go and each run
// of blanks keeps one.
TEST(ValueCells, TextValueAsTyped) {
  const uint8_t F = 176;
  struct Case {
    std::vector<uint8_t> cells;
    std::string value;
  } cases[] = {
      {{'a', 'b', 'c', F, F}, "ABC"},
      {{F, F, 'a', ' ', ' ', 'b', F}, "A B"},     // leading filler and blanks go
      {{'a', F, F, 'b'}, "A B"},                   // filler inside: one blank
      {{'a', ' ', F, ' ', 'b', ' ', F, F}, "A B "},  // a typed blank at the end stays
      {{F, F, F}, ""},
      {{}, ""},
      {{'?', '*', 'x', '1'}, "?*X1"},
  };
  for (const Case& c : cases) {
    uint8_t out[64];
    std::memset(out, 0xEE, sizeof out);
    const int n = MOVt1(c.cells.data(), static_cast<int>(c.cells.size()), out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), c.value)
        << std::string(c.cells.begin(), c.cells.end());
    EXPECT_EQ(out[n], 0xEE);  // nothing written past the value
  }
}

// The pick of a special row: each key of TABkryS2 after Enter appends the
// row it names (C any element, then the system variables in order); Enter
// cancels.  Upper or lower case.
TEST(Pick, EachPickKeyAppendsItsRow) {
  ASSERT_STREQ(TABkryS2, "\nCDWMNPBV");
  for (int i = 0; i <= 8; ++i) {
    for (bool lower : {false, true}) {
      big();
      table({{1, A100, "=", "abcd"}});
      std::string key = i == 0 ? std::string("\\ENTE") : std::string(1, TABkryS2[i]);
      if (lower && i > 0) key[0] = static_cast<char>(key[0] - 'A' + 'a');
      SCOPED_TRACE(key);
      keys(key);
      if (i == 0) {
        EXPECT_EQ(USTkry5d(), -1);
        EXPECT_EQ(KRYTile(), 1);
        continue;
      }
      EXPECT_EQ(USTkry5d(), 0);
      ASSERT_EQ(KRYTile(), 2);
      EXPECT_EQ(KRYkind(1), i == 1 ? 1 : 2);
      EXPECT_EQ(KRYel(1), i == 1 ? kAnyElement : 10000 + i - 1);
    }
  }
}


// ------------------------------------------------- rows past their width

// Rows whose values run past their cells: an index row holds as many
// cells as its key is long (20 here), a field or subfield row 40.  What is
// typed past a row's last cell stays with that row, however many others
// run past theirs, and the search takes each row's whole value: an index
// row's cut where the index cuts its keys, a field or subfield row's
// compared whole (up to the 72 bytes of a row's value; a longer one as a
// key cut there), a pattern row's from its cells.  The table: one row, two
// rows of every pair of row kinds in every pair of operators each takes,
// and all rows at once in every combination of their operators, long
// beside short, AND and OR, and a range of two long values; the hits are
// those an evaluation of the documents by the rules gives (the independent
// coder of retfix).
namespace longrows {

const char* const kTA = "Ludzie bezdomni: powieść w dwóch tomach, wydanie trzecie poprawione";
// The same key of 20 codes as kTA (the index cannot tell them apart).
const char* const kTA2 = "Ludzie bezdomni: powieść współczesna";
const char* const kTB = "Lalka, tom pierwszy i drugi razem wydane po raz pierwszy w Warszawie";
const char* const kPA = "Kraków - historia miasta: od czasów najdawniejszych do współczesności";
const char* const kPB = "Kraków - historia sztuki: malarstwo, rzeźba i architektura dawna";
// Longer than the 72 bytes of a row's value; kLA2 the same over them.
const char* const kLA =
    "Zamek kaniowski. Powieść poetycka w trzech częściach, z przypisami wydawcy i słownikiem gwary ukraińskiej";
const char* const kLA2 =
    "Zamek kaniowski. Powieść poetycka w trzech częściach, z przypisami wydawcy oraz mapą okolic Kaniowa";
const char* const kLB = "Pamiętnik z powstania warszawskiego, spisany w latach sześćdziesiątych";
// Past 40 cells and within 72 codes; kMA2 the same over its first 40.
const char* const kMA = "Opowieść o losach rodziny na tle przemian w dwudziestym wieku";
const char* const kMA2 = "Opowieść o losach rodziny na tle przemian w dziewiętnastym wieku";
const char* const kMB = "Zbiór esejów o literaturze polskiej i europejskiej okresu romantyzmu";

// Documents 0-5: 245a, 246a, 500a, 520a ("" none).
const char* const kDocs[6][4] = {
    {kTA, kPA, kLA, kMA},   {kTA, kPB, kLB, kMA},   {kTB, kPA, kLB, kMB},
    {kTB, kPB, kLA, ""},    {kTA2, kPA, kLA2, kMA2},
    {"Krótki tytuł", "Hasło krótkie", "Uwaga", "Streszczenie krótkie"},
};
// Elements of the structure: 245 a, 246 a, 500 a, 520 a.
const int kSub[4] = {1, 3, 5, 7};

// The code points of UTF-8 text.
std::u32string points(const std::string& u) {
  std::u32string out;
  for (size_t i = 0; i < u.size();) {
    const unsigned char c = static_cast<unsigned char>(u[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(u[i + k]) & 0x3F);
    out += cp;
    i += static_cast<size_t>(n);
  }
  return out;
}

// A text's collation codes (the independent coder's), one separator
// between words, cut at `cut` codes (0: not cut) with a separator left at
// the cut dropped.
std::vector<int> codes(const std::string& u, bool punct, size_t cut = 0) {
  std::vector<int> out = rettest::coll(rettest::pl(u), punct);
  if (cut > 0 && out.size() > cut) out.resize(cut);
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

// -1, 0, 1: a text against a field row's value, the value whole when it
// fits the row's 72 bytes, else cut there and standing for every text that
// begins so.
int compareWhole(const std::string& text, const std::string& value) {
  const std::vector<int> all = codes(value, false);
  const bool cut = all.size() > kKrytValue;
  const std::vector<int> v = cut ? codes(value, false, kKrytValue) : all;
  std::vector<int> t = codes(text, false);
  if (cut && t.size() > v.size()) t.resize(v.size());
  if (t == v) return 0;
  return std::lexicographical_compare(t.begin(), t.end(), v.begin(), v.end()) ? -1 : 1;
}

std::u32string upperText(const std::string& u) {
  static const std::u32string polish = U"ąćęłńóśźż", polishUp = U"ĄĆĘŁŃÓŚŹŻ";
  std::u32string out;
  for (char32_t c : points(u)) {
    if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
    const size_t k = polish.find(c);
    out += k == std::u32string::npos ? c : polishUp[k];
  }
  return out;
}

// A pattern row: its cells hold the first 40 characters typed; without a
// star the pattern needs to begin the text.
bool begins(const std::string& text, const std::string& value) {
  const std::u32string t = upperText(text), p = upperText(value).substr(0, 40);
  return t.compare(0, p.size(), p) == 0;
}

struct RowSpec {
  int kind;     // 0 an index row, 1 a subfield row
  int which;    // index T1 / T2 (0, 1) or the subfield (0..3 of kSub)
  std::string op;  // one or two characters
  std::string value;
};

// Whether document d satisfies a row.
bool holds(const RowSpec& r, int d) {
  if (r.kind == 0) {
    const bool punct = r.which == 1;
    const std::vector<int> key = codes(kDocs[d][r.which], punct, 20);
    const std::vector<int> v = codes(r.value, punct, 20);
    const int c = key == v ? 0 : std::lexicographical_compare(key.begin(), key.end(), v.begin(), v.end()) ? -1 : 1;
    const bool eq = r.op.size() > 1 && r.op[1] == '=';
    if (r.op[0] == '>') return c > 0 || (c == 0 && eq);
    if (r.op[0] == '<') return c < 0 || (c == 0 && eq);
    return c == 0;
  }
  const std::string text = kDocs[d][r.which];
  const bool present = !text.empty();
  const char op = r.op[0];
  const bool eq = r.op.size() > 1 && r.op[1] == '=';
  if (op == '!') return !present || compareWhole(text, r.value) != 0;
  if (!present) return false;
  switch (op) {
    case '=': return compareWhole(text, r.value) == 0;
    case '#': return compareWhole(text, r.value) != 0;
    case '<': return compareWhole(text, r.value) < 0 || (eq && compareWhole(text, r.value) == 0);
    case '>': return compareWhole(text, r.value) > 0 || (eq && compareWhole(text, r.value) == 0);
    case '@': return begins(text, r.value);
    case '^': return !begins(text, r.value);
    default: return true;
  }
}

// The keys that type a value: its characters in the keyboard's code page,
// Mazovia, as a key script holds them (a blank by its name).
std::string typed(const std::string& u) {
  std::string k;
  for (const char c : qelfix::mz(u)) k += c == ' ' ? std::string(" \\SPAC ") : std::string(1, c);
  return k;
}

struct Fixture {
  std::vector<int32_t> numbers;
  int indexPos[2] = {-1, -1};  // T1, T2 in the index list
};

const Fixture& fixture() {
  static Fixture f;
  std::string text =
      "index T1 tytul 20\n"
      "index T2 haslo 20 flags 02\n"
      "field 245\nsub a index T1\n"
      "field 246\nsub a index T2\n"
      "field 500\nsub a\n"
      "field 520\nsub a\n";
  for (const auto& d : kDocs) {
    text += "doc\n";
    const char* tags[4] = {"245", "246", "500", "520"};
    for (int k = 0; k < 4; ++k)
      if (*d[k]) text += std::string(tags[k]) + " $a " + d[k] + "\n";
  }
  f.numbers = rettest::fresh("long", text);
  // The texts of the database in its code page (the builder's Mazovia), as
  // a program takes it when it opens the database; the keys typed in it.
  wsklitM = wsklitB[0];
  wsklitK = wsklitB[0];
  for (int p = 0; p < OPIindI.count; ++p) {
    const IndexEntry& x = OPIind.e[OPIindI.index[p]];
    if (x.symbol[0] == 'T' && (x.symbol[1] == '1' || x.symbol[1] == '2')) f.indexPos[x.symbol[1] - '1'] = p;
  }
  return f;
}

// The rows typed into the editor, each on its own line; Enter; the hits.
std::set<int32_t> run(const Fixture& f, const std::vector<RowSpec>& rows, int mode, std::string* why) {
  std::vector<rettest::Row> blank;
  for (const RowSpec& r : rows) blank.push_back({r.kind, r.kind == 0 ? f.indexPos[r.which] : kSub[r.which], " ", ""});
  NRszu = 34;
  szulic = 0;
  rettest::table(blank, mode);
  USTdisp();
  std::string k;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) k += " \\STD ";
    for (char c : rows[i].op) k += std::string(" ") + c + " ";
    k += typed(rows[i].value);
  }
  rettest::keys(k + " \\ENTE");
  const int ended = OPRkry();
  qeltest::drop_script();
  if (ended != 66 || MOVkry(1) != 0) {
    *why = "not taken in";
    return {};
  }
  return rettest::search();
}

std::string describe(const std::vector<RowSpec>& rows, int mode) {
  static const char* const names[2][4] = {{"T1", "T2", "", ""}, {"245a", "246a", "500a", "520a"}};
  std::string t = mode == 1 ? "OR:" : "AND:";
  for (const RowSpec& r : rows)
    t += " " + std::string(names[r.kind][r.which]) + r.op + "[" + std::to_string(points(r.value).size()) + "]";
  return t;
}

void expectHits(const Fixture& f, const std::vector<RowSpec>& rows, int mode) {
  std::set<int32_t> want;
  for (int d = 0; d < 6; ++d) {
    bool all = true, any = false;
    for (const RowSpec& r : rows) {
      const bool h = holds(r, d);
      all = all && h;
      any = any || h;
    }
    if (mode == 1 ? any : all) want.insert(f.numbers[static_cast<size_t>(d)]);
  }
  std::string why;
  const std::set<int32_t> got = run(f, rows, mode, &why);
  EXPECT_EQ(got, want) << describe(rows, mode) << " " << why;
}

// The row kinds: T1 and T2 index rows, 245a a subfield row of T1, 500a
// and 520a subfield rows without an index; each with the operators it
// takes and a value past its cells and one within them.
struct Template {
  int kind, which;
  std::vector<std::string> ops;
  const char* longValue;
  const char* shortValue;
};
const std::vector<Template>& templates() {
  static const std::vector<std::string> all = {"=", "#", "!", "<", "<=", ">", ">=", "@", "^"};
  static const std::vector<Template> t = {
      {0, 0, {"="}, kTA, "Krótki tytuł"},
      {0, 1, {"="}, kPA, "Hasło krótkie"},
      {1, 0, {"=", "#", "!", "@", "^"}, kTA, "Krótki tytuł"},
      {1, 2, all, kLA, "Uwaga"},
      {1, 3, all, kMA, "Streszczenie krótkie"},
  };
  return t;
}

}  // namespace longrows

TEST(RowsPastTheirWidth, TheValuesAreWhatTheyFind) {
  using namespace longrows;
  qeltest::SavedGlobals saved{wsklitM, wsklitK};
  // No value stands at the edge of the row's 72 bytes (where a cut and a
  // whole value are alike).
  for (const char* v : {kTA, kTB, kPA, kLA, kLB, kMA, kMB}) {
    const size_t n = codes(v, false).size();
    ASSERT_TRUE(n < kKrytValue - 1 || n > kKrytValue) << v;
    ASSERT_GT(points(v).size(), 40u) << v;
  }
  ASSERT_GT(codes(kLA, false).size(), static_cast<size_t>(kKrytValue));
  const Fixture& f = fixture();
  ASSERT_EQ(f.numbers.size(), 6u);
  ASSERT_GE(f.indexPos[0], 0);
  ASSERT_GE(f.indexPos[1], 0);
  const std::vector<Template>& t = templates();
  // One row.
  for (const Template& a : t)
    for (const std::string& op : a.ops)
      for (const char* v : {a.longValue, a.shortValue}) expectHits(f, {{a.kind, a.which, op, v}}, 0);
  // Two rows: both past their cells, or one beside a short one.
  for (size_t i = 0; i < t.size(); ++i)
    for (size_t j = i + 1; j < t.size(); ++j)
      for (const std::string& oa : t[i].ops)
        for (const std::string& ob : t[j].ops)
          for (int lengths = 0; lengths < 3; ++lengths)
            for (int mode : {0, 1}) {
              // OR takes index rows with no others (message 445).
              if (mode == 1 && (t[i].kind == 0) != (t[j].kind == 0)) continue;
              const char* va = lengths == 2 ? t[i].shortValue : t[i].longValue;
              const char* vb = lengths == 1 ? t[j].shortValue : t[j].longValue;
              expectHits(f, {{t[i].kind, t[i].which, oa, va}, {t[j].kind, t[j].which, ob, vb}}, mode);
            }
  // All rows past their cells, in every combination of the operators each
  // takes: AND over all five, OR over the three field rows (the index rows
  // with no others).
  size_t combinations = 1;
  for (const Template& a : t) combinations *= a.ops.size();
  for (size_t i = 0; i < combinations; ++i) {
    std::vector<RowSpec> rows;
    size_t rest = i;
    for (const Template& a : t) {
      rows.push_back({a.kind, a.which, a.ops[rest % a.ops.size()], a.longValue});
      rest /= a.ops.size();
    }
    expectHits(f, rows, 0);
    rows.erase(rows.begin(), rows.begin() + 2);
    expectHits(f, rows, 1);
  }
  // A range of two long values on one index, with and without its bounds,
  // alone and beside a long field row.
  for (const auto& [lo, hi] : std::vector<std::pair<std::string, std::string>>{{">", "<"}, {">=", "<"}, {">", "<="}}) {
    std::vector<RowSpec> rows = {{0, 0, lo, kTB}, {0, 0, hi, kTA}};
    expectHits(f, rows, 0);
    rows.push_back({1, 3, "=", kMA});
    expectHits(f, rows, 0);
  }
  rettest::closeAll();
}

}  // namespace

}  // namespace editor_test
