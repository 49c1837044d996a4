// QEL, the cataloguing program: its start-up, the loop that chooses one
// database after another, the opening of the chosen database into slot 0
// with up to four auxiliary databases in slots 2 to 5 and the loans file,
// the defaults taken from the database-list entry and the description, the
// main menu, and the hand-off of the marked list when a database is left.
//
// The life of one run:
//   start-up (buffers, screen, help file, input history)
//   -> WYKON1 per database: defaults, choice, WYKON1a (open, main menu
//      WYKON3 until it is left and WYKONend agrees), close every slot
//   -> end (help closed, input history written, screen cleared).
// Lock files are never held across the main menu: the document operations
// (OPR) take and release them around each change.
#pragma once

#include <cstdint>

#include "programs/qelshell/SHELL.h"
#include "retrieval/OPRBUF.h"

// Which of the switches the user changed while working with a database
// (0x01 HLPwsk, 0x10 wskdop1, 0x60 wskdop2, 0x80 wprtst): a set bit keeps
// the user's value for the next database of the same run.
extern int STAwsk;
// Per slot: the number of its structure's elements (set when opened).
extern int OPIstrL[6];

// The program: start-up, the database choice loop and the end; the exit
// code (main is this call alone, so that tests can link the modules).
int QELmain(int argc, char** argv);

// One pass of the database choice: -1 the choice ended; 1 a list file was
// given and the chosen database could not be opened; else 0.
int WYKON1();
// Opens the chosen database, runs the main menu: 0, or -1 not opened.
int WYKON1a();
// The per-database defaults.
void WYKON1b();
// The print settings from the list's word and the description's.
void WYKON1c();
// Finds the loans identifier elements (slot 0) and opens the loans file:
// the core's JOXotw, one routine, both names.
inline constexpr auto& WYKON1f = JOXotw;
// Opens slot 0 and the auxiliary databases: 0 or -1.
int WYKON2();
// One auxiliary database into the slot; the slot is not the same database
// as a lower one (slot 1, the second database of an import or export, is
// compared with slot 0); the element names of the options resolved for a
// slot; an auxiliary structure mapped onto the main one.
int WYKON2a(int slot);
// The other database of an import (its source) or of an export (its
// target), just opened in `slot`: -1 after message 0655 when it is the
// open database itself, else 0.
int WYKON2s(int slot);
int WYKON2xy(int slot);
// The list hand-off when the main menu is left; the result of LIS1, 0 when
// nothing was done.
int WYKONend(int row);

// The main menu: 0 after an operation (called again), -1 leave the
// database.
int WYKON3();
// One key: 1 when an item was chosen (NRoper), else 0.
int WYKONcc();
// An extended key as a menu letter ('X' none; Up and Down move NRoper).
int WYKONa(int scan);
// A letter as a menu item: 1 when offered (NRoper set), else 0.
int WYKONb(int letter);

// The settings word of the description (OrgRecord offset 32) applied to the
// session switches, keeping what options and the user set.
void WYKONset(uint16_t word);
