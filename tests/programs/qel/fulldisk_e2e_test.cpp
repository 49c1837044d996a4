// QEL saving on a full disk: one write of the save fails with ENOSPC (the
// writes after it succeed), at every write of the document file, the index
// file and their journals in turn, while a document is entered or modified
// in the demo catalogue under a journal.  Each time the save says so
// (message 0105 "Brak pamięci dyskowej"), the catalogue is left as it was
// (the document as stored, the indexes equal to the keys of the documents,
// every header closed, no journal left) and QEL, ended with F10, does not
// end with 0.  A write past the save's last one lets the save succeed: the
// sweep over a file ends there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace fulldisk_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

constexpr int kModified = 5;  // Przedwiośnie in the demo catalogue

bool makeDemo(const Sandbox& box, const std::string& access) {
  RunOptions plain;
  plain.headless = false;
  if (box.run(qeltest::program_path("qeldemo"), {box.dir()}, "", plain).exit_code != 0) return false;
  box.write("bazospis", "SYS\r\n$(4)<  Katalog demonstracyjny QEL  \r\nKatalog " + access + " katalog\r\n");
  return true;
}

// Typed text: a blank is the key name SPAC.
std::string text(const std::string& s) {
  std::string k;
  for (char c : s) k += c == ' ' ? std::string(" \\SPAC ") : std::string(1, c);
  return k;
}

// What the catalogue holds: the texts of the documents, by number, and the
// keys of its index file; whether the keys equal those the documents give.
struct Catalogue {
  std::vector<std::string> documents;
  std::vector<qelfix::Key> keys;
  bool keysWhole = false;
  bool opened = false;
};

Catalogue catalogue(const Sandbox& box) {
  return qeltest::inDir(box, [&] {
    Catalogue c;
    if (qelfix::open("katalog", 'r') != 0) return c;
    c.opened = true;
    for (int32_t n = 1; n < 200; ++n) {
      const int rc = CZYTbaz(0, n);
      if (rc == -1) break;
      c.documents.push_back(rc == 0 ? std::string(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1))
                                    : std::string());
    }
    c.keys = qelfix::dumpIndexes();
    qelfix::close();
    c.keysWhole = c.keys == qelfix::rebuiltKeys("katalog", "audit");
    return c;
  });
}

struct FullDiskCase {
  const char* name;
  const char* access;  // the access token of the database-list entry
  bool modify;         // a document modified, else one entered
  bool keptJournal;    // journals of letter Z stay beside the files
};

std::ostream& operator<<(std::ostream& o, const FullDiskCase& c) { return o << c.name; }

class QelFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(QelFullDisk, TheSaveSaysSoAndChangesNothing) {
  const FullDiskCase& c = GetParam();
  const bool searchWithModification = c.access[0] == 'C';
  // The save: the document found by number (in the search with
  // modification Shift+F2 first allows the change) and modified, or a new
  // one entered; F8.
  const std::string save =
      c.modify ? "\\ENTE \\F5 " + std::to_string(kModified) + " \\ENTE " + (searchWithModification ? "\\FS2 " : "") +
                     "\\F3 \\END " + text(" pełny dysk") + " \\F8"
               : "\\ENTE \\F2 " + text("Pełny dysk") + " \\F8";
  // F10 leaves the document, the menu and the list; after a failed save Esc
  // first passes its message, and a new document is given up (F9, T).
  // (Esc before the last F10 passes a message of the database's close.)
  const std::string leaveSaved = c.modify ? " \\F0 \\ENTE \\F0 \\ESC \\F0" : " \\F0 \\F0 \\ESC \\F0";
  const std::string leaveFailed = c.modify ? " \\ESC \\F0 \\ENTE \\F0 \\F0" : " \\ESC \\F9 T \\F0 \\F0 \\F0";
  Sandbox base;
  ASSERT_TRUE(makeDemo(base, c.access));
  const Catalogue before = catalogue(base);
  ASSERT_TRUE(before.opened);
  ASSERT_TRUE(before.keysWhole);
  int failedSaves = 0;
  for (const char* file : {"KATALOG.BAZ", "KATALOG.IND", "KATALOG.BA~", "KATALOG.IN~"}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(file) + ", write " + std::to_string(nth));
      ASSERT_LT(nth, 100);
      RunOptions o;
      o.write_fault = std::string(file) + ":" + std::to_string(ENOSPC) + ":" + std::to_string(nth);
      // In the write access the files are opened for writing with the
      // database: a write that fails there comes before the save.  (The
      // search with modification writes nothing before it.)
      if (std::string(c.access)[0] == 'T') {
        Sandbox early;
        ASSERT_TRUE(makeDemo(early, c.access));
        const RunResult beforeSave = early.run("QEL", {"bazospis"}, save.substr(0, save.rfind("\\F8")), o);
        if (!beforeSave.screen_contains(c.modify ? "MODYFIKACJA" : "WPROWADZANIE") ||
            beforeSave.screen_contains("naciśnij"))
          continue;
      }
      // Up to the save, where a failed one waits at its message.
      Sandbox box;
      ASSERT_TRUE(makeDemo(box, c.access));
      const RunResult atSave = box.run("QEL", {"bazospis"}, save, o);
      EXPECT_EQ(atSave.exit_code, qeltest::kKeysUsedUp) << atSave.screen_text();
      const bool told = atSave.row(24).rfind("Brak pamięci dyskowej", 0) == 0;
      // The whole run, ended with F10.
      Sandbox run;
      ASSERT_TRUE(makeDemo(run, c.access));
      const RunResult r = run.run("QEL", {"bazospis"}, save + (told ? leaveFailed : leaveSaved), o);
      for (const char* f : {"KATALOG.BAZ", "KATALOG.IND", "KATALOG.ORG"})
        ASSERT_EQ(run.read(f).at(28), 'Z') << f << "\n" << r.screen_text();
      const Catalogue after = catalogue(run);
      ASSERT_TRUE(after.opened) << r.screen_text();
      if (!c.keptJournal) {
        for (const std::string& f : run.files()) EXPECT_NE(f.back(), '~') << "journal left: " << f;
      }
      EXPECT_TRUE(after.keysWhole);
      const bool saved = after.documents != before.documents;
      if (saved && !told) {
        // The fault came after the save's last write to this file: done.
        // In the write access it may strike the close of the session's last
        // write open, which is then reported and undone, and the run ends
        // with 5.
        if (std::string(c.access)[0] == 'T' && r.exit_code == 5) continue;
        EXPECT_EQ(r.exit_code, 0) << r.screen_text();
        break;
      }
      if (saved) {
        // Saved, then the files could not be opened for writing again (the
        // write access): said, and the end is not 0 either.
        EXPECT_TRUE(std::string(c.access)[0] == 'T') << atSave.screen_text();
        EXPECT_NE(r.exit_code, 0) << r.screen_text();
        continue;
      }
      ++failedSaves;
      EXPECT_TRUE(told) << atSave.screen_text();
      EXPECT_EQ(after.keys, before.keys);
      EXPECT_NE(r.exit_code, 0) << r.screen_text();
      EXPECT_NE(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(failedSaves, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, QelFullDisk,
    ::testing::Values(FullDiskCase{"ModifiedInTheSearchWithModification", "CKWMU", true, false},
                      FullDiskCase{"EnteredInTheSearchWithModification", "CKWMU", false, false},
                      FullDiskCase{"ModifiedUnderAKeptJournal", "CZWMU", true, true},
                      FullDiskCase{"ModifiedInWriteAccess", "TKWMU", true, false},
                      FullDiskCase{"EnteredInWriteAccess", "TKWMU", false, false}),
    [](const ::testing::TestParamInfo<FullDiskCase>& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace fulldisk_e2e_test
