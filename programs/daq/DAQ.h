// DAQ, the exchange program: moves whole sets of documents between a
// database and exchange files.
//
// The life of one run:
//   start-up (record buffers and the document list, screen, help file
//   daqv.hlp, input history)
//   -> WYKON1 per database: the per-database state reset, the choice (the
//      database-list menu, or the name prompt), WYKON2 (all three files
//      opened read-only, the description and mask read, the document list
//      emptied, the journal on unless J=K, the MARC indicator table, the
//      leader map), the main menu WYKON3 until F10, every slot closed
//   -> end (help closed, input history written, screen cleared, exit 0).
// Exit codes: 0 always (also "DAQ ?", which shows the substituted keys,
// and a missing help file, which ends the run at once); a stop from outside
// ends with 128 + the signal as in every program.
//
// The main menu's seven items: F1 operator's help, Shift+F1 user's help,
// F5 search by number with browsing and marking (SZn), F8 a marked list
// loaded from a file (LIS), F3 import (DAQwpz, WPZ.h), F4 export
// (EKSwyp, EKS.h), F10 the end of the work with this database.
//
// Element maps shared with the writer and the import readers:
//   LDRnropP[0]        the field "LDR" (-1 none, or none of its subfields)
//   LDRnropP[1..12]    its subfields b, c, ..., m; [13] its subfield a
//   P008qq[0]          the field "008"; [1..21] its subfields a to u
//
// Modules:
//   DAQ.cpp    start-up, the database loop, the main menu, search by
//              number, the marked list, the element maps
//   EKS.cpp    the export driver (EKS.h)
//   WYP4.cpp   the ISO 2709 record writer (WYP4.h)
//   WYP3.cpp   the TUVO writer (WYP3.h)
//   WYP8.cpp   the relational (delimited-text) writer (WYP8.h)
//   HTML.cpp   the HTML writer (HTML.h) and HTMLopis.cpp its
//              export-description reader (HTMLopis.h)
//   TEXT.cpp   the text writer (TEXT.h)
//   WYPtxt.cpp what the text writers share (WYPtxt.h)
//   WPZ.cpp    the import driver and its record hook WPRjedc (WPZ.h)
//   WPRd.cpp   the ISO 2709 and MELVAN readers of the import (WPRd.h)
//   WPRc.cpp   the TUVO and TRESVIN readers and the layout they share
//              with the readers below (WPRc.h)
//   WPRe.cpp   the dBASE reader (WPRe.h)
//   WPRf.cpp   the CD ROM reader of the import (WPRf.h)
//   WPRg.cpp   the USMARC readers of the import (WPRg.h)
//   WPRh.cpp   the GORVEX reader (WPRh.h)
//   WPRx.cpp   the XML reader (WPRx.h)
//   hooks.cpp  the hooks it defines itself (the rest: programs/hooks)
//   main.cpp   the entry
#pragma once

#include <cstdint>

#include "retrieval/SZU.h"

// The highlighted main-menu item is the core's NRoper (console/MENU.h),
// numbered by its screen row - 9.
// The leader map and the 008 map (above); set by USTLDR and UST008.
extern int LDRnropP[14];
extern int P008qq[22];
// Import work position: element entries laid out so far.
extern int32_t iii;

// The program: start-up, the database loop and the end; the exit code.
int DAQmain(int argc, char** argv);

// The work with one database: 0 after it, -1 when the choice ended.
int WYKON1();
// Opens the chosen database read-only into slot 0: 0, or -1.
int WYKON2();
// The main menu: 0 draw it again, -1 leave the database.
int WYKON3();
// One key of the main menu: 1 an item chosen (NRoper), else 0.
int WYKONcc();
// A function or arrow key as a menu letter ("X" none; Up and Down move the
// highlight).
int WYKONa(int scan);
// A letter as a menu item: 1 (NRoper set), or 0.
int WYKONb(int letter);

// Loads a document-number list file into the document list: 0, or -1.
int LIS();
// Search by number with browsing: 0 at an empty number.
int SZn();
// DAQ's reading by number is the core's SZUnr (from nrdok in direction
// KIERsz, past missing numbers, ILEop more skipped, the last laid out):
// one routine, both names.  0, -1 at the end, 67 interrupted by F10.
inline constexpr auto& SZUnrDAQ = SZUnr;
// The browse screen of the current document: the browse key ("?" next,
// ">" previous, "X" forward by a count, "W" back by a count, "D" end).
int WYPdokDAQ();
int OPRbufDAQ();
int ESCAPEDAQ(int key);
int KLFUNSDAQ(int key);

// Fills the 008 map: 0, or -1 after "W strukturze brak pola 008" or "W
// strukturze brak podpola 008 / x".
int UST008();
// Adds the LDR field (index -1) or one LDR subfield with one character
// (0-11 b to m, 12 a) to the document being laid out by an import; one
// of the edit form's own marks (252, 253, 255) as a byte not read, "~N?",
// said with the record (1481).  0.
int WPRldr1(int index, int character);
