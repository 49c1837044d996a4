/*
 * Fills the global description areas with fixed values and has the storage routines write them
 * out, so that a test can compare what it reads with known content. make runs the whole sequence
 * on slot 0: name, files, indexes, then one description after another. BUFOR and OPInaz serve
 * several steps in turn, so each content must be written before the next one is filled in. The
 * helpers at the end fetch, replace and decode raw .org records.
 */
#include "sample.h"

#include <cstdio>
#include <cstring>

#include "console/MAKRO.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "storage/BAZAD.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/btree.h"

namespace dbsample {

// Entry i here becomes OPIind.e[i + 1], because entry 0 is the hierarchy index. The index numbers
// in kStructure count in the same way: 2 means "autor".
const IndexDef kIndexes[4] = {
    {"numer", "NR", 10, 0x01, 3},
    {"autor", "AU", 40, 0x02, 1},
    {"tytul", "TY", 60, 0x04 | 0x40, 2},
    {"hasla", "HA", 30, 0x08, 4},
};

namespace {

// An index of 0 means that the element has none. The composite bits number the parts of a
// composite key: 0x01 for 245 a, 0x02 for 245 b.
struct Elem {
  const char* name;
  uint8_t flags, index, composite;
};
// Fields 001, 100, 245, 650 with their subfields; 245 a and b form the
// composite key of index 3.
const Elem kStructure[kElements] = {
    {"001", 0, 0, 0},    {"a", 1, 1, 0}, {"100", 0, 0, 0}, {"a", 1, 2, 0}, {"b", 1, 0, 0},
    {"245", 0, 3, 0},    {"a", 1, 0, 0x01}, {"b", 1, 0, 0x02}, {"650", 0, 4, 0},
};

// Fills a fixed field of n bytes: short names are padded with spaces, longer ones cut at n. No
// terminating zero is written, so the field must not be read as a C string.
void setName(char* dst, size_t n, const char* s) {
  std::memset(dst, ' ', n);
  std::memcpy(dst, s, std::strlen(s) < n ? std::strlen(s) : n);
}

// Overwrites OPInaz as a whole, so a mask filled earlier must already be written or it is lost.
void fillMask(const char* maskName, bool shortNames) {
  OPInaz.flags = shortNames ? 0x0010 : 0;
  OPInaz.count = kElements;
  setName(OPInaz.name, 40, maskName);
  for (int i = 0; i < kElements; ++i) {
    MaskElement& e = OPInaz.el[i];
    // The order runs against the element number: element 0 gets 9 and element 8 gets 1, so a
    // mix-up of the two shows.
    e.order = static_cast<uint16_t>(kElements - i);
    // With short names, elements 2, 5 and 8 get 0x02 and the others 0x08; without them every
    // element gets 0x08.
    e.flags = static_cast<uint8_t>(shortNames && (i % 3 == 2) ? 0x02 : 0x08);
    std::memset(e.name, kNameFiller, sizeof e.name);
    const char* n = kStructure[i].name;
    std::memcpy(e.name, n, std::strlen(n));
    e.nameLen = static_cast<uint8_t>(std::strlen(n));
    e.shortName[0] = 'x';
    // One digit is enough while kElements stays at 10 or below; the names run from x0 to x8.
    e.shortName[1] = static_cast<char>('0' + i);
  }
}

}  // namespace

// Writes nothing to disk. It leaves mask 0 in OPInaz, and a later fillMask1 replaces it.
void fillCore() {
  OPIorg = OrgRecord{};
  OPIorg.defaultMask = 1;
  OPIorg.printSettings = 0x01020304;
  OPIorg.codePage = 0;
  OPIorg.menu1 = 0x1234;
  OPIorg.menu2 = 7;
  OPIorg.settings = 0x2000;
  OPIorg.printSetting2 = -3;
  OPIorg.maskDisplay = 9;
  OPIorg.dateSetting = '2';
  OPIorg.forcedMacro = 55;
  std::memcpy(OPIorg.loanPassword, "ab  ", 4);

  OPIstr.count = kElements;
  for (int i = 0; i < kElements; ++i) {
    const Elem& e = kStructure[i];
    OPIstr.el[i] = StructureElement{e.flags, e.index, static_cast<uint8_t>(i & 3), static_cast<uint8_t>(i), 1,
                                    e.composite};
  }
  fillMask("maska podstawowa", false);

  OPIind = IndexTable{};
  OPIind.count = 5;
  IndexEntry& h = OPIind.e[0];
  h.nameLen = 6;
  setName(h.name, 12, "hier.0");
  std::memcpy(h.symbol, "00", 2);
  h.keyLen = 1;
  for (int i = 0; i < 4; ++i) {
    IndexEntry& e = OPIind.e[i + 1];
    e.nameLen = static_cast<uint8_t>(std::strlen(kIndexes[i].name));
    setName(e.name, 12, kIndexes[i].name);
    std::memcpy(e.symbol, kIndexes[i].symbol, 2);
    e.keyLen = kIndexes[i].keyLen;
    e.flags = kIndexes[i].flags;
    e.order = kIndexes[i].order;
  }
}

void fillMask1() { fillMask("maska skrocona", true); }

// Each step has its own result from 1 to 14, except that all index creations share 4. A failure
// returns at once, without the ZAMbaz that closes the slot at the end.
int make(const std::string& name, int32_t blockLen) {
  char* nb = reinterpret_cast<char*>(BUFOR);
  // USTnazB is given only the slot, so the name has to stand in BUFOR before the call; it is cut
  // at 99 characters.
  std::memset(nb, 0, 300);
  std::snprintf(nb, 100, "%s", name.c_str());
  if (USTnazB(0) != 0) return 1;
  DLrec = blockLen;
  DLrecB = 2048;
  if (MAKbaz() != 0) return 2;
  if (OTWbaz0(0, 'w', 'w', 'w') != 0) return 3;

  // The hierarchy index "00" is created first, which matches its place as entry 0 of OPIind.
  if (CREATXa(id[0][1], "00", 1, "l ", 'D', 0) != 0) return 4;
  for (const IndexDef& d : kIndexes)
    if (CREATXa(id[0][1], d.symbol, d.keyLen, "a ", 'D', 0) != 0) return 4;

  fillCore();
  // This must come before fillMask1, which replaces the mask 0 that fillCore left in OPInaz.
  if (ZAPopiY(0) != 0) return 5;
  fillMask1();
  if (ZAPopin(0, 0, 1) != 0) return 6;

  SortKeySet sets[kSortKeySets] = {};
  for (SortKeySet& s : sets) setName(s.name, 40, "");
  setName(sets[0].name, 40, "wg autora");
  sets[0].values[0] = 3;
  // Right-adjusted elements lie below 0x4000 and the others above it: here 0x3FFA, and 0x4007 for
  // element 7 further down.
  sets[0].values[1] = 0x4000 - 6;  // element 6, right-adjusted
  setName(sets[3].name, 40, "wg tytulu");
  sets[3].values[0] = 0x4000 + 7;  // element 7
  sets[3].values[1] = 1;
  // The packed sets replace the database name in BUFOR, which the opening no longer needs at this
  // point.
  packSortKeySets(sets, BUFOR);
  if (ZAPopir(0, 0) != 0) return 7;

  static StoredQuestion q[kQuestions] = {};
  for (StoredQuestion& s : q) setName(s.name, 40, "");
  // The low bits count the rows: 2 | 32 gives 34 for two rows with bit 5 set, while question 5 has
  // one row and a header of 1.
  q[0].header = 2 | (1 << 5);
  q[0].rows[0] = QuestionRow{3, 0, 1, '=', ' '};
  q[0].rows[1] = QuestionRow{0x10, 0x27, 2, '>', '<'};
  setName(q[0].name, 40, "autorzy");
  q[5].header = 1;
  q[5].rows[0] = QuestionRow{6, 0, 0, '#', 0};
  setName(q[5].name, 40, "tytuly");
  packQuestions(q, BUFOR);
  if (ZAPopip(0, 0) != 0) return 8;

  // A macro text: type "ab", Enter, then F10.
  const uint8_t text[] = {1, 'a', 1, 'b', 1, 10, 2, 68, 0};
  std::memcpy(rob, text, sizeof text);
  int32_t textRec = 0;
  // The macro text goes first because its record number, returned in textRec, has to be entered in
  // the directory.
  if (ZAPopjm(0, &textRec, 0) != 0) return 9;
  static MacroDirectory dir;
  std::memset(&dir, ' ', sizeof dir);
  std::memset(dir.spare, 0, sizeof dir.spare);
  char num[8];
  std::snprintf(num, sizeof num, "%5d", textRec);
  // Copies the five digits without the terminating zero; record 42 is stored as three spaces and
  // "42".
  std::memcpy(dir.e[0].record, num, 5);
  setName(dir.e[0].name, 40, "makro pierwsze");
  setName(dir.e[0].password, 5, "x1");
  packMacroDirectory(dir, HLPbuf);
  if (ZAPopim(0, 0) != 0) return 10;

  OPIstd = LoanStandards{};
  OPIstd.version = 2;
  OPIstd.setting2 = 5;
  OPIstd.setting4 = 7;
  // Each cell gets a different value, row 2 column 3 being 23, so swapped rows or columns cannot
  // go unnoticed.
  for (int r = 0; r < kLoanCategories; ++r)
    for (int v = 0; v < 8; ++v) OPIstd.rows[r][v] = static_cast<int16_t>(r * 10 + v);
  for (int k = 0; k < kLoanStatusNames; ++k) setName(OPIstd.statusNames[k], 13, "wolna");
  if (ZAPstdw(0, 0) != 0) return 11;

  IOPIdup = DuplicateIndexRecord{};
  IOPIdup.count = 2;
  IOPIdup.items[0] = DupItem{3, 10};
  IOPIdup.items[1] = DupItem{6, 20};
  if (ZAPdup(0, 0) != 0) return 12;

  std::memset(MASnaz, 0, sizeof MASnaz);
  std::snprintf(MASnaz[0], kMaskNameSize, "maska podstawowa");
  std::snprintf(MASnaz[1], kMaskNameSize, "maska skrocona");
  ZAPopit(0);
  // ZAPopit is called without using a result here; its failure is read from rcini.
  if (rcini != 0) return 13;
  if (ZAPopio(0, 1) != 0) return 14;
  ZAMbaz(0);
  return 0;
}

// len goes in as the buffer's capacity and comes back as the record's length. A failed read gives
// an empty vector.
Bytes orgRecord(int slot, int32_t rec) {
  Bytes b(200000);
  int32_t len = static_cast<int32_t>(b.size());
  if (GETREC(id[slot][2], rec, b.data(), &len) != 0) return {};
  b.resize(static_cast<size_t>(len));
  return b;
}

// Works on a handle of its own, not on a slot. When the file cannot be opened it returns without
// telling the caller.
void rewriteOrgRecord(const std::string& name, int32_t rec, const Bytes& data) {
  int32_t h = 0, bl = 0;
  std::string path = name + ".org";
  if (OPENF(path.c_str(), 'W', &h, &bl) != 0) return;
  PUTREC(h, rec, data.data(), static_cast<int32_t>(data.size()));
  CLOSEF(h);
}

// The bytes are joined as unsigned values, so a top byte of 0x80 or more does not shift into a
// sign bit. An offset past the end throws from at().
int32_t le32(const Bytes& b, size_t off) {
  return static_cast<int32_t>(static_cast<uint32_t>(b.at(off)) | (static_cast<uint32_t>(b.at(off + 1)) << 8) |
                              (static_cast<uint32_t>(b.at(off + 2)) << 16) |
                              (static_cast<uint32_t>(b.at(off + 3)) << 24));
}

int16_t le16(const Bytes& b, size_t off) {
  return static_cast<int16_t>(static_cast<uint16_t>(b.at(off) | (b.at(off + 1) << 8)));
}

// Writes the low byte first: -2 becomes FE FF, which le16 turns back into -2.
void setLe16(Bytes& b, size_t off, int16_t v) {
  b.at(off) = static_cast<uint8_t>(v & 0xFF);
  b.at(off + 1) = static_cast<uint8_t>((v >> 8) & 0xFF);
}

}  // namespace dbsample
