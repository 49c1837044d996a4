// The key reader of the loans programs.  Every key comes through getzn:
// first the queue of stored keys that the desk's group operations fill,
// then the key script (the core's, console/DOS-GET.h: FDskr, its notation
// and its hand-over to the keyboard with "\*"), then the keyboard through
// the core's getzn2 (control-key substitutes, extended keys, the keyboard's
// code page into the internal one).  The loans programs have no keyboard
// macros.  Key files, QEL_SCREEN and the virtual clock of the headless
// console drive them as they drive the cataloguing programs.
//
// Keys are KeyCodes (console/keys.h): a character byte, or minus the scan
// code of a special key.
#pragma once

#include "loans/lib/JOXLST.h"

namespace loans {

// The queue of stored keys: element 0 the number waiting, 1..24 the keys,
// oldest first.  A queued '?' marks a point where the operator confirms.
constexpr int kMacro = 24;
extern int macro[kMacro + 1];
// A queued '?' asks the operator (T, N, or Enter for no) only while the
// desk's group operations have set kPotwierdz in opcje.NIEdru1
// (loans/lib/optionbits.h).

// Appends a key to the queue: 0, or -1 when the queue is full (the key is
// refused, nothing is written past the queue's end).
int MACdod(int key);
// Empties the queue.
void MACzer();

// One key.  allowed: the characters accepted ("*" any; the core's rules
// of allowed sets); remap: "" or a string whose first character '*' admits
// every special key and whose following pairs map scan codes (x becomes
// y); flags: bit 0 echoes the character, bit 1 upper-cases letters before
// the test.  Ctrl+K, G, V, Y and U are returned at once as their Alt keys;
// Alt+W opens a key script named by the operator; Alt+I gives 186.
int getzn(const char* allowed, const char* remap, int flags);
// Discards every key waiting at the keyboard.
int KONusu();
// -1 when F10 is among the keys waiting (CZYeof stays 1), else 0.
int KONczy();
// Between the steps of a long operation: -1 when the operator chose to
// interrupt it (after F10, or after a message wait that ended with a
// special key), else 0.
int CZYkon();

}  // namespace loans
