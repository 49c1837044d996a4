// DAQ's import at a library's scale, a write failing on its way: 4,000
// ISO 2709 records of some 4 KB (five groups of about a thousand documents,
// each one commit of the document and index files) imported fully (kind P)
// into an empty catalogue with a title index and a unique identifier index,
// through a list entry of the write access (TWMU, every failure below),
// and through entries of the other access letters, where the import opens
// the files for writing itself (search only: P, R, and W, M, U as the
// first letter; the search with modification, CWMU; the write access with
// the journal named, TKWMU), each at the failures that reach the first
// group, a commit, the last group and the writes inside a group.
// The failure comes from a full disk (the free space swept from nothing to
// what the whole import needs), from a file-size limit, from a write that
// fails with an I/O error or a read-only disk (injected at each header
// write of either file, which puts it at every write open and every
// commit, and at writes inside the groups), and from a disk made read-only
// before the import.  After each:
//   - the three files are closed, no journal is left, and the documents
//     and the index agree (every key rebuilt from the documents is the
//     index's, and no other);
//   - the count in qel.log is what the catalogue holds, and qel.log names
//     the record to resume from;
//   - the failure is said (a full disk as one, the rest plainly) and the
//     run does not end with 0; no document is said to hold a value already
//     in the index;
//   - the run stopped at the failure's message (its keys end there, as a
//     closed terminal ends it) leaves the same;
//   - the same import resumed from the record named, with room, stores
//     every record once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "programs/qel/isorecord.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/fullsweep.h"
#include "support/harness.h"

namespace daq_scaleimport_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::TightBox;
using qeltest::typed;

// Titles by word, identifiers whole and once each.
const char* const kStructure =
    "index TW tytul 30 flags 0A\n"
    "index ID ident 20 flags 02 unique\n"
    "field LDR\n"
    "sub b\nsub c\nsub d\nsub e\nsub f\nsub g\n"
    "field 001\nsub a index ID\n"
    "field 245\nsub \\xFC\nsub a index TW\nsub c\n"
    "field 500\nsub \\xFC\nsub a\n";

constexpr int kRecords = 4000;
// The disk: room for the input (16 MB), the whole import (some 18 MB), its
// journals, and the copy of the catalogue that the check of its keys makes.
constexpr uint64_t kDisk = 64u << 20;

// Records from..kRecords (counted from 1).
std::string records(int from) {
  std::string out;
  for (int i = from; i <= kRecords; ++i) {
    const std::string n = std::to_string(i);
    out += isotest::record({{"001", "r" + n},
                            {"245", isotest::field("10", "$aTytul numer " + n + " " +
                                                              std::string(120, static_cast<char>('a' + i % 26)) +
                                                              "$cAutor " + n)},
                            {"500", isotest::field("  ", "$a" + std::string(3500, static_cast<char>('k' + i % 7)))}},
                           "am", ' ');
  }
  return out;
}

const std::string& allRecords() {
  static const std::string all = records(1);
  return all;
}

// The import of a.mrc, error reporting R (qel.log) or N (none), no
// question at the first duplicate; then Esc past the messages, the empty
// name of a next file, and F10 out of DAQ.
std::string import(char errors = 'R') {
  return std::string("\\ENTE \\F3 P ") + errors + " N I \\ENTE " + typed("a.mrc") + "\\ENTE";
}
const std::string kToTheEnd = " \\ESC \\ESC \\ESC \\F0 \\F0 \\F0";

