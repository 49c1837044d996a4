// Screen layouts shared by the loans programs: the title screen, the main
// menus of JOX and LAX, the boxed sub-menus of JOX, and the key bars on
// rows 20 to 22.  They only draw; the operations that call them read the
// keys.  All return 0.
#pragma once

#include "console/MENU.h"

namespace loans {

// The chosen list entry's name, shown by the main menus, is the core's
// NAZzew (console/MENU.h); the choice of the database-list entry sets it.
// Main-menu items barred by the list entry: 1 operator's help, 2 user's
// help, 4 the desk, 8 browsing; set by the list entry.
extern int wskmen0;
// The side of the books panel (0 left, 1 right) and restricted access
// (nonzero): set by the desk's start and the password check.
extern int LewPra;
extern int NIEczyt;

// Clears the screen and draws the program's title (JOX, JOXADM or LAX by
// the program letter) and the version.
int MENUn();
// The main menu of JOX and JOXADM: helps, the desk, browsing and the end,
// without the items the list entry bars.
int MENU1();
// The main menu of LAX: the marked list, statistics, the end.
int MENU1lax();
// A sub-menu's frame of half height h with its help items and the end.
int MENU2x(int h);
// The sub-menu of browsing: conditions, browsing and export, reminders,
// statements and statistics.
int MENU2a();
// The sub-menu of browsing loans, history, export and the rankings by loan
// count.
int MENU2b();
// The sub-menu of statements: current loans, visits, readers, statistics,
// loans and returns in a period.
int MENU2c();
// The administrator's menu: clears the screen, the frame from row 4 to 22
// with its nine items (check, forced deletion, history purge, document
// numbers, group prolongation, the second menu) and its title.
int MENU2d();
// The administrator's second menu: clears the screen, the frame from row 6
// to 20 with its seven items (reminders, the receipt queue made and
// emptied, compression) and its title.
int MENU2e();
// The sub-menu of history: a reader's, a book's, the visits.
int MENU2f();

// Clears rows 20 to 24 and draws the bar's double line with F10 end.
int MENUsep3();
// The bar with title in its middle.
int MENUsep2(const char* title);
// The bar with title over the panel with the focus (under restricted
// access on the readers panel the hint to type Esc and an identifier).
int MENUsep1(const char* title);
// MENUsep1 and F1 help.
int MENUsep(const char* title);

// The desk's bar of the index choice (F4 previous, F5 next).
int MENU01();
// The desk's bar of the index browser (delete, set, search, count, give
// up).
int MENU03();
// The desk's search bar of the focused panel (EKRllpp): the mask keys
// unless CzyMen, the criteria keys when the panel has criteria, info and
// call, and, when the other panel shows a document (its state 7), the
// order and reservation keys under restricted access (NIEczyt values 4 and
// 2 bar them; list option V bars the order key) or else modify, return and
// lend.  With CzyMen the items stand under the focused panel on the left.
int MENU07();
// The desk's bar of the loans view with its paging keys.
int MENU18();
// The two-panel frame and the bar of browsing loans (masks, panels,
// search).
int MENU21();
// The bar of the ranking by loan count (masks, previous, next, first,
// last).
int MENU22();
// The statistics bar (print, end), with hint 1 the paging keys.
int MENUlax(int hint);
// The bar of the forced deletion with F1 help.
int MENUusW1();
// The keys of the forced deletion: F4 previous, F5 next, F7 delete.
int MENUusW2();
// The bar of the deletion from the history indexes (rows 20-24 cleared
// first); level 1 or 2 adds Enter give-up, 2 also F1 help.
int MENUusW3(int level);

}  // namespace loans
