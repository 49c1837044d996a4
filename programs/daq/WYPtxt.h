// What the text writers of DAQ's export share (TUVO WYP3.h, relational
// WYP8.h, HTML HTML.h, text TEXT.h): the current document's stored form
// (BUFOR1, OPIdok1) read entry by entry, the export mask's column order,
// the bound of a line, and the checked write of a whole document.
//
// Column order (relational and text kinds): when the mask orders its
// display (bit 0x4000 of wsknaz) the fields by their order numbers from
// kmin to kmax, and within a field its subfields by their order numbers
// from the smallest to the largest among them; otherwise every field and
// subfield once in structure order.  Elements hidden in the mask (flag
// 0x02) are left out.
//
// The output: the text files of these kinds are opened in text mode by the
// driver (FDwyTxt), so every "\n" lands as CR LF.  A document's text goes
// to the file in one write; a write that does not land whole is cut off
// again, so the file always ends after a whole document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "storage/DOKUM.h"

// Results of the text writers beyond 0 (the driver's reading, as for the
// ISO writer): the document's text does not fit the edit buffer (reported
// and counted as not written), the output could not be written (the
// export ends).
constexpr int kWyTooLong = 1;
constexpr int kWyWriteFailed = -2;

// 1: the value of a subfield is preceded by its mask name and a blank
// (relational and text kinds; asked by their dialogs).
extern int CzyNazIm;

namespace wyp {

// The current document's stored form.
inline int entries() { return OPIdok1.h.count; }
inline int elementAt(int i) { return OPIdok1.e[i].element; }
inline const uint8_t* textAt(int i) { return BUFOR1 + OPIdok1.e[i].position; }
inline int textLength(const uint8_t* t) {
  int n = 0;
  while (t[n] != kTextEnd) ++n;
  return n;
}
// Entry i exists and holds a subfield.
inline bool isSubfieldEntry(int i) { return i >= 0 && i < entries() && CZYpole(elementAt(i)); }
// The current document's entries of each element, in document order
// (gathered once per document by occurrences()).
const std::vector<int>& occurrencesOf(int e);
void occurrences();
// The element's name in the export mask (the filler read as a blank).
std::string maskName(int e);
// The element is hidden in the export mask.
bool hidden(int e);

// One field of the column order with its visible subfields in order.
struct Column {
  int field;
  std::vector<int> subs;
};
// Takes the column order of the export mask (called by the preparations,
// once the mask is chosen).
void prepareColumns();
// The visible fields of the export mask in column order.
const std::vector<Column>& columns();

// Whether a document's text of n bytes fits the edit buffer (DLBUF).
bool fits(size_t n);
// Hands a document's text to the output FDwy whole (outputPiece), each
// "\n" as CR LF (with oneLine only the text's last, its line end: the line
// breaks inside its values go as they are): 0, or kWyWriteFailed when it
// could not be written (the file ends with a whole document).
int writeWhole(const std::string& text, bool oneLine = false);

}  // namespace wyp

// A writer that reported its own failure: the document is not written and
// the driver says nothing more.
constexpr int kWySkipped = 67;
