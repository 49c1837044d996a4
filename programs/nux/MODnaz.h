// The element names and code signs of the mask in OPInaz (F4 of the mask
// modification menu): editing them, changing their case, copying them from
// another mask or another database, completing names after another mask
// and replacing blanks in names; also the copying of settings from another
// database (the copy menu) and the save and restore of a whole mask.
//
// A name is 1 to 12 bytes with every blank stored as the filler 252 and the
// rest padded with it; the empty name is one filler of length 1.  Field
// names differ from each other, and the subfield names of one field from
// each other, unless the user allowed ambiguous names for this visit of the
// names menu.  Everything is changed in memory and written with the mask by
// the masks menu, except the copying from another database: it writes the
// edited mask and the OrgRecord first, because it reads the edited mask
// again from the description afterwards.
//
// Elements of another database are matched by their mask-0 names (field by
// field name, subfield by its name under the matched field), and every
// position taken from the other database is bounded by its structure's and
// its mask's element counts.
#pragma once

#include <functional>
#include <vector>

// Allowed ambiguous names for this visit of the names menu.
extern bool NAZjedn;

// The names menu.  0, or -1 when the description could not be read or
// written.
int MODnazX();
// Draws the names menu (renaming, case, copies, code signs, blanks to "_").
int MODnazX1();
// Reads the names menu's key and runs its choice: 1 on F10, -1 when the
// operation failed, else 0 (Ctrl+F9 allows ambiguous names).
int MODnazX2();
// Runs the names-menu operation of function key key.
int MODnazX3(int key);
// Walks the fields asking for each whether to rename it (F1).  0.
int MODnazp();
// Walks the subfields asking for each whether to rename it (F4).  0.
int MODnazq();
// Asks one new name for element e (field -1 for a field, else the field of
// the subfield).  0 changed or left, 1 refused (message 1200).
int MODnazpq(int field, int e);
// Case change of the field (0) or subfield (1) names.  0.
int MODnazpl(int subfields);
// Code signs: one by one (0) or the same for all subfields (1).  0.
int MODnazs(int allAlike);
// Copy from another mask (kinds 0-2) or complete names after it (3, 4).
// 0 or -1.
int MODnazV(int kind);
// Save (0) or restore (1) the whole mask in IOPInaz.  0.
int MODnazW(int restore);
// Copy from another database, kinds 0-5.  0 or -1.
int MODnazB(int kind);
// Blanks in names to "_".  0.
int MODnazY();

// The counterpart of each element of this database (slot 0) in the other
// one (slot 1), matched by their mask-0 names; -1 none.  Reads both
// descriptions (slot 1's last).  false when one could not be read.
bool MODnazB2(std::vector<int>& counterpart);

// Walks the elements of a dialog: fields (kind 0), subfields (1) or both
// (2), in structure order.  ask(e) asks about element e and returns the
// answer in NUXodp's terms (0 T, 1 N, 2 Esc, 3 Home, 4 F4, 5 up or left, 6
// F5, 7 Enter, down or right, -1 F10) or a class letter (as T); the walk
// moves on as they say and ends after the last element, on F5 past the
// last field and on F10.
void MODnazE(int kind, const std::function<int(int)>& ask);
