// The index browser's shared state: the current index entry (IndexPosition
// IND0) and the one index search that positions it.
#pragma once

#include <cstdint>

constexpr int kIndKeyRoom = 72;

// The current index entry, fields in this order.
struct IndexPosition {
  uint8_t key[kIndKeyRoom];    // coded key used for positioning
  uint8_t text[kIndKeyRoom];   // work area: a decoded key text
  uint8_t saved[kIndKeyRoom];  // key of the highlighted line at return
  int32_t reference;           // document number paired with the key
  int32_t count;               // document count of the highlighted line
};
extern IndexPosition IND0;
// 1 while the duplicate-search work index "ss" of slot 0 is browsed.
extern int CZYss2;
// The browser's window: left column (first column of the key text), right
// column (last usable), first row, last row (excluded), key width,
// highlight (1: the highlighted line in reverse), wrap (1: an empty window
// after positioning restarts from the index's beginning).
extern int16_t EKRind[7];
// The last prefix confirmed with Enter, as codes, zero-padded.
extern uint8_t KLUost[32];
// Lines of the index window filled so far (0: the window starts afresh).
extern int KLUnr;

// Clears the current index entry IND0.  0.
int KLUust0();

// One search of the current index (nrind: its slot and symbol; "ss" of
// slot 0 while CZYss2 is 1) with the key and reference of IND0 and a
// GETKEY mode letter: 0 found (key and reference of IND0 replaced), -1
// none.
int KLUdaj(char mode);
