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
// Reads the text of macro `macro` (1-40) of the directory in HLPbuf into
// rob (message 0330 when it has no text record) and, when rrcc is not
// negative, shows it from that screen position.  0, or -1 when it cannot
// be read.
int NUXmacD(int macro, int rrcc);
// Shows the text from the screen position rrcc (the rows below cleared).
// The position after the text (2500 once "<...>" stands for the rest).
int NUXmacD1(const Text& text, int rrcc);
// Shows the item at `at` after the screen position rrcc, on the next row
// when it would pass column 80; from row 24, column 69 on "<...>" in its
// place.  The position after it (2500 after "<...>").
int NUXmacD2(const Text& text, size_t at, int rrcc);
// Where the cursor stands on the item at `cursor` of the text shown from
// rrcc (after the last item for the end, on "<...>" past the display).
int NUXmac6a(const Text& text, size_t cursor, int rrcc);
// The key-script file of a macro: one token per item and "\r\n".  A
// repetition is written out as the tokens it repeats, and an environment
// value (whose name is no key) gives nothing, so that the script replays
// what the macro does as far as keys can.
std::string NUXmacSkr(const Text& text);
// Removes the last item (a whole environment-value group at its end).
void NUXmac3u(Text& text);
// Adds a repetition of the last `pairs` pairs, `times` times in all.
void NUXmacRepeat(Text& text, int pairs, int times);
// The list of the macros: the action's scan code (59-66 F1-F8, 91
// Shift+F8, 68 the end), the macro under the highlight in *macro.
int MACwybC1(int* macro);
// The key bar of the list for `count` macros: F3 while fewer than 40, F5
// for 1 to 39, the keys of a macro while there is one (F1 to F5 on the
// title's row, the rest and F10 below it); the read-only list F1 and F10
// only.  0.
int NUXmacM(int count);
// The macro directory of the open description into HLPbuf: 0, or -1 when
// there is none, it cannot be read or it holds no macro.
int NUXmacH1();
// The read-only list of the macros (F1 shows one, F10 ends); opens and
// closes the database itself.  0, or -1 when it cannot be opened or closed.
int NUXmacH();

// One option of the keyboard definition: its key, its text, and whether
// it is offered only while the text is not empty (U, C and P).
struct MacroOption {
  char key;
  const char* text;
  bool needsText;
};
// The options of the keyboard definition in screen order (the date's line
// completed by "R - rrrr, S - rr)").
extern const MacroOption TABmakr1[13];
// The character an option adds: its key and the code (Esc and the
// specials; L's is the environment-value marker).
struct MacroCode {
  char key;
  uint8_t code;
};
extern const MacroCode TABmakr2[10];
// The keyboard definition of a new macro's text: the options of TABmakr1
// until K.  The text's length.
int NUXmac3d(Text& text);
// Direct keys (D): every key read added as a character pair or, for a
// function or cursor key, a key pair (Ctrl+Tab as Shift+Tab); Esc ends.  0.
int NUXmac3e(Text& text);
// An environment value (L): its name asked (at most 40 characters; Enter
// adds nothing) and added between two markers.  0.
int NUXmac3l(Text& text);
// A number typed after the prompt at pos: the value, -1 when nothing was
// typed.
int NUXmac3f(int pos, const char* prompt);
// A new macro's name and its text from the keyboard (how 'K') or a ".mac"
// file (how 'W'; 0505 for one of length 0 or odd): 0, or -1 when the name
// was left empty or no text was read.
int NUXmac3a(int how, Text& text, char* name, int* nameLen);
// A macro copied from this database: its text and its directory entry
// (50 bytes) into keptEntry.  0, or -1 when none was chosen or read.
int NUXmac3b(Text& text, unsigned char* keptEntry);
// A macro copied from another database, this database's description and
// directory kept around it.  0, or -1 when none was taken.
int NUXmac3c(Text& text, unsigned char* keptEntry);
// Asks for another database and reads its description and its macro
// directory (into HLPbuf): 0 read; 1 open in slot 1 but without macros
// (message 1225) or unreadable; -1 not opened.
int NUXmc3a();
// Asks the number of a macro of the directory in HLPbuf on row 18: 1-40
// and defined (0935, 1130 and asked again), -1 when left empty.
int NUXmc3b();
// F1: shows macro n (1-40) with its password and waits for a key.  0.
int NUXmac1(int n);
// F2: deletes macro n after "CZY NA PEWNO" is answered T.  0.
int NUXmac2(int n);
// F4: renames macro n (an empty answer keeps the name).  0.
int NUXmac4(int n);
// F6: modifies macro n's text item by item; F10 stores it, F9 leaves.  0.
int NUXmac6(int n);
// F7: macro n's password (at most 5 characters, Enter clears it).  0.
int NUXmac7(int n);
// F8: saves macro n's text as a ".mac" file.  0.
int NUXmac8(int n);
// Shift+F8: saves macro n as a ".skr" key-script file.  0.
int NUXmac8s(int n);
// Adds a macro under the first free number (keyboard, this or another
// database, a file); the new number into *chosen.  0.
int NUXmac3(int* chosen);
// Moves macro n to a free number asked (0935, 1165); the new number into
// *chosen.  0.
int NUXmac5(int n, int* chosen);
