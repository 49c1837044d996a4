// QEL's outputs that the disk does not take.  On a full disk (a link to
// /dev/full in the output's place): the duplicate report appended to the
// change log, the export of the duplicate groups, the session log of an
// import and the barcode label of a new document.  With a close that fails after every write went through: the
// text export, the print into a file and the export of the duplicate
// groups.  And a text export whose writes fail one at a time.  Each
// failure is said with its numbered message, and QEL, ended with F10, ends
// with 5, never with 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/blockwriter.h"
#include "storage/BAZAD.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace outputs_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

// Titles and ISBNs indexed, and the duplicate index "ss" fed by 035: the
// first and the third document are duplicates of each other.
const char* const kCatalogue =
    "index TW tytul 30 flags 0A\n"
    "index IS isbn 20 flags 00\n"
    "index ss dublety 20\n"
    "field 035\n"
    "sub a index ss\n"
    "field 020\n"
    "sub a index IS\n"
    "field 245\n"
    "sub a index TW\n"
    "sub b\n"
    "doc\n"
    "035 $a A1\n"
    "020 $a 83-01-00001-1\n"
    "245 $a Lalka\n"
    "doc\n"
    "035 $a B2\n"
    "020 $a 83-01-00002-2\n"
    "245 $a Potop\n"
    "doc\n"
    "035 $a A1\n"
    "020 $a 83-01-00003-3\n"
    "245 $a Lalka $b wydanie drugie\n";

// Two MARC text records for an import.
const char* const kMarc = "\r\n001  %am1\r\n245  %aPierwszy\r\n\r\n001  %am2\r\n245  %aDrugi\r\n";

// The catalogue "kat" under one database-list entry: its access letters
// and option block; the numbers of its documents.
std::vector<int32_t> catalogue(const Sandbox& box, const std::string& entry) {
  box.write("bazospis", "SYS\nKatalog " + entry + " kat\n");
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.write("in.txt", kMarc);
  box.mkdir("TMP");
  EXPECT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kCatalogue); }), "");
  return qelfix::built();
}

std::string n(int32_t v) { return std::to_string(v); }

// A link to /dev/full in the output's place, or a close that fails with
// EIO after the real close.
enum class Fault { kFullDisk, kFailedClose };

// One output and how it fails: the entry it needs, the file, the keys up to
// the failure's message and on to the end of the run (F10 out of every
// menu), and the message.
struct Output {
  const char* name;
  Fault fault;
  const char* entry;
  const char* file;
  // Keys from the start to the failure, given the documents' numbers.
  std::string (*keys)(const std::vector<int32_t>& docs);
  std::string leave;
  const char* message;
};

std::ostream& operator<<(std::ostream& o, const Output& c) { return o << c.name; }

// The duplicate check of a document being modified (Alt+F9) finds its own
// ISBN and says so; Esc passes the report, whose copy the change log does
// not take.
std::string duplicateReport(const std::vector<int32_t>& docs) {
  return "\\ENTE \\F5 " + n(docs[1]) + " \\ENTE \\F3 \\<A-F9> \\ESC";
}
// "#" in the index chooser browses the duplicate index, "#" there exports
// its groups into a file named and created or appended to (T).
std::string duplicateGroups(const std::vector<int32_t>&) {
  return "\\ENTE \\F7 # # " + qeltest::typed("dupl.txt") + "\\ENTE T";
}
// An import whose errors go to the session log (R): the log's opening
// line is not taken.  The import goes on after the message (its kind and
// file named), and the log's later lines are not said again.
std::string importLogged(const std::vector<int32_t>&) { return "\\ENTE \\F4 P R"; }
const std::string kImportOn =
    " \\ESC M \\ENTE \\ENTE " + qeltest::typed("in.txt") + "\\ENTE \\ESC \\ENTE \\F0 \\F0 \\F0";
