// GOZ and the journals it finds: a journal of another database left in the
// folder beside each file of the set, a journal that names what its file
// could not have held, one cut inside its records, one replayed over
// blocks that are copied first, and a file whose header GOZ refuses.  The
// real GOZ binary runs headless (`GOZ kat /N /P /D`) over a catalogue with
// a loans file; each row has its outcome: repaired, with every document
// the damage did not touch read back byte for byte, or refused, with every
// file byte for byte as it was.  After every row a second run changes no
// byte of any file.  Each file of the set left open or beside a journal,
// answered N: no byte of any file changes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/loansfile.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/storetest.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "gozhelp.h"

namespace goz_journal_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";
// The files of the set, their journals and kinds.
struct SetFile {
  const char* file;
  const char* journal;
  bool index;
};
const SetFile kBaz = {"KAT.BAZ", "KAT.BA~", false};
const SetFile kInd = {"KAT.IND", "KAT.IN~", true};
const SetFile kOrg = {"KAT.ORG", "KAT.OR~", false};
const SetFile kJox = {"KAT.JOX", "KAT.JO~", true};
const SetFile kSet[] = {kBaz, kInd, kOrg, kJox};

using gozhelp::longText;

// This database: short documents and documents of three blocks.  The
// other database of the same name (left its journals in the folder) has
// other documents and one index more, so that none of its files is this
// one's.
std::string catalogue(bool other) {
  std::string t =
      "index TW tytul 30 flags 0A\n"
      "index AU autor 40 flags 02\n";
  if (other) t += "index UW uwagi 40\nmask 1 Krotka hide 500\nmacro 1 Makro tekst makra\n";
  t +=
      "field 245\n"
      "sub a index TW\n"
      "field 100\n"
      "sub a index AU\n"
      "field 500\n";
  t += other ? "sub a index UW\n" : "sub a\n";
  const char* authors[] = {"Prus, Bolesław", "Żeromski, Stefan", "Reymont, Władysław"};
  for (int i = 0; i < (other ? 2 : 3); ++i)
    t += "doc\n245 $a Tytuł " + std::to_string(i) + (other ? "x" : "") + "\n100 $a " + authors[i] + "\n";
  for (char c : std::string(other ? "PQR" : "ABCD"))
    t += std::string("doc\n245 $a Tom ") + c + "\n500 $a " + longText(1200, c) + "\n";
  return t;
}

// Tom A, the third-block document a save changes, by its place.
constexpr size_t kTomA = 3;

// A file's state letter.
char stateOf(const char* file) { return storetest::rawHeader(storetest::readFile(file)).state; }

// The first record of a file (its first block in use that heads a record).
int32_t firstRecord(const char* file) {
  const Bytes f = storetest::readFile(file);
  const auto h = storetest::rawHeader(f);
  for (int32_t n = 1; n <= h.blocks; ++n) {
    const auto b = storetest::rawBlock(f, n, h.L);
    if (b.nextFree == 0 && b.length > 0) return n;
  }
  return 0;
}

