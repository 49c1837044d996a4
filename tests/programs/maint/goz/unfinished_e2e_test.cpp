// A repair GOZ did not finish, and what is left beside closed files: GOZ
// killed at every write of a freeing of documents and of an index emptied
// and filled again, then run under /R (which must change no byte), then
// with /P, which finishes the repair, then once more (no byte changed); the remaking of a cut index file with one of its writes
// failing on a full disk; a journal left beside each closed file of the
// set; the protocol's log on a full disk or not made; and the questions
// answered with Enter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "loans/lib/joxdump.h"
#include "loans/lib/loansfile.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/fullsweep.h"
#include "support/harness.h"
#include "gozhelp.h"
#include "indexpages.h"

namespace unfinished_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";
const char* const kFiles[] = {"kat.baz", "kat.ind", "kat.org"};
using gozhelp::latin2;

// Trees of two levels in both indexes, and documents of three blocks at
// every 25th place among short ones.
std::string fixtureText(int n) {
  std::string t = gozhelp::kDescription;
  char line[96];
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, "doc\n245 $a Tytul%03d\n100 $a Autor%03d\n", 500 - i, i);
    t += line;
    if (i % 25 == 3) t += "500 $a " + gozhelp::longText(1200, 'a' + i % 26) + "\n";
  }
  return t;
}

Bytes rd(const std::string& f) { return storetest::readFile(f); }
void wr(const std::string& f, const Bytes& b) { storetest::writeFile(f, b); }

std::map<std::string, Bytes> files() {
  std::map<std::string, Bytes> out;
  for (const char* f : kFiles) out[f] = rd(f);
  return out;
}
void putBack(const std::map<std::string, Bytes>& f) {
  for (const auto& [name, bytes] : f) wr(name, bytes);
}
std::string changed(const std::map<std::string, Bytes>& a, const std::map<std::string, Bytes>& b) {
  std::string out;
  for (const auto& [name, bytes] : a)
    if (const std::string d = storetest::diff(bytes, b.at(name)); !d.empty()) out += name + ": " + d + "; ";
  return out;
}

using gozhelp::documents;
std::vector<qelfix::Key> held() { return gozhelp::heldKeys(); }
std::vector<qelfix::Key> given() { return gozhelp::givenKeys(); }

// ------------------------------------------------- GOZ killed in its work

// The documents of three blocks with the link of their first block to the
// second lost (it points past the file's end): a broken chain each, which
// nothing the layout fixes gives back, freed (with copies) by the
// record-chain check.
std::vector<int32_t> breakLongDocuments() {
  Bytes f = rd("kat.baz");
  const storetest::RawHeader h = storetest::rawHeader(f);
  std::vector<int32_t> broken;
  for (int32_t n = 1; n <= h.blocks; ++n) {
    const storetest::RawBlock b = storetest::rawBlock(f, n, h.L);
    if (b.nextFree != 0 || b.length <= 0 || b.next == 0) continue;
    storetest::setLe32(f, 128 + static_cast<size_t>(n - 1) * static_cast<size_t>(h.L + 10) + 4, h.blocks + 1000);
    broken.push_back(n);
  }
  wr("kat.baz", f);
  return broken;
}

struct Kill {
  const char* name;
  // The files at whose writes GOZ is killed: the operation's own, and
  // those that follow it before the keys are mended.
  std::vector<const char*> files;
  // The damage (in the sandbox's folder): the documents it costs.
  std::vector<int32_t> (*damage)();
  const char* keys;  // the answers of the killed run
};

void PrintTo(const Kill& k, std::ostream* os) { *os << k.name; }

const Kill kKills[] = {
    // Documents freed by the record-chain check (/P answers T), their keys
    // then deleted.
    {"Freeing", {"kat.baz", "kat.org"}, breakLongDocuments, ""},
    // An index whose tree is broken, in a closed index file: the detailed
    // check empties it on T (its pages copied first), the comparison fills
    // it from the documents.
    {"EmptyingAndFilling", {"kat.ind"},
     [] {
       indexpages::keysAcrossLeaves("kat.ind", "TW");
       return std::vector<int32_t>();
     },
     "T"},
};

class GozKilled : public ::testing::TestWithParam<Kill> {};

