// DAQ's import on 100,000 records: the exchange program importing a file
// of USMARC records in UTF-8 (kind 10, import kind P: with the keys of six
// indexes, under the journal) into an empty database on the disk, against
// the same import into a database in memory (tmpfs, /dev/shm), and against
// the core's bare save loop of the same documents with their keys (PISZbaz
// and KLbaz under the same journal, in process, on the disk), in the same
// run; and the record reader alone (in process, every record laid out in
// the edit form) against yaz-marcdump parsing the same file ("-n").  The
// file is DAQ's own kind 6 export in UTF-8 of generated documents.  Each
// side runs R times; the best time of each gives records per second.
// Goals: the import on the disk at least 0.5 of its rate on tmpfs (what the
// journal's syncs cost), the import at least 0.7 of the bare loop's rate,
// the reader at least 0.5 of yaz-marcdump's.  The disk is where the
// benchmark's executable lies (the build tree), or $QEL_BENCH_DIR.
//
//   daq_usmarc_bench [--docs=N] [--runs=R] [--keep=DIR]
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 1,000 records and one run; without
// yaz-marcdump the reader's comparison is left out.

#include <fcntl.h>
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
#include "console/MENU.h"
#include "platform/dosfile.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRg.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "tests/support/fixture.h"

namespace {

// Journaled blocks after which the import engine restarts the journal.
constexpr int kJournalRestart = kBulkJournal;

// Six indexes: authors (100, 700), titles, subjects, publishers, years,
// record numbers.
const char* kStructure =
    "index AU autorzy 40\nindex TY tytuly 60\nindex HA hasla 30\nindex WY wydawcy 30\n"
    "index RK lata 8\nindex NR numery 16\n"
    "field LDR\nsub b\nsub c\nsub d\nsub h\n"
    "field 001\nsub a index NR\n"
    "field 008\nsub a\n"
    "field 100\nsub \\xFC\nsub a index AU\n"
    "field 245\nsub \\xFC\nsub a index TY\nsub b\nsub c\n"
    "field 260\nsub a\nsub b index WY\nsub c index RK\n"
    "field 300\nsub a\nsub c\n"
    "field 650\nsub \\xFC\nsub a index HA\n"
    "field 700\nsub \\xFC\nsub a index AU\n";

using daqbench::document;
using daqbench::run;
using daqbench::typed;

void daq(const std::string& list, const std::string& keys) {
  qelbench::writeFile("keys", keys + "\n");
  if (run(std::string(QEL_BIN_DIR) + "/DAQ", {list}) != 0) throw std::runtime_error("DAQ failed");
}

// Removes the files of the database of the name (upper case) left by the
// run before.
void dropDatabase(const std::string& name) {
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().rfind(name + ".", 0) == 0) std::filesystem::remove(e.path());
}

// The documents of a database.
int countDocuments(const char* name) {
  if (qelfix::open(name, 'r', 0) != 0) throw std::runtime_error("cannot open the database");
  int n = 0;
  // Numbers begin after the description's own records; -1 past the file.
  for (int32_t k = 1, r; (r = CZYTbaz(0, k)) != -1; ++k) n += r == 0;
  qelfix::close();
  return n;
}

// DAQ importing IN.MRC as kind 10 in UTF-8, import kind P, into an empty IMP.
double importRun(int docs) {
  dropDatabase("IMP");
  if (!qelfix::build("IMP", kStructure, 1014).empty()) throw std::runtime_error("cannot build IMP");
  const auto start = std::chrono::steady_clock::now();
  daq("impspis", "\\ENTE \\F3 P N Z \\ENTE U N " + typed("IN.MRC") + "\\ENTE \\ESC \\ESC \\F0 \\F0 \\F0");
  const double t = qelbench::secondsSince(start);
  const int stored = countDocuments("IMP");
  if (stored != docs)
    throw std::runtime_error("the import stored " + std::to_string(stored) + " of " + std::to_string(docs) + " records");
  return t;
}

// The core's save loop: each document (parsed beforehand) into the record
// buffer, written as a new one and given its keys, under the journal,
// which is restarted (the files reopened for writing) after as many
// journaled blocks as the core's import engine lets it hold.
double bareRun(const std::vector<qelfix::Document>& docs) {
  dropDatabase("BARE");
  if (!qelfix::build("BARE", kStructure, 1014).empty()) throw std::runtime_error("cannot build BARE");
  if (qelfix::open("BARE", 'w', 1) != 0) throw std::runtime_error("cannot open BARE");
  const auto start = std::chrono::steady_clock::now();
  for (const qelfix::Document& d : docs) {
    if (!qelfix::load(d) || PISZbaz(0, -1) != 0) throw std::runtime_error("cannot save");
    if (KLbaz(1, -1, -1) != 0) throw std::runtime_error("cannot add the keys");
    // The journal restarted as the core's import restarts it.
    if (btKRON.count > kJournalRestart && WPRstkro() != 0) throw std::runtime_error("cannot restart the journal");
  }
  qelfix::close();
  const double t = qelbench::secondsSince(start);
  if (countDocuments("BARE") != static_cast<int>(docs.size())) throw std::runtime_error("the save loop lost records");
  return t;
}

