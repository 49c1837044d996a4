// QEL saving on a full disk, past a file-size limit, on a failing disk and
// on a read-only one.
//
// One write fails: one write of the save fails with ENOSPC, EFBIG, EIO or
// EROFS (the writes after it succeed), at every write of the document
// file, the index file, their journals and the change log in turn, while
// a document is entered or modified in the demo catalogue under a
// journal; and the same in the write access without one (TWMU), where
// the save takes a journal of its own.
// The run's keys end at the failure's message as well: the message is
// the last thing on the screen whatever came after it in the save.  Each time the save says so (a full disk as 0105 "Brak pamięci
// dyskowej", the rest as "Wystąpił błąd wejścia - wyjścia"), the catalogue
// is left as it was (the document as stored, the indexes equal to the keys
// of the documents, every header closed, no journal left) and QEL, ended
// with F10, does not end with 0.  A write past the save's last one lets
// the save succeed: the sweep over a file ends there.
//
// A really full disk: the demo catalogue on a small disk of its own
// (TightBox) with 0 to 64 KB left, where every growing write fails once the
// space is gone, undoes included; a document of some 27 KB is saved
// (modified or entered) in the write access under a journal, and entered
// in the write access without one.  The same under a file-size limit of
// 16 to 64 KB, and on the disk made read-only.  At every size the save
// either is done, or says so once, leaves the document and the keys as
// they were, every header closed, no journal and no lock file left, and
// QEL goes on and ends with 5 at F10.  The failure is never said of a save
// that is on the disk: when the files cannot be opened for writing again
// after it, that is said instead ("Zapisano; dalszy zapis niemożliwy"),
// and QEL ends with 5 as well.  A read-only disk may instead be said when
// the database is chosen, as the reason it cannot be modified: it is then
// only read, and F10 ends QEL with 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "document/BUFOR.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/fullsweep.h"

namespace fulldisk_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

constexpr int kModified = 5;  // Przedwiośnie in the demo catalogue

