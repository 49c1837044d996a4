// Byte layouts of the description records: the one place where they are
// packed and unpacked (little-endian, explicit offsets).

#include "platform/number.h"
#include "storage/description.h"
#include "storage/lebytes.h"

#include <cstdint>
#include <cstring>

namespace {

// Converts the description records between in-memory structs and stored bytes, field by field at
// fixed offsets, so that struct padding never reaches the stored form. Pack and unpack functions
// come in pairs that use the same offsets, so a layout change must be made in both. The structure,
// mask and index tables vary in length: their packers clamp the count, and their unpackers check
// count, exact length and bounded fields before storing anything. The other records have a fixed
// size and take no length, so the caller supplies buffers of the full record size.
constexpr int kQuestionSize = 116;
// One header byte and 15 rows of 5 bytes precede the name: 1 + 75 = 76. The 40-byte name then
// completes the 116.
constexpr int kQuestionNameAt = 76;
constexpr int kSortSetSize = 72;
constexpr int kMacroEntrySize = 50;
// Three header words and 100 rows of eight words come first: 6 + 100 * 16 = 1606.
constexpr int kStatusNamesAt = 1606;

}  // namespace

// ------------------------------------------------------------ OrgRecord

void packOrgRecord(const OrgRecord& r, uint8_t* out) {
  std::memset(out, 0, kOrgSize);
  le_put32(out + 0, r.structRec);
  le_put32(out + 4, r.indexRec);
  le_put32(out + 8, r.sortRec);
  le_put32(out + 12, r.questionRec);
  le_put16(out + 16, r.defaultMask);
  std::memcpy(out + 18, r.spare18, 2);
  le_put32(out + 20, r.printSettings);
  le_put16(out + 24, r.codePage);
  le_put16(out + 26, r.menu1);
  le_put16(out + 28, r.menu2);
  std::memcpy(out + 30, r.spare30, 2);
  le_put16(out + 32, r.settings);
  // This 32-bit field and the next two sit at 34, 38 and 42, which are not multiples of four; a
  // plain copy of the struct would place them elsewhere because of alignment padding.
  le_put32(out + 34, r.macroRec);
  le_put32(out + 38, r.maskNameRec);
  le_put32(out + 42, r.loanRec);
  le_put16(out + 46, r.printSetting2);
  std::memcpy(out + 48, r.spare48, 2);
  le_put16(out + 50, r.maskDisplay);
  out[52] = r.dateSetting;
  out[53] = r.forcedMacro;
  std::memcpy(out + 54, r.spare54, 66);
  std::memcpy(out + 120, r.loanPassword, 4);
  le_put32(out + 124, r.dupRec);
  for (int m = 0; m < kMasks; ++m) le_put32(out + 128 + 4 * m, r.maskRec[m]);
}

bool unpackOrgRecord(const uint8_t* in, OrgRecord& r) {
  // Checked before the first assignment, so a refused record leaves r unchanged. INT32_MIN has no
  // positive counterpart in 32 bits, and negating it in orgMaskRecordsAbsolute would overflow.
  for (int m = 0; m < kMasks; ++m)
    if (le_i32(in + 128 + 4 * m) == INT32_MIN) return false;
  r.structRec = le_i32(in + 0);
  r.indexRec = le_i32(in + 4);
  r.sortRec = le_i32(in + 8);
  r.questionRec = le_i32(in + 12);
  r.defaultMask = le_u16(in + 16);
  std::memcpy(r.spare18, in + 18, 2);
  r.printSettings = le_i32(in + 20);
  r.codePage = le_u16(in + 24);
  r.menu1 = le_u16(in + 26);
  r.menu2 = le_u16(in + 28);
  std::memcpy(r.spare30, in + 30, 2);
  r.settings = le_u16(in + 32);
  r.macroRec = le_i32(in + 34);
  r.maskNameRec = le_i32(in + 38);
  r.loanRec = le_i32(in + 42);
  r.printSetting2 = le_i16(in + 46);
  std::memcpy(r.spare48, in + 48, 2);
  r.maskDisplay = le_i16(in + 50);
  r.dateSetting = in[52];
  r.forcedMacro = in[53];
  std::memcpy(r.spare54, in + 54, 66);
  std::memcpy(r.loanPassword, in + 120, 4);
  r.dupRec = le_i32(in + 124);
  for (int m = 0; m < kMasks; ++m) r.maskRec[m] = le_i32(in + 128 + 4 * m);
  return true;
}

