// The index browser: a window of the keys of the current index (one line
// per distinct key, optionally with the number of documents holding it),
// positioned by typing the beginning of a key, moved line by line and page
// by page, counted, searched for a text, scanned for near-duplicate keys,
// following see-references ("ZOB") and, for an index linked to an
// authority database, merged with that database's keys.
//
// State kept between calls (a caller may redraw the same window with
// INDdisp(0) and go on with INDdisp(3)):
//   IND0      the current index entry: after INDdisp, the first line's key
//             (reference 0), the highlighted line's key in `saved` and its
//             count in `count`
//   EKRind    the window's geometry and flags
//   KLUnr     the highlighted line (0 = the window's first line)
//   KLUlic    the number of lines shown
//   KLUost    the last prefix confirmed with Enter
// The window also remembers the full key, kind and count of every line it
// drew, so that a line is taken back exactly even when the window shows
// fewer characters than the index's keys hold.
//
// The browser never writes to the database; its only side effects are the
// document list (Alt+F12), the session log (scans with logging), wskmen2
// and the window state.
//
// Modules: IND.cpp the window, its lines, moves and keys; IND1.cpp the
// authority merge, see-references, the text search and the scans.
#pragma once

#include <cstdint>

constexpr int kIndKeyRoom = 72;
// A reference after every entry of a key: a search with it from a key
// yields the next key.
constexpr int32_t kIndPastKey = 2147000000;

// The current index entry, fields in this order.
struct IndexPosition {
  uint8_t key[kIndKeyRoom];    // coded key used for positioning
  uint8_t text[kIndKeyRoom];   // work area: a decoded key text
  uint8_t saved[kIndKeyRoom];  // key of the highlighted line at return
  int32_t reference;           // document number paired with the key
  int32_t count;               // document count of the highlighted line
};
extern IndexPosition IND0;
// 1 while the duplicate-search work index "ss" of slot 0 is browsed (key
// length 72); set by the callers.
extern int CZYss2;
// The browser's window: left column (first column of the key text; 0 is
// needed for the authority merge and its marks), right column (last
// usable), first row, last row (excluded), key width (characters of each
// key shown), highlight (1: the highlighted line in reverse), wrap (1: an
// empty window after positioning restarts from the index's beginning with
// message 220).  Set by the callers.
extern int16_t EKRind[7];
// The last prefix confirmed with Enter, as codes, zero-padded.
extern uint8_t KLUost[32];
// The highlighted line (0: the first line of the window) and the number of
// lines shown.
extern int KLUnr;
extern int KLUlic;
// The occurrence filter of the window (set by the cataloguing program's
// Alt+F6): lines whose count is positive and below INDmin, or whose count
// reached INDmax, are not shown; 0 = off.
extern int INDmin;
extern int INDmax;

// The browser.  type 0 or 1: draws the window from IND0 (1: stops drawing
// when a key is waiting, "..." in the next line); 2: draws it, then takes
// keys; 3: takes keys on the window shown; above 70: runs that command
// scan code as its key would, without reading keys.  Results: -1 the
// window stayed empty; 15 Tab; 35 "#" while CZYss2; 64 Enter on an empty
// prefix or F6; 139 Enter on an authority-only line; 395 "?" or "/" on an
// empty prefix; 89 Ins; 68 Ctrl+F10 (wskmen2 set); any other special key
// not handled: its scan code; 0 after types 0, 1 and above 70.
int INDdisp(int type);
// One search of the current index (nrind: its slot and symbol; "ss" of
// slot 0 while CZYss2 is 1) with the key and reference of IND0 and a
// GETKEY mode letter: 0 found (key and reference of IND0 replaced), -1
// none.
int KLUdaj(char mode);
// The fetch by the name the index check and the browsers of the index list
// use: one routine, both names.
inline constexpr auto& KLUdajI = KLUdaj;
// As KLUdaj, merged with the authority index when that applies; *kind
// gets 1 for an entry of the own index, 2 for one of the authority index
// alone.  0 or -1.
int KLUdajV(char mode, int* kind);
// The authority check (list option J=P) of the authority entry in INDw2 /
// INDn2 against the own entry INDw1: 0 accepted, -1 rejected.  symbol and
// slot: the authority index; mode: the search that found it.
int KLUdajV1(const char* symbol, int slot, int mode);
// Adds typed character c (Backspace 8 removes) at prefix position n;
// returns the new prefix length.
int KLUust(unsigned char c, int n);
// Clears the key of IND0 and its reference.
int KLUust0();
// Draws the window from IND0 (type 1: stops at a waiting key).  0, or -1
// when nothing could be shown.
int KLUwyp(int type);
// Draws the entry in IND0 as line `line` of the window (kind 2: from the
// authority index alone); returns its count (see KLUlicz).
int KLUwyp1(int line, int kind);
// The highlight of line KLUnr on (1) or off (0).
int KLUpod(int on);
// The count column of a window line for the entry in IND0, counting its
// documents forward ('M') or backward ('R').  KLUlicz leaves the column
// blank while wsklic is 1; KLUlicz1 counts (applyLimit: stop at INDkro).
// The count (at most 32767), -1 when cut by F10 or INDkro, -2 when cut
// by INDmax, 0 when the column does not fit.
int KLUlicz(int line, char mode);
int KLUlicz1(int line, char mode, int applyLimit);
// Takes line `line` back: its key into IND0 (reference 0), its text into
// IND0.text, its count into IND0.count (0 when none was shown whole).  1
// for an authority-only line, 0 otherwise, -1 for no such line.
int KLUwpi1(int line);
// One line up (step -1) or down (1); scroll 0 moves the highlight while it
// can, 1 always scrolls.
int KLUdop(int step, int scroll);
// Redraws the window with `key` on its first line, highlighted.  0, or
// -1 when nothing could be shown.
int KLUwypOd(const uint8_t* key);
// Pages up and down.
int KLUup();
int KLUdn();
// A command key of the browser (scan code): 0 handled, go on; otherwise the
// result that ends the browser.
int ESCind(int scan);
// Reads the highlighted line: level 0 its text into IND0.text; 1 also its
// key into IND0.key; 2 right-aligned for indexes so flagged (not "ss"); 3
// also copied to IND0.saved.  Returns 0.
int CzytKluE(int level);
// The current index's key length (72 for "ss").
int DAJdlI();
// The database slot and two-character symbol of the current index; false
// when it is not open.
bool INDbiez(int* slot, char symbol[3]);

// ---- authority merge, see-references, searches and scans (IND1.cpp)

// The merge's work keys: the own index's and the authority index's, with
// their references.
extern uint8_t INDw1[kIndKeyRoom];
extern uint8_t INDw2[kIndKeyRoom];
extern int32_t INDn1;
extern int32_t INDn2;

// Follows the see-reference of the highlighted line: 0 done (the window
// redrawn at the referenced key), 10 none (taken as Enter).
int INDzob();
// Finds the next ('+') or previous ('-') key holding the codes of KLUost.
// 0.
int INDdisp1(int sign);
// The scans for near-duplicate keys (scan -134 F12, -136 Shift+F12, -138
// Ctrl+F12, -140 Alt+F12).  0.
int INDdisp2(int scan);

// ---- hooks, defined by each program

// Redraws the index-browsing key bar and the current index's name.
int WYPnind();
// Keeps in the record buffer only the reference elements of the authority
// document just read in that slot; the number kept.
int OPRBsynX2(int slot, int a, int b);
