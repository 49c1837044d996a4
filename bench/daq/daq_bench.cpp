// DAQ on 100,000 documents: the exchange program exporting them as ISO 2709
// records with the leader (kind 6) in UTF-8, against yaz-marcdump reading
// DAQ's output file and writing it again as ISO 2709 ("-i marc -o marc"),
// in the same run.  Each side runs three times; the best time of each gives
// records per second, and the ratio DAQ / yaz-marcdump of the times is
// printed (goal: at most 1.5).  A bare loop that only reads the same
// documents in number order, in process, is printed beside.  Files live in
// a fresh directory under $TMPDIR (or /tmp); the console is headless.
//
//   daq_bench [--docs=N] [--runs=R] [--keep=DIR]
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 1,000 documents and one run; without
// yaz-marcdump only DAQ and the bare loop are measured.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/daq/daqbench.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace {

double bareLoop(int n) {
  if (qelfix::open("KAT", 'r', 0) != 0) throw std::runtime_error("cannot open the database");
  const auto start = std::chrono::steady_clock::now();
  qelbench::readInOrder(n, 1);
  const double t = qelbench::secondsSince(start);
  qelfix::close();
  return t;
}

// DAQ exporting the range as kind 6 in UTF-8 into OUT.MRC.
double daqRun(int32_t first, int32_t last) { return daqbench::exportRange("U \\ENTE N N U N", "OUT.MRC", first, last); }

}  // namespace

int main(int argc, char** argv) {
  try {
    const qelbench::RunOptions o =
        qelbench::parseRunOptions(argc, argv, "usage: daq_bench [--docs=N] [--runs=R] [--keep=DIR]", true);
    qelbench::WorkDir dir("qelbench-daq");
    daqbench::daqSetup(dir, "kat");
    const auto [first, last] = qelbench::fillDatabase(o.docs, daqbench::kStructure, daqbench::document);
    const int probe = daqbench::run("yaz-marcdump", {"-V"});
    const bool yaz = probe >= 0 && probe != 127;
    double bare = 1e30, daq = 1e30, peer = 1e30;
    for (int i = 0; i < o.runs; ++i) {
      bare = std::min(bare, bareLoop(o.docs));
      daq = std::min(daq, daqRun(first, last));
      if (yaz) {
        const auto start = std::chrono::steady_clock::now();
        if (daqbench::run("yaz-marcdump", {"-i", "marc", "-o", "marc", "OUT.MRC"}, "YAZ.MRC") != 0)
          throw std::runtime_error("yaz-marcdump failed");
        peer = std::min(peer, qelbench::secondsSince(start));
      }
    }
    std::ifstream out("OUT.MRC", std::ios::binary | std::ios::ate);
    const long long bytes = static_cast<long long>(out.tellg());
    if (bytes <= 0) throw std::runtime_error("DAQ wrote nothing");
    qelbench::keepFiles(dir, o.keep);
    std::printf("documents: %d (numbers %d to %d), output: %lld bytes\n", o.docs, first, last, bytes);
    std::printf("bare read loop: %.0f documents/s (%.3f s)\n", o.docs / bare, bare);
    std::printf("DAQ kind 6 UTF-8: %.0f records/s (%.3f s)\n", o.docs / daq, daq);
    const auto rate = [](double r) { return qelbench::figure(r, "rec/s"); };
    if (yaz) {
      std::printf("yaz-marcdump -i marc -o marc: %.0f records/s (%.3f s)\n", o.docs / peer, peer);
      std::printf("ratio of times DAQ / yaz-marcdump: %.3f%s\n", daq / peer, daq <= 1.5 * peer ? "" : "  (above 1.5)");
      qelbench::reportRatio("daq export kind 6 / yaz-marcdump rewrite, times", rate(o.docs / daq),
                            rate(o.docs / peer), daq / peer, "<= 1.5");
    } else {
      std::printf("yaz-marcdump not found: no comparison\n");
    }
    qelbench::reportRatio("daq export kind 6 / bare read loop, rates", rate(o.docs / daq), rate(o.docs / bare),
                          bare / daq);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "daq_bench: %s\n", e.what());
    return 1;
  }
}
