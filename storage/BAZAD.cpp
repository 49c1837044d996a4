// Database access: slots and their files, creating a database, reopening
// around writes, the loans file, lock files, reading the description, and
// the session and change logs.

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

OrgRecord OPIorg;
StructureTable OPIstr;
MaskRecord OPInaz;
MaskRecord OPInaz1;
char MASnaz[kMasks][kMaskNameSize];
int limas = 0;
int nrmas = 0;
uint16_t wsknaz = 0;
int kmin = 512, kmax = 0;
uint8_t MISTA[kMasks];
int32_t MISTA1 = 0;
int32_t MASodl[kMasks];
IndexTable OPIind;
IndexTable OPIind1;
OrderedIndexList OPIindI;
uint8_t OPIindI1[kMaxIndexes];
int llind[8] = {64, 64, 64, 64, 64, 64, 64, 64};
uint8_t PYTmas[kQuestions];
DuplicateIndexRecord IOPIdup;
LoanStandards OPIstd;
int8_t wsklitB[kSlots];
int wsklog = 0;
char ROBlog[44];

namespace {

char* nameBuffer() { return reinterpret_cast<char*>(BUFOR); }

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

// Paths of the lock files held, so that a release removes what was taken.
char g_semPath[256];
char g_nrdPath[256];

// One record read from the description file: room for the largest record
// and one byte more, so that a longer record shows as a wrong length.
// Each read finds the room cleared; only the bytes an earlier read may
// have written are cleared again (the room is large and most records
// small), the rest has been zero since.
uint8_t g_rec[kMaskRoom + 1];
int32_t g_recWritten = 0;

int readOrgRecord(int slot, int32_t rec, int32_t room, int32_t* length) {
  std::memset(g_rec, 0, static_cast<size_t>(std::min(room + 1, g_recWritten)));
  if (g_recWritten <= room + 1) g_recWritten = 0;
  *length = room + 1;
  if (rec <= 0) return ST_BADNUMBER;
  const int rc = GETREC(id[slot][2], rec, g_rec, length);
  // A failed read may have written any of the room.
  g_recWritten = std::max(g_recWritten, rc == ST_OK ? *length : room + 1);
  return rc;
}

// Reports an open failure; closeSlot: close the slot's files first (a
// reopen around a write leaves the other files open).
int reportOpen(int slot, int code, bool closeSlot);

// Writes the session-log line of a journal set aside beside the file at
// path (the log is opened for the line when it is closed).
void logJournalAside(const char* path, const std::string& kept);

// Saves grouped into one commit (access c): the write opens stay open.
bool g_group = false;
// A save is under way (between the start and the end of a SaveGroup).
bool g_saving = false;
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
int g_groupCode = 0;  // the failed open's code (status + 1000 x file)
int g_groupErr = 0;
int g_groupWewy = 0;
// The open group was made by a run (SaveRun::begin).
bool g_groupOfRun = false;
// The change-log lines written while a group is open (its documents
// written, deleted, or left with their keys incomplete): they reach the
// log only once the group's document file has committed, so that a save
// that is undone leaves no line saying it was done.
std::string g_groupLog;

// Writes change-log lines of saves that are on the disk: a log that does
// not take them is said as what it is (the save done), never as a save
// that failed.  0 or -1.
int logSaved(const std::string& lines);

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

int opened(int slot, int rc, int file, bool closeSlot, char letter) {
  if (rc == ST_OK) return 0;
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
  int rc = openShown([&] { return openPastStaleJournal(path, [&] { return OPENF(path, L, &h, &bl); }); });
  if (rc == ST_OK) {
    id[slot][2] = h;
    DLrec = bl;
  }
  return opened(slot, rc, 1, closeSlot, L);
}

int openBaz(const char* path, int slot, char letter, bool closeSlot) {
  char L = TYPtoup(slot, letter);
  int32_t h = 0, bl = 0;
  noteOpenPath(2, path);
  int rc = openShown([&] { return openPastStaleJournal(path, [&] { return OPENF(path, L, &h, &bl); }); });
  if (rc == ST_OK) {
    id[slot][0] = h;
    DLrec = bl;
    if (slot == 0) {
      unpackAutoNumbers(metrda + kHeaderTail, symboL, symboN);
      std::snprintf(g_bazPath0, sizeof g_bazPath0, "%s", path);
    }
  }
  return opened(slot, rc, 2, closeSlot, L);
}

int openInd(const char* path, int slot, char letter, bool closeSlot) {
  char L = TYPtoup(slot, letter);
  int32_t h = 0;
  noteOpenPath(3, path);
  int rc = openShown([&] { return openPastStaleJournal(path, [&] { return OPENX(path, L, &h); }); });
  if (rc == ST_OK) {
    id[slot][1] = h;
    if (slot == 0) std::snprintf(g_indPath0, sizeof g_indPath0, "%s", path);
  }
  return opened(slot, rc, 3, closeSlot, L);
}

int reportOpen(int slot, int code, bool closeSlot) {
  int err = errno;
  if (closeSlot) ZAMbaz(slot);
  errno = err;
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
    case ST_BUSY: BLAD(MZ("NIE MOŻNA OTWORZYĆ BAZY: baza chwilowo zajęta")); break;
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
  const int rc = btCloseTogether(files, 2);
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
    g_afterCommit = true;
  } else {
    for (int f = 0; f < 2; ++f) undoWrite(before[f]);
    errno = closeErr;
    BLAwewy();
    g_quietOpen = true;
  }
  for (int f = 0; f < 2; ++f) results[f] = letters[f] != 0 ? openSlotFile(f == 0, letters[f]) : 0;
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
  if (baz) {
    if (id[0][0] != 0) closed = closeBaz0();
    id[0][0] = 0;
  } else if (id[0][1] != 0) {
    closed = CLOSEX(id[0][1]);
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
  int rc = MAKEF(nb + kNameOrg, 256);
  if (rc == ST_OK) rc = MAKEF(nb + kNameBaz, DLrec);
  if (rc == ST_OK) rc = MAKEX(nb + kNameInd, DLrecB);
  if (rc != ST_OK) {
    // The new database not made: a file the system did not create or
    // write is a failed write of the run; a block length out of range is a
    // refusal only.
    if (rc == ST_OSERR) BLAwewyN(385);
    else BLAN(385);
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

SaveGroup::~SaveGroup() {
  if (open_) OTWbazGroup(0);
}

int SaveGroup::end() {
  open_ = false;
  return OTWbazGroup(0);
}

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
    return 0;
  }
  if (!g_group) {
    // The save's lines, held while it ran: written now that it is on the
    // disk (no journal to undo it) and a stop is no longer held back.
    endGroupLog(true);
    return 0;
  }
  g_group = false;
  const char after = wskop1 == 'c' ? 'r' : 'w';
  if (!g_groupOfRun && (g_groupFailed || plat::write_failures() != g_groupWewy)) {
    // A save that failed on its way (reported): what it wrote is undone,
    // each file written under a journal put back from it; a file written
    // without one is closed as it stands.
    const int err = g_groupFailed ? g_groupErr : ENOSPC;
    for (const bool baz : {true, false}) {
      const int32_t h = baz ? id[0][0] : id[0][1];
      if (!writeOpen(h)) continue;
      const int idx = SZUFD(h);
      if (metrpo[idx].journalMode == 0) {
        reopen(baz, after);
        continue;
      }
      undoWrite(h);
      (baz ? id[0][0] : id[0][1]) = 0;
      openSlotFile(baz, after);
    }
    endGroupLog(false);
    if (g_groupFailed) {
      errno = err;
      reportOpen(0, g_groupCode, false);
    }
    errno = err;
    return -3;
  }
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

int OTWbazRb(char letter) { return reopen(true, letter); }
int OTWbazRi(char letter) { return reopen(false, letter); }

int OTWbazRbi(char letter) {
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
  const bool failed = undoUnclosed(handles, writing, status, errs);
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
  }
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

// ------------------------------------------------------------ lock files
//
// A lock file holds its owner ("host pid") and the owner keeps a lock on the
// whole file while it holds it.  The file appears under its name only with
// the owner line in it and already locked (plat::create_with_content), so a
// taker stopped at any step leaves either no lock file or one that names
// it.  A lock file is stale, and the next taker removes it (only while it
// can lock the file and the path still names that file) and creates its
// own, when its owner ran on this host and no longer runs, or when it names
// no owner at all (left empty by a program that wrote the name before the
// owner) and is older than kOwnerlessStale seconds.  A lock of another host
// is never taken over.

namespace {

// How old a lock file that names no owner must be before it is taken over:
// a program that creates the name before writing the owner fills it in far
// sooner.
constexpr int kOwnerlessStale = 5;

std::string hostName() {
  char h[256] = {};
  if (::gethostname(h, sizeof h - 1) != 0) return "?";
  return h;
}

// The owner a lock file names; false when it names none.
bool lockOwner(const char* content, std::string& host, long& pid) {
  char h[256] = {};
  pid = 0;
  if (std::sscanf(content, "%255s %ld", h, &pid) != 2 || pid <= 0) return false;
  host = h;
  return true;
}

// Is the lock file behind the open handle h stale?  locked: this program
// holds the file's whole-file lock now.
bool staleLock(int h, bool locked) {
  char content[300] = {};
  int32_t n = plat::read(h, content, sizeof content - 1);
  std::string host;
  long pid = 0;
  if (n > 0 && lockOwner(content, host, pid))
    return host == hostName() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  struct stat st;
  return locked && ::fstat(h, &st) == 0 && std::time(nullptr) - st.st_mtime >= kOwnerlessStale;
}

// Removes the lock file at path when it is stale; true when the create may
// be tried again.
bool takeOverStale(const char* path) {
  int h = plat::open(path, O_RDWR);
  if (h < 0) return errno == ENOENT;
  bool locked = plat::lock(h, 0, 0, true, false) == 0;
  if (!locked && (errno == EAGAIN || errno == EACCES)) {
    plat::close_settled(h);  // its owner holds it
    return false;
  }
  bool stale = staleLock(h, locked);
  if (stale) {
    struct stat a, b;
    std::string lp = plat::to_linux(path);
    stale = ::fstat(h, &a) == 0 && ::stat(lp.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
            plat::remove(path) == 0;
  }
  plat::close_settled(h);
  return stale;
}

// Creates the lock file with its owner line: its handle, or -1.
int takeLockFile(const char* path) {
  std::string owner = hostName() + " " + std::to_string(static_cast<long>(::getpid())) + "\n";
  for (int round = 0; round < 3; ++round) {
    int h = plat::create_with_content(path, owner.data(), static_cast<uint32_t>(owner.size()), 0664, true);
    if (h >= 0) return h;
    if (errno != EEXIST) return -1;
    if (!takeOverStale(path)) {
      // Held by its owner: the lock is another program's for the moment,
      // whatever the look at its owner met on the way (EAGAIN of its lock).
      errno = EEXIST;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

bool locksOn() { return (wskop3 & 0x40) != 0; }

}  // namespace

namespace {
// Whether BAZczeka has shown its notice since the last BAZczekaj began.
bool g_waitShown = false;
}  // namespace

bool BAZczeka(int32_t call) {
  if (call == 0) {
    EKRpriM(2300, MZ("baza chwilowo zajęta, #P"));
    plat::flush();
    g_waitShown = true;
  }
  return KONczy() == 0;
}

BAZczekaj::BAZczekaj() : keep_(btReaderWaits) {
  btReaderWaits = BAZczeka;
  g_waitShown = false;
}

BAZczekaj::~BAZczekaj() {
  btReaderWaits = keep_;
  if (g_waitShown) CLREKRi(23);
  g_waitShown = false;
}

namespace {

// About 20 ms of the probe's wait for a lock another program holds (held:
// the waits so far), shown by BAZczeka; the notice stays from one to the
// next (Sema puts the screen back).  False when the wait has lasted too
// long or the operator gave it up.
bool SemaCzeka(int32_t held) {
  bool (*keep)(int32_t) = btReaderWaits;
  btReaderWaits = BAZczeka;
  bool on = true;
  for (int32_t step = held * 20; on && step < held * 20 + 20; ++step) on = btWriterWait(step);
  btReaderWaits = keep;
  return on;
}

}  // namespace

std::string NUXnazwa() {
  std::string p(nameBuffer() + kNameBaz);
  const size_t dot = p.rfind('.');
  const size_t slash = p.find_last_of("\\/:");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
  return p + ".nux";
}

bool NUXtrwa() { return plat::exists(NUXnazwa()); }

int SemaNaz() {
  // The directory ends at the last "\\", "/" or ":": a Linux path keeps its
  // lock beside it, written the same way.
  const int p = static_cast<int>(plat::dir_length(NAZbaz, sizeof NAZbaz));
  std::string s(NAZbaz, static_cast<size_t>(p));
  s += p > 0 && NAZbaz[p - 1] == '/' ? "TMP/" : "TMP\\";
  s.append(NAZbaz + p);
  std::snprintf(ROBtmp, sizeof ROBtmp, "%s", s.c_str());
  return p + 4;
}

int SemaKat() {
  const int prefix = SemaNaz();
  const std::string dir(ROBtmp, static_cast<size_t>(prefix > 0 ? prefix - 1 : 0));
  if (dir.empty() || plat::is_directory(dir)) return 0;
  if (plat::mkdir(dir) == 0) return 1;
  if (!plat::store_failed(errno)) return 0;
  BLAwewy();
  return -1;
}

int SemaNrB() {
  for (int i = 0; i < 5; ++i)
    if (plat::remove(ROBtmp) == 0 || errno == ENOENT) return 0;
  return -1;
}

int SemaO(int quiet) {
  int32_t held = 0;
  for (;;) {
    int err = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
      int h;
      {
        // Asked quietly (whether this workstation may write at all), the
        // lock is a probe: a lock refused there (no rights, a read-only
        // disk) is said as such below, and no write of the run has failed.
        std::optional<plat::WriteTrial> probe;
        if (quiet) probe.emplace();
        h = takeLockFile(ROBtmp);
      }
      if (h >= 0) {
        FDsem = h;
        std::snprintf(g_semPath, sizeof g_semPath, "%s", ROBtmp);
        return 0;
      }
      err = errno;
      // No room on the disk for the lock: no other workstation to wait for,
      // and no rights to check.  Said as the full disk it is, the probe's
      // too, and counted as a failed write (BLAwewy, outside the probe's
      // trial): the run does not end with 0.
      if (plat::disk_full(err)) {
        errno = err;
        BLAwewy();
        return -1;
      }
      // A failing or a read-only disk: no other workstation to wait for
      // either.  The probe says it below as the reason this workstation
      // may not write; for a write under way it is a failed write.
      if (plat::store_failed(err)) {
        if (quiet) break;
        BLAwewy();
        return -1;
      }
      // Asked quietly, a lock another program holds for a moment is waited
      // for (shown while it lasts): the rights are judged only on a lock
      // that cannot be made at all.
      if (quiet && err == EEXIST) {
        if (SemaCzeka(held++)) {
          --attempt;
          continue;
        }
        CLREKRi(23);
        BLAD(MZ("baza chwilowo zajęta"));
        return -1;
      }
      if (KONczy() != 0) return -1;
      if (!quiet) EKRpriM(2300, MZ("baza chwilowo zajęta, #P"));
      plat::sleep_ms(100);
      CLREKRi(23);
    }
    // Not held by another workstation: the lock cannot be made there at
    // all (no TMP folder, no rights), and the path says where.
    if (err != EEXIST) {
      EKRpri1(2100, (MZ("Nie można założyć blokady: ") + BLAsys(err)).c_str());
      EKRpri1(2200, NAZkrot(ROBtmp, 0).c_str());
    }
    if (quiet) {
      BLAN(1265);
      return -1;
    }
    EKRpri2(2300, MZ("Baza niedostępna; czy próbę powtórzyć [T/N]"));
    GOTOXY2(0x1000 + 2345);
    if (CZYtak1() != 0) return -1;
    CLREKRi(23);
  }
}

int SemaProba() {
  if (FDsem != -1) return 0;
  SemaNaz();
  std::strncat(ROBtmp, ".tmp", sizeof ROBtmp - std::strlen(ROBtmp) - 1);
  int h = takeLockFile(ROBtmp);
  if (h < 0) return -1;
  FDsem = h;
  std::snprintf(g_semPath, sizeof g_semPath, "%s", ROBtmp);
  return 0;
}

int Sema(int op) {
  // With locks off nothing is taken; a lock still held is let go all the same.
  if (!locksOn() && ((op & 0xFF) == 0 || FDsem == -1)) return 0;
  EKRscaTi();
  int pos = 0;
  DAJXY1(&pos);
  int mode = wskkur;
  CLREKRj(20, 25);
  GOTOXY2(2200);
  int rc = 0;
  if ((op & 0xFF) != 0) {
    // Only a lock this program holds is removed.
    if (FDsem != -1) {
      plat::close_settled(FDsem);
      FDsem = -1;
      std::snprintf(ROBtmp, sizeof ROBtmp, "%s", g_semPath);
      rc = SemaNrB();
    }
  } else {
    SemaNaz();
    std::strncat(ROBtmp, ".tmp", sizeof ROBtmp - std::strlen(ROBtmp) - 1);
    rc = FDsem != -1 ? 0 : SemaO(op);
  }
  GOTOXY2(pos);
  EKRdisTi();
  KURSOR(mode);
  return rc;
}

int SemaNrProba() {
  if (!locksOn() || FDnrd != -1) return 0;
  SemaNaz();
  char num[24];
  std::snprintf(num, sizeof num, ".%d", nrdok);
  std::strncat(ROBtmp, num, sizeof ROBtmp - std::strlen(ROBtmp) - 1);
  const int h = takeLockFile(ROBtmp);
  if (h < 0) return -1;
  FDnrd = h;
  std::snprintf(g_nrdPath, sizeof g_nrdPath, "%s", ROBtmp);
  return 0;
}

int SemaNr(int op) {
  if (!locksOn() && (op == 0 || FDnrd == -1)) return 0;
  if (op == 0) {
    if (FDnrd != -1) return 0;
    // The document lock carries the database's name, so that two databases
    // in one directory do not share document locks.
    SemaNaz();
    char num[24];
    std::snprintf(num, sizeof num, ".%d", nrdok);
    std::strncat(ROBtmp, num, sizeof ROBtmp - std::strlen(ROBtmp) - 1);
    int h = takeLockFile(ROBtmp);
    if (h < 0) {
      // Held by another workstation, or a disk that did not take the lock
      // (a failed write, BLAwewy).
      if (plat::store_failed(errno)) BLAwewy();
      else BLAN(150);
      return -1;
    }
    FDnrd = h;
    std::snprintf(g_nrdPath, sizeof g_nrdPath, "%s", ROBtmp);
    return 0;
  }
  if (FDnrd != -1) {
    plat::close_settled(FDnrd);
    FDnrd = -1;
    std::snprintf(ROBtmp, sizeof ROBtmp, "%s", g_nrdPath);
    SemaNrB();
  }
  return 0;
}

// ------------------------------------------------- reading the description

namespace {

void recodeNames(int slot, char* name, int32_t n) { KODbaze(slot, name, n); }

// Reads the record of mask m into OPInaz (record number rec): 0, -1 it
// cannot be read, -2 it is not a mask record.
int readMask(int slot, int32_t rec) {
  int32_t len = 0;
  int rc = readOrgRecord(slot, rec, kMaskRoom, &len);
  if (rc != ST_OK) return -1;
  if (!unpackMask(g_rec, len, OPInaz)) return -2;
  recodeNames(slot, OPInaz.name, 40);
  for (int i = 0; i < OPInaz.count; ++i) recodeNames(slot, OPInaz.el[i].name, kElementNameSize);
  return 0;
}

// After a mask is read: its flags, the conditional mask, the order range.
void maskRead(int slot, int m) {
  wsknaz = OPInaz.flags;
  if (slot == 0) {
    WARpp = -1;
    WARqq = -1;
    if (m == WARmm) wsknaz |= kDispConditional;
    if (WARws2) MAS8();
  }
  nrmas = m;
  kmin = 512;
  kmax = 0;
  int n = OPInaz.count < OPIstr.count ? OPInaz.count : OPIstr.count;
  for (int i = 0; i < n; ++i) {
    if (OPIstr.el[i].flags & kElemSubfield) continue;
    int o = OPInaz.el[i].order;
    if (o < kmin) kmin = o;
    if (o > kmax) kmax = o;
  }
}

int readMaskAs(int slot, int m, int32_t rec) {
  for (;;) {
    int rc = readMask(slot, rec);
    if (rc == -2) {
      BLAN(435);
      return -1;
    }
    if (rc == 0) {
      maskRead(slot, m);
      return 0;
    }
    if (m == 0) {
      BLAN(335);
      return -1;
    }
    BLAN(345);
    m = 0;
    rec = OPIorg.maskRec[0];
  }
}

// OPInaz1 becomes a copy of OPInaz as far as its count reaches; elements
// the copy counted before and counts no longer are cleared.  (Elements past
// a mask's count mean nothing; a copy of the whole room would touch
// hundreds of kilobytes on every open.)
void keepFirstMask() {
  const int n = std::clamp<int>(OPInaz.count, 0, kMaxElements);
  const int was = std::clamp<int>(OPInaz1.count, 0, kMaxElements);
  std::memcpy(&OPInaz1, &OPInaz, offsetof(MaskRecord, el) + sizeof(MaskElement) * static_cast<size_t>(n));
  if (was > n) std::memset(&OPInaz1.el[n], 0, sizeof(MaskElement) * static_cast<size_t>(was - n));
}

int countMasks() {
  int n = 0;
  for (int m = 0; m < kMasks; ++m)
    if (OPIorg.maskRec[m] != 0) ++n;
  return n;
}

// Stable exchange sort of the ordered list's run [from, to) by the display
// order of the entries it names.
void sortRun(int from, int to) {
  for (bool moved = true; moved;) {
    moved = false;
    for (int i = from; i + 1 < to; ++i) {
      if (OPIind.e[OPIindI.index[i]].order > OPIind.e[OPIindI.index[i + 1]].order) {
        std::swap(OPIindI.index[i], OPIindI.index[i + 1]);
        std::swap(OPIindI.slot[i], OPIindI.slot[i + 1]);
        std::swap(OPIindI1[i], OPIindI1[i + 1]);
        moved = true;
      }
    }
  }
}

void appendOrdered(int index, int slot) {
  if (OPIindI.count >= kMaxIndexes) return;
  OPIindI.index[OPIindI.count] = static_cast<uint8_t>(index);
  OPIindI.slot[OPIindI.count] = static_cast<uint8_t>(slot);
  OPIindI1[OPIindI.count] = 0;
  ++OPIindI.count;
}

// The preferred indexes of the list entry's group for this slot: the
// listed positions of the slot's run come first, in the listed order.
void applyPositions(int slot, int from, int to) {
  int group = slot == 0 ? 0 : (slot >= 2 ? slot - 1 : -1);
  int run = to - from;
  if (group >= 0 && run > 0) {
    const uint8_t* area = BUFOR + group * 1000 + 280;
    int count = area[0];
    // A list the entry did not write (blanks of a cleared buffer) is none.
    bool valid = count <= 38;
    for (int k = 0; valid && k < count; ++k) valid = area[1 + k] < kMaxIndexes && area[41 + k] <= 5;
    if (!valid) count = 0;
    int pos[38];
    uint8_t cls[38];
    int n = 0;
    for (int k = 0; k < count; ++k) {
      int p = area[1 + k];
      if (p < 1 || p > run) continue;
      bool seen = false;
      for (int q = 0; q < n; ++q) seen = seen || pos[q] == p;
      if (seen) continue;
      pos[n] = p;
      cls[n] = area[41 + k];
      ++n;
    }
    int front = from;
    for (int k = 0; k < n; ++k) {
      int p = pos[k];
      for (int q = k + 1; q < n; ++q)
        if (pos[q] > p) --pos[q];
      int at = front + p - 1;
      uint8_t ix = OPIindI.index[at], sl = OPIindI.slot[at];
      for (int q = at; q > front; --q) {
        OPIindI.index[q] = OPIindI.index[q - 1];
        OPIindI.slot[q] = OPIindI.slot[q - 1];
        OPIindI1[q] = OPIindI1[q - 1];
      }
      OPIindI.index[front] = ix;
      OPIindI.slot[front] = sl;
      OPIindI1[front] = cls[k];
      ++front;
    }
  }
  if (!(MENwskI1 & kMenI1AllIndexes) && (wskop1 == 'r' || slot != 0)) {
    int keep = llind[slot] < run ? (llind[slot] < 0 ? 0 : llind[slot]) : run;
    int cut = run - keep;
    if (cut > 0) {
      for (int i = from + keep; i + cut < OPIindI.count; ++i) {
        OPIindI.index[i] = OPIindI.index[i + cut];
        OPIindI.slot[i] = OPIindI.slot[i + cut];
        OPIindI1[i] = OPIindI1[i + cut];
      }
      OPIindI.count = static_cast<int16_t>(OPIindI.count - cut);
    }
  }
}

}  // namespace

int CZYTopio(int slot) {
  if (slot < 0 || slot >= kSlots) return -1;
  int32_t len = 0;
  int rc = readOrgRecord(slot, kOrgRecordNo, kOrgSize, &len);
  if (rc != ST_OK) return OTWblad(slot, rc + 4000);
  if (len != kOrgSize || !unpackOrgRecord(g_rec, OPIorg)) return BLAN(695);
  limas = 0;
  nrmas = 0;
  wsklitB[slot] = static_cast<int8_t>(OPIorg.codePage);
  orgMaskRecordsAbsolute(OPIorg);
  if (slot == 0) {
    wsklitM = static_cast<int8_t>(OPIorg.codePage);
    MACnrAC = OPIorg.forcedMacro % 50;
    MISTA1 = OPIorg.maskRec[0];
    std::memset(MASodl, 0, sizeof MASodl);
    for (int m = 0; m < kMasks; ++m)
      if (MISTA[m]) {
        MASodl[m] = OPIorg.maskRec[m];
        OPIorg.maskRec[m] = 0;
      }
  }
  limas = countMasks();
  if (limas == 0) return BLAN(650);
  return 0;
}

int CZYTopis(int slot) {
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.structRec, kStructRoom, &len);
  if (rc != ST_OK || !unpackStructure(g_rec, len, OPIstr)) return BLAN(495);
  return 0;
}

int CZYTopit(int slot) {
  if (OPIorg.maskNameRec == 0) return -1;
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.maskNameRec, kMaskNameListSize, &len);
  if (rc != ST_OK || len != kMaskNameListSize) return -1;
  std::memcpy(MASnaz, g_rec, kMaskNameListSize);
  KODbaze(slot, MASnaz, kMaskNameListSize);
  return 0;
}

int CZYTopiz(int slot) {
  if (CZYTopit(slot) != 0) {
    // No list: no names rather than those of another database.
    std::memset(MASnaz, 0, sizeof MASnaz);
    return 0;
  }
  for (int m = 0; m < kMasks; ++m) {
    if (OPIorg.maskRec[m] == 0) continue;
    if (CZYTopin(slot, m) != 0 || OPInaz.count != OPIstr.count) {
      if (slot == 0) MASodl[m] = OPIorg.maskRec[m];
      OPIorg.maskRec[m] = 0;
      continue;
    }
    int n = 40;
    while (n > 0 && (OPInaz.name[n - 1] == ' ' || OPInaz.name[n - 1] == 0)) --n;
    std::memset(MASnaz[m], 0, kMaskNameSize);
    if (n == 0) std::snprintf(MASnaz[m], kMaskNameSize, "%s", "(maska bez nazwy)");
    else std::memcpy(MASnaz[m], OPInaz.name, static_cast<size_t>(n));
  }
  limas = countMasks();
  return 0;
}

int CZYTopin(int slot, int mask) {
  int m = mask == -1 ? OPIorg.defaultMask : mask;
  if (m < 0 || m >= kMasks) m = 0;
  return readMaskAs(slot, m, OPIorg.maskRec[m]);
}

int CZYTopi1(int slot, int mask) {
  if (CZYTopio(slot) != 0) return -1;
  if (CZYTopis(slot) != 0) return -1;
  CZYTopiz(slot);
  if (slot == 0) {
    int32_t rec = OPIorg.maskRec[0] != 0 ? OPIorg.maskRec[0] : MISTA1;
    if (readMaskAs(0, 0, rec) != 0) return -1;
    keepFirstMask();
    USTLDR();
  }
  return CZYTopin(slot, mask);
}

int CZYTopi(int slot, int mask) {
  if (CZYTopi1(slot, mask) != 0) return -1;
  return CZYTopii(slot, &OPIind1);
}

int CZYTopii(int slot, IndexTable* table) {
  if (slot == 0) {
    OPIindI.count = 0;
    OPIind.count = 0;
    std::memset(OPIindI1, 0, sizeof OPIindI1);
  }
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.indexRec, kIndexRoom, &len);
  if (rc != ST_OK || !unpackIndexTable(g_rec, len, *table)) return BLAN(475);
  for (int i = 0; i < table->count; ++i) recodeNames(slot, table->e[i].name, 12);

  int from = OPIindI.count;
  if (slot == 0) {
    std::memcpy(&OPIind, table, sizeof OPIind);
    for (int i = 1; i < table->count; ++i)
      if (table->e[i].keyLen != 0) appendOrdered(i, 0);
    sortRun(from, OPIindI.count);
    if (llind[0] > OPIindI.count) llind[0] = OPIindI.count;
  } else {
    // The slot's entries in display order (the hierarchy entry stays first).
    for (bool moved = true; moved;) {
      moved = false;
      for (int i = 1; i + 1 < table->count; ++i) {
        if (table->e[i].order > table->e[i + 1].order) {
          std::swap(table->e[i], table->e[i + 1]);
          moved = true;
        }
      }
    }
    int appended = 0;
    for (int i = 1; i < table->count; ++i) {
      if (table->e[i].keyLen == 0) continue;
      if (OPIind.count >= kMaxIndexes || OPIindI.count >= kMaxIndexes) break;
      int n = OPIind.count;
      OPIind.e[n] = table->e[i];
      OPIind.count = static_cast<int16_t>(n + 1);
      appendOrdered(n, slot);
      ++appended;
    }
    if (llind[slot] > appended) llind[slot] = appended;
  }
  applyPositions(slot, from, OPIindI.count);
  return 0;
}

int CZYTopir(int slot) {
  if (OPIorg.sortRec == 0) return -1;
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.sortRec, kSortKeysSize, &len);
  if (rc != ST_OK || len != kSortKeysSize) return BLAN(480);
  static SortKeySet sets[kSortKeySets];
  unpackSortKeySets(g_rec, sets);
  for (const SortKeySet& s : sets) {
    for (uint16_t v : s.values) {
      bool right = false;
      int32_t e = sortKeyElement(v, &right);
      if (e < 0) break;
      if (e >= kMaxElements) return BLAN(480);
    }
  }
  for (SortKeySet& s : sets) recodeNames(slot, s.name, 40);
  packSortKeySets(sets, BUFOR);
  return 0;
}

int CZYTopip(int slot) {
  if (OPIorg.questionRec == 0) return -1;
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.questionRec, kQuestionsSize, &len);
  if (rc != ST_OK || len != kQuestionsSize) return BLAN(490);
  static StoredQuestion q[kQuestions];
  unpackQuestions(g_rec, q);
  for (const StoredQuestion& s : q)
    if ((s.header & 0x1F) > 15) return BLAN(490);
  for (int i = 0; i < kQuestions; ++i) {
    recodeNames(slot, q[i].name, 40);
    PYTmas[i] = q[i].header;
  }
  packQuestions(q, BUFOR);
  return 0;
}

