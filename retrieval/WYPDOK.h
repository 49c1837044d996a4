// A found document with its action menu: modify, delete, enter subordinate
// documents, switch masks, the views of its superior and of its
// subordinates, marking into the DocumentList, printing, and the step to
// the next or previous hit.  The document display and its keys are
// OPRBUF's; the work on documents is the program's, through its hooks.
//
// Keys are scan codes as OPRBUF passes them (68 F10 ends a browse).
//
// Open mode: wskop1 as the database was opened ('r', 'w', 'c' written only
// around each change), wskop2 the current mode ('r' or 'w'); whenever a
// view starts in access 'c' the current mode becomes 'r' (Shift+F2 in the
// view switches it).  wskop3 bit 1: in access 'c' F2 steps the masks; bit
// 2: in access 'c' F3 steps the masks; bit 4: deleting only in access 'w'.
#pragma once

#include <cstdint>

// Shows the current document's action menu and turns the key that ended it
// into a browse step: direction *d (+1 next, -1 previous, 0 the same
// again) and *k further hits to skip.  The key.
int WYPdok(int* d, int* k);
// The action menu on the current document; *entered gets the number of
// subordinate documents entered with F2.  The key that ended it (68 when a
// sub-screen asked to end, wskmen2); nrdok is restored.
int WYPdok1(int* entered);
// The superior (1) or the subordinates (2) of the current document.
int WYPdokNP(int type);
// Marks the subordinates of the current document into the DocumentList.
int WYPdok4();
// The current document with all its subordinates in one scrolling view.
int WYPpodrz();
// Adds n to the current document's count of subordinates and rewrites it.
int MODpod(int32_t n);
// The print menu (Shift+F8, Ctrl+F8 in the views).
int KLFUNSdr();

// Hooks, defined by each program: modify the current document (result not
// used); delete it (0 deleted, -1 refused); enter new documents, as
// subordinates of `parent` when it is not 0 (the number entered); append
// the current document to the list-view buffer (0, or -1 when full).
int MOD();
int SKR();
int WPR(int32_t parent);
int LISdsp3();
