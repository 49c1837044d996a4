// Database access: the slots and their files, opened, reopened around
// writes (the save groups and their commits) and closed; creating a
// database; the loans file.  The other parts of this module: the lock
// files (BAZADsem.cpp), reading the description (BAZADopi.cpp) and the
// session and change logs (BAZADlog.cpp); what they share is in
// BAZADint.h.

#include "storage/BAZAD.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/stop.h"
#include "platform/dospath.h"
#include "storage/BAZADint.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/ascii.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

int32_t id[kSlots][3];
char NAZbaz[64];
int NAZbazDL = 0;
char wskop1 = 'r';
char wskop2 = 'r';
int wskop3 = 0;
int wskop4 = 0;
int32_t DLrec = 0;
int32_t DLrecB = 2048;
int FDjox = -1;
int FDsem = -1;
int FDnrd = -1;
int FDwl = -1;
uint8_t symboL[16];
int32_t symboN[4];
uint8_t OPIindWL[200];

namespace bazad {

// Saves grouped into one commit (access c): the write opens stay open.
bool g_group = false;
// A save is under way (between the start and the end of a SaveGroup).
bool g_saving = false;
// The change-log lines written while a group is open (its documents
// written, deleted, or left with their keys incomplete): they reach the
// log only once the group's document file has committed, so that a save
// that is undone leaves no line saying it was done.
std::string g_groupLog;

}  // namespace bazad

using namespace bazad;

namespace {

// The paths slot 0's .baz and .ind were opened from, for the reopens of the
// search-with-modification access (the index file may lie elsewhere).
char g_bazPath0[100];
char g_indPath0[100];
// The path each kind of file was last opened from (1 .org, 2 .baz, 3 .ind),
// so that a refused open names the file.
char g_openPath[4][100];

void noteOpenPath(int file, const char* path) {
  std::snprintf(g_openPath[file], sizeof g_openPath[file], "%s", path ? path : "");
}

// A status with which an open refuses a damaged file: its header disagrees
// with its length or its role, its free list or index directory is broken,
// or the description's first records cannot be read.
bool damageStatus(int file, int status) {
  if (file == 4) return status != ST_OSERR;
  return status == ST_BADLENGTH || status == ST_NOTINDEX || status == ST_ISINDEX ||
         (status >= 768 && status != ST_NOTCLOSED);
}

// Reports an open failure; closeSlot: close the slot's files first (a
// reopen around a write leaves the other files open).
int reportOpen(int slot, int code, bool closeSlot);
// The report's message for the code, errno err: -1.
int reportOpenSaid(int slot, int code, int err);

// The index file of the group reaches the disk closed before the document
// file (a deletion), instead of after it.
bool g_indexFirst = false;
// The open group is a run's (SaveRun): a group made meanwhile commits it
// first.
bool g_runGroup = false;
// A write open needed by the group's save could not be made (its code and
// errno kept, to be reported at the group's end), or a write failed (the
// run's count of failures, plat::write_failures, moved past the one at the
// group's start): the save is undone at the group's end.  A run's
// group commits what it holds all the same.
bool g_groupFailed = false;
int g_groupCode = 0;  // the failed open's code (status + 1000 x file), 0 a failed close
int g_groupErr = 0;
int g_groupWewy = 0;
// The open group was made by a run (SaveRun::begin).
bool g_groupOfRun = false;
// The open group is a save in the write access without a journal, taken
// under a journal of its own (OTWbazGroup with kSaveOwnJournal): slot 0's
// files are open for writing under new journals (V) until its end, when
// they are opened for writing without one (W) again.
bool g_ownJournal = false;

// The group's held lines: written when its document file committed,
// dropped when the save was undone.
void endGroupLog(bool committed) {
  if (committed && !g_groupLog.empty()) logSaved(g_groupLog);
  g_groupLog.clear();
}

// The opens that follow a failed close said already (reopen): a write
// open that fails there too is not said again.
bool g_quietOpen = false;
// The opens for writing that follow a commit (a save on the disk): one
// that finds no room is said as what it is, the save done and the writes
// after it not possible, never as a save that failed (message 105); and
// once for both files.
bool g_afterCommit = false;

// A write open made past a write the disk refused (a free block the
// topping up of its free list could not add: the open goes on while enough
// are free, OPENF4): a failed write of the run all the same, said here
// (BLAwewy), or, inside a save's group, kept for the group's end, which
// undoes the save and says it.  before: the run's failed writes
// (plat::write_failures) when the open began.
void openedPast(int before) {
  if (plat::write_failures() == before) return;
  const int err = plat::latest_write_failure();
  if (g_group && !g_groupOfRun) {
    if (!g_groupFailed) {
      g_groupFailed = true;
      g_groupCode = 0;
      g_groupErr = err;
    }
    return;
  }
  if (g_quietOpen) return;
  errno = err;
  BLAwewy();
}

int opened(int slot, int rc, int file, bool closeSlot, char letter, int before) {
  if (rc == ST_OK) {
    openedPast(before);
    return 0;
  }
  if (rc == ST_FEWFREE) FATAL(0, 0);
  // A write open that the disk did not take (no room for its journal or
  // its mark, a failing or a read-only disk) is a failed write of the run,
  // whatever says it.
  const bool notTaken = (rc == ST_OSERR || rc == ST_NOJOURNAL) && plat::store_failed(errno);
  if (notTaken && asciiUpper(letter) != 'R') {
    const int err = errno;
    plat::note_write_failure(err);
    errno = err;
  }
  if (g_quietOpen) return -1;
  if (g_afterCommit && notTaken) {
    const int err = errno;
    plat::note_write_failure(err);
    BLAD((MZ("Zapisano; dalszy zapis niemożliwy: ") + BLAsys(err)).c_str());
    g_quietOpen = true;
    errno = err;
    return -1;
  }
  if (g_group) {
    // A reopen of a save: reported at the group's end, once the save is
    // undone and a stop from outside is no longer held back.
    if (!g_groupFailed) {
      g_groupFailed = true;
      g_groupCode = rc + 1000 * file;
      g_groupErr = errno;
    }
    return -1;
  }
  reportOpen(slot, rc + 1000 * file, closeSlot);
  return -1;
}

// A journal beside a closed file holds nothing to replay: a writer stopped
// between creating it and marking the file open left it, and every write
// open under a new journal would fail on it (536).  The open is made
// again once the journal is set aside (.GOZ) with a line in the session
// log; a journal that cannot be set aside leaves the open's failure.
template <class Open>
int openPastStaleJournal(const char* path, Open open) {
  int rc = open();
  if (rc != ST_NOJOURNAL || errno != EEXIST) return rc;
  std::string kept;
  if (btStaleJournalAside(path, &kept) != 0) {
    errno = EEXIST;
    return rc;
  }
  logJournalAside(path, kept);
  return open();
}

// An open of a database file with the wait for another program's write
// open shown (BAZczeka); row 23 cleared after a wait that was shown.
template <class Open>
int openShown(Open open) {
  const BAZczekaj shown;
  return open();
}

}  // namespace

