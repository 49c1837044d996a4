// The parts of the macro editor that the tests call.  A macro text here is
// its items without the end byte: {1, c} a character or special code,
// {2, s} a key by its scan code, {3, n, t, t} n pairs repeated t more times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Text = std::vector<uint8_t>;

// The offset of the item after the one at `at`.
size_t NUXmacNext(const Text& text, size_t at);
// How the item at `at` is shown ("<F2>", "<Enter>", "<-02/*003>", a
// character as itself).
std::string NUXmacItem(const Text& text, size_t at);
// Shows the text from the screen position rrcc (the rows below cleared);
// the position of the item at `cursor` into *cursorPos.  The position
// after the text.
int NUXmacD1(const Text& text, int rrcc, size_t cursor, int* cursorPos);
// The key-script file of a macro: one token per item and "\r\n".  A
// repetition is written out as the tokens it repeats, and an environment
// value (whose name is no key) gives nothing, so that the script replays
// what the macro does as far as keys can.
std::string NUXmacSkr(const Text& text);
// Removes the last item (a whole environment-value group at its end).
void NUXmacUndo(Text& text);
// Adds a repetition of the last `pairs` pairs, `times` times in all.
void NUXmacRepeat(Text& text, int pairs, int times);
// The list of the macros: the action's scan code (59-66 F1-F8, 91
// Shift+F8, 68 the end), the macro under the highlight in *macro.
int MACwybC1(int* macro);
// The macro directory of the open description into HLPbuf: 0, or -1 when
// there is none, it cannot be read or it holds no macro.
int NUXmacH1();
// The read-only list of the macros (F1 shows one, F10 ends); opens and
// closes the database itself.  0, or -1 when it cannot be opened or closed.
int NUXmacH();
