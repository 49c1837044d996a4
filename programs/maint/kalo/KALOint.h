// What KALO's modules share besides KALO.h.
#pragma once

#include "storage/description.h"

// The authority database's structure, kept after the catalogue's is read
// again; F8 builds the keys of its source index's elements by it.
extern StructureTable EOPIstr;
// The authority database's index table as stored (its own numbering).
extern IndexTable EOPIind;

// Composite key k (0-15) of the authority document's field occurrence at
// directory entry `entry` (the record buffer), built in the authority
// database's terms (EOPIstr, EOPIind) into robind as key upkeep builds
// it: its length with the end mark; 0 when no subfield of the occurrence
// belongs to key k but one belongs to a higher key; -1 when none belongs
// to k or higher.
int XKLba3(int entry, int k);
// The keys that the text in robind gives in the authority database's
// source index `sourceIndex`, each added with reference ref to the target
// index, the heading key that led to the document passed over, a pair
// already there taken as added.  0, or -1 when a key could not be written
// (said).
int EXOPRkey3(int32_t ref, int32_t sourceIndex);
// KALO's row test of the reference filter, in place of the cataloguing
// program's (programs/qelshell/REFS.h): the first row of the
// authority-relation table whose element is that of the record buffer's
// entry `entry`, whose flag byte has the slot's bit (slot + 1) and every
// bit of kinds; no position mask restricts a row.  -1 none.
int OPRBsynX2b(int kinds, int slot, int entry);
