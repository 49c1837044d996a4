// The key reader: every key of every program comes through getzn, from a
// macro being replayed, an open key script or the keyboard.  A key is a
// KeyCode: a character byte (> 0, Enter 10) or minus the extended key code
// of a special key (F1 -59, Up -72, ...).
#pragma once

#include <cstdio>

// The interrupt flag of long operations: 1 after a confirmed stop, 2 when an
// Esc wait saw the end of input.
extern int CZYeof;
// The open key script, or none.
extern std::FILE* FDskr;
// Opens the key script name as FDskr (a script open before is closed): a
// plain file of at most plat::kKeyFileMax bytes, read through
// plat::fopen_input.  A name that is no plain file, or a longer file, is
// said (1491, 1490) and leaves no script; a name that does not open
// otherwise leaves none silently.  true when the script is open.
bool SKRotw(const char* name);
// 0 reading the script; 1 keys from the keyboard, stored; 2 replaying them.
extern int KlaSkr;
// Stored keys of "\*": byte 0 the count, then the keys and a zero.
extern unsigned char SKRtt[100];

// The next key the caller offers: a character of allowed ("*" any; "." or
// ":" letters, digits, blank and Enter, ":" Backspace too), a special key
// when specials begins with "*" (its pairs after it remap keys); flags 1
// echoes the character, 2 upper-cases it.  Alt+M, Ctrl+R and Alt+W are
// served here.
int getzn(const char* allowed, const char* specials, int flags);
// The control keys getzn hands on as Alt keys whatever the caller offers:
// Ctrl+K, G, V, Y and U give Alt+K, G, V, Y and U; any other key 0.
int ctrlAsAlt(int k);
// A special key through getzn's specials string: after its first
// character ('*' admits every special key), pairs of scan codes, the key of
// the first becoming the key of the second.  Other keys are returned as
// they are.
int remapSpecial(int k, const unsigned char* specials);
// Whether getzn's next key comes from the keyboard: no macro is being
// replayed and no key script is open.  Waits that show something until a
// key is typed (a running clock) wait only then.
bool keyboardNext();
int getzn2();
int getzn3(int control);
int getzn4(const char* allowed, int c);
// The answer to a question that offers the characters of `allowed` and no
// special key (flags as getzn's).  getzn hands Ctrl+K, G, V, Y, U on as
// their Alt keys whatever the caller offers (the editor's keys in every
// dialog); no question offers them, so they are passed over here and the
// question waits for a key it offers.
int getznA(const char* allowed, int flags);
int getskr();
// Alt+W: asks for a key script file name on row 20 (screen and cursor
// saved and put back) and reads that script from now on.
void SKRwyb();
// One key: its value for a digit key, -1 for any other (an extended key
// read whole).
int DajCyfre();
int WaitChar();
// Waits for a character key or F10, passing other special keys over.
int CZYTznKN();
int CZYfun(int code);
int EntEsc1();
int KONusu();
// -1 with CZYeof 1 when a key is waiting (left unread), else 0 with CZYeof 0.
int KONczz();
int KONczy();
int CZYkon();