// An empty catalogue of the structure and the records to import, under a
// list entry of the access token.
void prepare(const TightBox& box, const std::string& access) {
  box.write("bazospis", "SYS\nKatalog " + access + " kat\n");
  box.write("daqv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kStructure); }), "");
  box.write("a.mrc", allRecords());
}

// What a run left, read with the disk writable and its space back.
struct Left {
  std::string states;  // the state bytes of the three headers
  bool journal = false;
  bool opened = false;
  int documents = 0;
  bool keysWhole = false;
  std::string log;
};

Left left(TightBox& box) {
  box.unfill();
  box.readOnly(false);
  Left l;
  for (const char* f : {"kat.baz", "kat.ind", "kat.org"}) {
    const std::string bytes = box.read(qeltest::actual(box, f));
    l.states += bytes.size() > 28 ? bytes[28] : '?';
  }
  for (const std::string& f : box.files()) l.journal = l.journal || f.back() == '~';
  l.log = box.read("qel.log");
  if (l.states != "ZZZ") return l;
  qeltest::inDir(box, [&l] {
    if (qelfix::open("kat", 'r') != 0) return 0;
    l.opened = true;
    for (int32_t n = 1; n < 200000; ++n) {
      const int rc = CZYTbaz(0, n);
      if (rc == -1) break;
      if (rc == 0) ++l.documents;
    }
    const auto keys = qelfix::dumpIndexes();
    qelfix::close();
    l.keysWhole = keys == qelfix::rebuiltKeys("kat", "audit");
    return 0;
  });
  return l;
}

// The number after the ": " that follows the last text in s, -1 when the
// text is not there.  (qel.log holds its lines in the program's code page:
// the texts looked for are plain ASCII.)
int lastNumberAfter(const std::string& s, const std::string& text) {
  const size_t at = s.rfind(text);
  const size_t colon = at == std::string::npos ? at : s.find(": ", at);
  if (colon == std::string::npos) return -1;
  return std::atoi(s.c_str() + colon + 2);
}

constexpr const char* kResume = "od rekordu";
constexpr const char* kCounted = "Liczba wprowadzonych dokument";

struct Case {
  std::string name;
  int freeKb;         // the free space left; -1: all of it
  int64_t fileLimit;  // the file-size limit, 0 none
  std::string fault;  // an injected write failure
  bool readOnly;      // the disk made read-only before the run
  const char* said;   // the failure's message
  char errors = 'R';  // the import's error reporting
  std::string access = "TWMU";  // the list entry's access token
};

std::ostream& operator<<(std::ostream& o, const Case& c) { return o << c.name; }

RunOptions options(const Case& c) {
  RunOptions o;
  o.file_limit = c.fileLimit;
  o.write_fault = c.fault;
  o.timeout_seconds = 300;
  return o;
}

// A fresh catalogue on the small disk brought to the case's condition.
bool ready(TightBox& box, const Case& c) {
  prepare(box, c.access);
  if (c.freeKb >= 0 && !box.leave(c.freeKb)) return false;
  if (c.readOnly && !box.readOnly(true)) {
    ADD_FAILURE() << "the disk cannot be made read-only";
    return false;
  }
  return true;
}

class DaqScaleImport : public ::testing::TestWithParam<Case> {};

TEST_P(DaqScaleImport, TheFilesAgreeTheCountIsWhatIsStoredAndTheResumeStoresTheRest) {
  const Case& c = GetParam();
  {
    TightBox probe(kDisk);
    if (!probe.ok()) GTEST_SKIP() << probe.why();
  }
  // Stopped at the failure's message: the keys end there.
  TightBox atMessage(kDisk);
  ASSERT_TRUE(ready(atMessage, c));
  const RunResult first = atMessage.run("DAQ", {"bazospis"}, import(c.errors), options(c));
  const Left stopped = left(atMessage);
  // The whole run.
  TightBox box(kDisk);
  ASSERT_TRUE(ready(box, c));
  const RunResult r = box.run("DAQ", {"bazospis"}, import(c.errors) + kToTheEnd, options(c));
  const Left whole = left(box);
  for (const Left* l : {&stopped, &whole}) {
    EXPECT_EQ(l->states, "ZZZ") << r.screen_text();
    EXPECT_FALSE(l->journal) << r.screen_text();
    ASSERT_TRUE(l->opened);
    EXPECT_TRUE(l->keysWhole) << r.screen_text();
    // No record holds an identifier that another holds: a failed write is
    // no duplicate value.
    EXPECT_EQ(l->log.find("0805"), std::string::npos) << l->log;
    EXPECT_EQ(l->log.find("Dokument zawiera"), std::string::npos) << l->log;
  }
  const int stored = whole.documents;
  ASSERT_LT(stored, kRecords) << "the case stored everything: " << r.screen_text();
  EXPECT_EQ(stopped.documents, stored) << first.screen_text();
  // Said: the failure's message is the first to wait.
  EXPECT_TRUE(first.screen_contains(c.said)) << first.screen_text();
  EXPECT_NE(r.exit_code, 0) << r.screen_text();
  EXPECT_NE(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(r.signal, 0);
  // Counted in qel.log as stored.
  const int logged = lastNumberAfter(whole.log, kCounted);
  if (logged >= 0) {
    EXPECT_EQ(logged, stored) << whole.log;
  }
  // Named: the record to resume from, after the last stored, in both runs
  // (none stored and nothing logged: the import could not begin).
  for (const Left* l : {&stopped, &whole}) {
    const int resume = lastNumberAfter(l->log, kResume);
    if (resume < 0) {
      EXPECT_EQ(l->documents, 0) << l->log;
    } else {
      EXPECT_EQ(resume, l->documents + 1) << l->log;
    }
  }
  // The same import from the record named, with room: every record once.
  const int resume = std::max(lastNumberAfter(whole.log, kResume), 1);
  box.write("a.mrc", records(resume));
  const RunResult again = box.run("DAQ", {"bazospis"}, import() + kToTheEnd);
  EXPECT_EQ(again.exit_code, 0) << again.screen_text();
  const Left all = left(box);
  EXPECT_EQ(all.documents, kRecords) << again.screen_text();
  EXPECT_TRUE(all.keysWhole);
  EXPECT_EQ(all.log.find("0805"), std::string::npos);
}

// The sizes: within the first group (about 4.4 MB of the 18 the import
// needs), around its end and the ends of the later ones, within the last.
std::vector<Case> cases() {
  std::vector<Case> out;
  auto add = [&](const std::string& name, Case c) {
    c.name = name;
    out.push_back(c);
  };
  const char* full = "Brak pamięci dyskowej";
  const char* plain = "Wystąpił błąd wejścia - wyjścia";
  // The write open at the start not made, or made again after a commit.
  const char* notOpened = "NIE MOŻNA OTWORZYĆ BAZY";
  const char* afterCommit = "Zapisano; dalszy zapis niemożliwy";
  for (int kb : {0, 64, 200, 600, 1500, 3000, 4300, 4400, 4500, 8800, 11600, 13200, 17200, 17500})
    add("Free" + std::to_string(kb) + "KB", Case{"", kb, 0, "", false, full});
  // A file-size limit: the document file is the largest.
  for (int kb : {64, 1000, 4000, 4300, 4400, 8000, 12000, 16000})
    add("Limit" + std::to_string(kb) + "KB", Case{"", -1, int64_t{kb} * 1024, "", false, plain});
  // A header write failing: 1 the write open, 2 the first group's commit,
  // 3 the second open, 4 the second commit, 10 the last commit (of the
  // end of the input); for the index file the same.
  for (const char* file : {"KAT.BAZ", "KAT.IND"})
    for (int nth : {1, 2, 3, 4, 10})
      for (const auto& [errName, err] : {std::pair<const char*, int>{"Eio", EIO}, {"Erofs", EROFS}})
        add(std::string(file[4] == 'B' ? "Baz" : "Ind") + "Header" + std::to_string(nth) + errName,
            Case{"", -1, 0, std::string(file) + ":" + std::to_string(err) + ":" + std::to_string(nth) + "@0",
                 false, nth == 1 ? notOpened : nth == 3 ? afterCommit : plain});
  // Writes inside the groups: the blocks' and the journals' (the first
  // write of a file is its write open's mark, and of the index file the
  // second its change counter; the first two of a journal its making and
  // its header image).
  for (const char* file : {"KAT.BAZ", "KAT.IND", "KAT.BA~", "KAT.IN~"}) {
    const bool journal = file[6] == '~';
    for (int nth : {1, 2, 25, 40})
      add(std::string(file[4] == 'B' ? "Baz" : "Ind") + (journal ? "Journal" : "") + "Write" + std::to_string(nth) +
              "Eio",
          Case{"", -1, 0, std::string(file) + ":" + std::to_string(EIO) + ":" + std::to_string(nth), false,
               !journal ? (nth == 1 || (nth == 2 && file[4] == 'I') ? notOpened : plain)
                        : nth == 1 ? "nie można założyć kroniki" : nth == 2 ? notOpened : plain});
  }
  // A read-only disk: the report in qel.log cannot be made, or (without a
  // report) the write open of the catalogue.
  add("ReadOnlyDisk", Case{"", -1, 0, "", true, "Nie można otworzyć zbioru \"qel.log\""});
  add("ReadOnlyDiskNoReport", Case{"", -1, 0, "", true, "dysk tylko do odczytu", 'N'});
  // The other access letters, at the points where the count, the log and
  // the resume point part from what committed: nothing, inside the first
  // group, just past its commit, inside a later and the last group; a
  // size limit inside the first group and past two commits; a header
  // write failing at a commit and at the last one; a write inside a group
  // of the document file, the index file and a journal; a read-only disk.
  const std::vector<std::string> rows = {"Free0KB",          "Free1500KB",       "Free4400KB",
                                         "Free11600KB",      "Free17200KB",      "Limit4000KB",
                                         "Limit12000KB",     "BazHeader2Eio",    "IndHeader4Erofs",
                                         "BazHeader10Eio",   "BazWrite25Eio",    "IndWrite40Eio",
                                         "BazJournalWrite40Eio", "ReadOnlyDisk"};
  const size_t writeAccessRows = out.size();
  for (const char* access : {"P", "R", "WMU", "CWMU", "TKWMU"})
    for (size_t i = 0; i < writeAccessRows; ++i)
      if (std::find(rows.begin(), rows.end(), out[i].name) != rows.end()) {
        Case c = out[i];
        c.access = access;
        // In the search with modification each group makes its journal
        // anew: a later write of the journal is the making of a later one.
        if (std::string(access) == "CWMU" && c.name.find("Journal") != std::string::npos)
          c.said = "NIE MOŻNA OTWORZYĆ BAZY: nie można założyć kroniki";
        c.name = std::string(access) + c.name;
        out.push_back(c);
      }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Failures, DaqScaleImport, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace

}  // namespace daq_scaleimport_e2e_test
