// JOX end to end: each side's identifiers coded with its own identifier
// index's settings.  The readers' index keeps punctuation, the books' does
// not: readers "A-1" and "A.1" are two readers in the loans file as in the
// readers database.
#include <gtest/gtest.h>

#include <string>

#include "loans/jox/joxe2e.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/standardset.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace jox_identifiers_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// The standard readers with an identifier index that keeps punctuation
// (flags 12: parentheses skipped, punctuation kept) and two readers whose
// identifiers differ only in it: A-1 (document 9) and A.1 (document 10).
const char* const kReaders =
    "index ID karta 20 flags 12 unique\n"
    "index NA nazwisko 40\n"
    "field 100\n"
    "sub a index ID loans 04\n"
    "sub n index NA\n"
    "sub s loans 40\n"
    "doc\n100 $a C1 $n Kowalska, Anna $s 0\n"
    "doc\n100 $a C2 $n Nowak, Jan $s 0\n"
    "doc\n100 $a C3 $n Wiśniewski, Piotr $s 1\n"
    "doc\n100 $a C4 $n Żak, Łucja $s 0\n"
    "doc\n100 $a A-1 $n Pierwszy, Adam $s 0\n"
    "doc\n100 $a A.1 $n Drugi, Adam $s 0\n";

void fixture(Sandbox& box) {
  joxe2e::writeList(box, "Ksiazki r kat czyt");
  ASSERT_EQ(qeltest::inDir(box, [] {
              return loanstest::buildSet(loanstest::kStandardBooks, kReaders, loanstest::kStandardLoans);
            }),
            "");
}

std::string desk(const std::string& book, const std::string& reader) {
  return joxe2e::kOpen + " D \\ESC " + book + " \\ENTE \\TBL \\ESC " + reader + " \\ENTE \\TBL ";
}
const std::string kEnd = " \\FC0 \\F0 \\F0";

TEST(JoxIdentifiers, ReadersApartOnlyByPunctuationKeepTheirOwnLoans) {
  Sandbox box;
  fixture(box);
  const RunResult lent = box.run("JOX", {"bazospis"}, desk("Ż-103", "A-1") + "\\F8 \\ENTE \\ENTE" + kEnd, joxe2e::clock());
  EXPECT_EQ(lent.exit_code, 0) << lent.screen_text();
  const std::string d = loanstest::dumpJox(box.path("kat.jox"));
  EXPECT_NE(d.find("book=\"Ż 103\" ref=9 reader=\"A-1\""), std::string::npos) << d;
  // A-1's panel lists the loan; A.1's does not, and A.1 cannot return it.
  const RunResult a1 = box.run("JOX", {"bazospis"}, desk("Ż-103", "A-1"), joxe2e::clock());
  EXPECT_NE(a1.screen_text().find("Ż 103 (W)"), std::string::npos) << a1.screen_text();
  const RunResult other = box.run("JOX", {"bazospis"}, desk("Ż-104", "A.1"), joxe2e::clock());
  EXPECT_TRUE(other.screen_contains("Drugi, Adam")) << other.screen_text();
  EXPECT_EQ(other.screen_text().find("Ż 103"), std::string::npos) << other.screen_text();
  const RunResult lendToOther =
      box.run("JOX", {"bazospis"}, desk("Ż-103", "A.1") + "\\F8", joxe2e::clock());
  EXPECT_TRUE(lendToOther.screen_contains("Ten egzemplarz jest wypożyczony")) << lendToOther.screen_text();
}

}  // namespace

}  // namespace jox_identifiers_e2e_test

