// The search engine on the generated database: for a table of criteria the
// documents found through the indexes, by reading every document, and by an
// evaluation of the model written here from the rules are the same; the
// planning, the validity check, the merges in both directions, the range
// walk, counting and marking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "retfix.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "tests/support/inproc.h"

namespace search_test {

using namespace rettest;

namespace {

// Values taken from the generated documents.
struct Samples {
  // All samples are stored through u8(), the form the rows of the table and the second argument of
  // compare() take; the texts read from a Doc stay as the model holds them.
  std::string author, author2, sig, sig2, title, word, subject;
  std::string pairAuthor, pairDates, otherAuthor;  // a document with two authors
};

// Filled in one pass over the live documents and kept in a static, with an empty author as the
// sign that it is not filled yet. Each sample is the first text that fits, so the values stay the
// same for the whole run, and the returned reference stays valid inside the lambdas of cases().
const Samples& samples() {
  static Samples s;
  if (!s.author.empty()) return s;
  for (const Doc& d : big()) {
    if (d.deleted) continue;
    const auto a = texts(d, A100), g = texts(d, A900), t = texts(d, A245), x = texts(d, X650);
    // Author and signature come from one document, so the AND cases on the two have at least one
    // hit.
    if (s.author.empty() && a.size() == 1 && g.size() == 1) {
      s.author = u8(a[0]);
      s.sig = u8(g[0]);
    } else if (!s.author.empty() && s.author2.empty() && a.size() == 1 && compare(a[0], s.author, false) != 0) {
      s.author2 = u8(a[0]);
    }
    // In the document that has just supplied sig, g[0] equals it, so sig2 is found in a later
    // document at the earliest.
    if (!s.sig.empty() && s.sig2.empty() && g.size() == 1 && u8(g[0]) != s.sig) s.sig2 = u8(g[0]);
    // A title with a full stop makes the punctuation flag of compare() matter. t[0] is read
    // without a check for an empty list: each live document must have a 245 a.
    if (s.title.empty() && t[0].find('.') != std::string::npos) s.title = u8(t[0]);
    // The subject must contain a space, so that the word cut off before it is shorter than the
    // subject and the word index case differs from the whole subject case.
    if (s.subject.empty() && !x.empty() && x[0].find(' ') != std::string::npos) {
      s.subject = u8(x[0]);
      s.word = u8(x[0].substr(0, x[0].find(' ')));
    }
    const auto occ = occurrences(d, F100);
    // The first 100 has two entries and the second has one. Thus otherAuthor and pairDates share a
    // document but not an occurrence, which is the difference between mode 0 and mode 2.
    if (s.pairAuthor.empty() && occ.size() == 2 && occ[0].size() == 2 && occ[1].size() == 1) {
      s.pairAuthor = u8(occ[0][0].text);
      s.pairDates = u8(occ[0][1].text);
      s.otherAuthor = u8(occ[1][0].text);
    }
  }
  return s;
}

// One matching entry is enough, and a document without the element gives false. Negating the
// result therefore also accepts documents that lack the element, as the "author !" case expects.
bool anyEq(const Doc& d, int element, const std::string& v, bool punct = false) {
  for (const std::string& t : texts(d, element))
    if (compare(t, v, punct) == 0) return true;
  return false;
}

// Asks whether some entry satisfies p, so a negated p means "some entry does not", not "no entry
// does". The '#', '^' and '`' cases rest on this difference.
bool anyText(const Doc& d, int element, const std::function<bool(const std::string&)>& p) {
  for (const std::string& t : texts(d, element))
    if (p(t)) return true;
  return false;
}

// Both bounds are included and one entry must meet both: years 1980 and 2010 together do not
// satisfy 1990 to 2000. Callers turn '>' 1990 into 1991 and use 99999 for no upper bound.
// std::stol throws on a text that does not start with a number, so every 260 c of the model has to
// be numeric.
bool yearIn(const Doc& d, long lo, long hi) {
  return anyText(d, C260, [&](const std::string& t) {
    const long y = std::stol(t);
    return y >= lo && y <= hi;
  });
}

// A stored date YYMMDD as a number in the calendar's order.
long dateNumber(const std::string& d) { return (d[0] >= '9' ? 19000000L : 20000000L) + std::stol(d); }

// The '|' case looks for a byte for which this is false. The Polish letters are converted once by
// pl(), because the texts are compared byte by byte in the stored encoding.
bool allowed(unsigned char c) {
  static const std::string polish = pl("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
  return (c >= 32 && c <= 127) || polish.find(static_cast<char>(c)) != std::string::npos || c == 0xBA || c >= 0xFC;
}

bool endsWithMarks(const std::string& t) {
  // Trailing blanks do not count: "ab!? " ends with two marks, "ab!" does not. For an empty or
  // blank text k is npos, which also passes k >= 1, so the npos test has to come before t[k] is
  // read.
  const size_t k = t.find_last_not_of(' ');
  auto mark = [](char c) { return c == '!' || c == '+' || c == '-' || c == '?'; };
  return k != std::string::npos && k >= 1 && mark(t[k]) && mark(t[k - 1]);
}

// Counts over the whole document: two 650 fields with one x each give 2, the same as one 650 with
// two.
size_t count(const Doc& d, int element) { return texts(d, element).size(); }

// One occurrence of 100 holds both the author and the dates.
bool together(const Doc& d, const std::string& author, const std::string& dates) {
  for (const auto& o : occurrences(d, F100)) {
    // The flags start anew for each occurrence; declared outside the loop they would turn the test
    // into a plain AND over the document.
    bool a = false, t = false;
    for (const Entry& e : o) {
      a = a || (e.element == A100 && compare(e.text, author, false) == 0);
      t = t || (e.element == D100 && compare(e.text, dates, false) == 0);
    }
    if (a && t) return true;
  }
  return false;
}

// One question put in three ways. In a Row the first number is 0 for an index row, 1 for a field
// or subfield row and 2 for a system variable.
struct Case {
  std::string what;
  std::vector<Row> rows;
  // 0 joins the rows by AND, 1 by OR, and 2 asks that one occurrence of a field satisfies them
  // all.
  int mode;
  std::function<bool(const Doc&)> brute;
  // Left empty, the same rows serve both searches. Index rows get subfield rows here that ask the
  // same thing, such as 100 a in place of AU.
  std::vector<Row> readRows = {};  // rows for reading every document, when they differ
  bool read = true;                // false: reading every document asks another question
};

std::vector<Case> cases() {
  const Samples& s = samples();
  // The part before the first blank or comma: "ABC, D" gives "ABC", and an author with neither is
  // taken whole. This is a local string, so the lambdas that use it capture it by value; a
  // reference would dangle once the table is returned.
  const std::string prefix = s.author.substr(0, s.author.find_first_of(" ,"));
  return {
      {"author = (a subfield with an index)", {{1, A100, "=", s.author}}, 0,
       [&](const Doc& d) { return anyEq(d, A100, s.author); }},
      {"author = (an index row)", {{0, AU, "=", s.author}}, 0, [&](const Doc& d) { return anyEq(d, A100, s.author); },
       {{1, A100, "=", s.author}}},
      {"author AND signature (leapfrog)", {{1, A100, "=", s.author}, {1, A900, "=", s.sig}}, 0,
       [&](const Doc& d) { return anyEq(d, A100, s.author) && anyEq(d, A900, s.sig); }},
      {"two index rows AND", {{0, SY, "=", s.sig}, {0, AU, "=", s.author}}, 0,
       [&](const Doc& d) { return anyEq(d, A100, s.author) && anyEq(d, A900, s.sig); },
       {{1, A900, "=", s.sig}, {1, A100, "=", s.author}}},
      {"two indexes OR (merge)", {{0, AU, "=", s.author}, {0, SY, "=", s.sig2}}, 1,
       [&](const Doc& d) { return anyEq(d, A100, s.author) || anyEq(d, A900, s.sig2); },
       {{1, A100, "=", s.author}, {1, A900, "=", s.sig2}}},
      {"one index twice OR", {{0, AU, "=", s.author}, {0, AU, "=", s.author2}}, 1,
       [&](const Doc& d) { return anyEq(d, A100, s.author) || anyEq(d, A100, s.author2); },
       {{1, A100, "=", s.author}, {1, A100, "=", s.author2}}},
      {"indexed subfields OR (read)", {{1, A100, "=", s.author}, {1, A900, "=", s.sig}}, 1,
       [&](const Doc& d) { return anyEq(d, A100, s.author) || anyEq(d, A900, s.sig); }},
      {"same occurrence, together", {{1, A100, "=", s.pairAuthor}, {1, D100, "=", s.pairDates}}, 2,
       [&](const Doc& d) { return together(d, s.pairAuthor, s.pairDates); }},
      {"same occurrence, apart", {{1, A100, "=", s.otherAuthor}, {1, D100, "=", s.pairDates}}, 2,
       [&](const Doc& d) { return together(d, s.otherAuthor, s.pairDates); }},
      {"AND across occurrences", {{1, A100, "=", s.otherAuthor}, {1, D100, "=", s.pairDates}}, 0,
       [&](const Doc& d) { return anyEq(d, A100, s.otherAuthor) && anyEq(d, D100, s.pairDates); }},
      {"index range, bounds excluded", {{0, RK, ">", "1990"}, {0, RK, "<", "2000"}}, 0,
       [](const Doc& d) { return yearIn(d, 1991, 1999); }, {{1, C260, ">", "1990"}, {1, C260, "<", "2000"}}},
      {"index range, bounds included", {{0, RK, "<=", "2000"}, {0, RK, ">=", "1990"}}, 0,
       [](const Doc& d) { return yearIn(d, 1990, 2000); }, {{1, C260, ">=", "1990"}, {1, C260, "<=", "2000"}}},
      {"index '<' alone", {{0, RK, "<", "25"}}, 0, [](const Doc& d) { return yearIn(d, 0, 24); },
       {{1, C260, "<", "25"}}},
      {"index '>' right-aligned", {{0, RK, ">", "25"}}, 0, [](const Doc& d) { return yearIn(d, 26, 99999); },
       {{1, C260, ">", "25"}}},
      {"subfield range '>='", {{1, C260, ">=", "2000"}}, 0, [](const Doc& d) { return yearIn(d, 2000, 99999); }},
      {"subfield range with a field test", {{1, C260, "<", "100"}, {1, D100, "+", ""}}, 0,
       [](const Doc& d) { return yearIn(d, 0, 99) && count(d, D100) > 0; }},
      {"title with punctuation =", {{1, A245, "=", s.title}}, 0,
       [&](const Doc& d) { return anyEq(d, A245, s.title, true); }},
      {"title range '<'", {{1, A245, "<", "Ć"}}, 0,
       [](const Doc& d) { return anyText(d, A245, [](const std::string& t) { return compare(t, "Ć", true) < 0; }); }},
      {"author range '>' with Polish letters", {{1, A100, ">", "Źa"}}, 0,
       [](const Doc& d) { return anyText(d, A100, [](const std::string& t) { return compare(t, "Źa", false) > 0; }); }},
      {"author #", {{1, A100, "#", s.author}}, 0,
       [&](const Doc& d) {
         // A document with two authors, one of them the sample, satisfies '#' but not '!'. A
         // document with no author is the reverse.
         return anyText(d, A100, [&](const std::string& t) { return compare(t, s.author, false) != 0; });
       }},
      {"author !", {{1, A100, "!", s.author}}, 0, [&](const Doc& d) { return !anyEq(d, A100, s.author); }},
      {"field row =", {{1, F100, "=", s.pairDates}}, 0,
       [&](const Doc& d) { return anyEq(d, A100, s.pairDates) || anyEq(d, D100, s.pairDates); }},
      {"any element =", {{1, kAnyElement, "=", s.sig}}, 0,
       [&](const Doc& d) {
         for (const Entry& e : d.entries)
           if (compare(e.text, s.sig, false) == 0) return true;
         return false;
       }},
      {"dates absent", {{1, D100, "-", ""}}, 0, [](const Doc& d) { return count(d, D100) == 0; }},
      {"dates present", {{1, D100, "+", ""}}, 0, [](const Doc& d) { return count(d, D100) > 0; }},
      {"one subject", {{1, X650, "1", ""}}, 0, [](const Doc& d) { return count(d, X650) == 1; }},
      {"more subjects than one", {{1, X650, "*", ""}}, 0, [](const Doc& d) { return count(d, X650) > 1; }},
      {"a 650 without y", {{1, Y650, "/", ""}}, 0,
       [](const Doc& d) {
         // Tested for each occurrence: with two 650 fields, one having a y and one not, the
         // document counts. With no 650 at all it does not.
         for (const auto& o : occurrences(d, F650))
           if (std::none_of(o.begin(), o.end(), [](const Entry& e) { return e.element == Y650; })) return true;
         return false;
       }},
      {"two x in one 650", {{1, X650, "&", ""}}, 0,
       [](const Doc& d) {
         // Both x must stand in the same 650, unlike the '*' case above, which counts over the
         // document.
         for (const auto& o : occurrences(d, F650))
           if (std::count_if(o.begin(), o.end(), [](const Entry& e) { return e.element == X650; }) > 1) return true;
         return false;
       }},
      {"first field not repeated", {{1, F100, "$", ""}}, 0,
       [](const Doc& d) { return d.entries.empty() || d.entries[0].element != F100 || count(d, F100) > 1; }},
      {"note with a byte outside the set", {{1, A500, "|", ""}}, 0,
       [](const Doc& d) {
         return anyText(d, A500, [](const std::string& t) {
           return std::any_of(t.begin(), t.end(), [](char c) { return !allowed(static_cast<unsigned char>(c)); });
         });
       }},
      {"note ending with two marks", {{1, A500, "~", ""}}, 0,
       [](const Doc& d) { return anyText(d, A500, endsWithMarks); }},
      {"note not ending with two marks", {{1, A500, "`", ""}}, 0,
       [](const Doc& d) { return anyText(d, A500, [](const std::string& t) { return !endsWithMarks(t); }); }},
      {"pattern: prefix", {{1, A100, "@", prefix}}, 0,
       [prefix](const Doc& d) { return anyText(d, A100, [&](const std::string& t) { return like(prefix, t); }); }},
      {"pattern: anywhere", {{1, A100, "@", "*SKI,*"}}, 0,
       [](const Doc& d) { return anyText(d, A100, [](const std::string& t) { return like("*SKI,*", t); }); }},
      {"pattern: anchored end", {{1, A245, "@", "*A@"}}, 0,
       [](const Doc& d) { return anyText(d, A245, [](const std::string& t) { return like("*A@", t); }); }},
      {"pattern: ? and Polish letters", {{1, A245, "@", "*Ż?*"}}, 0,
       [](const Doc& d) { return anyText(d, A245, [](const std::string& t) { return like("*Ż?*", t); }); }},
      {"pattern: not matching", {{1, A100, "^", prefix}}, 0,
       [prefix](const Doc& d) { return anyText(d, A100, [&](const std::string& t) { return !like(prefix, t); }); }},
      {"entered before 2000", {{2, 10002, "<", "000101"}}, 0,
       [](const Doc& d) { return dateNumber(d.entryDate) < 20000101L; }},
      {"entered in 1999", {{2, 10002, "@", "99????"}}, 0, [](const Doc& d) { return d.entryDate.substr(0, 2) == "99"; }},
      {"never modified", {{2, 10003, "-", ""}}, 0, [](const Doc& d) { return d.modDate[0] == ' '; }},
      {"modified", {{2, 10003, "+", ""}}, 0, [](const Doc& d) { return d.modDate[0] != ' '; }},
      {"entered or modified since 2005", {{2, 10007, ">=", "050101"}}, 0,
       [](const Doc& d) {
         // A blank modification date has to be ruled out before dateNumber(), since std::stol
         // throws on blanks. "050101" starts below '9' and becomes 20000000 + 50101 = 20050101,
         // while "991231" becomes 19991231.
         return dateNumber(d.entryDate) >= 20050101L || (d.modDate[0] != ' ' && dateNumber(d.modDate) >= 20050101L);
       }},
      {"a superior here", {{2, 10004, ">", "0"}}, 0, [](const Doc& d) { return d.superior > 0; }},
      {"subordinates", {{2, 10005, "+", ""}}, 0, [](const Doc& d) { return d.subordinates > 0; }},
      {"from another database", {{2, 10006, "+", ""}}, 0, [](const Doc& d) { return d.superior < 0; }},
      {"number in the other database below 100", {{2, 10006, "<", "100"}}, 0,
       [](const Doc& d) { return -d.superior < 100; }},
      {"number below 500", {{2, 10001, "<", "500"}}, 0, [](const Doc& d) { return d.number < 500; }},
      {"author and a date", {{1, A100, "=", s.author}, {2, 10002, ">", "950101"}}, 0,
       [&](const Doc& d) { return anyEq(d, A100, s.author) && dateNumber(d.entryDate) > 19950101L; }},
      {"read rows OR", {{1, D100, "-", ""}, {2, 10005, "+", ""}}, 1,
       [](const Doc& d) { return count(d, D100) == 0 || d.subordinates > 0; }},
      {"subject = (a word index: read)", {{1, X650, "=", s.subject}}, 0,
       [&](const Doc& d) { return anyEq(d, X650, s.subject); }},
      {"subject word (word index row)", {{0, HA, "=", s.word}}, 0,
       [&](const Doc& d) {
         // The sample word is in UTF-8 and goes through pl() first; the texts t are in the stored
         // encoding already. Both end as collation codes, so they can be compared number by
         // number.
         const std::vector<int> w = coll(pl(s.word), false);
         return anyText(d, X650, [&](const std::string& t) {
           const std::vector<int> k = coll(t, false);
           // Words are the runs between separators (code 0).
           std::vector<int> cur;
           // Runs one step past the last code, so that the last word is closed without a separator
           // after it. The codes 5 6 0 7 give the word 5 6 at i = 2 and the word 7 at i = 4. The
           // end test stands before k[i], which would otherwise be read out of range.
           for (size_t i = 0; i <= k.size(); ++i) {
             if (i == k.size() || k[i] == 0) {
               if (cur == w) return true;
               cur.clear();
             } else {
               cur.push_back(k[i]);
             }
           }
           return false;
         });
       },
       {}, false},
  };
}

TEST(Search, IndexesReadingAndModelAgree) {
  const std::vector<Case> all = cases();
  const Samples& s = samples();
  // An unfilled sample would put an empty value into the rows and the model alike, and the case
  // would no longer test what its name says.
  ASSERT_FALSE(s.pairAuthor.empty());
  ASSERT_FALSE(s.title.empty());
  ASSERT_FALSE(s.word.empty());
  ILEgwz = 1;
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    const std::set<int32_t> expected = brute(c.brute);
    table(c.rows, c.mode);
    // The check comes after the table is filled and before the search. An invalid combination ends
    // the test here, while a wrong result below still lets the other cases run.
    ASSERT_EQ(TSTkry(), 0);
    EXPECT_EQ(search(false), expected);
    if (c.read) {
      // The table is filled again even when the rows are the same, because planning writes row
      // states and a working row into it.
      table(c.readRows.empty() ? c.rows : c.readRows, c.mode);
      EXPECT_EQ(search(true), expected);
    }
  }
}

// The cases that should find something do, and none finds everything.
TEST(Search, CasesAreSelective) {
  const std::vector<Case> all = cases();
  size_t live = 0;
  for (const Doc& d : big()) live += d.deleted ? 0 : 1;
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    const size_t n = brute(c.brute).size();
    // These two cases may be empty without harm: the first depends on the generated data, and the
    // second joins an author and dates taken from different occurrences.
    if (c.what != "two x in one 650" && c.what != "same occurrence, apart") {
      EXPECT_GT(n, 0u);
    }
    // A criterion that every live document satisfies could not tell a working search from one that
    // ignores its rows.
    EXPECT_LT(n, live);
  }
}

TEST(Planning, StatesMainAndRangeRows) {
  big();
  // '=' on an indexed subfield drives and is tested; on a word index it is
  // only tested; index rows with another operator are dropped once a main
  // row exists.
  table({{1, X650, "=", "a"}, {1, A100, "=", "b"}, {0, RK, ">", "1"}, {2, 10001, "=", "3"}});
  MOVkry1();
  // The states seen here: 0 is a dropped row, 1 drives the walk without being tested, 2 is only
  // tested, and 3 does both.
  EXPECT_EQ(KRYstate(0), 2);
  EXPECT_EQ(KRYstate(1), 3);
  EXPECT_EQ(KRYstate(2), 0);
  EXPECT_EQ(KRYstate(3), 2);
  EXPECT_EQ(KRYTmain(), 1);
  EXPECT_EQ(KRYTrange(), kKrytNone);
  // Counts the tested rows: rows 0 and 3 in state 2 and row 1 in state 3.
  EXPECT_EQ(KRYTtest(), 3);
  EXPECT_EQ(nrdok, 1);

  // In OR mode no subfield row drives.
  table({{1, A100, "=", "b"}}, 1);
  MOVkry1();
  EXPECT_EQ(KRYTmain(), kKrytNone);
  EXPECT_EQ(KRYstate(0), 2);

  // A range of a '>' and a '<' index row: lower bound row 1, upper row 0.
  table({{0, RK, "<", "9"}, {0, RK, ">=", "5"}});
  MOVkry1();
  // The result is 17: the lower bound's row 1, plus 16 times one more than the upper bound's row
  // 0. Adding one keeps row 0 apart from "no upper bound", as the single '<' row further down
  // shows with a plain 0.
  EXPECT_EQ(KRYTrange(), 1 + 16 * 1);
  EXPECT_EQ(KRYstate(1), 1);
  // The upper bound only ends the walk, so its row is neither driving nor tested.
  EXPECT_EQ(KRYstate(0), 0);
  // The working row copies the lower bound, from its start (>=).
  EXPECT_EQ(KRYop(2), '>');
  // ">=" is carried out as '>' from document position 0. The references of the key "5" all lie
  // behind that position, so the bound itself is included.
  EXPECT_EQ(KRYdok(2), 0);
  EXPECT_EQ(std::memcmp(KRYval(2), KRYval(1), kKrytValue), 0);

  // Strictly greater starts past every reference of the bound key.
  table({{0, RK, ">", "5"}});
  MOVkry1();
  EXPECT_EQ(KRYdok(1), kKrytEnd);
  // A '<' walk starts at the lowest key.
  table({{1, C260, "<", "5"}});
  MOVkry1();
  EXPECT_EQ(KRYTrange(), 0);
  EXPECT_EQ(KRYstate(0), 3);
  // The working row follows the last criterion, so with one criterion it is row 1. Its empty value
  // sorts before every year.
  EXPECT_EQ(KRYval(1)[0], 0);
}

struct Validity {
  const char* what;
  std::vector<Row> rows;
  int mode;
  int expected;
};

// GoogleTest finds this by the argument's type and uses it to name the parameter in its output;
// without it the struct would be shown as raw bytes. It has to stay in the namespace of Validity.
void PrintTo(const Validity& c, std::ostream* os) { *os << c.what; }

class ValidityTest : public ::testing::TestWithParam<Validity> {};

TEST_P(ValidityTest, Tstkry) {
  big();
  const Validity& v = GetParam();
  table(v.rows, v.mode);
  // Clears the message text, so that a refusal left by an earlier case is not taken for one of
  // this case.
  BLAtek[0] = 0;
  EXPECT_EQ(TSTkry(), v.expected) << v.what;
  EXPECT_EQ(qeltest::last_message(), v.expected == 0 ? 0 : 445);
}

// The rules behind the table: under AND a range keeps to one index and does not go with an '='
// that an index could drive, while plain field tests may join it. Under OR, index rows must be '='
// and may be joined by system variables but not by field rows.
const Validity kValidity[] = {
    {"AND: '>' and '<' on one index", {{0, RK, ">", "1"}, {0, RK, "<", "5"}}, 0, 0},
    {"AND: '>' on two indexes", {{0, RK, ">", "1"}, {0, AU, ">", "A"}}, 0, -1},
    {"AND: a range and an index '='", {{0, RK, ">", "1"}, {0, AU, "=", "A"}}, 0, -1},
    {"AND: a range and an indexed subfield '='", {{0, RK, ">", "1"}, {1, A100, "=", "A"}}, 0, -1},
    {"AND: a range and a field test", {{0, RK, ">", "1"}, {1, D100, "+", ""}}, 0, 0},
    {"OR: index '=' and a field row", {{0, AU, "=", "A"}, {1, D100, "+", ""}}, 1, -1},
    {"OR: two index rows '='", {{0, AU, "=", "A"}, {0, SY, "=", "B"}}, 1, 0},
    {"OR: index range", {{0, RK, ">", "1"}, {0, RK, "<", "5"}}, 1, -1},
    {"OR: index '=' and a system variable", {{0, AU, "=", "A"}, {2, 10002, "+", ""}}, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Combinations, ValidityTest, ::testing::ValuesIn(kValidity));

// The merges over the small database: documents 3, 7, 9 have the author
// "A", documents 1, 7, 9, 12 the signature "B".
std::vector<int32_t> walk(int dir, int32_t from, bool step) {
  std::vector<int32_t> seen;
  // nrdok is both the starting number, itself included, and the place where SZUkry() leaves the
  // hit.
  nrdok = from;
  while (SZUkry(dir, 0) == 0) {
    seen.push_back(nrdok);
    // Steps off the hit in the direction of the walk; a merge asked again from the same number
    // would find the same document without end.
    if (step) nrdok += dir;
  }
  return seen;
}

TEST(Merge, AndHitsTheCommonDocumentsThenTurns) {
  const std::vector<int32_t>& n = small();
  table({{0, AU, "=", "A"}, {0, SY, "=", "B"}});
  ASSERT_EQ(TSTkry(), 0);
  MOVkry1();
  // The author list 3, 7, 9 and the signature list 1, 7, 9, 12 share 7 and 9, which are n[6] and
  // n[8] counted from 0.
  EXPECT_EQ(walk(1, 1, true), (std::vector<int32_t>{n[6], n[8]}));
  // Backward from before the last hit, with the positions the forward walk
  // left.
  EXPECT_EQ(walk(-1, n[8] - 1, true), (std::vector<int32_t>{n[6]}));
  // small() changed the open database; the tests that follow work on the big one.
  openBig();
}

TEST(Merge, OrGivesEachDocumentOnceBothWays) {
  const std::vector<int32_t>& n = small();
  table({{0, AU, "=", "A"}, {0, SY, "=", "B"}}, 1);
  ASSERT_EQ(TSTkry(), 0);
  MOVkry1();
  // Documents 7 and 9 stand in both lists and must still come out once.
  EXPECT_EQ(walk(1, 1, true), (std::vector<int32_t>{n[0], n[2], n[6], n[8], n[11]}));
  // Going backward, 0 as the start means from the end of the lists.
  EXPECT_EQ(walk(-1, 0, true), (std::vector<int32_t>{n[11], n[8], n[6], n[2], n[0]}));
  openBig();
}

TEST(Merge, RangeWalkTurnsNextToTheKey) {
  // '>' 2000 on the years: forward to the end, then backward from there
  // meets the same documents the other way round.
  table({{0, RK, ">=", "2020"}});
  MOVkry1();
  // No stepping of nrdok here: a range walk goes by key and then by reference, so the hits need
  // not rise in number and the walk keeps its own place in the index.
  std::vector<int32_t> fwd;
  while (SZUkry(1, 0) == 0) fwd.push_back(nrdok);
  std::vector<int32_t> back;
  while (SZUkry(-1, 0) == 0) back.push_back(nrdok);
  std::reverse(back.begin(), back.end());
  ASSERT_FALSE(fwd.empty());
  // Compared as lists, so that a document met twice, under two of its years, must be met twice in
  // both directions. Only the comparison with the model is made on sets.
  EXPECT_EQ(back, fwd);
  EXPECT_EQ(std::set<int32_t>(fwd.begin(), fwd.end()), brute([](const Doc& d) { return yearIn(d, 2020, 99999); }));
}

TEST(Search, SequentialReadingSkipsDeletedNumbersFromTheStart) {
  big();
  int32_t firstDeleted = 0;
  for (const Doc& d : big())
    if (d.deleted) {
      firstDeleted = d.number;
      break;
    }
  ASSERT_GT(firstDeleted, 0);
  // Only a non-indexed field row: every document from the start number on.
  table({{1, A300, "+", ""}});
  MOVkry1();
  // The start is a number that must not be returned, so the reading has to move on by itself.
  nrdok = firstDeleted;
  ASSERT_EQ(SZUkry(1, 0), 0);
  EXPECT_GT(nrdok, firstDeleted);
  EXPECT_FALSE(modelDoc(nrdok)->deleted);
  // Each number passed over needs a reason: no such document, a deleted one, or one without 300 a.
  // This catches a search that skips a hit.
  for (int32_t n = firstDeleted; n < nrdok; ++n) {
    const Doc* d = modelDoc(n);
    EXPECT_TRUE(d == nullptr || d->deleted || count(*d, A300) == 0) << n;
  }
}

TEST(Adjust, RightAlignsToTheKeyLength) {
  big();
  table({{0, RK, ">", "25"}});
  SZUadj(KRYind(0), 0);
  // The two codes of "25" move to the last two of eight bytes, behind six zeros. A four-digit year
  // has its first code at byte 4, so 25 sorts below 1990; left-aligned, "1990" would come first.
  const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 66, 69};
  EXPECT_EQ(std::memcmp(KRYval(0), expected, 8), 0);
  // Aligned already, or empty: left alone.
  SZUadj(KRYind(0), 0);
  EXPECT_EQ(std::memcmp(KRYval(0), expected, 8), 0);
  table({{0, RK, "<", ""}});
  SZUadj(KRYind(0), 0);
  EXPECT_EQ(KRYval(0)[7], 0);
  // An index without the flag keeps values as typed.
  table({{0, AU, "=", "Ab"}});
  SZUadj(KRYind(0), 0);
  // The first code is still at byte 0, so the value was not moved to the right.
  EXPECT_EQ(KRYval(0)[0], 2);
}

// ------------------------------------------------------- counting, marking

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    big();
    // The list area is allocated on first use and shared by the tests; only its length LISPOL is
    // reset.
    if (LISTA == nullptr) DAJAREB(1, 1);
    LISPOL = 0;
    // czylicI at 0 and szulic at 1 are the setting in which counting shows its message;
    // CountMessageOnlyWhenAsked reverses both.
    czylicI = 0;
    szulic = 1;
  }
  void TearDown() override { LISPOL = 0; }
  std::vector<int32_t> list() const { return std::vector<int32_t>(LISTA, LISTA + LISPOL); }
};

