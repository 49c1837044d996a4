// The framing of an ISO 2709 record (see ISOREC.h).
#include "platform/number.h"
#include "retrieval/ISOREC.h"

#include <cstring>

namespace {

// Validates a record's leader, then walks its directory and turns each entry into the offset and
// length of a field's data. Each digit group is checked before it is converted, and nothing is
// read at an offset until that offset is known to lie inside the record. Callers should use the
// fields only on true, since a late failure leaves the earlier ones in place.
constexpr int kLeader = 24;
constexpr uint8_t kFieldEnd = 30;
constexpr uint8_t kRecordEnd = 29;

bool digits(const uint8_t* r, int32_t from, int n) {
  for (int32_t k = from; k < from + n; ++k)
    if (r[k] < '0' || r[k] > '9') return false;
  return true;
}

// n places checked to be digits, at most 9.
int32_t number(const uint8_t* r, int32_t from, int n) {
  int32_t v = 0;
  plat::number_digits(std::string_view(reinterpret_cast<const char*>(r) + from, static_cast<size_t>(n)), INT32_MAX, &v);
  return v;
}

}  // namespace

bool ISOramka(const uint8_t* r, int32_t n, bool recordEnd, std::vector<IsoField>& fields) {
  fields.clear();
  if (n < kLeader + 2 || !digits(r, 12, 5) || !digits(r, 20, 2)) return false;
  if (recordEnd && r[n - 1] != kRecordEnd) return false;
  const int32_t base = number(r, 12, 5);
  const int lenDigits = r[20] - '0', startDigits = r[21] - '0';
  if (lenDigits == 0 || startDigits == 0) return false;
  const int entry = 3 + lenDigits + startDigits;
  // With 4 length and 5 start digits an entry takes 12 bytes, so two entries put the base at 24 +
  // 24 + 1 = 49.
  if (base < kLeader + 1 || base > n - 1 || (base - kLeader - 1) % entry != 0) return false;
  if (r[base - 1] != kFieldEnd) return false;
  const int32_t data = n - 1 - base;  // the record terminator follows the data
  for (int32_t at = kLeader; at < base - 1; at += entry) {
    if (!digits(r, at + 3, lenDigits + startDigits)) return false;
    IsoField f;
    std::memcpy(f.tag, r + at, 3);
    const int32_t length = number(r, at + 3, lenDigits);
    const int32_t start = number(r, at + 3 + lenDigits, startDigits);
    if (length < 1 || start > data || length > data - start) return false;
    if (r[base + start + length - 1] != kFieldEnd) return false;
    f.start = base + start;
    // The terminator is not counted, so a directory length of 1 gives an empty field.
    f.length = length - 1;
    fields.push_back(f);
  }
  return true;
}
