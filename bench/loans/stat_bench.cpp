// The loans desk's statistics and rankings over a large history.
//
// A statistic of the loans of a year (classified by the readers' and the
// books' status, both documents of every loan found through the
// identifier indexes and read) against a bare walk of the same history
// entries that finds and reads the same two documents per loan, in the
// same run: the ratio statistic / bare walk goes to the table of ratios.
// Then the ranking of the readers by loan count, each phase timed: the
// counter file, the loans counted, the sorted file and the zero list, the
// list from the most lent down.
//
//   qelbench_loansstat [--tmpfs]
//   QEL_BENCH_HISTORY=100000  history entries (st)
//   QEL_BENCH_READERS=100000  readers
//   QEL_BENCH_BOOKS=10000     books
//   QEL_BENCH_ROUNDS=3        rounds of the pair

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/benchsupport.h"
#include "bench/loans/loansbench.h"
#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXOGR.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXRAN.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSTA.h"
#include "loans/lib/JOXTYS.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "tests/support/fixture.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "qelbench_loansstat: %s\n", what);
  std::exit(1);
}

std::string readerId(int i) {
  char t[16];
  std::snprintf(t, sizeof t, "C%06d", i);
  return t;
}
std::string bookId(int i) {
  char t[16];
  std::snprintf(t, sizeof t, "K%06d", i);
  return t;
}

void coded(const std::string& id, uint8_t* out) {
  const std::string t = id + '\xFD';
  if (loans::KLUbud(reinterpret_cast<const uint8_t*>(t.c_str()), out, 0) != 0) fail("identifier");
}

// The pair: books with a copy each (identifier 852 $h, status $s), readers
// (identifier 100 $a, status $s).
void buildPair(int nBooks, int nReaders) {
  std::string books =
      "index ID sygnatura 20 flags 10 unique\n"
      "field 245\nsub a\nfield 852\nsub h index ID loans 04\nsub s loans 40\n";
  for (int i = 0; i < nBooks; ++i)
    books += "doc\n245 $a Tytul " + std::to_string(i) + "\n852 $h " + bookId(i) + " $s " + std::to_string(i % 3) + "\n";
  std::string readers =
      "index ID karta 20 flags 10 unique\n"
      "field 100\nsub a index ID loans 04\nsub s loans 40\n";
  for (int i = 0; i < nReaders; ++i)
    readers += "doc\n100 $a " + readerId(i) + " $s " + std::to_string(i % 4) + "\n";
  if (!qelfix::build("czyt", readers).empty()) fail("readers");
  if (!qelfix::build("kat", books).empty()) fail("books");
}

// The loans file with n history entries over the days of 2023, each a loan
// of book i % books to reader (i * 7) % readers, returned after a week.
void buildHistory(int n, int nBooks, int nReaders) {
  if (qelfix::open("kat", 'r') != 0) fail("open kat");
  loans::KLUkodUst(0, &OPIind.e[1]);  // both sides as the identifier index ID
  loans::KLUkodUst(1, &OPIind.e[1]);
  if (const char* failed = loansbench::createJox()) fail(failed);
  const int32_t h = loans::FDjox;
  for (int i = 0; i < n; ++i) {
    uint8_t key[80] = {};
    const int day = i * 365 / n;
    const int month = 1 + day / 31 % 12, dom = 1 + day % 28;
    char d[16];
    std::snprintf(d, sizeof d, "23%02d%02d23%02d%02d", month, dom, month, dom + (dom <= 21 ? 7 : 0));
    std::memcpy(key, d, 12);
    coded(bookId(i % nBooks), key + 12);
    coded(readerId(static_cast<int>((static_cast<int64_t>(i) * 7) % nReaders)), key + 44);
    key[76] = 1;
    if (ADDKEY(h, "st", key, 1 + i % nBooks, nullptr) != ST_OK) fail("st");
  }
  if (CLOSEX(h) != ST_OK) fail("CLOSEX");
  loans::FDjox = 0;
  loans::KLUkodUst(0, nullptr);
  loans::KLUkodUst(1, nullptr);
  qelfix::close();
}

// The pair opened as the desk opens it (both read-only, the loans file).
void openPair() {
  if (!loans::PTRB2) loans::DajBufory();
  if (loansbench::openPairDb(0, "kat") != 0 || loansbench::openPairDb(1, "czyt") != 0) fail("open pair");
  loans::EKRllpp = 0;
  loans::WYKON2b();
  loans::WYKON2c();
  if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) fail("loans file");
}

