// The rankings of the loans desk: the readers (side 1) or the books (side
// 0) by their number of loans in a period.  Four phases: a counter per
// document number in ".\jox.rob", the loans of the period counted into it,
// the documents with loans sorted by their count into the index work file
// ".\jox0.sor" (readers) or ".\jox1.sor" (books) and those without listed
// in ".\jox0.zaz" / ".\jox1.zaz", and the browse of the documents from the
// most lent down (with ".\jox2.zaz" the list in that order).  A sorted
// file of an earlier run can be browsed again without counting.  Under the
// identifier filter mode 2 it only counts the documents with and without
// loans.
//
// Work files are this directory's: jox.rob is created exclusively and held
// under an exclusive lock for the counting, and the .sor file under a
// shared lock while it is browsed, so that a second program in the same
// directory is refused (message 750) rather than having them removed
// under it.  A counter stops at its 16-bit top (65 535), never wrapping to
// 0, which means "no such document".
#pragma once

#include <cstdint>

namespace loans {

// The whole ranking of a side: 0, or -1 (leave the browsing menus).
int LAXtysL(int side);
// The side of the run (0 books, 1 readers); set by LAXtysL, read by the
// phases.
extern int LAXstrona;
// The counter file of the phases 1-3: created exclusively and locked (a
// stale one taken over; one a live program holds refused with message
// 750): 0, or -1.  LAXrobZam removes it.
int LAXrobOtw();
// Closes and removes the counter file, its lock released.
void LAXrobZam();
// Phase 1: 0, -1 stopped or failed.
int LAXtysL1();
// Phase 2: 0, -1 stopped or failed.
int LAXtysL2();
// The loan in the st image counted: 0, -1 skipped.
int LAXtysL2a();
// Phase 3: 0, -1 stopped or failed, 1 done with failed additions.
int LAXtysL3();
// Declared only: no module defines or calls it (phase 3's loop does its
// step itself).
int LAXtysL3a();
// The counting variant: 0, -1.
int LAXtysL3b();
// Phase 4: 0, or -1 (leave).
int LAXtysL4();
// Phase 4's browser over the sorted file, from the most lent down, with
// the search by count or identifier: 0, or -1 (leave).
int LAXtysL4a();
// Reads a key of the browser and gives its action letter (P, N, C, X, R,
// Z first, A last, F the masks, S search).
int LAXtysL4b();
// The identifier search from the highest count down: 0 found (count and
// reference set), -1 not.
int LAXtysL4c(int32_t* count, int32_t* reference);
// Writes ".\jox2.zaz" from the sorted file: 0, -1.
int LAXtysL4d();

// The counter of a document after one more loan: one higher, stopping at
// the 16-bit top; 0 ("no such document") stays 0.
uint16_t LAXlicznik(uint16_t counter);

}  // namespace loans
