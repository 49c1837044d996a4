// QEL stopped from outside: a closed terminal (SIGHUP), SIGTERM, or the end
// of its keys, at the main menu, in the editor with unsaved text, in the
// middle of a save and in a search.  Each time the demo catalogue is left
// closed (every header in state Z, no journal, no lock file), what was
// saved before the stop is there and the unsaved text is not.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "storage/ascii.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace stop_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

constexpr int kKeysEnded = 0;  // no signal: the key file runs out

bool makeDemo(const Sandbox& box) { return qeltest::buildDemo(box, "qeldemo"); }

// Whether the document file holds the text (a document saved with it).
bool stored(const Sandbox& box, const std::string& text) {
  return box.read("KATALOG.BAZ").find(text) != std::string::npos;
}

// The keys rebuilt from the documents equal the index file.
void expectIndexesWhole(const Sandbox& box) {
  auto kept = inDir(box, [&] {
    std::vector<qelfix::Key> k;
    if (qelfix::open("katalog", 'r') == 0) {
      k = qelfix::dumpIndexes();
      qelfix::close();
    }
    return k;
  });
  auto rebuilt = inDir(box, [&] { return qelfix::rebuiltKeys("katalog", "audit"); });
  EXPECT_FALSE(kept.empty());
  EXPECT_EQ(kept, rebuilt);
}

// The change log's letters (column 32 of each line).
std::string changeLetters(const Sandbox& box) {
  std::string out;
  if (!box.exists("katalog.log")) return out;
  const std::string log = box.read("katalog.log");
  for (size_t p = 0; p + 33 <= log.size();) {
    out += log[p + 32];
    const size_t e = log.find('\n', p);
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return out;
}

// The database is closed: each file's header state byte (offset 28) is Z,
// no journal (an extension ending in "~") and no lock file is left, and it
// opens for writing under a journal.
void expectClosed(const Sandbox& box) {
  for (const char* f : {"KATALOG.BAZ", "KATALOG.IND", "KATALOG.ORG"}) {
    const std::string bytes = box.read(f);
    ASSERT_GT(bytes.size(), 28u) << f;
    EXPECT_EQ(bytes[28], 'Z') << f << " is left open";
  }
  for (const std::string& f : box.files()) EXPECT_NE(f.back(), '~') << "journal left: " << f;
  const std::vector<std::string> locks = [&] {
    std::vector<std::string> out;
    for (const std::string& f : box.files())
      if (asciiUpper(f) == "TMP") out.push_back(f);
    return out;
  }();
  ASSERT_EQ(locks.size(), 1u);
  std::string listing;
  for (const auto& e : std::filesystem::directory_iterator(box.path(locks[0])))
    listing += e.path().filename().string() + "\n";
  EXPECT_EQ(listing, "") << "lock files left";
  EXPECT_EQ(inDir(box,
                  [&] {
                    const int rc = qelfix::open("katalog", 'w', 1);
                    if (rc == 0) qelfix::close();
                    return rc;
                  }),
            0);
}

// Typed text: a blank is the key name SPAC.
std::string text(const std::string& s) {
  std::string k;
  for (char c : s) k += c == ' ' ? std::string(" \\SPAC ") : std::string(1, c);
  return k;
}

// The database chosen, one document entered and saved, back in the menu.
const std::string kSavedFirst = "\\ENTE \\F2 " + text("Zapisany") + " \\F8 \\F0";

enum Point { kMenu, kEditing, kSaving, kSearching };

struct StopCase {
  const char* name;
  int signal;  // kKeysEnded, SIGHUP or SIGTERM
  Point point;
};

std::ostream& operator<<(std::ostream& o, const StopCase& c) { return o << c.name; }

class QelStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(QelStop, LeavesTheCatalogueClosedWithWhatWasSaved) {
  const StopCase& c = GetParam();
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  RunOptions o;
  o.timeout_seconds = 90;
  std::string keys;
  switch (c.point) {
    case kMenu: keys = kSavedFirst; break;
    case kEditing: keys = kSavedFirst + " \\F2 " + text("Niezapisany"); break;
    // The save is the only document written in the run: the signal comes
    // with its first block written to the document file (past the 128-byte
    // header, which the editor marks at its start), the rest of the save
    // goes on.
    case kSaving: keys = "\\ENTE \\F2 " + text("Zapisany") + " \\F8"; break;
    case kSearching: keys = kSavedFirst + " \\F6 I \\STD " + text("Przedwiośnie") + " \\ENTE"; break;
  }
  if (c.signal != kKeysEnded) {
    if (c.point == kSaving) {
      o.write_signal = "KATALOG.BAZ:" + std::to_string(c.signal) + ":128";
      // Keys that would go on working if the stop were not taken.
      keys += " \\F0 \\F2 " + text("Niezapisany") + " \\F8 \\F0 \\F0 \\F0";
    } else {
      o.signal_at_pause = c.signal;
      keys += " \\<pause> \\F0 \\F0 \\F0 \\F0";
    }
  }
  RunResult r = box.run("QEL", {"bazospis"}, keys, o);
  ASSERT_FALSE(r.timed_out) << c.name;
  EXPECT_EQ(r.signal, 0) << c.name;
  EXPECT_EQ(r.exit_code, c.signal == kKeysEnded ? plat::kExitKeysExhausted : 128 + c.signal)
      << c.name << "\n" << r.screen_text();
  if (c.signal != kKeysEnded && c.point != kSaving) {
    EXPECT_TRUE(r.signal_sent) << c.name;
  }
  // The screen is the one of the point reached.
  if (c.point == kEditing || c.point == kSaving) {
    EXPECT_TRUE(r.screen_contains("WPROWADZANIE")) << r.screen_text();
  }
  expectClosed(box);
  // The end work of F10 is done too: the input history is saved.
  EXPECT_EQ(box.read("qel.ini").size(), 7200u) << c.name;
  // The one document saved is there with its keys; the unsaved text is not.
  EXPECT_TRUE(stored(box, "Zapisany")) << c.name;
  EXPECT_FALSE(stored(box, "Niezapisany")) << c.name;
  EXPECT_EQ(changeLetters(box), "W") << c.name;
  expectIndexesWhole(box);
}

INSTANTIATE_TEST_SUITE_P(
    SignalsAndPoints, QelStop,
    ::testing::Values(StopCase{"KeysEndInTheMenu", kKeysEnded, kMenu},
                      StopCase{"KeysEndInTheEditor", kKeysEnded, kEditing},
                      StopCase{"KeysEndAfterASave", kKeysEnded, kSaving},
                      StopCase{"KeysEndInASearch", kKeysEnded, kSearching},
                      StopCase{"HangUpInTheMenu", SIGHUP, kMenu},
                      StopCase{"HangUpInTheEditor", SIGHUP, kEditing},
                      StopCase{"HangUpDuringASave", SIGHUP, kSaving},
                      StopCase{"HangUpInASearch", SIGHUP, kSearching},
                      StopCase{"TermInTheMenu", SIGTERM, kMenu},
                      StopCase{"TermInTheEditor", SIGTERM, kEditing},
                      StopCase{"TermDuringASave", SIGTERM, kSaving},
                      StopCase{"TermInASearch", SIGTERM, kSearching}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace stop_e2e_test
