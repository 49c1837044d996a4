// GOZ's own key mending on a disk that fills up: the database lies on a
// small disk of its own (a tmpfs, smalldisk.h) whose free space is swept
// from none to enough, and GOZ (run beside it, its log on another disk)
// fills two indexes that lack every key.  Where the disk refuses a write
// the run says that the disk is full and ends with exit code 1; what the
// log counts as written is in the index file, and nothing else of the
// mending is; a run once there is room finishes the repair.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/smalldisk.h"

namespace full_disk_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kFiles[] = {"kat.baz", "kat.ind", "kat.org"};

// Enough keys for trees of two levels in both indexes.
std::string fixtureText() {
  std::string t =
      "index TW tytul 40\n"
      "index AU autor 30\n"
      "field 245\n"
      "sub a index TW\n"
      "field 100\n"
      "sub a index AU\n";
  char line[96];
  for (int i = 0; i < 300; ++i) {
    std::snprintf(line, sizeof line, "doc\n245 $a Tytul%03d\n100 $a Autor%03d\n", 300 - i, i);
    t += line;
  }
  return t;
}

using qeltest::inDir;

using qeltest::latin2;

// The keys of each index in a dump.
std::map<std::string, int32_t> perIndex(const std::vector<qelfix::Key>& keys) {
  std::map<std::string, int32_t> out;
  for (const qelfix::Key& k : keys) ++out[std::get<0>(k)];
  return out;
}

// The indexes the log counts as mended: name, keys added.
std::map<std::string, int32_t> counted(const std::string& log) {
  static const std::regex line(R"(   (\w+) +)" + latin2("usunięto kluczy: ") + R"(0, dopisano: (\d+))");
  std::map<std::string, int32_t> out;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    out[(*it)[1].str()] = std::stoi((*it)[2].str());
  return out;
}

// The two indexes by the names the protocol gives them.
const std::map<std::string, std::string> kSymbolOf = {{"tytul", "TW"}, {"autor", "AU"}};

TEST(GozKeyMending, OnADiskThatFillsUp) {
  Sandbox box;
  box.write("qelv.hlp", "$Hqel1\r\nHELP\r\n");
  box.mkdir("db");
  qeltest::SmallDisk disk(box.path("db"), 2 << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::string db = box.path("db");
  box.mkdir("db/TMP");
  Bytes files[3];
  std::vector<qelfix::Key> keys;
  inDir(db, [&] {
    EXPECT_EQ(qelfix::build("pelna", fixtureText()), "");
    EXPECT_EQ(qelfix::open("pelna", 'r'), 0);
    keys = qelfix::dumpIndexes();
    qelfix::close();
    // The documents and the description with a new index file that
    // defines both indexes and holds no key: the mending takes new blocks.
    EXPECT_TRUE(qelfix::keylessCopy("pelna", "kat"));
    qelfix::close();
    for (const char* f : {"PELNA.BAZ", "PELNA.IND", "PELNA.ORG"}) ::unlink(f);
    for (int i = 0; i < 3; ++i) files[i] = storetest::readFile(kFiles[i]);
    return 0;
  });
  if (HasFatalFailure()) return;
  const std::map<std::string, int32_t> want = perIndex(keys);
  ASSERT_EQ(want.at("TW"), 300);
  ASSERT_EQ(want.at("AU"), 300);

  int refused = 0;
  int partial = 0;  // runs that committed the first index and not the second
  bool done = false;
  for (uint64_t free = 0; !done && free <= (1 << 20); free += 4096) {
    SCOPED_TRACE(std::to_string(free) + " bytes free");
    disk.unfill();
    inDir(db, [&] {
      for (int i = 0; i < 3; ++i) storetest::writeFile(kFiles[i], files[i]);
      ::unlink("kat.in~");
      ::unlink("kat.goz");
      return 0;
    });
    ::unlink(box.path("goz.log").c_str());
    ASSERT_TRUE(disk.leaveFree(free));
    const RunResult r = box.run("GOZ", {"db/kat", "/N", "/P", "/D"});
    const std::string log = box.read("goz.log");
    disk.unfill();
    const std::map<std::string, int32_t> said = counted(log);
    if (r.exit_code == 0) {
      // Room enough: both filled, each counted.
      done = true;
      EXPECT_EQ(said.size(), 2u) << log;
    } else {
      ++refused;
      if (said.size() == 1) ++partial;
      EXPECT_EQ(r.exit_code, 1) << r.screen_text();
      EXPECT_NE(log.find(latin2("Brak miejsca na dysku; zmian tego indeksu nie zapisano")), std::string::npos) << log;
      EXPECT_NE(log.find(latin2("Zwolnij miejsce na dysku i uruchom program GOZ ponownie")), std::string::npos);
    }
    // What the log counts is in the index file, and nothing else of the
    // mending: an index not counted holds no key yet.  A commit refused by
    // the disk whose undo needs room too leaves the index file marked open
    // with its journal, for the next run to put back.
    inDir(db, [&] {
      for (const char* f : {"kat.baz", "kat.org"}) EXPECT_EQ(storetest::checkSound(f), "") << f;
      if (const std::string ind = storetest::checkSound("kat.ind"); !ind.empty()) {
        EXPECT_EQ(ind, "state M");
        EXPECT_NE(r.exit_code, 0);
        EXPECT_TRUE(plat::exists("kat.in~"));
        return 0;
      }
      EXPECT_EQ(qelfix::open("kat", 'r'), 0);
      const std::map<std::string, int32_t> held = perIndex(qelfix::dumpIndexes());
      qelfix::close();
      for (const auto& [name, sym] : kSymbolOf) {
        const auto it = said.find(name);
        const int32_t has = held.count(sym) ? held.at(sym) : 0;
        if (it != said.end()) {
          EXPECT_EQ(it->second, want.at(sym)) << name;
          EXPECT_EQ(has, want.at(sym)) << name;
        } else {
          EXPECT_EQ(has, 0) << name;
        }
      }
      return 0;
    });
    // Once there is room, a run finishes the repair.
    const RunResult again = box.run("GOZ", {"db/kat", "/N", "/P", "/D"});
    EXPECT_EQ(again.exit_code, 0) << again.screen_text();
    inDir(db, [&] {
      for (const char* f : kFiles) EXPECT_EQ(storetest::checkSound(f), "") << f;
      if (storetest::checkSound("kat.ind") != "") return 0;
      EXPECT_EQ(qelfix::open("kat", 'r'), 0);
      EXPECT_EQ(qelfix::dumpIndexes(), keys);
      qelfix::close();
      return 0;
    });
    if (HasFailure()) return;
  }
  EXPECT_TRUE(done);
  // The disk was full at more than one point of the mending, also once the
  // first index was committed.
  EXPECT_GT(refused, 2);
  EXPECT_GT(partial, 0);
}

}  // namespace

}  // namespace full_disk_e2e_test
