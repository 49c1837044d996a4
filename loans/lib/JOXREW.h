// The receipt queue <books database>.rew: a block file (block data length
// 1024) in which desks queue receipt texts, one record each, for a printing
// workstation, which takes them lowest record number first.  Every
// operation but the creation runs under the books database's lock file and
// opens the file only for itself.
//
// A take does not delete: GETbazZ hands out the lowest-numbered receipt and
// its number, and DELbazZ deletes it once it has been printed.  A printing
// workstation that stops between the two prints that receipt again at its
// next take: a receipt may be printed twice, never lost.
#pragma once

#include <cstdint>

namespace loans {

constexpr int32_t kRewBlock = 1024;
constexpr int32_t kRewMax = 20000;    // the longest receipt taken
constexpr int32_t kRewRoom = 32768;  // room of the receipt text buffer

// The receipt text and its length (filled before an append, at most
// kRewRoom bytes; by a take, at most kRewMax).
extern uint8_t REWwyn[kRewRoom];
extern int32_t REWlic;
// Handles of the loans programs' own files; [2] the receipt queue (0 closed).
extern int32_t FDmowy[3];

// Path of the queue (the core's NAZbaz + ".rew").
const char* REWnaz();

// Creates the queue: message 695, or 520 when it cannot.  0.
int ZALbazZ();
// Appends REWwyn/REWlic: message 570, or 495; -1 when the lock is refused.
int WPIbazZ();
// The lowest-numbered receipt into REWwyn/REWlic and its number into
// *recno, left in the queue: 0 taken, 1 queue empty, 2 file cannot be
// opened, 3 lock refused.
int GETbazZ(int32_t* recno);
// Deletes the receipt recno once printed: 0 (also when it is gone already),
// 2 file cannot be opened, 3 lock refused.
int DELbazZ(int32_t recno);
// Deletes every queued receipt: 0; message 445 when the file cannot be
// opened; -1 when the lock is refused.
int USUbazZ();
// Takes the lock and opens the queue for writing, both left to the caller:
// 0, 1 lock refused, 2 open failed (lock released).
int OTWbazRE();

}  // namespace loans
