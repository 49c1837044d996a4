// GOZ never leaves a catalogue worse than it found it: a table of damage
// rows, each run through the real binary (`GOZ kat /N /P /D`, or /R where
// the row says so) with one of two outcomes checked here, apart from the
// program: repaired (every file sound, every document read back byte for
// byte, every index a sound tree holding exactly the keys the documents
// give), or refused (every file byte for byte as the damage left it).
// After every row a second run (`GOZ kat /N /P /D`, no key to answer any
// question) must find nothing to do: no byte of the database changes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "gozhelp.h"
#include "indexpages.h"

namespace repair_outcome_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";
const char* const kFiles[] = {"kat.baz", "kat.ind", "kat.org"};
constexpr int kL = 502;  // the document file's block data length

// ------------------------------------------------------------ fixtures

// Small: short documents and one of three blocks, in a document file of
// an odd block count that 3 does not divide (so that of the multiples of
// its block, L + 10, none divides the file).  Short: short documents
// alone, one block each, in 36 blocks (2, 3 and 4 divide it): read with
// twice, three or four times the block, every block still begins a
// document or a free block.  Large: enough keys for trees of two levels,
// an author index without duplicates, and documents under a superior.
enum class Fixture { kSmall, kShort, kLarge };

// The catalogues' description, its author index without duplicates.
std::string description() {
  std::string d = gozhelp::kDescription;
  const std::string author = "index AU autor 30\n";
  d.insert(d.find(author) + author.size() - 1, " unique");
  return d;
}

using gozhelp::longText;

std::string fixtureText(Fixture f) {
  std::string t = description();
  char line[160];
  if (f == Fixture::kSmall) {
    for (int i = 0; i < 30; ++i) {
      std::snprintf(line, sizeof line, "doc\n245 $a Tytuł %02d\n100 $a Autor %02d\n", i, i);
      t += line;
      if (i == 10) t += "doc\n245 $a Tom\n500 $a " + longText(1200, 'a') + "\n";
    }
  } else if (f == Fixture::kShort) {
    for (int i = 0; i < 32; ++i) {
      std::snprintf(line, sizeof line, "doc\n245 $a Tytuł %02d\n100 $a Autor %02d\n", i, i);
      t += line;
    }
  } else {
    for (int i = 0; i < 300; ++i) {
      // Documents 10 and 11 under document 1, 20 under 2.
      const char* sup = i == 10 || i == 11 ? " sup 1" : i == 20 ? " sup 2" : "";
      std::snprintf(line, sizeof line, "doc%s\n245 $a Tytul%03d\n100 $a Autor%03d\n", sup, 300 - i, i);
      t += line;
    }
  }
  return t;
}

// ------------------------------------------------------------ the files

Bytes rd(const char* f) { return storetest::readFile(f); }
void wr(const char* f, const Bytes& b) { storetest::writeFile(f, b); }

using gozhelp::Built;
using gozhelp::Files;
using gozhelp::differences;
using gozhelp::snapshot;

using qeltest::latin2;

// ------------------------------------------------------ the index file

using indexpages::Tree;

Tree treeOf(const char* sym) { return indexpages::treeOf("kat.ind", sym); }
size_t pageAt(int32_t block, int32_t L) { return indexpages::pageOffset(block, L, 0); }

// Two keys of index sym exchanged across its first two leaves.
void keysAcrossLeaves(const char* sym) { indexpages::keysAcrossLeaves("kat.ind", sym); }

// The first two keys of the root's second leaf change places (the tree
// check's code 6).
void disorderLeaf(const char* sym) {
  const Tree t = treeOf(sym);
  Bytes f = rd("kat.ind");
  const int32_t c1 = indexpages::firstChildren(f, t).second;
  indexpages::exchangeKeys(f, t, c1, 0, c1, 1);
  wr("kat.ind", f);
}

// The key count of an index in the directory record changed by delta.
void shiftKeyCount(const char* sym, int32_t delta) {
  Bytes f = rd("kat.ind");
  const storetest::RawHeader h = storetest::rawHeader(f);
  const size_t rec = pageAt(h.firstDir, h.L);
  const int16_t count = storetest::le16(f, rec + 4);
  for (int i = 0; i < count; ++i) {
    const size_t e = rec + 12 + static_cast<size_t>(i) * 88;
    if (f[e + 18] != sym[0] || f[e + 19] != sym[1]) continue;
    storetest::setLe32(f, e + 4, storetest::le32(f, e + 4) + delta);
    wr("kat.ind", f);
    return;
  }
  ADD_FAILURE() << "no index " << sym << " in the first directory record";
}