namespace jox_identifiers_e2e_test {

namespace {

// ------------------------------------------ a "(" inside an identifier

// Copies and a reader whose identifiers hold a bracket of their own.  The
// books' identifier index is the standard one without its flag 10, so that
// it codes the brackets' contents: B(2)01 and B(3)01 are two copies of one
// title (document 5).  The readers are the standard ones and R(7)2
// (document 9), whose standard index (flag 10: a bracket's contents passed
// over) codes it as "R 2".
std::string bracketBooks() {
  std::string s = loanstest::kStandardBooks;
  s.erase(s.find("doc\n"));
  s.replace(s.find(" flags 10"), 9, "");
  return s + "doc\n245 $a Przedwiośnie\n852 $h B(2)01 $s 0\n852 $h B(3)01 $s 0\n";
}
std::string bracketReaders() {
  return std::string(loanstest::kStandardReaders) + "doc\n100 $a R(7)2 $n Rybak, Ewa $s 0\n";
}

TEST(JoxIdentifiers, BracketsInsideIdentifiersOnBothSides) {
  Sandbox box;
  joxe2e::writeList(box, "Ksiazki r kat czyt");
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildSet(bracketBooks(), bracketReaders(), ""); }), "");
  // B(3)01 typed: its copy is the one selected and lent, to R(7)2.
  const RunResult lent = box.run("JOX", {"bazospis"}, desk("B(3)01", "R(7)2") + "\\F8 \\ENTE \\ENTE", joxe2e::clock());
  const std::string shown = lent.screen_text();
  EXPECT_NE(shown.find("B(2)01 ( )"), std::string::npos) << shown;
  EXPECT_NE(shown.find("B(3)01 (W)"), std::string::npos) << shown;
  // The reader's panel lists his loan, the book as its key holds it.
  EXPECT_NE(shown.find("B 3 01 (W)"), std::string::npos) << shown;
  std::string d = loanstest::dumpJox(box.path("kat.jox"));
  EXPECT_NE(d.find("  book=\"B 3 01\" ref=9 reader=\"R 2\" mark=W"), std::string::npos) << d;
  EXPECT_NE(d.find("  reader=\"R 2\" book=\"B 3 01\" ref=5 mark=W"), std::string::npos) << d;
  EXPECT_NE(d.find("loan=240305 return=000000 book=\"B 3 01\" reader=\"R 2\" seq=0"), std::string::npos) << d;
  // The other copy is free: lent to C1, not refused as lent.
  const RunResult second =
      box.run("JOX", {"bazospis"}, desk("B(2)01", "C1") + "\\F8 \\ENTE \\ENTE" + kEnd, joxe2e::clock());
  EXPECT_FALSE(second.screen_contains("Ten egzemplarz jest wypożyczony")) << second.screen_text();
  d = loanstest::dumpJox(box.path("kat.jox"));
  EXPECT_NE(d.find("  book=\"B 2 01\" ref=5 reader=\"C1\" mark=W"), std::string::npos) << d;
  EXPECT_NE(d.find("lw key=32 data=79 dups=N keys=2\n"), std::string::npos) << d;
  // R(7)2 returns his copy from his panel: * shows its book, F7, T.
  const RunResult back =
      box.run("JOX", {"bazospis"}, desk("B(2)01", "R(7)2") + "\\TBL * \\F7 T" + kEnd, joxe2e::clock());
  EXPECT_EQ(back.exit_code, 0) << back.screen_text();
  d = loanstest::dumpJox(box.path("kat.jox"));
  EXPECT_EQ(d.find("reader=\"R 2\" mark=W"), std::string::npos) << d;
  EXPECT_NE(d.find("  book=\"B 2 01\" ref=5 reader=\"C1\" mark=W"), std::string::npos) << d;
  EXPECT_NE(d.find("loan=240305 return=240305 book=\"B 3 01\" reader=\"R 2\" seq=1"), std::string::npos) << d;
}