// A MARC text export of the range of all documents into a new file (T);
// Esc passes the count, F10 ends the output, which is then closed.
std::string textExport(const std::vector<int32_t>& docs) {
  return "\\ENTE \\F4 M \\ENTE " + qeltest::typed("out.txt") + "\\ENTE T \\F7 " + n(docs.front()) + " \\ENTE " +
         n(docs.back()) + " \\ENTE \\ESC \\F0";
}
// The list menu: the range of all documents marked and made numbers, then
// printed into the new file "wydruk" (Shift+F9).
std::string printIntoAFile(const std::vector<int32_t>& docs) {
  return "\\ENTE \\F8 \\F4 " + n(docs.front()) + " \\ENTE " + n(docs.back()) + " \\ENTE \\F4 \\FS9 " +
         qeltest::typed("wydruk") + "\\ENTE \\ENTE";
}

const char* const kFull = "Brak pamięci dyskowej";
const char* const kIo = "Wystąpił błąd wejścia - wyjścia";

class QelOutput : public ::testing::TestWithParam<Output> {};

// Each run in a fresh sandbox: up to the message (the keys run out
// there), and on to the end.
TEST_P(QelOutput, NotWrittenIsSaidAndTheRunEndsWith5) {
  const Output& c = GetParam();
  for (const bool whole : {false, true}) {
    Sandbox box;
    const std::vector<int32_t> docs = catalogue(box, c.entry);
    RunOptions o;
    if (c.fault == Fault::kFullDisk) {
      ASSERT_EQ(::symlink("/dev/full", box.path(c.file).c_str()), 0);
    } else {
      o.close_fault = std::string(c.file) + ":" + std::to_string(EIO);
    }
    const RunResult r = box.run("QEL", {"bazospis"}, c.keys(docs) + (whole ? c.leave : std::string()), o);
    if (whole) {
      EXPECT_EQ(r.exit_code, 5) << r.screen_text();
    } else {
      EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
      EXPECT_EQ(r.row(24).rfind(c.message, 0), 0u) << r.screen_text();
    }
  }
}

std::string caseName(const ::testing::TestParamInfo<Output>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(
    OnAFullDisk, QelOutput,
    ::testing::Values(Output{"DuplicateReportInTheChangeLog", Fault::kFullDisk, "TWMU {YS=\"020/a\",I=G}", "kat.log",
                             duplicateReport, " \\ESC \\F0 \\F0 \\ENTE \\F0 \\F0", kFull},
                      Output{"DuplicateGroupsExport", Fault::kFullDisk, "T", "dupl.txt", duplicateGroups,
                             " \\ESC \\F0 \\F0 \\F0 \\F0", "Błąd przy wyprowadzaniu dokumentu"},
                      Output{"SessionLogOfAnImport", Fault::kFullDisk, "TWMU", "qel.log", importLogged, kImportOn,
                             kFull}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    WhoseCloseFails, QelOutput,
    ::testing::Values(Output{"TextExport", Fault::kFailedClose, "R", "out.txt", textExport,
                             " \\ESC \\F0 \\F0 \\F0", kIo},
                      Output{"PrintIntoAFile", Fault::kFailedClose, "TWMU", "wydruk", printIntoAFile,
                             " \\ESC \\F0 \\F0 \\F0", kIo},
                      Output{"DuplicateGroupsExport", Fault::kFailedClose, "T", "dupl.txt", duplicateGroups,
                             " \\ESC \\F0 \\F0 \\F0 \\F0", kIo}),
    caseName);

// The barcode label of a new document (list options FK=, I=E): appended to
// "kody.kre" once the document is entered.  With room the label is there
// and the run ends with 0; on a full disk (a link to /dev/full) the
// document is entered all the same, the label's failed write is said once
// (one Esc passes it: the F10 keys after it would not pass a second
// message) and the run ends with 5.
TEST(QelBarcodeLabels, ALabelTheDiskDoesNotTakeIsSaidAndCounted) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    Sandbox box;
    const std::vector<int32_t> docs = catalogue(box, "TWMU {FK=\"035/a\":etyk.txt,I=E}");
    box.write("etyk.txt", "[(1)]\r\n");
    if (full) {
      ASSERT_EQ(::symlink("/dev/full", box.path("kody.kre").c_str()), 0);
    }
    const std::string enter = "\\ENTE \\F2 N o w y \\F8";
    const RunResult r = box.run("QEL", {"bazospis"}, enter + (full ? " \\ESC" : "") + " \\F0 \\F0 \\F0");
    const int32_t stored = qeltest::inDir(box, [] {
      int32_t documents = 0, indexes = 0;
      if (qelfix::open("kat", 'r') == 0) {
        DAJinf(0, &documents, &indexes);
        qelfix::close();
      }
      return documents;
    });
    EXPECT_EQ(stored, static_cast<int32_t>(docs.size()) + 1) << "the document is entered";
    if (!full) {
      EXPECT_EQ(r.exit_code, 0) << r.screen_text();
      EXPECT_EQ(box.read("kody.kre"), "[Nowy]\r\n");
      continue;
    }
    EXPECT_EQ(r.exit_code, 5) << r.screen_text();
    const RunResult shown = box.run("QEL", {"bazospis"}, enter);
    EXPECT_EQ(shown.row(24).rfind(kFull, 0), 0u) << shown.screen_text();
  }
}

