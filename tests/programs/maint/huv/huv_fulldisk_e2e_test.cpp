// HUV's filling (F7, both indexes, from the first document) of a database
// without keys on a small disk of its own, swept over 0 to 128 KB free.
// At every size either the fill ends with "Koniec wypełniania indeksów",
// every key written, and HUV ends with 0; or the failure is said once
// (0105), no end message follows it, HUV does not end with 0, and the
// index file is left closed (no journal beside it: QEL opens the database)
// holding exactly the keys of the documents up to the one the session log
// names as the last done.  A later run with room, from the document after
// it, fills the rest.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/fullsweep.h"
#include "support/harness.h"

namespace huv_fulldisk_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::TightBox;
using Keys = std::vector<qelfix::Key>;

std::string catalogue() {
  std::string t =
      "index AU autor 40 flags 02\n"
      "index TW tytul 40 flags 02\n"
      "field 100\nsub a index AU\n"
      "field 245\nsub a index TW\n";
  for (int i = 1; i <= 300; ++i)
    t += "doc\n100 $a Autor " + std::to_string(i) + "\n245 $a Tytuł " + std::to_string(i * 7 % 300) + "\n";
  return t;
}

// The keys of a database, all indexes.
Keys keysOf(const Sandbox& box, const std::string& db) {
  return qeltest::inDir(box, [&] {
    Keys k;
    if (qelfix::open(db, 'r') == 0) k = qelfix::dumpIndexes();
    qelfix::close();
    return k;
  });
}

// The catalogue with its keys, and "pus" its copy without keys; the
// catalogue kept or not.
void prepare(const Sandbox& box, bool keepSource = false) {
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", catalogue()); }), "");
  ASSERT_TRUE(qeltest::inDir(box, [] {
    const bool ok = qelfix::keylessCopy("kat", "pus");
    qelfix::close();
    return ok;
  }));
  if (!keepSource)
    for (const char* f : {"kat.baz", "kat.ind", "kat.org"}) std::remove(box.path(qeltest::actual(box, f)).c_str());
}

// The last document done as qel.log names it, 0 when it does not.
int32_t lastDone(const Sandbox& box) {
  const std::string log = box.read("qel.log");
  const std::string label = "Ostatni opracowany dokument: ";
  const size_t at = log.rfind(label);
  return at == std::string::npos ? 0 : std::stoi(log.substr(at + label.size()));
}

// Both indexes filled from the document `from`, errors on the screen.
std::string fill(int32_t from) { return "pus\\ENTE \\F7 T T E " + std::to_string(from) + "\\ENTE"; }
const std::string kLeave = " \\ESC \\F0 \\ENTE";

class HuvFullDisk : public ::testing::TestWithParam<int> {};

TEST_P(HuvFullDisk, TheFillEndsOrIsSaidOnceAndKeepsWhatItCommitted) {
  const int kb = GetParam();
  Keys all;
  {
    Sandbox whole;
    prepare(whole, true);
    all = keysOf(whole, "kat");
    ASSERT_FALSE(all.empty());
  }
  TightBox box;
  if (!box.ok()) GTEST_SKIP() << box.why();
  prepare(box);
  ASSERT_TRUE(box.leave(kb));
  // Up to the first message that waits for Esc.
  const RunResult first = box.run("HUV", {}, fill(1));
  box.unfill();
  if (first.row(24).rfind("Koniec wypełniania indeksów", 0) == 0) {
    EXPECT_EQ(keysOf(box, "pus"), all);
    TightBox again;
    prepare(again);
    ASSERT_TRUE(again.leave(kb));
    const RunResult r = again.run("HUV", {}, fill(1) + kLeave);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    return;
  }
  EXPECT_EQ(first.row(24).rfind("Brak pamięci dyskowej", 0), 0u) << first.screen_text();
  // The index file closed, no journal: the keys of the documents up to
  // the last one done, and no others.
  for (const char* f : {"pus.ind", "pus.baz", "pus.org"}) {
    const std::string bytes = box.read(qeltest::actual(box, f));
    ASSERT_GT(bytes.size(), 28u) << f;
    EXPECT_EQ(bytes[28], 'Z') << f << "\n" << first.screen_text();
  }
  for (const std::string& f : box.files()) EXPECT_NE(f.back(), '~') << "journal left: " << f;
  const int32_t done = lastDone(box);
  Keys upTo;
  for (const qelfix::Key& k : all)
    if (std::get<2>(k) <= done) upTo.push_back(k);
  EXPECT_EQ(keysOf(box, "pus"), upTo) << "last done " << done << "\n" << first.screen_text();
  {
    // Said once: after Esc no other message, and the run does not end
    // with 0.
    TightBox again;
    prepare(again);
    ASSERT_TRUE(again.leave(kb));
    const RunResult passed = again.run("HUV", {}, fill(1) + " \\ESC");
    EXPECT_EQ(passed.row(24).find("naciśnij"), std::string::npos) << passed.screen_text();
    EXPECT_FALSE(passed.screen_contains("Koniec wypełniania")) << passed.screen_text();
    TightBox third;
    prepare(third);
    ASSERT_TRUE(third.leave(kb));
    const RunResult r = third.run("HUV", {}, fill(1) + " \\ESC \\F0 \\ENTE");
    EXPECT_NE(r.exit_code, 0) << r.screen_text();
    EXPECT_NE(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  }
  // A later run with room fills the rest, from the document after the
  // last one done.
  const RunResult later = box.run("HUV", {}, fill(done + 1) + kLeave);
  EXPECT_EQ(later.exit_code, 0) << later.screen_text();
  EXPECT_EQ(keysOf(box, "pus"), all);
}

INSTANTIATE_TEST_SUITE_P(FreeSizes, HuvFullDisk, ::testing::ValuesIn(qeltest::freeSizes()), qeltest::freeSizeName);

}  // namespace

}  // namespace huv_fulldisk_e2e_test
