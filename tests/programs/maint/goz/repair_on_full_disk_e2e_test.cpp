// GOZ's whole repair on a disk that fills up.  The database lies on a small
// disk of its own (a tmpfs, smalldisk.h) whose free space is swept in pages
// from none up to the size at which the repair completes; GOZ runs beside
// it (`GOZ db/kat /N /P /D`, its log on another disk) over one starting
// state at a time: a save stopped before its closes (the document and index
// files open beside their journals, one of them cut), an index file open
// beside its journal after the document's commit, a document file left
// open without a journal (chains checked, blocks freed and copied to the
// salvage file; a torn tail made whole), broken trees to rebuild, an index
// file to empty or to make again and fill, and a loans file open beside
// its journal.  At every size:
//   - GOZ completes (exit 0, every file sound, every document as it stood
//     before the damage, every index the documents' keys), or says that the
//     disk is full ("Zwolnij miejsce na dysku i uruchom program GOZ
//     ponownie") and ends with exit code 1;
//   - a file it does not repair is left marked open for the next run, or
//     as the damage left it; no journal is set aside;
//   - nothing is said to be done that is not: the copies the protocol
//     counts are those in the salvage file, and an index it reports as
//     mended holds the documents' keys;
//   - with the disk emptied again a second run completes the repair, no
//     document lost (but the one the damage tore, whose first block is in
//     the salvage file) and none changed, and a third run changes no byte.
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/loansfile.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/smalldisk.h"
#include "gozhelp.h"
#include "indexpages.h"

namespace repair_on_full_disk_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";
const char* const kFiles[] = {"kat.baz", "kat.ind", "kat.org"};
const char* const kJournals[] = {"kat.ba~", "kat.in~", "kat.or~"};

using gozhelp::longText;

// Trees of two levels in both indexes, documents under a superior, and two
// documents of three blocks (Tom A, Tom B) by their places.
constexpr size_t kTomA = 20;
constexpr size_t kTomB = 41;
constexpr int kDocuments = 60;
std::string fixtureText() {
  std::string t = gozhelp::kDescription;
  char line[96];
  for (int i = 0; i < kDocuments; ++i) {
    if (i == static_cast<int>(kTomA) || i == static_cast<int>(kTomB) - 1) {
      const char c = i == static_cast<int>(kTomA) ? 'A' : 'B';
      t += std::string("doc\n245 $a Tom ") + c + "\n100 $a Autor tomu " + c + "\n500 $a " + longText(1200, c) + "\n";
      if (c == 'B') continue;
    }
    const char* sup = i == 10 || i == 11 ? " sup 1" : "";
    std::snprintf(line, sizeof line, "doc%s\n245 $a Tytul%03d\n100 $a Autor%03d\n", sup, 100 - i, i);
    t += line;
  }
  return t;
}

Bytes rd(const char* f) { return storetest::readFile(f); }
void wr(const char* f, const Bytes& b) { storetest::writeFile(f, b); }

using qeltest::inDir;

// Every file of the database's folder (its journals and the salvage file
// with them) by name, the filler and the folder TMP aside.
std::map<std::string, Bytes> folder(const std::string& dir) {
  std::map<std::string, Bytes> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name == ".filler") continue;
    out[name] = storetest::readFile(e.path().string());
  }
  return out;
}

// The folder made what it was.
void putBack(const std::string& dir, const std::map<std::string, Bytes>& files) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename() != ".filler") std::filesystem::remove(e.path());
  for (const auto& [name, bytes] : files) storetest::writeFile(dir + "/" + name, bytes);
}

// Which files of two folder images differ.
std::string changed(const std::map<std::string, Bytes>& a, const std::map<std::string, Bytes>& b) {
  std::string out;
  for (const auto& [name, bytes] : a) {
    const auto it = b.find(name);
    if (it == b.end()) out += name + " gone; ";
    else if (const std::string d = storetest::diff(bytes, it->second); !d.empty()) out += name + ": " + d + "; ";
  }
  for (const auto& [name, bytes] : b)
    if (a.count(name) == 0) out += name + " new; ";
  return out;
}

// Whether every file of the set is sound (closed): only then may the test
// open the database (an open of a file left open stops at its message).
bool allSound() {
  for (const char* f : kFiles)
    if (storetest::checkSound(f) != "") return false;
  return true;
}