void cutIndexFile(size_t length) {
  Bytes f = rd("kat.ind");
  ASSERT_GT(f.size(), length);
  f.resize(length);
  wr("kat.ind", f);
}

void setBlockLength(int16_t L) {
  Bytes f = rd("kat.baz");
  storetest::setLe16(f, 20, L);
  wr("kat.baz", f);
}

// ------------------------------------------------------ what a row expects

enum class Outcome {
  kRepaired,   // every file sound, every document whole, every index right
  kRefused,    // every file byte for byte as the damage left it
  kUntouched,  // nothing was wrong: every file byte for byte as before
};

struct Row {
  const char* name;
  Fixture fixture;
  std::function<void()> damage;  // in the sandbox's directory
  const char* answers;           // "/P" or "/R"
  std::string keys;              // the answers to questions that change an index
  Outcome outcome;
  const char* logged;            // a protocol line the first run logs ("" none)
  std::string again = "";        // the answers of the second run
  int exit = 0;                  // the exit code of both runs: 1 when a
                                 // broken index or a file is kept on the
                                 // answer N
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// The database built in a row's sandbox, with the help file and TMP.
Built build(const Sandbox& box, Fixture f) {
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  Built b;
  qeltest::inDir(box, [&] {
    b = gozhelp::buildAndCapture(fixtureText(f));
    return 0;
  });
  return b;
}

std::string treesSound() { return gozhelp::treesSound("kat"); }

void expectRepaired(const Built& b) {
  // (A file that is not sound would stop this process at the open's
  // message.)
  for (const char* f : kFiles) ASSERT_EQ(storetest::checkSound(f), "") << f;
  EXPECT_EQ(storetest::rawHeader(rd("kat.baz")).L, kL);
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  std::vector<uint8_t> buf(70000);
  for (const auto& [n, rec] : b.records) {
    int32_t len = static_cast<int32_t>(buf.size());
    EXPECT_EQ(GETREC(id[0][0], n, buf.data(), &len), 0) << n;
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + len), rec) << "document " << n;
  }
  const std::vector<qelfix::Key> held = qelfix::dumpIndexes();
  qelfix::close();
  EXPECT_EQ(held, b.keys);
  EXPECT_EQ(treesSound(), "");
}

RunResult runGoz(const Sandbox& box, const char* answers, const std::string& keys) {
  return box.run("GOZ", {"kat", "/N", answers, "/D"}, keys);
}

// ---------------------------------------------------------------- rows

