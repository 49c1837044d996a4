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