int OTWpoKronice(const char* path, const std::function<int()>& open) { return openPastStaleJournal(path, open); }

int ODLkronike(const char* path) {
  std::string kept;
  const int rc = btStaleJournalAside(path, &kept);
  if (rc == 0) logJournalAside(path, kept);
  return rc;
}

namespace {

int openOrg(const char* path, int slot, char letter, bool closeSlot) {
  char L = asciiUpper(letter);
  bool keep = true;
  switch (L) {
    case 'A': L = 'V'; break;
    case 'B': L = 'W'; break;
    case 'C': L = 'R'; break;
    default: keep = false; break;
  }
  if (!keep) OPIorg = OrgRecord{};
  L = TYPtoup(slot, L);
  int32_t h = 0, bl = 0;
  noteOpenPath(1, path);
  const int before = plat::write_failures();
  int rc = openShown([&] { return openPastStaleJournal(path, [&] { return OPENF(path, L, &h, &bl); }); });
  if (rc == ST_OK) {
    id[slot][2] = h;
    DLrec = bl;
  }
  return opened(slot, rc, 1, closeSlot, L, before);
}

int openBaz(const char* path, int slot, char letter, bool closeSlot) {
  char L = TYPtoup(slot, letter);
  int32_t h = 0, bl = 0;
  noteOpenPath(2, path);
  const int before = plat::write_failures();
  int rc = openShown([&] { return openPastStaleJournal(path, [&] { return OPENF(path, L, &h, &bl); }); });
  if (rc == ST_OK) {
    id[slot][0] = h;
    DLrec = bl;
    if (slot == 0) {
      unpackAutoNumbers(metrda + kHeaderTail, symboL, symboN);
      std::snprintf(g_bazPath0, sizeof g_bazPath0, "%s", path);
    }
  }
  return opened(slot, rc, 2, closeSlot, L, before);
}

int openInd(const char* path, int slot, char letter, bool closeSlot) {
  char L = TYPtoup(slot, letter);
  int32_t h = 0;
  noteOpenPath(3, path);
  const int before = plat::write_failures();
  int rc = openShown([&] { return openPastStaleJournal(path, [&] { return OPENX(path, L, &h); }); });
  if (rc == ST_OK) {
    id[slot][1] = h;
    if (slot == 0) std::snprintf(g_indPath0, sizeof g_indPath0, "%s", path);
  }
  return opened(slot, rc, 3, closeSlot, L, before);
}

int reportOpen(int slot, int code, bool closeSlot) {
  int err = errno;
  if (closeSlot) ZAMbaz(slot);
  errno = err;
  // A run nobody watches (no terminal, a key script) ends at the failure,
  // its message shown without a wait: the script's next keys were meant
  // for the database it could not open.
  BLAotwNie(false, [&] { reportOpenSaid(slot, code, err); });
  errno = err;
  return -1;
}

int reportOpenSaid(int slot, int code, int err) {
  int mode = wskkur;
  CLREKRj(20, 25);
  KURSOR(0);
  GOTOXY2(2300);
  int status = code % 1000;
  const int file = code / 1000;
  if (file >= 1 && file <= 4 && (damageStatus(file, status) || (status == ST_NOTCLOSED && slot != 0))) {
    // A damaged file (or one left open, of another slot than 0) is named,
    // with the program that repairs it.
    EKRpri1(2100, MZ("Zbiór jest uszkodzony, należy naprawić bazę programem GOZ; zbiór:"));
    EKRpri1(2203, g_openPath[file == 4 ? 1 : file]);
    if (status == ST_NOTCLOSED) BLAN(47);
    else BLANa(49, code);
    KURSOR(mode);
    errno = err;
    return -1;
  }
  if (file >= 1 && file <= 4 && status == ST_NOJOURNAL && err == EEXIST) {
    // A journal in the way that could not be set aside: the file and the
    // program that clears it are named.
    EKRpri1(2100, MZ("Obok zbioru leży kronika; należy naprawić bazę programem GOZ; zbiór:"));
    EKRpri1(2203, g_openPath[file == 4 ? 1 : file]);
    BLAN(46);
    KURSOR(mode);
    errno = err;
    return -1;
  }
  // No room on the disk (for the journal, or the mark of the write open):
  // said as such, and counted as a failed write.
  if (plat::disk_full(err) && (status == ST_OSERR || status == ST_NOJOURNAL)) status = -1;
  switch (status) {
    case -1:
      errno = err;
      BLAwewy();
      break;
    case ST_READONLY: BLAN(5); break;
    case ST_NOSLOT: BLAN(10); break;
    case ST_OSERR: {
      // What the system refused, in Polish, and the file it refused: the
      // path as the name built it, so that a wrong one in the list shows.
      const std::string t = MZ("NIE MOŻNA OTWORZYĆ BAZY: ") + BLAsys(err);
      const std::string p = MZ("zbiór: ") + NAZkrot(g_openPath[file >= 1 && file <= 3 ? file : 1], 7);
      EKRpri1(2200, p.c_str());
      EKRpri1(2300, t.c_str());
      GETesc(0);
      break;
    }
    case ST_NOJOURNAL: BLAN(46); break;
    case ST_BUSY: {
      // The file another program writes, named as a refused one is.
      const std::string p = MZ("zbiór: ") + NAZkrot(g_openPath[file >= 1 && file <= 3 ? file : 1], 7);
      EKRpri1(2200, p.c_str());
      BLAD(MZ("NIE MOŻNA OTWORZYĆ BAZY: baza chwilowo zajęta"));
      break;
    }
    case ST_NOTCLOSED:
      if (slot == 0) {
        EKRpri1(2100, MZ("Bazę należy naprawić programem GOZ; baza:"));
        EKRpri1(2203, NAZbaz);
      }
      BLAN(47);
      break;
    default: BLANa(48, code); break;
  }
  KURSOR(mode);
  errno = err;
  return -1;
}

// Puts the auto-number counters back into the header bytes that the last
// close of slot 0's .baz writes.
void keepAutoNumbers() {
  int32_t h = id[0][0];
  int idx = SZUFD(h);
  if (idx >= 0) {
    std::memcpy(metrda + kHeaderTail, metrpo[idx].tail, kTailSize);
    packAutoNumbers(symboL, symboN, metrda + kHeaderTail);
    USTmetrda(h);
  }
}

// Closes slot 0's .baz (the auto-number counters go back into its header
// first): the status of the close.
int closeBaz0() {
  keepAutoNumbers();
  return CLOSEF(id[0][0]);
}

// The path slot 0's .baz or .ind was opened from.
std::string slotPath(bool baz) {
  const char* path = baz ? g_bazPath0 : g_indPath0;
  if (path[0] != 0) return path;
  return std::string(NAZbaz) + (baz ? ".baz" : ".ind");
}

// Whether the file of a handle is open for writing.
bool writeOpen(int32_t h) {
  const int idx = h != 0 ? SZUFD(h) : -1;
  return idx >= 0 && metrpo[idx].access == 2;
}


// Lets go of the write open of table entry i without its closing header
// (a file written without a journal, which nothing can put back: it stays
// marked open, for the repair); what it holds in memory never reaches the
// file, and the file's handle is closed.
void dropWriteOpen(int i) {
  OpenFileEntry& e = metrpo[i];
  const int16_t h = e.handle;
  WZkroEnd(i, false);
  btHeldDrop(i);
  btReservedDrop(i);
  if (e.type == 'B') {
    btDropFile(h);
    for (IndexDescriptor& d : metbpo)
      if (d.handle == h) d = IndexDescriptor{};
  }
  btLetGoWriteLock(h);
  plat::close_settled(h);
  std::memset(&e, 0, sizeof e);
}

// Undoes a write open of slot 0 whose commit (its last close) failed, so
// that a save that did not reach the disk leaves nothing of itself: a file
// written under a journal is let go and put back from it, closed as it was
// at the write open (btUndoOpen; the engine's failed close has done so
// already, and then there is nothing left to do).  A file written without
// a journal cannot be put back: it stays open for writing, and its next
// close tries again.  The caller clears the slot's handle.  errno kept.
void undoWrite(int32_t h) {
  if (h == 0) return;
  const int err = errno;
  btUndoOpen(h);
  errno = err;
}

// After the closes of a slot's files (their handles before them, whether
// each was open for writing, and each close's status): a write open whose
// last close failed did not commit, and is let go rather than left open
// for the repair: put back from its journal when it has one (a file
// written without one stays open for writing, and only the repair puts it
// right).  The failure is said once (BLAwewy, errno of the first); true
// when there was one.
bool undoUnclosed(const int32_t* handles, const bool* writing, const int* status, const int* errs) {
  int err = 0;
  for (int i = 0; i < 3; ++i) {
    if (!writing[i] || status[i] == ST_OK || status[i] == ST_FEWFREE) continue;
    if (err == 0) err = errs[i] != 0 ? errs[i] : EIO;
    undoWrite(handles[i]);
  }
  if (err == 0) return false;
  errno = err;
  BLAwewy();
  errno = err;
  return true;
}

// Opens one of slot 0's files (closed) with a letter, falling back to
// reading.
// errno is that of the failed open.
int openSlotFile(bool baz, char letter) {
  const std::string p = slotPath(baz);
  const bool write = asciiUpper(letter) != 'R';
  // A save under a journal of its own writes under a new journal.
  if (write && g_ownJournal) letter = 'V';
  wskop2 = write ? 'w' : 'r';
  int rc = baz ? openBaz(p.c_str(), 0, letter, false) : openInd(p.c_str(), 0, letter, false);
  if (rc != 0 && write) {
    const int err = errno;
    wskop2 = 'r';
    if (baz) openBaz(p.c_str(), 0, 'r', false);
    else openInd(p.c_str(), 0, 'r', false);
    errno = err;
  }
  return rc;
}

// The commits of slot 0's two files as one made so far (OTWbazCommits).
int32_t g_pairCommits = 0;

// The reopens made now commit no save (NoSaveReopen): a write open that
// fails after them is said as the failed open it is.
bool g_noSaveReopen = false;

// The errno of a write the disk refused that the last close of slot 0's
// files got past (a closing header the engine wrote again, CLOSEF): the
// close stood, its writes are on the disk, and the refusal is a failed
// write of the run (noted) that the caller says.  0 none.  Set by
// closeNoted.
int g_closedPast = 0;

// An engine close (or commit) of slot 0's files, made by close(): its
// status, errno kept; a refused write it got past kept in g_closedPast.
template <class Close>
int closeNoted(Close close) {
  const int before = plat::write_failures();
  const int rc = close();
  const int err = errno;
  g_closedPast = rc == ST_OK && plat::write_failures() != before ? plat::latest_write_failure() : 0;
  errno = err;
  return rc;
}

// The letter a write open of a file was made with (W, V or X), to make it
// again.
char writeLetter(int32_t h) {
  const int mode = metrpo[SZUFD(h)].journalMode;
  return mode == 1 ? 'V' : mode == 2 ? 'X' : 'W';
}

// Slot 0's document and index files open for writing together hold one
// group of changes (documents and their keys): they commit as one, all or
// nothing (btCloseTogether: when the commit fails, or a write of either
// failed before it, the engine puts both back from their journals).  A
// document written commits before the index file, a document deleted
// after it (indexFirst): after a crash keys are never there without their
// document.  The slot's handles are cleared; the status of the commit,
// errno set.
int commitPair(bool indexFirst) {
  keepAutoNumbers();
  const int32_t files[2] = {indexFirst ? id[0][1] : id[0][0], indexFirst ? id[0][0] : id[0][1]};
  const int rc = closeNoted([&] { return btCloseTogether(files, 2); });
  const int err = errno;
  id[0][0] = id[0][1] = 0;
  if (rc == ST_OK) ++g_pairCommits;
  errno = err;
  return rc;
}

// Opens slot 0's files again after the close of their write opens
// (closed: its status, closeErr its errno; before: the handles closed,
// 0 for a file not closed): letters[0] for the .baz, letters[1] for the
// .ind, 0 leaving the file as it is; results: the opens' results.  After
// a commit a write open that cannot be made again is said as such; after
// a failed close what it wrote is put back (a file written without a
// journal stays open for writing, and its next close tries again), the
// failure said here, once, and the opens that fail after it are not said.
// 0, or -2 (errno set) after a failed close.
int openAfterClose(int closed, int closeErr, const int32_t before[2], const char letters[2], int results[2]) {
  const bool committed = closed == ST_OK;
  if (committed) {
    // On the disk past a closing header it refused once: saved, and said
    // with the failure (plainly where the commit held no save).
    if (g_closedPast != 0 && g_noSaveReopen) {
      errno = g_closedPast;
      BLAwewy();
    } else if (g_closedPast != 0) {
      BLAD((MZ("Zapisano; ") + BLAsys(g_closedPast)).c_str());
    }
    g_afterCommit = !g_noSaveReopen;
  } else {
    for (int f = 0; f < 2; ++f) undoWrite(before[f]);
    // A file written without a journal whose close failed is still open
    // for writing: its slot keeps it before the failure is said, so that a
    // run ended at that message (a stop, the keys ended) closes it.
    for (int f = 0; f < 2; ++f)
      if (letters[f] != 0 && writeOpen(before[f])) (f == 0 ? id[0][0] : id[0][1]) = before[f];
    errno = closeErr;
    BLAwewy();
    g_quietOpen = true;
  }
  for (int f = 0; f < 2; ++f) {
    results[f] = 0;
    if (letters[f] == 0) continue;
    // A file written without a journal whose close failed is still open
    // for writing: the slot keeps that open (its next close tries again),
    // never a second one on top of it that no close would end.
    if (!committed && writeOpen(before[f])) {
      (f == 0 ? id[0][0] : id[0][1]) = before[f];
      continue;
    }
    results[f] = openSlotFile(f == 0, letters[f]);
  }
  g_afterCommit = false;
  g_quietOpen = false;
  if (committed) return 0;
  errno = closeErr;
  return -2;
}

// Reopens slot 0's files, both open for writing, with a letter each after
// their commit as one (commitPair): the result of the .baz's reopen, as
// reopen gives it, and in *ind the .ind's.
int reopenPair(char bazLetter, char indLetter, int* ind) {
  const int32_t before[2] = {id[0][0], id[0][1]};
  const int closed = commitPair(false);
  const char letters[2] = {bazLetter, indLetter};
  int results[2];
  const int rc = openAfterClose(closed, errno, before, letters, results);
  *ind = rc != 0 ? rc : results[1];
  return rc != 0 ? rc : results[0];
}

// Reopens one of slot 0's files with a letter, falling back to reading.
// -2 (errno set) when the file was open for writing and its close failed:
// what the write open wrote is not on the disk.  A file written under a
// journal is put back from it (one written without stays open for
// writing, and its next close tries again); the failure is said here
// (BLAwewy), once, and a write open that fails after it is not said again.
// While the other file of the slot is open for writing too, the two close
// as one commit (reopenPair), and the other is opened for writing again
// as it was.  Inside a group of saves a write open stays as it is.
int reopen(bool baz, char letter) {
  // The index closed here and opened again keeps its pages.
  const BtCarryPages carry;
  const int32_t before = baz ? id[0][0] : id[0][1];
  const int32_t other = baz ? id[0][1] : id[0][0];
  const bool writing = writeOpen(before);
  if (g_group && writing) return 0;
  if (writing && writeOpen(other)) {
    const char again = writeLetter(other);
    int ind = 0;
    const int rb = baz ? reopenPair(letter, again, &ind) : reopenPair(again, letter, &ind);
    return baz ? rb : ind;
  }
  int closed = ST_OK;
  g_closedPast = 0;
  if (baz) {
    if (id[0][0] != 0) closed = closeNoted([] { return closeBaz0(); });
    id[0][0] = 0;
  } else if (id[0][1] != 0) {
    closed = closeNoted([] { return CLOSEX(id[0][1]); });
    id[0][1] = 0;
  }
  if (!writing) return openSlotFile(baz, letter);
  const int32_t was[2] = {baz ? before : 0, baz ? 0 : before};
  const char letters[2] = {baz ? letter : '\0', baz ? '\0' : letter};
  int results[2];
  const int rc = openAfterClose(closed, errno, was, letters, results);
  return rc != 0 ? rc : results[baz ? 0 : 1];
}

}  // namespace