int CZYTopim(int slot) {
  std::memset(HLPbuf, 0, sizeof HLPbuf);
  if (OPIorg.macroRec == 0) return -1;
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.macroRec, kMacroDirSize, &len);
  if (rc != ST_OK || len != kMacroDirSize) return BLAN(485);
  static MacroDirectory d;
  unpackMacroDirectory(g_rec, d);
  for (MacroEntry& e : d.e) recodeNames(slot, e.name, 40);
  packMacroDirectory(d, HLPbuf);
  return 0;
}

int CZYTopjM(int slot, int32_t* record, uint8_t* buffer) {
  int32_t len = 0;
  int rc = readOrgRecord(slot, *record, kMacroTextMax, &len);
  if (rc != ST_OK || len > kMacroTextMax) return BLAN(330);
  KODbaze(slot, g_rec, len);
  std::memcpy(buffer, g_rec, static_cast<size_t>(len));
  return 0;
}

int CZYTdup(int slot) {
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.dupRec, kDupSize, &len);
  if (rc != ST_OK || len != kDupSize) return BLAN(885);
  DuplicateIndexRecord d;
  unpackDup(g_rec, d);
  if (d.count < 0 || d.count > kDupItems) return BLAN(885);
  for (int i = 0; i < d.count; ++i)
    if (d.items[i].element < 0 || d.items[i].element >= kMaxElements) return BLAN(885);
  IOPIdup = d;
  return 0;
}

