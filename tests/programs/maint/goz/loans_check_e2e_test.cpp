// GOZ and the loans file after a desk stopped inside a write and after
// damage of the kind such a stop used to leave: the real GOZ binary run
// headless as `GOZ kat /N /P /D`, its protocol read from goz.log, the loans
// file dumped afterwards.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <map>
#include <string>
#include <vector>

#include "loans/lib/JOXUKL.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/loansfile.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "storage/storetest.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace loans_check_e2e_test {

namespace {

using qeltest::RunOptions;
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

// Whether the log says a file restored other than by the question whether
// to check it, which each catalogue file's repair asks: the loans file's.
bool loansRestored(const std::string& log) {
  const std::string said = l2("Zbiór jest odtworzony");
  for (size_t at = log.find(said); at != std::string::npos; at = log.find(said, at + 1))
    if (log.compare(at + said.size(), 5, ", czy") != 0) return true;
  return false;
}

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
    // The open history entry of a loan whose entries are whole goes (the
    // loan's entry by reader names its book); one of a loan never made
    // comes.
    uint8_t st[77] = {};
    uint8_t reader[32] = {};
    std::memcpy(reader, key, 32);
    for (char mode = 'A';; mode = 'N') {
      ASSERT_EQ(GETKEY(h, "st", st, &ref, mode, nullptr, 0, data), 0);
      if (std::memcmp(st + 44, reader, 32) != 0) break;
    }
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
  // T: the question of the count, asked also under /P, and T to adding
  // the open history entry the loan lost.  The loans by book and by reader
  // disagree, and an open history entry has no loan: the run ends with 1,
  // naming what puts each right.
  const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "T T");
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  const std::string log = box.read("goz.log");
  EXPECT_TRUE(logHas(log, "liczba kluczy niezgodna (opis:      4;    drzewo:      3)")) << log;
  EXPECT_TRUE(logHas(log, "Liczbę kluczy poprawiono")) << log;
  EXPECT_TRUE(logHas(log, "Wypożyczenia niezgodne: bez PW      1, bez LW      0")) << log;
  EXPECT_TRUE(logHas(log, "Historia niezgodna: wypożyczeń bez ST      1, ST bez wypożyczeń      1")) << log;
  EXPECT_TRUE(logHas(log, "Czy dopisać do historii zapisy otwartych wypożyczeń [T/N, Enter = N]  T")) << log;
  EXPECT_TRUE(logHas(log, "Do historii dopisano zapisy otwartych wypożyczeń:      1")) << log;
  EXPECT_TRUE(logHas(log, "Wypożyczenia niezgodne, należy je poprawić programem JOXADM (sprawdzenie poprawności zapisów)"))
      << log;
  EXPECT_TRUE(logHas(log, "Historia niezgodna: otwarte wypożyczenia, których nie ma; zbiór należy odtworzyć z kopii"))
      << log;
  EXPECT_NE(r.err.find("GOZ: kat: "), std::string::npos) << r.err;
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