// ------------------------------------------------------------ creating

int DEFdlr(int keep) {
  int pos = 0;
  DAJXY1(&pos);
  int row = pos / 100;
  EKRpri1((row + 2) * 100, MZ("Podaj długość rekordu"));
  std::string q = "(";
  if (keep == 1) q += MZ("\"Enter\" - bez zmian, ");
  q += MZ("k - krótki, s - średni, d - długi, b - b.długi):  ");
  int w = EKRpri1((row + 3) * 100 + 4, q.c_str());
  GOTOXY2(0x1000 + (row + 3) * 100 + 4 + w);
  for (;;) {
    int k = getzn(keep == 1 ? "KSDBX\n" : "KSDBX", "", 2);
    if (k == 10) break;
    if (k == 'K') DLrec = 246;
    else if (k == 'S') DLrec = 502;
    else if (k == 'D') DLrec = 758;
    else if (k == 'B') DLrec = 1014;
    else if (k == 'X') {
      int x = EKRpri1((row + 4) * 100 + 4, MZ("podaj długość w bajtach:  "));
      GOTOXY2(0x1000 + (row + 4) * 100 + 4 + x);
      int v = 0;
      scanjwn(&v);
      DLrec = v;
    } else {
      continue;
    }
    break;
  }
  DLrecB = 2048;
  KURSOR(0);
  return 0;
}

