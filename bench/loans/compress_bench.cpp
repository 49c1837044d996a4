// The compression of the loans file into rob.jox (the administrator's copy
// of every entry of the six indexes in key order, trees filled at the
// right edge once at the end, under the books database's lock) against a
// bare copy of the same entries into a new index file in the same run and
// directory: the same six indexes defined, each entry read with GETKEY and
// appended with ADDKEYx, SPRbt at the end.  The ratio compression / bare
// copy goes to the table of ratios.
//
//   qelbench_loanscomp [--tmpfs]
//   QEL_BENCH_LOANS=100000     current loans (lw and pw entries each)
//   QEL_BENCH_HISTORY=1000000  history entries (st)
//   QEL_BENCH_ROUNDS=3         rounds, both copies in each

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/benchsupport.h"
#include "bench/loans/loansbench.h"
#include "console/DOS-EKR.h"
#include "loans/admin/ADM.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "qelbench_loanscomp: %s\n", what);
  std::exit(1);
}

// A 32-byte identifier that orders as its number does.
void ident(char letter, int n, uint8_t* out) {
  char t[40];
  std::snprintf(t, sizeof t, "%c%08d\xFD", letter, n);
  if (loans::KLUbud(reinterpret_cast<const uint8_t*>(t), out, 0) != 0) fail("identifier");
}

// The loans file kat.jox: loans current loans (book i to reader i % 997)
// and history entries, each index filled in key order.
void makeJox(int nLoans, int nHistory) {
  if (const char* failed = loansbench::createJox()) fail(failed);
  const int32_t h = loans::FDjox;
  uint8_t key[80], data[80];
  loans::LoanBlock b;
  b.day = 11000;
  b.period = 30;
  for (int i = 0; i < nLoans; ++i) {  // lw: by book
    std::memset(data, 0, sizeof data);
    ident('B', i, key);
    ident('C', i % 997, data);
    loans::packLoanBlock(b, data + 32);
    if (ADDKEYx(h, "lw", key, 1 + i % 997, data) != ST_OK) fail("lw");
  }
  for (int r = 0; r < 997; ++r)  // pw: by reader, then book
    for (int i = r; i < nLoans; i += 997) {
      ident('C', r, key);
      ident('B', i, key + 32);
      loans::packLoanBlock(b, data);
      if (ADDKEYx(h, "pw", key, 1 + i, data) != ST_OK) fail("pw");
    }
  for (int i = 0; i < nHistory; ++i) {  // st: by loan date (one day per 1000 entries)
    std::memset(key, 0, sizeof key);
    char d[16];
    std::snprintf(d, sizeof d, "%02d%02d%02d000000", 10 + i / 336000, 1 + (i / 28000) % 12, 1 + (i / 1000) % 28);
    std::memcpy(key, d, 12);
    ident('B', i % 1000, key + 12);
    ident('C', i % 997, key + 44);
    key[76] = 1;
    if (ADDKEYx(h, "st", key, 1 + i % 1000, nullptr) != ST_OK) fail("st");
  }
  for (const char* s : {"lw", "pw", "st"})
    if (SPRbt(h, s) != ST_OK) fail("SPRbt");
  if (CLOSEX(h) != ST_OK) fail("CLOSEX");
  loans::FDjox = 0;
}

// The bare copy: the same entries into bare.jox.
void bareCopy() {
  plat::remove("bare.jox");
  if (MAKEX("bare.jox", loans::kJoxPage) != ST_OK) fail("bare MAKEX");
  int32_t h = 0;
  if (OPENX("bare.jox", 'W', &h) != ST_OK) fail("bare OPENX");
  const struct {
    const char* sym;
    int kl, dl;
  } defs[] = {{"lw", 32, 79}, {"pw", 64, 47}, {"lr", 44, 64}, {"pr", 64, 44}, {"st", 77, 0}, {"so", 38, 0}};
  for (const auto& d : defs)
    if (CREATXa(h, d.sym, d.kl, "a ", 'N', d.dl) != ST_OK) fail("bare CREATXa");
  for (const char* s : {"pw", "lw", "pr", "lr", "st", "so"}) {
    uint8_t key[80] = {}, data[80] = {};
    int32_t ref = 0;
    for (int rc = GETKEY(loans::FDjox, s, key, &ref, 'A', nullptr, 79, data); rc == ST_OK;
         rc = GETKEY(loans::FDjox, s, key, &ref, 'N', nullptr, 79, data))
      if (ADDKEYx(h, s, key, ref, data) != ST_OK) fail("bare ADDKEYx");
  }
  for (const char* s : {"lw", "pw", "lr", "pr", "st", "so"})
    if (SPRbt(h, s) != ST_OK) fail("bare SPRbt");
  if (CLOSEX(h) != ST_OK) fail("bare CLOSEX");
}

void compress() {
  plat::remove(loans::kRobJox);
  loans::AdmBazy none;
  if (loans::DOPjedA(0, none, {}) != 0) fail("DOPjedA");
}

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  qelbench::WorkDir dir("qelbench-loanscomp", qelbench::diskRoot(tmpfs));
  qelbench::headlessWithEscapes(dir, 1000);
  EKRust();
  if (::mkdir("TMP", 0755) != 0) fail("TMP");
  std::strcpy(NAZbaz, "kat");
  loans::WYKON2b();
  loans::WYKON2c();
  const int nLoans = qelbench::envInt("QEL_BENCH_LOANS", qelbench::sized(100000, 200));
  const int nHistory = qelbench::envInt("QEL_BENCH_HISTORY", qelbench::sized(1000000, 1000));
  const int rounds = qelbench::envInt("QEL_BENCH_ROUNDS", qelbench::sized(3, 1));
  makeJox(nLoans, nHistory);
  if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) fail("open");
  std::printf("files on %s; %d loans, %d history entries, %d rounds\n", qelbench::fsKind(dir.path()), nLoans,
              nHistory, rounds);
  // The first change of a desk's session judges the indexes it needs
  // whole (their trees read); each later one only by the directory.
  double first = 0, later = 0;
  for (double* t : {&first, &later}) {
    if (t == &first) loans::JOXspojnyZapomnij();
    *t = qelbench::seconds([] {
      if (loans::OTWbazRw('w') != 0 || loans::JOXspojny(loans::kJoxWyp) != 0) fail("whole");
      if (loans::OTWbazRw('r') != 0) fail("reopen");
    });
  }
  std::printf("indexes of a lend judged whole: first %.3f s, then %.6f s\n", first, later);
  const qelbench::Paired p = qelbench::pairedRounds(rounds, compress, bareCopy);
  qelbench::printPaired(rounds, "bare copy", {{"compression T", p}}, {"compression T"});
  qelbench::reportRatio("loans compression T / bare copy of its entries", qelbench::figure(p.ours, "s"),
                        qelbench::figure(p.other, "s"), p.ratio, "<= 1.5");
  loans::ZAMjox();
  return 0;
}
