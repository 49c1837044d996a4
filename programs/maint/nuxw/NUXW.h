// NUXW, the loans preparation program: prepares a books database and a
// readers database for the loans programs.
//
// The life of one run:
//   start-up (record buffers, screen, help file; no input history)
//   -> per database chosen from the database-list menu: books (K) or
//      readers (C), the list entry's macro, then the menu NUXWmen until
//      F10 or until an operation fails
//   -> end (help closed, screen cleared, exit 0).
// Without the list file the call is shown and the exit code is 0; the help
// file not found ends the run with exit code 2.
//
// What it writes, always into the description (.org) under its journal,
// and only when the operation's own F10 saves:
//   OPRjox (NUXW7.cpp)   the loan flags 0x04-0x40 of byte 0 of the
//                        structure elements (the structure, mask 0, the
//                        index table and the OrgRecord rewritten, ZAPopiY)
//   NUXstnd (NUXW9.cpp)  books only: the LoanStandards record (ZAPstdw:
//                        rewritten when it was read, added otherwise) and
//                        the OrgRecord with the loans password at +120 and
//                        the record's number at +42.
// A stored LoanStandards record of a newer version than this program's is
// never replaced nor left unnamed: the standards are refused (0890) and
// the operation ends without writing anything.
//
// Modules:
//   NUXW.cpp    start-up, the database loop, the menu
//   NUXW7.cpp   the loan flags
//   NUXW9.cpp   the loan standards, the fine's stored and shown forms
//   hooks.cpp   its title hook (the other hooks: programs/hooks)
//   main.cpp    the entry
#pragma once

#include <cstdint>
#include <string>

// The database being prepared: 0 books ("Książki"), 1 readers
// ("Czytelnicy").  Set by the choice at the start of each database.
extern int WskKsCz;

// The program: start-up, the database loop and the end; the exit code.
int NUXWmain(int argc, char** argv);

// The loan flags of the chosen database: 0 saved, -1 the database could not
// be opened, read or written.
int OPRjox();
// The loan standards of the chosen books database: 0 saved, -1 not opened,
// refused or not written.
int NUXstnd();
// The loan standards' menu on the standards in memory (OPIstd): F1 shows
// them, F2 to F6 edit them, F10 leaves.
void DOMjox();

// The fine per day as stored from the typed text (digits and at most one
// "," or "."): d * 10 + c, d the digits read as one number, c 0 without a
// separator, else 1 + the digits after it; -1 when d passes what the
// stored number holds or c passes 9 (never wrapped, never carried into d).
int32_t fineStored(const std::string& typed);
// The fine's display form: right-aligned in 5 characters, wider when the
// value needs more (a stored value is always shown in full); 0 is five
// blanks.
std::string fineShown(uint16_t stored);