int MAKbaz() {
  const char* nb = nameBuffer();
  const char* file = nb + kNameOrg;
  int rc = MAKEF(file, 256);
  if (rc == ST_OK) rc = MAKEF(file = nb + kNameBaz, DLrec);
  if (rc == ST_OK) rc = MAKEX(file = nb + kNameInd, DLrecB);
  if (rc != ST_OK) {
    // The new database not made: a file the system did not create or
    // write is a failed write of the run, said with the system's reason
    // and the file (a read-only disk, a full one); a block length out of
    // range is a refusal only.
    if (rc == ST_OSERR) {
      const int err = errno;
      plat::note_write_failure(err);
      BLAN1(385);
      const std::string head = std::string(BLAtek) + " (" + BLAsys(err) + "): ";
      BLAD((head + NAZkrot(file, static_cast<int>(head.size()), 78)).c_str());
    } else {
      BLAN(385);
    }
    return -1;
  }
  return 0;
}

MadeFiles* MadeFiles::active_ = nullptr;

MadeFiles::MadeFiles(int slot) : slot_(slot) {
  const char* nb = nameBuffer();
  const int at[3] = {kNameBaz, kNameInd, kNameOrg};
  for (int f = 0; f < 3; ++f) {
    std::snprintf(paths_[2 * f], sizeof paths_[0], "%s", nb + at[f]);
    std::snprintf(paths_[2 * f + 1], sizeof paths_[0], "%s", nb + at[f]);
    const size_t n = std::strlen(paths_[2 * f + 1]);
    if (n > 0) paths_[2 * f + 1][n - 1] = '~';
  }
  for (int i = 0; i < kFiles; ++i) existed_[i] = paths_[i][0] == 0 || plat::exists(paths_[i]);
  active_ = this;
  static const bool registered = std::atexit(atExit) == 0;
  (void)registered;
}

