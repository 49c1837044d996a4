// The work files' byte layout (HUVrob.h).
#include "programs/maint/huv/HUVrob.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "console/ROZNE.h"
#include "platform/number.h"
#include "retrieval/NUXF.h"

namespace huvrob {

// Converts index keys and run counts to and from the framed bytes of the work files. On the way
// out a key is checked with unsafeAt, then packRecord drops its trailing zeros and adds 16 to each
// byte, which keeps key data apart from the marks. unpackLine reverses that for one sorted line
// and puts the zeros back. packControl and the two control readers do the same for the closing
// counts. Nothing is remembered between calls, and the buffers belong to the caller.
int trimmed(const uint8_t* key, int keyLen) {
  int j = keyLen;
  while (j > 0 && key[j - 1] == 0) --j;
  return j;
}

bool safeByte(uint8_t b) {
  // The sum is at least 16, so it cannot be 0x0F. Bytes 0xAA, 0xAB and 0xD8 fail because they
  // would turn into 0xBA, 0xBB and 0xE8, and 0xF0 upwards would not fit a byte.
  const int s = b + kKeyShift;
  return s <= 0xFF && s != kKeyEnd && s != kSortEnd && s != kRecordEnd && s != kPartMark;
}

int unsafeAt(const uint8_t* key, int j) {
  for (int i = 0; i < j; ++i)
    if (!safeByte(key[i])) return i;
  return -1;
}

int packRecord(const uint8_t* key, int keyLen, int32_t document, uint8_t* out) {
  const int j = trimmed(key, keyLen);
  for (int i = 0; i < j; ++i) out[i] = static_cast<uint8_t>(key[i] + kKeyShift);
  out[j] = kKeyEnd;
  ltoa1(static_cast<uint32_t>(document), reinterpret_cast<char*>(out + j + 1), 10);
  out[j + 11] = kSortEnd;
  // Repeats key, 0x0F and digits but not the sort mark. With j = 3, 14 bytes go to 15..28 and the
  // record is 31 long.
  std::memcpy(out + j + 12, out, static_cast<size_t>(j + 11));
  out[2 * j + 23] = kLineEnd;
  out[2 * j + 24] = kRecordEnd;
  return 2 * j + 25;
}

void packControl(const Control& c, uint8_t out[kControlSize]) {
  char* o = reinterpret_cast<char*>(out);
  out[0] = out[1] = kControlMark;
  out[2] = kSortEnd;
  itoa0(static_cast<uint32_t>(c.index), o + 3, 5);
  out[8] = kControlMark;
  itoa0(static_cast<uint32_t>(c.position), o + 9, 5);
  out[14] = kControlMark;
  itoa0(static_cast<uint32_t>(c.keyLen), o + 15, 5);
  out[20] = kControlMark;
  ltoa1(static_cast<uint32_t>(c.records), o + 21, 10);
  out[31] = kControlMark;
  ltoa1(static_cast<uint32_t>(c.keyRecords), o + 32, 10);
  out[42] = kControlMark;
  out[43] = kRecordEnd;
  out[44] = kPartMark;
}

namespace {

// A number of at most ten digits, read in 64 bits: ten nines do not fit 32.
int64_t number(const uint8_t* p, int width) {
  int64_t v = 0;
  plat::number_digits(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(width)), INT64_MAX, &v);
  return v;
}

}  // namespace

ControlFault unpackControlText(const uint8_t* t, Control& c) {
  // The control text is bytes 3..42 of the control record: its marks stand
  // at 5, 11, 17, 28 and 39.
  for (int at : {5, 11, 17, 28, 39})
    if (t[at] != kControlMark) return kControlMarks;
  // Both counts are tested before c is touched, so a refused text leaves the caller's Control
  // unchanged.
  const int64_t records = number(t + 18, 10), keyRecords = number(t + 29, 10);
  if (records > INT32_MAX || keyRecords > INT32_MAX) return kControlTooLarge;
  c.index = static_cast<int32_t>(number(t, 5));
  c.position = static_cast<int32_t>(number(t + 6, 5));
  c.keyLen = static_cast<int32_t>(number(t + 12, 5));
  c.records = static_cast<int32_t>(records);
  c.keyRecords = static_cast<int32_t>(keyRecords);
  return kControlOk;
}

ControlFault unpackControl(const uint8_t* r, Control& c) {
  if (r[0] != kControlMark || r[1] != kControlMark || r[2] != kSortEnd || r[43] != kRecordEnd || r[44] != kPartMark)
    return kControlMarks;
  return unpackControlText(r + 3, c);
}

LineFault unpackLine(const uint8_t* line, int len, int keyLen, uint8_t* key, int32_t* document) {
  int j = 0;
  while (j < len && line[j] != kKeyEnd) {
    if (line[j] < kKeyShift) return kNoKeyEnd;
    ++j;
  }
  if (j >= len) return kNoKeyEnd;
  // Keeps the key copy inside keyLen bytes and the padding length from going negative.
  if (j > keyLen) return kKeyTooLong;
  if (len != j + 12 || line[len - 1] != kLineEnd) return kBadNumber;
  int32_t n = 0;
  size_t used = 0;
  if (plat::number_digits(std::string_view(reinterpret_cast<const char*>(line) + j + 1, 10), INT32_MAX, &n, &used) !=
          plat::kNumberRead ||
      used != 10 || n <= 0)
    return kBadNumber;
  // Reached only after every check, so a faulty line changes neither key nor *document.
  for (int i = 0; i < j; ++i) key[i] = static_cast<uint8_t>(line[i] - kKeyShift);
  std::memset(key + j, 0, static_cast<size_t>(keyLen - j));
  *document = static_cast<int32_t>(n);
  return kLineOk;
}

}  // namespace huvrob