// The standard books index (flag 10) codes II(2)-123 as "II 123": the loan
// is stored under that key, so the panel shows the copy lent and the
// reader's loan, and the return finds it.
TEST(JoxIdentifiers, TextAfterABracketOfTheDefaultIndex) {
  Sandbox box;
  joxe2e::writeList(box, "Ksiazki r kat czyt");
  std::string books = loanstest::kStandardBooks;
  books += "doc\n245 $a Pan Tadeusz\n852 $h II(2)-123 $s 0\n";
  ASSERT_EQ(qeltest::inDir(box, [&] { return loanstest::buildStandardSet(books, ""); }), "");
  const RunResult lent =
      box.run("JOX", {"bazospis"}, desk("II(2)-123", "C4") + "\\F8 \\ENTE \\ENTE", joxe2e::clock());
  EXPECT_NE(lent.screen_text().find("II(2)-123 (W)"), std::string::npos) << lent.screen_text();
  EXPECT_NE(lent.screen_text().find("II 123 (W)"), std::string::npos) << lent.screen_text();
  std::string d = loanstest::dumpJox(box.path("kat.jox"));
  EXPECT_NE(d.find("  book=\"II 123\" ref=8 reader=\"C4\" mark=W"), std::string::npos) << d;
  const RunResult back =
      box.run("JOX", {"bazospis"}, desk("II(2)-123", "C4") + "\\F7 T" + kEnd, joxe2e::clock());
  EXPECT_EQ(back.exit_code, 0) << back.screen_text();
  d = loanstest::dumpJox(box.path("kat.jox"));
  EXPECT_EQ(d.find("book=\"II 123\" ref=8 reader"), std::string::npos) << d;
  EXPECT_NE(d.find("loan=240305 return=240305 book=\"II 123\" reader=\"C4\" seq=1"), std::string::npos) << d;
}

// ------------------------------------------ the document's own copy

// A title whose reference subfield (500 $r, loans flag 10) names one of
// its copies, identifiers with brackets coded whole.  O on the books panel
// selects the copy the reference names, keyed from the subfield as
// stored, as every other operation keys it; F8 lends that copy.  The
// screen lays some references out otherwise than they code: it leaves out
// the "||" after which the key starts ("egz. Ż(3)01" on the panel, the key
// of "Ż(3)01") and shows the escape "~~" as one "~", which the key skips.
TEST(JoxIdentifiers, OwnCopyIsTheOneTheReferenceNamesAsStored) {
  const struct {
    const char* reference;  // 500 $r as entered
    const char* lent;       // the copy lent, as its key holds it
  } cases[] = {{"Ż(3)01", "Ż 3 01"}, {"Ż(2)01(P)", "Ż 2 01"}, {"Ż(3)01  ", "Ż 3 01"},
               {"egz. ||Ż(3)01", "Ż 3 01"}, {"Ż(2)~~01", "Ż 2 01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    Sandbox box;
    joxe2e::writeList(box, "Ksiazki r kat czyt");
    std::string books = loanstest::kStandardBooks;
    books.erase(books.find("doc\n"));
    books.replace(books.find(" flags 10"), 9, "");
    books.insert(books.find("loanstd"), "field 500\nsub r loans 10\n");
    books += std::string("doc\n245 $a Przedwiośnie\n852 $h Ż(2)01 $s 0\n852 $h Ż(3)01 $s 0\n500 $r ") + c.reference + "\n";
    ASSERT_EQ(qeltest::inDir(box, [&] { return loanstest::buildSet(books, loanstest::kStandardReaders, ""); }), "");
    const std::string other = std::string(c.lent) == "Ż 3 01" ? "Ż(2)01" : "Ż(3)01";
    const RunResult r =
        box.run("JOX", {"bazospis"}, desk(other, "C1") + "O \\F8 \\ENTE \\ENTE" + kEnd, joxe2e::clock());
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const std::string d = loanstest::dumpJox(box.path("kat.jox"));
    EXPECT_NE(d.find(std::string("  book=\"") + c.lent + "\" ref=5 reader=\"C1\" mark=W"), std::string::npos) << d;
    EXPECT_NE(d.find("lw key=32 data=79 dups=N keys=1\n"), std::string::npos) << d;
  }
}

}  // namespace

}  // namespace jox_identifiers_e2e_test
