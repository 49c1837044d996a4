// The work files' byte layout: key records, the control record and its
// text, the lines of a sorted file, with the expected bytes written out by
// hand from the layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "programs/maint/huv/HUVrob.h"

namespace huv_test {

namespace {

using Bytes = std::string;

// Builds one key record as a byte string. The key may be shorter than keyLen: it is copied into a
// zeroed buffer, so the bytes after it reach packRecord as trailing zeros. The key must fit in
// kMaxKey bytes, since the copy is not bounded here.
Bytes pack(const Bytes& key, int keyLen, int32_t document) {
  uint8_t k[huvrob::kMaxKey] = {};
  std::memcpy(k, key.data(), key.size());
  uint8_t out[huvrob::kMaxRecord];
  const int n = huvrob::packRecord(k, keyLen, document, out);
  // The length comes from packRecord, so a record of the wrong size fails the comparison as well
  // as one with wrong bytes.
  return Bytes(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

TEST(HuvWorkFile, KeyRecords) {
  struct Case {
    const char* what;
    Bytes key;
    int keyLen;
    int32_t document;
    Bytes expected;
  };
  // A record holds the key twice, each copy with its bytes raised by 0x10 and followed by 0x0F and
  // ten digits, with 0xBA between the copies and 0x0A 0xBB at the end. With k key bytes left after
  // the trailing zeros are dropped, that is 2k + 25 bytes: 31 for three, 25 for none. The literals
  // are split after a hex escape because the digits following it would otherwise be read as part
  // of the escape.
  const Case cases[] = {
      {"trailing zeros dropped", Bytes("\x02\x04\x06", 3), 40, 5,
       Bytes("\x12\x14\x16\x0F" "0000000005" "\xBA" "\x12\x14\x16\x0F" "0000000005" "\x0A\xBB", 31)},
      {"an all-zero key is 25 bytes", Bytes(), 25, 7,
       Bytes("\x0F" "0000000007" "\xBA" "\x0F" "0000000007" "\x0A\xBB", 25)},
      {"a zero inside the key stays", Bytes("\x02\x00\x04", 3), 8, 1234567890,
       Bytes("\x12\x10\x14\x0F" "1234567890" "\xBA" "\x12\x10\x14\x0F" "1234567890" "\x0A\xBB", 31)},
      {"a key of the full length", Bytes("\x44\x44", 2), 2, 12,
       Bytes("\x54\x54\x0F" "0000000012" "\xBA" "\x54\x54\x0F" "0000000012" "\x0A\xBB", 29)},
  };
  for (const Case& c : cases) EXPECT_EQ(pack(c.key, c.keyLen, c.document), c.expected) << c.what;
}

TEST(HuvWorkFile, FramedBytes) {
  // A key byte plus 16 must stay a byte and miss the marks 0xBA, 0xBB and
  // 0xE8 (0x0F only by passing 0xFF).
  const struct {
    uint8_t b;
    bool safe;
  } cases[] = {{0x00, true},  {0x02, true},  {0x68, true},  {0xA9, true},  {0xAA, false},
               {0xAB, false}, {0xAC, true},  {0xD7, true},  {0xD8, false}, {0xD9, true},
               {0xEF, true},  {0xF0, false}, {0xFA, false}, {0xFF, false}};
  // Examples: 0xAA + 0x10 = 0xBA, 0xAB gives 0xBB and 0xD8 gives 0xE8, all marks. 0xEF still fits
  // as 0xFF, while 0xF0 gives 0x100 and no longer fits a byte.
  for (const auto& c : cases) EXPECT_EQ(huvrob::safeByte(c.b), c.safe) << int(c.b);
  const uint8_t key[] = {0x02, 0x04, 0xAA, 0x06};
  // The result is the zero-based place of the first unsafe byte, here 0xAA at 2. With length 2 the
  // search ends before it and gives -1.
  EXPECT_EQ(huvrob::unsafeAt(key, 4), 2);
  EXPECT_EQ(huvrob::unsafeAt(key, 2), -1);
}

TEST(HuvWorkFile, ControlRecord) {
  // The five values all differ, so two fields written or read in each other's place would show.
  huvrob::Control c;
  c.index = 3;
  c.position = 2;
  c.keyLen = 40;
  c.records = 1234;
  c.keyRecords = 10000;
  uint8_t out[huvrob::kControlSize];
  huvrob::packControl(c, out);
  // Three lead bytes, 40 bytes of text and two end bytes make 45. The text is three five-digit and
  // two ten-digit numbers, each closed by 0x0E: 3 * 6 + 2 * 11 = 40.
  const Bytes expected(
      "\x0E\x0E\xBA" "00003" "\x0E" "00002" "\x0E" "00040" "\x0E" "0000001234" "\x0E" "0000010000" "\x0E"
      "\xBB\xE8",
      45);
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(out), sizeof out), expected);

  // The split reads the whole record at the end of huv.rob.
  huvrob::Control whole;
  ASSERT_EQ(huvrob::unpackControl(out, whole), huvrob::kControlOk);
  EXPECT_EQ(whole.keyRecords, 10000);
  // The sorted file begins with bytes 3..42.
  huvrob::Control back;
  ASSERT_EQ(huvrob::unpackControlText(out + 3, back), huvrob::kControlOk);
  EXPECT_EQ(back.index, 3);
  EXPECT_EQ(back.position, 2);
  EXPECT_EQ(back.keyLen, 40);
  EXPECT_EQ(back.records, 1234);
  EXPECT_EQ(back.keyRecords, 10000);
  // A text whose marks stand elsewhere is no control text.
  out[3 + 17] = '0';
  // Offset 17 of the text is the 0x0E that closes the third number (5 + 1 + 5 + 1 + 5 = 17). The
  // digit was written into the shared buffer, so the whole record must be refused too.
  EXPECT_EQ(huvrob::unpackControlText(out + 3, back), huvrob::kControlMarks);
  EXPECT_EQ(huvrob::unpackControl(out, whole), huvrob::kControlMarks);
}

// The two ten-digit counts are read in 64 bits: one that does not fit an
// int32_t is refused, never wrapped (4294967299 would wrap to 3).
TEST(HuvWorkFile, ControlCountsBeyond32BitsAreRefused) {
  struct Case {
    const char* records;
    const char* keyRecords;
    huvrob::ControlFault fault;
    // Compared only when the fault is kControlOk; the 0 in the refused rows is a filler.
    int32_t keyRecordsRead;
  };
  const Case cases[] = {
      {"0000000003", "2147483647", huvrob::kControlOk, 2147483647},
      {"2147483647", "0000000001", huvrob::kControlOk, 1},
      {"0000000003", "2147483648", huvrob::kControlTooLarge, 0},
      {"2147483648", "0000000001", huvrob::kControlTooLarge, 0},
      {"0000000003", "4294967299", huvrob::kControlTooLarge, 0},
      {"9999999999", "9999999999", huvrob::kControlTooLarge, 0},
  };
  for (const Case& c : cases) {
    // Only the two counts vary. Each is given as exactly ten digits, which the size check below
    // confirms.
    const Bytes text = Bytes("00001\x0E" "00000\x0E" "00040\x0E") + c.records + "\x0E" + c.keyRecords + "\x0E";
    ASSERT_EQ(text.size(), static_cast<size_t>(huvrob::kControlText));
    const Bytes record = Bytes("\x0E\x0E\xBA", 3) + text + Bytes("\xBB\xE8", 2);
    huvrob::Control fromText, fromRecord;
    EXPECT_EQ(huvrob::unpackControlText(reinterpret_cast<const uint8_t*>(text.data()), fromText), c.fault)
        << c.records << " " << c.keyRecords;
    EXPECT_EQ(huvrob::unpackControl(reinterpret_cast<const uint8_t*>(record.data()), fromRecord), c.fault)
        << c.records << " " << c.keyRecords;
    // After a refusal nothing is asked of the output structures.
    if (c.fault == huvrob::kControlOk) {
      EXPECT_EQ(fromText.keyRecords, c.keyRecordsRead);
      EXPECT_EQ(fromRecord.keyRecords, c.keyRecordsRead);
    }
  }
}

TEST(HuvWorkFile, SortedLines) {
  struct Case {
    const char* what;
    // One copy of the key with its number, closed by 0x0A, which is counted in the length passed
    // on.
    Bytes line;
    int keyLen;
    huvrob::LineFault fault;
    Bytes key;  // padded to keyLen
    int32_t document;
  };
  // A good line is k + 12 bytes long for k stored key bytes. The number must be ten digits, from 1
  // to 2147483647, with 0x0A after it; a missing line end gives the same fault as a bad digit.
  // 4294967301 is 2^32 + 5, so reading it in 32 bits would pass it off as document 5.
  const Case cases[] = {
      {"plain", Bytes("\x12\x14\x0F" "0000000005\x0A", 14), 4, huvrob::kLineOk, Bytes("\x02\x04\x00\x00", 4), 5},
      {"empty key", Bytes("\x0F" "0000000009\x0A", 12), 3, huvrob::kLineOk, Bytes(3, '\0'), 9},
      {"full length", Bytes("\x12\x14\x0F" "2147000000\x0A", 14), 2, huvrob::kLineOk, Bytes("\x02\x04", 2),
       2147000000},
      {"no key end", Bytes("\x12\x14" "0000000005\x0A", 13), 4, huvrob::kNoKeyEnd, Bytes(), 0},
      {"key byte below 0x10", Bytes("\x12\x05\x0F" "0000000005\x0A", 14), 4, huvrob::kNoKeyEnd, Bytes(), 0},
      {"key longer than the index's", Bytes("\x12\x14\x16\x0F" "0000000005\x0A", 15), 2, huvrob::kKeyTooLong,
       Bytes(), 0},
      {"nine digits", Bytes("\x12\x0F" "000000005\x0A", 12), 4, huvrob::kBadNumber, Bytes(), 0},
      {"a letter among the digits", Bytes("\x12\x0F" "00000x0005\x0A", 13), 4, huvrob::kBadNumber, Bytes(), 0},
      {"number 0", Bytes("\x12\x0F" "0000000000\x0A", 13), 4, huvrob::kBadNumber, Bytes(), 0},
      {"number past 32 bits", Bytes("\x12\x0F" "9999999999\x0A", 13), 4, huvrob::kBadNumber, Bytes(), 0},
      {"the largest number", Bytes("\x12\x0F" "2147483647\x0A", 13), 4, huvrob::kLineOk, Bytes("\x02\x00\x00\x00", 4),
       2147483647},
      {"one past the largest", Bytes("\x12\x0F" "2147483648\x0A", 13), 4, huvrob::kBadNumber, Bytes(), 0},
      {"2^32 + 5 (5 in 32 bits)", Bytes("\x12\x0F" "4294967301\x0A", 13), 4, huvrob::kBadNumber, Bytes(), 0},
      {"a sign among the digits", Bytes("\x12\x0F" "-000000005\x0A", 13), 4, huvrob::kBadNumber, Bytes(), 0},
      {"no line end", Bytes("\x12\x0F" "0000000005\x0B", 13), 4, huvrob::kBadNumber, Bytes(), 0},
  };
  for (const Case& c : cases) {
    uint8_t key[huvrob::kMaxKey];
    // The filler is not zero, so the padding is checked as well: in the plain case the key 02 04
    // must come back as 02 04 00 00, with the last two bytes written by unpackLine.
    std::memset(key, 0x77, sizeof key);
    int32_t document = 0;
    const auto fault = huvrob::unpackLine(reinterpret_cast<const uint8_t*>(c.line.data()),
                                          static_cast<int>(c.line.size()), c.keyLen, key, &document);
    EXPECT_EQ(fault, c.fault) << c.what;
    // The refused rows carry an empty key and document 0 as fillers, so their outputs are not
    // compared.
    if (c.fault != huvrob::kLineOk) continue;
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(key), static_cast<size_t>(c.keyLen)), c.key) << c.what;
    EXPECT_EQ(document, c.document) << c.what;
  }
}

}  // namespace

}  // namespace huv_test
