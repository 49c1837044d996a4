// DAQ's import on a full disk: 30 ISO 2709 records imported (kind 4, full
// import with the keys) into an empty catalogue on a small disk of its own,
// swept over 0 to 128 KB free, in the write access under a journal (TKWMU),
// without one (TWMU), in the search with modification (CKWMU), and through
// entries for searching only (P, R, and WMUZ, whose first letter is no
// access letter), where the import opens the files for writing itself.
// At every
// size the count said ("Wprowadzono N") is the number of documents the
// catalogue holds afterwards, each with all its keys and no others; when
// not all 30 were stored the failure is said once (0105) and DAQ does not
// end with 0; the files are left closed, no journal beside them; and a
// later run with room imports the file whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "document/BUFOR.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/fullsweep.h"
#include "support/harness.h"
#include "support/writesweep.h"

namespace daq_fulldisk_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::TightBox;
using qeltest::typed;

// A MARC 21 structure with its titles and subjects indexed.
const char* const kStructure =
    "index TW tytul 30 flags 0A\n"
    "index HP haslo 30 flags 0A\n"
    "field LDR\n"
    "sub b\nsub c\nsub d\nsub e\nsub f\nsub g\n"
    "field 001\nsub a\n"
    "field 245\nsub \\xFC\nsub a index TW\nsub c\n"
    "field 650\nsub \\xFC\nsub a index HP\n";

constexpr int kRecords = 30;

// The structure with `records` documents, each some 600 bytes.
std::string withDocuments(int records = kRecords) {
  std::string t = kStructure;
  for (int i = 1; i <= records; ++i) {
    const std::string n = std::to_string(i);
    t += "doc\n001 $a r" + n + "\n245 $\xFC 10 $a Tytul numer " + n + " " + std::string(400, 'a' + i % 26) +
         " $c Autor " + n + "\n650 $\xFC .4 $a Haslo " + n + "\n650 $\xFC .4 $a Temat " + std::to_string(i % 7) + "\n";
  }
  return t;
}