// A catalogue whose text export spans several of the writer's blocks:
// documents with a long title each, the title's first word naming the
// document.
const int kLongDocuments = 300;
std::string longCatalogue() {
  std::string text = "field 245\nsub a\n";
  for (int i = 1; i <= kLongDocuments; ++i) {
    text += "doc\n245 $a Dokument" + n(i) + " ";
    for (int w = 0; w < 60; ++w) text += "slowo" + n(w) + " ";
    text += "koniec\n";
  }
  return text;
}

// The blocks an export of pieces starting at `starts` in `whole` (ended
// by its final line end) makes: a block is written once it holds the
// writer's block size or more, the rest at the end of the range.
int blocksOf(const std::vector<size_t>& starts, const std::string& whole) {
  int blocks = 0;
  size_t held = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    held += (i + 1 < starts.size() ? starts[i + 1] : whole.size() - 2) - starts[i];
    if (held >= plat::BlockWriter::kBlock) {
      ++blocks;
      held = 0;
    }
  }
  if (held > 0) ++blocks;
  return blocks;
}

// The documents of a whole export (the file of a run without a fault):
// where each begins, from the title naming it, and the file's end.
std::vector<size_t> documentStarts(const std::string& whole) {
  std::vector<size_t> starts;
  for (int i = 1; i <= kLongDocuments; ++i) {
    const size_t at = whole.find("Dokument" + n(i) + " ");
    // A document's text starts with a line end of its own, then its
    // field's line.
    starts.push_back(at == std::string::npos ? at : whole.rfind("\r\n\r\n", at));
  }
  return starts;
}

// The count of message 0755 on the bottom row; -1 when it is not there.
int writtenCount(const std::string& row) {
  const std::string head = "Wyprowadzono";
  if (row.rfind(head, 0) != 0) return -1;
  return std::atoi(row.c_str() + head.size());
}

