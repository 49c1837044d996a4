// The loans store on the disk.
//   - cycles: a lend (lw, pw, st, so) and its return (pw, lw, st, so, st),
//     each operation under the books database's lock and in its own write
//     window of the loans file, without and with the journal (letter Z);
//   - the peer: the project's bare document save with its key, in the same
//     run and directory: the document file and the index file reopened for
//     writing under their journals, a 1 KB record added and its key, both
//     closed as one commit (as the cataloguing program saves a new
//     document);
//   - desks: 1, 4 and 16 processes doing cycles on one loans file, each on
//     copies of its own: cycles per second of them all, and the time each
//     take of the lock waited, p50 and p99.
// The ratio journaled cycle / document save goes to the table of ratios.
//
//   qelbench_loans [--tmpfs]
//   QEL_BENCH_CYCLES=200   cycles per measure (5 in a smoke run)
//   QEL_BENCH_DIR=dir      where the files go (the real disk by default)

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/loans/loansbench.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "qelbench_loans: %s\n", what);
  std::exit(1);
}

int cycles() {
  static const int n = qelbench::envInt("QEL_BENCH_CYCLES", qelbench::sized(200, 5));
  return n;
}

void ident(const std::string& text, uint8_t* out) {
  std::string t = text + '\xFD';
  if (loans::KLUbud(reinterpret_cast<const uint8_t*>(t.data()), out, 0) != 0) fail("identifier");
}

// One lend and its return of copy `book` by reader `reader`; the lock waits
// of both go to waits when given.
void cycle(const std::string& book, const std::string& reader, int32_t bookDoc, int32_t readerDoc,
           std::vector<double>* waits = nullptr) {
  std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
  ident(book, loans::PTRsygWL);
  ident(reader, loans::PTRideWL);
  loans::LoanBlock b;
  b.day = 11752;
  b.period = 30;
  loans::ustBlokWL(b);
  loans::nrdok[0] = bookDoc;
  loans::nrdok[1] = readerDoc;
  if (loans::WPIindW() != 0) fail("lend");
  if (waits) waits->push_back(static_cast<double>(loans::SEMAczek) / 1e6);
  loans::MOVstrWP();
  if (loans::SKRindW() != 0) fail("return");
  if (waits) waits->push_back(static_cast<double>(loans::SEMAczek) / 1e6);
}

void makeJox() {
  if (const char* failed = loansbench::createEmptyJox()) fail(failed);
}