int ZERstdw(int row) {
  if (row < 0 || row >= kLoanCategories) return 0;
  for (int16_t& v : OPIstd.rows[row]) v = 0;
  return 0;
}

int ZERstdn() {
  for (auto& name : OPIstd.statusNames) name[0] = 0;
  return 0;
}

int REOstdw() {
  int16_t old = OPIstd.version;
  OPIstd.version = kLoanStdVersion;
  if (old == 1) {
    int16_t w[11];
    for (int off = 2; off <= 20; off += 2) w[off / 2] = *loanWord(OPIstd, off);
    static const int kMoves[][2] = {{10, 2}, {2, 6}, {4, 8}, {6, 10}, {8, 12},
                                    {12, 14}, {14, 16}, {16, 18}, {18, 20}};
    for (const auto& mv : kMoves) *loanWord(OPIstd, mv[1]) = w[mv[0] / 2];
    *loanWord(OPIstd, 4) = 0;
    for (int r = 1; r < kLoanCategories; ++r) ZERstdw(r);
  }
  if (old <= 2) ZERstdn();
  return 0;
}

int CZYTstdw(int slot) {
  if (OPIorg.loanRec == 0) {
    OPIstd.version = kLoanStdVersion;
    for (int r = 0; r < kLoanCategories; ++r) ZERstdw(r);
    ZERstdn();
    return -1;
  }
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.loanRec, kLoanStdSize, &len);
  if (rc == ST_OK) {
    int16_t version = loanStandardsVersion(g_rec);
    if (version <= 2) {
      unpackLoanStandards(g_rec, OPIstd);
      REOstdw();
      return 0;
    }
    if (version == kLoanStdVersion && len == kLoanStdSize) {
      unpackLoanStandards(g_rec, OPIstd);
      return 0;
    }
    if (version > kLoanStdVersion) {
      // Written by a newer program: kept in the file; this program works
      // with cleared standards.
      BLAN(890);
      OPIstd.version = kLoanStdVersion;
      OPIstd.setting2 = OPIstd.setting4 = 0;
      for (int r = 0; r < kLoanCategories; ++r) ZERstdw(r);
      ZERstdn();
      return -1;
    }
  }
  BLAN(890);
  ZAPstdw(slot, 2);
  return -1;
}