// A text export whose writes fail one at a time (ENOSPC), each write in
// turn; the documents fill several blocks of the output, each block one
// write.  A failed block is said with message 0060 "Błąd przy
// wyprowadzaniu dokumentu" right after the range; the count said then is
// of the documents the file holds, which are the whole documents before
// that block, fewer than all; the final line end's failure is said at the
// end of the output (F10) with message 0105.  Either way QEL ends with 5.
// A fault past the last write leaves the export whole and the run ending
// with 0, which ends the sweep.
TEST(QelTextExport, EachWriteThatFailsIsSaid) {
  const std::string kDocumentFailed = "Błąd przy wyprowadzaniu dokumentu";
  // Each run in a fresh sandbox, with keys that end at a message or, for
  // a whole run, out of every menu; the file written.
  auto run = [](const RunOptions& o, const std::string& more, std::string* file = nullptr) {
    Sandbox box;
    box.write("bazospis", "SYS\nKatalog R kat\n");
    box.write("qelv.hlp", qeltest::kOperatorHelp);
    EXPECT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", longCatalogue().c_str()); }), "");
    const std::vector<int32_t> docs = qelfix::built();
    const std::string keys = "\\ENTE \\F4 M \\ENTE " + qeltest::typed("out.txt") + "\\ENTE T \\F7 " +
                             n(docs.front()) + " \\ENTE " + n(docs.back()) + " \\ENTE";
    const RunResult r = box.run("QEL", {"bazospis"}, keys + more, o);
    if (file != nullptr) *file = box.read("out.txt");
    return r;
  };
  std::string whole;
  ASSERT_EQ(run(RunOptions{}, " \\ESC \\F0 \\ENTE \\F0 \\F0 \\F0", &whole).exit_code, 0);
  const std::vector<size_t> starts = documentStarts(whole);
  for (size_t i = 0; i < starts.size(); ++i) {
    ASSERT_NE(starts[i], std::string::npos) << "document " << i + 1;
    if (i > 0) ASSERT_GT(starts[i], starts[i - 1]);
  }
  const int blocks = blocksOf(starts, whole);
  ASSERT_GE(blocks, 3) << "the documents fill several blocks";

  int documentsFailed = 0, endsFailed = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth));
    ASSERT_LE(nth, blocks + 2);
    RunOptions o;
    o.write_fault = "out.txt:" + std::to_string(ENOSPC) + ":" + std::to_string(nth);
    if (run(o, "").row(24).rfind(kDocumentFailed, 0) == 0) {
      // The export stopped there; Esc passes the message, the count is
      // of the documents in the file, and Esc passes it.
      ++documentsFailed;
      const int said = writtenCount(run(o, " \\ESC").row(24));
      std::string file;
      EXPECT_EQ(run(o, " \\ESC \\ESC \\F0 \\F0 \\F0", &file).exit_code, 5);
      ASSERT_GE(said, 0);
      ASSERT_LT(said, kLongDocuments) << "not every document is said to be written";
      const size_t end = starts[static_cast<size_t>(said)];
      EXPECT_TRUE(file == whole.substr(0, end))
          << "the file ends with the last whole document said: " << file.size() << " bytes, " << said
          << " documents end at " << end;
      continue;
    }
    const RunResult atEnd = run(o, " \\ESC \\F0");
    if (atEnd.row(24).rfind(kFull, 0) == 0) {
      ++endsFailed;
      std::string file;
      EXPECT_EQ(run(o, " \\ESC \\F0 \\ESC \\F0 \\F0 \\F0", &file).exit_code, 5);
      EXPECT_TRUE(file == whole.substr(0, whole.size() - 2))
          << "every document is there, the line end not: " << file.size() << " bytes of " << whole.size();
      continue;
    }
    EXPECT_EQ(run(o, " \\ESC \\F0 \\ENTE \\F0 \\F0 \\F0").exit_code, 0) << atEnd.screen_text();
    break;
  }
  EXPECT_EQ(documentsFailed, blocks);
  EXPECT_EQ(endsFailed, 1);
}

// A catalogue of duplicate groups whose export spans several of the
// writer's blocks: pairs of documents sharing their 035 (the duplicate
// index "ss"), each with a long title.
const int kGroups = 150;
std::string groupCatalogue() {
  std::string text = "index ss dublety 20\nfield 035\nsub a index ss\nfield 245\nsub a\nsub b\n";
  for (int g = 1; g <= kGroups; ++g) {
    std::string number = n(g);
    number.insert(0, 3 - number.size(), '0');
    for (const char* copy : {"pierwszy", "drugi"}) {
      text += "doc\n035 $a G" + number + "\n245 $a Grupa" + n(g) + " ";
      for (int w = 0; w < 60; ++w) text += "slowo" + n(w) + " ";
      text += "$b " + std::string(copy) + "\n";
    }
  }
  return text;
}

// The count on the screen's row "Wyprowadzono"; -1 when none is there.
int groupsSaid(const RunResult& r) {
  for (int row = 0; row < 25; ++row)
    if (const int said = writtenCount(r.row(row)); said >= 0) return said;
  return -1;
}

