// The index list, key entry and key browser of a desk panel.
//
// Each panel (0 books, 1 readers) has its chosen index (a position in the
// panel's index list OPIindD), its index position (the coded key the window
// starts from, its decoded text, the saved key of the cursor row that
// becomes a criterion, the reference of the current entry and the document
// count of the saved key) and its key window (keys shown, cursor row).  They
// stay while the desk runs, so that the panel comes back to the same place.
//
// The count of a key (F7) is kept as a number beside the window row it was
// counted for, and moves with the row; the count of the key taken comes
// from there, never read back from the screen.
#pragma once

#include <cstdint>

namespace loans {

constexpr int kKluKey = 72;

// Index position of a panel (kept in memory only).
struct LoansIndexPosition {
  uint8_t key[kKluKey];    // coded key the window is filled from
  uint8_t text[kKluKey];   // decoded text of the last key shown
  uint8_t saved[kKluKey];  // key of the cursor row on leaving
  int32_t reference;       // document number of the current entry
  int16_t count;           // documents of the saved key (0: not counted)
};
extern LoansIndexPosition INDpozD[2];
// The chosen index of each panel: a position in its index list.
extern int nrindD[2];
// Key window of each panel: keys shown and the cursor row (0 = the first
// text row).
extern int KLUli[2], KLUnrD[2];
// The row of each panel counted last (-1 none, or the window refilled) and
// its count.
extern int KLUlicRow[2];
extern int16_t KLUlicN[2];

// Writes the name of index i of the focused panel's list (12 characters,
// fillers as blanks) in the reverse colour at a screen position.
int DISPkrnj(int i, int pos);
// The focused panel's criteria, one per row from row 4: the row cleared,
// the index name (DISPkrnj) from column EKRpoc and 12 blanks after it,
// "= " at column 28 and from column 31 the key decoded, at most the
// index's key length and 40 characters, trailing blanks and NULs left out
// and the rest of that length filled with 176.  0.
int DISPkry();
// Sets (0 all, 1 any) and shows the combination of the panel's criteria
// on row 23, ending at the panel's right edge.
int USTalt(int mode);

// The index list of the focused panel (EKRllpp).
int USTtabi();
// Picks an index: -1 picked (Enter), 9 Tab, 27 Esc, 68 F10.
int WYBind();
// Shows the picked index and fills the key window: 0, or 68 when the
// index has no key.
int WYPind();
// The key browser with the criteria actions: 9 Tab, 27 Esc, 64 search,
// 68 F10.
int CHOind();
// Key entry and browsing keys; the key code that ends it.
int INDdisp();

// Window steps.
// Fills the window from the panel's key: 0, -1 nothing at or after it
// (message 0220 shown).
int KLUwyp();
// Shows the key of the index position on window row `row`.
int KLUwyp1(int row);
// The cursor row's highlight on (1) or off (0).
int KLUpod(int on);
// One lookup of the panel's index with the index position and a mode
// letter: 0 found (key and reference replaced), -1 none.
int KLUdaj(char mode);
// Counts the documents of the cursor row's key (F7): the count, -1 when
// F10 stopped it, 0 when there is no room to show it.
int KLUlicz();
// The window one key up: the key before the first shown added at the top.
int KLUdopp();
// The window one key down: the key after the last shown added at the
// bottom (keys wider than the panel passed over by their visible start).
int KLUdopk();
// Takes the key shown on window row `row` into the index position: 0, -1
// no such row.
int KLUwpi1(int row);
// Puts code `code` at position i of the panel's key and clears the rest.
int KLUust(int code, int i);
// Makes a criterion of the saved key (flag 1: the first one of a search
// started with F6): 0 added, -1 not (14 criteria: bell).
int KLUsz(int flag);
// The search of a key wider than the panel: one criterion ">=" the saved
// key, which SZUkry3 steps as far as the panel shows it.  0.
int KLUsz1();

}  // namespace loans
