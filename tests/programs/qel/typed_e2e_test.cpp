// Characters typed or pasted into the editor that the code page lacks: the
// typographic dashes, quotes and ellipsis of texts copied from web
// catalogues are saved as their nearest plain characters (– and — as "-",
// „ ” “ as '"', ‘ ’ as "'", … as "..."), and a character with no
// counterpart sounds the bell instead of vanishing without a trace.  Typed
// on the headless console (the key file's characters) and pasted on a
// terminal in tmux.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/terminals.h"
#include "support/tmux.h"

namespace typed_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kHelp = "$Hqel1\r\nHELP operatora\r\n";

// The catalogue: its first field the title, the change log on.
const char* const kCatalogue =
    "settings 2000\n"
    "field 245\n"
    "sub a\n"
    "doc\n"
    "245 $a Lalka\n";

void makeCatalogue(const Sandbox& box, const char* text = kCatalogue) {
  box.write("qelv.hlp", kHelp);
  box.write("bazospis", "SYS\nKatalog T kat\n");
  ASSERT_EQ(qeltest::inDir(box, [text] { return qelfix::build("kat", text); }), "");
}

// The number of the document the change log says was entered last.
int32_t enteredLast(const Sandbox& box) {
  const std::string log = box.exists("kat.log") ? box.read("kat.log") : "";
  int32_t n = -1;
  for (size_t p = 0; p + 33 <= log.size();) {
    if (log[p + 32] == 'W') n = std::stoi(log.substr(p + 21, 10));
    const size_t e = log.find('\n', p);
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return n;
}

// The text of the first element of document n as stored (the database's
// code page).
std::string storedTitle(const Sandbox& box, int32_t n) {
  return qeltest::inDir(box, [&] {
    std::string t = "(not read)";
    if (qelfix::open("kat", 'r') != 0) return t;
    if (CZYTbaz(0, n) == 0 && OPIdok1.h.count > 0) {
      t.clear();
      for (int32_t q = OPIdok1.e[0].position; q < BUFmy1 && BUFOR1[q] != kTextEnd; ++q)
        t += static_cast<char>(BUFOR1[q]);
    }
    qelfix::close();
    return t;
  });
}

const char* const kTyped = "Nowak – Jan „Lalka” — “x” ‘y’ …";
const char* const kStored = "Nowak - Jan \"Lalka\" - \"x\" 'y' ...";

TEST(TypedCharacters, TypographicOnesAreSavedAsTheirNearest) {
  Sandbox box;
  makeCatalogue(box);
  const RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE \\F2 " + qeltest::typedUtf8(kTyped) + "\\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(r.bells, 0);
  const int32_t n = enteredLast(box);
  ASSERT_GT(n, 0) << "nothing entered";
  EXPECT_EQ(storedTitle(box, n), kStored);
}

TEST(TypedCharacters, OneWithoutACounterpartRingsTheBell) {
  Sandbox box;
  makeCatalogue(box);
  // The euro sign and a Cyrillic letter: no byte of IBM Latin 2, no plain
  // counterpart.
  const RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE \\F2 " + qeltest::typedUtf8("a€b Ж c") + "\\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(r.bells, 2);
  EXPECT_EQ(storedTitle(box, enteredLast(box)), "ab c");
}

// Pasted on a terminal at once, as from a web catalogue.
TEST(QelTerminal, TypographicCharactersPasted) {
  if (!qeltest::Terminals::available()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  makeCatalogue(box);
  qeltest::Terminals t;
  t.start("q", box.dir(), qeltest::program_path("QEL") + " bazospis");
  ASSERT_TRUE(t.waitFor("q", "Katalog")) << t.screen();
  t.keys("q", {"Enter"});
  ASSERT_TRUE(t.waitFor("q", "SZUKANIE wg numeru")) << t.screen();
  t.keys("q", {"F2"});
  ASSERT_TRUE(t.waitFor("q", "WPROWADZANIE")) << t.screen();
  t.type("q", kTyped);
  ASSERT_TRUE(t.waitFor("q", kStored)) << t.screen();
  t.keys("q", {"F8"});
  ASSERT_TRUE(t.waitFor("q", "poprzednio wprowadzony dokument:")) << t.screen();
  t.keys("q", {"F10"});
  t.keys("q", {"F10"});
  t.keys("q", {"F10"});
  EXPECT_TRUE(t.ended("q")) << t.screen();
  EXPECT_EQ(storedTitle(box, enteredLast(box)), kStored);
}

// ------------------------------------------------ the criteria's rows

// A catalogue whose title index keeps a key per word with its punctuation
// and whose subject index keeps punctuation in whole headings (as the demo
// catalogue's do), with texts as a paste from a web catalogue saves them
// (their typographic characters already turned into their nearest).
const char* const kIndexed =
    "index TW tytuł 30 flags 0A\n"
    "index SU hasło 40 flags 02\n"
    "field 245\n"
    "sub a index TW\n"
    "field 650\n"
    "sub a index SU\n"
    "doc\n"
    "245 $a \"Quo vadis\"\n"
    "650 $a Powieść polska - 19 w.\n"
    "doc\n"
    "245 $a Quo vadis\n"
    "650 $a Powieść polska\n"
    "doc\n"
    "245 $a 'Faraon'\n"
    "doc\n"
    "245 $a Lalka...\n";

struct RowCase {
  const char* name;
  int row;              // 0 the title row, 1 the subject row
  const char* value;    // UTF-8, typed or pasted as it is
  const char* found;    // the title (the first line) of the one document found
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// From the main menu: the standard question, the value on its row (typed
// one character at a time, or pasted: all of it typed ahead), the search,
// and F5 from the first hit to the next: the end of the hits when it is
// the only one.
std::string onRow(const RowCase& c, bool pasted) {
  std::string k = "\\ENTE \\F6 I";
  for (int i = 0; i < c.row; ++i) k += " \\STD";
  const std::string value = qeltest::typedUtf8(c.value);
  k += pasted ? " \\<ahead> " + value + "\\</ahead> " : " " + value;
  return k + " \\ENTE \\F5";
}

class CriteriaRows : public ::testing::TestWithParam<RowCase> {};

// A value typed or pasted as the text stands in the document is coded as
// the row's index codes its keys: a quote, a dash, a full stop and an
// ellipsis are kept where the index keeps punctuation, so the document is
// found, and only that one (a word with a quote is another key than the
// word alone).
TEST_P(CriteriaRows, FindTheDocumentAsEntered) {
  const RowCase& c = GetParam();
  Sandbox box;
  makeCatalogue(box, kIndexed);
  for (const bool pasted : {false, true}) {
    const RunResult r = box.run("QEL", {"bazospis"}, onRow(c, pasted));
    const std::string how = pasted ? "pasted" : "typed";
    EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << how << "\n" << r.screen_text();
    EXPECT_EQ(r.row(0), std::string("245   a") + c.found) << how << "\n" << r.screen_text();
    EXPECT_EQ(r.row(24).rfind("Koniec zbioru", 0), 0u) << how << "\n" << r.screen_text();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Typographic, CriteriaRows,
    ::testing::Values(RowCase{"ClosingQuote", 0, "vadis”", "\"Quo vadis\""},
                      RowCase{"OpeningLowQuote", 0, "„Quo", "\"Quo vadis\""},
                      RowCase{"OpeningHighQuote", 0, "“Quo", "\"Quo vadis\""},
                      RowCase{"PlainWord", 0, "vadis", "Quo vadis"},
                      RowCase{"SingleQuotes", 0, "‘Faraon’", "'Faraon'"},
                      RowCase{"Ellipsis", 0, "Lalka…", "Lalka..."},
                      RowCase{"EnDash", 1, "Powieść polska – 19 w.", "\"Quo vadis\""},
                      RowCase{"EmDash", 1, "Powieść polska — 19 w.", "\"Quo vadis\""}),
    [](const ::testing::TestParamInfo<RowCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------ every kind of index

// A value typed or pasted as the record holds it (a dash, an apostrophe, a
// typographic one, Polish letters, case) is found on every kind of index:
// a character the index keeps no punctuation for divides words as a blank
// does, as in the index's keys.
// One text in five fields, each feeding an index of another kind, in the
// order of the standard question's rows: 0 whole texts, 1 a key per word,
// 2 punctuation kept, 3 words with punctuation, 4 right-aligned.
const char* const kRowKinds =
    "index T0 caly 30\n"
    "index T1 slowa 30 flags 08\n"
    "index T2 znaki 30 flags 02\n"
    "index T3 slowaznaki 30 flags 0A\n"
    "index T4 wrownane 30 flags 01\n";

std::string everyKind() {
  std::string t = kRowKinds;
  for (int f = 0; f < 5; ++f) t += "field " + std::to_string(245 + f) + "\nsub a index T" + std::to_string(f) + "\n";
  for (const char* title : {"O'Neill", "Quo-vadis", "Ż-107", "P-201", "Łódź  żółć"}) {
    t += "doc\n";
    for (int f = 0; f < 5; ++f) t += std::to_string(245 + f) + " $a " + title + "\n";
  }
  return t;
}

struct TypedValue {
  const char* name;
  const char* value;  // UTF-8, as typed or pasted
  const char* found;  // the record's text
};

void PrintTo(const TypedValue& c, std::ostream* os) { *os << c.name; }

const TypedValue kOnEveryIndex[] = {
    {"Apostrophe", "O'Neill", "O'Neill"},
    {"RightSingleQuote", "O’Neill", "O'Neill"},
    {"LeftSingleQuoteLowerCase", "o‘neill", "O'Neill"},
    {"Dash", "Quo-vadis", "Quo-vadis"},
    {"EnDash", "Quo–vadis", "Quo-vadis"},
    {"EmDashLowerCase", "quo—vadis", "Quo-vadis"},
    {"PolishLetterDash", "Ż-107", "Ż-107"},
    {"PolishLowerEnDash", "ż–107", "Ż-107"},
    {"Identifier", "P-201", "P-201"},
    {"IdentifierLowerCase", "p-201", "P-201"},
    {"PolishUpperCaseOneBlank", "ŁÓDŹ ŻÓŁĆ", "Łódź  żółć"},
};

class TypedOnEveryIndex : public ::testing::TestWithParam<TypedValue> {};

// The value on each row, typed and pasted (typed ahead), then the search:
// the one document holding the text is found (F5 from it: the end of the
// hits).
TEST_P(TypedOnEveryIndex, FindsTheRecordHoldingIt) {
  const TypedValue& c = GetParam();
  Sandbox box;
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.write("bazospis", "SYS\nKatalog T kat\n");
  const std::string text = everyKind();
  ASSERT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", text); }), "");
  const std::string value = qeltest::typedUtf8(c.value);
  for (int row = 0; row < 5; ++row) {
    for (const bool pasted : {false, true}) {
      std::string k = "\\ENTE \\F6 I";
      for (int i = 0; i < row; ++i) k += " \\STD";
      k += pasted ? " \\<ahead> " + value + "\\</ahead> " : " " + value;
      const RunResult r = box.run("QEL", {"bazospis"}, k + " \\ENTE \\F5");
      const std::string how = std::string(pasted ? "pasted" : "typed") + " on row " + std::to_string(row);
      EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << how << "\n" << r.screen_text();
      EXPECT_EQ(r.row(0), std::string("245   a") + c.found) << how << "\n" << r.screen_text();
      EXPECT_EQ(r.row(24).rfind("Koniec zbioru", 0), 0u) << how << "\n" << r.screen_text();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Values, TypedOnEveryIndex, ::testing::ValuesIn(kOnEveryIndex),
                         [](const ::testing::TestParamInfo<TypedValue>& i) { return std::string(i.param.name); });

// ------------------------------------------------ values longer than the row

// A row holds as many cells as its index's key is long (20 here).  A value
// of the row's length, one character more and twice as long, typed or
// pasted as the record holds it, is taken whole and cut where the index
// cuts its keys: the record is found, on whole-text and word indexes with
// and without punctuation.  The first three values are sentences, the
// last three single words.
const char* const kLongValues[] = {
    "Lalka, tom pierwszy.",                      // the row's length
    "Chłopi - jesień, zima",                     // one more
    "Ludzie bezdomni: powieść w dwóch tomach.",  // twice as long
    "Konstantynopolitanka",
    "Bezpretensjonalnością",
    "Wysokoprocentowymiprzeciwzapalnymiśrodka",
};

std::string longValuesCatalogue() {
  std::string t =
      "index T0 caly 20\n"
      "index T1 slowa 20 flags 08\n"
      "index T2 znaki 20 flags 02\n"
      "index T3 slowaznaki 20 flags 0A\n";
  for (int f = 0; f < 4; ++f) t += "field " + std::to_string(245 + f) + "\nsub a index T" + std::to_string(f) + "\n";
  for (const char* text : kLongValues) {
    t += "doc\n";
    for (int f = 0; f < 4; ++f) t += std::to_string(245 + f) + " $a " + text + "\n";
  }
  return t;
}

class LongerThanTheRow : public ::testing::TestWithParam<const char*> {};

TEST_P(LongerThanTheRow, FindsTheRecordHoldingIt) {
  Sandbox box;
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.write("bazospis", "SYS\nKatalog T kat\n");
  const std::string text = longValuesCatalogue();
  ASSERT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", text); }), "");
  const std::string value = qeltest::typedUtf8(GetParam());
  for (int row = 0; row < 4; ++row) {
    for (const bool pasted : {false, true}) {
      std::string k = "\\ENTE \\F6 I";
      for (int i = 0; i < row; ++i) k += " \\STD";
      k += pasted ? " \\<ahead> " + value + "\\</ahead> " : " " + value;
      const RunResult r = box.run("QEL", {"bazospis"}, k + " \\ENTE \\F5");
      const std::string how = std::string(pasted ? "pasted" : "typed") + " on row " + std::to_string(row);
      EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << how << "\n" << r.screen_text();
      EXPECT_EQ(r.row(0), std::string("245   a") + GetParam()) << how << "\n" << r.screen_text();
      EXPECT_EQ(r.row(24).rfind("Koniec zbioru", 0), 0u) << how << "\n" << r.screen_text();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Values, LongerThanTheRow, ::testing::ValuesIn(kLongValues));

}  // namespace

}  // namespace typed_e2e_test