// Killed at each write in turn, then /R: it changes no byte of any file
// (the mark of the repair under way and the journals included) and ends
// with 1 while the repair is unfinished, 0 once it was done.  Then /P
// finishes the repair: every document the damage left whole reads back,
// the others are gone with copies, every index holds the documents' keys;
// a third run changes no byte.
TEST_P(GozKilled, RChangesNothingAndTheNextRunFinishesTheRepair) {
  const Kill& k = GetParam();
  Sandbox box;
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  std::map<int32_t, Bytes> built;
  std::vector<int32_t> lost;
  std::map<std::string, Bytes> damaged;
  qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat", fixtureText(60)), "");
    built = documents();
    lost = k.damage();
    damaged = files();
    return 0;
  });
  ASSERT_EQ(built.size(), 60u);
  int killed = 0;
  int finished = 0;  // kills whose keys the next run mended
  for (const char* file : k.files) {
  bool past = false;
  for (int nth = 1; nth <= 300 && !past; ++nth) {
    SCOPED_TRACE(std::string("killed at write ") + std::to_string(nth) + " of " + file);
    qeltest::inDir(box, [&] {
      putBack(damaged);
      for (const char* f : {"kat.goz", "kat.gzk", "goz.log", "hit", "kat.ba~", "kat.in~", "kat.or~"}) plat::remove(f);
      return 0;
    });
    qeltest::RunOptions kill;
    kill.write_fault = std::string(file) + ":-" + std::to_string(SIGKILL) + ":" + std::to_string(nth);
    kill.env = {{"QEL_FAULT_MARK", box.path("hit")}};
    const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, k.keys, kill);
    past = !box.exists("hit");
    if (!past) {
      EXPECT_EQ(r.signal, SIGKILL);
      ++killed;
    }
    const std::map<std::string, Bytes> left = qeltest::inDir(box, [&] {
      plat::remove("goz.log");
      return gozhelp::folder();
    });
    const RunResult again = box.run("GOZ", {"kat", "/N", "/R", "/D"});
    EXPECT_EQ(again.exit_code, past ? 0 : 1) << box.read("goz.log");
    qeltest::inDir(box, [&] {
      EXPECT_EQ(gozhelp::changedFiles(left, gozhelp::folder()), "") << box.read("goz.log");
      plat::remove("goz.log");
      return 0;
    });
    const RunResult next = box.run("GOZ", {"kat", "/N", "/P", "/D"}, k.keys);
    EXPECT_EQ(next.exit_code, 0) << next.screen_text();
    if (!past && box.read("goz.log").find(latin2("usunięto kluczy:")) != std::string::npos) ++finished;
    const std::map<std::string, Bytes> after = qeltest::inDir(box, [&] {
      for (const char* f : kFiles) EXPECT_EQ(storetest::checkSound(f), "") << f;
      EXPECT_FALSE(plat::exists("kat.gzk"));
      std::map<int32_t, Bytes> want = built;
      for (int32_t n : lost) want.erase(n);
      EXPECT_TRUE(documents() == want) << "documents lost, changed or left";
      for (int32_t n : lost) {
        bool copied = false;
        for (const auto& [block, image] : gozhelp::salvaged()) copied = copied || block == n;
        EXPECT_TRUE(copied) << "document " << n << " gone without a copy";
      }
      EXPECT_TRUE(held() == given()) << "keys not those of the documents";
      EXPECT_EQ(gozhelp::treesSound("kat"), "");
      return files();
    });
    const RunResult third = box.run("GOZ", {"kat", "/N", "/P", "/D"}, k.keys);
    EXPECT_EQ(third.exit_code, 0) << third.screen_text();
    qeltest::inDir(box, [&] {
      EXPECT_EQ(changed(after, files()), "") << "the third run changed the database";
      return 0;
    });
    if (HasFailure()) return;
  }
  EXPECT_TRUE(past) << file;
  }
  EXPECT_GT(killed, 3);
  EXPECT_GT(finished, 0);
}

