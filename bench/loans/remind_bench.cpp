// The desk's reminder run (MONity), answered for a collective notice run,
// over every current loan (one reminder per reader in the standard layout:
// for each loan the book's document and, per reader, the reader's document
// found through their identifier indexes and read, the short descriptions
// written to monity.txt) against a bare walk of lw in key order that finds
// and reads both documents of each loan, in the same run and directory.
// The run counts no reminder (a notice run): counting is one store rewrite
// per loan, measured by the loans store benchmark.  The ratio run / bare
// walk goes to the table of ratios.
//
//   qelbench_loansremind
//   QEL_BENCH_LOANS=100000  current loans (one book document each)
//   QEL_BENCH_READERS=1000  readers
//   QEL_BENCH_ROUNDS=3      rounds, both walks in each

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/benchsupport.h"
#include "bench/loans/loansbench.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "loans/lib/JAKwyb.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMON.h"
#include "loans/lib/JOXOGR.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRI.h"
#include "loans/lib/JOXREW.h"
#include "loans/lib/JOXROZ.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "tests/support/fixture.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "qelbench_loansremind: %s\n", what);
  std::exit(1);
}

std::string bookId(int i) {
  char t[16];
  std::snprintf(t, sizeof t, "B%07d", i);
  return t;
}
std::string readerId(int r) {
  char t[16];
  std::snprintf(t, sizeof t, "C%05d", r);
  return t;
}

void databases(int nLoans, int nReaders) {
  std::string books =
      "index ID sygnatura 20 flags 10 unique\n"
      "field 245\nsub a loans 08\n"
      "field 852\nsub h index ID loans 0C\nsub s loans 40\n";
  books.reserve(static_cast<size_t>(nLoans) * 64);
  for (int i = 0; i < nLoans; ++i)
    books += "doc\n245 $a Tytul ksiazki numer " + std::to_string(i) + " tom pierwszy\n852 $h " + bookId(i) +
             " $s 0\n";
  std::string readers =
      "index ID karta 20 flags 10 unique\n"
      "field 100\nsub a index ID loans 04\nsub n loans 08\n";
  for (int r = 0; r < nReaders; ++r) readers += "doc\n100 $a " + readerId(r) + " $n Nazwisko Imie " + std::to_string(r) + "\n";
  if (!qelfix::build("kat", books).empty()) fail("books");
  if (!qelfix::build("czyt", readers).empty()) fail("readers");
}

void code(const std::string& text, uint8_t* out) {
  std::string t = text + "\xFD";
  if (loans::KLUbud(reinterpret_cast<const uint8_t*>(t.data()), out, 0) != 0) fail("identifier");
}

// The loans: book i lent to reader i % readers, lw and pw in key order
// (document numbers: book i is i + 1, reader r is r + 1).
void loansFile(int nLoans, int nReaders) {
  if (const char* failed = loansbench::createJox()) fail(failed);
  const int32_t h = loans::FDjox;
  uint8_t key[80], data[80];
  loans::LoanBlock b;
  b.day = 11000;
  b.period = 30;
  for (int i = 0; i < nLoans; ++i) {
    std::memset(key, 0, sizeof key);
    std::memset(data, 0, sizeof data);
    code(bookId(i), key);
    code(readerId(i % nReaders), data);
    loans::packLoanBlock(b, data + 32);
    if (ADDKEYx(h, "lw", key, 1 + i % nReaders, data) != ST_OK) fail("lw");
  }
  for (int r = 0; r < nReaders; ++r)
    for (int i = r; i < nLoans; i += nReaders) {
      std::memset(key, 0, sizeof key);
      code(readerId(r), key);
      code(bookId(i), key + 32);
      loans::packLoanBlock(b, data);
      if (ADDKEYx(h, "pw", key, 1 + i, data) != ST_OK) fail("pw");
    }
  for (const char* s : {"lw", "pw"})
    if (SPRbt(h, s) != ST_OK) fail("SPRbt");
  if (CLOSEX(h) != ST_OK) fail("CLOSEX");
  loans::FDjox = 0;
}

