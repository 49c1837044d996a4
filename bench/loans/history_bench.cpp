// The loan history of one reader written to joxo.txt (the history menu's
// W: the walk of index st from its last key backwards, each entry of the
// reader shown with its book's document in the panel and written with the
// book's short description and the dates line) against a bare walk of the
// same st range in the same run: GETKEY from the last key backwards,
// comparing each key's reader identifier and counting the reader's
// entries.  Its seconds and the ratio history / bare walk go to the table
// of ratios.
//
//   qelbench_loanshist [--tmpfs]
//   QEL_BENCH_HISTORY=100000  st entries of the reader (one in ten more
//                             entries of another reader between them)
//   QEL_BENCH_BOOKS=1000      book documents
//   QEL_BENCH_ROUNDS=3        rounds, both walks in each

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/benchsupport.h"
#include "bench/loans/loansbench.h"
#include "console/DOS-EKR.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXHIS.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXROZ.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "tests/support/fixture.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "qelbench_loanshist: %s\n", what);
  std::exit(1);
}

std::string name(char letter, int n) {
  char t[16];
  std::snprintf(t, sizeof t, "%c%08d", letter, n);
  return t;
}

// The identifier of a text as the open books database codes it.
void ident(const std::string& text, uint8_t* out) {
  std::string t = text + "\xFD";
  if (loans::KLUbud(reinterpret_cast<const uint8_t*>(t.data()), out, 0) != 0) fail("identifier");
}

void databases(int books) {
  std::string k =
      "index ID sygnatura 20 flags 10 unique\n"
      "field 245\nsub a loans 08\n"
      "field 852\nsub h index ID loans 04\nsub s loans 40\n"
      "loanstd 0 30 14 5 3 0 0 0 50\n";
  for (int i = 0; i < books; ++i) k += "doc\n245 $a Tytul " + std::to_string(i) + "\n852 $h " + name('B', i) + " $s 0\n";
  if (!qelfix::build("kat", k).empty()) fail("books");
  const std::string c =
      "index ID karta 20 flags 10 unique\n"
      "field 100\nsub a index ID loans 04\nsub n loans 08\nsub s loans 40\n"
      "doc\n100 $a C00000000 $n Czytelnik pierwszy $s 0\n"
      "doc\n100 $a C00000001 $n Czytelnik drugi $s 0\n";
  if (!qelfix::build("czyt", c).empty()) fail("readers");
}

// kat.jox with st alone filled, in key order: per loan day 100 entries of
// the reader C00000000, one in ten followed by one of C00000001.
void loansFile(int entries, int books) {
  if (qelfix::open("kat", 'r') != 0) fail("kat");
  std::strcpy(NAZbaz, "kat");
  loans::WYKON2b();
  loans::WYKON2c();
  loans::KLUkodUst(0, &OPIind.e[1]);  // both sides as the identifier index ID
  loans::KLUkodUst(1, &OPIind.e[1]);
  if (const char* failed = loansbench::createJox()) fail(failed);
  const int32_t h = loans::FDjox;
  uint8_t reader[32], other[32];
  ident(name('C', 0), reader);
  ident(name('C', 1), other);
  const int step = books / 100 > 1 ? books / 100 : 1;
  for (int i = 0; i < entries; ++i) {
    uint8_t key[80] = {};
    char d[16];
    std::snprintf(d, sizeof d, "%02d%02d%02d%s", 10 + i / 33600, 1 + (i / 2800) % 12, 1 + (i / 100) % 28,
                  i % 3 == 0 ? "000000" : "240305");
    std::memcpy(key, d, 12);
    const int book = (i % 100) * step;
    ident(name('B', book), key + 12);
    std::memcpy(key + 44, reader, 32);
    key[76] = i % 3 == 0 ? 0 : 1;
    if (ADDKEYx(h, "st", key, 1 + book, nullptr) != ST_OK) fail("st");
    if (i % 10 == 0 && book + 1 < books) {
      ident(name('B', book + 1), key + 12);
      std::memcpy(key + 44, other, 32);
      if (ADDKEYx(h, "st", key, 2 + book, nullptr) != ST_OK) fail("st other");
    }
  }
  if (SPRbt(h, "st") != ST_OK) fail("SPRbt");
  if (CLOSEX(h) != ST_OK) fail("CLOSEX");
  loans::FDjox = 0;
  loans::KLUkodUst(0, nullptr);
  loans::KLUkodUst(1, nullptr);
  qelfix::close();
}

// The history of C00000000 into a fresh joxo.txt.
void history() {
  plat::remove("joxo.txt");
  loans::FDeks = plat::open("joxo.txt", O_WRONLY | O_CREAT | O_APPEND, 0664);
  if (loans::FDeks < 0) fail("joxo.txt");
  loans::NRopeh = 2;
  loans::NRopeh1 = 1;
  std::strcpy(loans::HISide, "C00000000");
  loans::HISjox3(0, 9);
  plat::close_settled(loans::FDeks);
  loans::FDeks = -1;
}

int32_t bareCount = 0;

// The bare walk: the same st range from its last key backwards, the
// reader's keys counted.
void bareWalk() {
  uint8_t reader[32];
  ident(name('C', 0), reader);
  uint8_t key[80] = {};
  int32_t ref = 0;
  int32_t n = 0;
  for (int rc = GETKEY(loans::FDjox, "st", key, &ref, 'Z', nullptr, 0, nullptr); rc == ST_OK;
       rc = GETKEY(loans::FDjox, "st", key, &ref, 'P', nullptr, 0, nullptr))
    if (std::memcmp(key + 44, reader, 32) == 0) ++n;
  bareCount = n;
}

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  qelbench::WorkDir dir("qelbench-loanshist", qelbench::diskRoot(tmpfs));
  qelbench::headlessWithEscapes(dir, 1000);
  EKRust();
  if (::mkdir("TMP", 0755) != 0) fail("TMP");
  const int entries = qelbench::envInt("QEL_BENCH_HISTORY", qelbench::sized(100000, 200));
  const int books = qelbench::envInt("QEL_BENCH_BOOKS", qelbench::sized(1000, 100));
  const int rounds = qelbench::envInt("QEL_BENCH_ROUNDS", qelbench::sized(3, 1));
  databases(books);
  loansFile(entries, books);
  if (!loans::PTRB2) loans::DajBufory();
  loans::MENUzer();
  loans::MENUzerP();
  loans::FDpod = -1;
  loans::LewPra = 1;
  if (loansbench::openPairDb(0, "kat") != 0 || loansbench::openPairDb(1, "czyt") != 0) fail("pair");
  std::printf("files on %s; %d st entries of the reader, %d books, %d rounds\n", qelbench::fsKind(dir.path()),
              entries, books, rounds);
  const qelbench::Paired p = qelbench::pairedRounds(rounds, history, bareWalk);
  if (bareCount != entries) fail("bare walk count");
  qelbench::printPaired(rounds, "bare walk", {{"history W", p}}, {"history W"});
  std::printf("history of one reader, %d entries: %.3f s\n", entries, p.ours);
  qelbench::reportRatio("loan history of one reader to joxo.txt / bare walk of st", qelbench::figure(p.ours, "s"),
                        qelbench::figure(p.other, "s"), p.ratio, "-");
  loans::ZAMbaz(1);
  loans::ZAMbaz(0);
  return 0;
}
