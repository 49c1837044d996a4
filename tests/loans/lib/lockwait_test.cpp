// The wait a desk shows at a lock another program holds for a moment
// ("baza chwilowo zajęta"): its time passes on the console's clock, so that
// it is bounded by time, not by the rounds it makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "loanstest.h"
#include "platform/console.h"
#include "storage/BAZAD.h"

namespace lockwait_test {

namespace {

using loanstest::LoansTest;

std::time_t now() {
  std::tm t = plat::local_time();
  return std::mktime(&t);
}

// The wait's clock gives up once its time has passed on the console's
// clock: about 200 s in rounds of 20 ms, not a count of attempts.
TEST_F(LoansTest, AWaitAtALockIsBoundedByTheConsolesClock) {
  const std::time_t start = now();
  int32_t rounds = 0;
  for (bool first = true; BAZczekaCzas(first) && rounds < 100000; first = false) ++rounds;
  const std::time_t waited = now() - start;
  EXPECT_GE(waited, kBAZczekaSekund);
  EXPECT_LE(waited, kBAZczekaSekund + 1);
  EXPECT_NEAR(rounds, kBAZczekaSekund * 50, 60);
}

}  // namespace

}  // namespace lockwait_test
