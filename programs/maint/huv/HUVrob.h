// The work files of staged index filling: their byte layout, packed and
// unpacked here alone.
//
// huv.rob (stage 1, unsorted):  0xE8, key records, the control record
// (whose last byte is 0xE8 again).
// Key record, 2j + 25 bytes, j the key's length without trailing zeros:
//   0 .. j-1     key bytes + 16          (sort part)
//   j            0x0F
//   j+1 .. j+10  document number, 10 digits
//   j+11         0xBA                    (end of the sort part)
//   j+12 .. 2j+22  bytes 0 .. j+10 again (text part)
//   2j+23        0x0A
//   2j+24        0xBB                    (end of the record)
// Control record, 45 bytes:
//   0, 1 0x0E 0x0E; 2 0xBA; 3..7 index number; 8 0x0E; 9..13 position in
//   the index-name list; 14 0x0E; 15..19 key length; 20 0x0E; 21..30
//   record count of the document file; 31 0x0E; 32..41 key records
//   written; 42 0x0E; 43 0xBB; 44 0xE8.
// huv1.rob (sorted): bytes 3..42 of the control record (the 40-byte
// control text), then one line per key record: its text part (key + 16,
// 0x0F, 10 digits, 0x0A).
#pragma once

#include <cstdint>

namespace huvrob {

constexpr uint8_t kPartMark = 0xE8;
constexpr uint8_t kSortEnd = 0xBA;
constexpr uint8_t kRecordEnd = 0xBB;
constexpr uint8_t kKeyEnd = 0x0F;
constexpr uint8_t kControlMark = 0x0E;
constexpr uint8_t kLineEnd = 0x0A;
constexpr int kKeyShift = 16;
constexpr int kMaxKey = 72;
constexpr int kControlSize = 45;
constexpr int kControlText = 40;
// The longest key record and the longest line of a sorted file.
constexpr int kMaxRecord = 2 * kMaxKey + 25;
constexpr int kMaxLine = kMaxKey + 12;

// The key's length without its trailing zero bytes.
int trimmed(const uint8_t* key, int keyLen);
// Whether a key byte can be framed: plus 16 it stays within a byte and
// is none of the marks 0x0F, 0xBA, 0xBB, 0xE8.
bool safeByte(uint8_t b);
// The first byte of the key (over j bytes) that cannot be framed; -1 none.
int unsafeAt(const uint8_t* key, int j);

// Packs the key record of key (keyLen bytes, trailing zeros dropped) and
// the document number into out (kMaxRecord bytes); its length.  The key
// must have passed unsafeAt.
int packRecord(const uint8_t* key, int keyLen, int32_t document, uint8_t* out);

struct Control {
  int32_t index = 0;       // index number
  int32_t position = 0;    // position in the index-name list
  int32_t keyLen = 0;
  int32_t records = 0;     // record count of the document file
  int32_t keyRecords = 0;  // key records written
};
// Packs the control record that ends huv.rob.
void packControl(const Control& c, uint8_t out[kControlSize]);
// What is wrong with a control record or text.
enum ControlFault {
  kControlOk = 0,
  kControlMarks,     // a mark is not where it belongs
  kControlTooLarge,  // a count of 2147483648 or more: it fits no int32_t
};
// Reads the control record (45 bytes, the end of huv.rob).
ControlFault unpackControl(const uint8_t* record, Control& c);
// Reads the control text (the first 40 bytes of a sorted file); each
// number is read up to its first non-digit.
ControlFault unpackControlText(const uint8_t* text, Control& c);

// What is wrong with a line of a sorted file.
enum LineFault {
  kLineOk = 0,
  kNoKeyEnd,     // no 0x0F, or a key byte below 0x10
  kKeyTooLong,   // more key bytes than the index's key length
  kBadNumber,    // not ten digits and 0x0A after the 0x0F, or the number 0
};
// Unpacks a line (len bytes, its 0x0A included): the key, each byte minus
// 16, zero-padded to keyLen into key; the document number.
LineFault unpackLine(const uint8_t* line, int len, int keyLen, uint8_t* key, int32_t* document);

}  // namespace huvrob