// ------------------------------------------------------------------ logs

namespace {

// While LOGcicho scopes are open: a log's failure is noted, not said.
int g_logsQuiet = 0;

// A log that did not take a write is said once (BLAwewy), not at every
// line after it: each log keeps whether its last write failed.
struct LogState {
  bool failed = false;
  // The errno of the log's first failed write or close in the run.
  int firstErr = 0;
  // Says a failure unless the last one was said; 0, or -1 on a failure.
  // Lines of saves on the disk (afterSave) say that the save was done.
  int report(bool ok, bool afterSave = false) {
    const bool first = !ok && !failed;
    failed = !ok;
    const int err = errno;
    if (!ok && firstErr == 0) firstErr = err != 0 ? err : EIO;
    if (first && g_logsQuiet > 0) {
      plat::note_write_failure(err);
    } else if (first && afterSave) {
      plat::note_write_failure(err);
      BLAD((MZ("Zapisano; dziennika zmian nie zapisano: ") + BLAsys(err)).c_str());
    } else if (first) {
      BLAwewy();
    }
    return ok ? 0 : -1;
  }
};
LogState g_sessionLog;
LogState g_changeLog;

// A piece of a log, whole or not at all (text mode).
bool writeText(int h, const std::string& s) {
  return h < 0 || s.empty() || plat::write_whole_text(h, s.data(), static_cast<uint32_t>(s.size()));
}

std::string dateText() {
  char d[16] = {};
  int n = BDAT(d, 2);
  return std::string(d, static_cast<size_t>(n > 0 && n < 16 ? n : 0));
}

std::string timeText() {
  char t[16] = {};
  BTIM(t);
  return std::string(t, 8);
}

// The 43-byte line image: date, time, number right-aligned in columns
// 21-30 (none when showNumber is false), the rest blank, "\n" at 42.
void lineImage(int32_t number, bool showNumber) {
  std::memset(ROBlog, ' ', 42);
  ROBlog[42] = '\n';
  ROBlog[43] = 0;
  std::string d = dateText();
  std::memcpy(ROBlog, d.data(), d.size() > 10 ? 10 : d.size());
  std::string t = timeText();
  std::memcpy(ROBlog + 12, t.data(), 8);
  if (showNumber) {
    char num[16];
    int n = std::snprintf(num, sizeof num, "%d", number);
    if (n > 10) n = 10;
    std::memcpy(ROBlog + 31 - n, num, static_cast<size_t>(n));
  }
}

}  // namespace

