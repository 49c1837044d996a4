// Sorting the document list by a key built from up to 16 subfields of each
// document.  The keys come from a stored sort key set or are typed in, each
// with an adjustment (L as coded, P right-aligned numbers, C digits only);
// the options say what a missing subfield gives and the direction.
//
// The order comes from a B-tree: each document's 72-byte key is added to
// index "aa" (key type A, duplicates allowed, no data, the document number
// as reference) of a work file "qel?.sor" in the current directory (the
// first of the letters a..y whose file can be created, so that sorts can run
// side by side), and the list is rebuilt by reading that index from its
// first or its last key.  Equal keys keep ascending numbers (descending in a
// descending sort); a number listed twice comes out once.
//
// No entry is lost: documents that cannot be read (reported with message
// 25) and those not reached when the operator stops follow the sorted ones
// in their order in the list.
#pragma once

#include <cstdint>

constexpr int kSortKeys = 16;
// The keys: a structure element (a subfield) in the low 12 bits, the
// adjustment in bits 12-13 (0 L, 0x1000 P, 0x2000 or 0x3000 C).
extern int NRsor[kSortKeys];
extern int LIklu;
// The name of the current set (NRsorZ, console/MENU.h, is its number; 0 =
// keys typed in).
extern char NRsorN[41];
// Options: bits 0-1 a missing subfield (0 omitted, 1 at the start, 2 at
// the end), bit 2 descending, bit 3 element by element.
extern int WSKsor;
// The status of the last sort step: 0 ok, -1 refused or failed.
extern int rcsor;

// Sorts the current list: -1 when the work file could not be removed
// (message 55), else 0.
int LISsor();
// letter 0: creates a work file and its index, open for writing: its
// letter; another letter reopens that file for reading.  -1 after message
// 65.
int LISsor1(int letter);
// Closes the work file; with a letter also removes it (-1 after message
// 55 when that fails).
int LISsor2(int letter);
// Asks the keys and options and adds the key of every listed document:
// 0, or -1 when cancelled.
int LISsor3();
// The key choice: 0, or -1 when cancelled.
int LISsor4();
// Adds the current document's key to the work index.
int LISsor6();
// Builds the current document's key in KLUCZ: its length, 0 with no keys.
int LISsor7();
// Rebuilds the list from the work index.
int LISsor9();
// Asks the missing-subfield rule and the direction: 0, or -1 when left.
int LISsor10();
// Loads stored set n (1-16) from the sets read: 0, or -1 when it gives no
// key.
int LISsor4j(int n);
// The key screen's list of the keys NRsor (LIklu of them): the bar, for
// each key "Klucz $$:" at column 10, its field's name at 30, "/" at 43, its
// subfield's name at 46 and "(C)" or "(P)" at 60, and the current set's
// number and name at row 21.  0.
int LISsor4e();
// Typed keys: the current set becomes 0 and keys 1-16 are asked on rows 4
// on (LISsor4h each) into NRsor and LIklu, an empty field name ending
// them.  0 with at least one key, -1 with none.
int LISsor4g();
// Key j (0-15) asked on row 4 + j: a field name ('?' the pick-list; empty:
// -1), its subfield (empty: the field again) and L, P or C; message 275
// for an unknown field, 270 for an unknown subfield, each asking again.
// The key: the subfield, 0x1000 for P, 0x2000 for C.
int LISsor4h(int j);