// The loans file's header, its index directory and each index's root
// zeroed, one at a time, on a file of current loans, under /P and /R
// answering N to emptying an index, and under /P answering T: GOZ either
// repairs it with every loan kept, or refuses it and leaves it as it was
// (never an index emptied and then the file refused), ending with 1,
// naming it and saying to restore it from a copy; or, answered T, empties
// a broken loans index and names JOXADM, which refills it from its twin
// (the visits, which nothing refills, only after a warning that says so).
// A file it did not repair is never reported as restored ("Zbiór jest
// odtworzony"); a broken index is found whatever the answers.
TEST(GozLoans, DamagedLoansFileIsRepairedWholeOrRefusedWithExitOne) {
  Sandbox clean;
  catalogueWithLoans(clean);
  // The loans file as the engine named it (its case kept).
  const std::string name = clean.exists("KAT.JOX") ? "KAT.JOX" : "kat.jox";
  const std::string original = clean.read(name);
  const std::string loans = dumpIn(clean);
  const storetest::Bytes bytes(original.begin(), original.end());
  const auto head = storetest::rawHeader(bytes);
  const int32_t L = head.L;
  const size_t blockBytes = static_cast<size_t>(L) + 10;
  const auto blockAt = [&](int32_t n) { return 128 + static_cast<size_t>(n - 1) * blockBytes; };
  // The directory record (one block: six entries of 88 bytes) and the root
  // of each of its indexes.
  const int32_t dir = storetest::le32(bytes, 8);
  ASSERT_GT(dir, 0);
  const size_t dirData = blockAt(dir) + 10;
  const int16_t count = storetest::le16(bytes, dirData + 4);
  ASSERT_EQ(count, 6);

  struct Damage {
    std::string name;
    size_t at;
    size_t len;
  };
  std::vector<Damage> rows = {
      {"block count", 0, 4},     {"record count", 4, 4}, {"index directory's block", 8, 4},
      {"free-block count", 12, 4}, {"free-chain head", 16, 4}, {"block length", 20, 2},
      {"index count", 22, 2},    {"state", 28, 1},       {"type", 29, 1},
      {"index directory", blockAt(dir), blockBytes},
  };
  for (int i = 0; i < count; ++i) {
    const size_t entry = dirData + 12 + static_cast<size_t>(i) * 88;
    const int32_t root = storetest::le32(bytes, entry);
    if (root > 0) rows.push_back({"root of index " + std::to_string(i), blockAt(root), blockBytes});
  }
  // /P and /R alike: a broken index is found whatever the answers.
  const struct {
    const char* option;
    const char* keys;
  } modes[] = {{"/P", "N N N N N N N N"}, {"/R", "N N N N N N N N"}, {"/P", "T T T T T T T T"}};
  for (const auto& mode : modes) {
    const char* answers = mode.option;
    const bool t = mode.keys[0] == 'T';
    for (const Damage& d : rows) {
      SCOPED_TRACE(d.name + " " + answers + (t ? " T" : " N"));
      Sandbox box;
      catalogueWithLoans(box);
      std::string damaged = original;
      ASSERT_LE(d.at + d.len, damaged.size());
      damaged.replace(d.at, d.len, std::string(d.len, '\0'));
      box.write(name, damaged);
      // N to every question whether to empty a broken index (asked also
      // under /P): the loans are not thrown away.  T: emptied, named.
      const RunResult r = box.run("GOZ", {"kat", "/N", answers, "/D"}, mode.keys);
      const std::string log = box.read("goz.log");
      const std::string now = box.read(name);
      const bool refused =
          logHas(log, "Zbiór kat.jox nie został naprawiony") || logHas(log, "Zbiór KAT.JOX nie został naprawiony");
      if (r.exit_code == 0) {
        // The visits (SO, statistics no other index holds) may be emptied
        // on T after the warning that nothing can fill them again; the
        // loans, reservations and history are as they were.
        const std::string dump = dumpIn(box);
        const auto withoutVisits = [](const std::string& d) { return d.substr(0, d.find("\nso key=")); };
        if (t && dump != loans) {
          EXPECT_EQ(withoutVisits(dump), withoutVisits(loans)) << log;
          EXPECT_TRUE(logHas(log, "jest niemożliwe; czy usunąć treść indeksu [T/N, Enter = N]  T")) << log;
        } else {
          EXPECT_EQ(dump, loans) << log;
        }
        EXPECT_FALSE(refused) << log;
      } else if (t && !refused) {
        // An index emptied on T: named with the program that refills it.
        EXPECT_EQ(r.exit_code, 1) << r.screen_text();
        EXPECT_TRUE(logHas(log, "JOXADM")) << log;
      } else {
        EXPECT_EQ(r.exit_code, 1) << r.screen_text();
        EXPECT_EQ(now, damaged) << "not repaired, yet changed\n" << log;
        EXPECT_TRUE(refused) << log;
        // What to do: restore it from a copy, or (under /R, which answers
        // N to the repair) run GOZ again and answer T.
        EXPECT_TRUE(logHas(log, "Odtwórz ten zbiór z kopii i uruchom program GOZ ponownie") ||
                    (std::string(answers) == "/R" && logHas(log, "Uruchom program GOZ ponownie i odpowiedz T")))
            << log;
        EXPECT_FALSE(loansRestored(log)) << log;
      }
    }
  }
}

