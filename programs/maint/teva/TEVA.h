// TEVA, the authority field exchange program: keeps fields of catalogue
// documents in step with an authority database (KHW).
//
// The life of one run:
//   start-up (record buffers and the document list, khwv.hlp; no input
//   history)
//   -> per database chosen from the list: the catalogue opened in slot 0
//      (read opens, each document written under its lock as one save
//      group with its keys, under the journal: access c), the authority
//      databases of the entry read-only in slots 2-5 and one of them
//      chosen, the link table of option HW= checked (UstHW), the last
//      run's tmp.zaz kept as tmp1.zaz (a failed rename is said and ends
//      the cycle, tmp.zaz as it was), khw.log and tmp.zaz opened (a
//      khw.log the disk cannot make is a failed write of the run), the
//      main menu until it is left
//      (an unsaved list offered for saving)
//   -> end (help closed, an external list file closed, exit code of the
//      last database: 0, or 1 when it could not be set up; 5 when a write
//      of the run failed).
//
// Modules:
//   TEVA.cpp     start-up, the database cycle, the opening, UstHW, the logs,
//                the main menu
//   TEVAlis.cpp  the list of marked authority documents (LIS)
//   TEVAopr.cpp  the field exchange (OPR) and its document rule
//   hooks.cpp    the title hook and the authority look-up hooks; the
//                other hooks are the defaults
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/qelshell/SHELL.h"

// The slot (2-5) of the authority database of this cycle.
extern int RozKHWb;
// The authority element that holds the authority number.
extern int KHWnrop;
// [0] the catalogue index of the copied numbers; [1] 1 once an exchange
// ran in this run.
extern int KHWnrind[2];

// The program: start-up, the database cycles, the end; the exit code.
int TEVAmain(int argc, char** argv);

// Checks the link table of option HW= for the chosen authority database:
// 0, or -1 after the error screen (1330, 1335, 1340, 1345).
int UstHW();

// The list of marked authority documents: its menu (0), saving it under a
// new name asked on a row (-1 abandoned), dropping it.
int LIS();
int LIS1w(int row);
int LISzewZw();
// When the menu is left: an unsaved list offered for saving; 0 lets the
// menu go.
int WYKONend(int row);

// The field exchange over the whole list; a write that fails ends it,
// said where it failed, without "Wymianę haseł zakończono".  0.
int OPR();

// The exchange of one catalogue document against one authority document:
// every field occurrence holding the authority number (number rows of the
// link table) gets the mapped subfields of the authority document (field
// rows), the catalogue's closing punctuation kept where trimming applies.
// True when the document changed.
bool exchangeFields(std::vector<DocEntry>& doc, const std::vector<DocEntry>& authority, const std::string& number);
// One field occurrence of the catalogue document around its number entry
// e (a number row matched it): the subfields that the field rows cover
// reordered before e, the new ones built from the authority document by
// those rows, and when they differ (after trimming where it applies) the
// covered ones replaced by them, the catalogue's closing punctuation kept.
// Returns e's entry after the change; changed set when it changed.  Throws
// WorkAreaFull when the occurrence exceeds the work areas.
size_t OPR3(std::vector<DocEntry>& doc, size_t e, const std::vector<DocEntry>& authority, bool& changed);