TEST_F(ListTest, CountOverTheBase) {
  table({{1, A100, "=", samples().author}});
  MOVkry1();
  BLAtek[0] = 0;
  SZUlic();
  const auto expected = brute([](const Doc& d) { return anyEq(d, A100, samples().author); });
  EXPECT_EQ(zilu, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(qeltest::last_message(), 780);
}

TEST_F(ListTest, CountInListMode) {
  // Ten entries, three of them hits.
  const auto hits = brute([](const Doc& d) { return anyEq(d, A900, "S-7"); });
  const auto misses = brute([](const Doc& d) { return anyEq(d, A900, "S-9"); });
  ASSERT_GE(hits.size(), 3u);
  ASSERT_GE(misses.size(), 7u);
  auto h = hits.begin();
  auto m = misses.begin();
  // i = 1, 4 and 7 take hits and the other seven take misses, which is why at least 3 and 7
  // documents are required above.
  for (int i = 0; i < 10; ++i) LISTA[LISPOL++] = (i % 3 == 1) ? *h++ : *m++;
  table({{1, A900, "=", "S-7"}});
  MOVkry1();
  // The value -1 in place of the number of tested rows selects list mode: SZUlic() then goes
  // through LISTA and not the base. It has to be set after MOVkry1(), whose planning leaves that
  // number there.
  KRYTtestU(-1);
  SZUlic();
  EXPECT_EQ(zilu, 3);
  EXPECT_EQ(LISPOL, 10) << "counting leaves the list alone";
}

TEST_F(ListTest, CountMessageOnlyWhenAsked) {
  table({{1, A900, "=", "S-7"}});
  MOVkry1();
  szulic = 0;
  czylicI = 1;
  BLAtek[0] = 0;
  SZUlic();
  EXPECT_EQ(qeltest::last_message(), 0);
  // The count is made even when no message is shown.
  EXPECT_GT(zilu, 0);
}

TEST_F(ListTest, CountOverARangeTakesEachDocumentOnce) {
  // A document with two years in the range is met twice by the walk.
  const auto expected = brute([](const Doc& d) { return yearIn(d, 2010, 2012); });
  // Makes sure that the document with two years in the range is among the hits; without it the
  // count could not show a double.
  ASSERT_TRUE(expected.count(crafted().rangeTwice));
  table({{0, RK, ">=", "2010"}, {0, RK, "<=", "2012"}});
  MOVkry1();
  SZUlic();
  EXPECT_EQ(zilu, static_cast<int32_t>(expected.size()));
}

TEST_F(ListTest, MarkAddsEachHitOnce) {
  const auto expected = brute([](const Doc& d) { return yearIn(d, 2010, 2012); });
  // One hit is held already; a range walk meets a document with two years
  // in the range twice.
  LISTA[LISPOL++] = *expected.begin();
  table({{0, RK, ">=", "2010"}, {0, RK, "<=", "2012"}});
  MOVkry1();
  BLAtek[0] = 0;
  SZUzna();
  EXPECT_EQ(qeltest::last_message(), 785);
  const std::vector<int32_t> l = list();
  EXPECT_EQ(std::set<int32_t>(l.begin(), l.end()), expected);
  // The equal sets rule out missing and foreign documents, and the equal sizes rule out doubles.
  // The entry held before the marking must also stay first.
  EXPECT_EQ(l.size(), expected.size());
  EXPECT_EQ(l[0], *expected.begin());
}

TEST_F(ListTest, MarkInListModeKeepsHitsInOrder) {
  const auto hits = brute([](const Doc& d) { return anyEq(d, A900, "S-7"); });
  const auto misses = brute([](const Doc& d) { return anyEq(d, A900, "S-9"); });
  std::vector<int32_t> in;
  // Hits are taken from the highest number down, so the list is not sorted and an order by number
  // would not pass for the list's own order.
  auto h = hits.rbegin();
  auto m = misses.begin();
  for (int i = 0; i < 9; ++i) in.push_back((i % 2) ? *h++ : *m++);
  for (int32_t n : in) LISTA[LISPOL++] = n;
  // Cleared so that the 1 expected at the end can come only from the marking.
  LISwsk = 0;
  table({{1, A900, "=", "S-7"}});
  MOVkry1();
  KRYTtestU(-1);
  SZUzna();
  std::vector<int32_t> kept;
  // In list mode marking removes the entries that do not match, where over the base it adds the
  // ones that do.
  for (int32_t n : in)
    if (hits.count(n)) kept.push_back(n);
  EXPECT_EQ(list(), kept);
  EXPECT_EQ(LISwsk, 1);
}

}  // namespace