// The loans file's damage that GOZ must judge against the twin, each on a
// file of 40 loans (several pages an index), under /P answering T and
// without a terminal:
//  - lw's keys out of order from one page to the next (the last key of its
//    first leaf past its parent's key; every page sound by itself): found,
//    emptied on T (pw is sound) and named for JOXADM to refill, exit 1;
//  - lw and pw both damaged: neither emptied, the file as it was, exit 1,
//    restore from a copy;
//  - the reservations by book renamed in the directory (its twin pr
//    there): the directory is damaged, the file as it was, exit 1.
// Never exit 0 with a loan gone from both sides.
TEST(GozLoans, DamageJudgedAgainstTheTwinNeverCostsALoanWithExitZero) {
  const auto outOfOrder = [](int32_t h, const char* sym) {
    int idx = 0, di = 0;
    ASSERT_EQ(btIndexOf(h, sym, true, &idx, &di), 0);
    const PageShape s = shapeOf(metbpo[di]);
    int b = 0;
    ASSERT_EQ(CZYTBL(idx, metbpo[di].root, &b), 0);
    const int32_t leaf = pgLeft(bufBT[b].page, s, 0);
    ASSERT_GT(leaf, 0) << "one page only";
    ASSERT_EQ(CZYTBL(idx, leaf, &b), 0);
    uint8_t* page = bufBT[b].page;
    pgKey(page, s, pgCount(page) - 1)[0] = 0xFE;
    bufBT[b].state = PB_CHANGED;
  };
  const auto swapRoot = [](int32_t h, const char* sym) {
    int idx = 0, di = 0;
    ASSERT_EQ(btIndexOf(h, sym, true, &idx, &di), 0);
    const PageShape s = shapeOf(metbpo[di]);
    int b = 0;
    ASSERT_EQ(CZYTBL(idx, metbpo[di].root, &b), 0);
    uint8_t* page = bufBT[b].page;
    std::string k0(reinterpret_cast<char*>(pgKey(page, s, 0)), static_cast<size_t>(s.kb));
    std::memcpy(pgKey(page, s, 0), pgKey(page, s, 1), static_cast<size_t>(s.kb));
    std::memcpy(pgKey(page, s, 1), k0.data(), k0.size());
    bufBT[b].state = PB_CHANGED;
  };
  struct Row {
    const char* name;
    std::function<void(int32_t)> damage;
    bool emptied;  // T empties lw (then named for the refill)
  };
  const std::vector<Row> rows = {
      {"lw out of order across pages", [&](int32_t h) { outOfOrder(h, "lw"); }, true},
      {"lw and pw both damaged", [&](int32_t h) { swapRoot(h, "lw"); swapRoot(h, "pw"); }, false},
      {"lr renamed", [](int32_t h) {
         const int di = SZUFI(h, "lr");
         ASSERT_GE(di, 0);
         metbpo[di].symbol[1] = 'X';
       }, false},
  };
  for (const Row& row : rows) {
    for (const bool terminal : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (terminal ? " answered T" : " without a terminal"));
      Sandbox box;
      box.write("qelv.hlp", "$Hqel1\r\nHELP operatora\r\n");
      box.mkdir("TMP");
      inBox(box, [] {
        ASSERT_EQ(qelfix::build("kat", "index AU autor 30\nfield 100\nsub a index AU\ndoc\n100 $a Autor\n"), "");
        ASSERT_EQ(loanstest::makeLoansFile("kat", 40), "");
      });
      const std::string loans = dumpIn(box);
      inBox(box, [&] {
        int32_t h = 0;
        ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
        row.damage(h);
        ASSERT_EQ(btWriteBackFile(static_cast<int16_t>(h)), 0);
        ASSERT_EQ(CLOSEX(h), 0);
      });
      const std::string name = box.exists("KAT.JOX") ? "KAT.JOX" : "kat.jox";
      const std::string damaged = box.read(name);
      RunOptions o;
      o.headless = terminal;
      const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, terminal ? "T T T T T T T T" : "", o);
      const std::string log = box.read("goz.log");
      EXPECT_NE(r.exit_code, 0) << log;
      const std::string d = dumpIn(box);
      if (row.emptied && terminal) {
        EXPECT_TRUE(logHas(log, "Indeksy LW usunięte: wypełnij je sprawdzeniem zapisów w programie JOXADM")) << log;
        // Every loan is in pw, which refills lw.
        const auto pwOf = [](const std::string& dump) { return dump.substr(dump.find("pw key="), dump.find("lr key=") - dump.find("pw key=")); };
        EXPECT_EQ(pwOf(d), pwOf(loans)) << d;
      } else {
        EXPECT_TRUE(box.read(name) == damaged) << log;
        EXPECT_TRUE(logHas(log, "Odtwórz ten zbiór z kopii i uruchom program GOZ ponownie")) << log;
      }
      // A second run changes nothing and ends nonzero as well.
      const std::string once = box.read(name);
      const RunResult again = box.run("GOZ", {"kat", "/N", "/P", "/D"}, terminal ? "T T T T T T T T" : "", o);
      EXPECT_NE(again.exit_code, 0);
      EXPECT_TRUE(box.read(name) == once);
    }
  }
}

