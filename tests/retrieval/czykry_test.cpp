// The test of one document against the criteria table: each operator and
// kind on small documents held in memory, with the results the rules give.
#include <gtest/gtest.h>

#include "console/KODUJ.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "retfix.h"
#include "retrieval/CZYKRY.h"

namespace czykry_test {

using namespace rettest;

namespace {

// Two authors (the first with dates), a title with punctuation and a
// subtitle, two subject fields (one without y), a note ending with marks,
// 300a 12a3 and the year 3; entered 991231, never modified, taken from
// document 50 of another database, two subordinates.
Doc first() {
  Doc d = doc({
      {F100, ""}, {A100, "Kowalski, Jan"}, {D100, "1900-1950"},
      {F100, ""}, {A100, "Żółć, Łukasz"},
      {F245, ""}, {A245, "Pan Tadeusz. Księga"}, {B245, "Ćma"},
      {F260, ""}, {C260, "3"},
      {F650, ""}, {X650, "Las"}, {Y650, "Ąb"},
      {F650, ""}, {X650, "Góra"},
      {F500, ""}, {A500, "uwaga ?!"},
      {F300, ""}, {A300, "12a3"},
  });
  d.number = 77;
  d.entryDate = "991231";
  d.superior = -50;
  d.subordinates = 2;
  return d;
}

// A title alone, a 650 with two x, a note with a byte outside the allowed
// set, the year 100; entered 000105, modified 010203, superior 12.
Doc second() {
  Doc d = doc({
      {F245, ""}, {A245, "Ćma"},
      {F260, ""}, {C260, "100"},
      {F650, ""}, {X650, "Las"}, {X650, "Pole"},
      {F500, ""}, {A500, "zła\x80 uwaga !- "},
  });
  d.number = 78;
  d.entryDate = "000105";
  d.modDate = "010203";
  d.superior = 12;
  return d;
}

struct Case {
  const char* what;
  int which;  // 1 first, 2 second
  std::vector<Row> rows;
  int mode;
  int expected;  // 0 satisfied, 1 not
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class DocumentTest : public ::testing::TestWithParam<Case> {};

TEST_P(DocumentTest, Holds) {
  big();
  ILEgwz = 1;
  const Case& c = GetParam();
  put(c.which == 1 ? first() : second());
  table(c.rows, c.mode);
  EXPECT_EQ(CZYkry(), c.expected) << c.what;
}

const Case kCases[] = {
    // Combination of the rows.
    {"AND without rows", 1, {}, 0, 0},
    {"OR without rows", 1, {}, 1, 1},
    {"AND: one row fails", 1, {{1, A100, "=", "Kowalski, Jan"}, {1, A900, "+", ""}}, 0, 1},
    {"OR: one row holds", 1, {{1, A900, "+", ""}, {1, A100, "=", "Kowalski, Jan"}}, 1, 0},
    // Text tests over the relevant occurrences.
    {"= either occurrence", 1, {{1, A100, "=", "Żółć, Łukasz"}}, 0, 0},
    {"= case-free, Polish letters too", 1, {{1, A100, "=", "żÓŁĆ  ŁUKASZ"}}, 0, 0},
    {"= differs", 1, {{1, A100, "=", "Kowalski"}}, 0, 1},
    {"field row = a subfield", 1, {{1, F245, "=", "Ćma"}}, 0, 0},
    {"any element =", 1, {{1, kAnyElement, "=", "Góra"}}, 0, 0},
    {"< in Polish order: Ć after C", 2, {{1, A245, "<", "Cz"}}, 0, 1},
    {"> in Polish order: Ć after C", 2, {{1, A245, ">", "Cz"}}, 0, 0},
    {"> in Polish order: Ż after Z", 1, {{1, A100, ">", "Zz"}}, 0, 0},
    {"< strict on equal", 2, {{1, A245, "<", "Ćma"}}, 0, 1},
    {"<= on equal", 2, {{1, A245, "<=", "Ćma"}}, 0, 0},
    {"# when one differs", 1, {{1, A100, "#", "Kowalski, Jan"}}, 0, 0},
    {"# on an absent element fails", 1, {{1, A900, "#", "X"}}, 0, 1},
    {"! on an absent element holds", 1, {{1, A900, "!", "X"}}, 0, 0},
    {"! when one equals", 1, {{1, A100, "!", "Kowalski, Jan"}}, 0, 1},
    {"blank: some occurrence", 1, {{1, A100, " ", ""}}, 0, 0},
    {"other character as blank", 1, {{1, A900, "Q", ""}}, 0, 1},
    // The value is coded as its index codes keys: punctuation kept for the
    // titles, numbers by value for the years.
    {"punctuation kept: equal", 1, {{1, A245, "=", "Pan Tadeusz. Księga"}}, 0, 0},
    {"punctuation kept: the dot counts", 1, {{1, A245, "=", "Pan Tadeusz Księga"}}, 0, 1},
    {"right-aligned: 3 < 25", 1, {{1, C260, "<", "25"}}, 0, 0},
    {"right-aligned: 100 > 25", 2, {{1, C260, ">", "25"}}, 0, 0},
    {"right-aligned: 100 = 100", 2, {{1, C260, "=", "100"}}, 0, 0},
    // Occurrence counts (N = 1).
    {"* two occurrences", 1, {{1, A100, "*", ""}}, 0, 0},
    {"* one occurrence", 1, {{1, A245, "*", ""}}, 0, 1},
    {"1 exactly once", 1, {{1, A245, "1", ""}}, 0, 0},
    {"1 twice", 1, {{1, A100, "1", ""}}, 0, 1},
    {"- absent", 1, {{1, A900, "-", ""}}, 0, 0},
    {"+ present", 1, {{1, D100, "+", ""}}, 0, 0},
    {"+ any element", 1, {{1, kAnyElement, "+", ""}}, 0, 0},
    {"- any element fails", 1, {{1, kAnyElement, "-", ""}}, 0, 1},
    {"/ one occurrence lacks y", 1, {{1, Y650, "/", ""}}, 0, 0},
    {"/ every 245 has b", 1, {{1, B245, "/", ""}}, 0, 1},
    {"/ on a field is neutral (AND)", 1, {{1, F650, "/", ""}}, 0, 0},
    {"/ on a field is neutral (OR)", 1, {{1, F650, "/", ""}}, 1, 1},
    {"& two x in one 650", 2, {{1, X650, "&", ""}}, 0, 0},
    {"& one x in each 650", 1, {{1, X650, "&", ""}}, 0, 1},
    {"$ first element repeats", 1, {{1, F100, "$", ""}}, 0, 0},
    {"$ first element once", 2, {{1, F245, "$", ""}}, 0, 1},
    {"$ another element first", 2, {{1, F260, "$", ""}}, 0, 0},
    {"| a byte outside the set", 2, {{1, A500, "|", ""}}, 0, 0},
    {"| on the field's subfields", 2, {{1, F500, "|", ""}}, 0, 0},
    {"| any subfield", 2, {{1, kAnyElement, "|", ""}}, 0, 0},
    {"| Polish letters are allowed", 1, {{1, kAnyElement, "|", ""}}, 0, 1},
    {"~ two marks at the end", 1, {{1, A500, "~", ""}}, 0, 0},
    {"~ marks before a trailing blank", 2, {{1, A500, "~", ""}}, 0, 0},
    {"` two marks at the end", 1, {{1, A500, "`", ""}}, 0, 1},
    // Patterns.
    {"@ prefix", 1, {{1, A245, "@", "pan"}}, 0, 0},
    {"@ not at the start", 1, {{1, A245, "@", "TADEUSZ"}}, 0, 1},
    {"@ star anywhere", 1, {{1, A245, "@", "*tadeusz*"}}, 0, 0},
    {"@ question mark", 1, {{1, A245, "@", "P?N"}}, 0, 0},
    {"@ anchored end", 1, {{1, A245, "@", "*księga@"}}, 0, 0},
    {"@ anchored end misses", 1, {{1, A245, "@", "*księg@"}}, 0, 1},
    {"@ anchored without a star takes the whole text", 2, {{1, A245, "@", "ĆMA@"}}, 0, 0},
    {"@ anchored without a star, text longer", 1, {{1, A245, "@", "PAN@"}}, 0, 1},
    {"@ empty pattern", 1, {{1, A245, "@", ""}}, 0, 0},
    {"@ stars only", 1, {{1, A245, "@", "***"}}, 0, 0},
    {"@ two stars: a literal ? in the text", 1, {{1, A500, "@", "**"}}, 0, 0},
    {"@ two stars: none", 1, {{1, A245, "@", "**"}}, 0, 1},
    {"^ a matching text", 2, {{1, A245, "^", "Ć"}}, 0, 1},
    {"^ some occurrence does not match", 1, {{1, A100, "^", "KOW"}}, 0, 0},
    // System variables.
    {"10001 =", 1, {{2, 10001, "=", "77"}}, 0, 0},
    {"10001 <", 1, {{2, 10001, "<", "77"}}, 0, 1},
    {"10001 <=", 1, {{2, 10001, "<=", "77"}}, 0, 0},
    {"10002 @ 9912??", 1, {{2, 10002, "@", "9912??"}}, 0, 0},
    {"10002 < 000101: 1999 before 2000", 1, {{2, 10002, "<", "000101"}}, 0, 0},
    {"10002 > 000101", 1, {{2, 10002, ">", "000101"}}, 0, 1},
    {"10002 short value never matches", 1, {{2, 10002, "@", "9912"}}, 0, 1},
    {"10003 - not modified", 1, {{2, 10003, "-", ""}}, 0, 0},
    {"10003 + modified", 2, {{2, 10003, "+", ""}}, 0, 0},
    {"10003 = on an unset date fails", 1, {{2, 10003, "#", "000000"}}, 0, 1},
    {"10007 entry date fails, modification holds", 2, {{2, 10007, ">", "010101"}}, 0, 0},
    {"10004 - a link from another database", 1, {{2, 10004, "-", ""}}, 0, 0},
    {"10004 = 12", 2, {{2, 10004, "=", "12"}}, 0, 0},
    {"10005 + subordinates", 1, {{2, 10005, "+", ""}}, 0, 0},
    {"10005 > 1", 1, {{2, 10005, ">", "1"}}, 0, 0},
    {"10006 = 50", 1, {{2, 10006, "=", "50"}}, 0, 0},
    {"10006 < 100: 50 is below 100", 1, {{2, 10006, "<", "100"}}, 0, 0},
    {"10006 > 20: 50 is above 20", 1, {{2, 10006, ">", "20"}}, 0, 0},
    {"10006 > 100", 1, {{2, 10006, ">", "100"}}, 0, 1},
    {"10006 +", 1, {{2, 10006, "+", ""}}, 0, 0},
    {"10006 - on a local link", 2, {{2, 10006, "-", ""}}, 0, 0},
    {"10001 - never holds", 1, {{2, 10001, "-", ""}}, 0, 1},
    {"system variable ~ never holds", 1, {{2, 10002, "~", ""}}, 0, 1},
    // The same field occurrence (mode 2).
    {"same occurrence: author and dates together", 1,
     {{1, A100, "=", "Kowalski, Jan"}, {1, D100, "=", "1900-1950"}}, 2, 0},
    {"same occurrence: in different occurrences", 1,
     {{1, A100, "=", "Żółć, Łukasz"}, {1, D100, "=", "1900-1950"}}, 2, 1},
    {"AND across occurrences", 1, {{1, A100, "=", "Żółć, Łukasz"}, {1, D100, "=", "1900-1950"}}, 0, 0},
    {"same occurrence with a field row", 1, {{1, F650, "=", "Las"}, {1, Y650, "=", "Ąb"}}, 2, 0},
    {"same occurrence with a field row, apart", 1, {{1, F650, "=", "Góra"}, {1, Y650, "=", "Ąb"}}, 2, 1},
    {"same occurrence: / within it", 1, {{1, X650, "=", "Góra"}, {1, Y650, "/", ""}}, 2, 0},
    {"same occurrence: / within another", 1, {{1, X650, "=", "Las"}, {1, Y650, "/", ""}}, 2, 1},
};

INSTANTIATE_TEST_SUITE_P(Rows, DocumentTest, ::testing::ValuesIn(kCases));

// The occurrence text test compares the whole text: the cataloguer's marks
// "|" and 0xBA (which cut or restart index keys) are passed over as if they
// were not there, in the middle, at the start and at the end; a blank next
// to a mark still separates two words; escapes are skipped and the letter
// after an accent escape is coded as itself.  500a has no index, 245a keeps
// punctuation, 260c holds right-aligned numbers.
struct TextCase {
  const char* what;
  int element;
  const char* text;  // UTF-8, other bytes as they are
  Row row;
  int expected;  // 0 satisfied, 1 not
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class WholeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WholeText, Holds) {
  big();
  const TextCase& c = GetParam();
  const int field = c.element == A500 ? F500 : (c.element == A245 ? F245 : F260);
  put(doc({{field, ""}, {c.element, c.text}}));
  table({c.row});
  EXPECT_EQ(CZYkry(), c.expected) << c.what;
}

const TextCase kTexts[] = {
    // "||" in the middle: the part before it counts as well.
    {"|| middle = joined", A500, "Pan||Tadeusz", {1, A500, "=", "PanTadeusz"}, 0},
    {"|| middle = the part after", A500, "Pan||Tadeusz", {1, A500, "=", "Tadeusz"}, 1},
    {"|| after a blank = both words", A500, "Pan ||Tadeusz", {1, A500, "=", "Pan Tadeusz"}, 0},
    {"|| middle < a longer value", A500, "Pan ||Tadeusz", {1, A500, "<", "Pan Tadeusza"}, 0},
    {"|| middle > the part after", A500, "Pan ||Tadeusz", {1, A500, ">", "Tadeusz"}, 1},
    {"|| middle < the part after", A500, "Pan ||Tadeusz", {1, A500, "<", "Tadeusz"}, 0},
    {"|| middle > the first word", A500, "Pan ||Tadeusz", {1, A500, ">", "Pan"}, 0},
    {"|| middle # the part after", A500, "Pan ||Tadeusz", {1, A500, "#", "Tadeusz"}, 0},
    {"|| middle # the whole", A500, "Pan ||Tadeusz", {1, A500, "#", "Pan Tadeusz"}, 1},
    {"|| middle ! the part after", A500, "Pan ||Tadeusz", {1, A500, "!", "Tadeusz"}, 0},
    // "||" at the start and at the end.
    {"|| at the start =", A500, "||Pan", {1, A500, "=", "Pan"}, 0},
    {"|| at the end =", A500, "Pan Tadeusz||", {1, A500, "=", "Pan Tadeusz"}, 0},
    {"|| at the end < strict", A500, "Pan Tadeusz||", {1, A500, "<", "Pan Tadeusz"}, 1},
    {"|| at the end <=", A500, "Pan Tadeusz||", {1, A500, "<=", "Pan Tadeusz"}, 0},
    {"|| at the end #", A500, "Pan||", {1, A500, "#", "Pan"}, 1},
    {"| single in a word", A500, "Pan|Tadeusz", {1, A500, "=", "PanTadeusz"}, 0},
    {"| single at the end", A500, "Pan Tadeusz |", {1, A500, "=", "Pan Tadeusz"}, 0},
    // 0xBA in the middle: the rest of the text counts.
    {"0xBA before a blank = both words", A500, "Great\xBA Gatsby", {1, A500, "=", "Great Gatsby"}, 0},
    {"0xBA before a blank = the first word", A500, "Great\xBA Gatsby", {1, A500, "=", "Great"}, 1},
    {"0xBA before a blank > the first word", A500, "Great\xBA Gatsby", {1, A500, ">", "Great"}, 0},
    {"0xBA before a blank >=", A500, "Great\xBA Gatsby", {1, A500, ">=", "Great Gatsby"}, 0},
    {"0xBA before a blank < a later word", A500, "Great\xBA Gatsby", {1, A500, "<", "Great Gatsbz"}, 0},
    {"0xBA before a blank # the first word", A500, "Great\xBA Gatsby", {1, A500, "#", "Great"}, 0},
    {"0xBA in a word = joined", A500, "Great\xBA" "Gatsby", {1, A500, "=", "GreatGatsby"}, 0},
    {"0xBA in a word = apart", A500, "Great\xBA" "Gatsby", {1, A500, "=", "Great Gatsby"}, 1},
    {"0xBA between blanks", A500, "Great \xBA Gatsby", {1, A500, "=", "Great Gatsby"}, 0},
    {"0xBA and || together", A500, "Great\xBA||Gatsby", {1, A500, "=", "GreatGatsby"}, 0},
    // 0xBA at the start and at the end.
    {"0xBA at the start", A500, "\xBAGreat", {1, A500, "=", "Great"}, 0},
    {"0xBA at the end", A500, "Great Gatsby\xBA", {1, A500, "=", "Great Gatsby"}, 0},
    {"0xBA at the end >", A500, "Great Gatsby\xBA", {1, A500, ">", "Great Gatsby"}, 1},
    // Escapes are skipped: the accent code is not a character of the text.
    {"accent escape", A500, "Dvo~5rak", {1, A500, "=", "Dvorak"}, 0},
    {"sign escape", A500, "Pan ~DTadeusz~D", {1, A500, "=", "Pan Tadeusz"}, 0},
    {"code point escape", A500, "~{1046}Żuk||ow", {1, A500, "=", "Żukow"}, 0},
    // With the punctuation of the titles' index and the numbers of the years.
    {"punctuation kept, || in the middle", A245, "Pan||Tadeusz. Księga", {1, A245, "=", "PanTadeusz. Księga"}, 0},
    {"punctuation kept, 0xBA before the dot", A245, "Pan Tadeusz\xBA. Księga",
     {1, A245, "=", "Pan Tadeusz. Księga"}, 0},
    {"punctuation kept, an escape is no tilde", A245, "Caf~'e", {1, A245, "=", "Cafe"}, 0},
    {"right-aligned, || in a number =", C260, "19||99", {1, C260, "=", "1999"}, 0},
    {"right-aligned, || in a number >", C260, "19||99", {1, C260, ">", "200"}, 0},
    {"right-aligned, 0xBA in a number >", C260, "2\xBA" "5", {1, C260, ">", "20"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Marks, WholeText, ::testing::ValuesIn(kTexts));

TEST(AllowedCharacters, ByTheDatabaseCodePage) {
  big();
  EXPECT_EQ(CzyZnOK('a'), 0);
  EXPECT_EQ(CzyZnOK(' '), 0);
  EXPECT_EQ(CzyZnOK(127), 0);
  EXPECT_EQ(CzyZnOK(0xBA), 0);
  EXPECT_EQ(CzyZnOK(0xFD), 0);
  EXPECT_EQ(CzyZnOK(0xB1), 0) << "ISO 8859-2 ą";
  EXPECT_EQ(CzyZnOK(0xA3), 0) << "ISO 8859-2 Ł";
  EXPECT_EQ(CzyZnOK(0x86), -1) << "Mazovia ą is not a letter of this code page";
  EXPECT_EQ(CzyZnOK(0x80), -1);
  EXPECT_EQ(CzyZnOK(31), -1);
}

TEST(Pattern, MatchEndsWhereTheLastSegmentEnds) {
  big();
  table({{1, A245, "@", "*ab*cd"}});
  const std::string t = "xxABzzCDyy";
  EXPECT_EQ(CZYkry4(0, reinterpret_cast<const uint8_t*>(t.data()), static_cast<int>(t.size())), 8);
  table({{1, A245, "@", "*cd@"}});
  EXPECT_EQ(CZYkry4(0, reinterpret_cast<const uint8_t*>(t.data()), static_cast<int>(t.size())), -1);
  const std::string u = "xCDxCD";
  EXPECT_EQ(CZYkry4(0, reinterpret_cast<const uint8_t*>(u.data()), static_cast<int>(u.size())), 6);
}

}  // namespace

}  // namespace czykry_test
