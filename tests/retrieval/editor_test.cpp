// The criteria editor's rules in-process: typing on the operator and value
// cells by the row's kind, taking the screen into the table, the own
// question, the question choice, and the AND/OR switch and criteria block
// of the help pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

}  // namespace

}  // namespace editor_test