// A desk open under the access letter Z holds the loans file's journal
// between its writes (a shared lock on it): GOZ leaves the file and the
// journal alone, sets nothing aside, says the file is in use and ends with
// 1.  Once nobody holds it, the journal left is taken up as ever.
TEST(GozLoans, AJournalADeskHoldsIsNotSetAside) {
  Sandbox box;
  catalogueWithLoans(box);
  const std::string name = box.exists("KAT.JOX") ? "KAT.JOX" : "kat.jox";
  const std::string journal = name.substr(0, name.size() - 1) + "~";
  box.write(journal, "");
  const std::string before = box.read(name);
  const int h = plat::open(box.path(journal), O_RDONLY);
  ASSERT_GE(h, 0);
  ASSERT_EQ(plat::lock(h, 0, 0, false, false), 0);
  const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "");
  plat::close_settled(h);
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  EXPECT_TRUE(box.exists(journal));
  for (const std::string& f : box.files()) EXPECT_EQ(f.find(".GOZ"), std::string::npos) << f;
  EXPECT_TRUE(box.read(name) == before);
  EXPECT_TRUE(logHas(box.read("goz.log"), "Zbiór jest zapisywany przez inny program - pominięto"));
}

// A pair worked on without the loans journal: the repair of its loans file
// says nothing of a journal to remove.
TEST(GozLoans, NoJournalNoAdviceToRemoveIt) {
  Sandbox box;
  catalogueWithLoans(box);
  const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string log = box.read("goz.log");
  EXPECT_TRUE(loansRestored(log)) << log;
  EXPECT_FALSE(logHas(log, "usuń kronikę")) << log;
}


// ------------------------------------------------- the history indexes

// The sections of a loans file's dump by index ("lw" ... "so").
std::map<std::string, std::string> sections(const std::string& dump) {
  std::map<std::string, std::string> out;
  std::string at;
  size_t p = 0;
  while (p < dump.size()) {
    size_t e = dump.find('\n', p);
    if (e == std::string::npos) e = dump.size();
    const std::string line = dump.substr(p, e - p);
    if (line.rfind("  ", 0) != 0) at = line.substr(0, 2);
    out[at] += line + "\n";
    p = e + 1;
  }
  return out;
}

// The open entries of the history (ST: return date "000000", sequence 0)
// of the loans file at path, each key with its reference.
std::set<std::pair<std::string, int32_t>> openHistory(const std::string& path) {
  std::set<std::pair<std::string, int32_t>> out;
  int32_t h = 0;
  if (OPENX(path.c_str(), 'R', &h) != ST_OK) return out;
  uint8_t key[kMaxKey] = {};
  int32_t ref = 0;
  for (char mode = 'A'; GETKEY(h, "st", key, &ref, mode, nullptr, 0, nullptr) == ST_OK; mode = 'N')
    if (std::memcmp(key + 6, "000000", 6) == 0 && key[76] == 0) out.emplace(std::string(key, key + 77), ref);
  CLOSEX(h);
  return out;
}