void orgMaskRecordsAbsolute(OrgRecord& r) {
  // Works in place: -57 becomes 57 and 0 stays 0. The sign is lost in r, so packing r afterwards
  // stores positive numbers.
  for (int32_t& m : r.maskRec)
    if (m < 0) m = -m;
}

// ------------------------------------------------------- StructureTable

int32_t structureSize(const StructureTable& t) {
  // A count outside the range is clamped, not refused: -1 gives a size of 2, and 12000 gives
  // 60002, which is kStructRoom.
  int32_t n = t.count < 0 ? 0 : (t.count > kMaxElements ? kMaxElements : t.count);
  return 2 + 6 * n;
}

int32_t packStructure(const StructureTable& t, uint8_t* out) {
  int32_t size = structureSize(t);
  // Recovers the clamped count from the size, so that the stored count, the elements written and
  // the returned length agree even when t.count is out of range. out needs room for
  // structureSize(t) bytes.
  int32_t n = (size - 2) / 6;
  le_put16(out, n);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* p = out + 2 + 6 * i;
    const StructureElement& e = t.el[i];
    p[0] = e.flags;
    p[1] = e.index;
    p[2] = e.rowMask;
    p[3] = e.setting;
    p[4] = e.repeats;
    p[5] = e.composite;
  }
  return size;
}

bool unpackStructure(const uint8_t* in, int32_t length, StructureTable& t) {
  // The count can be read only once two bytes are known to be there. The exact length test below
  // then keeps the element reads inside the input: a count of 3 needs 20 bytes.
  if (length < 2) return false;
  int32_t n = le_i16(in);
  if (n < 0 || n > kMaxElements || length != 2 + 6 * n) return false;
  // A separate pass over the index bytes comes before any store, so t keeps its old contents on
  // failure. Index 63 passes; 64 would lie past the last entry of IndexTable::e.
  for (int32_t i = 0; i < n; ++i)
    if (in[2 + 6 * i + 1] >= kMaxIndexes) return false;
  t.count = static_cast<int16_t>(n);
  // Elements from n upward keep whatever they held before; only the first count entries are
  // meaningful.
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = in + 2 + 6 * i;
    t.el[i] = StructureElement{p[0], p[1], p[2], p[3], p[4], p[5]};
  }
  return true;
}

// ------------------------------------------------------------ MaskRecord

int32_t maskSize(const MaskRecord& m) {
  // Same clamping as in structureSize. The 44 is two words and a 40-byte name; the 18 is a word,
  // two bytes, a 12-byte name and a 2-byte short name.
  int32_t n = m.count < 0 ? 0 : (m.count > kMaxElements ? kMaxElements : m.count);
  return 44 + 18 * n;
}

int32_t packMask(const MaskRecord& m, uint8_t* out) {
  int32_t size = maskSize(m);
  // As in packStructure, the count comes from the clamped size, not from m.count.
  int32_t n = (size - 44) / 18;
  le_put16(out, m.flags);
  le_put16(out + 2, n);
  std::memcpy(out + 4, m.name, 40);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* p = out + 44 + 18 * i;
    const MaskElement& e = m.el[i];
    le_put16(p, e.order);
    p[2] = e.flags;
    p[3] = e.nameLen;
    std::memcpy(p + 4, e.name, kElementNameSize);
    std::memcpy(p + 16, e.shortName, 2);
  }
  return size;
}

