// GOZ, the recovery program: checks and repairs a catalogue database after
// a failure, one database at a time, as a running protocol on the screen
// (and, with /D, in goz.log).
//
// Modules:
//   GOZ.cpp      start-up, options, warning screen, the main loop over the
//                databases, the protocol output and the log
//   GOZrep.cpp   repair of one block file (.baz, .org, .ind): length,
//                header, free chain through btREST, record chains, index
//                re-definition; the raw block access and the salvage file
//   GOZjox.cpp   the loans file: its block-layer repair and the check of
//                its six indexes, with the rebuild of a broken statistics
//                index
//   SPRind.cpp   the detailed check of the catalogue indexes
//
// Order of the work on one database: GOZ(.baz, 0), GOZ(.org, 1),
// GOZ(.ind, 2), GOZjox(); then, on request, SPRind and btREST on the .ind
// again; then, when there is a loans file and on request, SPRjox and btREST
// on the .jox.  No database is held open between steps.
//
// Protocol texts passed to the Lprintf family are in IBM Latin 2 (CP852),
// unlike the core's Mazovia screen texts.

#pragma once

#include <cstdint>
#include <string>

// ------------------------------------------------------------ program state

extern int CZYlog;       // /D: every protocol message is also logged to goz.log
extern int CZYkom;       // /N: no warning screen
extern int CZYpyt;       // 0 ask, 1 every question yes (/P), 2 every question no (/R)
extern std::string CZYnaz;  // the database name from the command line ("" none)
extern int CZYjoxRR;     // 1 when the database has a loans file (set by GOZjox)
extern int RRrc;         // result of the last step
extern int NrWie;        // screen row (times 100) of the next protocol line
extern int RRwskok;      // 1 when the file being repaired was found damaged

// ---------------------------------------------------------- protocol output
// A "$" run in a message takes the next number, right-aligned, leading zeros
// blank, the last digit always shown.  Each prints at row NrWie (which then
// grows by 100) when row >= 0 is asked, else after the previous output; with
// /D the message is also logged as a continuation line.

int Lprintf0(int row, const char* text);
int Lprintf1(int row, const char* text, int32_t n);
int Lprintf2(int row, const char* text, int32_t n1, int32_t n2);
// A message with "%s" filled with name, written to the log only (/D).
int Sprintf(const char* text, const char* name);
// Logs text as a new entry (newEntry) or a continuation; nothing without /D.
int GOZlog(const char* text, bool newEntry);
// Waits for a key with a beep after an error or a repair; not with /P or /R.
int GOZkom();
// Prints text followed by "; naciśnij jakiś klawisz" and waits (not with /P
// or /R).
int PriGet(const char* text);
// A T/N question at the cursor: true for T.  /P answers T and /R answers N
// without reading a key, unless always is set (questions that change an
// index are always asked).
bool GOZtak(bool always);

// ------------------------------------------------------- block file repair

// Repairs one file of the database: kind 0 documents, 1 description, 2
// indexes.  0 when processed, -1 when it cannot be opened.
int GOZ(const char* path, int kind);
// Runs the storage engine's repair routine on path in the progress frame;
// its result (4, a mended free chain, is reported and becomes 0).
int GOZbt(const char* path);

// -------------------------------------------------------------- loans file

int GOZjox(const char* basePath);   // block-layer repair of <db>.jox
int SPRjox(const char* basePath);   // check of its six indexes

// ------------------------------------------------------------- index check

// ask 0: every index; 1: asks before each.  0 done, -1 the database cannot
// be opened or has no index.
int SPRind(int ask);
// The screen of the index check.
int MENUspr();
