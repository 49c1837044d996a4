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

// The key length of the chosen source index (authority database).
extern int INDdlk;

// The three-step index choice: 0 chosen, -1 abandoned.  kind 0 F7, 1 F8.
int WYBOR(int kind);
// Its first step: the heading index of the catalogue chosen and shown on
// row 1; its item, or -1 abandoned.
int WYBOR1();
// Its second step: the source index of the authority database chosen and
// shown on row 2, its key length kept in INDdlk; its item, or -1.
int WYBOR2();
// Its third step: the target index, other than src (1370) and of the
// length INDdlk (1375); a target holding keys taken only after T, A, K
// (INDzer set).  Its item, or -1 abandoned.
int WYBOR3(int src);

// F7 and F8.
int EPIN();
int NIP();
// F7's walk over the source index: each entry whose authority document is
// active appended to the target, up to the end (message 0725) or a stop.
// 0, or -1 when a key could not be written (said).
int EOPRBUFi();
// F8's walk over the heading index: for each heading key the source
// index's documents carrying it (NIP2), up to the end (0725) or a stop.
// 0, or -1 when a key could not be written (said).
int NIP1(int32_t sourceIndex);
// The authority documents carrying heading key hkey in the source index,
// in reference order: their other keys added to the target.  0 or -1.
int NIP2(const uint8_t* hkey, int32_t sourceIndex);
