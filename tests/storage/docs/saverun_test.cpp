// A run of saves (SaveRun, access c, both files under V journals): the
// documents it saves go to the disk in groups, each group with its keys one
// commit, ended early when the journal's list grows long; a deletion made
// inside the run (its own SaveGroup, the index file first) commits what the
// run's group holds first, in the writing order, and the run goes on in a
// new group.  Outside access c a run changes nothing.
#include <linux/limits.h>
#include <unistd.h>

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

namespace docs_saverun_test {

using docstest::DocsTest;

namespace {

std::string docText(int n) {
  return "100 $a Autor " + std::to_string(n) + "\n245 $a Tytuł " + std::to_string(n) + " $b dalszy ciąg\n";
}

// The journals synced, in order: one sync of a journal per commit of its
// file, the first of a commit naming the file that closes first.
std::vector<std::string> g_journalSyncs;


int recorder(plat::FileOp op, int handle, uint32_t, uint32_t*) {
  if (op != plat::FileOp::Sync) return 0;
  const std::string f = storetest::handleName(handle);
  if (f == "KAT.BA~" || f == "KAT.IN~") g_journalSyncs.push_back(f);
  return 0;
}

class SaveRunTest : public DocsTest {
 protected:
  void SetUp() override {
    DocsTest::SetUp();
    std::string text = docstest::kAuthorTitleBase;
    for (int n = 1; n <= 3; ++n) text += "doc\n" + docText(n);
    ASSERT_EQ(qelfix::build("kat", text, 246), "");
    g_journalSyncs.clear();
  }
  void TearDown() override {
    plat::set_fault_injector(nullptr);
    qelfix::close();
    DocsTest::TearDown();
  }
  // A new document n saved with its keys inside the run; its number.
  static int32_t saveNew(SaveRun& run, int n) {
    qelfix::Document d;
    qelfix::parseDocument(docText(n), d);
    qelfix::load(d);
    run.begin();
    EXPECT_EQ(PISZbaz(0, 0), 0);
    const int32_t number = nrdok;
    EXPECT_EQ(KLbaz(1, -1, -1), 0);
    EXPECT_EQ(run.saved(), 0);
    return number;
  }
  // Whether document n is stored and the author index holds its key.
  static bool storedWithKeys(int32_t n) {
    if (CZYTbaz(0, n) != 0) return false;
    for (const qelfix::Key& k : qelfix::dumpIndexes())
      if (std::get<2>(k) == n) return true;
    return false;
  }
};

TEST_F(SaveRunTest, EachGroupOfDocumentsIsOneCommit) {
  ASSERT_EQ(qelfix::open("kat", 'c', 1), 0);
  plat::set_fault_injector(recorder);
  std::vector<int32_t> saved;
  {
    SaveRun run(3);
    for (int n = 10; n < 17; ++n) saved.push_back(saveNew(run, n));
    // The last group holds one document until the run ends.
    EXPECT_EQ(g_journalSyncs.size(), 4u);
  }
  plat::set_fault_injector(nullptr);
  // Seven documents in groups of three: three commits of both files, the
  // document file first each time.
  const std::vector<std::string> expected = {"KAT.BA~", "KAT.IN~", "KAT.BA~", "KAT.IN~", "KAT.BA~", "KAT.IN~"};
  EXPECT_EQ(g_journalSyncs, expected);
  qelfix::close();
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  for (int32_t n : saved) EXPECT_TRUE(storedWithKeys(n)) << n;
}

TEST_F(SaveRunTest, ADeletionInsideTheRunCommitsTheGroupFirstInItsOwnOrder) {
  ASSERT_EQ(qelfix::open("kat", 'c', 1), 0);
  plat::set_fault_injector(recorder);
  int32_t before = 0, after = 0, gone = 1;
  while (gone < 100 && CZYTbaz(0, gone) != 0) ++gone;
  {
    SaveRun run(100);
    before = saveNew(run, 20);
    // The first document deleted with its keys, as the cataloguing program
    // does.
    ASSERT_EQ(CZYTbaz(0, gone), 0);
    nrdok = gone;
    {
      SaveGroup deletion(SaveGroup::kDeletion);
      ASSERT_EQ(KLbaz(0, -1, -1), 0);
      ASSERT_EQ(USUZbaz(0, gone), 0);
      ASSERT_EQ(deletion.end(), 0);
    }
    after = saveNew(run, 21);
  }
  plat::set_fault_injector(nullptr);
  // The run's document with its keys (document file first), the deletion
  // (index file first), the run's next group.
  const std::vector<std::string> expected = {"KAT.BA~", "KAT.IN~", "KAT.IN~", "KAT.BA~", "KAT.BA~", "KAT.IN~"};
  EXPECT_EQ(g_journalSyncs, expected);
  qelfix::close();
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  EXPECT_TRUE(storedWithKeys(before));
  EXPECT_TRUE(storedWithKeys(after));
  EXPECT_NE(CZYTbaz(0, gone), 0);
  for (const qelfix::Key& k : qelfix::dumpIndexes()) EXPECT_NE(std::get<2>(k), gone);
}

TEST_F(SaveRunTest, OutsideSearchWithModificationTheRunLeavesTheOpensAsTheyAre) {
  // Write access: one write open for the whole session, nothing committed
  // by the run.
  ASSERT_EQ(qelfix::open("kat", 'w', 1), 0);
  plat::set_fault_injector(recorder);
  {
    SaveRun run(2);
    for (int n = 30; n < 35; ++n) saveNew(run, n);
  }
  plat::set_fault_injector(nullptr);
  EXPECT_TRUE(g_journalSyncs.empty());
}

}  // namespace

}  // namespace docs_saverun_test
