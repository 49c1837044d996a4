// The wait a desk shows at a lock another program holds for a moment
// ("baza chwilowo zajęta"): its time passes on the console's clock, so that
// it is bounded by time, not by the rounds it makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "loanstest.h"
#include "platform/console.h"
#include "console/DOS-GET.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

namespace lockwait_test {

namespace {

using loanstest::LoansTest;

std::time_t now() {
  std::tm t = plat::local_time();
  return std::mktime(&t);
}

// The wait's clock gives up once its time has passed on the console's
// clock: about 200 s in rounds of 20 ms, not a count of attempts; 5 s in
// a run nobody watches (here: its keys from a key script).
TEST_F(LoansTest, AWaitAtALockIsBoundedByTheConsolesClock) {
  std::FILE* const script = FDskr;
  std::FILE* const played = std::fopen("/dev/null", "rb");
  ASSERT_NE(played, nullptr);
  for (const bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "unattended" : "attended");
    FDskr = unattended ? played : nullptr;
    if (!unattended && BLAbezNadzoru()) continue;  // the console closed by an earlier test
    const int bound = unattended ? kBAZczekaBezNadzoru : kBAZczekaSekund;
    const std::time_t start = now();
    int32_t rounds = 0;
    for (bool first = true; BAZczekaCzas(first) && rounds < 100000; first = false) ++rounds;
    const std::time_t waited = now() - start;
    EXPECT_GE(waited, bound);
    EXPECT_LE(waited, bound + 1);
    EXPECT_NEAR(rounds, bound * 50, 60);
  }
  FDskr = script;
  std::fclose(played);
}

}  // namespace

}  // namespace lockwait_test
