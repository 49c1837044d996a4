// Selection conditions of the loans lists: the pattern match, the form
// buffer's numbers and dates both ways, the check of the limits and names,
// and the loan test over loans put in the lw and pw images, with the
// document conditions answered by a stand-in pair of databases.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JAKwyb.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXPLIK.h"
#include "loanstest.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace conditions_test {

namespace {

using loanstest::kToday;

// Returns 0 for a match and -1 for none. Lengths are passed on their own, so a text may contain
// NUL bytes.
int zgo(const std::string& text, const std::string& pattern) {
  return loans::CzyZgo(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()),
                       reinterpret_cast<const uint8_t*>(pattern.data()), static_cast<int>(pattern.size()));
}

// The parts of a pattern between stars are looked for in order, each after the end of the one
// before. "ab*ab" therefore fits "abab" but not "ab", where the first part has used up the text.
TEST(LoanPatterns, MatchTable) {
  // Texts in Mazovia, the loans programs' own code page.
  qeltest::SavedGlobals saved{wsklitM};
  wsklitM = 0;
  const struct {
    const char* text;
    const char* pattern;
    int result;
  } cases[] = {
      {"abcd ksiazka", "ab?d", 0},
      {"ABXD", "ab?d", 0},
      {"xabcd", "ab?d", -1},
      {"anything at all", "*", 0},
      {"", "*", 0},    // a pattern of stars alone matches an empty comment too
      {"", "**", 0},
      {"", "*?", -1},
      {"anything at all", "        ", 0},
      {"", "", 0},
      {"", "a", -1},
      {"   ", "a", -1},
      {"Kowalska", "kow", 0},
      {"Kowalska", "wal", -1},          // no star: the text must begin with it
      {"Kowalska", "*wal", 0},          // a leading star: anywhere
      {"Kowalska", "*wal*ka", 0},
      {"Kowalska", "K*ka", 0},
      {"Kowalska", "K*ak", -1},         // the second part only after the first
      {"abab", "ab*ab", 0},
      {"ab", "ab*ab", -1},
      {"Kowalska", "Kowalska zofia", -1},
      {"Ko", "Kow", -1},               // a pattern longer than the text
      {"Kowalska    ", "Kowalska  ", 0},  // trailing blanks of both ignored
      {MZ("Łódź ŻÓŁW"), MZ("łódź żółw"), 0},  // Polish letters without case
      {MZ("Ąb"), MZ("ą?"), 0},
      {"abc", "a?c*", 0},
      {"ab", "a?c", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    EXPECT_EQ(zgo(c.text, c.pattern), c.result);
  }
  // NUL bytes inside the text count as blanks.
  EXPECT_EQ(zgo(std::string("a\0b", 3), "a b"), 0);
  // The length is given explicitly because a string built from the literal alone would end at the
  // first NUL. The two NULs count as trailing blanks and are ignored like them.
  EXPECT_EQ(zgo(std::string("abc\0\0", 5), "abc"), 0);
  EXPECT_EQ(zgo(std::string("\0\0", 2), "a"), -1);
}

// The stand-in pair of databases: documents by identifier and their
// elements' first occurrences.
struct FakeDb {
  // Database 0 holds the books and 1 the readers. The inner map goes from an element number to the
  // text of its first occurrence.
  std::map<std::string, std::map<int, std::string>> docs[2];  // by the 32-byte identifier
  std::map<std::string, std::string> names[2];                 // the identifier's text (UTF-8)
  // The document found by the last successful fakeDocument call. fakeOccurrence reads from it, so
  // the document has to be fetched first.
  std::map<int, std::string>* current = nullptr;
  // The order of the entries is checked as well as their content, which shows when a document is
  // read needlessly.
  std::vector<std::string> asked;  // "db:identifier"
  bool unreadable = false;
};
// The callbacks in OGRbaz take no context argument, so they reach the test's database through this
// pointer. It is valid only between SetUp and TearDown.
FakeDb* fake = nullptr;

// Names arrive as 12 bytes padded with blanks and without a terminator, hence the explicit
// lengths. Two pairs are known: 100/n of the readers is element 3 and 245/a of the books is
// element 9. Anything else gives -1.
int fakeElement(int db, const char* field, const char* subfield) {
  const std::string f(field, 12), s(subfield, 12);
  if (db == 1 && f == "100         " && s == "n           ") return 3;
  if (db == 0 && f == "245         " && s == "a           ") return 9;
  return -1;
}

// Returns 0 when found, -1 when there is no such document and -2 when it exists but cannot be
// read. The request is logged before the lookup, so failed requests appear in asked too.
int fakeDocument(int db, const uint8_t* id) {
  const std::string t(reinterpret_cast<const char*>(id), 32);
  fake->asked.push_back(std::to_string(db) + ":" + fake->names[db][t]);
  auto it = fake->docs[db].find(t);
  if (it == fake->docs[db].end()) return -1;
  if (fake->unreadable) return -2;
  fake->current = &it->second;
  return 0;
}

// Hands out a pointer into the map's own string together with its length, so no copy is made and
// the text stays valid as long as the document is not changed.
int fakeOccurrence(int element, const uint8_t** text, int* length) {
  auto it = fake->current->find(element);
  if (it == fake->current->end()) return -1;
  *text = reinterpret_cast<const uint8_t*>(it->second.data());
  *length = static_cast<int>(it->second.size());
  return 0;
}

class LoanConditions : public loanstest::LoansTest {
 protected:
  void SetUp() override {
    LoansTest::SetUp();
    // Taken after the base SetUp and dropped before the base TearDown, so the two layers are
    // undone in reverse order. That is why saved2_ is optional and not a plain member.
    saved2_.emplace(loans::OGRjox, loans::OGRbaz, loans::opcje.OGRwsk, loans::opcje.WARmonC1, loans::opcje.WARmonC2, loans::opcje.NIEdru3,
                    loans::OGRbuf, CZYeof);
    fake = &db_;
    loans::OGRbaz = {fakeElement, fakeDocument, fakeOccurrence};
    loans::opcje.WARmonC1 = loans::opcje.WARmonC2 = loans::opcje.NIEdru3 = 0;
    // Puts the selection conditions at their defaults. Most loops below call it again for each
    // case, so a changed limit does not carry over.
    loans::JAKwyb0();
    // Readers C1 (Kowalska) and C2 (Nowak); books with a title in element 9.
    doc(1, "C1", {{3, MZ("Kowalska, Anna")}});
    // Element 7 exists only in C2 and Ż-102. The cases with option C= rely on that difference.
    doc(1, "C2", {{3, "Nowak, Jan"}, {7, "x"}});
    doc(0, "Ż-101", {{9, "Pan Tadeusz"}});
    doc(0, "Ż-102", {{9, "Lalka"}, {7, "x"}});
  }
  // saved2_ is reset before fake is cleared, so the callbacks are unbound from OGRbaz before their
  // pointer becomes null.
  void TearDown() override {
    qeltest::drop_script();
    saved2_.reset();
    fake = nullptr;
    LoansTest::TearDown();
  }
  // The key is the 32-byte identifier made from the Mazovia name, as the loan images carry it. The
  // UTF-8 name is kept beside it for readable entries in asked.
  void doc(int db, const std::string& name, std::map<int, std::string> elements) {
    const std::string id = loanstest::ident(qelfix::mz(name));
    db_.docs[db][id] = std::move(elements);
    db_.names[db][id] = name;
  }
  // A loan in the lw image, its block as given (names in UTF-8).
  void lw(const char* book, const char* reader, int32_t day, int16_t period, int16_t reminders = 0,
          int16_t latest = 0, const char* comment = "") {
    loan(qelfix::mz(book), qelfix::mz(reader), 5, 5, day, period, comment);
    // loan() has no arguments for the reminders, so the block is read back, completed and stored
    // again. latest is counted in days from the loan day: with day 11600 and latest 20 the last
    // reminder fell on day 11620.
    loans::LoanBlock b = loans::blokWL();
    b.reminders = reminders;
    b.latest = latest;
    loans::ustBlokWL(b);
  }
  FakeDb db_;
  std::optional<qeltest::SavedGlobals> saved2_;
};

TEST_F(LoanConditions, DefaultsBufferPicture) {
  loans::OGRjox.overTo = 12345;  // only the lowest four digits fit
  loans::OGRdoBuf();
  // The limits come in from-to pairs: loan day, due day, days overdue, reminder day, number of
  // reminders and period. Days take eight digits and numbers four, right-aligned, 72 bytes in all.
  // The other tests patch the buffer at these offsets, so 36 is the upper overdue limit and 56 the
  // lower reminder limit.
  EXPECT_EQ(std::string(loans::OGRbuf, 72),
            "19920101" "20240305" "19920101" "20991231" "   0" "2345" "19920101" "20240305" "   0" "  99"
            "   0" "9999");
  EXPECT_EQ(std::string(loans::OGRbuf + 72, 104), std::string(104, ' '));
  EXPECT_EQ(loans::OGRjox.readerElement, -1);
  EXPECT_EQ(loans::OGRjox.bookElement, -1);
}

// A blank inside a number counts as a 0 digit once a digit has come before it, so "12  " reads as
// 1200 and " 1 2" as 102.
TEST_F(LoanConditions, FormNumbersRead) {
  const struct {
    const char* digits;
    int32_t value;
  } cases[] = {
      {"12  ", 1200}, {"  12", 12}, {"    ", 0}, {"9999", 9999}, {" 1 2", 102}, {"0007", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    loans::JAKwyb0();
    // Fills the buffer with valid dates first. OGRzBuf stops at a bad date, and the numbers
    // patched in below would never be read.
    loans::OGRdoBuf();
    std::memcpy(loans::OGRbuf + 36, c.digits, 4);  // overdue to (i32)
    std::memcpy(loans::OGRbuf + 60, c.digits, 4);  // reminders to (u16)
    std::memcpy(loans::OGRbuf + 68, c.digits, 4);  // period to (u16)
    ASSERT_EQ(loans::OGRzBuf(), 0);
    EXPECT_EQ(loans::OGRjox.overTo, c.value);
    EXPECT_EQ(loans::OGRjox.remTo, c.value);
    EXPECT_EQ(loans::OGRjox.perTo, c.value);
  }
}

// Days count from 1992-01-01 as day 0, so 2000-01-01 is 8 * 365 + 2 = 2922. A date takes three
// form fields, year, month and day, which is why the four dates at the start of the form give 1,
// 4, 7 and 10. A blank in a date is refused, unlike one in a number: "2024013 " is not read as the
// 30th.
TEST_F(LoanConditions, FormDatesRead) {
  const struct {
    int offset;
    const char* date;
    int result;  // the year field's 1-based number, 0 read
    int32_t day;
  } cases[] = {
      {0, "20240229", 0, 11747},
      {0, "20000101", 0, 2922},
      {0, "20991231", 0, 39446},
      // The desk's window: 1992-2099, loans of the 1990s among them.
      {0, "19991231", 0, 2921},
      {0, "19920101", 0, 0},
      {0, "19911231", 1, 0},  // the editor takes it, the parse does not
      {8, "20230229", 4, 0},
      {16, "20241301", 7, 0},
      {24, "2024013 ", 10, 0},
      {40, "20240100", 15, 0},
      {48, "30000101", 18, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    loans::JAKwyb0();
    loans::OGRdoBuf();
    std::memcpy(loans::OGRbuf + c.offset, c.date, 8);
    // A marker for how far the reading got: it turns up in remFrom only when the numbers were
    // reached.
    std::memcpy(loans::OGRbuf + 56, "  12", 4);  // reminders from
    EXPECT_EQ(loans::OGRzBuf(), c.result);
    if (c.result == 0) {
      EXPECT_EQ(c.offset == 0 ? loans::OGRjox.loanFrom : loans::OGRjox.loanTo, c.offset == 0 ? c.day : kToday);
      EXPECT_EQ(loans::OGRjox.remFrom, 12);
    } else {
      EXPECT_EQ(loans::OGRjox.remFrom, 0) << "numbers are not read after a bad date";
    }
  }
  // The dates before the bad one are stored.
  loans::JAKwyb0();
  loans::OGRdoBuf();
  std::memcpy(loans::OGRbuf + 0, "20100101", 8);
  std::memcpy(loans::OGRbuf + 16, "20100202", 8);
  std::memcpy(loans::OGRbuf + 24, "20109999", 8);
  EXPECT_EQ(loans::OGRzBuf(), 10);
  // 2010-01-01 is 18 * 365 + 5 leap days = 6575, and 2010-02-02 is 32 days later. dueTo, the bad
  // date, keeps its default.
  EXPECT_EQ(loans::OGRjox.loanFrom, 6575);
  EXPECT_EQ(loans::OGRjox.dueFrom, 6607);
  EXPECT_EQ(loans::OGRjox.dueTo, 39446);
}

// The results are numbers in the same field count as OGRzBuf's: 13 and 14 are the overdue limits,
// 15 starts the reminder day, and 25 and 28 are the reader's and the book's field names. Equal
// limits are accepted; only a lower limit above the upper one is refused.
TEST_F(LoanConditions, CheckNamesTheFieldToGoBackTo) {
  const struct {
    const char* what;
    void (*change)(loans::LoanSelectionConditions&);
    int result;
  } cases[] = {
      {"defaults", [](loans::LoanSelectionConditions&) {}, 0},
      {"loan", [](loans::LoanSelectionConditions& o) { o.loanFrom = o.loanTo + 1; }, 1},
      {"due", [](loans::LoanSelectionConditions& o) { o.dueFrom = 39446; o.dueTo = 39445; }, 7},
      {"overdue", [](loans::LoanSelectionConditions& o) { o.overFrom = 10; o.overTo = 9; }, 13},
      {"reminder day", [](loans::LoanSelectionConditions& o) { o.remDayFrom = o.remDayTo + 1; }, 15},
      {"reminders", [](loans::LoanSelectionConditions& o) { o.remFrom = 100; }, 21},
      {"period", [](loans::LoanSelectionConditions& o) { o.perFrom = 9999; o.perTo = 10; }, 23},
      {"equal limits", [](loans::LoanSelectionConditions& o) { o.perFrom = o.perTo = 10; o.overFrom = o.overTo; }, 0},
      {"reader subfield unknown",
       [](loans::LoanSelectionConditions& o) { std::memcpy(o.readerField, "100", 3); std::memcpy(o.readerSub, "z", 1); }, 25},
      {"book subfield unknown",
       [](loans::LoanSelectionConditions& o) { std::memcpy(o.bookField, "245", 3); std::memcpy(o.bookSub, "q", 1); }, 28},
      {"subfield without field",
       [](loans::LoanSelectionConditions& o) { std::memcpy(o.readerSub, "n", 1); }, 25},
      {"reader and book found",
       [](loans::LoanSelectionConditions& o) {
         // Blanks between the characters are part of the case: OGRspr must squeeze them out before
         // it looks the name up, or the database would be asked for a field it does not know.
         std::memcpy(o.readerField, " 1 0 0", 6);
         std::memcpy(o.readerSub, "   n", 4);
         std::memcpy(o.bookField, "245", 3);
         std::memcpy(o.bookSub, "a", 1);
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    loans::JAKwyb0();
    c.change(loans::OGRjox);
    EXPECT_EQ(loans::OGRspr(), c.result);
  }
  // The last case: names lost their blanks and the elements were found.
  EXPECT_EQ(std::string(loans::OGRjox.readerField, 12), "100         ");
  EXPECT_EQ(std::string(loans::OGRjox.readerSub, 12), "n           ");
  EXPECT_EQ(loans::OGRjox.readerElement, 3);
  EXPECT_EQ(loans::OGRjox.bookElement, 9);
  // Cleared names keep the condition found before.
  std::memset(loans::OGRjox.readerField, ' ', 12);
  std::memset(loans::OGRjox.readerSub, ' ', 12);
  EXPECT_EQ(loans::OGRspr(), 0);
  EXPECT_EQ(loans::OGRjox.readerElement, 3);
}

// Leading blanks are dropped and a run of blanks shrinks to one, so "  Ko   wal" becomes "Ko wal".
// The single blank after the star stays, because it is part of what has to match.
TEST_F(LoanConditions, CheckSqueezesPatterns) {
  std::memcpy(loans::OGRjox.readerPattern, "  Ko   wal  ", 12);
  std::memcpy(loans::OGRjox.bookPattern, "*  Pan  T   ", 12);
  EXPECT_EQ(loans::OGRspr(), 0);
  EXPECT_EQ(std::string(loans::OGRjox.readerPattern, 12), "Ko wal      ");
  EXPECT_EQ(std::string(loans::OGRjox.bookPattern, 12), "* Pan T     ");
}

// Today is day 11752. A loan of day 11600 for 14 days was due on 11614 and is 138 days overdue;
// one due today counts as 0. Period 30000 means open-ended: its due day is still compared once
// dueTo is lowered, so 11000 + 30000 = 41000 fails against 39445 and 9000 + 30000 = 39000 passes.
// The period limits do not reject it.
TEST_F(LoanConditions, LoanTestRanges) {
  const struct {
    const char* what;
    int32_t day;
    int16_t period, reminders, latest;
    void (*change)(loans::LoanSelectionConditions&);
    int result;
  } cases[] = {
      {"lent today", kToday, 30, 0, 0, [](loans::LoanSelectionConditions&) {}, 0},
      // The defaults take the desk's whole window: a loan of 1999 is
      // reminded and listed as one of 2000.
      {"lent on 1999-12-31", 2921, 30, 0, 0, [](loans::LoanSelectionConditions&) {}, 0},
      {"lent on 1992-01-01, open-ended", 0, 30000, 0, 0, [](loans::LoanSelectionConditions&) {}, 0},
      // 11722 days overdue: past the overdue limit of 9999.
      {"lent on 1992-01-01 for 30 days", 0, 30, 0, 0, [](loans::LoanSelectionConditions&) {}, -1},
      {"lent on 2000-01-01", 2922, 30, 0, 0, [](loans::LoanSelectionConditions&) {}, 0},
      {"lent tomorrow", kToday + 1, 30, 0, 0, [](loans::LoanSelectionConditions&) {}, -1},
      {"open-ended", 11000, 30000, 0, 0, [](loans::LoanSelectionConditions&) {}, 0},
      {"period 9999", 11000, 9999, 0, 0, [](loans::LoanSelectionConditions&) {}, 0},
      {"99 reminders", 11000, 14, 99, 5, [](loans::LoanSelectionConditions&) {}, 0},
      {"100 reminders", 11000, 14, 100, 5, [](loans::LoanSelectionConditions&) {}, -1},
      {"open-ended, due limit lowered", 11000, 30000, 0, 0,
       [](loans::LoanSelectionConditions& o) { o.dueTo = 39445; }, -1},
      {"open-ended, loan day plus 30000 in range", 9000, 30000, 0, 0,
       [](loans::LoanSelectionConditions& o) { o.dueTo = 39445; }, 0},
      {"due after the limit", 11740, 30, 0, 0, [](loans::LoanSelectionConditions& o) { o.dueTo = 11769; }, -1},
      {"due on the limit", 11740, 30, 0, 0, [](loans::LoanSelectionConditions& o) { o.dueTo = 11770; }, 0},
      {"not yet due, overdue from 0", kToday, 30, 0, 0, [](loans::LoanSelectionConditions&) {}, 0},
      {"not yet due, overdue from 1", kToday, 30, 0, 0,
       [](loans::LoanSelectionConditions& o) { o.overFrom = 1; }, -1},
      {"138 days overdue, from 1", 11600, 14, 0, 0, [](loans::LoanSelectionConditions& o) { o.overFrom = 1; }, 0},
      {"138 days overdue, up to 100", 11600, 14, 0, 0,
       [](loans::LoanSelectionConditions& o) { o.overFrom = 1; o.overTo = 100; }, -1},
      {"due today, from 1", 11738, 14, 0, 0, [](loans::LoanSelectionConditions& o) { o.overFrom = 1; }, -1},
      {"open-ended, overdue from 1", 11000, 30000, 0, 0,
       [](loans::LoanSelectionConditions& o) { o.overFrom = 1; }, -1},
      {"no reminders, narrow reminder days", 11600, 14, 0, 0,
       [](loans::LoanSelectionConditions& o) { o.remDayFrom = o.remDayTo = 100; }, 0},
      {"last reminder before the range", 11600, 14, 2, 20,
       [](loans::LoanSelectionConditions& o) { o.remDayFrom = 11621; }, -1},
      {"last reminder on the range's start", 11600, 14, 2, 20,
       [](loans::LoanSelectionConditions& o) { o.remDayFrom = 11620; }, 0},
      {"last reminder after the range", 11600, 14, 2, 20,
       [](loans::LoanSelectionConditions& o) { o.remDayTo = 11619; }, -1},
      {"period below", 11600, 14, 0, 0, [](loans::LoanSelectionConditions& o) { o.perFrom = 15; }, -1},
      {"open-ended, period limited", 11000, 30000, 0, 0,
       [](loans::LoanSelectionConditions& o) { o.perFrom = 15; o.perTo = 20; }, 0},
      {"too few reminders", 11600, 14, 0, 0, [](loans::LoanSelectionConditions& o) { o.remFrom = 1; }, -1},
      {"too many reminders", 11600, 14, 2, 20, [](loans::LoanSelectionConditions& o) { o.remTo = 1; }, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    loans::JAKwyb0();
    c.change(loans::OGRjox);
    // Writes the loan after the limits are set; CzySpe takes the loan from the image its argument
    // names, 0 for lw and 1 for pw.
    lw("Ż-101", "C1", c.day, c.period, c.reminders, c.latest);
    EXPECT_EQ(loans::CzySpe(0), c.result);
    // The same loan in the pw image.
    loans::MOVstrWP();
    // The lw image is wiped after the copy, so the second check can agree with the first only by
    // reading pw.
    std::memset(loans::OPIindWL, 0, 64 + 47);
    EXPECT_EQ(loans::CzySpe(1), c.result);
  }
  EXPECT_TRUE(db_.asked.empty()) << "no document read without a document condition";
}

// An open-ended loan is never overdue, whatever day today is: a day far
// enough ahead for the loan day plus 30000 to lie in the past.
TEST_F(LoanConditions, OpenEndedNeverOverdue) {
  // The loan day plus 30000 is 33000, which is 6446 days before 39446. Counted as overdue it would
  // exceed overTo = 100 and be refused.
  lw("C-001", "C3", 3000, 30000);
  loans::OGRjox.loanTo = 39446;
  loans::OGRjox.overTo = 100;
  EXPECT_EQ(loans::CzySpeD(0, 39446), 0) << "not taken for 6446 days overdue";
  // An open-ended loan has 0 days overdue, so a lower limit of 1 excludes it.
  loans::OGRjox.overFrom = 1;
  EXPECT_EQ(loans::CzySpeD(0, 39446), -1);
}

TEST_F(LoanConditions, LoanTestComment) {
  const struct {
    const char* comment;
    const char* pattern;
    int result;
  } cases[] = {
      {"abcd", "ab?d", 0}, {"ABXD i inne", "ab?d", 0}, {"xabcd", "ab?d", -1}, {"", "*", 0},
      {"", "", 0},         {"", "a", -1},             {"uszkodzona okladka", "*okl", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.comment) + " / " + c.pattern);
    loans::JAKwyb0();
    // Copied without its terminator, so the default blanks after it stay and end the pattern. An
    // empty pattern leaves the field blank, which fits any comment.
    std::memcpy(loans::OGRjox.comment, c.pattern, std::strlen(c.pattern));
    lw("Ż-101", "C1", kToday, 30, 0, 0, c.comment);
    EXPECT_EQ(loans::CzySpe(0), c.result);
  }
}

// asked shows the order of the conditions: the reader is tested first, and when it fails the book
// is not read. In the last case the option and the pattern both concern the reader, yet the
// document is read once. A missing element fails even the pattern "*".
TEST_F(LoanConditions, LoanTestDocuments) {
  const struct {
    const char* what;
    const char* book;
    const char* reader;
    int32_t readerElement, bookElement;
    const char* readerPattern;
    const char* bookPattern;
    int c1, c2;  // option C=
    int result;
    std::vector<std::string> asked;
  } cases[] = {
      {"reader begins with", "Ż-101", "C1", 3, -1, "kow", "", 0, 0, 0, {"1:C1"}},
      {"reader does not", "Ż-101", "C2", 3, -1, "kow", "", 0, 0, -1, {"1:C2"}},
      {"reader contains", "Ż-101", "C1", 3, -1, "*anna", "", 0, 0, 0, {"1:C1"}},
      {"reader lacks the element", "Ż-101", "C1", 4, -1, "*", "", 0, 0, -1, {"1:C1"}},
      {"book title", "Ż-102", "C1", -1, 9, "", "lal", 0, 0, 0, {"0:Ż-102"}},
      {"reader fails first", "Ż-102", "C2", 3, 9, "kow", "lal", 0, 0, -1, {"1:C2"}},
      {"both", "Ż-102", "C1", 3, 9, "kow", "lal", 0, 0, 0, {"1:C1", "0:Ż-102"}},
      {"book must hold 7", "Ż-101", "C1", -1, -1, "", "", 1, 7, -1, {"0:Ż-101"}},
      {"book holds 7", "Ż-102", "C1", -1, -1, "", "", 1, 7, 0, {"0:Ż-102"}},
      {"book must not hold 7", "Ż-102", "C1", -1, -1, "", "", -1, 7, -1, {"0:Ż-102"}},
      {"reader must not hold 7", "Ż-102", "C1", -1, -1, "", "", -2, 7, 0, {"1:C1"}},
      {"reader must hold 7", "Ż-102", "C2", -1, -1, "", "", 2, 7, 0, {"1:C2"}},
      {"the option and the pattern", "Ż-102", "C2", 3, -1, "kow", "", 2, 7, -1, {"1:C2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    loans::JAKwyb0();
    // Sets the elements directly instead of going through the names and OGRspr; -1 means no
    // condition on that side.
    loans::OGRjox.readerElement = c.readerElement;
    loans::OGRjox.bookElement = c.bookElement;
    std::memcpy(loans::OGRjox.readerPattern, c.readerPattern, std::strlen(c.readerPattern));
    std::memcpy(loans::OGRjox.bookPattern, c.bookPattern, std::strlen(c.bookPattern));
    // The sign of the first number says whether the element must be present or absent, and its
    // size which document: 1 is the book and 2 the reader. The second number is the element. So -2
    // and 7 ask for readers without element 7.
    loans::opcje.WARmonC1 = c.c1;
    loans::opcje.WARmonC2 = c.c2;
    db_.asked.clear();
    lw(c.book, c.reader, kToday, 30);
    EXPECT_EQ(loans::CzySpe(0), c.result);
    EXPECT_EQ(db_.asked, c.asked);
  }
}

TEST_F(LoanConditions, MissingIdentifierRejectsWithOrWithoutMessage) {
  loans::OGRjox.readerElement = 3;
  // C9 is not in the fake database, so fakeDocument answers -1.
  lw("Ż-101", "C9", kToday, 30);
  loans::BLAnr = 0;
  // The message waits for a key, so one must be queued before the call. script_used() below
  // confirms that it was taken.
  qeltest::feed_keys("\\ESC");
  EXPECT_EQ(loans::CzySpe(0), -1);
  EXPECT_EQ(loans::BLAnr, 125);
  EXPECT_TRUE(qeltest::script_used());
  loans::BLAnr = 0;
  // The loan is still refused, but BLAnr stays 0 because no message is shown. No key is queued for
  // this call.
  loans::opcje.NIEdru3 = loans::kOpt3CondSkipMissing;  // option J=B
  EXPECT_EQ(loans::CzySpe(0), -1);
  EXPECT_EQ(loans::BLAnr, 0);
  // An unreadable document fails the side without a message.
  loans::opcje.NIEdru3 = 0;
  // The loan now names the existing reader C1, so the answer is -2 and not the -1 of a missing
  // identifier.
  db_.unreadable = true;
  lw("Ż-101", "C1", kToday, 30);
  EXPECT_EQ(loans::CzySpe(0), -1);
  EXPECT_EQ(loans::BLAnr, 0);
}

TEST_F(LoanConditions, NoDatabasesBoundFailsOnlyDocumentConditions) {
  // With no callbacks bound, a loan without document conditions is still accepted. A condition on
  // an element rejects it, and a field name cannot be looked up, so OGRspr sends the user back to
  // field 25.
  loans::OGRbaz = {};
  lw("Ż-101", "C1", kToday, 30);
  EXPECT_EQ(loans::CzySpe(0), 0);
  loans::OGRjox.bookElement = 9;
  EXPECT_EQ(loans::CzySpe(0), -1);
  std::memcpy(loans::OGRjox.readerField, "100", 3);
  std::memcpy(loans::OGRjox.readerSub, "n", 1);
  EXPECT_EQ(loans::OGRspr(), 25);
}

}  // namespace

}  // namespace conditions_test
