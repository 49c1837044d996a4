// What the XEB tests share: the source database (every kind of description
// record, indexes full of keys, a 5-digit counter at 345) and a database's
// description read back raw, record by record as its OrgRecord names them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/description.h"
#include "support/fixture.h"

namespace xebtest {

// Masks, questions, sort sets, macros, a duplicate-search record, indexes
// full of keys and a 5-digit counter at 345.
inline const char* const kFixture =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60 flags 44\n"
    "index NR numer 12 unique\n"
    "field 100\n"
    "sub a index AU\n"
    "field 245 index TY\n"
    "sub a key 0/1\n"
    "sub b key 0/2\n"
    "field 001\n"
    "sub n index NR\n"
    "question 1 Autor elem:100/a:W\n"
    "question 3 Tytul elem:245/a:W elem:100/a:C\n"
    "sortset 2 Autor_tytul 100/a -245/a\n"
    "macro 1 Pierwsze abc\n"
    "macro 7 Siodme xyz\n"
    "dup 100/a:8 245/a:12\n"
    "number INW 5 345\n"
    "mask 1 Krotka hide 245/b\n"
    "mask 4 Bez_autora hide 100\n"
    "doc\n"
    "100 $a Mickiewicz, Adam\n"
    "245 $a Pan Tadeusz $b czyli ostatni zajazd\n"
    "001 $n 1\n"
    "doc\n"
    "100 $a Prus, Bolesław\n"
    "245 $a Lalka\n"
    "001 $n 2\n";

// Adds a LoanStandards record to the closed database's description.
inline void addStandards(const std::string& org) {
  int32_t h = 0, bl = 0;
  ASSERT_EQ(OPENF(org.c_str(), 'W', &h, &bl), ST_OK);
  LoanStandards s{};
  s.version = kLoanStdVersion;
  s.setting2 = 0x0A;
  s.rows[21][0] = 30;
  s.rows[21][7] = 152;
  std::snprintf(s.statusNames[3], 13, "%s", "student");
  std::vector<uint8_t> rec(kLoanStdSize);
  packLoanStandards(s, rec.data());
  int32_t n = 0;
  ASSERT_EQ(ADDREC(h, &n, rec.data(), kLoanStdSize, 0), ST_OK);
  uint8_t o[kOrgSize];
  int32_t len = kOrgSize;
  ASSERT_EQ(GETREC(h, kOrgRecordNo, o, &len), ST_OK);
  OrgRecord r;
  ASSERT_TRUE(unpackOrgRecord(o, r));
  r.loanRec = n;
  packOrgRecord(r, o);
  ASSERT_EQ(PUTREC(h, kOrgRecordNo, o, kOrgSize), ST_OK);
  ASSERT_EQ(CLOSEF(h), ST_OK);
}

// Record rec of the open block file h as stored, "" when it cannot be read
// (or rec is 0).
inline std::string record(int32_t h, int32_t rec) {
  std::vector<uint8_t> buf(kMaskRoom + 1);
  int32_t len = static_cast<int32_t>(buf.size());
  if (rec <= 0 || GETREC(h, rec, buf.data(), &len) != ST_OK) return "";
  return std::string(buf.begin(), buf.begin() + len);
}

// A database's description as stored, each record by the OrgRecord's
// numbers, and its indexes and numbering.
struct Copy {
  bool opened = false;
  OrgRecord org{};
  std::string structure, indexTable, questions, sorts, standards, dup;
  std::vector<std::string> masks;  // per mask number, "" none
  std::string macroDirectory;
  std::vector<std::pair<std::string, std::string>> macros;  // name, text
  std::vector<int32_t> macroRecords;                        // each named entry's record number
  std::vector<std::pair<std::string, int32_t>> keys;        // symbol, count
  std::vector<char> dups;
  uint8_t symbols[16] = {};
  int32_t counters[4] = {};
};

// The database `name` of the current directory, read back.
inline Copy readCopy(const std::string& name) {
  Copy c;
  int32_t ho = 0, hi = 0, bl = 0;
  if (OPENF((name + ".org").c_str(), 'R', &ho, &bl) != ST_OK) return c;
  c.opened = true;
  const std::string o = record(ho, kOrgRecordNo);
  unpackOrgRecord(reinterpret_cast<const uint8_t*>(o.data()), c.org);
  c.structure = record(ho, c.org.structRec);
  c.indexTable = record(ho, c.org.indexRec);
  c.questions = record(ho, c.org.questionRec);
  c.sorts = record(ho, c.org.sortRec);
  c.standards = record(ho, c.org.loanRec);
  c.dup = record(ho, c.org.dupRec);
  for (int m = 0; m < kMasks; ++m) c.masks.push_back(record(ho, std::abs(c.org.maskRec[m])));
  c.macroDirectory = record(ho, c.org.macroRec);
  if (c.macroDirectory.size() == static_cast<size_t>(kMacroDirSize)) {
    MacroDirectory d;
    unpackMacroDirectory(reinterpret_cast<const uint8_t*>(c.macroDirectory.data()), d);
    for (const MacroEntry& e : d.e) {
      const std::string n(e.name, 40);
      if (n.find_first_not_of(std::string(" \0", 2)) == std::string::npos) continue;
      const int32_t rec = std::atoi(std::string(e.record, 5).c_str());
      c.macroRecords.push_back(rec);
      c.macros.emplace_back(n, record(ho, rec));
    }
  }
  CLOSEF(ho);
  IndexTable t;
  if (unpackIndexTable(reinterpret_cast<const uint8_t*>(c.indexTable.data()),
                       static_cast<int32_t>(c.indexTable.size()), t) &&
      OPENX((name + ".ind").c_str(), 'R', &hi) == ST_OK) {
    for (int i = 0; i < t.count; ++i) {
      if (t.e[i].keyLen == 0) continue;
      const char sym[3] = {t.e[i].symbol[0], t.e[i].symbol[1], 0};
      int32_t elements = 0, count = -1, dataLen = 0;
      char type[4] = {}, dups = 0;
      if (INFORMd(hi, sym, &elements, type, &dups, &count, &dataLen) != ST_OK) count = -1;
      c.keys.emplace_back(sym, count);
      c.dups.push_back(dups);
    }
    CLOSEX(hi);
  }
  // The numbering as the core reads it when it opens the document file.
  if (qelfix::open(name, 'r') == 0) {
    std::memcpy(c.symbols, symboL, sizeof c.symbols);
    std::memcpy(c.counters, symboN, sizeof c.counters);
    qelfix::close();
  }
  return c;
}

}  // namespace xebtest