// The loans file of the sandbox is whole: every index passes the loans
// file's soundness check, the loans and the reservations are those of the
// file as built (in the folder clean), and the open history agrees with
// them, as it does there.  (A closed history entry or a visit that a
// damage changed in a way the tree keeps in order cannot be told from
// another: nothing else holds them.)  "" or what is not.  Worked out in a child: the engine may stop a process over a
// damaged file.
std::string loansWhole(const Sandbox& box, const std::string& built, const std::string& clean) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  std::string out;
  inBox(box, [&] {
    const int status = storetest::runChild([&] {
      ::close(fds[0]);
      std::string why;
      int32_t h = 0;
      if (OPENX("kat.jox", 'R', &h) != ST_OK) {
        why = "the loans file does not open";
      } else {
        for (const char* sym : {"LW", "PW", "LR", "PR", "ST", "SO"})
          if (const int rc = loans::JOXzdrowy(h, sym); rc != 0) why += std::string(sym) + " " + std::to_string(rc) + "; ";
        CLOSEX(h);
      }
      if (why.empty()) {
        std::map<std::string, std::string> now = sections(loanstest::dumpJox("kat.jox")), was = sections(built);
        for (const char* sym : {"lw", "pw", "lr", "pr"})
          if (now[sym] != was[sym]) why += std::string(sym) + " not as built; ";
        if (openHistory("kat.jox") != openHistory(clean + "/kat.jox")) why += "the open history is not the loans'; ";
      }
      (void)!::write(fds[1], why.data(), why.size());
      ::close(fds[1]);
      ::_exit(0);
    });
    ::close(fds[1]);
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out = "the engine stopped over the loans file";
  });
  return out;
}

