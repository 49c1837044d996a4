// GOZ and the loans file after a desk stopped inside a write and after
// damage of the kind such a stop used to leave: the real GOZ binary run
// headless as `GOZ kat /N /P /D`, its protocol read from goz.log, the loans
// file dumped afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "loans/lib/joxdump.h"
#include "loans/lib/loansfile.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace loans_check_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// A protocol text as goz.log holds it (IBM Latin 2), for the few letters
// the loans check's texts use.
std::string l2(const std::string& utf8) {
  static const std::map<std::string, char> letters = {{"ą", '\xA5'}, {"ć", '\x86'}, {"ę", '\xA9'}, {"ł", '\x88'},
                                                      {"ó", '\xA2'}, {"ń", '\xE4'}, {"ś", '\x98'}, {"ż", '\xBE'}, {"Ł", '\x9D'}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    out += letters.at(utf8.substr(i, 2));
    i += 2;
  }
  return out;
}

bool logHas(const std::string& log, const std::string& utf8) { return log.find(l2(utf8)) != std::string::npos; }

void inBox(const Sandbox& box, const std::function<void()>& f) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(box.dir().c_str()), 0);
  f();
  CLOSEG();
  ASSERT_EQ(chdir(old), 0);
}

// A catalogue "kat" of a few documents with its loans file of three loans
// (B0, B1, B2 to R0, R1, R2, each with its lw, pw, open st and so entry).
void catalogueWithLoans(Sandbox& box) {
  box.write("qelv.hlp", "$Hqel1\r\nHELP operatora\r\n");
  box.mkdir("TMP");
  inBox(box, [] {
    ASSERT_EQ(qelfix::build("kat", "index AU autor 30\nfield 100\nsub a index AU\ndoc\n100 $a Autor\n"), "");
    ASSERT_EQ(loanstest::makeLoansFile("kat", 3), "");
  });
}

std::string dumpIn(const Sandbox& box) {
  std::string d;
  inBox(box, [&] { d = loanstest::dumpJox("kat.jox"); });
  return d;
}

// A desk killed at each write of one lend and of one return in turn (the
// journal on, as a desk opens the file by default): GOZ puts the loans file
// back as it was before the operation or leaves it as the operation left it
// whole, and its check finds the loans by book and by reader and the open
// history in agreement.
TEST(GozLoans, DeskKilledAtEachWriteOfALendOrAReturnIsPutBackByGoz) {
  for (const char op : {'W', 'Z'}) {
    SCOPED_TRACE(op == 'W' ? "lend" : "return");
    Sandbox box;
    catalogueWithLoans(box);
    std::string before, after;
    std::string bytes;
    ASSERT_TRUE(plat::read_file(box.path("kat.jox"), bytes));
    before = dumpIn(box);
    int done = -1;
    inBox(box, [&] { done = loanstest::deskOperation("kat", op, 0); });
    ASSERT_EQ(done, 0);
    after = dumpIn(box);
    ASSERT_NE(after, before);
    int killed = 0;
    for (int k = 1; k < 400; ++k) {
      SCOPED_TRACE("write " + std::to_string(k));
      // The file as it was (the engine's names are its own case).
      inBox(box, [&] {
        plat::remove("kat.jox");
        plat::remove("kat.jo~");
        plat::remove("TMP/kat.tmp");
      });
      box.write("kat.jox", bytes);
      int rc = -1;
      inBox(box, [&] { rc = loanstest::deskOperation("kat", op, k); });
      ASSERT_GE(rc, 0) << "the desk failed at step " << -rc;
      if (rc == 0) break;
      ++killed;
      const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "");
      ASSERT_EQ(r.exit_code, 0) << r.screen_text();
      const std::string now = dumpIn(box);
      EXPECT_TRUE(now == before || now == after) << now;
      inBox(box, [] { EXPECT_FALSE(plat::exists("kat.jo~")); });
      const std::string log = box.read("goz.log");
      EXPECT_TRUE(logHas(log, "Wypożyczenia zgodne")) << log;
      EXPECT_TRUE(logHas(log, "Historia zgodna z wypożyczeniami")) << log;
      EXPECT_FALSE(logHas(log, "niezgodn")) << log;
      plat::remove(box.path("goz.log"));
    }
    EXPECT_GE(killed, 3);
  }
}

// Damage of the kind a desk stopped inside an unjournaled write left: a
// loan by book without its entry by reader, a loan without its open history
// entry, an open history entry of a loan that never was, and an index whose
// count of keys disagrees with its tree.  The check reports each; T to the
// count's question sets it to the tree's.
TEST(GozLoans, LoansOutOfStepAreReported) {
  Sandbox box;
  catalogueWithLoans(box);
  inBox(box, [] {
    int32_t h = 0;
    ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
    uint8_t key[80] = {};
    uint8_t data[100] = {};
    int32_t ref = 0;
    // The pw entry of the first loan (by reader, in key order) goes.
    ASSERT_EQ(GETKEY(h, "pw", key, &ref, 'A', nullptr, 47, data), 0);
    ASSERT_EQ(DELKEY(h, "pw", key, ref), 0);
    // The first open history entry goes; one of a loan never made comes.
    uint8_t st[77] = {};
    ASSERT_EQ(GETKEY(h, "st", st, &ref, 'A', nullptr, 0, data), 0);
    ASSERT_EQ(DELKEY(h, "st", st, ref), 0);
    std::memcpy(st, "240301", 6);
    std::memset(st + 12, 'Q', 32);
    ASSERT_EQ(ADDKEY(h, "st", st, 99, data), 0);
    // The visits' count one too high.
    int idx = 0, di = 0;
    ASSERT_EQ(btIndexOf(h, "so", true, &idx, &di), 0);
    metbpo[di].keys += 1;
    ASSERT_EQ(CLOSEX(h), 0);
  });
  // T: the question of the count, asked also under /P.
  const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "T");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string log = box.read("goz.log");
  EXPECT_TRUE(logHas(log, "liczba kluczy niezgodna (opis:      4;    drzewo:      3)")) << log;
  EXPECT_TRUE(logHas(log, "Liczbę kluczy poprawiono")) << log;
  EXPECT_TRUE(logHas(log, "Wypożyczenia niezgodne: bez PW      1, bez LW      0")) << log;
  EXPECT_TRUE(logHas(log, "Historia niezgodna: wypożyczeń bez ST      1, ST bez wypożyczeń      1")) << log;
  EXPECT_TRUE(logHas(log, "Zbiór wypożyczeń niezgodny, należy go poprawić programem JOXADM")) << log;
  inBox(box, [] {
    int32_t h = 0;
    ASSERT_EQ(OPENX("kat.jox", 'R', &h), 0);
    int32_t keys = 0, inTree = 0, pages = 0;
    INFORB(h, "so", &keys);
    ASSERT_EQ(INFORi2(0, h, "so", &inTree, &pages, 0, 0, 0), 0);
    EXPECT_EQ(keys, 3);
    EXPECT_EQ(inTree, 3);
    CLOSEX(h);
  });
}

}  // namespace

}  // namespace loans_check_e2e_test
