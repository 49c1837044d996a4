// QEL's saves with each write of the run failing in turn (the write sweep
// of support/writesweep.h): a document modified and one deleted in the
// write access without a journal (TWMU, where each takes a journal of its
// own), and a document modified in the search with modification (CWMU),
// each in a small catalogue of three documents with its change log on.
// Every write of the run fails once, from the first (the database's lock
// file) to the last (the input history at the end), with no room, an I/O
// error or a file past its size limit, and the run ends at the failure's
// message by Esc, by the key file's end or as a night job.
//
// After each row, besides the sweep's own oracle (the exit code, the
// headers closed, no journal): the index holds exactly the keys of the
// documents; the change log has the line of the change exactly when the
// document is stored changed; a run whose keys end at the save's message
// says the save failed only of a document not stored, and says "Zapisano"
// of one that is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/writesweep.h"

namespace writes_e2e_test {

namespace {

using qeltest::Sandbox;
using qeltest::SweepEnding;
using qeltest::SweepKind;
using qeltest::SweepOutcome;
using qeltest::SweptRun;

// Documents 5, 6 and 7; the change log on (settings bit 13).
const char* const kCatalogue =
    "settings 2000\n"
    "index TW tytul 40 flags 02\n"
    "field 245\n"
    "sub a index TW\n"
    "doc\n245 $a Pierwszy\n"
    "doc\n245 $a Drugi\n"
    "doc\n245 $a Trzeci\n";

constexpr int32_t kModified = 6;
constexpr int32_t kDeleted = 7;

void catalogue(const Sandbox& box) {
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kCatalogue); }), "");
}

// The text a modification appends to the title.
const std::string kAdded = "Nowy";

// Leaves the document, the menu and the list, passing a message first.
const std::string kLeave = "\\ESC \\F0 \\ESC \\F0 \\ESC \\F0 \\ESC \\F0 \\ESC \\F0";

SweptRun qelRun(const std::string& access, const std::string& work) {
  SweptRun run;
  run.program = "QEL";
  run.make = qeltest::madeOnce(catalogue);
  run.label = "Katalog";
  run.entry = access + " kat";
  run.work = work;
  run.leave = kLeave;
  run.blockFiles = {"kat.baz", "kat.ind", "kat.org"};
  return run;
}

// The document found by number, modified (the search with modification
// allows it with Shift+F2 first), saved with F8.
std::string modify(bool shared) {
  return "\\F5 " + std::to_string(kModified) + " \\ENTE " + (shared ? "\\FS2 " : "") + "\\F3 \\END \\SPAC " +
         qeltest::typed(kAdded) + "\\F8";
}

// The document found by number and deleted (T confirms).
std::string deletion() { return "\\F5 " + std::to_string(kDeleted) + " \\ENTE \\F7 T"; }

// What the catalogue holds after a run.
struct Held {
  bool opened = false;
  bool modified = false;  // the title of kModified has the text added
  bool deleted = false;   // kDeleted reads as no document
};

Held held(const Sandbox& box) {
  return qeltest::inDir(box, [] {
    Held h;
    if (qelfix::open("kat", 'r') != 0) return h;
    h.opened = true;
    if (CZYTbaz(0, kModified) == 0) {
      const std::string text(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
      h.modified = text.find(kAdded) != std::string::npos;
    }
    h.deleted = CZYTbaz(0, kDeleted) != 0;
    qelfix::close();
    return h;
  });
}

// Whether the change log has the line of a document's change (M
// modified, U deleted).
bool logged(const Sandbox& box, int32_t doc, char letter) {
  for (const std::string& line : qeltest::changeLog(box, qeltest::actual(box, "kat.log")))
    if (line == std::to_string(doc) + " " + letter) return true;
  return false;
}

// The messages of a failed write as QEL words them.
bool failureSaid(const std::string& row) {
  for (const char* t : {"Brak pamięci dyskowej", "Wystąpił błąd wejścia - wyjścia", "NIE MOŻNA OTWORZYĆ BAZY"})
    if (row.rfind(t, 0) == 0) return true;
  return false;
}

void checkRow(const Sandbox& box, const SweepOutcome& o, bool deletion) {
  const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err;
  EXPECT_EQ(qeltest::inDir(box, [] { return qelfix::keysAgainstDocuments("kat"); }), "") << said;
  const Held h = held(box);
  ASSERT_TRUE(h.opened) << said;
  const bool changed = deletion ? h.deleted : h.modified;
  // The change log's line is there exactly when the change is stored,
  // unless the write that failed was the line's own (said so: "Zapisano;
  // dziennika zmian nie zapisano").
  const bool line = logged(box, deletion ? kDeleted : kModified, deletion ? 'U' : 'M');
  const bool lineFailed = o.failed && qeltest::lower(o.write.file) == "kat.log";
  if (line || !lineFailed) {
    EXPECT_EQ(line, changed) << said;
  }
  // A run without a failure changes the document.
  if (!o.failed) {
    EXPECT_TRUE(changed) << said;
  }
  if (o.kind.ending != SweepEnding::kKeysEnd || !o.failed) return;
  // The run ends at the failure's message: "Zapisano" of a document
  // stored; a failure that waits for Esc where the work's keys end is the
  // work's own (the database's opening, the save, the deletion), and its
  // document is not stored; one said as the run closes its files, after
  // the keys ended (no wait), leaves what was stored.
  const std::string row = o.r.message_row();
  if (row.rfind("Zapisano", 0) == 0) {
    EXPECT_TRUE(changed) << said;
  } else if (failureSaid(row) && o.r.row(24).find("naciśnij") != std::string::npos) {
    EXPECT_FALSE(changed) << said;
  }
}

class QelWrites : public ::testing::TestWithParam<SweepKind> {};

TEST_P(QelWrites, ModifiedWithoutAJournal) {
  qeltest::sweepWrites(qelRun("TWMU", modify(false)), GetParam(),
                       [](const Sandbox& box, const SweepOutcome& o) { checkRow(box, o, false); });
}

TEST_P(QelWrites, DeletedWithoutAJournal) {
  qeltest::sweepWrites(qelRun("TWMU", deletion()), GetParam(),
                       [](const Sandbox& box, const SweepOutcome& o) { checkRow(box, o, true); });
}

TEST_P(QelWrites, ModifiedInTheSearchWithModification) {
  qeltest::sweepWrites(qelRun("CWMU", modify(true)), GetParam(),
                       [](const Sandbox& box, const SweepOutcome& o) { checkRow(box, o, false); });
}

INSTANTIATE_TEST_SUITE_P(Failures, QelWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace writes_e2e_test
