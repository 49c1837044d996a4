// HUV, the index-filling program: fills indexes of a catalogue database
// from the documents stored in it.
//
// The life of one run:
//   start-up (arguments "/..." taken from the end, /N sets CZYkom; record
//   buffers, screen, help file qelv.hlp, input history)
//   -> per database: the choice (the database-list menu, or the name
//      prompt), the hierarchy index made when missing, the counts checked,
//      the macro of the list entry; then the menu until F10
//   -> end (help closed, input history written, screen cleared, exit 0).
// The help file not found ends the run with exit code 2; "HUV ?" shows the
// substituted keys and ends with 0.  A hang-up, SIGTERM or the end of a key
// script ends the run as F10 would, at the next key read.
//
// The menu: F7, Shift+F7, Ctrl+F7 the core's filling (DOPindw modes 0-2),
// Alt+F7 the staged filling of one empty index, F8 the derived index.  No
// database stays open while the menu waits: each operation opens slot 0
// and closes it again.
//
// Staged filling (three stages, the sort between them outside):
//   stage 1 (DOPjedA)  every key of the chosen index with its document
//                      number to the work file huv.rob (created
//                      exclusively, never overwritten), through the core's
//                      key generation with the outside sink XOPRkey4;
//   stage 2 (the user) BIRU sorts huv.rob into huv1.rob, by the sort parts
//                      of its records as unsigned bytes;
//   stage 3 (DOPjedB)  the sorted keys appended to the empty index
//                      (ADDKEYx), then its right edge rebalanced (SPRbt).
// A large huv.rob may be split into huw.rob..huz.rob (Dziel), each sorted
// by BIRU into huw1.rob..huz1.rob, and merged into huv1.rob (Lacz).
//
// The byte layout of the work files lives in HUVrob.cpp alone (HUVrob.h).
// Invariants the stages keep so that ADDKEYx never builds a wrong tree:
//   - stage 1 works only on an index of key type "a " and refuses a key
//     byte that, plus 16, would be one of the file's marks (0x0F, 0xBA,
//     0xBB, 0xE8) or pass 0xFF: the sort order of the records is then the
//     index's order of (key, document number);
//   - stage 3 checks the control text against the open database (index
//     number, key length) before the first add, and every line before it
//     is added: its framing, a key no longer than the index's, a document
//     number above 0, and a (key, number) not below the previous line's
//     (an equal pair is added once).  A bad line ends the stage; the keys
//     added before it stay and the right edge is still rebalanced;
//   - stage 3 and the derived index, which append keys in the order of
//     their bytes, work only on indexes of text keys, whose order that is;
//   - the derived index refuses a source whose keys are longer than the
//     target's (cut keys could come out of order) and pads shorter ones
//     with zero bytes.
// Stage 1 looks at the keyboard (F10) with its progress line, every 200
// documents.
// The work files outlast the program; it deletes none of them but a
// huv.rob that stage 1 itself created and then stopped on a key it cannot
// frame (that file could not be sorted correctly).
//
// Modules:
//   HUV.cpp      start-up, the database loop, the name prompt, the menu
//   HUVjed.cpp   the staged filling: its screen, stages 1 and 3, progress,
//                messages, the key sink XOPRkey4
//   HUVlacz.cpp  split, merge and the derived index
//   HUVrob.cpp   the work files' byte layout
//   hooks.cpp    its title hook (the other hooks: programs/hooks)
//   main.cpp     the entry
#pragma once

#include <cstdint>

// The state of one operation (see the staged filling above).
extern int INJkk;        // number of the chosen index (IndexTable entry)
extern int INJnr;        // its position in the index-name list
extern int INJdlk;       // its key length
extern int32_t INJlid;   // record count of the document file (stage 1 base)
extern int32_t INJlik;   // key records written (stage 1) or to load (stage 3)
extern int32_t INJyy;    // documents or lines processed so far
extern int INJjed;       // 1 when the index refuses duplicate keys ('N')
extern int32_t INJjedB[2];  // refused duplicates; document added last
extern uint8_t klu1[72];    // key just read
extern uint8_t klu2[72];    // key added last
// 1 when /N was given: the end-of-stage messages and the stage 2 reminder
// are not shown (error messages are).
extern int CZYkom;

// The program: start-up, the database loop and the end; the exit code.
int HUVmain(int argc, char** argv);

// The staged filling screen (Alt+F7): 0.
int DOPjed();
// Stage 1: 0 done or given up, -1 the database could not be opened.
int DOPjedA();
// Stage 3, then the rebalance: 0 or -1 as DOPjedA.
int DOPjedB();
// Rebalances the right edge of the index with the symbol: 0 or -1.
int DOPjedC1(const char* symbol);
// The progress screen: mode 0 draws it (stage 1, 3 by `stage`), 1 updates
// it with done of total, 2 fills it.
int JedGraf(int mode, int stage, int32_t done, int32_t total);
// Shows an error or end message on row 24 and waits for Esc: -1.
int JedBlad(const char* text);

// Split of huv.rob into four parts (key A), merge of the sorted parts into
// huv1.rob (key B), the derived index (F8).  0.
int Dziel();
int Lacz();
int LaczI();

// The open database's index file writable under the journal again, when a
// long bulk write has journaled many blocks (the list holds 200): the
// stretch written so far is committed.  0 or -1.
int HUVkron();
// Keeps and puts back the database's paths in the name buffer (the
// operations read description records into the buffer that holds them).
void HUVkeepPaths();
void HUVrestorePaths();
