// A new document saved with its keys as one commit (OTWbazGroup, access c,
// both files under V journals): a stop at any step of the save leaves,
// after the repair, the database without the document and its keys, with
// the document and all its keys, or (a stop between the two files' closing
// headers, as when each file closes on its own) with the document and
// without its keys; never keys without their document.  Two kinds of stop:
// the program killed at a write or a sync (what it wrote stays), and the
// machine stopped there (every write not yet synced is lost, or, of any
// file, written back).  A document changed, and one deleted, go through the
// same sweeps: the old or the new document, with its keys or without the
// ones that changed, never with keys of the other version or keys without
// the document.
#include <linux/limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "docstest.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "tests/support/fixture.h"

namespace docs_savegroup_test {

using docstest::DocsTest;
using storetest::Bytes;

namespace {

std::string docText(int n) {
  return "100 $a Autor " + std::to_string(n) + " |Drugi " + std::to_string(n % 3) + "\n245 $a Tytuł " +
         std::to_string(n) + " $b " + std::string(static_cast<size_t>(20 + 7 * (n % 5)), 'x') + "\n";
}

const char* const kFiles[] = {"KAT.BAZ", "KAT.IND", "KAT.BA~", "KAT.IN~"};

// What the sweep interrupts: a new document saved with its keys (one
// commit); an existing document changed (its old keys deleted in a commit
// of their own, then the document and its new keys as one commit); an
// existing document deleted with its keys (one commit, the keys first).
enum class Change { kNew, kModify, kDelete };
Change g_change = Change::kNew;
int32_t kChanged = 0;  // the document modified or deleted: the third one

void saveNew() {
  qelfix::Document d;
  qelfix::parseDocument(docText(20), d);
  qelfix::load(d);
  if (g_change == Change::kNew) {
    SaveGroup group;
    if (PISZbaz(0, 0) != 0 || KLbaz(1, -1, -1) != 0 || group.end() != 0) ::_exit(3);
    return;
  }
  if (CZYTbaz(0, kChanged) != 0) ::_exit(3);
  nrdok = kChanged;
  if (g_change == Change::kDelete) {
    SaveGroup group(SaveGroup::kDeletion);
    if (KLbaz(0, -1, -1) != 0 || USUZbaz(0, kChanged) != 0 || group.end() != 0) ::_exit(3);
    return;
  }
  if (KLbaz(0, -1, -1) != 0) ::_exit(3);
  qelfix::load(d);
  nrdok = kChanged;
  SaveGroup group;
  if (PISZbaz(0, kChanged) != 0 || KLbaz(1, -1, -1) != 0 || group.end() != 0) ::_exit(3);
}

// ------------------------------------------------ the steps of one save

// Every write and sync of the save in order; at each sync, the content of
// the synced file as the sync puts it on the disk.
struct Step {
  int op;  // plat::FileOp
  std::string file;  // one of kFiles, "" another
  Bytes synced;      // for a sync
};
// The content of each of kFiles as the steps before one left it (absent:
// the file was not there).
struct Files {
  std::optional<Bytes> of[4];
};
std::vector<Files> g_now;  // before each step, then after the last
bool g_watchAll = false;   // the recorder also keeps g_now

Files currentFiles() {
  Files f;
  for (int i = 0; i < 4; ++i)
    if (storetest::fileExists(kFiles[i])) f.of[i] = storetest::readFile(kFiles[i]);
  return f;
}
std::vector<Step> g_steps;
int g_killAt = 0;  // kill at this step (1-based), 0 never

std::string fileOf(int handle) {
  const std::string base = storetest::handleName(handle);
  for (const char* f : kFiles)
    if (base == f) return base;
  return "";
}

int recorder(plat::FileOp op, int handle, uint32_t, uint32_t*) {
  if (op != plat::FileOp::Write && op != plat::FileOp::Sync) return 0;
  Step s{static_cast<int>(op), fileOf(handle), {}};
  if (static_cast<int>(g_steps.size()) + 1 == g_killAt) ::kill(::getpid(), SIGKILL);
  if (op == plat::FileOp::Sync && !s.file.empty()) s.synced = storetest::readFile(s.file);
  if (g_watchAll) g_now.push_back(currentFiles());
  g_steps.push_back(std::move(s));
  return 0;
}

// Runs the save in a child that records its steps; the files it synced
// come back through snapshot files.
// With now, every file's content before each step and after the last comes
// back too.
std::vector<Step> recordSave(std::vector<Files>* now = nullptr) {
  const bool all = now != nullptr;
  int status = storetest::runChild([all] {
    if (qelfix::open("kat", 'c', 1) != 0) ::_exit(2);
    g_steps.clear();
    g_now.clear();
    g_watchAll = all;
    plat::set_fault_injector(recorder);
    saveNew();
    plat::set_fault_injector(nullptr);
    if (all) g_now.push_back(currentFiles());
    qelfix::close();
    std::string list;
    for (size_t i = 0; i < g_steps.size(); ++i) {
      list += std::to_string(g_steps[i].op) + " " + (g_steps[i].file.empty() ? "-" : g_steps[i].file) + "\n";
      if (g_steps[i].op == static_cast<int>(plat::FileOp::Sync) && !g_steps[i].file.empty())
        storetest::writeFile("snap." + std::to_string(i), g_steps[i].synced);
    }
    for (size_t i = 0; i < g_now.size(); ++i)
      for (int f = 0; f < 4; ++f)
        if (g_now[i].of[f]) storetest::writeFile("now." + std::to_string(i) + "." + std::to_string(f), *g_now[i].of[f]);
    storetest::writeFile("steps.txt", Bytes(list.begin(), list.end()));
    ::_exit(0);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<Step> steps;
  for (const std::string& line : docstest::lines("steps.txt")) {
    Step s;
    s.op = std::stoi(line.substr(0, line.find(' ')));
    s.file = line.substr(line.find(' ') + 1);
    if (s.file == "-") s.file.clear();
    if (s.op == static_cast<int>(plat::FileOp::Sync) && !s.file.empty())
      s.synced = storetest::readFile("snap." + std::to_string(steps.size()));
    steps.push_back(std::move(s));
  }
  if (now != nullptr) {
    now->assign(steps.size() + 1, Files{});
    for (size_t i = 0; i <= steps.size(); ++i)
      for (int f = 0; f < 4; ++f) {
        const std::string name = "now." + std::to_string(i) + "." + std::to_string(f);
        if (storetest::fileExists(name)) (*now)[i].of[f] = storetest::readFile(name);
      }
  }
  return steps;
}

class SaveGroupCrash : public DocsTest {
 protected:
  void SetUp() override {
    DocsTest::SetUp();
    std::string text = docstest::kAuthorTitleBase;
    for (int n = 1; n <= 8; ++n) text += "doc\n" + docText(n);
    ASSERT_EQ(qelfix::build("kat", text, 246), "");
    newDoc_ = storetest::rawHeader(storetest::readFile("KAT.BAZ")).blocks + 1;
    for (const char* f : {"KAT.BAZ", "KAT.IND"}) atStart_[f] = storetest::readFile(f);
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    keysBefore_ = qelfix::dumpIndexes();
    for (int32_t n = 1, found = 0; n < newDoc_ && found < 3; ++n)
      if (CZYTbaz(0, n) == 0 && ++found == 3) kChanged = n;
    qelfix::close();
  }

  void restart() {
    for (const auto& [f, b] : atStart_) storetest::writeFile(f, b);
    ::unlink("KAT.BA~");
    ::unlink("KAT.IN~");
  }

  // After the repair: the old database, the new document with all its keys,
  // or the new document without its keys.  kind: "old", "new", "no keys".
  // For a change of an existing document: "old" (with its keys), "old, no
  // keys", "new, no keys", "new"; for a deletion: "old", "no keys",
  // "deleted".
  std::string verdict() {
    if (btREST("KAT.BAZ", 0, nullptr) % 4 != 0 || btREST("KAT.IND", 0, nullptr) % 4 != 0) return "repair failed";
    if (storetest::checkSound("KAT.BAZ") != "" || storetest::checkSound("KAT.IND") != "") return "unsound";
    if (qelfix::open("kat", 'r') != 0) return "cannot open";
    const int32_t doc = g_change == Change::kNew ? newDoc_ : kChanged;
    const bool present = CZYTbaz(0, doc) == 0;
    std::vector<qelfix::Key> keys = qelfix::dumpIndexes();
    qelfix::close();
    std::vector<qelfix::Key> others, own;
    for (const qelfix::Key& k : keys) (std::get<2>(k) == doc ? own : others).push_back(k);
    std::vector<qelfix::Key> othersBefore, ownBefore;
    for (const qelfix::Key& k : keysBefore_) (std::get<2>(k) == doc ? ownBefore : othersBefore).push_back(k);
    if (others != othersBefore) return "other keys changed";
    if (!present) {
      if (!own.empty()) return "keys without the document";
      return g_change == Change::kNew ? "old" : g_change == Change::kDelete ? "deleted" : "document lost";
    }
    // The keys the document as it stands gives.
    std::vector<qelfix::Key> rebuilt;
    for (const qelfix::Key& k : qelfix::rebuiltKeys("kat", "odbud"))
      if (std::get<2>(k) == doc) rebuilt.push_back(k);
    if (g_change == Change::kNew) {
      if (own.empty()) return "no keys";
      return own == rebuilt ? "new" : "some keys";
    }
    const std::string version = rebuilt == ownBefore ? "old" : "new";
    if (g_change == Change::kDelete && version != "old") return "changed instead of deleted";
    if (own.empty()) return g_change == Change::kDelete ? "no keys" : version + ", no keys";
    return own == rebuilt ? version : version + " with keys of the other version";
  }

  // Checks the verdict after one stop and counts it; false once the test
  // has failed.
  bool tally(std::map<std::string, int>& seen) {
    const std::string v = verdict();
    static const std::set<std::string> sound[] = {{"old", "new", "no keys"},
                                                  {"old", "old, no keys", "new, no keys", "new"},
                                                  {"old", "no keys", "deleted"}};
    EXPECT_EQ(sound[static_cast<int>(g_change)].count(v), 1u) << v;
    ++seen[v];
    return !HasFailure();
  }

  // The verdict of the change done whole.
  static std::string lastVerdict() { return g_change == Change::kDelete ? "deleted" : "new"; }
  void killedAtEveryStep();
  void machineStoppedAtEveryStep();
  void machineStoppedWithWriteBacks();

  int32_t newDoc_ = 0;
  std::map<std::string, Bytes> atStart_;
  std::vector<qelfix::Key> keysBefore_;
};

TEST_F(SaveGroupCrash, ThePlanOfTheSave) {
  const std::vector<Step> steps = recordSave();
  // The document file's closing header is on the disk before the index
  // file's is written: its last sync comes before the index file's last
  // write.
  int lastBazSync = -1, lastIndWrite = -1, syncs = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const bool sync = steps[i].op == static_cast<int>(plat::FileOp::Sync);
    syncs += sync;
    if (sync && steps[i].file == "KAT.BAZ") lastBazSync = static_cast<int>(i);
    if (!sync && steps[i].file == "KAT.IND") lastIndWrite = static_cast<int>(i);
  }
  ASSERT_GE(lastBazSync, 0);
  EXPECT_LT(lastBazSync, lastIndWrite);
  // Two journals and two files, each synced at most four times.
  EXPECT_LE(syncs, 8);
  EXPECT_EQ(verdict(), "new");
}

// What the save's commit syncs: the two journals, the document file where
// it grew (a new document is added past its end), and the two closing
// headers, one after the other.  The states M, and the index file rewritten
// in place (its pages had room), need no sync of their own where the file
// system writes a rewrite where it lies: the flush of another sync of the
// round takes them.  Elsewhere each of the four files is synced in each
// round it is written in.  A deletion rewrites both files in place: the
// last of them is synced.
TEST_F(SaveGroupCrash, TheSyncsOfTheSave) {
  for (const Change change : {Change::kNew, Change::kDelete}) {
    SCOPED_TRACE(change == Change::kNew ? "a new document" : "a document deleted");
    restart();
    g_change = change;
    int status = storetest::runChild([] {
      if (qelfix::open("kat", 'c', 1) != 0) ::_exit(2);
      const int h = plat::open("KAT.BAZ", O_RDONLY);
      const bool inPlace = h >= 0 && plat::rewrites_stay_in_place(h);
      if (h >= 0) plat::close_settled(h);
      const plat::SyncCounts before = plat::sync_counts();
      saveNew();
      const plat::SyncCounts after = plat::sync_counts();
      qelfix::close();
      const std::string counts = std::to_string(after.synced - before.synced) + " " +
                                 std::to_string(after.covered - before.covered) + " " + (inPlace ? "1" : "0");
      storetest::writeFile("counts.txt", Bytes(counts.begin(), counts.end()));
      ::_exit(0);
    });
    g_change = Change::kNew;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::string> counts = docstest::lines("counts.txt");
    ASSERT_EQ(counts.size(), 1u);
    int synced = 0, covered = 0, inPlace = 0;
    ASSERT_EQ(std::sscanf(counts[0].c_str(), "%d %d %d", &synced, &covered, &inPlace), 3);
    if (inPlace) {
      EXPECT_EQ(synced, 5);
      EXPECT_EQ(covered, 3);
    } else {
      EXPECT_EQ(synced, 8);
      EXPECT_EQ(covered, 0);
    }
  }
}

TEST_F(SaveGroupCrash, KilledAtEveryWriteAndSync) { killedAtEveryStep(); }

void SaveGroupCrash::killedAtEveryStep() {
  const std::vector<Step> steps = recordSave();
  ASSERT_GT(steps.size(), 10u);
  std::map<std::string, int> seen;
  for (size_t k = 1; k <= steps.size(); ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k) + " of " + std::to_string(steps.size()));
    restart();
    int status = storetest::runChild([k] {
      if (qelfix::open("kat", 'c', 1) != 0) ::_exit(2);
      g_steps.clear();
      g_killAt = static_cast<int>(k);
      plat::set_fault_injector(recorder);
      saveNew();
      ::_exit(4);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    if (!tally(seen)) break;
  }
  EXPECT_GT(seen["old"], 0);
  EXPECT_GT(seen[lastVerdict()], 0);
}

TEST_F(SaveGroupCrash, MachineStoppedAtEveryStepLosingWhatWasNotSynced) { machineStoppedAtEveryStep(); }

void SaveGroupCrash::machineStoppedAtEveryStep() {
  const std::vector<Step> steps = recordSave();
  std::map<std::string, int> seen;
  for (size_t k = 0; k <= steps.size(); ++k) {
    SCOPED_TRACE("stopped before step " + std::to_string(k + 1) + " of " + std::to_string(steps.size()));
    // Each file as its last sync before the stop left it; a journal never
    // synced is not there.
    restart();
    for (const char* f : kFiles) {
      const Step* last = nullptr;
      for (size_t i = 0; i < k; ++i)
        if (steps[i].op == static_cast<int>(plat::FileOp::Sync) && steps[i].file == f) last = &steps[i];
      if (last != nullptr) storetest::writeFile(f, last->synced);
    }
    if (!tally(seen)) break;
  }
  EXPECT_GT(seen["old"], 0);
  EXPECT_GT(seen[lastVerdict()], 0);
}

// The machine stops at any step, and the system has written back, of each
// file, either nothing since the file's last sync or every write made so
// far (a state M written at the open may reach the disk before the journal
// that covers it is synced).  Every mix of the four files.
TEST_F(SaveGroupCrash, MachineStoppedWithUnsyncedWritesWrittenBackOrNot) { machineStoppedWithWriteBacks(); }

void SaveGroupCrash::machineStoppedWithWriteBacks() {
  std::vector<Files> now;
  const std::vector<Step> steps = recordSave(&now);
  ASSERT_EQ(now.size(), steps.size() + 1);
  std::map<std::string, int> seen;
  std::set<std::vector<std::optional<Bytes>>> tried;
  for (size_t k = 0; k <= steps.size(); ++k) {
    for (int mix = 0; mix < 16; ++mix) {
      std::vector<std::optional<Bytes>> disk(4);
      for (int f = 0; f < 4; ++f) {
        if (mix & (1 << f)) {
          disk[f] = now[k].of[f];
          continue;
        }
        const Step* last = nullptr;
        for (size_t i = 0; i < k; ++i)
          if (steps[i].op == static_cast<int>(plat::FileOp::Sync) && steps[i].file == kFiles[f]) last = &steps[i];
        if (last != nullptr) disk[f] = last->synced;
        else if (atStart_.count(kFiles[f]) != 0) disk[f] = atStart_[kFiles[f]];
      }
      if (!tried.insert(disk).second) continue;
      SCOPED_TRACE("stopped before step " + std::to_string(k + 1) + " of " + std::to_string(steps.size()) +
                   ", written back: " + std::to_string(mix));
      restart();
      for (int f = 0; f < 4; ++f) {
        ::unlink(kFiles[f]);
        if (disk[f]) storetest::writeFile(kFiles[f], *disk[f]);
      }
      if (!tally(seen)) return;
    }
  }
  EXPECT_GT(seen["old"], 0);
  EXPECT_GT(seen[lastVerdict()], 0);
}

// A document changed, or deleted, with its keys: the same sweeps.
class ChangeGroupCrash : public SaveGroupCrash, public ::testing::WithParamInterface<Change> {
 protected:
  void SetUp() override {
    g_change = GetParam();
    SaveGroupCrash::SetUp();
  }
  void TearDown() override {
    g_change = Change::kNew;
    SaveGroupCrash::TearDown();
  }
};

TEST_P(ChangeGroupCrash, TheWholeChangeIsDone) {
  recordSave();
  EXPECT_EQ(verdict(), lastVerdict());
}
TEST_P(ChangeGroupCrash, KilledAtEveryWriteAndSync) { killedAtEveryStep(); }
TEST_P(ChangeGroupCrash, MachineStoppedAtEveryStepLosingWhatWasNotSynced) { machineStoppedAtEveryStep(); }
TEST_P(ChangeGroupCrash, MachineStoppedWithUnsyncedWritesWrittenBackOrNot) { machineStoppedWithWriteBacks(); }

INSTANTIATE_TEST_SUITE_P(Changes, ChangeGroupCrash, ::testing::Values(Change::kModify, Change::kDelete),
                         [](const ::testing::TestParamInfo<Change>& i) {
                           return std::string(i.param == Change::kModify ? "Modify" : "Delete");
                         });

// A commit whose first sync fails: the end of the save reports the write
// error and undoes the save: both files are put back from their journals,
// closed as they were, and open for reading again.
TEST_F(SaveGroupCrash, AFailedCommitIsUndone) {
  ASSERT_EQ(qelfix::open("kat", 'c', 1), 0);
  qelfix::Document d;
  qelfix::parseDocument(docText(20), d);
  qelfix::load(d);
  SaveGroup group;
  ASSERT_EQ(PISZbaz(0, 0), 0);
  ASSERT_EQ(nrdok, newDoc_);
  ASSERT_EQ(KLbaz(1, -1, -1), 0);
  storetest::FaultPlan plan;
  plan.op = static_cast<int>(plat::FileOp::Sync);
  plan.err = EIO;
  storetest::installFaults(plan);
  EXPECT_EQ(group.end(), -2);
  EXPECT_EQ(errno, EIO);
  storetest::removeFaults();
  EXPECT_EQ(storetest::rawHeader(storetest::readFile("KAT.BAZ")).state, 'Z');
  EXPECT_EQ(storetest::rawHeader(storetest::readFile("KAT.IND")).state, 'Z');
  EXPECT_FALSE(storetest::fileExists("KAT.BA~"));
  EXPECT_FALSE(storetest::fileExists("KAT.IN~"));
  // Open for reading, as between saves, and the document is not there.
  EXPECT_NE(id[0][0], 0);
  EXPECT_NE(id[0][1], 0);
  EXPECT_NE(CZYTbaz(0, newDoc_), 0);
  qelfix::close();
  EXPECT_EQ(verdict(), "old");
}

// A full disk at any write of a save: the write fails with ENOSPC (the
// writes after it succeed).  The save, made as the cataloguing program
// makes it, says that it failed and leaves the database as it was: closed,
// no journal, the document as stored with its keys.  The last write too,
// the closing header of the file that commits second, after the first
// file's header: the first file is marked open again and put back with
// the second, never left with a change the other lacks.
int g_failAt = 0;  // the write (1-based, to one of kFiles) that fails
int g_writes = 0;

int fullDiskAt(plat::FileOp op, int handle, uint32_t, uint32_t*) {
  if (op != plat::FileOp::Write || fileOf(handle).empty()) return 0;
  return ++g_writes == g_failAt ? ENOSPC : 0;
}

// The save; true when it reported a failure.  A change whose commit of the
// document failed puts back the keys that the commit before it took out.
bool saveOrFail() {
  qelfix::Document d;
  qelfix::parseDocument(docText(20), d);
  qelfix::load(d);
  if (g_change == Change::kNew) {
    SaveGroup group;
    bool failed = PISZbaz(0, 0) != 0;
    if (!failed) failed = KLbaz(1, -1, -1) != 0;
    return group.end() != 0 || failed;
  }
  if (CZYTbaz(0, kChanged) != 0) return true;
  nrdok = kChanged;
  if (g_change == Change::kDelete) {
    SaveGroup group(SaveGroup::kDeletion);
    KLbaz(0, -1, -1);
    const bool failed = USUZbaz(0, kChanged) != 0;
    if (failed) KLbaz(1, -1, -1);
    return group.end() != 0 || failed;
  }
  if (KLbaz(0, -1, -1) != 0) return true;
  qelfix::load(d);
  nrdok = kChanged;
  SaveGroup group;
  bool failed = PISZbaz(0, kChanged) != 0;
  if (!failed) KLbaz(1, -1, -1);
  if (group.end() == 0 && !failed) return false;
  if (CZYTbaz(0, kChanged) == 0) KLbaz(1, -1, -1);
  return true;
}

class FullDiskSave : public SaveGroupCrash, public ::testing::WithParamInterface<Change> {
 protected:
  void SetUp() override {
    g_change = GetParam();
    SaveGroupCrash::SetUp();
  }
  void TearDown() override {
    g_change = Change::kNew;
    SaveGroupCrash::TearDown();
  }
};

TEST_P(FullDiskSave, AtEveryWriteTheSaveFailsAndChangesNothing) {
  int writes = 0;
  for (const Step& step : recordSave())
    if (step.op == static_cast<int>(plat::FileOp::Write) && !step.file.empty()) ++writes;
  ASSERT_GT(writes, 4);
  restart();
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("write " + std::to_string(k) + " of " + std::to_string(writes) + " fails");
    restart();
    ASSERT_EQ(qelfix::open("kat", 'c', 1), 0);
    g_writes = 0;
    g_failAt = k;
    plat::set_fault_injector(fullDiskAt);
    const bool failed = saveOrFail();
    plat::set_fault_injector(nullptr);
    qelfix::close();
    EXPECT_TRUE(failed);
    for (const char* f : {"KAT.BAZ", "KAT.IND"}) EXPECT_EQ(storetest::rawHeader(storetest::readFile(f)).state, 'Z') << f;
    EXPECT_FALSE(storetest::fileExists("KAT.BA~"));
    EXPECT_FALSE(storetest::fileExists("KAT.IN~"));
    EXPECT_EQ(verdict(), "old");
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, FullDiskSave, ::testing::Values(Change::kNew, Change::kModify, Change::kDelete),
                         [](const ::testing::TestParamInfo<Change>& i) {
                           return std::string(i.param == Change::kNew      ? "New"
                                              : i.param == Change::kModify ? "Modify"
                                                                           : "Delete");
                         });

}  // namespace

}  // namespace docs_savegroup_test
