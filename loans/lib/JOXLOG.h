// Text outputs of the loans programs: the reminder file "monity.txt" (slot
// 0; "monity" without a header under option I letter U) and the loan list
// file "joxo.txt" (slot 1) in the current directory, each opened with a
// 26-byte date header; the export and history output (FDeks) written line
// by line; and the reader mark files beside the readers database.
#pragma once

#include <cstdint>

namespace loans {

// Export and history output, -1 closed (opened by its producers).
extern int FDeks;

// Opens slot 0 or 1 (a slot already open is kept): 0; -1 after message 440
// (or 0110/0635 when its date header cannot be written), or for slot 2 and
// above.
int OTWlog(int slot);
// Closes slots 0 and 1 and clears all three slots; a failed close is said
// (0110 or 0635, -1).
int ZAMlog();
// 0-3 newlines (flags bits 2-3), the text, 0-3 newlines (bits 0-1) to FDeks,
// whole or not at all: 0, or -1 when it could not be written.
int LOGwpiL(const char* text, int flags);
// One reader mark line of the kind (1-4) for the reader with document
// number nrd; the text is used by kind 3.  A file that cannot be opened is
// passed over (0); a line that cannot be written is said (0110 or 0635, -1).
int WPIdoZAZ(int kind, int32_t nrd, const char* text);
// The return comment of the shown reader (nrdok[1]): asked in a framed box
// (up to 32 characters at row 10, column 24, the screen put back after it)
// and written as a mark line of kind 3 when it is not empty.  0.
int WPIdoKOM();

}  // namespace loans
