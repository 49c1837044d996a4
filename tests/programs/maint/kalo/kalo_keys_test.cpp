// KALO in-process: the composite keys of an authority document's field
// built in the authority database's terms (its structure and index table
// in place of the catalogue's only while a key is built), and the row test
// of the reference filter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "programs/maint/kalo/KALOint.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/description.h"
#include "support/globals.h"

namespace kalo_keys_test {

namespace {

// The authority structure: field 0 (fed to composite index 1), a (key 0,
// position 1), b (key 0, position 2), c (key 1, position 1), d (in no key).
void authorityStructure(uint8_t indexFlags) {
  EOPIstr.count = 5;
  const uint8_t composite[5] = {0, 0x01, 0x02, 0x11, 0x00};
  for (int e = 0; e < 5; ++e) {
    EOPIstr.el[e] = StructureElement{};
    EOPIstr.el[e].flags = e == 0 ? 0 : kElemSubfield;
    EOPIstr.el[e].index = e == 0 ? 1 : 0;
    EOPIstr.el[e].composite = composite[e];
  }
  EOPIind.e[1].flags = static_cast<uint8_t>(kIdxComposite | indexFlags);
}

struct Entry {
  int element;
  std::string text;
};

// The record buffer holding the document's entries: the field first.
void document(const std::vector<Entry>& entries, std::vector<unsigned char>& record) {
  record.assign(400, 0);
  BUFOR1 = record.data();
  OPIdok1.h.count = static_cast<int16_t>(entries.size());
  size_t at = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    OPIdok1.e[i].element = entries[i].element;
    OPIdok1.e[i].position = static_cast<uint16_t>(at);
    std::memcpy(record.data() + at, entries[i].text.data(), entries[i].text.size());
    at += entries[i].text.size();
    record[at++] = kTextEnd;
  }
  BUFmy1 = static_cast<int>(at);
}

TEST(KaloKeys, CompositeKeyOfTheAuthorityField) {
  qeltest::SavedGlobals saved{EOPIstr, EOPIind, OPIstr, OPIind, OPIdok1, BUFOR1, BUFmy1};
  struct Case {
    const char* what;
    uint8_t indexFlags;
    std::vector<Entry> entries;
    int entry, k;
    int result;
    std::string key;  // robind up to its end mark, without it
  };
  const std::string sep = "\xBA||";
  const Case cases[] = {
      {"positions in rounds, a second of the first position after |", 0,
       {{0, ""}, {1, "Kowalski"}, {2, "Jan"}, {3, "X"}, {1, "Nowak"}}, 0, 0, 20, "Kowalski |Nowak Jan"},
      {"the other key", 0, {{0, ""}, {1, "Kowalski"}, {3, "X"}, {3, "Y"}}, 0, 1, 5, "X |Y"},
      {"the marked separator where one subfield makes the key", kIdxSeparator,
       {{0, ""}, {1, "Kowalski"}, {3, "X"}, {3, "Y"}}, 0, 1, 7, "X " + sep + "Y"},
      {"two subfields make key 0: the plain separator", kIdxSeparator,
       {{0, ""}, {1, "A"}, {1, "B"}, {2, "C"}}, 0, 0, 7, "A |B C"},
      {"none of key 0, one of a higher key", 0, {{0, ""}, {3, "X"}, {4, "d"}}, 0, 0, 0, ""},
      {"none of key 1 nor higher", 0, {{0, ""}, {1, "A"}, {4, "d"}}, 0, 1, -1, ""},
      {"a key above all", 0, {{0, ""}, {1, "A"}, {3, "X"}}, 0, 2, -1, ""},
      {"an entry out of the document", 0, {{0, ""}, {1, "A"}}, 5, 0, -1, ""},
      {"the second occurrence of the field", 0, {{0, ""}, {1, "A"}, {0, ""}, {2, "B"}, {1, "C"}}, 2, 0, 4, "C B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    authorityStructure(c.indexFlags);
    std::vector<unsigned char> record;
    document(c.entries, record);
    // The catalogue's terms, which must be back after the key is built.
    OPIstr.count = 77;
    OPIind.e[1].flags = 0;
    std::memset(robind, 0, sizeof robind);
    EXPECT_EQ(XKLba3(c.entry, c.k), c.result);
    if (c.result > 0) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(robind), static_cast<size_t>(c.result) - 1), c.key);
      EXPECT_EQ(robind[c.result - 1], kTextEnd);
    }
    EXPECT_EQ(OPIstr.count, 77);
    EXPECT_EQ(EOPIstr.count, 5);
    EXPECT_EQ(OPIind.e[1].flags, 0);
  }
}

// The row of the authority-relation table for a document entry's element:
// the first whose element is the entry's, whose flag byte has the slot's
// bit (slot + 1) and every kind bit asked; no position mask restricts it.
TEST(KaloKeys, RowTestOfTheReferenceFilter) {
  qeltest::SavedGlobals saved{TabKhw0, TabKhw1, TabKhw4, TabKhw5, OPIdok1};
  // Rows: element, flag byte (kinds in bits 0-1, slot s in bit s + 1),
  // position mask (never looked at here).
  struct Row {
    int16_t element;
    uint8_t flags;
    uint16_t mask;
  };
  const Row rows[] = {
      {7, 0x02 | 0x08, 0x0004},  // 0: element 7, kind 2, slot 2, a mask
      {7, 0x03 | 0x08, 0},       // 1: element 7, kinds 1 and 2, slot 2
      {9, 0x02 | 0x10, 0xFFFF},  // 2: element 9, kind 2, slot 3
      {9, 0x02 | 0x08, 0x0001},  // 3: element 9, kind 2, slot 2
      {5, 0x01 | 0x08, 0},       // 4: element 5, kind 1 only
  };
  TabKhw0 = 5;
  for (int r = 0; r < 5; ++r) {
    TabKhw1[r] = rows[r].element;
    TabKhw5[r] = rows[r].flags;
    TabKhw4[r] = rows[r].mask;
  }
  // The document's entries: elements 7, 9, 5, 4.
  OPIdok1.h.count = 4;
  const int elements[4] = {7, 9, 5, 4};
  for (int i = 0; i < 4; ++i) OPIdok1.e[i].element = elements[i];
  struct Case {
    int kinds, slot, entry, row;
  };
  const Case cases[] = {
      {2, 2, 0, 0},   // the first row of element 7, its mask set or not
      {1, 2, 0, 1},   // kind 1: only the row that has it
      {3, 2, 0, 1},   // both kinds: every bit needed
      {2, 3, 0, -1},  // no row of element 7 for slot 3
      {2, 3, 1, 2},   {2, 2, 1, 3},
      {2, 2, 2, -1},  // element 5 has kind 1 only
      {1, 2, 2, 4},
      {2, 2, 3, -1},  // element 4 has no row
      {2, 2, 4, -1},  {2, 2, -1, -1},  // no such entry
  };
  for (const Case& c : cases)
    EXPECT_EQ(OPRBsynX2b(c.kinds, c.slot, c.entry), c.row) << c.kinds << " " << c.slot << " " << c.entry;
  // Rows past the table's count are not looked at.
  TabKhw0 = 2;
  EXPECT_EQ(OPRBsynX2b(2, 3, 1), -1);
}

}  // namespace

}  // namespace kalo_keys_test