using gozhelp::documents;
std::vector<qelfix::Key> held() { return gozhelp::heldKeys(); }
std::vector<qelfix::Key> given() { return gozhelp::givenKeys(); }
std::vector<qelfix::Key> ofIndex(const std::vector<qelfix::Key>& keys, const std::string& sym) {
  std::vector<qelfix::Key> out;
  for (const qelfix::Key& k : keys)
    if (std::get<0>(k) == sym) out.push_back(k);
  return out;
}

using qeltest::latin2;

// The salvage file's records, and the blocks they are copies of.
int32_t salvageRecords(std::set<int32_t>* blocks = nullptr) {
  const auto records = gozhelp::salvaged();
  if (blocks)
    for (const auto& [block, image] : records) blocks->insert(block);
  return static_cast<int32_t>(records.size());
}

// The copies a protocol says are in the salvage file.
int32_t copiesSaid(const std::string& log) {
  static const std::regex line(latin2("Kopie [^(\r\n]*\\( *(\\d+)\\) s") + latin2("ą w zbiorze"));
  int32_t n = 0;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    n += std::stoi((*it)[1].str());
  return n;
}

// The indexes a protocol reports as agreeing with the documents or mended,
// by symbol.
std::set<std::string> indexesSaid(const std::string& log) {
  static const std::map<std::string, std::string> symbol = {{"hier.0", "00"}, {"tytul", "TW"}, {"autor", "AU"}};
  static const std::regex line("   ([a-z.0-9]+) +(" + latin2("usunięto kluczy: ") + "|" +
                               latin2("indeks błędny, odbudowany") + "|" + latin2("zgodny z dokumentami") + ")");
  std::set<std::string> out;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    if (const auto s = symbol.find((*it)[1].str()); s != symbol.end()) out.insert(s->second);
  return out;
}

// Whether every index the user agreed to empty (T) is said to be emptied
// ("Indeks należy wypełnić") or to be left for a run once the disk has
// room, before the comparison with the documents begins.
bool everyEmptyingAccounted(const std::string& log) {
  const std::string asked = latin2("czy usunąć treść indeksu [T/N, Enter = N]  T");
  for (size_t at = log.find(asked); at != std::string::npos; at = log.find(asked, at + 1)) {
    const size_t end = log.find(latin2("Porównywanie indeksów z dokumentami"), at);
    const std::string after = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (after.find(latin2("Indeks należy wypełnić")) == std::string::npos &&
        after.find(latin2("Zwolnij miejsce na dysku i uruchom program GOZ ponownie")) == std::string::npos)
      return false;
  }
  return true;
}

// ---------------------------------------------------------- the damage

// The database as built.
struct Built {
  std::vector<int32_t> numbers;     // the documents by their place
  std::map<int32_t, Bytes> records;  // every document's record
  // The loans file's dump before and after the operation a damage stopped
  // ("" no loans file).
  std::string loans, loansAfter;
};

// Tom A saved longer (its keys out, the document, its keys in) in one
// write open, with journal (1) or without (0); with stop the child that
// saves it stops before any close.
void saveTomA(const Built& b, int journal, bool stop) {
  ASSERT_EQ(gozhelp::saveStoppedOrClosed(b.numbers[kTomA], 3000, journal, stop), 0);
}

// The save stopped before its closes: the document and index files open
// beside their journals, which put Tom A back as it was.
void saveStopped(Built& b) {
  saveTomA(b, 1, true);
  ASSERT_EQ(storetest::rawHeader(rd("kat.baz")).state, 'M');
  ASSERT_TRUE(plat::exists("kat.ba~"));
  ASSERT_EQ(storetest::rawHeader(rd("kat.ind")).state, 'M');
  ASSERT_TRUE(plat::exists("kat.in~"));
}

// The same with the document file's journal cut inside its last record
// but one (damage to the journal): the replay gives back a part, and the
// chain check frees what it leaves torn (Tom A's blocks, with copies), so
// the repair writes after a replay that succeeded.
void saveStoppedJournalCut(Built& b) {
  saveStopped(b);
  if (::testing::Test::HasFatalFailure()) return;
  Bytes j = rd("kat.ba~");
  const std::vector<size_t> recs = gozhelp::journalRecords(j);
  ASSERT_GE(recs.size(), 2u);
  j.resize(recs[recs.size() - 2] + 3);
  wr("kat.ba~", j);
}

