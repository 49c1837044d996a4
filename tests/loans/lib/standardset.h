// The standard loans fixture: a books catalogue "kat" with copies (the
// identifier subfield 852 $h marked for loans, the loan status 852 $s),
// loan standards and the loans password; a readers database "czyt" (reader
// cards, identifier 100 $a); and the loans file kat.jox with current,
// overdue and open-ended loans, reservations, history and visits, written
// through the store operations on the tests' clock (2024-03-05).
#pragma once

#include <string>

namespace loanstest {

extern const char* const kStandardBooks;
extern const char* const kStandardReaders;
extern const char* const kStandardLoans;

// Builds the three in the current directory (a TMP folder for the lock
// included): "" or what failed.  The books database is left closed.
std::string buildStandardSet();
// The same with the books catalogue made from the text given (the standard
// one, changed or with more documents after it: numbered from 10) and more
// loans written after the standard ones.
std::string buildStandardSet(const std::string& books, const std::string& moreLoans);
// The same from other texts: a books and a readers database in the
// fixture builder's notation and a loans section (LoansTest::section).
std::string buildSet(const std::string& books, const std::string& readers, const std::string& loans);

}  // namespace loanstest
