// F10 typed during a count, a list marking and a search, and the count
// message on the screen (szuprobe, end to end on the headless console).
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/console.h"
#include "support/harness.h"

namespace probe_e2e_test {

namespace {

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

// Keys: the Esc of the message of the unreadable document, then F10 typed
// ahead, seen by the next check after a hit.
const char* kF10AfterTheMessage = "\\Esc \\<ahead> \\F0 \\</ahead>";

TEST(Interrupt, CountStoppedByF10IsNegatedWithoutMessage) {
  qeltest::Sandbox box;
  // In list mode: a1 is a hit, a2 cannot be read (message 25), and the F10
  // then waiting stops the count at one.
  auto r = box.run("szuprobe", {"count"}, kF10AfterTheMessage);
  ASSERT_EQ(r.exit_code, 0) << r.err << r.screen_text();
  EXPECT_EQ(r.out, "zilu -1\n");
  EXPECT_FALSE(r.screen_contains("0780"));
}

TEST(Interrupt, CountOverTheBaseConfirmedInsideTheSearch) {
  qeltest::Sandbox box;
  // a1 is a hit; a2 cannot be read (message 25) and is passed over; the
  // walk then sees F10 and asks: T ends the search (message 540), and the
  // count found so far is shown (message 780).
  auto r = box.run("szuprobe", {"countbase"}, std::string(kF10AfterTheMessage) + " T \\Esc \\Esc");
  ASSERT_EQ(r.exit_code, 0) << r.err << r.screen_text();
  EXPECT_EQ(r.out, "zilu 1\n");
}

TEST(Interrupt, ListMarkingKeepsWhatItDidNotTest) {
  qeltest::Sandbox box;
  // m1 is dropped, a1 kept, a2 (unreadable) kept and reported, a3 kept and
  // the F10 stops the filtering: m2 and a4 stay untested.  Then the Esc of
  // message 785.
  auto r = box.run("szuprobe", {"mark"}, std::string(kF10AfterTheMessage) + " \\Esc");
  ASSERT_EQ(r.exit_code, 0) << r.err << r.screen_text();
  EXPECT_EQ(r.out, "list 1 2 3 4 5\n");
}

TEST(Interrupt, SearchAsksAndStops) {
  qeltest::Sandbox box;
  // Reading every document from the first: F10 seen after its miss,
  // confirmed with T (message 540 then waits for Esc).
  auto r = box.run("szuprobe", {"read"}, "\\<ahead> \\F0 \\</ahead> T \\Esc");
  ASSERT_EQ(r.exit_code, 0) << r.err << r.screen_text();
  EXPECT_EQ(r.out, "rc -1 eof 1\n");
}

TEST(Interrupt, SearchGoesOnWhenNotConfirmed) {
  qeltest::Sandbox box;
  auto r = box.run("szuprobe", {"read"}, "\\<ahead> \\F0 \\</ahead> N");
  ASSERT_EQ(r.exit_code, 0) << r.err << r.screen_text();
  EXPECT_EQ(r.out, "rc 0 eof 0\n");
}

TEST(Count, ListModeMessageShowsTheCount) {
  qeltest::Sandbox box;
  auto r = box.run("szuprobe", {"countlist"});
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.row(24).rfind("Znaleziono      3 dokumentów", 0), 0u) << r.row(24);
}

// A search by index walks author A's 60 documents once; in an index whose
// tree comes round in the walk's direction it stops with the damage code
// (772 forward, 773 backward) instead of finding the same documents again
// and again (the probe takes at most 240 hits).
TEST(Search, ALoopingIndexStopsTheWalkWithTheDamageCode) {
  {
    qeltest::Sandbox box;
    auto r = box.run("szuprobe", {"walk"});
    ASSERT_EQ(r.exit_code, 0) << r.err << r.screen_text();
    EXPECT_EQ(r.out, "hits 60 rc -1\n");
  }
  for (const auto& [mode, code] : {std::pair<std::string, std::string>{"loop", "(8772)"}, {"loopback", "(8773)"}}) {
    SCOPED_TRACE(mode);
    qeltest::Sandbox box;
    // The fatal stop's message waits for Esc.
    auto r = box.run("szuprobe", {mode});
    EXPECT_EQ(r.exit_code, kKeysUsedUp) << r.out << r.screen_text();
    EXPECT_EQ(r.row(24).rfind("BŁĄD FATALNY; PROGRAM ZOSTANIE ZAKOŃCZONY " + code, 0), 0u) << r.screen_text();
    EXPECT_EQ(r.out, "");
    qeltest::Sandbox again;
    auto end = again.run("szuprobe", {mode}, "\\Esc \\Esc");
    EXPECT_EQ(end.exit_code, 5) << end.out << end.screen_text();
  }
}

}  // namespace

}  // namespace probe_e2e_test
