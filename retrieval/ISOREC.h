// The framing of an ISO 2709 record (Iso2709Record), shared by the readers
// of the cataloguing program and of the exchange program: the record's
// bytes are checked against what its leader and directory say before any
// of it is laid out.
#pragma once

#include <cstdint>
#include <vector>

// One field as the directory gives it.
struct IsoField {
  char tag[3];
  int32_t start;   // of its data, from the record's first byte
  int32_t length;  // of its data, without the field terminator
};

// Checks the record of n bytes (its leader first; line breaks already
// taken out) and gives its fields in directory order: false when the base
// address (leader 12-16) lies inside the leader or past the data, the
// entry map (leader 20-21) gives no length or starting position digits,
// the directory does not end with the field terminator 30 just before the
// base address or does not divide into whole entries, an entry's digits
// are not digits, or an entry's field does not lie inside the data and
// end with 30.  With recordEnd the last byte must be the record
// terminator 29 too.
bool ISOramka(const uint8_t* r, int32_t n, bool recordEnd, std::vector<IsoField>& fields);
