// Index filling: a database whose documents were written without keys,
// filled by DOPindw, holds exactly the keys that key upkeep writes; a fill
// killed at a random write and repaired holds only keys of the reference,
// and completing it gives the reference; a document that cannot be read is
// reported; the key queue takes each key once and flushes when full.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "console/DOS-EKR.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "retfix.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "tests/support/fixture.h"

namespace fill_test {

namespace {

using qelfix::Key;

const char* const kFillStructure =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60 flags 44\n"
    "index HA hasla 30 flags 08\n"
    "index RK rok 8 flags 01\n"
    "index SY sygn 20\n"
    "field 100\nsub a index AU\n"
    "field 245 index TY\nsub a key 0/1\nsub b key 0/2\nsub c key 1/1\n"
    "field 650\nsub x index HA\n"
    "field 260\nsub c index RK\n"
    "field 900\nsub a index SY\n";
constexpr int kFillIndexes = 5;

// n documents of varied texts, every tenth a subordinate of the one ten
// before it.
std::string documents(int n) {
  std::string t = kFillStructure;
  for (int i = 1; i <= n; ++i) {
    t += i > 10 && i % 10 == 0 ? "doc sup " + std::to_string(i - 10) + "\n" : "doc\n";
    t += "100 $a Autor" + std::to_string(i % 37) + ", Jan-Maria\n";
    if (i % 7 == 0) t += "100 $a Autor" + std::to_string(i % 37) + ", Jan-Maria\n";
    t += "245 $a Tytuł " + std::to_string(i % 53) + " $b ciąg " + std::to_string(i % 5) + " $c część " +
         std::to_string(i % 3) + "\n";
    t += "650 $x słowo" + std::to_string(i % 11) + " drugie" + std::to_string(i % 13) + " słowo" +
         std::to_string(i % 11) + "\n";
    t += "260 $c " + std::to_string(1900 + i % 120) + "\n";
    if (i % 4 != 0) t += "900 $a S-" + std::to_string(i) + "\n";
  }
  return t;
}

std::vector<Key> dumpOf(const std::string& name) {
  if (qelfix::open(name, 'r') != 0) return {};
  std::vector<Key> keys = qelfix::dumpIndexes(0);
  qelfix::close();
  return keys;
}

// Runs the fill command over every index from document 1 (report: 'E'
// screen, 'R' log) on the database left open by keylessCopy, whose paths
// the name buffer holds.
int fillAll(char report) {
  qelfix::close();
  rettest::keys(std::string(kFillIndexes, 'T') + report + " 1 \\ENTE");
  return DOPindw(0);
}

std::string readFile(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

struct Built {
  std::vector<Key> upkeep;
  std::vector<Key> rebuilt;
};

// The database `name` of n documents with its keys written by key upkeep,
// and the keys rebuilt from its documents.
const Built& reference(const std::string& name, int n) {
  static std::map<std::string, Built> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  rettest::closeAll();
  EXPECT_EQ(qelfix::build(name, documents(n)), "");
  Built b;
  b.upkeep = dumpOf(name);
  b.rebuilt = qelfix::rebuiltKeys(name, name + "r");
  return cache[name] = b;
}

TEST(IndexFill, FilledIndexEqualsKeyUpkeepKeyForKey) {
  rettest::closeAll();
  const Built& ref = reference("fl", 300);
  ASSERT_FALSE(ref.upkeep.empty());
  ASSERT_EQ(ref.upkeep, ref.rebuilt);
  ASSERT_TRUE(qelfix::keylessCopy("fl", "flk"));
  EXPECT_TRUE(qelfix::dumpIndexes(0).empty());
  ASSERT_EQ(fillAll('E'), 0);
  EXPECT_EQ(dumpOf("flk"), ref.upkeep);
  // Repeated over the same range, the fill changes nothing.
  ASSERT_TRUE(qelfix::open("flk", 'w') == 0);
  ASSERT_EQ(fillAll('E'), 0);
  EXPECT_EQ(dumpOf("flk"), ref.upkeep);
}

TEST(IndexFill, LongRunRestartsItsJournalAndLogsIt) {
  rettest::closeAll();
  const Built& ref = reference("fb", 2000);
  ASSERT_TRUE(qelfix::keylessCopy("fb", "fbk"));
  std::remove("qel.log");
  ASSERT_EQ(fillAll('R'), 0);
  EXPECT_EQ(dumpOf("fbk"), ref.upkeep);
  const std::string log = readFile("qel.log");
  EXPECT_GE(occurrences(log, "Start kroniki - dokument: "), 2u) << log;
  EXPECT_NE(log.find("Ostatni opracowany dokument: "), std::string::npos);
  // No journal is left behind.
  EXPECT_FALSE(std::ifstream("FBK.IN~").good());
}

TEST(IndexFill, UnreadableDocumentIsReportedNotSkippedSilently) {
  rettest::closeAll();
  reference("fu", 30);
  ASSERT_TRUE(qelfix::keylessCopy("fu", "fuk"));
  const int32_t damaged = qelfix::built()[4];
  // A record that is no document: its directory cannot be unpacked.
  static const uint8_t junk[3] = {'a', 'b', 'c'};
  ASSERT_EQ(PUTREC(id[0][0], damaged, junk, 3), 0);
  std::remove("qel.log");
  ASSERT_EQ(fillAll('R'), 0);
  const std::string log = readFile("qel.log");
  EXPECT_NE(log.find("dokument: " + std::to_string(damaged)), std::string::npos) << log;
  // The others are filled.
  bool any = false;
  for (const Key& k : dumpOf("fuk")) {
    EXPECT_NE(std::get<2>(k), damaged);
    any = true;
  }
  EXPECT_TRUE(any);
}

TEST(IndexFill, QueueTakesEachKeyOnceAndFlushesWhenFull) {
  rettest::closeAll();
  reference("fq", 3);
  ASSERT_EQ(qelfix::open("fq", 'w'), 0);
  // A document with 130 distinct words, each twice, in the word index.
  std::string words;
  for (int i = 0; i < 130; ++i) words += "w" + std::to_string(1000 + i) + " w" + std::to_string(1000 + i) + " ";
  qelfix::Document d;
  ASSERT_TRUE(qelfix::parseDocument("650 $x " + words + "\n", d));
  ASSERT_TRUE(qelfix::load(d));
  for (int e = 0; e < OPIstr.count; ++e) OPIstr.el[e].flags |= kElemFillMark;
  nrdok = 999999;
  ASSERT_EQ(XKLbaz(0), 0);
  int added = 0;
  for (const Key& k : qelfix::dumpIndexes(0))
    if (std::get<2>(k) == 999999) ++added;
  EXPECT_EQ(added, 130);
  // Kept when full: the keys beyond the 120th are dropped.
  XKLUCZ.count = 0;
  for (int k = 1; k < OPIind.count; ++k)
    if (OPIind.e[k].flags & kIdxPerWord) Xnrind = k;
  std::string text = words;
  text += '\xFD';
  ASSERT_EQ(XKLba2(reinterpret_cast<const uint8_t*>(text.data()), 1, 0), 0);
  EXPECT_EQ(XKLUCZ.count, 120);
  XKLUCZ.count = 0;
  qelfix::close();
}

// The choice's steps that need no answer: the elements of one index
// marked and counted (none for an index nothing feeds), and the walk of an
// all-indexes run, each step leaving only its index's elements marked and
// errors to the log, ending with -1 and starting over after it.
TEST(IndexFill, TheChoiceMarksOneIndexAtATime) {
  rettest::closeAll();
  reference("fch", 3);
  ASSERT_EQ(qelfix::open("fch", 'w'), 0);
  auto marked = [] {
    std::string m;
    for (int e = 0; e < OPIstr.count; ++e)
      if (OPIstr.el[e].flags & kElemFillMark) m += std::to_string(OPIstr.el[e].index);
    return m;
  };
  auto clear = [] {
    for (int e = 0; e < OPIstr.count; ++e) OPIstr.el[e].flags &= ~kElemFillMark;
  };
  struct Case {
    int index, count;
  } cases[] = {{1, 1}, {3, 1}, {4, 1}, {5, 1}, {kFillIndexes + 1, 0}, {40, 0}};
  for (const Case& c : cases) {
    clear();
    EXPECT_EQ(DOPindw3(c.index), c.count) << c.index;
    EXPECT_EQ(marked(), std::string(static_cast<size_t>(c.count), static_cast<char>('0' + c.index))) << c.index;
  }
  // Marks add up: the earlier index's elements stay marked.
  clear();
  DOPindw3(1);
  DOPindw3(3);
  EXPECT_EQ(marked(), "13");
  // Run the walk to its end whatever it started from, then once through.
  int guard = 0;
  while (DOPindw7() == 0 && ++guard < 20) {
  }
  std::string walk;
  BLwe = 1;
  for (guard = 0; DOPindw7() == 0 && guard < 20; ++guard) {
    const std::string m = marked();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.find_first_not_of(m[0]), std::string::npos) << m;
    walk += m[0];
    EXPECT_EQ(BLwe, 2);
  }
  EXPECT_EQ(walk, "12345");
  qelfix::close();
}

// ---------------------------------------------------- a fill killed midway

int g_writes = 0;
int g_killAt = 0;

int countWrites(plat::FileOp op, int, uint32_t, uint32_t*) {
  if (op == plat::FileOp::Write && ++g_writes == g_killAt) ::kill(::getpid(), SIGKILL);
  return 0;
}

// Runs the fill of "fck" in a child process, killed at write killAt (0:
// never); the number of writes it made when it ended by itself.
int childFill(int killAt) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    g_writes = 0;
    g_killAt = killAt;
    plat::set_fault_injector(countWrites);
    if (qelfix::open("fck", 'w') != 0) ::_exit(3);
    fillAll('E');
    plat::set_fault_injector(nullptr);
    std::ofstream("writes.txt") << g_writes;
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (killAt > 0) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    return 0;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return std::stoi(readFile("writes.txt"));
}

TEST(IndexFill, KilledAtRandomWritesRepairsAndCompletesToTheReference) {
  rettest::closeAll();
  const Built& ref = reference("fc", 1200);
  ASSERT_TRUE(qelfix::keylessCopy("fc", "fck"));
  qelfix::close();
  const std::string pristine = readFile("FCK.IND");
  const int total = childFill(0);
  ASSERT_GT(total, 100);
  EXPECT_EQ(dumpOf("fck"), ref.upkeep);
  std::mt19937 random(20240305);
  for (int round = 0; round < 3; ++round) {
    const int killAt = 1 + static_cast<int>(random() % static_cast<uint32_t>(total));
    SCOPED_TRACE("killed at write " + std::to_string(killAt) + " of " + std::to_string(total));
    std::ofstream("FCK.IND", std::ios::binary) << pristine;
    childFill(killAt);
    // The repair rolls the index file back to its last restart.
    const int rs = btREST("FCK.IND", 0, nullptr);
    ASSERT_TRUE(rs == RS_OK || rs == RS_MENDED) << rs;
    ASSERT_EQ(qelfix::open("fck", 'r'), 0);
    for (int i = 1; i < OPIind.count; ++i) {
      int32_t keys = 0, pages = 0, count = 0;
      ASSERT_EQ(INFORi2(0, id[0][1], OPIind.e[i].symbol, &keys, &pages, 0, 0, 0), 0) << i;
      ASSERT_EQ(INFORB(id[0][1], OPIind.e[i].symbol, &count), 'D');
      EXPECT_EQ(keys, count);
    }
    const std::vector<Key> partial = qelfix::dumpIndexes(0);
    qelfix::close();
    EXPECT_TRUE(std::includes(ref.upkeep.begin(), ref.upkeep.end(), partial.begin(), partial.end()));
    // Started again over the same range, the fill completes the index.
    ASSERT_EQ(qelfix::open("fck", 'w'), 0);
    ASSERT_EQ(fillAll('E'), 0);
    EXPECT_EQ(dumpOf("fck"), ref.upkeep);
  }
}

}  // namespace

namespace {

std::vector<Key> hierarchyKeys(const std::vector<Key>& all) {
  std::vector<Key> out;
  for (const Key& k : all)
    if (std::get<0>(k) == "00") out.push_back(k);
  return out;
}

TEST(IndexFill, MissingHierarchyIndexIsBuiltAndAPresentOneLeftAlone) {
  rettest::closeAll();
  const Built& ref = reference("fh", 60);
  ASSERT_FALSE(hierarchyKeys(ref.upkeep).empty());
  ASSERT_EQ(qelfix::open("fh", 'w'), 0);
  ASSERT_EQ(DELETX(id[0][1], "00", 1), 0);
  qelfix::close();
  ASSERT_EQ(CZYhie(), 0);
  EXPECT_EQ(hierarchyKeys(dumpOf("fh")), hierarchyKeys(ref.upkeep));
  // Present: nothing is written.
  const std::string before = readFile("FH.IND");
  ASSERT_EQ(qelfix::open("fh", 'r'), 0);
  qelfix::close();
  ASSERT_EQ(CZYhie(), 0);
  EXPECT_EQ(readFile("FH.IND"), before);
}

}  // namespace

}  // namespace fill_test
