// The export-description file of the HTML export (kind 10): its grammar
// and the definitions read from it.  Pure: the names of the description
// are resolved by the caller's look-up, so that the reader is tested and
// fuzzed alone.
//
// ExportDescription (text, read whole):
//   lines        CR and LF end a line and belong to no text
//   ";"          starts a comment to the line's end; ";;" is one ";"
//   "^"          a blank; backslash + "n" a line break of the output
//   "$"          at a line's start a directive (the file's first character
//                always counts as the "$" of the first directive): "$" and a
//                letter (any case) or a digit; what follows up to the next
//                directive is its text
//   "$D"         the document's definition (key -1)
//   "$" digits   the definition of the element with that number (the rest
//                of the line is ignored)
//   "$"ttt/c""   (exactly 7 characters after the "$") the definition of
//                field ttt (c ".") or of its subfield: c blank the element
//                after the field, else the first subfield whose name begins
//                with c (the rest of the line is ignored)
//   "$P" "$K" "$T"   the current definition's opening, closing and between
//                texts
//   "$Q" "$X" "$Y" "$R"  the value is written: whole (1), its first word
//                (2), from its first blank on (3), only for the element's
//                first occurrence in the document (4)
// Unknown letters, and texts before the first definition, are ignored; a
// new definition starts with no texts and kind 0 (no value).
//
// Bounds: at most kHtmlDefs definitions (one more refuses the whole
// description); a name that the mask does not have refuses it too (its
// texts would otherwise go to another element), and so does an element
// number past what a number holds (never cut to another element's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kHtmlDefs = 50;
constexpr int kHtmlDocument = -1;  // the document's key
constexpr int kHtmlNoElement = -2;  // an element number beyond any structure

struct HtmlDef {
  int key = kHtmlNoElement;
  int kind = 0;  // 0 no value, 1 $Q, 2 $X, 3 $Y, 4 $R
  std::string open, close, between;
};

// Results of HTMLopis beyond 0.
constexpr int kHtmlTooMany = 1;       // more than kHtmlDefs definitions
constexpr int kHtmlUnknownField = 2;  // a reference names no field
constexpr int kHtmlUnknownSub = 3;    // a reference names no subfield of it
constexpr int kHtmlBadNumber = 4;     // an element number past what a number holds

// The element a reference names: tag (3 bytes) and the subfield
// character; >= 0, or kHtmlUnknownField / kHtmlUnknownSub negated.
using HtmlLookup = int (*)(const uint8_t* tag, uint8_t sub);

// Reads the description (n bytes) into defs: 0, or one of the results
// above (defs then holds what was read before the fault).  *where gets the
// offset of the faulty directive.
int HTMLopis(const uint8_t* text, size_t n, HtmlLookup lookup, std::vector<HtmlDef>& defs, size_t* where);