// The reader alone: every record of IN.MRC laid out in the edit form.
double readerRun(int docs) {
  if (qelfix::open("IMP", 'r', 0) != 0) throw std::runtime_error("cannot open IMP");
  USTLDR();
  RDwe = 10;
  WskKod1 = 3;
  RDwe4 = RDwe3 = 0;
  BLwe = 0;
  FDwe = ::open("IN.MRC", O_RDONLY);
  if (FDwe < 0) throw std::runtime_error("cannot open IN.MRC");
  const auto start = std::chrono::steady_clock::now();
  WPRgpoc();
  int n = 0, r;
  while ((r = WPRg()) != -1)
    if (r == 0) ++n;
  const double t = qelbench::secondsSince(start);
  plat::close_settled(FDwe);
  FDwe = -1;
  qelfix::close();
  if (n != docs) throw std::runtime_error("the reader did not read every record");
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const qelbench::RunOptions o =
        qelbench::parseRunOptions(argc, argv, "usage: daq_usmarc_bench [--docs=N] [--runs=R] [--keep=DIR]", true);
    qelbench::WorkDir dir("qelbench-daqimp", qelbench::diskRoot(false));
    daqbench::daqSetup(dir, "kat");
    qelbench::writeFile("impspis", "SYS\nImport R {I=?} imp\n");
    const auto [first, last] = qelbench::fillDatabase(o.docs, kStructure, document);
    daq("bazospis", "\\ENTE \\F4 U \\ENTE N N U N " + typed("IN.MRC") + "\\ENTE T \\F7 " + std::to_string(first) +
                        " \\ENTE " + std::to_string(last) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
    std::vector<qelfix::Document> docs(static_cast<size_t>(o.docs));
    for (int i = 1; i <= o.docs; ++i)
      if (!qelfix::parseDocument(document(i), docs[static_cast<size_t>(i - 1)])) throw std::runtime_error("bad document");
    const int probe = run("yaz-marcdump", {"-V"});
    const bool yaz = probe >= 0 && probe != 127;
    // The same import in memory: the files it needs copied into a directory
    // on tmpfs (where there is none, the temporary directory).
    const std::string disk = dir.path();
    const std::string memRoot = ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : qelbench::tempRoot();
    qelbench::WorkDir mem("qelbench-daqimp-mem", memRoot);
    std::filesystem::create_directory("TMP");
    for (const char* f : {"impspis", "daqv.hlp", "IN.MRC"})
      std::filesystem::copy_file(disk + "/" + f, mem.path() + "/" + f);
    auto inDir = [](const std::string& d) {
      std::filesystem::current_path(d);
      setenv("QEL_KEYS", (d + "/keys").c_str(), 1);
    };
    double imp = 1e30, impMem = 1e30, bare = 1e30, reader = 1e30, peer = 1e30;
    for (int i = 0; i < o.runs; ++i) {
      inDir(mem.path());
      impMem = std::min(impMem, importRun(o.docs));
      inDir(disk);
      imp = std::min(imp, importRun(o.docs));
      bare = std::min(bare, bareRun(docs));
      reader = std::min(reader, readerRun(o.docs));
      if (yaz) {
        const auto start = std::chrono::steady_clock::now();
        if (run("yaz-marcdump", {"-n", "IN.MRC"}) != 0) throw std::runtime_error("yaz-marcdump failed");
        peer = std::min(peer, qelbench::secondsSince(start));
      }
    }
    qelbench::keepFiles(dir, o.keep);
    const auto rate = [](double r) { return qelbench::figure(r, "rec/s"); };
    std::printf("records: %d, input %lld bytes; the disk: %s (%s), memory: %s (%s)\n", o.docs,
                static_cast<long long>(std::filesystem::file_size("IN.MRC")), disk.c_str(), qelbench::fsKind(disk),
                mem.path().c_str(), qelbench::fsKind(mem.path()));
    std::printf("DAQ import kind 10 UTF-8, P, 6 indexes, journal, on the disk: %.0f records/s (%.3f s)\n", o.docs / imp,
                imp);
    std::printf("the same import on tmpfs: %.0f records/s (%.3f s)\n", o.docs / impMem, impMem);
    std::printf("ratio of rates disk / tmpfs: %.3f%s\n", impMem / imp, impMem / imp >= 0.5 ? "" : "  (below 0.5)");
    qelbench::reportRatio("daq import kind 10 on the disk / on tmpfs, rates", rate(o.docs / imp), rate(o.docs / impMem),
                          impMem / imp, ">= 0.5");
    std::printf("bare save loop with keys, journal: %.0f records/s (%.3f s)\n", o.docs / bare, bare);
    std::printf("ratio of rates import / bare loop: %.3f%s\n", bare / imp, bare / imp >= 0.7 ? "" : "  (below 0.7)");
    qelbench::reportRatio("daq import kind 10 / bare save loop, rates", rate(o.docs / imp), rate(o.docs / bare),
                          bare / imp, ">= 0.7");
    std::printf("reader alone: %.0f records/s (%.3f s)\n", o.docs / reader, reader);
    if (yaz) {
      std::printf("yaz-marcdump -n: %.0f records/s (%.3f s)\n", o.docs / peer, peer);
      std::printf("ratio of rates reader / yaz-marcdump: %.3f%s\n", peer / reader, peer / reader >= 0.5 ? "" : "  (below 0.5)");
      qelbench::reportRatio("daq kind 10 reader / yaz-marcdump -n, rates", rate(o.docs / reader), rate(o.docs / peer),
                            peer / reader, ">= 0.5");
    } else {
      std::printf("yaz-marcdump not found: no comparison\n");
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "daq_usmarc_bench: %s\n", e.what());
    return 1;
  }
}
