// Adding fields and subfields to the structure held in memory: the
// structure table OPIstr, mask 0 in OPInaz and the work table IOPInaz
// move together, element for element.
//
// An element's number is its position in the structure (fields and their
// subfields counted together from 0), so a new element takes the number of
// the position it is inserted at and every later element moves one up.  A
// new element's structure entry is its kind (0 field, 1 subfield) and five
// zero bytes; its mask entry has the order number 25, flags 0, the name
// length, the name with every blank stored as the filler byte (252) and
// padded with it to 12 bytes, and two blanks.  "?" as a subfield's name is
// the empty name, the indicators subfield: one filler byte.  Names are
// compared with the filler taken as a blank and trailing blanks ignored;
// a field's name is unique among the fields, a subfield's among the
// subfields of its field.
//
// The work table keeps, at the structure's positions, a copy of each
// element's mask entry with its flags byte as a mark: 1 for the elements
// added, so that the masks can take them afterwards.
#pragma once

#include "storage/BAZAD.h"
#include "storage/description.h"

// The work table: an entry per structure element (count equal to the
// structure's); flags byte 1 marks an element added.
extern MaskRecord IOPInaz;

// The order number a new element gets in every mask.
constexpr int kNewElementOrder = 25;

// The first-structure dialogue of a new database: a cleared screen with
// its heading, then the field dialogue at position 0.  0.
int DOP0();
// Asks field names and inserts each field, with the subfields asked for it,
// from the position on; the position after the last element inserted.
int DOPpp(int position);
// Asks subfield names for the field and inserts them from the position on;
// the position after the last one.
int DOPqq(int field, int position);
// Inserts one element (kind 0 field, 1 subfield) named by the first length
// bytes of name at the position.  0, or -1 when the structure already has
// 10000 elements.
int WPSTRQpp(int kind, int position, const char* name, int length);
// Moves the elements from the position on one place up in the structure,
// in mask 0 and in the work table, and raises their counts.
int MOVqq1(int position);

// Adding from the document-structure menu: fields (subfields 0) or
// subfields (1), inside 1 for the Alt keys (anywhere in a database with
// documents, which are then rewritten).  0 nothing done or done, -2
// nothing added or refused, -1 failed.
int DOP(int subfields, int inside);
// Asks after which fields new fields go (anywhere 0: at the end only).  0.
int DOPopip(int anywhere);
// Asks after which subfields new subfields go (anywhere 0: after the last
// subfield only).  0.
int DOPopiq(int anywhere);
// Draws the question and key bar of placing new fields.
int MENUdop();
// Draws the question and key bar of placing new subfields.
int MENUdoq();
// Enters the new elements into every mask and renumbers the references.
// 0 or -1.
int DOP1();
// The rewrite of the documents after an insertion (the new structure held
// in memory, the work table marking the new elements, slot 0 open as the
// structure menu holds it): nothing when the new elements all stand at the
// end; else the walk (DOP2a), slot 0 opened again as the menu holds it and
// message 1065.  0, or -1 when the walk or the opening failed.
int DOP2();
// Walks the documents of slot 0 renumbering every element entry after the
// insertion, then the masks, the references and the description, as one
// run (NUXrun.h; slot 0 closed).  0, or -1 (the run stays pending).
int DOP2a();

// Walking the structure held in memory (OPIstr), and the answers of the
// structure editor's element dialogs (NUXodp).
namespace nuxwalk {
constexpr int kYes = 0, kNo = 1, kPick = 2, kHome = 3, kPrevField = 4, kPrevSub = 5, kNextField = 6,
              kNext = 7, kEnd = -1;
// Whether element e is a subfield.
inline bool isSub(int e) { return e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); }
// Whether element e is a field.
inline bool isField(int e) { return e >= 0 && e < OPIstr.count && !(OPIstr.el[e].flags & kElemSubfield); }
// The field element e belongs to (e itself for a field).
inline int fieldOf(int e) {
  while (e > 0 && isSub(e)) --e;
  return e;
}
// The field after e's; the element count when none.
inline int nextField(int e) {
  for (int f = e + 1; f < OPIstr.count; ++f)
    if (isField(f)) return f;
  return OPIstr.count;
}
// The field before e's; -1 when none.
inline int prevField(int e) {
  for (int f = fieldOf(e) - 1; f >= 0; --f)
    if (isField(f)) return f;
  return -1;
}
}  // namespace nuxwalk
