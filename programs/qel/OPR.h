// QEL's document operations and its ways to reach documents.
//
// Entering (WPR), modifying (MOD) and deleting (SKR) are the hooks the core
// calls from the main menu, the action menu of a shown document and the
// batch deletion.  Each keeps the database whole for several workstations:
//
//   operation  document lock      database lock        stored version read again
//   WPR        -                  around each write    -
//   MOD        whole edit         after the editor      after the database lock
//   SKR        whole deletion     whole deletion        after both locks
//
// so the keys removed before a write are always those of the version on
// the disk.  Keys follow the document: the old keys go before the write,
// the new ones are added after it; the change-log line (W, M, U) is the
// storage engine's.
//
// Finding: by number (SZn), by walking the marked list (SZl) and by
// criteria (SZk), each showing the documents through the core's browse
// screen WYPdok.
#pragma once

#include <cstdint>

#include "programs/qelshell/SHELL.h"

// Enters new documents; link is the superior document of subordinate
// documents, else 0.  The number saved, or -1 when a write failed so that
// the database has to be left.
int WPR(int32_t link);
// An empty document with its first field: 0, or -1 (message 630).
int WPR1();
// One new document: 0 saved, -1 abandoned, -2 end, -3 write failure, -4
// modify the previous document.
int WPR2(int32_t link, int32_t previous);
// Writes the new document: 0, -1 try again, -3 write failure.
int WPR3();
// Modifies the current document (result not used by the callers).
int MOD();
// Deletes the current document: 0 deleted, else refused or failed.
int SKR();
// 0, or -1 when the current document's copy is on loan.
int CZYjox();

// Search by number; the last readable document from nrdok upwards.
int SZn();
// Walks the marked list (numbers, a range, a list file).
int SZl();
int SZl1();
int SZl2();
int SZl3();
// Search by criteria (bit 0 within the marked list, bit 1 keep KRYT): 68
// when a browse screen ended the menu, else 0.
int SZk(int flags);
