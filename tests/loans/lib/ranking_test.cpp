// The rankings' counter of loans per document: one 16-bit word in which 0
// means "no such document" and 1 + n the document with n loans.
#include <gtest/gtest.h>

#include <cstdint>

#include "loans/lib/JOXRAN.h"

namespace ranking_test {

namespace {

// One loan more: the count rises by one; a missing document stays missing;
// at the top the counter stays there instead of wrapping to 0, which would
// drop a most-lent document from the ranking as if it did not exist.
TEST(RankingCounter, RisesStaysMissingAndStopsAtItsTop) {
  struct Case {
    uint16_t before, after;
  };
  const Case cases[] = {{0, 0}, {1, 2}, {2, 3}, {40000, 40001}, {65534, 65535}, {65535, 65535}};
  for (const Case& c : cases) EXPECT_EQ(loans::LAXlicznik(c.before), c.after) << c.before;
}

}  // namespace

}  // namespace ranking_test