LOGcicho::LOGcicho() { ++g_logsQuiet; }

LOGcicho::~LOGcicho() { --g_logsQuiet; }

namespace {

// Appends text to the change log (opened, written whole, closed): 0, also
// when the log cannot be opened (passed over); -1 after the failure's
// message.
int appendLog(const std::string& text, bool afterSave) {
  const int h = plat::open(std::string(NAZbaz) + ".log", O_WRONLY | O_APPEND | O_CREAT, 0664);
  if (h < 0) return 0;
  const bool written = writeText(h, text);
  const bool closed = plat::close(h) == 0;
  return g_changeLog.report(written && closed, afterSave);
}

int logSaved(const std::string& lines) { return appendLog(lines, true); }

}  // namespace

int LOGdop(const std::string& text) { return appendLog(text, false); }

namespace {

void logJournalAside(const char* path, const std::string& kept) {
  const bool opened = FDwl == -1;
  if (opened) {
    FDwl = plat::open(".\\qel.log", O_WRONLY | O_APPEND | O_CREAT, 0664);
    if (FDwl < 0) {
      FDwl = -1;
      return;
    }
  }
  std::string t = MZ("Kronika obok zamkniętego zbioru ");
  t += path;
  t += MZ(" odłożona jako ");
  t += kept;
  LOGwpi(0, t.c_str(), 0);
  if (opened) ZAMlogF();
}

// The line in ROBlog and the extra text after it, to the change log; held
// while a save is under way (g_groupLog), to be written at its end.  A
// line of a save (saved) that the log does not take says the save done.
void appendChangeLog(const std::string& extra, bool saved) {
  const std::string line = std::string(ROBlog, 43) + extra;
  if (g_group || g_saving) g_groupLog += line;
  else appendLog(line, saved);
}

}  // namespace

