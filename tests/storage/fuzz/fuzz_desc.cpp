// Fuzz target of the description records: arbitrary bytes are unpacked as
// one kind of record of the .org file.  Nothing may crash or read outside
// the record; a record that is accepted packs back byte for byte, and what
// the readers take from it stays within its layout (mask record numbers
// made absolute, the end of a sort set, loans words).
//
// Input: byte 0 the kind (OrgRecord, StructureTable, MaskRecord,
// IndexTable, SortKeySet table, StoredQuestion table, MacroDirectory,
// LoanStandards, DuplicateIndexRecord, AutoNumberSet; modulo 10), the rest
// the record.  A record of fixed size is cut or padded with zeros to it.

#include "fuzzwork.h"

#include "storage/description.h"

#include <algorithm>
#include <cstring>
#include <vector>

using fuzzwork::check;

namespace {

using Bytes = std::vector<uint8_t>;

// Room for the largest record packed back.
uint8_t g_out[kMaskRoom];

OrgRecord g_org;
StructureTable g_structure;
MaskRecord g_mask;
IndexTable g_indexes;
SortKeySet g_sets[kSortKeySets];
StoredQuestion g_questions[kQuestions];
MacroDirectory g_macros;
LoanStandards g_loans;
DuplicateIndexRecord g_dup;
uint8_t g_symbols[16];
int32_t g_counters[4];

Bytes fixedSize(const uint8_t* p, size_t n, size_t size) {
  Bytes b(size, 0);
  std::copy(p, p + std::min(n, size), b.begin());
  return b;
}

void samePacked(const Bytes& in, int32_t packedSize) {
  check(packedSize == static_cast<int32_t>(in.size()) && std::equal(in.begin(), in.end(), g_out),
        "an accepted record does not pack back byte for byte");
}

// A record of fixed size: unpacked, packed again and compared.
template <class Unpack, class Pack>
void fixedRoundTrip(const uint8_t* p, size_t n, int32_t size, Unpack unpack, Pack pack) {
  Bytes in = fixedSize(p, n, static_cast<size_t>(size));
  unpack(in.data());
  pack(g_out);
  samePacked(in, size);
}

void orgRecord(const Bytes& in) {
  if (!unpackOrgRecord(in.data(), g_org)) return;
  packOrgRecord(g_org, g_out);
  samePacked(in, kOrgSize);
  orgMaskRecordsAbsolute(g_org);
  for (int32_t m : g_org.maskRec) check(m >= 0, "a mask record number stays negative");
}

void sortKeys(const Bytes& in) {
  unpackSortKeySets(in.data(), g_sets);
  packSortKeySets(g_sets, g_out);
  samePacked(in, kSortKeysSize);
  for (const SortKeySet& s : g_sets)
    for (uint16_t v : s.values) {
      bool right = false;
      check((sortKeyElement(v, &right) == -1) == (v == 0), "only the value 0 ends a set");
    }
}

void loanStandards(const Bytes& in) {
  unpackLoanStandards(in.data(), g_loans);
  packLoanStandards(g_loans, g_out);
  samePacked(in, kLoanStdSize);
  check(loanStandardsVersion(in.data()) == g_loans.version, "the version word is not the first");
  for (int offset = 0; offset < 1606; offset += 2) {
    int16_t* w = loanWord(g_loans, offset);
    check(*w == static_cast<int16_t>(in[offset] | (in[offset + 1] << 8)), "a loans word is not at its offset");
  }
}

}  // namespace

int fuzzDescription(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* p = data + 1;
  size_t n = size - 1;
  const Bytes record(p, p + n);
  const int32_t length = static_cast<int32_t>(n);
  switch (data[0] % 10) {
    case 0: orgRecord(fixedSize(p, n, kOrgSize)); break;
    case 1:
      if (unpackStructure(record.data(), length, g_structure)) samePacked(record, packStructure(g_structure, g_out));
      break;
    case 2:
      if (unpackMask(record.data(), length, g_mask)) samePacked(record, packMask(g_mask, g_out));
      break;
    case 3:
      if (unpackIndexTable(record.data(), length, g_indexes)) samePacked(record, packIndexTable(g_indexes, g_out));
      break;
    case 4: sortKeys(fixedSize(p, n, kSortKeysSize)); break;
    case 5:
      fixedRoundTrip(p, n, kQuestionsSize, [](const uint8_t* in) { unpackQuestions(in, g_questions); },
                     [](uint8_t* out) { packQuestions(g_questions, out); });
      break;
    case 6:
      fixedRoundTrip(p, n, kMacroDirSize, [](const uint8_t* in) { unpackMacroDirectory(in, g_macros); },
                     [](uint8_t* out) { packMacroDirectory(g_macros, out); });
      break;
    case 7: loanStandards(fixedSize(p, n, kLoanStdSize)); break;
    case 8:
      fixedRoundTrip(p, n, kDupSize, [](const uint8_t* in) { unpackDup(in, g_dup); },
                     [](uint8_t* out) { packDup(g_dup, out); });
      break;
    default:
      fixedRoundTrip(p, n, 32, [](const uint8_t* in) { unpackAutoNumbers(in, g_symbols, g_counters); },
                     [](uint8_t* out) { packAutoNumbers(g_symbols, g_counters, out); });
  }
  return 0;
}