bool unpackMask(const uint8_t* in, int32_t length, MaskRecord& m) {
  // The fixed head must be complete before the count at offset 2 is read. With a count of 2 the
  // only accepted length is 80.
  if (length < 44) return false;
  int32_t n = le_i16(in + 2);
  if (n < 0 || n > kMaxElements || length != 44 + 18 * n) return false;
  // Offset 3 of an element is its name length; a value of 13 or more would claim characters beyond
  // the 12 that name holds. Checking all elements first leaves m untouched on failure.
  for (int32_t i = 0; i < n; ++i)
    if (in[44 + 18 * i + 3] > kElementNameSize) return false;
  m.flags = le_u16(in);
  m.count = static_cast<int16_t>(n);
  std::memcpy(m.name, in + 4, 40);
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = in + 44 + 18 * i;
    MaskElement& e = m.el[i];
    e.order = le_u16(p);
    e.flags = p[2];
    e.nameLen = p[3];
    std::memcpy(e.name, p + 4, kElementNameSize);
    std::memcpy(e.shortName, p + 16, 2);
  }
  return true;
}

// ------------------------------------------------------------ IndexTable

int32_t indexTableSize(const IndexTable& t) {
  // The head is 4 spare bytes and the count word, so an empty table still takes 6 bytes and a full
  // one 6 + 20 * 64 = 1286.
  int32_t c = t.count < 0 ? 0 : (t.count > kMaxIndexes ? kMaxIndexes : t.count);
  return 6 + 20 * c;
}

int32_t packIndexTable(const IndexTable& t, uint8_t* out) {
  int32_t size = indexTableSize(t);
  // The clamped count is stored, so the packed table passes the length test of unpackIndexTable.
  int32_t c = (size - 6) / 20;
  std::memcpy(out, t.spare, 4);
  le_put16(out + 4, c);
  for (int32_t i = 0; i < c; ++i) {
    uint8_t* p = out + 6 + 20 * i;
    const IndexEntry& e = t.e[i];
    p[0] = e.nameLen;
    std::memcpy(p + 1, e.name, 12);
    std::memcpy(p + 13, e.symbol, 2);
    p[15] = e.spare15;
    le_put16(p + 16, e.keyLen);
    p[18] = e.flags;
    p[19] = e.order;
  }
  return size;
}

bool unpackIndexTable(const uint8_t* in, int32_t length, IndexTable& t) {
  if (length < 6) return false;
  int32_t c = le_i16(in + 4);
  if (c < 0 || c > kMaxIndexes || length != 6 + 20 * c) return false;
  // First pass: check only. A key length of 0 is accepted because it marks an unused entry, 72 is
  // the largest allowed, and a negative one is caught because the word is read as signed.
  for (int32_t i = 0; i < c; ++i) {
    const uint8_t* p = in + 6 + 20 * i;
    int16_t keyLen = le_i16(p + 16);
    if (p[0] > 12 || keyLen < 0 || keyLen > kMaxKeyLength) return false;
  }
  std::memcpy(t.spare, in, 4);
  t.count = static_cast<int16_t>(c);
  for (int32_t i = 0; i < c; ++i) {
    const uint8_t* p = in + 6 + 20 * i;
    IndexEntry& e = t.e[i];
    e.nameLen = p[0];
    std::memcpy(e.name, p + 1, 12);
    std::memcpy(e.symbol, p + 13, 2);
    e.spare15 = p[15];
    e.keyLen = le_i16(p + 16);
    e.flags = p[18];
    e.order = p[19];
  }
  return true;
}

// --------------------------------------------------------- SortKeySet

void packSortKeySets(const SortKeySet sets[kSortKeySets], uint8_t* out) {
  for (int s = 0; s < kSortKeySets; ++s) {
    uint8_t* p = out + kSortSetSize * s;
    std::memcpy(p, sets[s].name, 40);
    // The 16 values fill the 32 bytes after the name, 40 + 32 = 72. All are written, including
    // those after a 0 that ends the set.
    for (int v = 0; v < 16; ++v) le_put16(p + 40 + 2 * v, sets[s].values[v]);
  }
}

