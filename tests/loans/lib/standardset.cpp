/*
 * Turns three texts into a working loans data set on disk, ready for a test to open. The readers
 * and books databases are built first, because the loans are written with the books database open
 * and name documents of both by number. The loans file is then created, indexed, closed and
 * reopened before the loans text is run against it. Every step reports failure as a short string
 * naming the stage, and an empty string means success.
 */
#include "standardset.h"

#include <sys/stat.h>

#include <cstring>

#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/idcoding.h"
#include "loanstest.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/fixture.h"

namespace loanstest {

// Order matters: the loans text names these documents by position, so the fourth, Ż-104, is
// document 8 in "lend Ż-104 C1 8 5". Put new documents after the last one.
const char* const kStandardBooks =
    "index ID sygnatura 20 flags 10 unique\n"
    "index TY tytul 60\n"
    "field 245 index TY\n"
    "sub a\n"
    "field 852\n"
    "sub h index ID loans 04\n"
    "sub s loans 40\n"
    "loanstd 0 30 14 5 3 0 0 0 50\n"
    "loanstd 1 0 0 0 0 0 0 0 0\n"
    "loanstatus 0 zwykły\n"
    "loanstatus 1 czytelnia\n"
    "loanpass ab12\n"
    "doc\n245 $a Przedwiośnie\n852 $h Ż-101(P) $s 0\n"
    "doc\n245 $a Lalka\n852 $h Ż-102 $s 0\n"
    "doc\n245 $a Chłopi\n852 $h Ż-103 $s 0\n"
    "doc\n245 $a Ferdydurke\n852 $h Ż-104 $s 0\n"
    "doc\n245 $a Encyklopedia\n852 $h C-001 $s 1\n";

const char* const kStandardReaders =
    "index ID karta 20 flags 10 unique\n"
    "index NA nazwisko 40\n"
    "field 100\n"
    "sub a index ID loans 04\n"
    "sub n index NA\n"
    "sub s loans 40\n"
    "doc\n100 $a C1 $n Kowalska, Anna $s 0\n"
    "doc\n100 $a C2 $n Nowak, Jan $s 0\n"
    "doc\n100 $a C3 $n Wiśniewski, Piotr $s 1\n"
    "doc\n100 $a C4 $n Żak, Łucja $s 0\n";

// Book documents are numbered 5, 6, 7, 8, 9 and readers 5, 6, 7, 8 as the
// fixture builder gives them; days count from 1992-01-01 (11752 is today).
const char* const kStandardLoans =
    "# current loan\n"
    "lend Ż-101 C1 5 5 11752 30\n"
    "# overdue loan (lent 2023-10-05 for 14 days)\n"
    "lend Ż-102 C2 6 6 11600 14\n"
    "# open-ended loan of the reading-room copy\n"
    "lend C-001 C3 9 7 11000 30000\n"
    "# reservations of the lent copy\n"
    "reserve Ż-102 C1 6 5 240304 101500\n"
    "reserve Ż-102 C4 6 8 240305 090000\n"
    "# history: a loan returned today\n"
    "lend Ż-104 C1 8 5 11740 30\n"
    "return Ż-104 C1 8\n"
    "# a visit without a loan\n"
    "visit C4\n";

std::string buildStandardSet() { return buildSet(kStandardBooks, kStandardReaders, kStandardLoans); }

// The standard loans end with a line break, so moreLoans starts on a line of its own.
std::string buildStandardSet(const std::string& books, const std::string& moreLoans) {
  return buildSet(books, kStandardReaders, std::string(kStandardLoans) + moreLoans);
}

std::string buildSet(const std::string& books, const std::string& readers, const std::string& loans) {
  // Up to the opening of the books, a failure returns at once; after it, failures go into result
  // so that the closing calls at the end still run.
  if (std::string e = qelfix::build("czyt", readers); !e.empty()) return "czyt: " + e;
  if (std::string e = qelfix::build("kat", books); !e.empty()) return "kat: " + e;
  ::mkdir("TMP", 0755);
  if (qelfix::open("kat", 'r') != 0) return "kat: open";
  std::strcpy(NAZbaz, "kat");
  loans::WYKON2b();
  loans::WYKON2c();
  loanstest::codeIdentifiersAs(1);  // the identifier index ID
  std::string result;
  int32_t h = 0;
  if (MAKEX("kat.jox", loans::kJoxPage) != ST_OK || OPENX("kat.jox", 'W', &h) != ST_OK) {
    result = "kat.jox";
  } else {
    // MAKEind gets the new file through this global handle, which is zeroed again before OTWbazw
    // opens the file for the loans.
    loans::FDjox = h;
    if (loans::MAKEind() != 0) result = "kat.jox indexes";
    CLOSEX(h);
    loans::FDjox = 0;
  }
  if (result.empty() && loans::OTWbazw(loans::JOXnaz(), 'R') != 0) result = "kat.jox open";
  if (result.empty()) {
    // A non-empty return is what stopped the section, and is passed on after "loans: ".
    std::string line = writeSection(qelfix::mz(loans));
    if (!line.empty()) result = "loans: " + line;
  }
  loans::ZAMjox();
  loanstest::codeIdentifiersAs(-1);
  qelfix::close();
  return result;
}

}  // namespace loanstest