int OTWlog() {
  if (FDwl == -1) {
    FDwl = plat::open(".\\qel.log", O_WRONLY | O_APPEND | O_CREAT, 0664);
    if (FDwl < 0) {
      FDwl = -1;
      // A log the disk cannot make (full, failing, read-only) is a failed
      // write of the run; one refused for rights is the message alone.
      if (plat::store_failed(errno)) plat::note_write_failure(errno);
      return BLAN(370);
    }
  }
  g_sessionLog.failed = false;
  std::string t = "Otwarcie logu (baza ";
  t += NAZbaz;
  t += ")";
  LOGwpi(0, t.c_str(), 0);
  return 0;
}

int ZAMlog() {
  if (FDwl == -1) return 0;
  if (BLwe == 2) {
    LOGwpi(0, MZ("Zamknięcie logu"), 0);
    g_sessionLog.report(writeText(FDwl, "\n"));
  }
  return ZAMlogF();
}

int ZAMlogF() {
  if (FDwl == -1) return 0;
  const bool closed = plat::close(FDwl) == 0;
  FDwl = -1;
  // A failure said already (a write of the log) is not said again.
  if (!closed && g_sessionLog.failed) return -1;
  return g_sessionLog.report(closed);
}

int LOGzaw(const char* text) {
  const bool opened = FDwl == -1;
  if (opened && OTWlog() != 0) return -1;
  LOGwpi(0, text, 0);
  if (opened) ZAMlog();
  return 0;
}