void unpackSortKeySets(const uint8_t* in, SortKeySet sets[kSortKeySets]) {
  for (int s = 0; s < kSortKeySets; ++s) {
    const uint8_t* p = in + kSortSetSize * s;
    std::memcpy(sets[s].name, p, 40);
    for (int v = 0; v < 16; ++v) sets[s].values[v] = le_u16(p + 40 + 2 * v);
  }
}

// right is written on every path, so it must point to a valid bool.
int32_t sortKeyElement(uint16_t value, bool* right) {
  *right = false;
  if (value == 0) return -1;
  if (value > 0x2000) {
    // Values above 0x2000 are offsets from 0x4000, and a negative offset asks for right
    // adjustment. 0x3FF6 gives -10, so element 10 with *right true; 0x400A gives 10 with *right
    // false. Values up to 0x2000 are the element number itself.
    int32_t v = static_cast<int32_t>(value) - 0x4000;
    if (v < 0) {
      *right = true;
      return -v;
    }
    return v;
  }
  return value;
}

// ---------------------------------------------------- StoredQuestion

void packQuestions(const StoredQuestion q[kQuestions], uint8_t* out) {
  for (int i = 0; i < kQuestions; ++i) {
    uint8_t* p = out + kQuestionSize * i;
    p[0] = q[i].header;
    // All 15 rows are stored whatever row count the header holds, which keeps the name at its
    // fixed offset.
    for (int r = 0; r < 15; ++r) {
      uint8_t* row = p + 1 + 5 * r;
      row[0] = q[i].rows[r].elementLow;
      row[1] = q[i].rows[r].elementHigh;
      row[2] = q[i].rows[r].kind;
      row[3] = q[i].rows[r].op;
      row[4] = q[i].rows[r].op2;
    }
    std::memcpy(p + kQuestionNameAt, q[i].name, 40);
  }
}

void unpackQuestions(const uint8_t* in, StoredQuestion q[kQuestions]) {
  for (int i = 0; i < kQuestions; ++i) {
    const uint8_t* p = in + kQuestionSize * i;
    q[i].header = p[0];
    for (int r = 0; r < 15; ++r) {
      const uint8_t* row = p + 1 + 5 * r;
      q[i].rows[r] = QuestionRow{row[0], row[1], row[2], row[3], row[4]};
    }
    std::memcpy(q[i].name, p + kQuestionNameAt, 40);
  }
}

// ---------------------------------------------------- MacroDirectory

void packMacroDirectory(const MacroDirectory& d, uint8_t* out) {
  for (int i = 0; i < kMacros; ++i) {
    uint8_t* p = out + kMacroEntrySize * i;
    std::memcpy(p, d.e[i].record, 5);
    std::memcpy(p + 5, d.e[i].name, 40);
    std::memcpy(p + 45, d.e[i].password, 5);
  }
  // The spare bytes follow the 40 entries at offset 2000 and bring the record to 2100 bytes.
  std::memcpy(out + kMacroEntrySize * kMacros, d.spare, 100);
}

void unpackMacroDirectory(const uint8_t* in, MacroDirectory& d) {
  for (int i = 0; i < kMacros; ++i) {
    const uint8_t* p = in + kMacroEntrySize * i;
    std::memcpy(d.e[i].record, p, 5);
    std::memcpy(d.e[i].name, p + 5, 40);
    std::memcpy(d.e[i].password, p + 45, 5);
  }
  std::memcpy(d.spare, in + kMacroEntrySize * kMacros, 100);
}

int32_t macroTextRecord(const MacroEntry& e) {
  plat::DigitRun run(INT32_MAX);
  // record has no terminating zero, so the loop is bounded by its five characters. With " 42  "
  // only 4 and 2 are fed to the run.
  for (char c : e.record)
    if (c >= '0' && c <= '9') run.add(c);
  // Set beforehand so that an entry without digits gives 0, meaning no text record.
  int32_t record = 0;
  run.result(&record);
  return record;
}

