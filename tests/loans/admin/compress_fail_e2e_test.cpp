// The compression with each write and each sync of its copy failing in
// turn (EIO once, then everything lands again): the copy is not whole, so
// it is never offered for the loans file's place ("Kompresja wykonana
// poprawnie" is not shown), the compression's result is not 0, the run's
// write latch holds the failure, rob.jox is gone and the loans file is the
// old one, no backup beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "loans/admin/ADM.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/loansfile.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "tests/loans/admin/compressbox.h"
#include "storage/BLADY.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace compress_fail_e2e_test {

namespace {

using qeltest::Sandbox;

// The writes and syncs (and the links that name a new file) of the
// child's compression, counted; the fail-th fails with EIO.  The steps
// made when the copy is offered for the loans file's place are the
// copy's own.
int g_fail = 0;
int g_steps = 0;
int g_copySteps = 0;

int failStep(plat::FileOp op, int, uint32_t, uint32_t*) {
  using plat::FileOp;
  if (op != FileOp::Write && op != FileOp::Sync && op != FileOp::Link && op != FileOp::Rename) return 0;
  ++g_steps;
  return g_steps == g_fail ? EIO : 0;
}

// What the child's compression did, as its exit code.
enum Outcome {
  kPutInPlace = 0,    // the copy offered and put in place (a clean run)
  kRefused = 10,      // not offered, result not 0, the failure latched
  kOfferedAfterFail,  // offered although a step of the copy failed
  kNotLatched,        // refused, but the run's latch holds nothing
  kCleanFailed,       // a clean run that did not end with 0
};

// In the child (deskChild): the compression of "kat.jox" (copy mode T)
// with step fail failing; with fail 0 the steps are counted into
// "steps.txt" (the copy's and the total).
int compress(int fail) {
  g_fail = fail;
  g_steps = g_copySteps = 0;
  bool offered = false;
  // Nobody at the child's keys: a message waits for none.
  BLAbezEsc = 1;
  plat::set_fault_injector(failStep);
  const int rc = loans::DOPjedA(0, loans::AdmBazy{}, {}, [&] {
    offered = true;
    g_copySteps = g_steps;
    return true;
  });
  plat::set_fault_injector(nullptr);
  if (fail == 0) {
    std::FILE* f = std::fopen("steps.txt", "w");
    if (f == nullptr) return kCleanFailed;
    std::fprintf(f, "%d %d\n", g_copySteps, g_steps);
    std::fclose(f);
    return rc == 0 && offered && plat::write_failure() == 0 ? kPutInPlace : kCleanFailed;
  }
  if (offered) return kOfferedAfterFail;
  if (rc == 0 || plat::write_failure() == 0) return kNotLatched;
  return kRefused;
}

int compressInChild(const Sandbox& box, int fail) {
  return qeltest::inDir(box, [&] { return loanstest::deskChild("kat", [=] { return compress(fail); }); });
}

TEST(CompressFails, NoCopyIsCalledDoneUnlessEveryWriteAndSyncOfItLanded) {
  Sandbox box;
  ASSERT_EQ(compressbox::make(box), "");
  const std::string name = compressbox::loansName(box);
  const std::string old = box.read(name);
  const auto restore = [&] {
    qeltest::inDir(box, [] {
      for (const char* f : {"kat.jxs", "rob.jox", "kat.jo~", "TMP/kat.tmp", "steps.txt"}) plat::remove(f);
      return 0;
    });
    box.write(name, old);
  };

  // A clean run counts the copy's steps.
  ASSERT_EQ(compressInChild(box, 0), -kPutInPlace);
  int copySteps = 0, total = 0;
  ASSERT_EQ(std::sscanf(box.read("steps.txt").c_str(), "%d %d", &copySteps, &total), 2);
  ASSERT_GT(copySteps, 1);

  // Every write and sync of the copy, from rob.jox's first header to its
  // closing header and the sync after it.
  for (int k = 1; k <= copySteps; ++k) {
    SCOPED_TRACE("step " + std::to_string(k) + " of " + std::to_string(copySteps));
    restore();
    const int rc = compressInChild(box, k);
    EXPECT_EQ(rc, -kRefused) << (rc == -kOfferedAfterFail ? "offered as done" : rc == -kNotLatched ? "not latched" : "");
    EXPECT_EQ(box.read(name), old);
    EXPECT_FALSE(box.exists("kat.jxs"));
    EXPECT_FALSE(box.exists("rob.jox"));
  }
}

}  // namespace

}  // namespace compress_fail_e2e_test