INSTANTIATE_TEST_SUITE_P(AtEachWrite, GozKilled, ::testing::ValuesIn(kKills),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------- a cut index file on a full disk

// The index file cut inside its header is made again and filled; each of
// the writes of the file made (under its own name first) and of the index
// file fails in turn as on a full disk: the run says so and ends with 1,
// the index file is as the cut left it or marked for the next run, and a
// run with room completes the repair.
TEST(GozCutIndexOnAFullDisk, EachFailedWriteSaysTheDiskIsFullAndTheNextRunCompletes) {
  Sandbox box;
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  std::map<int32_t, Bytes> built;
  std::vector<qelfix::Key> keys;
  std::map<std::string, Bytes> damaged;
  qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat", fixtureText(30)), "");
    built = documents();
    keys = held();
    Bytes f = rd("kat.ind");
    f.resize(100);
    wr("kat.ind", f);
    damaged = files();
    return 0;
  });
  int failed = 0;
  for (const char* file : {"kat.ind", "kat.i$$"}) {
    bool past = false;
    for (int nth = 1; nth <= 200 && !past; ++nth) {
      SCOPED_TRACE(std::string("write ") + std::to_string(nth) + " of " + file);
      qeltest::inDir(box, [&] {
        putBack(damaged);
        for (const char* f : {"kat.goz", "kat.gzk", "goz.log", "hit", "kat.i$$", "kat.i$~", "kat.in~"})
          plat::remove(f);
        return 0;
      });
      qeltest::RunOptions full;
      // A full quota: a full disk whose single failed write the platform
      // does not try again (it tries an ENOSPC once more after the closes
      // it has under way, which a fault of one write would let through).
      full.write_fault = std::string(file) + ":" + std::to_string(EDQUOT) + ":" + std::to_string(nth);
      full.env = {{"QEL_FAULT_MARK", box.path("hit")}};
      const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "", full);
      past = !box.exists("hit");
      const std::string log = box.read("goz.log");
      if (!past) {
        ++failed;
        EXPECT_EQ(r.exit_code, 1) << log;
        EXPECT_NE(log.find(latin2("Zwolnij miejsce na dysku i uruchom program GOZ ponownie")), std::string::npos)
            << log;
        EXPECT_EQ(log.find(latin2("zapisywany przez inny program")), std::string::npos) << log;
        qeltest::inDir(box, [&] {
          EXPECT_FALSE(plat::exists("kat.i$$"));
          const Bytes ind = rd("kat.ind");
          if (storetest::checkSound("kat.ind") != "") {
            EXPECT_TRUE(ind == damaged.at("kat.ind") || storetest::rawHeader(ind).state == 'M');
          }
          return 0;
        });
      } else {
        EXPECT_EQ(r.exit_code, 0) << log;
      }
      const RunResult again = box.run("GOZ", {"kat", "/N", "/P", "/D"});
      EXPECT_EQ(again.exit_code, 0) << box.read("goz.log");
      qeltest::inDir(box, [&] {
        for (const char* f : kFiles) EXPECT_EQ(storetest::checkSound(f), "") << f;
        EXPECT_EQ(documents(), built);
        EXPECT_EQ(held(), keys);
        EXPECT_FALSE(plat::exists("kat.gzk"));
        return 0;
      });
      if (HasFailure()) return;
    }
    EXPECT_TRUE(past) << file;
  }
  EXPECT_GT(failed, 0);
}

// --------------------------------------- journals beside closed files

// A journal a writer stopped right after creating it left beside each
// closed file of the set, the loans file included (its header image and
// mark, then zeros): set aside as <journal>.GOZ, byte for byte, with a
// protocol line naming it; no file of the set changes, and a second run
// finds nothing to do.
TEST(GozStrayJournal, SetAsideBesideEachClosedFileOfTheSet) {
  struct Row {
    const char* file;
    const char* journal;
  };
  for (const Row& row : {Row{"KAT.BAZ", "KAT.BA~"}, Row{"KAT.IND", "KAT.IN~"}, Row{"KAT.ORG", "KAT.OR~"},
                         Row{"KAT.JOX", "KAT.JO~"}}) {
    SCOPED_TRACE(row.file);
    Sandbox box;
    box.write("qelv.hlp", kHelp);
    box.mkdir("TMP");
    std::map<std::string, Bytes> before;
    Bytes journal;
    std::string loans;
    qeltest::inDir(box, [&] {
      EXPECT_EQ(qelfix::build("KAT", fixtureText(20)), "");
      EXPECT_EQ(loanstest::makeLoansFile("KAT", 3), "");
      loans = loanstest::dumpJox("KAT.JOX");
      for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG", "KAT.JOX"}) before[f] = rd(f);
      journal = Bytes(before.at(row.file).begin(), before.at(row.file).begin() + 126);
      journal.push_back(126);
      journal.push_back(0);
      journal.resize(4096, 0);
      wr(row.journal, journal);
      return 0;
    });
    const RunResult r = box.run("GOZ", {"KAT", "/N", "/P", "/D"});
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const std::string log = box.read("goz.log");
    const std::string kept = std::string(row.journal) + ".GOZ";
    EXPECT_NE(log.find(latin2("Kronika obok zamkniętego zbioru ") + row.file + latin2(" odłożona jako ") + kept),
              std::string::npos)
        << log;
    qeltest::inDir(box, [&] {
      EXPECT_FALSE(plat::exists(row.journal));
      EXPECT_TRUE(plat::exists(kept));
      if (plat::exists(kept)) {
        EXPECT_EQ(rd(kept), journal);
      }
      for (const auto& [name, bytes] : before) EXPECT_EQ(storetest::diff(rd(name), bytes), "") << name;
      EXPECT_EQ(loanstest::dumpJox("KAT.JOX"), loans);
      EXPECT_FALSE(plat::exists("KAT.GZK"));
      return 0;
    });
    const RunResult again = box.run("GOZ", {"KAT", "/N", "/P", "/D"});
    EXPECT_EQ(again.exit_code, 0) << again.screen_text();
    qeltest::inDir(box, [&] {
      for (const auto& [name, bytes] : before) EXPECT_EQ(storetest::diff(rd(name), bytes), "") << name;
      EXPECT_FALSE(plat::exists(kept + "1"));
      return 0;
    });
  }
}