// Seconds of n document saves with their key.
double documentSaves(int n) {
  if (MAKEF("dok.baz", 1014) != ST_OK || MAKEX("dok.ind", 2048) != ST_OK) fail("dok");
  int32_t hi = 0;
  if (OPENX("dok.ind", 'W', &hi) != ST_OK || CREATXa(hi, "AU", 40, "a ", 'D', 0) != ST_OK) fail("dok.ind");
  CLOSEX(hi);
  std::string rec(1000, 'x');
  return qelbench::seconds([&] {
    for (int i = 0; i < n; ++i) {
      int32_t hb = 0, bl = 0;
      if (OPENF("dok.baz", 'V', &hb, &bl) != ST_OK || OPENX("dok.ind", 'V', &hi) != ST_OK) fail("save open");
      int32_t recno = 0;
      std::snprintf(rec.data(), rec.size(), "dokument %d", i);
      const int added = ADDREC(hb, &recno, rec.data(), static_cast<int32_t>(rec.size()), 0);
      if (added != ST_OK && added != ST_FEWFREE) fail("ADDREC");
      uint8_t key[40] = {};
      std::snprintf(reinterpret_cast<char*>(key), sizeof key, "autor %d", i % 97);
      if (ADDKEY(hi, "AU", key, recno, nullptr) != ST_OK) fail("ADDKEY");
      const int32_t both[2] = {hb, hi};
      if (btCloseTogether(both, 2) != ST_OK) fail("close");
    }
  });
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

struct DeskRun {
  double cyclesPerSecond;
  double p50ms, p99ms;
};

// n desk processes, each doing `each` cycles on its own copies.
DeskRun desks(int n, int each) {
  const std::string waits = "waits" + std::to_string(n);
  std::remove(waits.c_str());
  const double s = qelbench::seconds([&] {
    std::vector<pid_t> pids;
    for (int d = 0; d < n; ++d) {
      pid_t p = fork();
      if (p == 0) {
        loans::ZAMjox();
        btCacheReset();
        if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) _exit(3);
        // The desk's user answers T when the lock stays taken long.
        const std::string keys = "keys" + std::to_string(d);
        FILE* k = std::fopen(keys.c_str(), "w");
        for (int i = 0; i < 20000; ++i) std::fputs("T \\ESC ", k);
        std::fclose(k);
        FDskr = std::fopen(keys.c_str(), "rb");
        std::vector<double> ms;
        for (int i = 0; i < each; ++i) {
          const std::string book = "d" + std::to_string(d) + "k" + std::to_string(i % 50);
          std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
          cycle(book, "c" + std::to_string(d), 1 + d * 100 + i % 50, 10000 + d, &ms);
        }
        FILE* f = std::fopen(waits.c_str(), "a");
        for (double w : ms) std::fprintf(f, "%.3f\n", w);
        std::fclose(f);
        _exit(0);
      }
      pids.push_back(p);
    }
    for (pid_t p : pids) {
      int status = 0;
      waitpid(p, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("a desk failed");
    }
  });
  std::vector<double> w;
  if (FILE* f = std::fopen(waits.c_str(), "r")) {
    double x;
    while (std::fscanf(f, "%lf", &x) == 1) w.push_back(x);
    std::fclose(f);
  }
  return {n * each / s, percentile(w, 0.5), percentile(w, 0.99)};
}

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  qelbench::WorkDir dir("qelbench-loans", qelbench::diskRoot(tmpfs));
  qelbench::headlessWithEscapes(dir, 1000);
  EKRust();
  if (::mkdir("TMP", 0755) != 0) fail("TMP");
  std::strcpy(NAZbaz, "kat");
  wskop3 = 0x40;
  loans::WYKON2b();
  loans::WYKON2c();
  makeJox();
  const int n = cycles();
  std::printf("files on %s; %d cycles a measure\n", qelbench::fsKind(dir.path()), n);

  loans::JOXopc.journal = false;
  const double plain = qelbench::seconds([&] {
    for (int i = 0; i < n; ++i) cycle("k" + std::to_string(i % 50), "c1", 1 + i % 50, 100);
  });
  loans::JOXopc.journal = true;
  const double journal = qelbench::seconds([&] {
    for (int i = 0; i < n; ++i) cycle("k" + std::to_string(i % 50), "c2", 1 + i % 50, 101);
  });
  const double saves = documentSaves(n);
  std::printf("\n%-40s %12s\n", "", "per second");
  std::printf("%-40s %12.1f\n", "lend+return cycles, no journal", n / plain);
  std::printf("%-40s %12.1f\n", "lend+return cycles, journal", n / journal);
  std::printf("%-40s %12.1f\n", "document saves with key, journal", n / saves);
  qelbench::reportRatio("loans lend+return cycle (journal) / document save", qelbench::figure(n / journal, "cycle/s"),
                        qelbench::figure(n / saves, "doc/s"), (n / journal) / (n / saves));
  qelbench::reportRatio("loans lend+return cycle (no journal) / document save",
                        qelbench::figure(n / plain, "cycle/s"), qelbench::figure(n / saves, "doc/s"),
                        (n / plain) / (n / saves));

  loans::JOXopc.journal = true;
  std::printf("\n%-8s %12s %14s %14s\n", "desks", "cycles/s", "lock wait p50", "lock wait p99");
  for (int p : {1, 4, 16}) {
    const DeskRun r = desks(p, std::max(2, n / p));
    std::printf("%-8d %12.1f %11.2f ms %11.2f ms\n", p, r.cyclesPerSecond, r.p50ms, r.p99ms);
  }
  loans::ZAMjox();
  return 0;
}
