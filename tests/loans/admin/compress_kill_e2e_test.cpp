// The compression put in the loans file's place, stopped (SIGKILL) at each
// of its writes, syncs, links and renames: then GOZ and the next desk.  The
// loans file is always there, the old one or the compressed one, never
// missing, and every loan stays.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "loans/admin/ADM.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/loansfile.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "tests/loans/admin/compressbox.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace compress_kill_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// The steps of the child's compression that reach the disk, counted; the
// kill-th is not made (the child is killed just before it).  The first
// link (the old file's second name, where the swap begins) is noted.
int g_kill = 0;
int g_steps = 0;
int g_firstLink = 0;

int countSteps(plat::FileOp op, int, uint32_t, uint32_t*) {
  using plat::FileOp;
  if (op != FileOp::Write && op != FileOp::Sync && op != FileOp::Link && op != FileOp::Rename) return 0;
  ++g_steps;
  if (op == FileOp::Link && g_firstLink == 0) g_firstLink = g_steps;
  if (g_steps == g_kill) raise(SIGKILL);
  return 0;
}

// In the child (deskChild): the compression of "kat.jox" (copy mode T,
// all entries) put in place, as JOXADM does it under shared work.  0 done,
// else the step that failed.  With kill 0 the steps are counted into
// "steps.txt": the number of the first link and the total.
int compress(int kill) {
  g_kill = kill;
  g_steps = g_firstLink = 0;
  plat::set_fault_injector(countSteps);
  const int rc = loans::DOPjedA(0, loans::AdmBazy{}, {}, [] { return true; });
  plat::set_fault_injector(nullptr);
  if (rc != 0) return 3;
  if (kill == 0) {
    std::FILE* f = std::fopen("steps.txt", "w");
    if (f == nullptr) return 4;
    std::fprintf(f, "%d %d\n", g_firstLink, g_steps);
    std::fclose(f);
  }
  return loans::ZAMjox() == 0 ? 0 : 5;
}

// 0 done, 1 killed, else minus the failed step.
int compressInChild(const Sandbox& box, int kill) {
  return qeltest::inDir(box, [&] { return loanstest::deskChild("kat", [=] { return compress(kill); }); });
}

TEST(CompressKilled, TheLoansFileIsTheOldOrTheNewOneAfterEveryStop) {
  Sandbox box;
  ASSERT_EQ(compressbox::make(box), "");
  const std::string name = compressbox::loansName(box);
  const std::string old = box.read(name);
  const std::string loans = loanstest::dumpJox(box.path(name));
  const auto restore = [&] {
    // By their names as the programs give them (any case).
    qeltest::inDir(box, [] {
      for (const char* f : {"kat.jxs", "rob.jox", "kat.jo~", "TMP/kat.tmp", "goz.log"}) plat::remove(f);
      return 0;
    });
    box.write(name, old);
  };

  // Undisturbed: the compressed file under the loans file's own name (its
  // case kept), the old one as kat.jxs, no rob.jox.
  ASSERT_EQ(compressInChild(box, 0), 0);
  const std::string compressed = box.read(name);
  EXPECT_NE(compressed, old);
  EXPECT_EQ(box.read("kat.jxs"), old);
  EXPECT_FALSE(qeltest::inDir(box, [] { return plat::exists("rob.jox"); }));
  EXPECT_EQ(loanstest::dumpJox(box.path(name)), loans);
  int firstLink = 0, total = 0;
  ASSERT_EQ(std::sscanf(box.read("steps.txt").c_str(), "%d %d", &firstLink, &total), 2);
  ASSERT_GT(firstLink, 1);
  std::remove(box.path("steps.txt").c_str());
  // The same run again gives the same file: "compressed" is the oracle.
  restore();
  ASSERT_EQ(compressInChild(box, 0), 0);
  ASSERT_EQ(box.read(name), compressed);
  std::remove(box.path("steps.txt").c_str());

  // The copy into rob.jox only reads the loans file: every seventh of its
  // steps; from the swap's first link on, every step.
  int killedOld = 0, killedNew = 0;
  for (int k = 1; k <= total + 1; k += k < firstLink - 7 ? 7 : 1) {
    SCOPED_TRACE("step " + std::to_string(k) + " of " + std::to_string(total));
    restore();
    const int rc = compressInChild(box, k);
    ASSERT_GE(rc, 0) << "the compression failed at its step " << -rc;
    if (rc == 0) break;
    ASSERT_TRUE(box.exists(name)) << "no loans file";
    const std::string now = box.read(name);
    ASSERT_TRUE(now == old || now == compressed);
    (now == old ? killedOld : killedNew) += 1;
    const RunResult goz = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "");
    EXPECT_EQ(goz.exit_code, 0) << goz.screen_text();
    EXPECT_EQ(loanstest::dumpJox(box.path(name)), loans);
    // The next desk lends under the lock the stopped compression held.
    int desk = -1;
    qeltest::inDir(box, [&] { return desk = loanstest::deskOperation("kat", 'W', 0); });
    ASSERT_EQ(desk, 0) << box.read(name).substr(0, 40);
    const std::string after = loanstest::dumpJox(box.path(name));
    EXPECT_NE(after.find("book=\"B9\" ref=2 reader=\"R1\""), std::string::npos) << after;
    for (const char* b : {"\"B0\"", "\"B5\"", "\"B7\""}) EXPECT_NE(after.find(b), std::string::npos) << b;
  }
  // Stops on both sides of the rename.
  EXPECT_GE(killedOld, 3);
  EXPECT_GE(killedNew, 1);
}

}  // namespace

}  // namespace compress_kill_e2e_test
