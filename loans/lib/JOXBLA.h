// Messages of the loans library: the numbered texts its operations show
// (on row 24, with the Esc wait of the core's message line) and the fatal
// stop of the loans programs.
#pragma once

namespace loans {

// The number of the message shown last (0: none since the last reset).
extern int BLAnr;
// The text of message n in Mazovia ("Nieznany błąd" for a number the table
// lacks).
const char* BLAtxt(int n);
// Shows message n and waits for Esc; -1.
int BLAN(int n);
// Fatal stop: message 155 with the code and place, the lock released, the
// files closed (a write open under the journal put back as it was at its
// open), message 230, end of the program with exit code 0.
[[noreturn]] void FATALj(int code, int place);

}  // namespace loans
