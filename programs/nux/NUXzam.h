// Renumbering after a structure change.  An element's number is its
// position in the structure, so every deletion, insertion or reordering
// changes numbers, and the numbers are stored in the masks, the documents
// and three description records: the duplicate-detection record, the
// stored questions and the sort key sets.  The element number 8192 (the
// whole document, any subfield) is never renumbered.
//
// The work table IOPInaz (NUXdop.h) says what changed: after a deletion
// its entries are the old structure's with flags byte 1 on each element
// deleted; after an insertion they are the new structure's with flags byte
// 1 on each element added.
#pragma once

#include <cstdint>
#include <vector>

// The new number of an old element number after a deletion (inserted 0)
// or an insertion (1); -1 for a deleted element.  The marks are those of
// the work table IOPInaz (a deleted or a new element).
int ZamNr9(int number, int inserted);
// The new number of every old element number 0..oldCount-1.
std::vector<int32_t> ZamNrMap(int oldCount, int inserted);

// Renumbers the three records of slot 0 (its .org open for writing) after
// a deletion or an insertion: each only when it exists and can be read,
// written back only when something changed.  0 or -1 (a write failed).
// dupEmptied: see ZamNr1.
int ZamNr(int inserted, bool* dupEmptied = nullptr);
// The duplicate-detection record, the questions, the sort key sets; each
// 1 when it changed, 0 when not, -1 when a write failed.
//
// A duplicate record left with no entry (or that had none) is no
// duplicate index: it stays as it is and message 1220 asks the user to
// remove it.  A caller whose change is not yet on the disk gives emptied:
// the message is then left to it (*emptied set), to be shown once the
// change is committed.
//
// An ascending sort key whose element becomes number 0 would be stored as
// 0, which ends its set and would lose every later key: that key is
// dropped instead.
int ZamNr1(const std::vector<int32_t>& map, bool* emptied = nullptr);
// The stored questions' element numbers renumbered by map, rows of removed
// elements dropped.
int ZamNr2(const std::vector<int32_t>& map);
// The sort key sets' element numbers renumbered by map, keys of removed
// elements dropped.
int ZamNr3(const std::vector<int32_t>& map);
// Question `question` (0-31) of the stored questions held in the name
// buffer renumbered after a deletion (inserted 0) or an insertion (1) by
// the work table's marks (ZamNr9): rows on 8192 or of another kind kept,
// rows of deleted elements removed, the header 0 when none is left.  1
// when it changed, 0 when not (or no such question).
int ZamNr2a(int question, int inserted);
// Sort key set `set` (0-15) of the sets held in the name buffer renumbered
// likewise, descending keys staying descending, keys of deleted elements
// removed and the freed keys 0.  1 when it changed, 0 when not.
int ZamNr3a(int set, int inserted);

// The first sort key set (1-16) with a descending key whose element the
// map would move to 8192 or above, where a descending key can no longer be
// told from an ascending one; 0 none.
int ZamNr3check(const std::vector<int32_t>& map);

// The masks of the work table's change: every mask of slot 0 read, its
// entries deleted (inserted 0) or the new ones entered with the work
// table's names and order number 25 (1), and written back.  0 or -1.
int ZamNrMasks(int inserted);

// Reordering by mask 0's order numbers held in memory (set by the order
// screens): the fields with their subfields (ZmiKolP1), or the subfields
// of one field from its first subfield `first` (ZmiKolQ1), ascending by
// order number, equal numbers keeping their order.  Every mask and the
// structure are put in the new order (each mask keeps its stored order
// numbers), the three records renumbered (ZmiKolP3), and mask 0 read
// again.  0, -2 refused (a descending sort key would reach 8192; message
// 1400, nothing changed), -1 a mask cannot be read or written.
int ZmiKolP1();
// Reorders the subfields of one field from its first subfield first, as
// ZmiKolP1 does the fields.
int ZmiKolQ1(int first);
// Swaps elements position and other in the mask held in memory and, for
// mask 0, in the structure table.
int ZmiKolP2(int position, int other, int mask);
// Renumbers the three records after a reorder by the new numbers.  0 or
// -1.
int ZmiKolP3(const std::vector<int32_t>& map);