MadeFiles::~MadeFiles() {
  removeMade();
  active_ = nullptr;
}

void MadeFiles::atExit() {
  if (active_) active_->removeMade();
}

void MadeFiles::removeMade() {
  if (kept_) return;
  ZAMbaz(slot_);
  for (int i = 0; i < kFiles; ++i)
    if (!existed_[i] && plat::exists(paths_[i])) plat::remove(paths_[i]);
  kept_ = true;
}

// ------------------------------------------------------------- opening

char TYPtoup(int slot, char letter) {
  char L = asciiUpper(letter);
  if (slot == 0 && L == 'W') {
    if (wskop4 == 1) L = 'V';
    else if (wskop4 == 2) L = 'X';
  }
  return L;
}

int OTWbazo(const char* path, int slot, char letter) { return openOrg(path, slot, letter, true); }
int OTWbazb(const char* path, int slot, char letter) { return openBaz(path, slot, letter, true); }
int OTWbazi(const char* path, int slot, char letter) { return openInd(path, slot, letter, true); }

int OTWbaz0(int slot, char orgLetter, char bazLetter, char indLetter) {
  if (slot < 0 || slot >= kSlots) return -1;
  const char* nb = nameBuffer();
  if (orgLetter && OTWbazo(nb + kNameOrg, slot, orgLetter) != 0) return -1;
  if (bazLetter && OTWbazb(nb + kNameBaz, slot, bazLetter) != 0) return -1;
  if (indLetter && OTWbazi(nb + kNameInd, slot, indLetter) != 0) return -1;
  return 0;
}

