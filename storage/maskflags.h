// Names of the display flags of a mask: the first word of its MaskRecord
// (description.h), held for the current mask in wsknaz (BAZAD.h) and, in
// the loans programs, per database in wsknazD (loans/lib/JOXOPI.h), which
// the panels read.  The values are those of the description files.  A name
// says what the set bit does in the layout of a document; the loans panels
// read the three name bits against the element's own name-display flag
// (a name is shown when the bit equals it).  The flags of a mask's single
// elements are named in description.h (kMaskHidden, ...).
#pragma once

#include <cstdint>

constexpr uint16_t kDispHideLaterSubNames = 0x0001;  // names of later subfields of an occurrence are not shown
constexpr uint16_t kDispHideFirstSubName = 0x0002;   // the name of an occurrence's first subfield is not shown
constexpr uint16_t kDispBlankAfterName = 0x0004;     // a blank follows a subfield name shown in full
constexpr uint16_t kDispConditional = 0x0010;        // the conditional mask (set when it is read)
constexpr uint16_t kDispIndentOwnLine = 0x0020;      // with kDispElementFlags: a field on its own line is indented by 2
constexpr uint16_t kDispIndentContinued = 0x0040;    // continuation lines of a text begin at column 5
constexpr uint16_t kDispElementFlags = 0x0080;       // the mask's element flags apply (own line, reversed name rule)
constexpr uint16_t kDispHideFieldNames = 0x0100;     // field names are not shown
constexpr uint16_t kDispFieldsRunOn = 0x0200;        // a field does not start a new line
constexpr uint16_t kDispHideSeparators = 0x0800;     // the separators "|" and 0xBA in texts are not shown
constexpr uint16_t kDispEscapesAsLetters = 0x1000;   // text escapes show as the letters they stand for
constexpr uint16_t kDispShortNames = 0x2000;         // subfield names are shown as their two-character codes
constexpr uint16_t kDispByOrder = 0x4000;            // fields (and subfields) are laid out by their order numbers