// ----------------------------------------------------- synonym substitution

class Synonym : public ::testing::Test {
 protected:
  void SetUp() override {
    big();
    author = samples().author;
    // The linked database: a document whose first text is an author of the
    // big database, its variant under the signature index.
    static bool made = false;
    // The linked database is built once for the whole run. Building it changes the open database,
    // so the big one is opened again afterwards.
    if (!made) fresh("au", std::string(kStructure) + "doc\n100 $a " + author + "\n900 $a Wariant\n");
    made = true;
    openBig();
    char* nb = reinterpret_cast<char*>(BUFOR);
    std::memset(nb, 0, 300);
    std::strcpy(nb, "au");
    // The linked database's indexes are added behind those of the big one. The search for "SY"
    // starts at this count, since the big database has an index of the same symbol.
    const int before = OPIind.count;
    ASSERT_GE(USTnazB(1), 0);
    ASSERT_EQ(OTWbaz0(2, 'r', 'r', 'r'), 0);
    // Its index table is read under its own description record.
    const OrgRecord main = OPIorg;
    ASSERT_EQ(CZYTopio(2), 0);
    ASSERT_EQ(CZYTopii(2, &OPIind1), 0);
    // Reading the second description overwrites OPIorg; the record of the big database is put back
    // before anything searches it.
    OPIorg = main;
    for (int k = before; k < OPIind.count; ++k)
      if (std::memcmp(OPIind.e[k].symbol, "SY", 2) == 0) linked = k;
    ASSERT_GT(linked, 0);
    // One substitution takes three numbers: the author index of the big database, the linked
    // database 2, and the signature index there. TABsynL is the count of numbers in use, so 3
    // means one substitution.
    TABsynN[0] = static_cast<int16_t>(KRYind0(AU));
    TABsynN[1] = 2;
    TABsynN[2] = static_cast<int16_t>(linked);
    TABsynL = 3;
  }
  void TearDown() override {
    // With a length of 0 no substitution is left for later tests, whose author values would
    // otherwise be looked up in a database that is closed here.
    TABsynL = 0;
    ZAMbaz(2);
    CZYTopi(0, 0);
  }
  // The index table entry of a list position.
  static int KRYind0(int position) { return OPIindI.index[position]; }
  std::string author;
  int linked = 0;
};

