// Help files of the loans programs: the program's own help file ("joxv.hlp"
// for JOX and JOXADM, "laxv.hlp" for LAX, by the code character of
// NazwaP) and a user's help file of the books database, indexed into the
// core's page index (console/HELP.h: HELP, HLPnrs, FDhp, FDhp1; pages keyed
// by 3 characters, at most kHelpPages of them) and shown with their
// mark-up and the loans programs' footer of keys.
//
// Page text: "$<" reverse, "$[" blinking, "$(" intense, "${" intense and
// blinking, "$>", "$]", "$)", "$}" normal again; "$L" and two digits go to
// the start of that row; "$\" and two hex digits give that byte; "$F" and
// two digits call a help function (04: HLP04); "$" and any other character
// give that character; a line end starts the next row; a tab is 8 blanks;
// nothing goes past column 79.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/dospath.h"

namespace loans {

// The index entry of the page shown last by HLPszu (-1: none yet).
extern int HLPakt;
// The name of the program's help file by the code character of NazwaP.
const char* HLPplik();
// which 0: opens the program's help file (looked for in the current
// directory, the program's directory, then the root of the drive; name is
// the program's path) and indexes it; when none opens, message "Nie można
// otworzyć zbioru" with the file's name.  which 1: opens the user's help
// file (name up to its first "." with ".hlp") and appends its pages.  0 or
// -1.
int HLPotw(const char* name, int which);
// Shows the pages keyed by the first 3 characters of key, of the program's
// (0) or the user's (1) help file: one run of consecutive pages, browsed
// with the footer's keys; empty pages are passed over.  The screen and the
// cursor are put back.  0, or -1 when no page has that key.
int HLPszu(const char* key, int which);
// The keys the loans browsers share: 1 next (Enter, +, N, F5), 2 previous
// (-, P, F4), 0 leave (C, F10), -1 leave the menus too (X, Ctrl+F10); H or
// F1 and U or Shift+F1 show the topic's help pages and give 3; any other
// key 4, for the browser's own keys.
int HLPprz(int k, const char* topic);
// The next key of a question or a typed answer that offers help: F1 and
// Shift+F1 show the topic's pages (operator's, user's) and the key is read
// again where the cursor stood; any other key is given.
int HLPkey(const char* topic);
// Reads page `page` of the file fd and shows it from row 0: the number of
// non-blank characters shown, -1 when it cannot be read.
int HLPdsp(int page, int fd);
// Help function 04 of a page: when the focused panel has criteria,
// "Ustawione są następujące kryteria szukania" on row 1 with their
// combination (" LUB " or "  I  " at column 65 inside "(połączone
// spójnikiem      ):" from column 43) and the criteria from row 4
// (DISPkry).  0.
int HLP04();
// The footer on row 24 and its keys: 127 end, a page step (+/-), or 0 show
// the page again.
int HLPcdd(int has_previous, int has_next, int page);
// The footer's bell mark at row 24, column 66, as the loans footer gives
// it: a blank while the bell sounds, the byte 0x0F while it is off (dzwon
// set; the loans programs start so).  The core's shows it the other way
// round.  0.
int HLPdzw();

// Name lists of the current panel's database (the structure and mask
// loaded: OPIstr, OPInaz).  kind 1 lists its fields from row 1; kind 2
// shows "Pole: " and the name of field `field` on row 1 and its subfields
// (the elements after it up to the next field) from row 4.  The operator
// picks one (HLPstrN); the chosen name goes to ROBtmp, length byte first
// (length 0: none).  The screen is put back.  0.
int HLPstr(int kind, int field);
// Writes the names of the fields (subfields 0) or of the subfields from
// element `from` on (subfields 1): number in 4 places, ". ", the name (14
// characters, 251 shown as ",", 252 and 253 as blanks) in columns of 20,
// four to a row; at row 23 "Nie wszystkie nazwy zostały wypisane" and no
// more.  The number of names written.
int HLPwyp(int subfields, int from);
// The choice among count names shown from first_row: arrows, Home, End,
// Tab, a first letter or the number pick (the core's rules); Enter copies
// the highlighted name (up to 12 characters, to its first blank) into
// ROBtmp; Esc, F10 and Ctrl+F10 choose none.  0, or -1 for none.
int HLPstrN(int count, int first_row);

// The directory listing of an answer ending with "?" (in ROBtmp): the
// files matching the text before the "?", "*" and "." with the default
// extension ROZdom ("*" alone without one), in the wide form of "dir /w";
// " Esc " and "koniec" on row 24; any other key shows the next screen of a
// long list.  Esc ends and the screen and the cursor are put back.  0.
int HLPdir();
// One screen of the listing: clears the screen, writes the entries from
// `from` on in rows 0-23 and the footer on row 24; the index of the first
// entry left for the next screen (list.size() when all are shown).
size_t HLPdirEkr(const std::vector<plat::DosDirEntry>& list, size_t from);

}  // namespace loans