bool makeDemo(const Sandbox& box, const std::string& access) {
  if (!qeltest::buildDemo(box, "qeldemo")) return false;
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

// The failure a write meets: its errno, and the words that say a save it
// undid (a full disk as one, the rest plainly).
struct WriteFailure {
  const char* name;
  int err;
  const char* said;
  const char* reason;  // the system's reason, as the program words it
};

void PrintTo(const WriteFailure& w, std::ostream* os) { *os << w.name; }

class QelFullDisk : public ::testing::TestWithParam<std::tuple<FullDiskCase, WriteFailure>> {};

TEST_P(QelFullDisk, TheSaveSaysSoAndChangesNothing) {
  const FullDiskCase& c = std::get<0>(GetParam());
  const WriteFailure& w = std::get<1>(GetParam());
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
  // The files of the save, their journals, and the change log.
  for (const char* file : {"KATALOG.BAZ", "KATALOG.IND", "KATALOG.BA~", "KATALOG.IN~", "KATALOG.LOG"}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(file) + ", write " + std::to_string(nth));
      ASSERT_LT(nth, 100);
      RunOptions o;
      o.write_fault = std::string(file) + ":" + std::to_string(w.err) + ":" + std::to_string(nth);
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
      // The save undone said as the failure it met (a full disk as 0105,
      // the rest plainly); after one that is on the disk, a write open that
      // cannot be made again, or a change log that does not take its line,
      // is said as that, with the system's reason.
      const std::string said = atSave.message_row();
      // (A write open the disk refused names the system's reason, or the
      // journal it could not make.)
      const bool toldUndone = said.rfind(w.said, 0) == 0 ||
                              said.rfind(std::string("NIE MOŻNA OTWORZYĆ BAZY: ") + w.reason, 0) == 0 ||
                              said.rfind("NIE MOŻNA OTWORZYĆ BAZY: nie można założyć kroniki", 0) == 0;
      const bool toldReopen = said.rfind("Zapisano; dalszy zapis niemożliwy: ", 0) == 0;
      const bool toldLog = said.rfind("Zapisano; dziennika zmian nie zapisano: ", 0) == 0;
      // In the write access the run's end closes the session's last write
      // open, made again after the save: a write of that close that fails
      // (its journal record, the index directory, a closing header) is
      // said plainly as the failed write it is, on the screen the run ends
      // with, and the save stays.
      const bool writeAccess = std::string(c.access)[0] == 'T';
      // (Files left open are not read: their open would stop at a message.)
      const bool closedAtSave = box.read("KATALOG.BAZ").at(28) == 'Z' && box.read("KATALOG.IND").at(28) == 'Z';
      const bool savedAtSave = closedAtSave && catalogue(box).documents != before.documents;
      const bool toldClose = writeAccess && savedAtSave && said.rfind(w.said, 0) == 0 &&
                             atSave.row(24).find("naciśnij") == std::string::npos;
      const bool toldAfter = toldReopen || toldLog || toldClose;
      const bool told = toldUndone || toldAfter;
      if (toldReopen || toldLog) {
        EXPECT_NE(said.find(w.reason), std::string::npos) << said;
      }
      if (w.err != ENOSPC) {
        EXPECT_EQ(said.find("Brak pamięci dyskowej"), std::string::npos) << said;
      }
      // The whole run, ended with F10.
      Sandbox run;
      ASSERT_TRUE(makeDemo(run, c.access));
      const RunResult r =
          run.run("QEL", {"bazospis"}, save + (told && !toldClose ? leaveFailed : leaveSaved), o);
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
        // The fault came after the save's last write to this file, and
        // after the run's last write: done.
        EXPECT_EQ(r.exit_code, 0) << r.screen_text();
        break;
      }
      if (saved) {
        // Saved, then the files could not be opened for writing again (the
        // write access), the change log did not take the save's line, or
        // the close at the run's end failed: said as that, and the end is
        // not 0 either.
        EXPECT_TRUE(toldAfter) << atSave.screen_text();
        if (toldReopen || toldClose) {
          EXPECT_TRUE(writeAccess) << atSave.screen_text();
        }
        if (toldLog) {
          EXPECT_STREQ(file, "KATALOG.LOG") << atSave.screen_text();
        }
        EXPECT_NE(r.exit_code, 0) << r.screen_text();
        continue;
      }
      ++failedSaves;
      EXPECT_TRUE(toldUndone) << atSave.screen_text();
      EXPECT_EQ(after.keys, before.keys);
      EXPECT_NE(r.exit_code, 0) << r.screen_text();
      EXPECT_NE(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(failedSaves, 4);
}

// A write failing for want of room (on a full disk, or as the write of a
// file past its size limit does), on a failing disk, on one that takes no
// writes: the same way, only the words differ.
const WriteFailure kWriteFailures[] = {
    {"NoRoom", ENOSPC, "Brak pamięci dyskowej", "brak miejsca na dysku"},
    {"PastTheSizeLimit", EFBIG, "Wystąpił błąd wejścia - wyjścia", "zbiór przekroczył dopuszczalną wielkość"},
    {"IoError", EIO, "Wystąpił błąd wejścia - wyjścia", "błąd odczytu lub zapisu dysku"},
    {"ReadOnly", EROFS, "Wystąpił błąd wejścia - wyjścia", "dysk tylko do odczytu"},
};

INSTANTIATE_TEST_SUITE_P(
    Saves, QelFullDisk,
    ::testing::Combine(::testing::Values(FullDiskCase{"ModifiedInTheSearchWithModification", "CKWMU", true, false},
                                         FullDiskCase{"EnteredInTheSearchWithModification", "CKWMU", false, false},
                                         FullDiskCase{"ModifiedUnderAKeptJournal", "CZWMU", true, true},
                                         FullDiskCase{"ModifiedInWriteAccess", "TKWMU", true, false},
                                         FullDiskCase{"EnteredInWriteAccess", "TKWMU", false, false},
                                         FullDiskCase{"ModifiedInWriteAccessNoJournal", "TWMU", true, false},
                                         FullDiskCase{"EnteredInWriteAccessNoJournal", "TWMU", false, false}),
                       ::testing::ValuesIn(kWriteFailures)),
    [](const ::testing::TestParamInfo<std::tuple<FullDiskCase, WriteFailure>>& i) {
      return std::string(std::get<0>(i.param).name) + std::get<1>(i.param).name;
    });

// ------------------------------------------------------- a small disk

// The text typed into the document: words and numbers, some 27 KB.
std::string longText() {
  static const char* const kWords[] = {"ksiazka", "biblioteka", "katalog", "dysk",
                                       "pelny", "zapis", "dokument", "indeks"};
  std::string t;
  for (int i = 0; t.size() < 27000; ++i) t += std::string(kWords[i % 8]) + std::to_string(i % 97) + " ";
  return t;
}

// The last words typed: a saved document holds them.
constexpr const char* kTypedEnd = "indeks62";

// What one run on a small disk left: its result, the state bytes of the
// three headers, the names in the sandbox and in its TMP folder, and the
// catalogue read afterwards (with the disk's space given back).
struct SmallRun {
  RunResult r;
  std::string states;
  std::string changeLog;  // katalog.log
  std::vector<std::string> files;
  std::vector<std::string> locks;
  Catalogue after;
};

// Whether the change log has a line of the letter (M modified, W entered):
// the letter stands in column 32 of a 43-byte line.
bool logged(const std::string& log, char letter) {
  for (size_t at = 0; at < log.size(); at = log.find('\n', at) + 1) {
    if (at + 32 < log.size() && log[at + 32] == letter) return true;
    if (log.find('\n', at) == std::string::npos) break;
  }
  return false;
}

// The condition of the disk a run meets: kb KB free (-1: all of the small
// disk's space), a file-size limit (0 none), or the disk made read-only.
struct DiskCondition {
  int kb = -1;
  int64_t limit = 0;
  bool readOnly = false;
};

// QEL run with the keys on a fresh demo catalogue (the access letters of
// its list entry, lock files on) on a small disk of its own brought to the
// condition.
SmallRun runSmall(const char* access, const DiskCondition& d, const std::string& keys) {
  SmallRun s;
  qeltest::TightBox box;
  if (!box.ok() || !makeDemo(box, access) || (d.kb >= 0 && !box.leave(d.kb))) return s;
  if (d.readOnly && !box.readOnly(true)) {
    ADD_FAILURE() << "the disk cannot be made read-only";
    return s;
  }
  RunOptions o;
  o.file_limit = d.limit;
  s.r = box.run("QEL", {"bazospis"}, keys, o);
  box.readOnly(false);
  for (const char* f : {"KATALOG.BAZ", "KATALOG.IND", "KATALOG.ORG"}) {
    const std::string bytes = box.read(f);
    s.states += bytes.size() > 28 ? bytes[28] : '?';
  }
  s.files = box.files();
  s.locks = qeltest::namesIn(box.path("TMP"));
  s.changeLog = box.read("katalog.log");
  box.unfill();
  // A file left open is not read (its open would stop at a message).
  if (s.states == "ZZZ") s.after = catalogue(box);
  return s;
}

// Where QEL waits once its message is passed, told by the screen.
enum class Place { kList, kMenu, kDisplay, kEditor, kUnknown };

Place placeOf(const RunResult& r) {
  // By the key bar, or the title line where a message took the bar away.
  if (r.screen_contains("F8 WYKONAJ") || r.screen_contains("F8 WPROWADŹ") || r.screen_contains("MODYFIKACJA") ||
      r.screen_contains("WPROWADZANIE"))
    return Place::kEditor;
  if (r.screen_contains("F3 MOD") || r.screen_contains("WYSZUKIWANIE")) return Place::kDisplay;
  if (r.screen_contains("KONIEC PRACY")) return Place::kMenu;
  if (r.screen_contains("Wybierz bazę")) return Place::kList;
  return Place::kUnknown;
}

// The keys that end QEL from a place: F10 through the menus.  An editor
// holding the typed text (changed) gives it up first (F9, T); a new
// document's editor then offers the next empty one, which F10 leaves, as it
// leaves the one offered after a new document saved.  Esc after the menu's
// F10 passes a message of the database's close (the commit of a write
// open that cannot reach the disk either, under a file-size limit below
// the index file's directory), and does nothing at the list.
std::string leaveFrom(Place p, bool modify, bool changed) {
  switch (p) {
    case Place::kEditor:
      if (modify) return " \\F9 T" + leaveFrom(Place::kDisplay, modify, false);
      return std::string(changed ? " \\F9 T" : "") + " \\F0" + leaveFrom(Place::kMenu, modify, false);
    case Place::kDisplay: return " \\F0 \\ENTE" + leaveFrom(Place::kMenu, modify, false);
    case Place::kMenu: return " \\F0 \\ESC" + leaveFrom(Place::kList, modify, false);
    case Place::kList: return " \\F0";
    default: return "";
  }
}

// Said as a save (or a write open) that the disk did not take: a full disk
// as 0105, a file past its size limit and a read-only disk plainly, or
// with the system's reason where a write open was refused.
bool toldFailed(const RunResult& r, const DiskCondition& d) {
  // (A message that waits for Esc: the failure of the files' close at the
  // end of the keys is said too, the last thing on the screen, and waits
  // for nothing.)
  if (r.row(24).find("naciśnij") == std::string::npos) return false;
  const std::string said = r.message_row();
  if (d.kb >= 0) return said.rfind("Brak pamięci dyskowej", 0) == 0;
  const std::string reason = d.readOnly ? "dysk tylko do odczytu" : "zbiór przekroczył dopuszczalną wielkość";
  return said.rfind("Wystąpił błąd wejścia - wyjścia", 0) == 0 ||
         said.rfind("NIE MOŻNA OTWORZYĆ BAZY: " + reason, 0) == 0;
}
// Said after a save that is on the disk: what failed after it (the files
// cannot be opened for writing again, the change log does not take the
// save's line).
bool toldAfterSave(const RunResult& r) { return r.row(24).rfind("Zapisano; ", 0) == 0; }

struct SmallDiskCase {
  const char* access;  // under a journal (TKWMU) or without one (TWMU)
  bool modify;
  DiskCondition disk;
};

// The case's name: the save, and the disk's condition.
std::string caseName(const SmallDiskCase& c) {
  const std::string save =
      std::string(std::string(c.access) == "TWMU" ? "NoJournal" : "") + (c.modify ? "Modified" : "Entered");
  if (c.disk.readOnly) return save + "ReadOnly";
  if (c.disk.limit > 0) return save + "Limit" + std::to_string(c.disk.limit / 1024) + "KB";
  return save + std::to_string(c.disk.kb) + "KB";
}

std::ostream& operator<<(std::ostream& o, const SmallDiskCase& c) { return o << caseName(c); }

class QelSmallDisk : public ::testing::TestWithParam<SmallDiskCase> {};

TEST_P(QelSmallDisk, TheSaveIsDoneOrSaidOnceAndUndone) {
  const SmallDiskCase& c = GetParam();
  {
    qeltest::TightBox probe;
    if (!probe.ok()) GTEST_SKIP() << probe.why();
  }
  Sandbox base;
  ASSERT_TRUE(makeDemo(base, c.access));
  const Catalogue before = catalogue(base);
  ASSERT_TRUE(before.opened);
  auto runSmall = [&c](const std::string& keys) { return fulldisk_e2e_test::runSmall(c.access, c.disk, keys); };
  auto toldFull = [&c](const RunResult& r) {
    // A full disk's words only for a full disk.
    if (c.disk.kb < 0) {
      EXPECT_EQ(r.screen_text().find("Brak pamięci dyskowej"), std::string::npos) << r.screen_text();
    }
    return toldFailed(r, c.disk);
  };

  // The editor reached (document 5 found and opened for modification, or a
  // new document begun), then the text typed and saved with F8.
  const std::string toEditor = c.modify ? "\\ENTE \\F5 5 \\ENTE \\F3 \\END" : "\\ENTE \\F2";
  std::string typed;
  for (char ch : longText()) typed += ch == ' ' ? std::string(" \\SPAC") : std::string(" ") + ch;
  const std::string toSave = toEditor + typed + " \\F8";

  // Every run leaves the files closed, no journal and no lock file.
  auto clean = [](const SmallRun& s) {
    EXPECT_EQ(s.states, "ZZZ") << s.r.screen_text();
    for (const std::string& f : s.files)
      EXPECT_TRUE(f.back() != '~') << "journal left: " << f;
    EXPECT_TRUE(s.locks.empty()) << "lock file left: " << s.locks.front();
    ASSERT_TRUE(s.after.opened);
    EXPECT_TRUE(s.after.keysWhole);
  };

  // A disk too full for the editor to be reached (the database's opening
  // for writing, or the document's lock) says so there; else the save.
  const SmallRun reach = runSmall(toEditor);
  clean(reach);
  // No room even for a lock file when the database is chosen, or a disk
  // that takes no lock file (read-only, a file-size limit): the probe of
  // whether this workstation may write meets a failed write, said as such
  // (a full disk as 0105, the rest with the system's reason; the run ends
  // with 5 below), never as missing rights (1265).
  EXPECT_NE(reach.r.row(24).rfind("Bazy nie można modyfikować", 0), 0u) << reach.r.screen_text();
  if (c.disk.readOnly && reach.r.screen_contains("Nie można założyć blokady")) {
    EXPECT_TRUE(reach.r.screen_contains("Nie można założyć blokady: dysk tylko do odczytu")) << reach.r.screen_text();
  }
  const bool early = toldFull(reach.r);
  if (!early) {
    ASSERT_EQ(placeOf(reach.r), Place::kEditor) << reach.r.screen_text();
  }
  const std::string upTo = early ? toEditor : toSave;
  const SmallRun atEnd = early ? reach : runSmall(toSave);
  clean(atEnd);
  const bool told = toldFull(atEnd.r);
  // Blocks a failed write added without a journal read as no document:
  // what is stored are the documents up to the last that holds text.
  auto stored = [](std::vector<std::string> docs) {
    while (!docs.empty() && docs.back().empty()) docs.pop_back();
    return docs;
  };
  const bool saved = stored(atEnd.after.documents) != stored(before.documents);
  // 0105 only for a save that is not on the disk; one that is, and what
  // failed after it, is said as that.
  EXPECT_FALSE(saved && told) << atEnd.r.screen_text();
  const bool toldAfter = toldAfterSave(atEnd.r);
  EXPECT_TRUE(saved || !toldAfter) << atEnd.r.screen_text();
  if (saved) {
    // Done: the document is the new one (a new one the last that holds
    // text, the blocks of its chain reading as no document).
    ASSERT_FALSE(early);
    std::vector<std::string> docs = atEnd.after.documents;
    while (!docs.empty() && docs.back().empty()) docs.pop_back();
    ASSERT_FALSE(docs.empty());
    const std::string doc = c.modify ? docs.at(kModified - 1) : docs.back();
    EXPECT_NE(doc.find(kTypedEnd), std::string::npos);
    // Logged, or the log's failure said as that.
    EXPECT_TRUE(logged(atEnd.changeLog, c.modify ? 'M' : 'W') ||
                atEnd.r.row(24).rfind("Zapisano; dziennika zmian nie zapisano", 0) == 0)
        << atEnd.changeLog << atEnd.r.screen_text();
    if (!c.modify) {
      docs.pop_back();
      while (!docs.empty() && docs.back().empty()) docs.pop_back();
      EXPECT_EQ(docs, before.documents);
    }
  } else {
    // Not done: said, and the catalogue as it was; the change log says
    // nothing of it.
    EXPECT_TRUE(told) << atEnd.r.screen_text();
    EXPECT_EQ(stored(atEnd.after.documents), stored(before.documents));
    EXPECT_EQ(atEnd.after.keys, before.keys);
    EXPECT_EQ(atEnd.changeLog, "");
  }
  if (!told && !toldAfter) {
    // Nothing to say: ended at F10 from the display or the editor's next
    // document, with 0.
    const Place p = placeOf(atEnd.r);
    EXPECT_EQ(p, c.modify ? Place::kDisplay : Place::kEditor) << atEnd.r.screen_text();
    const SmallRun whole = runSmall(upTo + leaveFrom(p, c.modify, false));
    clean(whole);
    EXPECT_EQ(whole.r.exit_code, 0) << whole.r.screen_text();
    return;
  }
  // Said once: passed with Esc, no other message follows, and QEL waits
  // where it can go on.
  const SmallRun passed = runSmall(upTo + " \\ESC");
  clean(passed);
  EXPECT_EQ(passed.r.row(24).find("naciśnij"), std::string::npos) << passed.r.screen_text();
  const Place p = placeOf(passed.r);
  ASSERT_NE(p, Place::kUnknown) << passed.r.screen_text();
  // QEL usable: F10 ends it, with 5 for the write that failed.
  const SmallRun whole = runSmall(upTo + " \\ESC" + leaveFrom(p, c.modify, !saved));
  clean(whole);
  EXPECT_EQ(whole.r.exit_code, 5) << whole.r.screen_text();
  EXPECT_EQ(stored(whole.after.documents), stored(atEnd.after.documents));
}

// The document of some 27 KB needs no more than 64 KB free to be saved.
// Under a file-size limit the index file (28 KB) and the document file
// (18 KB, some 45 KB with the document) are the ones that meet it.
std::vector<SmallDiskCase> smallDiskCases() {
  std::vector<SmallDiskCase> out;
  for (const bool modify : {true, false})
    for (int kb : qeltest::freeSizes(64)) out.push_back(SmallDiskCase{"TKWMU", modify, {kb, 0, false}});
  for (int kb : qeltest::freeSizes(64)) out.push_back(SmallDiskCase{"TWMU", false, {kb, 0, false}});
  // Without a journal nothing puts back a block written in place: only
  // the limits above the files' sizes, where a new document's growth meets
  // them as it meets a full disk.
  for (const bool modify : {true, false}) {
    for (int kb = 16; kb <= 64; kb += 4) out.push_back(SmallDiskCase{"TKWMU", modify, {-1, int64_t{kb} * 1024, false}});
    out.push_back(SmallDiskCase{"TKWMU", modify, {-1, 0, true}});
  }
  for (int kb = 32; kb <= 64; kb += 4) out.push_back(SmallDiskCase{"TWMU", false, {-1, int64_t{kb} * 1024, false}});
  out.push_back(SmallDiskCase{"TWMU", false, {-1, 0, true}});
  return out;
}

INSTANTIATE_TEST_SUITE_P(FreeSizes, QelSmallDisk, ::testing::ValuesIn(smallDiskCases()),
                         [](const ::testing::TestParamInfo<SmallDiskCase>& i) { return caseName(i.param); });

// A document to be modified in the search with modification (CKWMU) on a
// disk with no room left: the probe of the database's lock when the
// database is chosen finds no room for the lock file, which is said as the
// full disk (0105), not as missing rights (1265).  The database is then
// opened for searching only, so the modification asked for after it
// changes nothing; QEL ends with 5 for the write that failed, its files
// closed and no lock file left.
TEST(QelSmallDiskLock, NoRoomForTheLockIsSaidAsTheFullDisk) {
  {
    qeltest::TightBox probe;
    if (!probe.ok()) GTEST_SKIP() << probe.why();
  }
  Sandbox base;
  ASSERT_TRUE(makeDemo(base, "CKWMU"));
  const Catalogue before = catalogue(base);
  ASSERT_TRUE(before.opened);
  const SmallRun chosen = runSmall("CKWMU", DiskCondition{0, 0, false}, "\\ENTE");
  EXPECT_TRUE(toldFailed(chosen.r, DiskCondition{0, 0, false})) << chosen.r.screen_text();
  EXPECT_FALSE(chosen.r.screen_contains("Bazy nie można modyfikować")) << chosen.r.screen_text();
  // Document 5 found, the change allowed (Shift+F2), modified (F3), saved
  // (F8); then F10 through the display, the menu and the list.
  const SmallRun whole =
      runSmall("CKWMU", DiskCondition{0, 0, false}, "\\ENTE \\ESC \\F5 5 \\ENTE \\FS2 \\F3 \\END abc \\F8 \\ESC \\F0 \\ENTE \\F0 \\F0");
  EXPECT_EQ(whole.r.exit_code, 5) << whole.r.screen_text();
  EXPECT_EQ(whole.states, "ZZZ");
  EXPECT_TRUE(whole.locks.empty());
  ASSERT_TRUE(whole.after.opened);
  EXPECT_EQ(whole.after.documents, before.documents);
  EXPECT_EQ(whole.after.keys, before.keys);
}

}  // namespace

}  // namespace fulldisk_e2e_test
