/*
 * Holds the books, readers and loans scripts of one fixture; buildHistorySet passes them to
 * buildSet with the loans here appended to the standard ones.
 */
#include "historyset.h"

#include <string>

#include "standardset.h"

namespace loanstest {

// Adjacent literals join into one script, so each line needs its own \n. Only the first copy has
// $c.
const char* const kHistoryBooks =
    "index ID sygnatura 20 flags 10 unique\n"
    "index TY tytul 60\n"
    "field 245 index TY\n"
    "sub a loans 08\n"
    "field 852\n"
    "sub h index ID loans 04\n"
    "sub s loans 40\n"
    "sub c loans 20\n"
    "loanstd 0 30 14 5 3 0 0 0 50\n"
    "loanstd 1 0 0 0 0 0 0 0 0\n"
    "loanstatus 0 zwykły\n"
    "loanstatus 1 czytelnia\n"
    "loanpass ab12\n"
    "doc\n245 $a Przedwiośnie\n852 $h Ż-101(P) $s 0 $c Półka 7\n"
    "doc\n245 $a Lalka\n852 $h Ż-102 $s 0\n"
    "doc\n245 $a Chłopi\n852 $h Ż-103 $s 0\n"
    "doc\n245 $a Ferdydurke\n852 $h Ż-104 $s 0\n"
    "doc\n245 $a Encyklopedia\n852 $h C-001 $s 1\n";

const char* const kHistoryReaders =
    "index ID karta 20 flags 10 unique\n"
    "index NA nazwisko 40\n"
    "field 100\n"
    "sub a index ID loans 04\n"
    "sub n index NA loans 08\n"
    "sub s loans 40\n"
    "doc\n100 $a C1 $n Kowalska, Anna $s 0\n"
    "doc\n100 $a C2 $n Nowak, Jan $s 0\n"
    "doc\n100 $a C3 $n Wiśniewski, Piotr $s 1\n"
    "doc\n100 $a C4 $n Żak, Łucja $s 0\n"
    "doc\n100 $a C5 $n Zieliński, Adam $s 0\n";

// A copy is returned before it is lent again; the second lend of Ż-103 has no return, so it stays
// out. Days count from 1992-01-01 as 0, which makes 11650 2023-11-24. The lines are not in date
// order: day 11500 comes last.
const char* const kHistoryLoans =
    "lend Ż-104 C1 8 5 11650 30\n"
    "return Ż-104 C1 8\n"
    "lend Ż-103 C1 7 5 11700 30\n"
    "return Ż-103 C1 7\n"
    "lend Ż-103 C1 7 5 11745 30\n"
    "lend Ż-104 C2 8 6 11500 30\n"
    "return Ż-104 C2 8\n";

std::string buildHistorySet() {
  return buildSet(kHistoryBooks, kHistoryReaders, std::string(kStandardLoans) + kHistoryLoans);
}

}  // namespace loanstest
