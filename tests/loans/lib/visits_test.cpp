// The groups of the visits count: the letters of each reader identifier
// (at most 7) make its group; identifiers without letters join none; the
// 31st group is not made; a group's count stops at 32 511.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXZES.h"
#include "loanstest.h"
#include "support/globals.h"

namespace visits_test {

namespace {

void visit(loans::VisitGroup* g, int* n, const std::string& id) {
  const std::string k = loanstest::ident(id);
  loans::LAXlic1(g, n, reinterpret_cast<const uint8_t*>(k.data()));
}

TEST(VisitGroups, LettersMakeTheGroups) {
  // The identifiers in the program's own code page (Mazovia).
  qeltest::SavedGlobals saved{wsklitM};
  wsklitM = 0;
  loans::VisitGroup g[loans::kVisitGroups] = {};
  int n = 0;
  for (const char* id : {"ST001", "ST002", MZ("ÓW12"), "12345", "st3"}) visit(g, &n, id);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(g[0].label, "ST");
  EXPECT_EQ(g[0].count, 3) << "lower case codes as upper case";
  EXPECT_STREQ(g[1].label, MZ("ÓW"));
  EXPECT_EQ(g[1].count, 1);
  // At most seven letters.
  visit(g, &n, "ABCDEFGHIJ1");
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(g[2].label, "ABCDEFG");
}

TEST(VisitGroups, ThirtyGroupsAndTheCountsTop) {
  loans::VisitGroup g[loans::kVisitGroups] = {};
  int n = 0;
  for (int i = 0; i < 31; ++i) {
    const std::string id = std::string(1, static_cast<char>('A' + i % 26)) + std::string(1, static_cast<char>('A' + i / 26)) + "1";
    visit(g, &n, id);
  }
  EXPECT_EQ(n, loans::kVisitGroups) << "the 31st group is counted in the total only";
  g[0].count = 32510;
  visit(g, &n, "AA9");
  visit(g, &n, "AA9");
  EXPECT_EQ(g[0].count, loans::kVisitTop);
}

}  // namespace

}  // namespace visits_test
