// NUX in-process: the new number of an old element after fields or
// subfields were deleted or inserted, and the code-page conversion of one
// text of a document read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "platform/codepage.h"
#include "programs/nux/NUXdop.h"
#include "programs/nux/NUXzam.h"
#include "programs/nux/NUXzmk.h"
#include "storage/DOKUM.h"
#include "storage/description.h"
#include "support/globals.h"

namespace nux_renumber_test {

namespace {

// The work table with six entries, entries 1 and 3 marked (deleted, or
// new after an insertion).
void markOneAndThree() {
  IOPInaz.count = 6;
  for (int i = 0; i < 6; ++i) IOPInaz.el[i].flags = (i == 1 || i == 3) ? 1 : 0;
}

TEST(NuxRenumber, NewNumberOfAnOldElement) {
  qeltest::SavedGlobals saved{IOPInaz};
  markOneAndThree();
  struct Case {
    int inserted;
    int number;
    int result;
  };
  const Case cases[] = {
      // After a deletion: -1 for a deleted element, else less the deleted
      // ones below it.
      {0, 0, 0}, {0, 1, -1}, {0, 2, 1}, {0, 3, -1}, {0, 4, 2}, {0, 5, 3},
      // After an insertion: one more for every new element met while
      // walking up to the number as it grows.
      {1, 0, 0}, {1, 1, 2}, {1, 2, 4}, {1, 3, 5}, {1, 4, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(ZamNr9(c.number, c.inserted), c.result) << c.inserted << " " << c.number;
  // Nothing marked: every number stays.
  for (int i = 0; i < 6; ++i) IOPInaz.el[i].flags = 0;
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(ZamNr9(n, 0), n);
    EXPECT_EQ(ZamNr9(n, 1), n);
  }
}

// One text of the stored document converted from Mazovia to another code
// page up to its end byte: 0 when a byte changed, -1 when none did or the
// entry is not there; the other texts are left as they are.
TEST(NuxRenumber, OneTextOfADocumentConverted) {
  const int mazA = plat::byte_for(0, U'ą'), mazL = plat::byte_for(0, U'Ł');
  struct Case {
    int target;  // code page
    int entry;
    int result;
    std::vector<int> texts[3];  // the bytes of the three texts after it
  };
  const std::vector<int> t0 = {'a', mazA, 'b'}, t1 = {'x', 'y'}, t2 = {mazL};
  const Case cases[] = {
      {1, 0, 0, {{'a', plat::byte_for(1, U'ą'), 'b'}, t1, t2}},
      {3, 0, 0, {{'a', plat::byte_for(3, U'ą'), 'b'}, t1, t2}},
      {2, 2, 0, {t0, t1, {plat::byte_for(2, U'Ł')}}},
      {1, 1, -1, {t0, t1, t2}},
      {1, 3, -1, {t0, t1, t2}},
      {1, -1, -1, {t0, t1, t2}},
      {0, 0, -1, {t0, t1, t2}},
  };
  std::vector<unsigned char> record(64, 0);
  qeltest::SavedGlobals saved{OPIdok1, BUFmy1, BUFOR1};
  BUFOR1 = record.data();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.target << " " << c.entry);
    // Texts at 0, 10 and 20, each ended by the end byte.
    std::fill(record.begin(), record.end(), 0);
    const std::vector<int>* texts[3] = {&t0, &t1, &t2};
    OPIdok1.h.count = 3;
    for (int i = 0; i < 3; ++i) {
      OPIdok1.e[i].element = i;
      OPIdok1.e[i].position = static_cast<uint16_t>(10 * i);
      size_t k = 0;
      for (int b : *texts[i]) record[10 * i + k++] = static_cast<unsigned char>(b);
      record[10 * i + k] = kTextEnd;
      record[10 * i + k + 1] = static_cast<unsigned char>(mazA);  // past the end byte: never converted
    }
    BUFmy1 = 30;
    EXPECT_EQ(NUXzmk3(0, c.target, c.entry), c.result);
    for (int i = 0; i < 3; ++i) {
      std::vector<int> got;
      for (size_t k = 0; record[10 * i + k] != kTextEnd; ++k) got.push_back(record[10 * i + k]);
      EXPECT_EQ(got, c.texts[i]) << "text " << i;
      EXPECT_EQ(record[10 * i + got.size() + 1], mazA) << "text " << i;
    }
  }
}

// One stored question held in the name buffer renumbered after a deletion
// or an insertion of the work table's marked elements (1 and 3 of six).
TEST(NuxRenumber, OneQuestionRenumbered) {
  qeltest::SavedGlobals saved{IOPInaz, BUFOR};
  markOneAndThree();
  struct Row {
    int element, kind;
  };
  struct Case {
    const char* what;
    int inserted;
    int question;
    uint8_t header;  // the row count and the combination mode
    std::vector<Row> rows;
    int result;
    uint8_t newHeader;
    std::vector<Row> newRows;
  };
  const Case cases[] = {
      {"kept and moved rows after a deletion", 0, 2, 0x23, {{0, 1}, {2, 1}, {5, 1}}, 1, 0x23, {{0, 1}, {1, 1}, {3, 1}}},
      {"a deleted element's row removed, the later rows move up", 0, 0, 0x43, {{1, 1}, {4, 1}, {0, 1}}, 1, 0x42,
       {{2, 1}, {0, 1}}},
      {"the only row deleted empties the slot", 0, 31, 0x61, {{3, 1}}, 1, 0x00, {}},
      {"the whole document and rows of another kind kept", 0, 5, 0x22, {{8192, 1}, {4, 2}}, 0, 0x22,
       {{8192, 1}, {4, 2}}},
      {"nothing below moved", 0, 1, 0x01, {{0, 1}}, 0, 0x01, {{0, 1}}},
      {"after an insertion", 1, 3, 0x23, {{0, 1}, {1, 1}, {2, 1}}, 1, 0x23, {{0, 1}, {2, 1}, {4, 1}}},
      {"after an insertion the whole document kept", 1, 3, 0x21, {{8192, 1}}, 0, 0x21, {{8192, 1}}},
      {"no such question", 0, 32, 0x01, {{2, 1}}, 0, 0x01, {{2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static StoredQuestion q[kQuestions];
    for (StoredQuestion& s : q) s = StoredQuestion{};
    const int at = c.question < kQuestions ? c.question : 0;
    q[at].header = c.header;
    for (size_t r = 0; r < c.rows.size(); ++r)
      q[at].rows[r] = QuestionRow{static_cast<uint8_t>(c.rows[r].element & 0xFF),
                                  static_cast<uint8_t>(c.rows[r].element >> 8), static_cast<uint8_t>(c.rows[r].kind), 7, 9};
    // A neighbour on element 5 that must stay as it is.
    const int other = at == 0 ? 1 : 0;
    q[other].header = 1;
    q[other].rows[0] = QuestionRow{5, 0, 1, 0, 0};
    packQuestions(q, BUFOR);
    EXPECT_EQ(ZamNr2a(c.question, c.inserted), c.result);
    // The record's bytes as the layout places them: header, then five
    // bytes a row.
    const uint8_t* b = BUFOR + 116 * at;
    EXPECT_EQ(b[0], c.newHeader);
    for (size_t r = 0; r < c.newRows.size(); ++r) {
      EXPECT_EQ(b[1 + 5 * r] | b[2 + 5 * r] << 8, c.newRows[r].element) << "row " << r;
      EXPECT_EQ(b[3 + 5 * r], c.newRows[r].kind) << "row " << r;
      EXPECT_EQ(b[4 + 5 * r], 7) << "row " << r;
    }
    for (size_t r = c.newRows.size(); r < c.rows.size(); ++r) EXPECT_EQ(b[3 + 5 * r], 0) << "row " << r << " cleared";
    EXPECT_EQ(BUFOR[116 * other + 1], 5) << "another question untouched";
  }
}

// One sort key set held in the name buffer renumbered after a deletion or
// an insertion (elements 1 and 3 of six marked); a descending key is kept
// as 16384 less its element.
TEST(NuxRenumber, OneSortKeySetRenumbered) {
  qeltest::SavedGlobals saved{IOPInaz, BUFOR};
  markOneAndThree();
  struct Case {
    const char* what;
    int inserted;
    int set;
    std::vector<int> keys;  // as stored
    int result;
    std::vector<int> newKeys;
  };
  const Case cases[] = {
      {"ascending and descending keys after a deletion", 0, 0, {2, 16384 - 5, 4}, 1, {1, 16384 - 3, 2}},
      {"a deleted element's key removed, the later keys move up", 0, 15, {5, 3, 16384 - 1, 4}, 1, {3, 2}},
      {"descending keys after an insertion", 1, 4, {16384 - 1, 16384 - 4}, 1, {16384 - 2, 16384 - 6}},
      // Both marked elements lie below 40.
      {"a descending key moving from 40 to 38", 0, 5, {16384 - 40}, 1, {16346}},
      {"after an insertion", 1, 2, {1, 16384 - 2, 4}, 1, {2, 16384 - 4, 6}},
      {"an empty set", 0, 3, {}, 0, {}},
      {"no such set", 0, 16, {2}, 0, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static SortKeySet sets[kSortKeySets];
    for (SortKeySet& s : sets) s = SortKeySet{};
    const int at = c.set < kSortKeySets ? c.set : 0;
    for (size_t k = 0; k < c.keys.size(); ++k) sets[at].values[k] = static_cast<uint16_t>(c.keys[k]);
    const int other = at == 0 ? 1 : 0;
    sets[other].values[0] = 5;
    packSortKeySets(sets, BUFOR);
    EXPECT_EQ(ZamNr3a(c.set, c.inserted), c.result);
    // The set's keys after its 40-byte name, 16 bits each, 0 ending them.
    std::vector<int> got;
    for (int k = 0; k < 16; ++k) {
      const int v = BUFOR[72 * at + 40 + 2 * k] | BUFOR[72 * at + 41 + 2 * k] << 8;
      if (v == 0) break;
      got.push_back(v);
    }
    EXPECT_EQ(got, c.newKeys);
    for (int k = static_cast<int>(got.size()); k < 16; ++k)
      EXPECT_EQ(BUFOR[72 * at + 40 + 2 * k] | BUFOR[72 * at + 41 + 2 * k] << 8, 0) << "key " << k;
    EXPECT_EQ(BUFOR[72 * other + 40], 5) << "another set untouched";
  }
  // Only element 0 deleted: an ascending key that would become element 0
  // (stored as 0, the end of the set) is removed, the keys after it kept.
  for (int i = 0; i < 6; ++i) IOPInaz.el[i].flags = i == 0 ? 1 : 0;
  static SortKeySet sets[kSortKeySets];
  for (SortKeySet& s : sets) s = SortKeySet{};
  sets[9].values[0] = 1;
  sets[9].values[1] = 16384 - 2;
  sets[9].values[2] = 5;
  packSortKeySets(sets, BUFOR);
  EXPECT_EQ(ZamNr3a(9, 0), 1);
  const uint8_t* k = BUFOR + 72 * 9 + 40;
  EXPECT_EQ(k[0] | k[1] << 8, 16384 - 1);
  EXPECT_EQ(k[2] | k[3] << 8, 4);
  EXPECT_EQ(k[4] | k[5] << 8, 0);
}

}  // namespace

}  // namespace nux_renumber_test
