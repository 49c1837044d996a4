// JOXADM, the loans administration program: on the database pair of a
// loans desk (the books database with its loans file, the readers
// database, both read-only), the administrator checks and repairs the
// loans file, deletes loans and reservations by force, purges the history
// indexes, rewrites document numbers and identifiers, moves the due days
// of all loans, removes reminder data, creates and empties the receipt
// queue and compresses the loans file.
//
// The command line is "JOXADM bazospis [options]", as JOX's.  The pair is
// opened as JOX opens it (loans/lib/JOXSTART.h).  When the books database
// has a loans password, the administrator's menus are open only after the
// right one; a wrong or empty one leaves the main menu's help and end.
//
// Exit codes: 0 normal, 2 the help file "joxv.hlp" cannot be opened, 5 a
// fatal stop or a nearly full disk (loans/lib/JOXBLA.h).
//
// Modules: JOXADM.cpp the start, the pair and the three menus; ADMekr.cpp
// the operations' screens over the operations of ADM.h.
#pragma once

constexpr int kJoxadmOk = 0;
constexpr int kJoxadmNoHelp = 2;

// The whole run of JOXADM (its main): the usage text without a list, the
// start, then the database pairs one after another; the exit code.
int JOXADMmain(int argc, char** argv);

// The administrator's menu until it is left: 0 (C, F10) or -1 (X,
// Ctrl+F10, or -1 of the second menu), both back to the main menu.
int ADMorg();
// One key of the administrator's menu read (letters upper-cased): the
// item it takes (0-9), or -1 (the arrow moved, or nothing).
int ADMorgcc();
// The item of a letter of the administrator's menu (H U P B T N G M C X),
// or -1.
int ADMorga(int k);
// The item of a function key of the administrator's menu (F1, Shift+F1,
// F10, Ctrl+F10; Enter takes the current item), or -1 after Home, End, Up
// or Down moved the current item (wrapping over 0-8) or for another key.
int ADMorgb(int k);
// The second administrator's menu: 0 back to the administrator's menu, -1
// back to the main menu.
int ADMmor();
// One key of the second administrator's menu: the item it takes (0-7), or
// -1 (the arrow moved over 0-6, or nothing).
int ADMmorcc();
