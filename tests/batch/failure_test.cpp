// A batch change over 800 documents (eight groups of a hundred, each
// one commit of the document and index files) that a write fails in: the
// disk full, an I/O error or a read-only disk, at one write spread over
// the run or at each of its last ones (the last groups' commits), in the
// search with modification and in the write access with a journal and
// without one (where the run takes one for its length).
// Afterwards each document is as it was or as the run changed it, whole;
// the index holds exactly the keys of the stored documents; the change log
// names exactly the documents that changed, and the count the run shows
// is theirs; the files are closed, with no
// journal beside them; the failure is the run's; and the run
// ended at the failure (a full disk fails the writes after it too), with
// every group before it on the disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "batch/GRUMOD2.h"
#include "console/mazovia.h"
#include "batchdb.h"
#include "storage/docs/docstest.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/storetest.h"
#include "tests/support/fixture.h"

namespace batch_failure_test {

namespace {

// 245 b feeds the second part of the composite title key in the order its
// occurrences stand in: ordering them changes every document's key.
const char* const kStructure =
    "index AU autor 40\n"
    "index TY tytul 60 flags 04\n"
    "field 100\nsub a index AU\n"
    "field 245 index TY\nsub a key 0/1\nsub b key 0/2\n";
constexpr int kSub245b = 4;
constexpr int kDocuments = 800;

std::string documents() {
  std::string t;
  for (int i = 1; i <= kDocuments; ++i)
    t += "doc\n100 $a Autor " + std::to_string(i) + "\n245 $a Tytul " + std::to_string(i) + " $b zeta " +
         std::to_string(i) + " $b alfa\n";
  return t;
}

// Whether a handle is one of the database's files or their journals.
bool ours(int handle) {
  const std::string name = storetest::handleName(handle);
  const std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
  return ext == ".BAZ" || ext == ".IND" || ext == ".BA~" || ext == ".IN~";
}

int g_writes = 0;
int g_failAt = 0;
int g_err = 0;

int failOne(plat::FileOp op, int handle, uint32_t, uint32_t*) {
  if (op != plat::FileOp::Write || !ours(handle)) return 0;
  return ++g_writes == g_failAt ? g_err : 0;
}

class BatchFailure : public batchtest::BatchDb {
 protected:
  // The run's order of 245 b over every document, with the faults of the
  // injector; the log line of each document changed.
  int run() {
    listAll();
    RDpro = 55;
    ZMrob[1] = kSub245b;
    ZMrob[2] = -1;
    plat::set_fault_injector(failOne);
    const int rc = LISpro1(55);
    plat::set_fault_injector(nullptr);
    return rc;
  }
  // Whether the document at a place has its 245 b ordered ("alfa" first).
  bool ordered(int at) {
    const std::string s = stored(at);
    return s.find("alfa") < s.find("zeta");
  }
};

struct Access {
  const char* name;
  char access;
  int journal;  // the database's journal (K), 0 none
};
// The write access without a journal (TWMU) writes every change at once
// outside a run: the run takes a journal for its length.
const Access kAccesses[] = {{"search with modification", 'c', 1},
                            {"write access", 'w', 1},
                            {"write access without a journal", 'w', 0}};

struct Err {
  const char* name;
  int err;
};
const Err kErrs[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EROFS", EROFS}};

TEST_F(BatchFailure, EachGroupIsOnTheDiskWholeOrNotAtAll) {
  const std::string text = std::string(kStructure) + documents();
  int made = 0;
  for (const Access& a : kAccesses) {
    // The writes of a run that nothing stops.
    build("kat" + std::to_string(++made), text, 502, a.access, a.journal);
    g_writes = 0;
    g_failAt = 0;
    EXPECT_EQ(run(), 0);
    const int writes = g_writes;
    ASSERT_GT(writes, 100);
    for (int at = 1; at <= kDocuments; at += 266) EXPECT_TRUE(ordered(at)) << at;
    expectAudit();
    std::vector<int> points;
    for (int k = 1; k < writes - 14; k += writes / 7) points.push_back(k);
    for (int k = writes - 14; k <= writes; ++k) points.push_back(k);
    for (const Err& e : kErrs) {
      for (int k : points) {
        SCOPED_TRACE(std::string(a.name) + ", " + e.name + " at write " + std::to_string(k) + " of " +
                     std::to_string(writes));
        build("kat" + std::to_string(++made), text, 502, a.access, a.journal);
        plat::forget_write_failures();
        docstest::clearMessage();
        g_writes = 0;
        g_failAt = k;
        g_err = e.err;
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(plat::write_failure(), e.err);

        // Documents changed whole or not at all, in order: the groups
        // before the failure, and none after it.
        std::set<int> changed;
        int firstOld = 0;
        for (int at = 1; at <= kDocuments; ++at) {
          if (ordered(at)) {
            EXPECT_EQ(firstOld, 0) << "document " << at << " changed after " << firstOld << " was left";
            changed.insert(at);
          } else if (firstOld == 0) {
            firstOld = at;
          }
        }
        EXPECT_EQ(changed.size() % 100, 0u) << changed.size();
        // The count shown is what changed: a group put back is not in it.
        EXPECT_EQ(LISwynik(), MZ("Zmieniono dokumentów: ") + std::to_string(changed.size()));
        // The change log names what changed: G, an M for each, X.
        std::string expected = "G";
        for (int at : changed) expected += " M" + std::to_string(at);
        expected += " X";
        EXPECT_EQ(log(), expected);
        qelfix::close();
        const std::string upper = "KAT" + std::to_string(made);
        for (const std::string& f : {upper + ".BAZ", upper + ".IND"}) {
          EXPECT_EQ(storetest::rawHeader(storetest::readFile(f)).state, 'Z') << f;
          EXPECT_FALSE(storetest::fileExists(f.substr(0, f.size() - 1) + "~")) << f;
        }
        ASSERT_EQ(qelfix::open(db, 'r'), 0);
        expectAudit();
        if (HasFailure()) return;
      }
    }
  }
  plat::forget_write_failures();
}

}  // namespace

}  // namespace batch_failure_test
