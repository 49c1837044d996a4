// The loans desk: what the desk adds to the store's lend and return.
//   - ours: lend+return cycles through the real JOX program on the headless
//     console, a book and a reader found by identifier once, then per cycle
//     F8 (the first proposed period, no comment) and F7 with T; the time of
//     a run of 0 cycles (start, the pair, the desk, the end) is taken off,
//     so the figure is the cycles' own;
//   - the peer: the bare store cycle (WPIindW, then SKRindW on the loan) on
//     the same loans file in the same run and directory.
// The ratio desk / bare goes to the table of ratios.
//
//   qelbench_loansdesk [--tmpfs]
//   QEL_BENCH_CYCLES=200   cycles per measure (2 in a smoke run)
//   QEL_BENCH_DIR=dir      where the files go (the real disk by default)

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/loans/loansbench.h"
#include "console/DOS-EKR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "platform/process.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "tests/support/fixture.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "qelbench_loansdesk: %s\n", what);
  std::exit(1);
}

const char* const kBooks =
    "index ID sygnatura 20 flags 10 unique\n"
    "index TY tytul 60\n"
    "field 245 index TY\n"
    "sub a\n"
    "field 852\n"
    "sub h index ID loans 04\n"
    "sub s loans 40\n"
    "loanstd 0 30 14 5 3 0 0 0 50\n"
    "loanstatus 0 zwykły\n"
    "loanpass ab12\n"
    "doc\n245 $a Przedwiośnie\n852 $h Ż-101 $s 0\n"
    "doc\n245 $a Chłopi\n852 $h Ż-103 $s 0\n";

const char* const kReaders =
    "index ID karta 20 flags 10 unique\n"
    "index NA nazwisko 40\n"
    "field 100\n"
    "sub a index ID loans 04\n"
    "sub n index NA\n"
    "sub s loans 40\n"
    "doc\n100 $a C1 $n Kowalska, Anna $s 0\n"
    "doc\n100 $a C4 $n Żak, Łucja $s 0\n";

void write(const std::string& name, const std::string& text) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) fail(name.c_str());
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

void ident(const std::string& text, uint8_t* out) {
  std::string t = qelfix::mz(text) + '\xFD';
  if (loans::KLUbud(reinterpret_cast<const uint8_t*>(t.data()), out, 0) != 0) fail("identifier");
}

// One bare lend and return of Ż-103 by C4 (documents 6 and 6).
void bareCycle() {
  std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
  ident("Ż-103", loans::PTRsygWL);
  ident("C4", loans::PTRideWL);
  loans::LoanBlock b;
  b.day = 11752;
  b.period = 30;
  loans::ustBlokWL(b);
  loans::nrdok[0] = 6;
  loans::nrdok[1] = 6;
  if (loans::WPIindW() != 0) fail("lend");
  loans::MOVstrWP();
  if (loans::SKRindW() != 0) fail("return");
}

// Seconds of one JOX run of n cycles; its exit code must be 0.
double deskRun(int n) {
  std::string keys = "\\ENTE  a b 1 2 D \\ESC Ż-103 \\ENTE \\TBL \\ESC C4 \\ENTE \\TBL\n";
  for (int i = 0; i < n; ++i) keys += "\\F8 \\ENTE \\ENTE \\F7 T\n";
  keys += "\\FC0 \\F0 \\F0\n";
  write("deskkeys", keys);
  setenv("QEL_KEYS", "deskkeys", 1);
  setenv("QEL_SCREEN", "deskscreen", 1);
  int rc = -1;
  const double s = qelbench::seconds([&] {
    rc = plat::spawn({std::string(QEL_BIN_DIR) + "/JOX", "bazospis"}, true);
  });
  if (rc != 0) {
    std::fprintf(stderr, "JOX exit code %d\n", rc);
    std::string screen;
    if (FILE* f = std::fopen("deskscreen", "rb")) {
      char b[4096];
      size_t k = std::fread(b, 1, sizeof b, f);
      screen.assign(b, k);
      std::fclose(f);
    }
    std::fputs(screen.c_str(), stderr);
    if (const char* keep = std::getenv("QEL_BENCH_KEEP")) {
      std::error_code ec;
      std::filesystem::copy(".", keep, std::filesystem::copy_options::recursive, ec);
    }
    fail("JOX did not end in order");
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  qelbench::WorkDir dir("qelbench-loansdesk", qelbench::diskRoot(tmpfs));
  qelbench::headlessWithEscapes(dir, 1000);
  setenv("QEL_CLOCK", "2024-03-05 09:07:45", 1);
  EKRust();
  const int n = qelbench::envInt("QEL_BENCH_CYCLES", qelbench::sized(200, 2));
  if (!qelfix::build("czyt", kReaders).empty() || !qelfix::build("kat", kBooks).empty()) fail("fixture");
  if (::mkdir("TMP", 0755) != 0) fail("TMP");
  if (qelfix::open("kat", 'r') != 0) fail("open kat");
  std::strcpy(NAZbaz, "kat");
  loans::WYKON2b();
  loans::WYKON2c();
  loans::KLUkodUst(0, &OPIind.e[1]);  // both sides as the identifier index ID
  loans::KLUkodUst(1, &OPIind.e[1]);
  if (const char* failed = loansbench::createEmptyJox()) fail(failed);
  std::printf("files on %s; %d cycles a measure\n", qelbench::fsKind(dir.path()), n);
  // The bare cycles, median of three rounds.
  std::vector<double> bare;
  for (int r = 0; r < 3; ++r) bare.push_back(qelbench::seconds([&] {
    for (int i = 0; i < n; ++i) bareCycle();
  }));
  loans::ZAMjox();
  qelfix::close();
  // The desk: the same files, JOX on the headless console.
  write("joxv.hlp", "$Hjox\r\nHELP operatora\r\n");
  write("bazospis", "SYS\nKsiazki r kat czyt\n");
  std::vector<double> desk;
  for (int r = 0; r < 3; ++r) {
    const double empty = deskRun(0);
    const double full = deskRun(n);
    desk.push_back(full > empty ? full - empty : full);
  }
  const double bareRate = n / qelbench::median(bare);
  const double deskRate = n / qelbench::median(desk);
  std::printf("bare store cycle  %10.0f cycles/s\n", bareRate);
  std::printf("through JOX       %10.0f cycles/s\n", deskRate);
  qelbench::reportRatio("loans desk cycle", qelbench::figure(deskRate, "cyc/s"), qelbench::figure(bareRate, "cyc/s"),
                        deskRate / bareRate);
  return 0;
}