// A save stopped between its commits: the document file closed with Tom A
// saved, the index file as it stood before the save and left open beside
// its journal by a write that added keys to the title index until its
// pages split (blocks appended).  The replay gives the index file of
// before the save; the keys are then mended to the saved Tom A.
void indexCommitStopped(Built& b) {
  const Bytes before = rd("kat.ind");
  saveTomA(b, 0, false);
  if (::testing::Test::HasFatalFailure()) return;
  b.records = documents();
  wr("kat.ind", before);
  const int status = storetest::runChild([&] {
    int32_t h = 0;
    if (OPENX("kat.ind", 'V', &h) != 0) ::_exit(1);
    static const uint8_t noData[4] = {};
    for (int i = 0; i < 90; ++i) {
      uint8_t key[kMaxKey] = {};
      std::snprintf(reinterpret_cast<char*>(key), sizeof key, "ZZZ%03d", i);
      if (ADDKEY(h, "TW", key, 5000 + i, noData) > ST_FEWFREE) ::_exit(2);
    }
    if (btFlushAllHeld() != 0) ::_exit(3);
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(storetest::rawHeader(rd("kat.ind")).state, 'M');
  ASSERT_TRUE(plat::exists("kat.in~"));
  ASSERT_EQ(storetest::rawHeader(rd("kat.baz")).state, 'Z');
}

// The document file left open by a write without a journal that tore Tom
// B: its second block has lost its link to the third (a broken chain, Tom
// B's first two blocks freed with copies), its third is reached by nothing
// (freed with a copy).
void chainTorn(Built& b) {
  Bytes f = rd("kat.baz");
  const storetest::RawHeader h = storetest::rawHeader(f);
  const int32_t first = b.numbers[kTomB];
  const int32_t second = storetest::rawBlock(f, first, h.L).next;
  ASSERT_GT(second, 0);
  ASSERT_NE(storetest::rawBlock(f, second, h.L).next, 0) << "Tom B has three blocks";
  // The link of its second block to the third points past the file's end:
  // nothing the layout fixes gives it back.
  storetest::setLe32(f, 128 + static_cast<size_t>(second - 1) * static_cast<size_t>(h.L + 10) + 4, h.blocks + 1000);
  wr("kat.baz", f);
  storetest::setState("kat.baz", 'M');
}

// The document file left open by a write without a journal that was
// appending blocks: whole blocks of zeros (a tail the system filled), then
// part of a block, ending within a page of the disk, so that making the
// file a whole number of blocks again takes a page more.
void tornTail(Built&) {
  Bytes f = rd("kat.baz");
  const size_t bb = static_cast<size_t>(storetest::rawHeader(f).L) + 10;
  size_t zeros = 0;
  while ((f.size() + (zeros + 1) * bb) / 4096 == (f.size() + zeros * bb) / 4096) ++zeros;
  const size_t torn = 4096 - (f.size() + zeros * bb) % 4096 - 1;
  ASSERT_LT(torn, bb);
  f.resize(f.size() + zeros * bb, 0);
  for (size_t i = 0; i < torn; ++i) f.push_back(static_cast<uint8_t>('a' + i % 26));
  wr("kat.baz", f);
  storetest::setState("kat.baz", 'M');
}

// The last key of an index's first leaf and the first key of its second
// change places (each leaf in order, the tree not); in an index file left
// open by a write without a journal the tree is rebuilt from the documents
// without a question.
void treeBroken(Built&) {
  indexpages::keysAcrossLeaves("kat.ind", "TW");
  storetest::setState("kat.ind", 'M');
}

// The same in a closed index file: the detailed check finds the tree
// broken and, on the answer T, empties it (its pages copied first); the
// comparison then fills it from the documents.
void treeBrokenInAClosedFile(Built&) { indexpages::keysAcrossLeaves("kat.ind", "AU"); }

// A page of the index file made a continuation block of nothing: the
// index file is emptied (its pages copied first), its indexes defined
// again and filled from the documents.
void indexFileDamaged(Built&) { indexpages::pageMadeContinuation("kat.ind"); }

// A loans file of three loans, and a desk lending one more stopped (its
// process killed) at the last of its writes that leaves the loans file open
// beside its journal: the replay puts the loans back as they were.
void lendStopped(Built& b) {
  ASSERT_EQ(loanstest::makeLoansFile("kat", 3), "");
  b.loans = loanstest::dumpJox("kat.jox");
  const Bytes loans = rd("kat.jox");
  Bytes open, journal;
  for (int k = 1; k < 400; ++k) {
    wr("kat.jox", loans);
    plat::remove("kat.jo~");
    plat::remove("TMP/kat.tmp");
    const int rc = loanstest::deskOperation("kat", 'W', k);
    ASSERT_GE(rc, 0);
    if (rc == 0) break;
    if (storetest::rawHeader(rd("kat.jox")).state == 'M' && plat::exists("kat.jo~")) {
      open = rd("kat.jox");
      journal = rd("kat.jo~");
    }
  }
  b.loansAfter = loanstest::dumpJox("kat.jox");
  ASSERT_NE(b.loansAfter, b.loans);
  ASSERT_FALSE(open.empty());
  plat::remove("TMP/kat.tmp");
  wr("kat.jox", open);
  wr("kat.jo~", journal);
}

// The index file cut to its header by a failure of the disk: it is made
// again, its indexes defined from the description and filled from the
// documents.
void indexFileCut(Built&) {
  Bytes f = rd("kat.ind");
  f.resize(128);
  wr("kat.ind", f);
}

struct Start {
  const char* name;
  // In the database's folder; it sets the documents a repair keeps when
  // the damage changed them.
  std::function<void(Built&)> damage;
  // The document (by place) the damage touched: after the repair whole as
  // it was, or gone with its first block in the salvage file; -1 none.
  int touched;
  // The answers to the questions that change an index (each run's).
  const char* keys = "";
};

void PrintTo(const Start& s, std::ostream* os) { *os << s.name; }

const Start kStarts[] = {
    {"SaveStoppedBeforeItsCloses", saveStopped, -1},
    {"SaveStoppedWithItsJournalCut", saveStoppedJournalCut, static_cast<int>(kTomA)},
    {"IndexFileOpenBesideItsJournal", indexCommitStopped, -1},
    {"DocumentFileOpenWithoutJournal", chainTorn, static_cast<int>(kTomB)},
    {"DocumentFileWithATornTail", tornTail, -1},
    {"BrokenTreeOfAWriteLeftOpen", treeBroken, -1},
    {"BrokenTreeEmptiedOnTheAnswerYes", treeBrokenInAClosedFile, -1, "T"},
    {"DamagedIndexFileEmptiedAndFilled", indexFileDamaged, -1},
    {"IndexFileCutToItsHeader", indexFileCut, -1},
    {"LoansFileOpenBesideItsJournal", lendStopped, -1},
};

// ---------------------------------------------------------- the checks

// The repaired database: every file sound and closed, no journal left,
// every document as built (the touched one whole or gone with its blocks
// salvaged), the keys those of the documents.
void expectRepaired(const Built& b, const Start& s) {
  for (const char* f : kFiles) ASSERT_EQ(storetest::checkSound(f), "") << f;
  for (const char* j : kJournals) EXPECT_FALSE(plat::exists(j)) << j;
  std::map<int32_t, Bytes> want = b.records;
  const std::map<int32_t, Bytes> now = documents();
  if (s.touched >= 0) {
    const int32_t n = b.numbers[static_cast<size_t>(s.touched)];
    if (now.count(n) == 0) {
      want.erase(n);
      std::set<int32_t> salvaged;
      salvageRecords(&salvaged);
      EXPECT_EQ(salvaged.count(n), 1u) << "document " << n << " gone without a copy";
    }
  }
  for (const auto& [n, rec] : want) {
    const auto it = now.find(n);
    EXPECT_TRUE(it != now.end() && it->second == rec) << "document " << n << (it == now.end() ? " lost" : " changed");
  }
  for (const auto& [n, rec] : now) EXPECT_EQ(want.count(n), 1u) << "document " << n << " appeared";
  EXPECT_EQ(held(), given());
  if (!b.loans.empty()) {
    EXPECT_FALSE(plat::exists("kat.jo~"));
    const std::string loans = loanstest::dumpJox("kat.jox");
    EXPECT_TRUE(loans == b.loans || loans == b.loansAfter) << loans;
  }
}

class GozOnAFillingDisk : public ::testing::TestWithParam<Start> {};

TEST_P(GozOnAFillingDisk, CompletesOrSaysTheDiskIsFull) {
  const Start& start = GetParam();
  Sandbox box;
  box.write("qelv.hlp", kHelp);
  box.mkdir("db");
  qeltest::SmallDisk disk(box.path("db"), 2 << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::string db = box.path("db");
  box.mkdir("db/TMP");
  Built b;
  std::map<std::string, Bytes> damaged;
  inDir(db, [&] {
    EXPECT_EQ(qelfix::build("kat", fixtureText()), "");
    b.numbers = qelfix::built();
    b.records = documents();
    EXPECT_EQ(held(), given());
    return 0;
  });
  ASSERT_EQ(b.records.size(), static_cast<size_t>(kDocuments + 1));
  inDir(db, [&] {
    start.damage(b);
    return 0;
  });
  if (HasFatalFailure()) return;
  damaged = folder(db);

  int full = 0;
  bool done = false;
  for (uint64_t free = 0; !done && free <= (1 << 20); free += 4096) {
    SCOPED_TRACE(std::to_string(free) + " bytes free");
    disk.unfill();
    putBack(db, damaged);
    ::unlink(box.path("goz.log").c_str());
    ASSERT_TRUE(disk.leaveFree(free));
    const RunResult r = box.run("GOZ", {"db/kat", "/N", "/P", "/D"}, start.keys);
    const std::string log = box.read("goz.log");
    disk.unfill();
    if (r.exit_code == 0) {
      done = true;
    } else {
      ++full;
      EXPECT_EQ(r.exit_code, 1) << r.screen_text();
      EXPECT_NE(log.find(latin2("Zwolnij miejsce na dysku i uruchom program GOZ ponownie")), std::string::npos)
          << log;
    }
    EXPECT_TRUE(everyEmptyingAccounted(log)) << log;
    int32_t copies = 0;
    const std::map<std::string, Bytes> after = folder(db);
    inDir(db, [&] {
      // A file not repaired is left for the next run, marked open, or is
      // as the damage left it.
      for (const char* f : kFiles) {
        const std::string why = storetest::checkSound(f);
        if (why.empty()) continue;
        EXPECT_NE(r.exit_code, 0) << f << ": " << why << "\n" << log;
        if (storetest::rawHeader(rd(f)).state == 'M') continue;
        for (const auto& [name, bytes] : damaged) {
          if (strcasecmp(name.c_str(), f) != 0) continue;
          EXPECT_EQ(storetest::diff(rd(f), bytes), "") << f << " (" << why << ") neither marked open nor as it was";
        }
      }
      // No journal set aside: each is this database's own, and its
      // before-images are replayed or kept in place for the next run.
      for (const auto& [name, bytes] : after) EXPECT_EQ(name.find("~."), std::string::npos) << name;
      // The copies the protocol counts are in the salvage file.
      copies = salvageRecords();
      EXPECT_EQ(copies, copiesSaid(log)) << log;
      if (r.exit_code == 0) {
        expectRepaired(b, start);
      } else if (allSound()) {
        // An index reported as mended holds the documents' keys.
        const std::vector<qelfix::Key> has = held(), want = given();
        for (const std::string& sym : indexesSaid(log)) EXPECT_EQ(ofIndex(has, sym), ofIndex(want, sym)) << sym;
      }
      return 0;
    });

    // With room again a run completes the repair, and the next changes no
    // byte.
    ::unlink(box.path("goz.log").c_str());
    const RunResult again = box.run("GOZ", {"db/kat", "/N", "/P", "/D"}, start.keys);
    EXPECT_EQ(again.exit_code, 0) << again.screen_text();
    inDir(db, [&] {
      EXPECT_EQ(salvageRecords(), copies + copiesSaid(box.read("goz.log")));
      expectRepaired(b, start);
      return 0;
    });
    const std::map<std::string, Bytes> repaired = folder(db);
    const RunResult third = box.run("GOZ", {"db/kat", "/N", "/P", "/D"}, start.keys);
    EXPECT_EQ(third.exit_code, 0) << third.screen_text();
    EXPECT_EQ(changed(repaired, folder(db)), "") << "the third run changed the database";
    if (HasFailure()) return;
  }
  EXPECT_TRUE(done);
  // The disk was full at some point of the repair.
  EXPECT_GT(full, 0);
}

INSTANTIATE_TEST_SUITE_P(Damage, GozOnAFillingDisk, ::testing::ValuesIn(kStarts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace repair_on_full_disk_e2e_test