TEST_F(Synonym, AnAbsentValueTakesTheLinkedDocumentsFirstText) {
  table({{0, AU, "=", "Wariant"}});
  MOVkry1();
  // Any position other than 0 will do: the check after USTsyn() shows that it was set back, so
  // that the new value is walked from its first reference.
  KRYdokU(0, 1234);
  ASSERT_EQ(USTsyn(), 0);
  EXPECT_EQ(KRYdok(0), 0);
  const auto expected = brute([&](const Doc& d) { return anyEq(d, A100, author); });
  ASSERT_FALSE(expected.empty());
  std::set<int32_t> found;
  nrdok = 1;
  while (SZUkry(1, 0) == 0) found.insert(nrdok++);
  EXPECT_EQ(found, expected);
}

TEST_F(Synonym, APresentValueStays) {
  table({{0, AU, "=", author}});
  MOVkry1();
  uint8_t before[kKrytValue];
  std::memcpy(before, KRYval(0), sizeof before);
  ASSERT_EQ(USTsyn(), 0);
  // The whole value field is compared, so a partly overwritten value would show as well.
  EXPECT_EQ(std::memcmp(before, KRYval(0), sizeof before), 0);
}

TEST_F(Synonym, ALinkedLookUpThatFailsStops) {
  table({{0, AU, "=", "Nieznany"}});
  MOVkry1();
  // The value is in neither database, so there is no text to put in its place and the call reports
  // failure.
  EXPECT_EQ(USTsyn(), -1);
}

TEST(Progress, TheDocumentBeingTestedEveryHundred) {
  big();
  // A row no document satisfies: every document is read and tested.
  table({{1, A245, "@", "NIC TAKIEGO"}});
  // Row 24, counted from 0, is blanked first, so that whatever the search leaves there is its own.
  std::memset(ekranZ + 24 * 80, ' ', 80);
  EXPECT_TRUE(search(true).empty());
  const std::string field = screen(24).substr(36);
  ASSERT_FALSE(field.empty());
  EXPECT_EQ(field.size(), 8u);
  const int32_t shown = std::atoi(field.c_str());
  EXPECT_GT(shown, 0);
  // The number left on the screen must belong to a live document, since deleted ones are not
  // tested.
  EXPECT_TRUE(modelDoc(shown) != nullptr && !modelDoc(shown)->deleted);
}

}  // namespace search_test