const Row kRows[] = {
    // The document file's block length changed to a multiple of its block
    // (2L + 10, 3L + 20, 4L + 30) or to half of it (L / 2 - 5): of the
    // lengths whose blocks the file holds whole, 502 alone gives sound
    // blocks and sound documents.
    {"DoubledBlockLengthMended", Fixture::kSmall, [] { setBlockLength(2 * kL + 10); }, "/P", "", Outcome::kRepaired,
     "Błędna długość bloku w nagłówku zbioru: jest  1014, poprawiono na  502"},
    {"TripledBlockLengthMended", Fixture::kSmall, [] { setBlockLength(3 * kL + 20); }, "/P", "", Outcome::kRepaired,
     "Błędna długość bloku w nagłówku zbioru: jest  1526, poprawiono na  502"},
    {"QuadrupledBlockLengthMended", Fixture::kSmall, [] { setBlockLength(4 * kL + 30); }, "/P", "",
     Outcome::kRepaired, "Błędna długość bloku w nagłówku zbioru: jest  2038, poprawiono na  502"},
    {"HalvedBlockLengthMended", Fixture::kSmall, [] { setBlockLength((kL + 10) / 2 - 10); }, "/P", "",
     Outcome::kRepaired, "Błędna długość bloku w nagłówku zbioru: jest   246, poprawiono na  502"},
    // Short documents alone: the doubled and the quadrupled length fit the
    // file as well as 502 does, every document read with them sound; only
    // 502 gives the header's record and free-block counts.
    {"DoubledBlockLengthOfShortDocumentsMended", Fixture::kShort, [] { setBlockLength(2 * kL + 10); }, "/P", "",
     Outcome::kRepaired, "Błędna długość bloku w nagłówku zbioru: jest  1014, poprawiono na  502"},
    {"QuadrupledBlockLengthOfShortDocumentsMended", Fixture::kShort, [] { setBlockLength(4 * kL + 30); }, "/P",
     "", Outcome::kRepaired, "Błędna długość bloku w nagłówku zbioru: jest  2038, poprawiono na  502"},
    // The index file cut to its header or inside it: made again, its
    // indexes defined from the description and filled from the documents.
    {"IndexFileCutToItsHeader", Fixture::kLarge, [] { cutIndexFile(128); }, "/P", "", Outcome::kRepaired, ""},
    {"IndexFileCutInsideItsHeader", Fixture::kLarge, [] { cutIndexFile(60); }, "/P", "", Outcome::kRepaired, ""},
    {"IndexFileCutToNothing", Fixture::kLarge, [] { cutIndexFile(0); }, "/P", "", Outcome::kRepaired, ""},
    // Under /R (every question N) the file to be made again is said and
    // left as it lies, and both runs end with 1.
    {"IndexFileCutToNothingUnderR", Fixture::kLarge, [] { cutIndexFile(0); }, "/R", "", Outcome::kRefused,
     "Zbiór KAT.IND nie został naprawiony: odpowiedź N, nic nie zmieniono", "", 1},
    // Trees whose pages each pass the tree check: the detailed check finds
    // them broken all the same, T empties them and the run fills them.
    {"KeysExchangedAcrossLeaves", Fixture::kLarge, [] { keysAcrossLeaves("TW"); }, "/P", "T", Outcome::kRepaired,
     "  Indeks błędny (rc = 12);\r\n       czy usunąć treść indeksu [T/N, Enter = N]  T"},
    {"KeyCountOfTheDirectoryWrong", Fixture::kLarge, [] { shiftKeyCount("AU", 5); }, "/P", "T", Outcome::kRepaired,
     "  Indeks błędny (rc = 11);\r\n       czy usunąć treść indeksu [T/N, Enter = N]  T"},
    // Left by a write without a journal: on T the broken trees are rebuilt
    // from the documents without another question; under /R the file left
    // open is said and left as it lies, and both runs end with 1.
    {"BrokenTreesOfAStoppedWriteOnT", Fixture::kLarge,
     [] {
       keysAcrossLeaves("TW");
       disorderLeaf("AU");
       storetest::setState("kat.ind", 'M');
     },
     "/P", "", Outcome::kRepaired, "indeks błędny, odbudowany wg dokumentów"},
    {"BrokenTreesOfAStoppedWriteUnderR", Fixture::kLarge,
     [] {
       keysAcrossLeaves("TW");
       disorderLeaf("AU");
       storetest::setState("kat.ind", 'M');
     },
     "/R", "", Outcome::kRefused, "Zbiór KAT.IND nie został naprawiony: odpowiedź N, nic nie zmieniono", "", 1},
    // The same under /P: the detailed check says so and asks nothing.
    {"BrokenTreeOfAStoppedWriteUnderP", Fixture::kLarge,
     [] {
       keysAcrossLeaves("TW");
       storetest::setState("kat.ind", 'M');
     },
     "/P", "", Outcome::kRepaired, "  Indeks błędny (rc = 12); zostanie odbudowany wg dokumentów"},
    // A broken tree the user would not have emptied is left as it is, by
    // the comparison too.
    {"BrokenTreeKeptOnN", Fixture::kLarge, [] { keysAcrossLeaves("TW"); }, "/P", "N", Outcome::kRefused,
     "indeks błędny, nie porównano", "N", 1},
    // Emptied in the run (the index file by the block check, one index by
    // the detailed check): filled in the same run.
    {"DamagedIndexFileFilledInTheSameRun", Fixture::kLarge, [] { indexpages::pageMadeContinuation("kat.ind"); }, "/P", "", Outcome::kRepaired,
     "Indeksy zostały usunięte, teraz zostaną ponownie zdefiniowane"},
    // A page's length only: the layout of an index file gives it back, the
    // page is kept and nothing emptied.
    {"IndexPageLengthMendedAndKept", Fixture::kLarge, [] { indexpages::pageMadeContinuation("kat.ind", false); }, "/P",
     "", Outcome::kRepaired, "nagłówek bloku poprawiono (długość    -5)"},
    {"EmptiedIndexFilledInTheSameRun", Fixture::kLarge, [] { disorderLeaf("AU"); }, "/P", "T", Outcome::kRepaired,
     "  Indeks błędny (rc = 6);\r\n       czy usunąć treść indeksu [T/N, Enter = N]  T"},
    // Nothing wrong: the record chains checked, the free chains kept as
    // they are.
    {"SoundDatabaseUntouched", Fixture::kLarge, [] {}, "/P", "", Outcome::kUntouched, ""},
    {"SoundSmallDatabaseUntouched", Fixture::kSmall, [] {}, "/P", "", Outcome::kUntouched, ""},
};

