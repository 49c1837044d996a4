// Fatal errors of the print-out program: every failed check stops the run
// through BLADFA, which names the code and the document being printed,
// waits for a key and ends with exit code 1.  Nothing is closed or cleaned
// up: the print file keeps what was written, QELD.LOG the lines written so
// far, and QELD.PAR is not rewritten.
#pragma once

#include <string>

constexpr int kFatalTexts = 99;  // codes 0-98 have a text

// The end of a run stopped by a failure shown on the screen: a key waited
// for (Esc read at once without a terminal), the screen said on standard
// error when there is no terminal, exit code 1.
[[noreturn]] void BLADkon();
// The text of a code (Mazovia), nullptr when it has none.
const char* BLADtek(int code);
// Shows the code's text (codes up to 98) and "Dok. N, Bląd fatalny - C,
// naciśnij esc", waits for a key and ends with exit code 1.
[[noreturn]] void BLADFA(int code);
// BLADFA(code) for an input that was not read, said first when it was
// refused as an outside input (errno, platform/dosfile.h): "to nie jest
// zwykly zbior" (a pipe, a device, a folder) or "zbior dluzszy niz
// dopuszczalny" (past its bound, EFBIG), with its name.
[[noreturn]] void BLADwej(int code, const std::string& path);
// The message prepared for LICBRA (the names the format lacks).
extern std::string LICtek;
// Shows the prepared message and "naciśnij Esc" on new lines, waits for a
// key, clears the message.  0.
int LICBRA();
// Tells that the program reached for a system service it does not have:
// "\n" and the text, then "Wystapilo odwolanie do: " and the text on a new
// line; waits for a key and goes on.  0.
int BLADINF(const char* text);
