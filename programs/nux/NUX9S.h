// The system actions of NUX (Shift+F9 in the main menu): database
// statistics, the distinct values of an index, the code-page conversion of
// the documents and names (NUXzmk.h), the notice on the old internal
// organisation, the document numbers in an index's order, and the removal
// of the fields and subfields that no document fills.
//
// Like every operation of the program, each action opens slot 0 itself in
// the mode it needs and closes it again; the database choice's file paths
// are put back into the name buffer after each action, since the removal
// uses that work area.
//
// The statistics (NUXlic.cpp) read every document once and keep what they
// count here, outside the description held in memory: 256 length classes of
// 64 bytes (a record's length is its text bytes, 6 per element entry and the
// 22-byte header; 16320 bytes and more fall into class 255) and one 32-bit
// count of occurrences per structure element.  The counts live until the
// statistics menu is left; its displays only read them.  A pass stopped by
// F10 leaves licCaly false: its counts cover the documents read so far.
//
// The removal (NUXlic7.cpp) trusts only a complete pass: after one stopped
// by F10 it is refused (an element used only by unread documents would
// count as never filled).  It then holds the database lock for its whole
// run, checks again under the lock that no document has an element to be
// removed, renumbers the element entries of every document, drops the
// elements from every mask and renumbers the references of the duplicate
// record, the stored questions and the sort key sets, and writes the
// compacted structure.  The documents and the description are written in
// one write open of each file under its journal and closed as one commit:
// a failure puts both back at once through their journals, a stop from
// outside waits for the commit, and a program killed before it leaves both
// files for the repair program, whose replay of the journals does the same.
// So the documents always match the description on the disk, and nothing
// needs resuming.
//
// Modules:
//   NUX9S.cpp    the system-actions menu, the distinct keys (NUXlii), the
//                notice (REOorg) and the numbers by index (DruNum)
//   NUXlic.cpp   the counting pass, the statistics menu, its screen tables
//                and the same tables in the session log qel.log
//   NUXlic7.cpp  the removal of never-filled fields and subfields
//   NUXzmk.cpp   the code-page conversion (F4-F6, NUXzmk.h)
#pragma once

#include <cstdint>

#include "storage/description.h"

// ---- statistics state (set by the counting pass NUXlic1)

constexpr int kLengthClasses = 256;
constexpr int kLengthStep = 64;  // nn: bytes per length class
// Documents per length class: class c holds records of c*64 .. c*64+63 bytes.
extern int32_t lic[kLengthClasses];
// Documents read by the last counting pass.
extern int32_t lidok;
// Occurrences of each structure element over the documents read.
extern int32_t licel[kMaxElements];
// True when the last counting pass read up to the last document (not
// stopped by F10).
extern bool licCaly;

// ---- the system-actions menu

// The menu; returns 0 when F10 is pressed.
int NUXsys();
// Draws the menu.  0.
int NUXsys1();
// Reads one key and runs its action: 0 draw again, -1 F10.
int NUXsys2();

// ---- statistics

// Opens the database, counts, runs the statistics menu, closes the
// database: 0, or -1 when the database could not be opened or closed.
int NUXlic();
// The counting pass over the documents of slot 0.  0.
int NUXlic1();
// The statistics menu: 0, or the removal's -1.
int NUXlic2();
// Draws the statistics menu.  0.
int NUXlic2a();
// Reads one key of the statistics menu and runs it: 0 draw again, 1 leave
// the menu, -1 the removal failed (the menu is left).
int NUXlic2b();
// Shows the number of documents per length class, eight classes a row.  0.
int NUXlic3();
// Shows the storage the documents would take at each record length.  0.
int NUXlic4();
// Shows the occurrence count of each field (subfields 0) or of each field
// and subfield (1), a page at a time.  0.
int NUXlic5(int subfields);
// Appends a table to the session log: kind 3 lengths, 4 storage, 5 fields,
// 6 fields and subfields.  0, or -1 when the log could not be opened.
int NUXlic6(int kind);
// Writes the document count per length class to the session log.  0.
int NUXlic3s();
// Writes the storage in Kb per record length to the session log.  0.
int NUXlic4s();
// Writes the numbered occurrence counts of the fields (and with subfields 1
// of the subfields) to the session log.  0.
int NUXlic5s(int subfields);
// The removal of never-filled fields and subfields: 0 nothing removed or
// the removal done, -1 on a failed open, read or write.  Called with slot 0
// open for reading after a counting pass; leaves it open for reading with
// the description read again.
int NUXlic7();

// ---- other actions

// Counts the distinct keys of an index.  0, or -1 when the database cannot
// be opened.
int NUXlii();
// The notice on the old internal organisation; waits for a key.  0.
int REOorg();
// The document numbers of an index's entries, each after a typed text: 0,
// or -1 when the database cannot be opened or closed.
int DruNum();