class GozOutcome : public ::testing::TestWithParam<Row> {};

TEST_P(GozOutcome, RepairedOrRefusedAndASecondRunChangesNothing) {
  const Row& row = GetParam();
  Sandbox box;
  const Built b = build(box, row.fixture);
  if (HasFatalFailure()) return;
  if (row.fixture == Fixture::kSmall) {
    // The premise of the length rows: no multiple of the block divides
    // the file.
    const int32_t blocks = qeltest::inDir(box, [] { return storetest::rawHeader(rd("kat.baz")).blocks; });
    ASSERT_TRUE(blocks % 2 == 1 && blocks % 3 != 0) << blocks;
  }
  if (row.fixture == Fixture::kShort) {
    const int32_t blocks = qeltest::inDir(box, [] { return storetest::rawHeader(rd("kat.baz")).blocks; });
    ASSERT_EQ(blocks, 36);
  }
  const Files damaged = qeltest::inDir(box, [&] {
    row.damage();
    return snapshot();
  });
  if (HasFatalFailure()) return;

  const RunResult r = runGoz(box, row.answers, row.keys);
  EXPECT_EQ(r.exit_code, row.exit) << r.screen_text();
  const std::string log = box.exists("goz.log") ? box.read("goz.log") : "";
  if (row.logged[0] != 0) {
    EXPECT_NE(log.find(latin2(row.logged)), std::string::npos) << log;
  }
  qeltest::inDir(box, [&] {
    switch (row.outcome) {
      case Outcome::kRepaired: expectRepaired(b); break;
      case Outcome::kRefused: EXPECT_EQ(differences(snapshot(), damaged), ""); break;
      case Outcome::kUntouched: EXPECT_EQ(differences(snapshot(), b.files), ""); break;
    }
    return 0;
  });

  const Files first = qeltest::inDir(box, [] { return snapshot(); });
  // The second run answers as the first: under /R it too changes nothing.
  const RunResult again = runGoz(box, row.answers[1] == 'R' ? "/R" : "/P", row.again);
  EXPECT_EQ(again.exit_code, row.exit) << again.screen_text();
  qeltest::inDir(box, [&] {
    EXPECT_EQ(differences(snapshot(), first), "") << "the second run changed the database";
    return 0;
  });
}

INSTANTIATE_TEST_SUITE_P(Damage, GozOutcome, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The mended block length that the disk refuses to write: said, the run
// ends with 1 and says to run GOZ again; that run mends it.
TEST(GozLengthNotWritten, EndsWithOneAndTheNextRunMendsIt) {
  Sandbox box;
  const Built b = build(box, Fixture::kSmall);
  if (HasFatalFailure()) return;
  qeltest::inDir(box, [] {
    setBlockLength(2 * kL + 10);
    return 0;
  });
  qeltest::RunOptions failing;
  failing.write_fault = "kat.baz:" + std::to_string(EIO) + ":1";
  const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "", failing);
  const std::string log = box.read("goz.log");
  EXPECT_NE(log.find(latin2("Błąd przy zapisie nagłówka zbioru")), std::string::npos) << log;
  EXPECT_NE(log.find(latin2("Uruchom program GOZ ponownie")), std::string::npos) << log;
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  const RunResult again = runGoz(box, "/P", "");
  EXPECT_EQ(again.exit_code, 0) << again.screen_text();
  qeltest::inDir(box, [&] {
    expectRepaired(b);
    return 0;
  });
}

