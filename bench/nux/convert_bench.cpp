// NUX's code-page conversion of the documents (F5 of the system actions)
// on 100,000 documents of about 1 KB, each with Polish letters, against the
// bare rewrite loop of the structure change's benchmark in the same run:
// every document read and written back with CZYTbaz and PISZbaz under the
// same journal and the same commits (the texts as stored, no recoding, as
// the conversion reads them).  The conversion runs Mazovia to Windows 1250
// and back by turns, so that every run rewrites every document.  Each side
// runs R times, alternating which goes first; the median gives documents
// per second, and the ratio conversion / bare goes to the table of ratios,
// held to 0.8.  Files live in a fresh directory under $TMPDIR (or /tmp);
// the console is headless.
//
//   qelbench_nuxconvert [--docs=N] [--runs=R]
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 1,000 documents and one run.
#include <stdexcept>

#include "bench/nux/nuxbench.h"
#include "programs/nux/NUXrun.h"
#include "programs/nux/NUXzmk.h"

namespace {

bool never() { return false; }

// The conversion from the code page the database records to the other of
// Mazovia and Windows 1250.
void conversion() {
  if (qelfix::open("KAT", 'r', 0) != 0) throw std::runtime_error("cannot open the database");
  NUXconv c;
  c.source = OPIorg.codePage;
  c.target = c.source == 0 ? 3 : 0;
  ZAMbaz(0);
  if (NUXzmk2(c, never) != 0) throw std::runtime_error("the conversion failed");
}

}  // namespace

int main(int argc, char** argv) {
  return nuxbench::runAgainstBare(argc, argv, "qelbench_nuxconvert", "qelbench-nuxconvert", "conversion",
                                  "nux code-page conversion / bare rewrite", conversion, true);
}
