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

#include <cstdint>
#include <functional>
#include <vector>

#include "storage/description.h"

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
// Shows one subfield of the code-sign dialog: its field's and its own
// name (NUXpolx) and its present signs in round brackets (the nonzero
// bytes).  0.
int MODnazs1(int field, int subfield);
// Reads two code-sign keys (each echoed, Enter for none: 0) and sets them
// in element `element`, or in every subfield when it is -1.  0.
int MODnazs2(int element);
// Copy from another mask (kinds 0-2) or complete names after it (3, 4).
// 0 or -1.
int MODnazV(int kind);
// Save (0) or restore (1) the whole mask in IOPInaz.  0.
int MODnazW(int restore);
// Save (0) or restore (1) the mask's header (flag word, count, name) in
// IOPInaz.  0.
int MODnazV1(int restore);
// Restores element `element` of the edited mask from the save area
// (IOPInaz) over the model read into OPInaz, as copy kind `how` keeps it:
// the order number and flag byte always; the name unless the kind copies
// it (0 fields, 1 subfields; 3 and 4 complete it, MODnazV2a); the code
// sign unless the kind is 2.  Any other how restores the element whole.
// 0.
int MODnazV2(int how, int element);
// Completes the name of element `element` after the model's (in OPInaz)
// from the edited one's (in IOPInaz): the model's name, "." (kind 3,
// fields) or ")" (kind 4, subfields) and as much of the own name as fits
// in 12; the own name kept when it begins with the model's or no
// character would fit.  0.
int MODnazV2a(int kind, int element);
// Copy from another database, kinds 0-5.  0 or -1.
int MODnazB(int kind);
// Blanks in names to "_".  0.
int MODnazY();
// The question and the bar of the field (subfields 0) or subfield (1)
// name dialog.
void MENUnpq(int subfields);
// The bar of the code-sign dialog.
void MENUns();

// The counterpart of each element of this database (slot 0) in the other
// one (slot 1), matched by their mask-0 names; -1 none.  Reads both
// descriptions (slot 1's last).  false when one could not be read.
bool MODnazB2(std::vector<int>& counterpart);
// From the other database's mask in OPInaz: its flag word, and for every
// element with a counterpart the counterpart's element (a counterpart past
// that mask's or structure's elements becomes none, -1).  0.
int MODnazB1(std::vector<int>& counterpart, std::vector<MaskElement>& taken, uint16_t* flagWord);
// Copies into the edited mask in OPInaz, for the elements with a
// counterpart, what kind names from the taken elements: 0 the field names,
// 1 the subfield names, 2 the code signs, 4 the flag bytes; 3 the flag word
// alone, 5 the flag word and the flag bytes.  0.
int MODnazB3(int kind, const std::vector<int>& counterpart, const std::vector<MaskElement>& taken, uint16_t flagWord);

// Walks the elements of a dialog: fields (kind 0), subfields (1) or both
// (2), in structure order.  ask(e) asks about element e and returns the
// answer in NUXodp's terms (0 T, 1 N, 2 Esc, 3 Home, 4 F4, 5 up or left, 6
// F5, 7 Enter, down or right, -1 F10) or a class letter (as T); the walk
// moves on as they say and ends after the last element, on F5 past the
// last field and on F10.
void MODnazE(int kind, const std::function<int(int)>& ask);