SaveGroup::SaveGroup(Order order, Whole whole) { OTWbazGroup(order | (whole == kOwnJournal ? kSaveOwnJournal : 0)); }

SaveGroup::~SaveGroup() {
  if (open_) OTWbazGroup(0);
}

int SaveGroup::end() {
  open_ = false;
  return OTWbazGroup(0);
}

namespace {

// Ends a group whose save failed on its way (reported): what it wrote is
// undone, each file written under a journal put back from it; a file
// written without one is closed as it stands.  The files are opened again
// with the letter after.  -3.
int undoGroup(char after, bool own) {
  const int err = g_groupFailed ? g_groupErr : ENOSPC;
  for (const bool baz : {true, false}) {
    const int32_t h = baz ? id[0][0] : id[0][1];
    if (!writeOpen(h)) continue;
    const int idx = SZUFD(h);
    if (metrpo[idx].journalMode == 0) {
      // (A save under a journal of its own that could not be begun left
      // this file open for writing as the access keeps it.)
      if (!own) reopen(baz, after);
      continue;
    }
    undoWrite(h);
    (baz ? id[0][0] : id[0][1]) = 0;
    openSlotFile(baz, after);
  }
  endGroupLog(false);
  if (g_groupFailed) {
    errno = err;
    if (g_groupCode == 0) BLAwewy();
    else reportOpen(0, g_groupCode, false);
  }
  errno = err;
  return -3;
}

// Ends a group whose save did not fail: the files written commit, both as
// one (put back and said when it fails), and are opened again with the
// letter after.  0; a failed reopen's result, or -2 after a failed commit.
int commitGroup(char after) {
  const BtCarryPages carry;
  if (!writeOpen(id[0][0]) || !writeOpen(id[0][1])) {
    // One file or none written: its own close.
    int rb = writeOpen(id[0][0]) ? reopen(true, after) : 0;
    endGroupLog(rb == 0);
    int ri = writeOpen(id[0][1]) ? reopen(false, after) : 0;
    return rb != 0 ? rb : ri;
  }
  // Both written: one commit, all or nothing (put back and said when it
  // fails).
  const int32_t before[2] = {id[0][0], id[0][1]};
  const int rc = commitPair(g_indexFirst);
  const int err = errno;
  endGroupLog(rc == ST_OK);
  const char letters[2] = {after, after};
  int results[2];
  return openAfterClose(rc, err, before, letters, results);
}

// Begins a save of the write access without a journal under a journal of
// its own: slot 0's files, open for writing without one (each write
// reaching the file at once, where a failed one could not be put back),
// are closed and opened for writing under new journals, so that the save
// commits or is put back whole.  When that cannot be done (a close whose
// closing header the disk refused: the file stays open for writing as it
// was, its next close trying again; a write open the disk did not take, no
// room for its journal: the file is open for reading) the failure is kept
// for the group's end, which says it, and the save writes nothing
// (OTWbazRefused).
void journalOwnSave() {
  g_ownJournal = true;
  for (const bool baz : {true, false}) {
    int32_t& h = baz ? id[0][0] : id[0][1];
    if (h != 0 && writeOpen(h) && metrpo[SZUFD(h)].journalMode == 0) {
      const int rc = closeNoted([&] { return baz ? closeBaz0() : CLOSEX(h); });
      if (rc != ST_OK) {
        // Nothing of the save is written yet: it is not begun.
        g_groupFailed = true;
        g_groupCode = 0;
        g_groupErr = errno != 0 ? errno : EIO;
        return;
      }
      if (g_closedPast != 0) {
        // Closed, past a closing header the disk refused once: a failed
        // write of the run before the save wrote anything.  The save is
        // not begun (said at its end), and the file is open for writing
        // again as the access keeps it, without a journal.
        g_groupFailed = true;
        g_groupCode = 0;
        g_groupErr = g_closedPast;
        h = 0;
        g_ownJournal = false;
        openSlotFile(baz, 'w');
        g_ownJournal = true;
        return;
      }
    } else if (h != 0) {
      // Open for reading (a write open not made again after a failure):
      // nothing of it to lose.
      (void)(baz ? closeBaz0() : CLOSEX(h));
    }
    h = 0;
    openSlotFile(baz, 'w');
    if (g_groupFailed) return;
  }
}

}  // namespace