// The loans file's history (ST) and visits (SO) damaged, in their root
// page or in their directory entry: a byte of the page's head or of a
// key, the root's place, the key count; each randomly changed, zeroed or
// with a bit flipped.  Each row is run answering T (/P, T to the changes),
// N (/R, N to every question), Enter (Enter to every question and
// message) and without a terminal, twice.  After the first run the exit
// code is 0 exactly when the loans file is whole (loansWhole) and the
// catalogue files sound; answered N, or the file refused, no byte of the
// loans file changed; the second run changes no byte and ends as the
// first.
TEST(GozLoans, HistoryDamageAnsweredEveryWay) {
  Sandbox clean;
  catalogueWithLoans(clean);
  const std::string name = clean.exists("KAT.JOX") ? "KAT.JOX" : "kat.jox";
  const std::string original = clean.read(name);
  const std::string built = dumpIn(clean);
  const storetest::Bytes bytes(original.begin(), original.end());
  const storetest::RawHeader head = storetest::rawHeader(bytes);
  const size_t bb = static_cast<size_t>(head.L) + 10;
  const auto blockAt = [&](int32_t n) { return 128 + static_cast<size_t>(n - 1) * bb; };
  const size_t dirData = blockAt(head.firstDir) + 10;
  const int16_t count = storetest::le16(bytes, dirData + 4);
  std::map<std::string, size_t> entryOf;
  for (int i = 0; i < count; ++i) {
    const size_t e = dirData + 12 + static_cast<size_t>(i) * 88;
    entryOf[std::string(original.begin() + static_cast<long>(e) + 18, original.begin() + static_cast<long>(e) + 20)] = e;
  }
  ASSERT_EQ(entryOf.count("ST"), 1u);
  ASSERT_EQ(entryOf.count("SO"), 1u);
  struct Spot {
    const char* name;
    size_t at;
    size_t size;
  };
  std::vector<Spot> spots;
  for (const char* sym : {"ST", "SO"}) {
    const size_t e = entryOf[sym];
    const int32_t root = storetest::le32(bytes, e);
    ASSERT_GT(root, 0) << sym;
    const size_t page = blockAt(root) + 10;
    spots.push_back({"page head", page, 9});
    spots.push_back({"first key", page + 12 + 8, 12});
    spots.push_back({"root", e, 4});
    spots.push_back({"key count", e + 4, 4});
  }
  enum class Answer { kT, kN, kEnter, kNoTerminal };
  const char* const answerNames[] = {"T", "N", "Enter", "no terminal"};
  std::mt19937 rng(20270201u);
  int row = 0;
  for (size_t s = 0; s < spots.size(); ++s) {
    for (int a = 0; a < 4; ++a, ++row) {
      const Spot& spot = spots[s];
      const Answer answer = static_cast<Answer>(a);
      const int kind = (static_cast<int>(s) + a) % 3;  // random byte, zeroed, a bit flipped
      SCOPED_TRACE(std::string(s < 4 ? "ST " : "SO ") + spot.name + ", " +
                   (kind == 0 ? "random byte" : kind == 1 ? "zeroed" : "a bit flipped") + ", answer " +
                   answerNames[a]);
      std::string damaged = original;
      if (kind == 1) {
        damaged.replace(spot.at, spot.size, std::string(spot.size, '\0'));
      } else if (kind == 0) {
        const size_t at = spot.at + rng() % spot.size;
        damaged[at] = static_cast<char>(damaged[at] + 1 + static_cast<int>(rng() % 255));
      } else {
        const size_t bit = rng() % (8 * spot.size);
        damaged[spot.at + bit / 8] = static_cast<char>(damaged[spot.at + bit / 8] ^ (1 << (bit % 8)));
      }
      Sandbox box;
      catalogueWithLoans(box);
      box.write(name, damaged);
      const auto runGoz = [&] {
        switch (answer) {
          case Answer::kT: return box.run("GOZ", {"kat", "/N", "/P", "/D"}, std::string(20, 'T'));
          case Answer::kN: return box.run("GOZ", {"kat", "/N", "/R", "/D"}, std::string(20, 'N'));
          case Answer::kEnter: {
            std::string keys;
            for (int i = 0; i < 300; ++i) keys += "\\ENTE ";
            return box.run("GOZ", {"kat", "/N", "/D"}, keys);
          }
          case Answer::kNoTerminal: {
            RunOptions cron;
            cron.headless = false;
            return box.run("GOZ", {"kat", "/N", "/D"}, "", cron);
          }
        }
        return RunResult{};
      };
      const RunResult r = runGoz();
      ASSERT_FALSE(r.timed_out);
      ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << "\n" << r.screen_text();
      const std::string log = box.read("goz.log");
      const std::string audit = loansWhole(box, built, clean.dir());
      if (r.exit_code == 0) {
        EXPECT_EQ(audit, "") << "exit 0 on a loans file not whole\n" << log;
      } else {
        EXPECT_NE(audit, "") << "exit 1 on a whole loans file\n" << log;
        EXPECT_NE(r.err.find("GOZ: "), std::string::npos) << "no reason on standard error";
      }
      if (answer == Answer::kN) {
        EXPECT_EQ(box.read(name), damaged) << "answered N, yet changed\n" << log;
      }
      // A file refused is left as it lies, whatever the answers (never an
      // index emptied and then the file refused).
      if (logHas(log, "Zbiór kat.jox nie został naprawiony") || logHas(log, "Zbiór KAT.JOX nie został naprawiony")) {
        EXPECT_EQ(box.read(name), damaged) << "refused, yet changed\n" << log;
      }
      const std::string first = box.read(name);
      ::unlink(box.path("goz.log").c_str());
      const RunResult again = runGoz();
      EXPECT_EQ(again.exit_code, r.exit_code) << box.read("goz.log");
      EXPECT_EQ(box.read(name), first) << "the second run changed the loans file\n" << box.read("goz.log");
      if (HasFailure()) return;
    }
  }
  EXPECT_EQ(row, 32);
}

}  // namespace

}  // namespace loans_check_e2e_test
