// KALO, the dead-reference elimination program: fills an index of an
// authority database (KHW, the first auxiliary database of the chosen
// entry) with only what the catalogue database needs.
//
// The life of one run:
//   start-up (record buffers and the document list, khwv.hlp; no input
//   history)
//   -> per database chosen from the list: the catalogue in slot 0 and the
//      authority database in slot 2, both read-only, their indexes in one
//      joint list (catalogue items first), the main menu until it is left
//   -> end (help closed, exit code of the last database: 0, or 1 when it
//      could not be opened).
// The operations reopen the authority index file for writing:
//   F7 (EPIN)  the entries of a source index whose authority document has
//              a reference value that is a key of the catalogue's heading
//              index, appended in key order to the target index;
//   F8 (NIP)   for every key of the heading index, the other keys that the
//              source index's elements give the authority documents
//              carrying that key, added to the target index.
//
// Modules:
//   KALO.cpp     start-up, the database cycle, the opening with the joint
//                index list, the main menu, the index choice
//   KALOind.cpp  the two operations, and the reference filter's row test
//                (OPRBsynX2b, in place of the cataloguing program's)
//   hooks.cpp    the title hook (OPRBsynX2 and OPRBsynT are the cataloguing
//                program's, qelshell; the rest the defaults)
#pragma once

#include <cstdint>
#include <string>

// The program: start-up, the database cycles, the end; the exit code.
int KALOmain(int argc, char** argv);

// The joint index list: the number of each item within its own database.
extern int32_t NryInd[64];
// The index choice: the heading item (catalogue), the source item and the
// target item (authority database); the target is emptied first.
extern int INDhead, INDsrc, INDnew, INDzer;
// The path of the authority database's index file.
extern std::string NazwKHW;

// The three-step index choice: 0 chosen, -1 abandoned.  kind 0 F7, 1 F8.
int WYBOR(int kind);

// F7 and F8.
int EPIN();
int NIP();