int LOGblad() { return g_sessionLog.firstErr; }

int LOGwpi(int mode, const char* text, int ending) {
  if (FDwl == -1) return 0;
  std::string s;
  if (mode == 0) s = dateText() + "  " + timeText() + "  ";
  else if (mode != 1) s = timeText() + "  ";
  s += text ? text : "";
  if (ending == 0) s += "\n";
  else if (ending == 3) s += std::to_string(nrdok) + "\n";
  return g_sessionLog.report(writeText(FDwl, s));
}

int LOGnrd(int flags) {
  if (FDwl == -1) return 0;
  std::string s;
  if (!(flags & 1)) s += "\n";
  if (!(flags & 2)) s += "dokument: ";
  s += std::to_string(nrdok);
  if (!(flags & 4)) s += "\n";
  return g_sessionLog.report(writeText(FDwl, s));
}

int LOGlog(int32_t number, int letter) {
  if (!(MENwskI & kMenIChangeLog) && !wsklog) return 0;
  if (letter == 'M' && number <= 0) {
    letter = 'W';
    number = nrdok;
  }
  lineImage(number, number > 0);
  ROBlog[32] = static_cast<char>(letter);
  if (const char* ln = std::getenv("LN")) {
    for (int i = 0; i < 8 && ln[i]; ++i) ROBlog[34 + i] = ln[i];
  }
  // W, M, U and B follow a document's write that reached the file.
  appendChangeLog("", letter == 'W' || letter == 'M' || letter == 'U' || letter == 'B');
  return 0;
}

void LOGlogLine(const char* text, int32_t number) {
  lineImage(number, true);
  std::string extra;
  std::string t = text ? text : "";
  for (size_t i = 0; i < t.size(); i += 70) extra += t.substr(i, 70) + "\n";
  extra += "\n";
  appendChangeLog(extra, false);
}
