// NUX on 100,000 documents of about 1 KB over a structure with 6 indexes:
// a subfield added in the middle of the structure (Alt+F5 of the document-
// structure menu), which renumbers every document as one run under the
// before-image journal, committed stretch by stretch, with its run file
// and the description, against a bare loop in the same run that reads and
// writes back every document with CZYTbaz and PISZbaz under the same
// journal and the same commits.  Each side runs R times; the median gives
// documents per second, and the ratio NUX / bare goes to the table of
// ratios, held to 0.8.  Files live in a fresh directory under $TMPDIR (or
// /tmp); the console is headless.
//
//   nux_bench [--docs=N] [--runs=R]
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 1,000 documents and one run.
#include <stdexcept>

#include "bench/nux/nuxbench.h"
#include "programs/nux/NUXdop.h"
#include "programs/nux/NUXrun.h"
#include "programs/nux/NUXusu.h"

namespace {

// NUX: a subfield added after the first field's first subfield, every
// document renumbered.
void middleInsert() {
  if (qelfix::open("KAT", 'r', 0) != 0) throw std::runtime_error("cannot open the database");
  ZAMbaz(0);
  if (USUotw() != 0) throw std::runtime_error("cannot open the structure");
  const int oldCount = OPIstr.count;
  IOPInaz.count = OPIstr.count;
  for (int i = 0; i < OPIstr.count; ++i) {
    IOPInaz.el[i] = OPInaz.el[i];
    IOPInaz.el[i].flags = 0;
  }
  if (WPSTRQpp(1, 2, "z", 1) != 0 || NUXrun(RunOperation::kInsertion, oldCount) != 0)
    throw std::runtime_error("the insertion failed");
}

}  // namespace

// The documents' keys are left out: a renumbering does not touch them.
int main(int argc, char** argv) {
  return nuxbench::runAgainstBare(argc, argv, "nux_bench", "qelbench-nux", "middle insert",
                                  "nux middle insert / bare rewrite", middleInsert, false);
}
