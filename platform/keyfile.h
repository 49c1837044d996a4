// Key files of the headless console.
//
// The notation is that of the programs' key scripts, plus forms for keys a
// key script cannot write:
//   - every character that is not a blank, a line end or in a comment is
//     one key (UTF-8 characters are converted to the keyboard code page as
//     a terminal's are: the nearest counterpart, or the bell);
//   - ";" starts a comment to the end of the line;
//   - "\" starts a key name that runs to the next blank or line end, compared
//     upper-cased on its first four characters:
//       F1..F9, F0 (F10); FS, FC, FA + digit: Shift, Ctrl, Alt + F-key;
//       SPAC blank, ENTE Enter, TBL Tab, TAB Shift+Tab, COF Backspace,
//       ESC Esc, ESCA byte 28, INS, DEL, HOM, HOMC, END, ENDC, PGU, PGUC,
//       PGD, PGDC, STG/STGC Up, STD/STDC Down, STL/STLC Left, STP/STPC Right
//       (the C forms with Ctrl), "\;" and "\\" the characters themselves;
//     unknown names are skipped;
//   - "\<...>" (case-free) for the rest:
//       \<A-x>        Alt + letter, digit, "-" or "="
//       \<C-x>        Ctrl + letter (the byte 1..26)
//       \<F11> \<S-F12> \<C-F11> \<A-F12>  any F-key 1..12 with a modifier
//       \<C-INS> \<C-DEL> \<C-TAB>, \<A-HOME> \<A-UP> \<A-PGUP> \<A-LEFT>
//       \<A-RIGHT> \<A-END> \<A-DOWN> \<A-PGDN> \<A-INS> \<A-DEL>
//       \<xHH>        one raw byte, hexadecimal; 00 is Ctrl+Space (a blank),
//                     never the prefix of an extended key
//       \<eNN>        the prefix 0 and the extended code NN (decimal)
//       \<ahead> ... \</ahead>   the keys between are type-ahead: typed before
//                     the program asked, so its "key waiting?" polls see them
//       \<pause>      no key: the first read or poll that reaches it writes
//                     the screen dump and waits (real time, up to a minute)
//                     for a signal that asks the program to stop, so a test
//                     can stop the program at that very point
//   Enter gives the console byte 13, as a keyboard does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/keymap.h"

namespace plat {

// The most bytes a key file (QEL_KEYS) or a program's key script (the
// list's WS=, Alt+W, in the notation of the programs' scripts) may hold:
// some two million keys.  A longer one is refused, never read without end.
constexpr size_t kKeyFileMax = 16 << 20;

struct QueuedKey {
  Key key;
  bool typeahead = false;
  bool pause = false;  // \<pause>: a wait for a stop, no key
};

// Parse a key file.  Unknown names are skipped.
std::vector<QueuedKey> parse_key_file(const std::string& text, int keyboard_codepage);

}  // namespace plat
