// The loans fixture of the history, browser and export tests: the
// standard set (standardset.h) with short descriptions (the title 245 $a
// and the reader's name 100 $n carry loans flag 08), an associated
// subfield of the copies (852 $c, loans flag 20), a fifth reader C5 with no
// loans and no visits, and a longer history:
//
//   reader C1: Ż-101 lent 2024-03-05 (out), Ż-103 lent 2024-02-27 (out),
//              Ż-104 2024-02-22 to 2024-03-05, Ż-103 2024-01-13 to
//              2024-03-05, Ż-104 2023-11-24 to 2024-03-05
//   book Ż-104: C1 2024-02-22, C1 2023-11-24, C2 2023-06-27 (each returned
//              2024-03-05)
//
// Returns are dated today (2024-03-05), and so is every visit.
#pragma once

#include <string>

namespace loanstest {

extern const char* const kHistoryBooks;
extern const char* const kHistoryReaders;
extern const char* const kHistoryLoans;

// Builds the set in the current directory: "" or what failed.
std::string buildHistorySet();

}  // namespace loanstest
