// Diagnostic aids kept in every program.
#pragma once

#include <cstdint>

// Appends to the change log (whether it is on or not) a line with the date,
// the time and the number, then the text in lines of at most 70 characters
// and an empty line.  When the operator has pressed F10 and confirmed the
// stop, the program ends with exit code 0.
int LOGlogV(const char* text, int32_t number);
