// Several desks on one loans file: four processes of random lends, returns,
// reservations, cancels and prolongations with shared work on (each desk's
// user pausing 20-60 ms between operations), three of them queueing a
// receipt per loan and the fourth printing the queue.
// Afterwards lw and pw mirror each other, the open history entries are
// those of lw, no lock is left and every receipt was printed exactly once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXREW.h"
#include "loanstest.h"
#include "support/inproc.h"
#include "platform/dosfile.h"
#include "storage/btree.h"

namespace desks_test {

namespace {

constexpr int kDesks = 4;
// Operations per desk: 100, or QEL_DESK_OPS (the long run, ctest -L long,
// takes 1000).
int opsPerDesk() {
  const char* v = std::getenv("QEL_DESK_OPS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 100;
}
constexpr int kBooks = 12;
constexpr int kReaders = 6;

class DesksTest : public loanstest::LoansTest {
 protected:
  static std::string book(int b) { return "k" + std::to_string(b); }
  static std::string reader(int r) { return "c" + std::to_string(r); }

  static void appendLine(const std::string& file, const std::string& line) {
    std::FILE* f = std::fopen(file.c_str(), "a");
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }

  // The loan of book b as lw holds it, in the images: false when none.
  static bool findLoan(int b) {
    std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
    std::memcpy(loans::PTRsygWL, loanstest::ident(book(b)).data(), 32);
    int32_t ref = 0;
    if (loans::INDget("lw", &ref, 'E') != 0) return false;
    loans::nrdok[0] = b + 1;
    loans::nrdok[1] = ref;
    return true;
  }

  void desk(int n) {
    loans::ZAMjox();
    btCacheReset();
    if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) _exit(3);
    // The desk's user: Esc to each message and T to "Baza niedostępna; czy
    // próbę powtórzyć [T/N]" when another desk holds the lock that long.
    {
      const std::string keys = "keys" + std::to_string(n);
      std::string answers;
      for (int i = 0; i < 40 * opsPerDesk(); ++i) answers += "T \\ESC ";
      appendLine(keys, answers);
      qeltest::use_script(keys);
    }
    std::mt19937 rng(static_cast<unsigned>(n * 7919 + 17));
    const bool printer = n == kDesks - 1;
    const int ops = opsPerDesk();
    for (int i = 0; i < ops; ++i) {
      const int b = static_cast<int>(rng() % kBooks), r = static_cast<int>(rng() % kReaders);
      // The desk's user between two operations.
      usleep(static_cast<useconds_t>(20000 + rng() % 40000));
      switch (rng() % 5) {
        case 0:
        case 1:
          loan(book(b), reader(r), b + 1, 100 + r, loanstest::kToday - static_cast<int32_t>(rng() % 40), 30);
          if (loans::WPIindW() == 0 && !printer) {
            const std::string text = "d" + std::to_string(n) + "-" + std::to_string(i);
            std::memcpy(loans::REWwyn, text.data(), text.size());
            loans::REWlic = static_cast<int32_t>(text.size());
            if (loans::WPIbazZ() == 0) appendLine("sent" + std::to_string(n), text);
          }
          break;
        case 2:
          if (findLoan(b)) {
            loans::MOVstrWP();
            loans::SKRindW();
          }
          break;
        case 3: {
          char time[7];
          std::snprintf(time, sizeof time, "%u%05u", static_cast<unsigned>(n) % 10, static_cast<unsigned>(i) % 100000);
          reservation(book(b), reader(r), b + 1, 100 + r, loanstest::kToday6, time);
          if (loans::WPIindR() == 0 && rng() % 2) {
            cancelOf(book(b), reader(r));
            loans::SKRindR(1);
          }
          break;
        }
        default:
          if (findLoan(b)) {
            loans::LoanBlock blk = loans::blokWL();
            blk.day = loanstest::kToday - static_cast<int32_t>(rng() % 40);
            blk.period = static_cast<int16_t>(blk.period + 7);
            loans::ZERlimo(blk);
            loans::ustBlokWL(blk);
            loans::INDmodW(loans::kSlowoPrz);
          }
      }
      if (printer) {
        int32_t recno = 0;
        if (loans::GETbazZ(&recno) == 0) {
          appendLine("printed", std::string(reinterpret_cast<char*>(loans::REWwyn), loans::REWlic));
          loans::DELbazZ(recno);
        }
      }
    }
    _exit(0);
  }
};

using Entry = std::tuple<std::string, std::string, int32_t, int32_t, std::string>;

std::multiset<std::string> linesOf(const std::string& file) {
  std::multiset<std::string> out;
  std::string s;
  if (!plat::read_file(file, s)) return out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.insert(l);
  return out;
}

TEST_F(DesksTest, FourDesksLeaveAConsistentFile) {
  loans::ZALbazZ();
  pid_t pids[kDesks];
  for (int n = 0; n < kDesks; ++n) {
    pids[n] = fork();
    if (pids[n] == 0) desk(n);
  }
  for (pid_t p : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(p, &status, 0), p);
    ASSERT_TRUE(WIFEXITED(status)) << "a desk was stopped";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_FALSE(lockLeft());

  loans::ZAMjox();
  btCacheReset();
  int32_t h = 0;
  ASSERT_EQ(OPENX("kat.jox", 'R', &h), 0);
  uint8_t key[kMaxKey], data[kMaxData];
  int32_t ref = 0;
  // lw as (book, reader, book doc, reader doc, block).
  std::set<Entry> lw, pw;
  std::set<std::tuple<std::string, std::string, std::string>> lwOpen, stOpen;
  for (char mode = 'A'; GETKEY(h, "lw", key, &ref, mode, nullptr, 79, data) == ST_OK; mode = 'N') {
    std::string bk(reinterpret_cast<char*>(key), 32), rd(reinterpret_cast<char*>(data), 32);
    loans::LoanBlock blk;
    loans::unpackLoanBlock(data + 32, blk);
    char d6[6];
    ASSERT_EQ(loans::DatBi6(blk.day, d6), 0);
    int bookDoc = 0;
    for (int b = 0; b < kBooks; ++b)
      if (loanstest::ident(book(b)) == bk) bookDoc = b + 1;
    lw.insert({bk, rd, bookDoc, ref, std::string(reinterpret_cast<char*>(data + 32), 47)});
    lwOpen.insert({std::string(d6, 6), bk, rd});
  }
  for (char mode = 'A'; GETKEY(h, "pw", key, &ref, mode, nullptr, 47, data) == ST_OK; mode = 'N') {
    std::string rd(reinterpret_cast<char*>(key), 32), bk(reinterpret_cast<char*>(key + 32), 32);
    int readerDoc = 0;
    for (int r = 0; r < kReaders; ++r)
      if (loanstest::ident(reader(r)) == rd) readerDoc = 100 + r;
    pw.insert({bk, rd, ref, readerDoc, std::string(reinterpret_cast<char*>(data), 47)});
  }
  for (char mode = 'A'; GETKEY(h, "st", key, &ref, mode, nullptr, 0, data) == ST_OK; mode = 'N')
    if (std::memcmp(key + 6, "000000", 6) == 0)
      stOpen.insert({std::string(reinterpret_cast<char*>(key), 6), std::string(reinterpret_cast<char*>(key + 12), 32),
                     std::string(reinterpret_cast<char*>(key + 44), 32)});
  for (const char* sym : {"lw", "pw", "lr", "pr", "st", "so"}) {
    int32_t keys = 0, pages = 0;
    EXPECT_EQ(INFORi2(0, h, sym, &keys, &pages, 0, 0, 0), 0) << sym;
  }
  CLOSEX(h);
  EXPECT_FALSE(lw.empty());
  EXPECT_EQ(lw, pw) << "lw and pw mirror each other";
  EXPECT_EQ(lwOpen, stOpen) << "the open history entries are those of lw";

  // Receipts still queued are printed now; each was printed once.
  for (int32_t recno = 0; loans::GETbazZ(&recno) == 0; loans::DELbazZ(recno))
    appendLine("printed", std::string(reinterpret_cast<char*>(loans::REWwyn), loans::REWlic));
  std::multiset<std::string> sent;
  for (int n = 0; n < kDesks - 1; ++n)
    for (const std::string& l : linesOf("sent" + std::to_string(n))) sent.insert(l);
  EXPECT_FALSE(sent.empty());
  EXPECT_EQ(linesOf("printed"), sent);
  EXPECT_FALSE(lockLeft());
}

}  // namespace

}  // namespace desks_test
