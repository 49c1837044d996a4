// GOZ as a night job: started from cron, without a terminal (its input a
// file) and without QEL_CONSOLE, on the demo catalogue whose title index
// has 200 bytes of a page overwritten.  No key can be read: the question
// whether to empty the broken index takes its safe answer N, the protocol
// and goz.log say so and what to do, nothing of the index is changed, the
// log's dates are the real ones, standard output stays empty, and the run
// ends with 1.  The same run on a terminal (a key script) answering T
// empties the index and ends with 0.  (The warning screen a run without
// /N cannot pass is in the table of the programs without a terminal.)
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "indexpages.h"
#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/harness.h"

namespace goz_night_job_e2e_test {

namespace {

using qeltest::latin2;
using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

// The demo with 200 bytes of a page of the title index overwritten (the
// first page below its root); the bytes of the index file as damaged.
Bytes damagedDemo(const Sandbox& box) {
  EXPECT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  const std::string ind = box.path("KATALOG.IND");
  const indexpages::Tree t = indexpages::treeOf(ind, "TW");
  Bytes f = storetest::readFile(ind);
  const size_t at = indexpages::pageOffset(indexpages::firstChildren(f, t).first, t.L, 0);
  EXPECT_LT(at + 200, f.size());
  for (size_t i = 0; i < 200 && at + i < f.size(); ++i) f[at + i] = 0xEE;
  storetest::writeFile(ind, f);
  return f;
}

// The blocks of the index file (its header, which a check rewrites, left
// out).
Bytes blocksOf(const Bytes& f) { return Bytes(f.begin() + 128, f.end()); }

TEST(GozNightJob, ABrokenIndexIsLeftSaidAndTheRunEndsWithOne) {
  Sandbox box;
  const Bytes damaged = damagedDemo(box);
  if (HasFailure()) return;
  RunOptions cron;
  cron.headless = false;
  const std::time_t before = std::time(nullptr);
  const RunResult r = box.run("GOZ", {box.path("KATALOG"), "/N", "/P", "/D"}, "", cron);
  const std::time_t after = std::time(nullptr);
  const std::string log = box.read("goz.log");
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1) << log << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 400);
  EXPECT_NE(log.find(latin2(");\r\n       czy usunąć treść indeksu [T/N, Enter = N]  N\r\n"
                            "Brak terminala: odpowiedź N, nic nie zmieniono; naprawa niedokończona:\r\n"
                            "uruchom program GOZ na terminalu i odpowiedz na to pytanie T\r\n")),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(latin2("Zamknięcie logu")), std::string::npos) << log;
  const qeltest::Stamps stamps = qeltest::stampsAgainst(log, before, after);
  EXPECT_GE(stamps.count, 3) << log;
  EXPECT_EQ(stamps.outside, "") << log;
  // Nothing of the index was emptied or written.
  EXPECT_EQ(storetest::diff(blocksOf(storetest::readFile(box.path("KATALOG.IND"))), blocksOf(damaged)), "");

  // The same question on a terminal, answered T: the index is emptied and
  // filled again from the documents, and the run ends with 0.
  const RunResult t = box.run("GOZ", {"katalog", "/N", "/P", "/D"}, "T");
  EXPECT_EQ(t.exit_code, 0) << box.read("goz.log");
  EXPECT_EQ(storetest::checkSound(box.path("KATALOG.IND").c_str()), "");
}

}  // namespace

}  // namespace goz_night_job_e2e_test