int OTWbazGroup(int on) {
  if (on && g_group && g_runGroup) {
    // A save of its own inside a run (a deletion with its order): what the
    // run's group holds is committed first.
    g_runGroup = false;
    OTWbazGroup(0);
  }
  g_runGroup = false;
  // A stop asked from outside waits for the save to end (its questions
  // answered with Esc meanwhile).
  g_saving = on != 0;
  plat::hold_stop(g_saving);
  if (on) {
    const bool own = (on & kSaveOwnJournal) != 0;
    on &= ~kSaveOwnJournal;
    g_groupFailed = false;
    g_groupErr = 0;
    g_groupWewy = plat::write_failures();
    g_groupOfRun = false;
    // Access w under a journal keeps its files open for writing between
    // saves; each save is a commit of its own there too (closed and opened
    // for writing again), so that a save that cannot reach the disk is
    // undone alone, not with the whole session.
    g_group = wskop1 == 'c' || (wskop1 == 'w' && wskop4 != 0);
    g_indexFirst = on == 2;
    // Without a journal, a save asked to be whole takes one of its own:
    // in the write access its files, open for writing without one, are
    // opened so again; in the search with modification the write opens
    // around its writes are made under new journals.
    if (own && wskop1 == 'w' && wskop4 == 0 && id[0][0] != 0 && id[0][1] != 0) {
      g_group = true;
      journalOwnSave();
    } else if (own && wskop1 == 'c' && wskop4 == 0) {
      g_ownJournal = true;
    }
    return 0;
  }
  if (!g_group) {
    // The save's lines, held while it ran: written now that it is on the
    // disk (no journal to undo it) and a stop is no longer held back.
    endGroupLog(true);
    return 0;
  }
  g_group = false;
  // The files are opened again as the access opens them.
  const bool own = g_ownJournal;
  g_ownJournal = false;
  const char after = wskop1 == 'c' ? 'r' : 'w';
  if (!g_groupOfRun && (g_groupFailed || plat::write_failures() != g_groupWewy)) return undoGroup(after, own);
  return commitGroup(after);
}

static_assert(SaveRun::kLongJournalBlocks == kBulkJournal, "a run's groups end as the import's");

SaveRun::SaveRun(int perGroup, bool writeAccess) : perGroup_(perGroup > 0 ? perGroup : 1), writeAccess_(writeAccess) {}

SaveRun::~SaveRun() { end(); }

void SaveRun::begin() {
  const bool grouped = wskop1 == 'c' || (writeAccess_ && wskop1 == 'w' && wskop4 != 0);
  if (!grouped || (g_group && g_runGroup)) return;
  OTWbazGroup(SaveGroup::kWriting);
  g_runGroup = g_group;
  g_groupOfRun = g_group;
  saved_ = 0;
}

int SaveRun::saved() {
  if (!(g_group && g_runGroup)) return 0;
  if (++saved_ < perGroup_ && btKRON.count <= kLongJournalBlocks) return 0;
  return end();
}

int SaveRun::end() {
  if (!(g_group && g_runGroup)) return 0;
  g_runGroup = false;
  return OTWbazGroup(0);
}

bool SaveRun::holding() const { return g_group && g_runGroup; }

int SaveRun::undo() {
  if (!(g_group && g_runGroup)) return 0;
  g_runGroup = false;
  // Ended as a save of its own: one that failed on its way is undone.
  g_groupOfRun = false;
  return OTWbazGroup(0);
}

bool OTWbazInGroup() { return g_group; }

bool OTWbazRefused() { return g_group && g_ownJournal && g_groupFailed; }

int32_t OTWbazCommits() { return g_pairCommits; }

int OTWbazCommit() {
  if (wskop1 != 'w' || wskop4 == 0) return 0;
  SaveGroup commit;
  return commit.end();
}

int OTWbazUndo() {
  if (wskop1 != 'w' || wskop4 == 0) return 0;
  bool undone = false;
  for (const bool baz : {true, false}) {
    int32_t& h = baz ? id[0][0] : id[0][1];
    const int idx = writeOpen(h) ? SZUFD(h) : -1;
    if (idx < 0 || metrpo[idx].journalMode == 0) continue;
    undoWrite(h);
    h = 0;
    openSlotFile(baz, 'w');
    undone = true;
  }
  // Its change-log lines go with it.
  endGroupLog(false);
  return undone ? -3 : 0;
}

NoSaveReopen::NoSaveReopen() : was_(g_noSaveReopen) { g_noSaveReopen = true; }
NoSaveReopen::~NoSaveReopen() { g_noSaveReopen = was_; }

int OTWbazRb(char letter) { return reopen(true, letter); }
int OTWbazRi(char letter) { return reopen(false, letter); }

int OTWbazRbi(char letter) {
  const BtCarryPages carry;
  if (!g_group && writeOpen(id[0][0]) && writeOpen(id[0][1])) {
    int ri = 0;
    const int rb = reopenPair(letter, letter, &ri);
    return rb != 0 ? rb : ri;
  }
  const int rb = reopen(true, letter);
  if (rb != 0 && (letter == 'w' || letter == 'W')) return rb;
  const int ri = reopen(false, letter);
  return rb != 0 ? rb : ri;
}
int OTWblad(int slot, int code) { return reportOpen(slot, code, true); }

const char* OTWsciezka(int file) { return g_openPath[file >= 1 && file <= 3 ? file : 1]; }

int OTWopisBledny(int n) {
  return BLAotwNie(false, [&] {
    CLREKRi(23);
    EKRpri1(2300, (MZ("zbiór: ") + NAZkrot(OTWsciezka(1), 7)).c_str());
    BLAN(n);
  });
}

// ------------------------------------------------------------- closing

int ZAMbazT(int slot) {
  if (slot < 0 || slot >= kSlots || id[slot][0] == 0) return 0;
  if (slot == 0) return closeBaz0();
  return CLOSEF(id[slot][0]);
}

int ZAMbazO(int slot) {
  if (slot < 0 || slot >= kSlots) return 0;
  const int rc = id[slot][2] != 0 ? CLOSEF(id[slot][2]) : ST_OK;
  id[slot][2] = 0;
  return rc;
}

