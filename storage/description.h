// The records of a database's description file (.org): their in-memory
// forms and their byte layouts.  Every record is packed and unpacked only by
// the functions declared here (descformat.cpp); all integers are
// little-endian.  Bytes the program does not use are carried along, so that
// a record read and written again comes back byte for byte.
#pragma once

#include <cstdint>

constexpr int kOrgRecordNo = 5;      // the OrgRecord is always record 5
constexpr int kOrgSize = 256;
constexpr int kMasks = 32;
constexpr int kMaxElements = 10000;  // structure elements, mask elements
constexpr int kMaxIndexes = 64;      // entries of an index table
constexpr int kMaxKeyLength = 72;    // bytes of a coded index key
constexpr int kMaskNameSize = 41;
constexpr int kStructRoom = 2 + 6 * kMaxElements;     // 60002
constexpr int kMaskRoom = 44 + 18 * kMaxElements;     // 180044
constexpr int kIndexRoom = 6 + 20 * kMaxIndexes;      // 1286
constexpr int kMaskNameListSize = kMasks * kMaskNameSize;  // 1312
constexpr int kSortKeysSize = 1152;
constexpr int kSortKeySets = 16;
constexpr int kQuestionsSize = 3712;
constexpr int kQuestions = 32;
constexpr int kMacroDirSize = 2100;
constexpr int kMacros = 40;
constexpr int kMacroTextMax = 2001;
constexpr int kLoanStdSize = 1866;
constexpr int kLoanStdVersion = 3;
constexpr int kLoanCategories = 100;
constexpr int kLoanStatusNames = 20;
constexpr int kDupSize = 32;
constexpr int kDupItems = 10;

// ------------------------------------------------------------ OrgRecord

struct OrgRecord {
  int32_t structRec = 0;       // 0: StructureTable
  int32_t indexRec = 0;        // 4: IndexTable
  int32_t sortRec = 0;         // 8: SortKeySet table, 0 none
  int32_t questionRec = 0;     // 12: StoredQuestion table, 0 none
  uint16_t defaultMask = 0;    // 16: 0-31
  uint8_t spare18[2] = {};     // 18
  int32_t printSettings = 0;   // 20
  uint16_t codePage = 0;       // 24: 0 Mazovia, 1 Latin 2, 2 ISO 8859-2, 3 Windows 1250
  uint16_t menu1 = 0;          // 26
  uint16_t menu2 = 0;          // 28
  uint8_t spare30[2] = {};     // 30
  uint16_t settings = 0;       // 32: bit 13 switches the change log on
  int32_t macroRec = 0;        // 34: MacroDirectory, 0 none
  int32_t maskNameRec = 0;     // 38: MaskNameList, 0 none
  int32_t loanRec = 0;         // 42: LoanStandards, 0 none
  int16_t printSetting2 = 0;   // 46
  uint8_t spare48[2] = {};     // 48
  int16_t maskDisplay = 0;     // 50
  uint8_t dateSetting = 0;     // 52
  uint8_t forcedMacro = 0;     // 53: 1-40 (older versions barred) or 51-90
  uint8_t spare54[66] = {};    // 54
  char loanPassword[4] = {};   // 120
  int32_t dupRec = 0;          // 124: DuplicateIndexRecord, 0 none
  int32_t maskRec[kMasks] = {};  // 128: MaskRecord of masks 0-31, 0 none
};
// The OrgRecord packed into its 256 stored bytes.
void packOrgRecord(const OrgRecord& r, uint8_t* out256);
// False for a record that no writer makes: a mask record number of -2^31,
// which is neither a record number nor one stored negated.
bool unpackOrgRecord(const uint8_t* in256, OrgRecord& r);
// The mask record numbers as readers take them: numbers stored negated (a
// forced macro bars older program versions) become their absolute values.
// r is a record that unpackOrgRecord accepted.
void orgMaskRecordsAbsolute(OrgRecord& r);

// ------------------------------------------------------- StructureTable

constexpr uint8_t kElemSubfield = 0x01;
constexpr uint8_t kElemFillMark = 0x02;
constexpr uint8_t kElemSorted = 0x80;

struct StructureElement {
  uint8_t flags;       // 0x01 subfield, 0x02 index-fill mark, 0x80 sorted, loan flags
  uint8_t index;       // IndexTable entry fed, 0 none
  uint8_t rowMask;     // bit s: database slot s
  uint8_t setting;     // carried for the structure program
  uint8_t repeats;     // empty occurrences of a new field's subfield (99 none)
  uint8_t composite;   // composite key number * 16 + position
};

struct StructureTable {
  int16_t count;
  StructureElement el[kMaxElements];
};
// Size of the packed record: 2 + 6 * count.
int32_t structureSize(const StructureTable& t);
int32_t packStructure(const StructureTable& t, uint8_t* out);
// False when the bytes are not a structure record: a count outside
// 0..10000, a length other than 2 + 6 * count, or an element feeding an
// index beyond the 64 entries of an index table.
bool unpackStructure(const uint8_t* in, int32_t length, StructureTable& t);

// ------------------------------------------------------------ MaskRecord

constexpr uint8_t kMaskHidden = 0x02;
constexpr uint8_t kMaskNameToggle = 0x04;
constexpr uint8_t kMaskObligatory = 0x08;
constexpr uint8_t kMaskSingle = 0x10;
constexpr int kElementNameSize = 12;
constexpr uint8_t kNameFiller = 0xFC;

struct MaskElement {
  uint16_t order;                // order number under this mask
  uint8_t flags;
  uint8_t nameLen;               // 0-12
  char name[kElementNameSize];   // 0xFC stands for a blank
  char shortName[2];
};