// The export of the duplicate groups ("#" in the chooser, "#" in the
// browse) whose writes fail one at a time (ENOSPC), each in turn; the
// groups fill several blocks of the output, each block one write.  A
// failed block is said with message 0060 "Błąd przy wyprowadzaniu
// dokumentu"; the count beside "Wyprowadzono" is then of the groups the
// file holds, which are the whole groups before that block, fewer than
// all; a failed final line end is said with message 0105.  Either way QEL
// ends with 5.  A fault past the last write leaves the export whole and
// the run ending with 0, which ends the sweep.
TEST(QelDuplicateGroupsExport, EachWriteThatFailsIsSaid) {
  const std::string kGroupFailed = "Błąd przy wyprowadzaniu dokumentu";
  const std::string kToExport = "\\ENTE \\F7 # # " + qeltest::typed("dupl.txt") + "\\ENTE T";
  const std::string kLeave = " \\F0 \\F0 \\F0 \\F0";
  auto run = [&](const RunOptions& o, const std::string& more, std::string* file = nullptr) {
    Sandbox box;
    box.write("bazospis", "SYS\nKatalog T kat\n");
    box.write("qelv.hlp", qeltest::kOperatorHelp);
    box.mkdir("TMP");
    EXPECT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", groupCatalogue().c_str()); }), "");
    const RunResult r = box.run("QEL", {"bazospis"}, kToExport + more, o);
    if (file != nullptr) *file = box.read("dupl.txt");
    return r;
  };
  std::string whole;
  ASSERT_EQ(run(RunOptions{}, kLeave, &whole).exit_code, 0);
  // Each group's record begins with two line ends and its ordinal; the
  // file ends with a line end of its own.
  std::vector<size_t> starts;
  for (int g = 1; g <= kGroups; ++g) {
    starts.push_back(whole.find("\r\n\r\nXXX  %x" + n(g) + "\r\n"));
    ASSERT_NE(starts.back(), std::string::npos) << "group " << g;
    if (g > 1) ASSERT_GT(starts.back(), starts[starts.size() - 2]);
  }
  ASSERT_EQ(whole.find("XXX  %x" + n(kGroups + 1)), std::string::npos) << "one record a group";
  const int blocks = blocksOf(starts, whole);
  ASSERT_GE(blocks, 3) << "the groups fill several blocks";

  int groupsFailed = 0, endsFailed = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth));
    ASSERT_LE(nth, blocks + 2);
    RunOptions o;
    o.write_fault = "dupl.txt:" + std::to_string(ENOSPC) + ":" + std::to_string(nth);
    const RunResult atFault = run(o, "");
    if (atFault.row(24).rfind(kGroupFailed, 0) == 0) {
      ++groupsFailed;
      const int said = groupsSaid(atFault);
      std::string file;
      EXPECT_EQ(run(o, " \\ESC" + kLeave, &file).exit_code, 5);
      ASSERT_GE(said, 0) << atFault.screen_text();
      ASSERT_LT(said, kGroups) << "not every group is said to be written";
      const size_t end = starts[static_cast<size_t>(said)];
      EXPECT_TRUE(file == whole.substr(0, end))
          << "the file ends with the last whole group said: " << file.size() << " bytes, " << said
          << " groups end at " << end;
      continue;
    }
    if (atFault.row(24).rfind(kFull, 0) == 0) {
      ++endsFailed;
      EXPECT_EQ(groupsSaid(atFault), kGroups) << atFault.screen_text();
      std::string file;
      EXPECT_EQ(run(o, " \\ESC" + kLeave, &file).exit_code, 5);
      EXPECT_TRUE(file == whole.substr(0, whole.size() - 2))
          << "every group is there, the line end not: " << file.size() << " bytes of " << whole.size();
      continue;
    }
    EXPECT_EQ(run(o, kLeave).exit_code, 0) << atFault.screen_text();
    break;
  }
  EXPECT_EQ(groupsFailed, blocks);
  EXPECT_EQ(endsFailed, 1);
}

}  // namespace

}  // namespace outputs_e2e_test