int openDb(int d, const char* name) {
  std::memset(loans::PTRB0, 0, 3000);
  std::strcpy(loans::PTRB0, name);
  if (loans::USTnazB(loans::PTRB0) != 7) return -1;
  std::strcpy(loans::PTRB0 + 2000, "kat.jox");
  loans::EKRllpp = d;
  if (loans::OTWbaz0(d, 'r', 'r', 'r', 0) != 0) return -1;  // the loans file is made afterwards
  return loans::CZYTopi(d, -1);
}

// The desk's answers: notices (Z), collective for every reader (Z), and Esc
// for the closing message.
constexpr char kAnswers[] = "Z Z \\ESC ";

void run() {
  plat::remove("monity.txt");
  loans::FDmowy[0] = plat::open("monity.txt", O_WRONLY | O_CREAT | O_TRUNC, 0664);
  if (loans::FDmowy[0] < 0) fail("monity.txt");
  loans::DRUwsk = 0;
  FDskr = std::fopen("answers", "rb");
  if (!FDskr) fail("answers");
  if (loans::MONity() != 0 || loans::MONzapisBlad) fail("reminder run");
  std::fclose(FDskr);
  FDskr = nullptr;
  plat::close_settled(loans::FDmowy[0]);
  loans::FDmowy[0] = 0;
}

int64_t sink = 0;

void bare() {
  uint8_t key[80] = {}, data[80] = {};
  int32_t ref = 0;
  for (int rc = GETKEY(loans::FDjox, "lw", key, &ref, 'A', nullptr, 79, data); rc == ST_OK;
       rc = GETKEY(loans::FDjox, "lw", key, &ref, 'N', nullptr, 79, data)) {
    if (loans::OGRdok(0, key) != 0) fail("bare book");
    sink += loans::OPIdokD.count;
    if (loans::OGRdok(1, data) != 0) fail("bare reader");
    sink += loans::OPIdokD.count;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  qelbench::WorkDir dir("qelbench-loansremind", qelbench::diskRoot(tmpfs));
  qelbench::headlessWithEscapes(dir, 1000);
  EKRust();
  if (::mkdir("TMP", 0755) != 0) fail("TMP");
  const int nLoans = qelbench::envInt("QEL_BENCH_LOANS", qelbench::sized(100000, 200));
  const int nReaders = qelbench::envInt("QEL_BENCH_READERS", qelbench::sized(1000, 20));
  const int rounds = qelbench::envInt("QEL_BENCH_ROUNDS", qelbench::sized(3, 1));
  databases(nLoans, nReaders);
  if (loans::DajBufory() != 0) fail("buffers");
  loans::MENUzer();
  loans::MENUzerP();
  loans::FDpod = -1;
  std::strcpy(NAZbaz, "kat");
  loans::WYKON2b();
  loans::WYKON2c();
  if (openDb(0, "kat") != 0 || openDb(1, "czyt") != 0) fail("pair");
  loansFile(nLoans, nReaders);
  if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) fail("open");
  loans::OGRwiaz();
  loans::JAKwyb0();
  loans::opcje.DRUpfi[0] = 1;
  loans::kan::DRUdlw[0] = 50;
  loans::kan::DRUkom[0] = 0;
  {
    std::FILE* f = std::fopen("answers", "wb");
    if (!f || std::fputs(kAnswers, f) < 0 || std::fclose(f) != 0) fail("answers");
  }
  std::printf("files on %s; %d loans, %d readers, %d rounds\n", qelbench::fsKind(dir.path()), nLoans, nReaders,
              rounds);
  const qelbench::Paired p = qelbench::pairedRounds(rounds, run, bare);
  const auto written = std::filesystem::file_size("monity.txt");
  std::printf("monity.txt %lld bytes\n", static_cast<long long>(written));
  if (written == 0) fail("nothing written");
  qelbench::printPaired(rounds, "bare walk", {{"collective", p}}, {"collective"});
  qelbench::reportRatio("collective reminder run / bare lw walk reading both documents", qelbench::figure(p.ours, "s"),
                        qelbench::figure(p.other, "s"), p.ratio, "<= 2.0");
  loans::ZAMjox();
  return 0;
}