// ----------------------------------------------------- the log and keys

// A sandbox with a sound catalogue "kat" of n documents.
void soundCatalogue(const Sandbox& box, int n) {
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat", fixtureText(n)), "");
    return 0;
  });
}

// goz.log on a full disk: no line of it is written, and the run ends with
// 1 though the repair itself is done.
TEST(GozLogOnAFullDisk, TheRunEndsWithOne) {
  if (!plat::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Sandbox box;
  soundCatalogue(box, 10);
  ASSERT_EQ(::symlink("/dev/full", box.path("goz.log").c_str()), 0);
  const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"});
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Koniec programu")) << r.screen_text();
}

// The protocol asked for with /D and not written (goz.log where every
// write fails, or a folder in its place that no open makes a file of):
// the run ends with 1, and the screen's last lines say, below the end of
// the work, that the protocol was not written and why.
struct LostLog {
  const char* name;
  bool directory;  // a folder in goz.log's place, else /dev/full
  const char* why;
};

void PrintTo(const LostLog& l, std::ostream* os) { *os << l.name; }

const LostLog kLostLogs[] = {
    {"OnAFullDevice", false, "brak miejsca na dysku"},
    {"AFolderInItsPlace", true, "to jest katalog, nie zbiór"},
};

class GozLostLog : public ::testing::TestWithParam<LostLog> {};

TEST_P(GozLostLog, TheScreenSaysTheProtocolWasNotWritten) {
  const LostLog& l = GetParam();
  Sandbox box;
  soundCatalogue(box, 10);
  if (l.directory) {
    box.mkdir("goz.log");
  } else {
    if (!plat::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(qeltest::onFullDevice(box, "goz.log"));
  }
  const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"});
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  EXPECT_EQ(r.row(20), "Zakończono sprawdzanie tej bazy") << r.screen_text();
  EXPECT_EQ(r.row(21), std::string("Protokół nie został zapisany do zbioru \"goz.log\": ") + l.why) << r.screen_text();
  EXPECT_EQ(r.row(22), "Koniec programu") << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(Logs, GozLostLog, ::testing::ValuesIn(kLostLogs),
                         [](const auto& info) { return std::string(info.param.name); });

// Without /P or /R each question is answered with Enter: the questions
// whether to check take it as T, each named with its keys.  (Every key
// wait takes Enter too.)
TEST(GozQuestions, EnterAnswersEachQuestionWithItsDefault) {
  Sandbox box;
  soundCatalogue(box, 10);
  std::string keys;
  for (int i = 0; i < 60; ++i) keys += "\\Enter ";
  const RunResult r = box.run("GOZ", {"kat", "/N", "/D"}, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string log = box.read("goz.log");
  const std::string checked = latin2("Zbiór jest odtworzony, czy sprawdzać [T/N, Enter = T]  T");
  int answered = 0;
  for (size_t at = log.find(checked); at != std::string::npos; at = log.find(checked, at + 1)) ++answered;
  EXPECT_EQ(answered, 3) << log;
  EXPECT_NE(log.find(latin2("Czy sprawdzić indeksy bardziej szczegółowo\r\n"
                            "       (T = TAK, N = NIE, ? = wyrywkowo, Enter = T)  T")),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(latin2("Szczegółowe badanie indeksów")), std::string::npos) << log;
}

}  // namespace

}  // namespace unfinished_e2e_test