bool macroNamed(const MacroEntry& e) {
  // Blanks and zero bytes both count as empty, so a zero-filled entry is as free as a blank-filled
  // one.
  for (char c : e.name)
    if (c != ' ' && c != 0) return true;
  return false;
}

// ----------------------------------------------------- LoanStandards

void packLoanStandards(const LoanStandards& s, uint8_t* out) {
  le_put16(out, s.version);
  le_put16(out + 2, s.setting2);
  le_put16(out + 4, s.setting4);
  // Each category takes 16 bytes: row 1 starts at 22, and the last word of row 99 is at 1604, just
  // before the status names.
  for (int r = 0; r < kLoanCategories; ++r)
    for (int v = 0; v < 8; ++v) le_put16(out + 6 + 16 * r + 2 * v, s.rows[r][v]);
  std::memcpy(out + kStatusNamesAt, s.statusNames, kLoanStatusNames * 13);
}

void unpackLoanStandards(const uint8_t* in, LoanStandards& s) {
  s.version = le_i16(in);
  s.setting2 = le_i16(in + 2);
  s.setting4 = le_i16(in + 4);
  for (int r = 0; r < kLoanCategories; ++r)
    for (int v = 0; v < 8; ++v) s.rows[r][v] = le_i16(in + 6 + 16 * r + 2 * v);
  std::memcpy(s.statusNames, in + kStatusNamesAt, kLoanStatusNames * 13);
}

// Reads the version straight from the packed bytes, so it can be known before the record is
// unpacked.
int16_t loanStandardsVersion(const uint8_t* in) { return le_i16(in); }

int16_t* loanWord(LoanStandards& s, int offset) {
  if (offset == 0) return &s.version;
  if (offset == 2) return &s.setting2;
  if (offset == 4) return &s.setting4;
  // Past the three header words, offsets map to words in row order: 22 gives w = 8, which is
  // rows[1][0], and 1604 gives w = 799, which is rows[99][7]. The range is not checked here, so
  // the caller must keep to even offsets below 1606. The pointer refers into s, and writing
  // through it changes the record.
  int w = (offset - 6) / 2;
  return &s.rows[w / 8][w % 8];
}

// ------------------------------------------------ DuplicateIndexRecord

void packDup(const DuplicateIndexRecord& d, uint8_t* out) {
  le_put16(out, d.count);
  for (int i = 0; i < kDupItems; ++i) {
    // Items are packed in 3 bytes without padding, so item 1 starts at 5 and the tenth ends at 32.
    // All ten are written regardless of count.
    le_put16(out + 2 + 3 * i, d.items[i].element);
    out[2 + 3 * i + 2] = d.items[i].chars;
  }
}

void unpackDup(const uint8_t* in, DuplicateIndexRecord& d) {
  // The count is taken as stored, without a range check, and does not limit the loop.
  d.count = le_i16(in);
  for (int i = 0; i < kDupItems; ++i) {
    d.items[i].element = le_i16(in + 2 + 3 * i);
    d.items[i].chars = in[2 + 3 * i + 2];
  }
}

// ------------------------------------------------------- AutoNumberSet

void packAutoNumbers(const uint8_t symbols[16], const int32_t counters[4], uint8_t* out) {
  std::memcpy(out, symbols, 16);
  // Each counter is stored as one combined number; splitting it into next number and field width
  // is left to the caller.
  for (int i = 0; i < 4; ++i) le_put32(out + 16 + 4 * i, counters[i]);
}

void unpackAutoNumbers(const uint8_t* in, uint8_t symbols[16], int32_t counters[4]) {
  std::memcpy(symbols, in, 16);
  for (int i = 0; i < 4; ++i) counters[i] = le_i32(in + 16 + 4 * i);
}