// The records exported by DAQ from a catalogue holding `records` of them
// (kind 4).
std::string exportedOf(int records) {
  Sandbox box;
  box.write("bazospis", "SYS\nKatalog R kat\n");
  box.write("daqv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  const std::string built = qeltest::inDir(box, [&] { return qelfix::build("kat", withDocuments(records)); });
  if (!built.empty()) {
    ADD_FAILURE() << built;
    return std::string();
  }
  const std::vector<int32_t> n = qelfix::built();
  const RunResult r =
      box.run("DAQ", {"bazospis"}, "\\ENTE \\F4 I \\ENTE " + typed("a.mrc") + "\\ENTE T \\F7 " +
                                       std::to_string(n.front()) + " \\ENTE " + std::to_string(n.back()) +
                                       " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
  if (r.exit_code != 0) ADD_FAILURE() << r.screen_text();
  return r.exit_code == 0 ? box.read("a.mrc") : std::string();
}

// The kRecords records.
std::string exported() {
  static const std::string file = exportedOf(kRecords);
  return file;
}

// An empty catalogue of that structure and the records to import.
void prepare(const Sandbox& box, const std::string& access) {
  box.write("bazospis", "SYS\nKatalog " + access + " kat\n");
  box.write("daqv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kStructure); }), "");
  box.write("a.mrc", exported());
}

// The import of a.mrc up to its count (0750, which waits for Esc).
const std::string kImport = "\\ENTE \\F3 P N I \\ENTE " + typed("a.mrc") + "\\ENTE";

// What the catalogue holds: its documents and whether its keys are those
// of its documents.
struct Held {
  bool opened = false;
  int documents = 0;
  bool keysWhole = false;
};

Held held(const Sandbox& box) {
  return qeltest::inDir(box, [] {
    Held h;
    if (qelfix::open("kat", 'r') != 0) return h;
    h.opened = true;
    for (int32_t n = 1; n < 100000; ++n) {
      const int rc = CZYTbaz(0, n);
      if (rc == -1) break;
      if (rc == 0) ++h.documents;
    }
    const auto keys = qelfix::dumpIndexes();
    qelfix::close();
    h.keysWhole = keys == qelfix::rebuiltKeys("kat", "audit");
    return h;
  });
}

// The count a run said: N of "Wprowadzono N dokumentów", -1 when none.
int saidCount(const RunResult& r) {
  const std::string t = r.screen_text();
  const size_t at = t.find("Wprowadzono ");
  if (at == std::string::npos) return -1;
  return std::stoi(t.substr(at + 12, 8));
}

struct Case {
  const char* access;
  int kb;
};

std::ostream& operator<<(std::ostream& o, const Case& c) { return o << c.access << " " << c.kb << " KB"; }

// The write access under a journal, where the import said it stored what
// it had not, in 4 KB steps; the others, which store the same documents
// into the same space, in 8 KB steps.
std::vector<Case> cases() {
  std::vector<Case> out;
  for (int kb : qeltest::freeSizes()) out.push_back(Case{"TKWMU", kb});
  for (const char* a : {"TWMU", "CKWMU", "P", "R", "WMUZ"})
    for (int kb : qeltest::freeSizes(128, 8)) out.push_back(Case{a, kb});
  return out;
}

// One run of DAQ with the keys on a fresh catalogue on a small disk with
// kb KB free, and what it left (read with the space given back).
struct Outcome {
  RunResult r;
  std::string states;  // the state bytes of the three headers
  bool journalLeft = false;
  Held after;
};

Outcome runTight(const Case& c, const std::string& keys) {
  Outcome out;
  TightBox box;
  if (!box.ok()) return out;
  prepare(box, c.access);
  if (!box.leave(c.kb)) return out;
  out.r = box.run("DAQ", {"bazospis"}, keys);
  box.unfill();
  for (const char* f : {"kat.baz", "kat.ind", "kat.org"}) {
    const std::string bytes = box.read(qeltest::actual(box, f));
    out.states += bytes.size() > 28 ? bytes[28] : '?';
  }
  for (const std::string& f : box.files()) out.journalLeft = out.journalLeft || f.back() == '~';
  if (out.states == "ZZZ") out.after = held(box);
  return out;
}

class DaqImportFullDisk : public ::testing::TestWithParam<Case> {};

TEST_P(DaqImportFullDisk, TheCountIsWhatIsStoredAndAFailureIsSaidOnce) {
  const Case& c = GetParam();
  {
    TightBox probe;
    if (!probe.ok()) GTEST_SKIP() << probe.why();
  }
  ASSERT_NE(exported(), "");
  // Up to the first message that waits for Esc: the count, or a failure
  // before it.
  const Outcome first = runTight(c, kImport);
  // The whole run: Esc passes the messages, the empty name of a next file
  // ends the import, F10 DAQ.
  const Outcome whole = runTight(c, kImport + " \\ESC \\ESC \\F0 \\F0 \\F0");
  for (const Outcome* run : {&first, &whole}) {
    EXPECT_EQ(run->states, "ZZZ") << run->r.screen_text();
    EXPECT_FALSE(run->journalLeft) << run->r.screen_text();
    ASSERT_TRUE(run->after.opened);
    EXPECT_TRUE(run->after.keysWhole) << run->r.screen_text();
  }
  const int stored = whole.after.documents;
  EXPECT_EQ(first.after.documents, stored);
  if (stored == kRecords) {
    EXPECT_EQ(saidCount(first.r), kRecords) << first.r.screen_text();
    EXPECT_EQ(whole.r.exit_code, 0) << whole.r.screen_text();
  } else {
    // Not all stored: said once; after it no other message but the count,
    // which is what is stored (none when the import could not begin: the
    // files not opened for writing), and the run does not end with 0.
    EXPECT_EQ(first.r.row(24).rfind("Brak pamięci dyskowej", 0), 0u) << first.r.screen_text();
    const Outcome counted = runTight(c, kImport + " \\ESC");
    if (counted.r.row(24).find("naciśnij") != std::string::npos) {
      EXPECT_EQ(counted.r.row(24).rfind("Wprowadzono", 0), 0u) << counted.r.screen_text();
      EXPECT_EQ(saidCount(counted.r), stored) << counted.r.screen_text();
    } else {
      EXPECT_EQ(stored, 0) << counted.r.screen_text();
    }
    EXPECT_NE(whole.r.exit_code, 0) << whole.r.screen_text();
    EXPECT_NE(whole.r.exit_code, qeltest::kKeysUsedUp) << whole.r.screen_text();
  }
  // A later run with room completes: the file imported whole once more.
  TightBox box;
  prepare(box, c.access);
  ASSERT_TRUE(box.leave(c.kb));
  box.run("DAQ", {"bazospis"}, kImport + " \\ESC \\ESC \\ESC \\F0 \\F0 \\F0");
  box.unfill();
  const Held before = held(box);
  ASSERT_TRUE(before.opened);
  const RunResult later = box.run("DAQ", {"bazospis"}, kImport + " \\ESC \\ESC \\F0 \\F0 \\F0");
  EXPECT_EQ(later.exit_code, 0) << later.screen_text();
  const Held after = held(box);
  EXPECT_EQ(after.documents, before.documents + kRecords) << later.screen_text();
  EXPECT_TRUE(after.keysWhole);
}

INSTANTIATE_TEST_SUITE_P(FreeSizes, DaqImportFullDisk, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(i.param.access) + "Free" + std::to_string(i.param.kb) + "KB";
                         });

// ------------------------------------------------- every write in turn

// The import of three records with its report in qel.log (R), each write
// of the run failing in turn (support/writesweep.h), in the write access
// without a journal (TWMU: each document on the disk once written) and in
// the search with modification (CWMU: the documents in one group).  After
// each row: the catalogue holds whole documents, each with all its keys
// and no others; the count qel.log gives ("Liczba wprowadzonych
// dokumentów") is the documents stored; no 0805 is written of a key that
// could not be written (no value repeats); and a run that ends at the
// failure's message shows beside it no more documents than are stored.
constexpr int kSweptRecords = 3;

void sweptCatalogue(const Sandbox& box) {
  box.write("daqv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kStructure); }), "");
  static const std::string records = exportedOf(kSweptRecords);
  ASSERT_NE(records, "");
  box.write("a.mrc", records);
}

qeltest::SweptRun importRun(const std::string& access) {
  qeltest::SweptRun run;
  run.program = "DAQ";
  run.make = qeltest::madeOnce(sweptCatalogue);
  run.label = "Katalog";
  run.entry = access + " kat";
  run.work = "\\F3 P R I \\ENTE " + typed("a.mrc") + "\\ENTE";
  run.leave = "\\ESC \\ESC \\ESC \\F0 \\F0 \\F0";
  run.blockFiles = {"kat.baz", "kat.ind", "kat.org"};
  return run;
}

// The count of the progress row ("Wprowadzono/wymieniono: dokument nr
// ... ( N"), -1 when the row is not on the screen.
int shownCount(const RunResult& r) {
  const std::string row = r.row(18);
  const size_t open = row.find('(');
  if (row.rfind("Wprowadzono/wymieniono", 0) != 0 || open == std::string::npos) return -1;
  const size_t digit = row.find_first_of("0123456789", open);
  return digit == std::string::npos ? -1 : std::atoi(row.c_str() + digit);
}

void checkImport(const Sandbox& box, const qeltest::SweepOutcome& o) {
  const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err;
  EXPECT_EQ(qeltest::inDir(box, [] { return qelfix::keysAgainstDocuments("kat"); }), "") << said;
  const Held h = held(box);
  ASSERT_TRUE(h.opened) << said;
  if (!o.failed) {
    EXPECT_EQ(h.documents, kSweptRecords) << said;
  }
  const std::string log = box.exists("qel.log") ? box.read("qel.log") : std::string();
  EXPECT_EQ(log.find(qelfix::mz("już jest w indeksie")), std::string::npos) << log;
  const std::string label = qelfix::mz("Liczba wprowadzonych dokumentów: ");
  const size_t at = log.rfind(label);
  if (at != std::string::npos) {
    EXPECT_EQ(std::atoi(log.c_str() + at + label.size()), h.documents) << log << said;
  }
  if (o.kind.ending == qeltest::SweepEnding::kKeysEnd) {
    const int shown = shownCount(o.r);
    if (shown >= 0) {
      EXPECT_LE(shown, h.documents) << said;
    }
    const int counted = saidCount(o.r);
    if (counted >= 0) {
      EXPECT_EQ(counted, h.documents) << said;
    }
  }
}

class DaqImportWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

TEST_P(DaqImportWrites, WithoutAJournal) { qeltest::sweepWrites(importRun("TWMU"), GetParam(), checkImport); }

TEST_P(DaqImportWrites, InTheSearchWithModification) {
  qeltest::sweepWrites(importRun("CWMU"), GetParam(), checkImport);
}

INSTANTIATE_TEST_SUITE_P(Failures, DaqImportWrites, ::testing::ValuesIn(qeltest::sweepKinds()),
                         qeltest::sweepKindName);

// ------------------------------------------------ an export on a full disk

// An export of 400 documents (ISO 2709, kind 4; some 260 KB, several
// blocks of the output) into a small disk swept over 0 to 320 KB free: the
// file ends with a whole record; the count said ("Wyprowadzono N
// dokumentów") is the records the file holds; a failure is said (0060)
// before the count and DAQ does not end with 0; with room all 400 are
// there and the run ends with 0.
constexpr int kExported = 400;

// The catalogue of kExported documents in box: their numbers, first and
// last.
std::pair<int32_t, int32_t> exportCatalogue(const Sandbox& box) {
  box.write("bazospis", "SYS\nKatalog R kat\n");
  box.write("daqv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  const std::string built = qeltest::inDir(box, [] { return qelfix::build("kat", withDocuments(kExported)); });
  EXPECT_EQ(built, "");
  const std::vector<int32_t> n = qelfix::built();
  if (n.empty()) return {0, 0};
  return {n.front(), n.back()};
}

// The records of an ISO 2709 file, each ending with its terminator; false
// when the file does not end with a whole record.
bool wholeRecords(const std::string& file, int* count) {
  *count = 0;
  size_t at = 0;
  while (at < file.size()) {
    if (file.size() - at < 5) return false;
    const int length = std::stoi(file.substr(at, 5));
    if (length < 24 || at + static_cast<size_t>(length) > file.size() || file[at + length - 1] != '\x1D') return false;
    at += static_cast<size_t>(length);
    ++*count;
  }
  return true;
}

// N of the last "Wyprowadzono N dokumentów" on the screen, -1 none.
int exportedCount(const RunResult& r) {
  const std::string row = r.row(24);
  if (row.rfind("Wyprowadzono", 0) != 0) return -1;
  return std::stoi(row.substr(12));
}

class DaqExportFullDisk : public ::testing::TestWithParam<int> {};

TEST_P(DaqExportFullDisk, TheFileEndsWithAWholeRecordAndTheCountIsItsRecords) {
  const int kb = GetParam();
  TightBox box(4 << 20);
  if (!box.ok()) GTEST_SKIP() << box.why();
  const auto [first, last] = exportCatalogue(box);
  ASSERT_GT(last, first);
  const std::string range = "\\ENTE \\F4 I \\ENTE " + typed("out.mrc") + "\\ENTE T \\F7 " + std::to_string(first) +
                            " \\ENTE " + std::to_string(last) + " \\ENTE";
  auto run = [&](const std::string& more) {
    std::remove(box.path("out.mrc").c_str());
    if (!box.leave(kb)) return RunResult();
    RunResult r = box.run("DAQ", {"bazospis"}, range + more);
    box.unfill();
    return r;
  };
  // Up to the first message, then past it to the count.
  const RunResult atFirst = run("");
  const bool failed = atFirst.row(24).rfind("Błąd przy wyprowadzaniu dokumentu", 0) == 0;
  // The records take some 220 KB: 200 KB cannot hold them, 2000 KB can.
  if (kb <= 200) {
    EXPECT_TRUE(failed) << atFirst.screen_text();
  }
  if (kb >= 2000) {
    EXPECT_FALSE(failed) << atFirst.screen_text();
  }
  const RunResult atCount = run(failed ? " \\ESC" : "");
  const int said = exportedCount(atCount);
  ASSERT_GE(said, 0) << atCount.screen_text();
  int records = 0;
  EXPECT_TRUE(wholeRecords(box.read("out.mrc"), &records)) << atCount.screen_text();
  EXPECT_EQ(said, records) << atCount.screen_text();
  if (!failed) {
    EXPECT_EQ(said, kExported) << atFirst.screen_text();
    EXPECT_EQ(run(" \\ESC \\F0 \\ENTE \\F0 \\F0").exit_code, 0);
  } else {
    EXPECT_LT(said, kExported);
    const RunResult whole = run(" \\ESC \\ESC \\F0 \\F0 \\F0");
    EXPECT_NE(whole.exit_code, 0) << whole.screen_text();
    EXPECT_NE(whole.exit_code, qeltest::kKeysUsedUp) << whole.screen_text();
  }
}

INSTANTIATE_TEST_SUITE_P(FreeSizes, DaqExportFullDisk,
                         ::testing::Values(0, 8, 40, 64, 72, 100, 136, 200, 264, 320, 2000), qeltest::freeSizeName);

}  // namespace

}  // namespace daq_fulldisk_e2e_test
