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

}  // namespace

}  // namespace nux_renumber_test
