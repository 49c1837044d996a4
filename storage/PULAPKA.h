// Diagnostic aids kept in every program.
#pragma once

#include <cstdint>

// Appends to the change log (whether it is on or not) a line with the date,
// the time and the number, then the text in lines of at most 70 characters
// and an empty line.  When the operator has pressed F10 and confirmed the
// stop, the program ends with exit code 0.
int LOGlogV(const char* text, int32_t number);

// Prints the current document on standard output for diagnosis: a line
// end, the title and three blanks, the entry count and the used length,
// every entry as element number (6 columns) and position (4 columns), six
// to a line, then the used bytes of the buffer as they stand, 70 to a line.
// stored 1: the stored form (OPIdok1 over the record buffer, BUFmy1);
// 0: the edit form (OPIdok over the edit buffer, BUFmy).  0.
int DumpDok(const char* title, int stored);
