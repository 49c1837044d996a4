// The small form editor of the loans programs: a screen form made of fixed
// fields over one character buffer, edited in place.  The caller sets the
// field table, the buffer and the visible-row table, draws the form's fixed
// texts and calls WEWYekr; the editor draws the visible fields, moves the
// block cursor among them and stores the typed characters.  The selection
// conditions of the loans lists and the period form of the statistics run
// on it, each with its own field table.
//
// Field types: 'R' year (4 digits), 'm' month, 'd' day (2 digits), 'L'
// number (digits, blanks only in front), 'T' text (any character).  Types
// are compared upper-cased; the case matters only for the item moves (Tab,
// Ctrl+Left, Ctrl+Right), which stop at fields of an upper-case type: so a
// date's three fields are one item.
#pragma once

#include <cstdint>

namespace loans {

// One field: screen row (0-24) and column, length, type letter and offset
// in the form buffer.  A table ends with an entry of length 0.
struct FormField {
  uint8_t row;
  uint8_t column;
  uint8_t length;
  char type;
  uint8_t offset;
};

// The current form: its field table, its buffer and the visible rows (25
// flags, nonzero shown).  Set by the caller before WEWYekr.
extern const FormField* WEWYpol;
extern char* WEWYbuf;
extern const uint8_t* WEWYwid;

// Runs the editor over the current form, the cursor first on field start
// (raised to the first visible field), until Enter or F10.  The cursor is
// hidden afterwards.  0.
int WEWYekr(int start);
// Whether character c may stand at position pos of a field of type t.
bool WEWYzn(char type, int pos, int c, char before);

}  // namespace loans