int ZAMbaz(int slot) {
  if (slot < 0 || slot >= kSlots) return 0;
  // Handles in the order .baz, .ind, .org; the closes leave them as they
  // were until the end.
  const int32_t handles[3] = {id[slot][0], id[slot][1], id[slot][2]};
  bool writing[3];
  for (int i = 0; i < 3; ++i) writing[i] = writeOpen(handles[i]);
  int status[3] = {ST_OK, ST_OK, ST_OK};
  int errs[3] = {0, 0, 0};
  const int before = plat::write_failures();
  status[2] = ZAMbazO(slot);
  errs[2] = errno;
  if (slot == 0 && writing[0] && writing[1]) {
    // The documents and their keys written since the last commit: both
    // files commit, or neither.
    status[0] = status[1] = commitPair(false);
    errs[0] = errs[1] = errno;
  } else {
    status[0] = ZAMbazT(slot);
    errs[0] = errno;
    if (id[slot][1] != 0) status[1] = CLOSEX(id[slot][1]);
    errs[1] = errno;
  }
  // A file written without a journal whose close failed is still open for
  // writing, nothing of it to put back, its close to be made again: this
  // may be the run's last close of it, so that close is made once more now
  // (a disk that failed one write may take it), rather than leave the file
  // marked open for the repair.  The failure is said all the same.
  for (int i = 0; i < 3; ++i) {
    if (!writing[i] || status[i] == ST_OK || status[i] == ST_FEWFREE) continue;
    const int idx = writeOpen(handles[i]) ? SZUFD(handles[i]) : -1;
    if (idx < 0 || metrpo[idx].journalMode != 0) continue;
    if (i == 1) CLOSEX(handles[i]);
    else CLOSEF(handles[i]);
  }
  const bool failed = undoUnclosed(handles, writing, status, errs);
  if (!failed && plat::write_failures() != before) {
    // Closed, past a closing header the disk refused once (written again):
    // what the files hold is on the disk, and the refusal said plainly.
    errno = plat::latest_write_failure();
    BLAwewy();
  }
  id[slot][0] = id[slot][1] = id[slot][2] = 0;
  if (slot == 0) {
    // What the reader left out belongs to the description closed here.
    std::memset(MASodl, 0, sizeof MASodl);
    if (FDjox != -1) CLOSEX(FDjox);
    FDjox = -1;
    g_bazPath0[0] = g_indPath0[0] = 0;
    // A group still open is committed by these closes (ZAMbazF, which
    // undoes it, has dropped its lines first), unless they failed.
    endGroupLog(!failed);
    g_group = false;
    g_ownJournal = false;
  }
  // The database is closed: no handle of it stays kept for a reopen.
  plat::close_kept();
  return failed ? -1 : 0;
}

int ZAMbazX() {
  int rc = 0;
  for (int s = 0; s < kSlots; ++s)
    if (ZAMbaz(s) != 0) rc = -1;
  return rc;
}

int ZAMbazF() {
  // A save under way is undone: its change-log lines go with it.
  endGroupLog(false);
  // Files open for writing are let go without their closing header (what
  // a write open holds in memory never reaches the file): the journaled
  // ones put back from their journals, the others left marked open.
  for (int i = 0; i < kOpenFiles; ++i) {
    OpenFileEntry& e = metrpo[i];
    if (e.handle == 0 || e.access != 2) continue;
    if (e.journalMode != 0) btUndoOpen(e.handle);
    else dropWriteOpen(i);
  }
  for (int s = 0; s < kSlots; ++s)
    for (int f = 0; f < 3; ++f)
      if (id[s][f] != 0 && SZUFD(id[s][f]) < 0) id[s][f] = 0;
  if (FDjox != -1 && SZUFD(FDjox) < 0) FDjox = -1;
  ZAMbazX();
  CLOSEG();
  return 0;
}

int ZAMbazS() {
  // In the middle of a save the files hold a document not yet whole: the
  // write open is undone through the journal.  Anywhere else what was
  // written is whole, and the files are closed as at the end of the program.
  if (g_saving) {
    g_saving = false;
    plat::hold_stop(false);
    return ZAMbazF();
  }
  return ZAMbazX();
}

// ------------------------------------------------------- the loans file

int OTWbazw() {
  const char* baz = nameBuffer() + kNameBaz;
  std::string p = baz;
  size_t dot = p.rfind(".baz");
  if (dot == std::string::npos) dot = p.size();
  p = p.substr(0, dot) + ".jox";
  int32_t h = 0;
  const BAZczekaj shown;
  FDjox = OPENX(p.c_str(), 'r', &h) == ST_OK ? h : -1;
  return 0;
}

int GETjox(int32_t* reference, int which) {
  if (FDjox == -1) return -1;
  int rc;
  if (which == 0) {
    OPIindWL[32] = 1;
    rc = GETKEY(FDjox, "lw", OPIindWL, reference, 'E', nullptr, 100, OPIindWL + 32);
  } else {
    rc = GETKEY(FDjox, "pw", OPIindWL, reference, 'N', nullptr, 100, OPIindWL + 64);
  }
  if (rc == ST_OK) return 0;
  if (rc == ST_OSERR) BLAczyt();
  return -1;
}

int DAJinf(int slot, int32_t* documents, int32_t* indexes) {
  if (slot < 0 || slot >= kSlots) return -1;
  char path[kPathSize];
  char type = 0;
  int32_t bl = 0, recs = 0, fr = 0, ix = 0;
  if (INFORD(id[slot][0], path, &type, &bl, &recs, &fr, &ix) != ST_OK) return -1;
  *documents = recs;
  if (INFORD(id[slot][1], path, &type, &bl, &recs, &fr, &ix) != ST_OK) return -1;
  *indexes = ix;
  return 0;
}