// In a child: the file opened for writing under a journal made for the
// open, its first record rewritten with a byte changed, the blocks written
// and the process stopped before any close (the file in state M beside its
// journal).
void leaveOpen(const SetFile& f) {
  const int32_t n = firstRecord(f.file);
  ASSERT_NE(n, 0) << f.file;
  const int status = storetest::runChild([&] {
    int32_t h = 0, L = 0;
    if ((f.index ? OPENX(f.file, 'V', &h) : OPENF(f.file, 'V', &h, &L)) != 0) ::_exit(1);
    std::vector<uint8_t> buf(70000);
    int32_t len = static_cast<int32_t>(buf.size());
    if (GETREC(h, n, buf.data(), &len) != 0) ::_exit(2);
    buf[static_cast<size_t>(len) - 1] ^= 0x01;
    if (PUTREC(h, n, buf.data(), len) > ST_FEWFREE) ::_exit(3);
    if (btFlushAllHeld() != 0) ::_exit(4);
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << f.file;
  ASSERT_EQ(stateOf(f.file), 'M');
  ASSERT_TRUE(plat::exists(f.journal));
}

// In a child: Tom A saved longer, each file under its own journal, the
// blocks written and the process stopped before any close: both files in
// state M beside their journals.
void saveStopped(int32_t tomA) {
  ASSERT_EQ(gozhelp::saveStoppedOrClosed(tomA, 2000, 1, true), 0);
  ASSERT_EQ(stateOf(kBaz.file), 'M');
  ASSERT_EQ(stateOf(kInd.file), 'M');
}

using gozhelp::journalRecords;

// The first record of a journal whose image is a whole block.
size_t wholeImageRecord(const Bytes& j) {
  for (size_t p : journalRecords(j))
    if (storetest::le16(j, p) > 10) return p;
  return 0;
}

Bytes rd(const char* f) { return storetest::readFile(f); }
void wr(const char* f, const Bytes& b) { storetest::writeFile(f, b); }

using gozhelp::latin2;

bool logged(const std::string& utf8) {
  const Bytes log = rd("goz.log");
  return std::string(log.begin(), log.end()).find(latin2(utf8)) != std::string::npos;
}

using gozhelp::salvaged;

// Every file of the set and the salvage file, as bytes.
std::map<std::string, Bytes> everyFile() {
  std::map<std::string, Bytes> out;
  for (const SetFile& f : kSet) out[f.file] = rd(f.file);
  if (plat::exists("kat.goz")) out["kat.goz"] = rd("kat.goz");
  return out;
}

// ------------------------------------------------------------ the rows

// The database as it stood before the damage.
struct Before {
  std::vector<int32_t> numbers;         // the documents, by their place
  std::map<int32_t, Bytes> records;     // every document's record
  std::vector<qelfix::Key> keys;        // every key of every index
  std::string loans;                    // the loans file's dump
  std::map<std::string, Bytes> files;   // every file of the set
  Bytes journal;                        // the journal the damage left
  Bytes torn;                           // a block as the damage left it
  int32_t tornBlock = 0;
};

enum class Outcome {
  kRepaired,  // every file sound; every document the damage did not touch whole
  kRefused,   // the damaged file byte for byte as the damage left it
};

struct Row {
  const char* name;
  std::function<void(Before&)> damage;  // in the sandbox's directory
  Outcome outcome;
  // The file a refusal leaves as it was (nullptr for a repair).
  const char* refused;
  // The document the damage touched (by place), -1 none: it may read back
  // old, be replaced by the save's form, or be gone with its first block
  // in the salvage file.
  int touched;
  // The row's own checks after the first run.
  std::function<void(const Before&)> check;
  // The answers before the repair: "/R" runs GOZ under /R first, which
  // must change no byte of any file and end with 1; the repair and the
  // second run answer every question yes.
  const char* answers = "/P";
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// A journal another database of the same name left beside one of this
// database's files, found in state M: the journal is set aside, whole,
// nothing of it is replayed, and the file is repaired without it.
Row foreign(const char* name, const SetFile& f) {
  return {name,
          [f](Before& b) {
            // The other database, stopped in a write of this file; its
            // journal stays in the folder.
            for (const SetFile& g : kSet) ::unlink(g.file);
            ASSERT_EQ(qelfix::build("kat", catalogue(true)), "");
            ASSERT_EQ(loanstest::makeLoansFile("kat", 5), "");
            ASSERT_EQ(loanstest::deskOperation("kat", 'W', 0), 0);
            leaveOpen(f);
            b.journal = rd(f.journal);
            for (const SetFile& g : kSet) ::unlink(g.journal);
            // This database copied back, its file left open (as copied in
            // the middle of a write, its content whole).
            for (const auto& [name, bytes] : b.files) wr(name.c_str(), bytes);
            storetest::setState(f.file, 'M');
            wr(f.journal, b.journal);
          },
          Outcome::kRepaired, nullptr, -1,
          [f](const Before& b) {
            EXPECT_FALSE(plat::exists(f.journal));
            EXPECT_EQ(rd((std::string(f.journal) + ".GOZ").c_str()), b.journal);
            EXPECT_TRUE(logged(std::string("Kronika ") + f.journal + " nie pasuje do zbioru " + f.file))
                << rd("goz.log").size();
            // Nothing replayed, nothing freed.
            EXPECT_FALSE(plat::exists("kat.goz"));
          }};
}

// This database's own journal of a stopped save, one record of it changed
// by damage.
void damagedRecord(Before& b, const std::function<void(Bytes& journal, size_t record)>& change) {
  saveStopped(b.numbers[kTomA]);
  Bytes j = rd(kBaz.journal);
  const size_t at = wholeImageRecord(j);
  ASSERT_NE(at, 0u);
  change(j, at);
  wr(kBaz.journal, j);
  b.journal = j;
}

// The journal was set aside: the file was checked without it.
void expectSetAside(const Before& b) {
  EXPECT_FALSE(plat::exists(kBaz.journal));
  EXPECT_EQ(rd("KAT.BA~.GOZ"), b.journal);
  EXPECT_TRUE(logged("Kronika KAT.BA~ nie pasuje do zbioru KAT.BAZ"));
}

// A journal cut inside its records: its file replayed in part.
void cutJournal(Before& b, const SetFile& f) {
  saveStopped(b.numbers[kTomA]);
  Bytes j = rd(f.journal);
  const std::vector<size_t> recs = journalRecords(j);
  ASSERT_GE(recs.size(), 2u) << f.journal;
  // Inside the last record but one: the last is lost whole.
  j.resize(recs[recs.size() - 2] + 3);
  wr(f.journal, j);
}

// An index file whose block length no length of its blocks confirms,
// kept whole beside the database and made again: the log says what was
// done (the file made again), never that it was left unchanged.
void madeAgain(const Before& b) {
  EXPECT_TRUE(logged("Długość zbioru nie zgadza się z nagłówkiem"));
  EXPECT_TRUE(logged("nie można ustalić właściwej długości bloku"));
  EXPECT_FALSE(logged("zbioru nie zmieniono"));
  EXPECT_TRUE(logged("Dotychczasowy zbiór indeksów zachowano jako KAT.IND.GOZ"));
  EXPECT_TRUE(logged("Zbiór indeksów założono ponownie, indeksy zdefiniowano wg opisu bazy"));
  EXPECT_EQ(rd("KAT.IND.GOZ"), b.files.at(kInd.file));
}

const Row kRows[] = {
    foreign("ForeignJournalOfTheDocumentFile", kBaz),
    foreign("ForeignJournalOfTheIndexFile", kInd),
    foreign("ForeignJournalOfTheDescriptionFile", kOrg),
    foreign("ForeignJournalOfTheLoansFile", kJox),
    {"ABlockInUseLongerThanABlock",
     [](Before& b) { damagedRecord(b, [](Bytes& j, size_t at) { storetest::setLe16(j, at + 6 + 8, 0x7000); }); },
     Outcome::kRepaired, nullptr, kTomA, expectSetAside},
    {"ABlockInUseLinkedOutsideTheFile",
     [](Before& b) { damagedRecord(b, [](Bytes& j, size_t at) { storetest::setLe32(j, at + 6 + 4, 1 << 24); }); },
     Outcome::kRepaired, nullptr, kTomA, expectSetAside},
    {"ARecordOfABlockTheFileDidNotHave",
     [](Before& b) { damagedRecord(b, [](Bytes& j, size_t at) { storetest::setLe32(j, at + 2, 1 << 24); }); },
     Outcome::kRepaired, nullptr, kTomA, expectSetAside},
    {"DocumentJournalCutInsideItsRecords", [](Before& b) { cutJournal(b, kBaz); }, Outcome::kRepaired, nullptr, kTomA,
     [](const Before&) {}},
    // Answered no (/R), the file left open and its journal are said and
    // left as they lie, the run ending with 1; the repair then replays it.
    {"DocumentJournalCutInsideItsRecordsAnsweredNo", [](Before& b) { cutJournal(b, kBaz); }, Outcome::kRepaired,
     nullptr, kTomA, [](const Before&) {}, "/R"},
    {"IndexJournalCutInsideItsRecords", [](Before& b) { cutJournal(b, kInd); }, Outcome::kRepaired, nullptr, kTomA,
     [](const Before&) {}},
    {"ReplayCopiesTheBlocksItOverwrites",
     [](Before& b) {
       // Tom A's first block torn after the save's blocks were written.
       saveStopped(b.numbers[kTomA]);
       Bytes f = rd(kBaz.file);
       const int L = storetest::rawHeader(f).L;
       b.tornBlock = b.numbers[kTomA];
       const size_t off = 128 + static_cast<size_t>(b.tornBlock - 1) * static_cast<size_t>(L + 10);
       for (size_t i = 200; i < 400; ++i) f[off + 10 + i] = 0xEE;
       wr(kBaz.file, f);
       b.torn = Bytes(f.begin() + static_cast<long>(off), f.begin() + static_cast<long>(off + L + 10));
     },
     Outcome::kRepaired, nullptr, -1,
     [](const Before& b) {
       // The replay put Tom A back; the torn block it overwrote is in the
       // salvage file as it stood.
       bool kept = false;
       for (const auto& [block, image] : salvaged()) kept = kept || (block == b.tornBlock && image == b.torn);
       EXPECT_TRUE(kept);
       EXPECT_FALSE(logged("usuwany rekord:"));
     }},
    {"IndexFileWithABlockLengthNoneCanTell",
     [](Before& b) {
       // The index file's block length changed, and a block damaged so
       // that no other length gives sound blocks: it is kept whole beside
       // the database and made again from the description, its indexes
       // filled from the documents.
       Bytes f = rd(kInd.file);
       const auto h = storetest::rawHeader(f);
       storetest::setLe16(f, 20, static_cast<int16_t>(h.L + 2));
       storetest::setLe16(f, 128 + 8, 0x7000);
       wr(kInd.file, f);
       b.files[kInd.file] = f;
     },
     Outcome::kRepaired, "", -1, madeAgain},
    {"IndexFileTwoBlocksTooLong",
     [](Before& b) {
       // Two blocks' worth of bytes past the index file's last block (4,116
       // bytes with its 2048-byte blocks), which read as no block: its own
       // length does not match the file, and no other length reads sound
       // blocks.  The file is made again, as above.
       Bytes f = rd(kInd.file);
       const auto h = storetest::rawHeader(f);
       for (int i = 0; i < 2 * (h.L + 10); ++i) f.push_back(static_cast<uint8_t>(0x41 + i % 26));
       wr(kInd.file, f);
       b.files[kInd.file] = f;
     },
     Outcome::kRepaired, "", -1, madeAgain},
    {"DocumentFileWithABlockLengthNoneCanTell",
     [](Before& b) {
       Bytes f = rd(kBaz.file);
       storetest::setLe16(f, 20, 0);
       storetest::setLe16(f, 128 + static_cast<size_t>(b.numbers[0] - 1) * (502 + 10) + 8, 0x7000);
       wr(kBaz.file, f);
     },
     Outcome::kRefused, kBaz.file, -1,
     [](const Before&) {
       EXPECT_TRUE(logged("nie można ustalić właściwej długości bloku - zbioru nie zmieniono"));
       EXPECT_TRUE(logged("Zbiór KAT.BAZ nie został naprawiony: jego nagłówka nie można poprawić"));
       EXPECT_TRUE(logged("Odtwórz ten zbiór z kopii i uruchom program GOZ ponownie"));
     }},
};

class GozJournals : public ::testing::TestWithParam<Row> {};

// The documents of the database: every record that reads, by number.
std::map<int32_t, Bytes> records() {
  std::map<int32_t, Bytes> out;
  if (qelfix::open("kat", 'r') != 0) return out;
  std::vector<uint8_t> buf(70000);
  const int32_t blocks = storetest::rawHeader(rd(kBaz.file)).blocks;
  for (int32_t n = 1; n <= blocks; ++n) {
    int32_t len = static_cast<int32_t>(buf.size());
    if (GETREC(id[0][0], n, buf.data(), &len) == 0) out[n] = Bytes(buf.begin(), buf.begin() + len);
  }
  qelfix::close();
  return out;
}

// A repaired database: every file sound and closed, every document the
// damage did not touch whole, the one it touched old, new or salvaged, the
// keys those of the documents, the loans as they were.
void expectRepaired(const Row& row, const Before& b) {
  for (const SetFile& f : kSet) EXPECT_EQ(storetest::checkSound(f.file), "") << f.file;
  for (const SetFile& f : kSet) EXPECT_FALSE(plat::exists(f.journal)) << f.journal;
  const std::map<int32_t, Bytes> now = records();
  const int32_t touched = row.touched >= 0 ? b.numbers[static_cast<size_t>(row.touched)] : 0;
  for (const auto& [n, rec] : b.records) {
    if (n == touched) continue;
    const auto it = now.find(n);
    EXPECT_TRUE(it != now.end() && it->second == rec) << "document " << n << " not kept";
  }
  if (touched != 0 && now.count(touched) == 0) {
    // Gone only with its first block salvaged.
    bool found = false;
    for (const auto& [block, image] : salvaged()) found = found || block == touched;
    EXPECT_TRUE(found) << "document " << touched << " gone without a copy";
  }
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  const std::vector<qelfix::Key> held = qelfix::dumpIndexes();
  qelfix::close();
  EXPECT_EQ(held, qelfix::rebuiltKeys("kat", "scr"));
  if (row.touched < 0) {
    EXPECT_EQ(held, b.keys);
  }
  EXPECT_EQ(loanstest::dumpJox("kat.jox"), b.loans);
}

TEST_P(GozJournals, RepairedOrRefusedAndASecondRunChangesNothing) {
  const Row& row = GetParam();
  Sandbox box;
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  Before b;
  inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat", catalogue(false)), "");
    EXPECT_EQ(loanstest::makeLoansFile("kat", 3), "");
    b.numbers = qelfix::built();
    b.records = records();
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    b.keys = qelfix::dumpIndexes();
    qelfix::close();
    b.loans = loanstest::dumpJox("kat.jox");
    b.files = everyFile();
    return 0;
  });
  ASSERT_EQ(b.numbers.size(), 7u);
  ASSERT_EQ(b.records.size(), 7u);
  ASSERT_FALSE(b.loans.empty());
  std::map<std::string, Bytes> damaged;
  inDir(box, [&] {
    row.damage(b);
    damaged = everyFile();
    return 0;
  });
  if (HasFatalFailure()) return;

  if (std::string(row.answers) == "/R") {
    const std::map<std::string, Bytes> left = inDir(box, [] { return gozhelp::folder(); });
    const RunResult n = box.run("GOZ", {"kat", "/N", "/R", "/D"});
    EXPECT_EQ(n.exit_code, 1) << n.screen_text();
    inDir(box, [&] {
      EXPECT_EQ(gozhelp::changedFiles(left, gozhelp::folder()), "");
      ::unlink("goz.log");
      return 0;
    });
  }
  // A refused file ends each run with 1.
  const int exitCode = row.outcome == Outcome::kRefused ? 1 : 0;
  const RunResult first = box.run("GOZ", {"kat", "/N", "/P", "/D"});
  EXPECT_EQ(first.exit_code, exitCode) << first.screen_text();
  std::map<std::string, Bytes> after;
  inDir(box, [&] {
    if (row.check) row.check(b);
    if (row.outcome == Outcome::kRefused) {
      // The refused file as it was, and the others, sound, as they were;
      // nothing freed.
      for (const auto& [name, bytes] : damaged) EXPECT_EQ(storetest::diff(rd(name.c_str()), bytes), "") << name;
      for (const SetFile& f : kSet) {
        if (f.file == std::string(row.refused)) continue;
        EXPECT_EQ(storetest::checkSound(f.file), "") << f.file;
      }
      EXPECT_FALSE(plat::exists("kat.goz"));
    } else {
      expectRepaired(row, b);
    }
    after = everyFile();
    return 0;
  });

  // A second run finds nothing to change.
  const RunResult second = box.run("GOZ", {"kat", "/N", "/P", "/D"});
  EXPECT_EQ(second.exit_code, exitCode) << second.screen_text();
  inDir(box, [&] {
    for (const auto& [name, bytes] : after) EXPECT_EQ(storetest::diff(rd(name.c_str()), bytes), "") << name;
    return 0;
  });
}

INSTANTIATE_TEST_SUITE_P(Damage, GozJournals, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------- answered N, no change

// What a stopped program leaves of one file of the set: the file open
// beside its journal (a write open stopped before its close), open
// without one, or closed beside a journal (stopped between making it and
// marking the file open).
enum class Left { kOpenWithJournal, kOpenWithoutJournal, kClosedBesideJournal };

const char* nameOf(Left l) {
  return l == Left::kOpenWithJournal      ? "open beside its journal"
         : l == Left::kOpenWithoutJournal ? "open without a journal"
                                          : "closed beside a journal";
}

void leave(const SetFile& f, Left l) {
  switch (l) {
    case Left::kOpenWithJournal: leaveOpen(f); break;
    case Left::kOpenWithoutJournal: storetest::setState(f.file, 'M'); break;
    case Left::kClosedBesideJournal: {
      // The header image and the mark of a journal that holds no record.
      Bytes j = rd(f.file);
      j.resize(126);
      j.push_back(126);
      j.push_back(0);
      j.resize(4096, 0);
      wr(f.journal, j);
      break;
    }
  }
}

// Each file of the set (the loans file included) in each state a stop
// leaves: GOZ under /R, and answered N on a terminal, says what is left
// and changes no byte of any file (journals included), ending with 1; T
// (/P) then repairs it, every file sound and closed, no journal beside
// any, and ends with 0.
TEST(GozAnsweredN, EachFileInEachStateALeftWriteLeavesIsLeftAsItLies) {
  for (const SetFile& f : kSet) {
    for (Left l : {Left::kOpenWithJournal, Left::kOpenWithoutJournal, Left::kClosedBesideJournal}) {
      SCOPED_TRACE(std::string(f.file) + " " + nameOf(l));
      Sandbox box;
      box.write("qelv.hlp", kHelp);
      box.mkdir("TMP");
      std::map<std::string, Bytes> left;
      inDir(box, [&] {
        EXPECT_EQ(qelfix::build("kat", catalogue(false)), "");
        EXPECT_EQ(loanstest::makeLoansFile("kat", 3), "");
        leave(f, l);
        left = gozhelp::folder();
        return 0;
      });
      if (HasFatalFailure()) return;
      for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "answered N" : "/R");
        const RunResult n = terminal ? box.run("GOZ", {"kat", "/N", "/D"}, std::string(300, 'N'))
                                     : box.run("GOZ", {"kat", "/N", "/R", "/D"});
        EXPECT_EQ(n.exit_code, 1) << n.screen_text();
        inDir(box, [&] {
          EXPECT_EQ(gozhelp::changedFiles(left, gozhelp::folder()), "") << box.read("goz.log");
          EXPECT_TRUE(logged("Zbiór jest uszkodzony, czy go naprawić [T/N, Enter = T]  N")) << box.read("goz.log");
          EXPECT_TRUE(logged(std::string("Zbiór ") + f.file + " nie został naprawiony: odpowiedź N, nic nie zmieniono"))
              << box.read("goz.log");
          ::unlink("goz.log");
          return 0;
        });
      }
      const RunResult t = box.run("GOZ", {"kat", "/N", "/P", "/D"});
      EXPECT_EQ(t.exit_code, 0) << box.read("goz.log");
      inDir(box, [&] {
        for (const SetFile& g : kSet) {
          EXPECT_EQ(storetest::checkSound(g.file, nullptr, true), "") << g.file;
          EXPECT_EQ(stateOf(g.file), 'Z') << g.file;
          EXPECT_FALSE(plat::exists(g.journal)) << g.journal;
        }
        return 0;
      });
      if (HasFailure()) return;
    }
  }
}

}  // namespace

}  // namespace goz_journal_e2e_test
