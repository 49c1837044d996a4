// DAQ's text exports on 100,000 documents against its ISO 2709 export with
// the leader (kind 6, UTF-8) of the same documents, in the same run: the
// text kind in UTF-8 (11), the relational kind with ";" and joined
// occurrences (8) and HTML into one file under a description of the
// document, its fields and subfields (10).  Each export runs three times;
// the best time of each gives records per second, and each text kind's
// rate is reported against kind 6's (goal: at least 0.8).  Files live in a
// fresh directory under $TMPDIR (or /tmp); the console is headless.
//
//   daq_text_bench [--docs=N] [--runs=R] [--keep=DIR]
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 1,000 documents and one run.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/benchsupport.h"
#include "bench/daq/daqbench.h"
#include "tests/support/fixture.h"

namespace {

// The page of a document: its fields as paragraphs, the subfields' values.
const char* const kDescription =
    "$D\r\n$P<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;; charset=windows-1250\"></head><body>\\n\r\n"
    "$K</body></html>\\n\r\n"
    "$\"100/.\"\r\n$P<p class=a>\r\n$K</p>\\n\r\n$\"100/a\"\r\n$Q\r\n"
    "$\"245/.\"\r\n$P<h1>\r\n$K</h1>\\n\r\n$\"245/a\"\r\n$Q\r\n$\"245/b\"\r\n$P^\r\n$Q\r\n$\"245/c\"\r\n$P^\r\n$Q\r\n"
    "$\"260/.\"\r\n$P<p>\r\n$K</p>\\n\r\n$\"260/a\"\r\n$Q\r\n$\"260/b\"\r\n$P^\r\n$Q\r\n$\"260/c\"\r\n$P^\r\n$Q\r\n"
    "$\"300/a\"\r\n$P<p>\r\n$K</p>\\n\r\n$Q\r\n"
    "$\"650/a\"\r\n$P<li>\r\n$K</li>\\n\r\n$T</li><li>\r\n$Q\r\n"
    "$\"700/a\"\r\n$P<p class=b>\r\n$K</p>\\n\r\n$Q\r\n";

struct Kind {
  const char* name;
  const char* keys;  // the letter, the mask and the dialog
  const char* file;
  double best = 1e30;
};

}  // namespace

int main(int argc, char** argv) {
  try {
    const qelbench::RunOptions o =
        qelbench::parseRunOptions(argc, argv, "usage: daq_text_bench [--docs=N] [--runs=R] [--keep=DIR]", true);
    qelbench::WorkDir dir("qelbench-daqtext");
    daqbench::daqSetup(dir, "kat");
    qelbench::writeFile("opis.txt", kDescription);
    const auto [first, last] = qelbench::fillDatabase(o.docs, daqbench::kStructure, daqbench::document);
    Kind kinds[] = {
        {"kind 6 ISO UTF-8", "U \\ENTE N N U N", "OUT.MRC"},
        {"text UTF-8", "T \\ENTE N U N N", "OUT.TXT"},
        {"relational", "R \\ENTE \\; \\ENTE W / N", "OUT.CSV"},
        {"HTML one file", "H o p i s . t x t \\ENTE * \\ENTE", "OUT.HTM"},
    };
    for (int i = 0; i < o.runs; ++i)
      for (Kind& k : kinds) k.best = std::min(k.best, daqbench::exportRange(k.keys, k.file, first, last));
    for (const Kind& k : kinds) {
      std::ifstream out(k.file, std::ios::binary | std::ios::ate);
      const long long bytes = static_cast<long long>(out.tellg());
      if (bytes <= 0) throw std::runtime_error(std::string("DAQ wrote nothing for ") + k.name);
      std::printf("DAQ %s: %.0f records/s (%.3f s, %lld bytes)\n", k.name, o.docs / k.best, k.best, bytes);
    }
    qelbench::keepFiles(dir, o.keep);
    const auto rate = [](double r) { return qelbench::figure(r, "rec/s"); };
    const double iso = kinds[0].best;
    for (size_t k = 1; k < sizeof kinds / sizeof kinds[0]; ++k)
      qelbench::reportRatio(std::string("daq export ") + kinds[k].name + " / kind 6, rates", rate(o.docs / kinds[k].best),
                            rate(o.docs / iso), iso / kinds[k].best, ">= 0.8");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "daq_text_bench: %s\n", e.what());
    return 1;
  }
}