struct MaskRecord {
  uint16_t flags;                // display flags (wsknaz)
  int16_t count;                 // equal to the structure's count
  char name[40];
  MaskElement el[kMaxElements];
};
// A mask record's stored length (44 + 18 per element), and the record
// packed: its length.
int32_t maskSize(const MaskRecord& m);
int32_t packMask(const MaskRecord& m, uint8_t* out);
// False for a count outside 0..10000, a length other than 44 + 18 * count,
// or an element name longer than 12 characters.
bool unpackMask(const uint8_t* in, int32_t length, MaskRecord& m);

// ------------------------------------------------------------ IndexTable

constexpr uint8_t kIdxRightAlign = 0x01;
constexpr uint8_t kIdxPunct = 0x02;
constexpr uint8_t kIdxComposite = 0x04;
constexpr uint8_t kIdxPerWord = 0x08;
constexpr uint8_t kIdxSkipParens = 0x10;
constexpr uint8_t kIdxSemicolon = 0x20;
constexpr uint8_t kIdxSeparator = 0x40;
constexpr uint8_t kIdxOutdated = 0x80;

struct IndexEntry {
  uint8_t nameLen;       // 0-12
  char name[12];
  char symbol[2];        // of the B-tree index in the .ind file
  uint8_t spare15;
  int16_t keyLen;        // 0: entry not in use; at most 72
  uint8_t flags;
  uint8_t order;         // display order
};

struct IndexTable {
  uint8_t spare[4];
  int16_t count;         // 0..64; entry 0 is the hierarchy index
  IndexEntry e[kMaxIndexes];
};
// The index table's stored length (6 + 20 per entry), and the table
// packed: its length.
int32_t indexTableSize(const IndexTable& t);
int32_t packIndexTable(const IndexTable& t, uint8_t* out);
// False for a count outside 0..64, a length other than 6 + 20 * count, a
// key length outside 0..72 or a name longer than 12 characters.
bool unpackIndexTable(const uint8_t* in, int32_t length, IndexTable& t);

// The ordered index list: the indexes offered, in display order, across
// the open database slots (in memory only).
struct OrderedIndexList {
  int16_t count;
  uint8_t index[kMaxIndexes];  // entry number in OPIind
  uint8_t slot[kMaxIndexes];   // database slot
};

// --------------------------------------------------------- SortKeySet

struct SortKeySet {
  char name[40];
  uint16_t values[16];  // 0 ends the set
};
// The sort key sets record (1152 bytes), packed and unpacked.
void packSortKeySets(const SortKeySet sets[kSortKeySets], uint8_t* out1152);
void unpackSortKeySets(const uint8_t* in1152, SortKeySet sets[kSortKeySets]);
// The element a sort value names (-1 for 0, the end of a set) and whether it
// asks for right adjustment.
int32_t sortKeyElement(uint16_t value, bool* right);

// ---------------------------------------------------- StoredQuestion

struct QuestionRow {
  uint8_t elementLow, elementHigh, kind, op, op2;
};
struct StoredQuestion {
  uint8_t header;  // row count in bits 0-4, combination mode in bits 5-6
  QuestionRow rows[15];
  char name[40];   // at offset 76
};
// The stored questions record (3712 bytes), packed and unpacked.
void packQuestions(const StoredQuestion q[kQuestions], uint8_t* out3712);
void unpackQuestions(const uint8_t* in3712, StoredQuestion q[kQuestions]);

// ---------------------------------------------------- MacroDirectory

struct MacroEntry {
  char record[5];    // decimal record number of its MacroText
  char name[40];     // blank: a free entry
  char password[5];
};
struct MacroDirectory {
  MacroEntry e[kMacros];
  uint8_t spare[100];
};
// The macro directory record (2100 bytes), packed and unpacked.
void packMacroDirectory(const MacroDirectory& d, uint8_t* out2100);
void unpackMacroDirectory(const uint8_t* in2100, MacroDirectory& d);
// The record number of an entry's MacroText: its decimal digits (blanks
// and other characters passed over), 0 for none.
int32_t macroTextRecord(const MacroEntry& e);
// Whether an entry holds a macro: its name is not blank.
bool macroNamed(const MacroEntry& e);

// ----------------------------------------------------- LoanStandards

struct LoanStandards {
  int16_t version;
  int16_t setting2;
  int16_t setting4;
  int16_t rows[kLoanCategories][8];
  char statusNames[kLoanStatusNames][13];
};
// The loan standards record (1866 bytes), packed and unpacked.
void packLoanStandards(const LoanStandards& s, uint8_t* out1866);
void unpackLoanStandards(const uint8_t* in1866, LoanStandards& s);
// The version word of a packed record (first two bytes).
int16_t loanStandardsVersion(const uint8_t* in);
// The i16 word at an even byte offset below 1606 of the record (the header
// words and the category rows), for the version upgrade.
int16_t* loanWord(LoanStandards& s, int offset);

// ------------------------------------------------ DuplicateIndexRecord

struct DupItem {
  int16_t element;  // a subfield
  uint8_t chars;    // characters it gives the duplicate-search key
};
struct DuplicateIndexRecord {
  int16_t count;    // 1-10
  DupItem items[kDupItems];
};
// The duplicate-index record (32 bytes), packed and unpacked.
void packDup(const DuplicateIndexRecord& d, uint8_t* out32);
void unpackDup(const uint8_t* in32, DuplicateIndexRecord& d);

// ------------------------------------------------------- AutoNumberSet
// Bytes 94-125 of a .baz file's header: four symbols of 4 bytes, then four
// i32 counters (next number * 16 + field width).
void packAutoNumbers(const uint8_t symbols[16], const int32_t counters[4], uint8_t* out32);
void unpackAutoNumbers(const uint8_t* in32, uint8_t symbols[16], int32_t counters[4]);