// The description: readers' status, books' status, classifier 8.
void describe() {
  auto& o = loans::LAXopis;
  o = {};
  o.n = 2;
  o.database[0] = 1;
  o.element[0] = static_cast<int16_t>(loans::SZSTRPQ("100", 3, "s", 1, 1));
  o.database[1] = 0;
  o.element[1] = static_cast<int16_t>(loans::SZSTRPQ("852", 3, "s", 1, 0));
  o.classifier[0] = o.classifier[1] = 8;
  if (o.element[0] < 0 || o.element[1] < 0) fail("elements");
  for (int r = 0; r < 2; ++r)
    if (loans::ALGOR(r, -2) < 0) fail("classifier");
  if (loans::LAXprz() != 0) fail("classes");
  std::memcpy(o.from, "20230101", 8);
  std::memcpy(o.to, "20231231", 8);
}

void statistic() {
  if (loans::LAXrodzaj('W') != 0) fail("kind");
  loans::LAXzer();
  loans::LAXwiaz();
  if (loans::LAXtysW() != 0) fail("statistic stopped");
}

// The loans the last statistic counted.
int64_t countedLoans() {
  int64_t n = 0;
  for (int32_t i = 0; i < loans::kLicznikow; ++i) n += loans::LAXlicz[i];
  return n;
}

int64_t walked = 0;

// The bare walk: the same entries of st, each loan's book and reader found
// through their identifier indexes and read.
void bareWalk() {
  walked = 0;
  for (int state = loans::LAXdaj(0); state == 3; state = loans::LAXdaj(state)) {
    loans::OGRdok(0, loans::PTRsygST);
    loans::OGRdok(1, loans::PTRideST);
    ++walked;
  }
}

double timed(const std::function<void()>& f) { return qelbench::seconds(f); }

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  qelbench::WorkDir dir("qelbench-loansstat", qelbench::diskRoot(tmpfs));
  qelbench::headlessWithEscapes(dir, 1000);
  EKRust();
  if (::mkdir("TMP", 0755) != 0) fail("TMP");
  const int nHistory = qelbench::envInt("QEL_BENCH_HISTORY", qelbench::sized(100000, 500));
  const int nReaders = qelbench::envInt("QEL_BENCH_READERS", qelbench::sized(100000, 300));
  const int nBooks = qelbench::envInt("QEL_BENCH_BOOKS", qelbench::sized(10000, 100));
  const int rounds = qelbench::envInt("QEL_BENCH_ROUNDS", qelbench::sized(3, 1));
  buildPair(nBooks, nReaders);
  buildHistory(nHistory, nBooks, nReaders);
  openPair();
  describe();
  std::printf("files on %s; %d history entries, %d readers, %d books, %d rounds\n", qelbench::fsKind(dir.path()),
              nHistory, nReaders, nBooks, rounds);

  const qelbench::Paired p = qelbench::pairedRounds(rounds, statistic, bareWalk);
  if (countedLoans() != walked || walked != nHistory) fail("the statistic and the walk disagree");
  qelbench::printPaired(rounds, "bare st walk reading both documents", {{"loans statistic", p}}, {"loans statistic"});
  qelbench::reportRatio("loans statistic / bare st walk reading both documents", qelbench::figure(p.ours, "s"),
                        qelbench::figure(p.other, "s"), p.ratio, "<= 1.5");

  // The ranking of the readers, phase by phase.
  loans::LAXstrona = 1;
  loans::PoId0 = 1;
  loans::LAXrodz = 0;
  loans::LAXzwr = 0;
  loans::LAXdzien = 0;
  if (loans::LAXrobOtw() != 0) fail("jox.rob");
  const double t1 = timed([] {
    if (loans::LAXtysL1() != 0) fail("phase 1");
  });
  const double t2 = timed([] {
    if (loans::LAXtysL2() != 0) fail("phase 2");
  });
  const double t3 = timed([] {
    if (loans::LAXtysL3() != 0) fail("phase 3");
  });
  loans::LAXrobZam();
  const double t4 = timed([] {
    if (loans::LAXtysL4d() != 0) fail("phase 4 list");
  });
  std::printf("ranking of %d readers over %d loans: phase 1 (counter file) %.3f s, phase 2 (loans counted) %.3f s, "
              "phase 3 (sorted file, zero list) %.3f s, phase 4 (list from the most lent) %.3f s\n",
              nReaders, nHistory, t1, t2, t3, t4);
  // Every reader is in the ranking or in the zero list.
  std::string ranked, zero;
  plat::read_file("jox2.zaz", ranked);
  plat::read_file("jox0.zaz", zero);
  int64_t listed = 0;
  for (char c : ranked + zero) listed += c == ',';
  if (listed != nReaders) fail("readers missing from the ranking and the zero list");
  loans::ZAMjox();
  return 0;
}
