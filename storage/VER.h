// The version banner shown at the top of the programs' main screens, and
// the running program's identification whose word it shows.
#pragma once

// The running program's identification: a code character and the program
// word ("0QEL", "1NUX", "5DAQ", ...).  Each program sets it at its start;
// the banner shows the word, the option parser tests the character.
extern char NazwaP[16];

// "System" and the running program's word, spaced, with the version, on
// row 0 from column 18; the word in the intense attribute at column 25.
int WERSJA();
