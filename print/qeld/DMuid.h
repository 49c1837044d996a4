// The format's field and subfield descriptors (read once per run), the
// table that pairs the occurrences of a document with them, and its
// printing order.
//
// FormatDescriptor (four i32): element code (a field: the bitwise
// complement of its structure position, -6000 "@brak@", -6001 "@kazde@"; a
// subfield: its position, 6001 "@kazde@"), section offset (after its "Np"
// or "Npp" byte), the "Po" subfield's position, class (0 none, 1-31 "Po",
// 32 + n "Pob", 64 + n "PPo").  The list ends with code 5777.
//
// DocumentTable: descriptor, element (a field occurrence: the complement
// of its directory row; a subfield its row; -16383 / 16383 a missing field
// / subfield; 5777 the end), occurrence (1, 2, ... the last negated; 16383
// missing), key ("Po" value + 1) and class.
#pragma once

#include <cstdint>

constexpr int kMaxDesc = 4999;
constexpr int32_t kEndMark = 5777;
constexpr int32_t kMissing = 16383;
constexpr int32_t kNoField = -6000;   // "@brak@"
constexpr int32_t kAnyField = -6001;  // "@kazde@" among fields
constexpr int32_t kAnySub = 6001;     // "@kazde@" among subfields
constexpr int32_t kPlaced = 16000;    // class of an entry already ordered

struct FormatDescriptor {
  int32_t code;
  int32_t offset;
  int32_t poSub;
  int32_t klasa;
};
extern FormatDescriptor DMuidT[kMaxDesc + 1];
extern int DMuidN;  // descriptors before the end entry
// Offset of the document-end text (after the "KD" byte).
extern int64_t DMkdPoz;
// Names of the descriptors as the format gives them (messages, UID.LOG).
extern char DMuidNaz[kMaxDesc + 1][20];

struct DocumentTable {
  int32_t desc[kMaxDesc + 1];
  int32_t element[kMaxDesc + 1];
  int32_t occ[kMaxDesc + 1];
  int32_t key[kMaxDesc + 1];
  int32_t klasa[kMaxDesc + 1];
};
extern DocumentTable DMtab;
extern int DMtabN;  // entries before the end entry
// The printing order: table indexes, ended by 5777.
extern int32_t Vp[kMaxDesc + 1];

// Reads the descriptors of the open format; their number.
int DMuid();
// Writes UID.LOG (fatal 52 when it cannot be opened, 16 when it cannot be
// written whole or closed).
void DMuidLog();
// Builds the document table of the current document; its length.
int DMuiyc();
// Builds the printing order.
void SORUIYC();
// The directory row of a table element (16382 / 16383 for missing ones).
int32_t DMrow(int32_t element);