// ------------------------------------------------- a write without journal

// New titles for every tenth document, saved as a program writing without
// a journal saves them (the old keys deleted, the document rewritten, the
// new keys added), in one write open of the database.
void retitle(const std::vector<int32_t>& numbers) {
  if (qelfix::open("kat", 'w', 0) != 0) ::_exit(1);
  for (size_t i = 0; i < numbers.size(); i += 10) {
    const int32_t n = numbers[i];
    if (CZYTbaz(0, n) != 0) ::_exit(2);
    nrdok = n;
    if (KLbaz(0, -1, -1) != 0) ::_exit(3);
    qelfix::Document d;
    qelfix::parseDocument("245 $a Nowy tytul " + std::to_string(1000 - i) + "\n100 $a Autor" + std::to_string(i) +
                              "\n",
                          d);
    qelfix::load(d);
    nrdok = n;
    if (PISZbaz(0, n) != 0 || KLbaz(1, -1, -1) != 0) ::_exit(4);
  }
  qelfix::close();
}

// The change stopped at one write in eleven (most of them among the index
// pages its close writes back, where the trees break between pages): GOZ
// under /R says the files were left open, changes no byte and ends with 1;
// answered T (/P) it rebuilds every broken tree from the documents as they
// are, and a second run finds nothing to do.
TEST(GozAfterAStopWithoutJournal, NothingChangedUnderREveryTreeRebuiltOnT) {
  Sandbox box;
  const Built b = build(box, Fixture::kLarge);
  std::vector<int32_t> numbers;
  for (const auto& [n, rec] : b.records) numbers.push_back(n);
  const int32_t writes = qeltest::inDir(box, [&] { return storetest::writesIn([&] { retitle(numbers); }); });
  ASSERT_GT(writes, 20);
  int rebuilt = 0;
  for (int32_t nth = 1; nth <= writes; nth += 11) {
    SCOPED_TRACE("stopped at write " + std::to_string(nth) + " of " + std::to_string(writes));
    qeltest::inDir(box, [&] {
      for (int i = 0; i < 3; ++i) wr(kFiles[i], b.files.bytes[i]);
      ::unlink("goz.log");
      ::unlink("kat.goz");
      EXPECT_TRUE(WIFSIGNALED(storetest::runKilledAtWrite(nth, [&] { retitle(numbers); })));
      return 0;
    });
    bool open = false;  // a file the stop left open (none when it came before the first write)
    const std::map<std::string, Bytes> stopped = qeltest::inDir(box, [&] {
      for (const char* f : kFiles) open = open || storetest::rawHeader(rd(f)).state != 'Z';
      return gozhelp::folder();
    });
    const RunResult n = runGoz(box, "/R", "");
    EXPECT_EQ(n.exit_code, open ? 1 : 0) << n.screen_text();
    qeltest::inDir(box, [&] {
      EXPECT_EQ(gozhelp::changedFiles(stopped, gozhelp::folder()), "") << "/R changed the database";
      ::unlink("goz.log");
      return 0;
    });
    const RunResult r = runGoz(box, "/P", "");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    if (box.read("goz.log").find(latin2("odbudowany wg dokumentów")) != std::string::npos) ++rebuilt;
    const Files first = qeltest::inDir(box, [&] {
      for (const char* f : kFiles) EXPECT_EQ(storetest::checkSound(f), "") << f;
      EXPECT_EQ(treesSound(), "");
      if (qelfix::open("kat", 'r') == 0) {
        const std::vector<qelfix::Key> held = qelfix::dumpIndexes();
        qelfix::close();
        EXPECT_EQ(held, qelfix::rebuiltKeys("kat", "scr"));
      }
      return snapshot();
    });
    const RunResult again = runGoz(box, "/P", "");
    EXPECT_EQ(again.exit_code, 0) << again.screen_text();
    qeltest::inDir(box, [&] {
      EXPECT_EQ(differences(snapshot(), first), "") << "the second run changed the database";
      return 0;
    });
    if (HasFailure()) return;
  }
  // Some stops broke a tree.
  EXPECT_GT(rebuilt, 0);
}

}  // namespace

}  // namespace repair_outcome_e2e_test
