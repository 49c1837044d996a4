// The whole-database rewrite of a structure change (see NUXrun.h).
#include "programs/nux/NUXrun.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "programs/nux/NUXdop.h"
#include "programs/nux/NUXzam.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/lebytes.h"

namespace {

constexpr int kMsgWriteFailed = 70;   // "Błąd przy zapisywaniu dokumentu"
constexpr int kMsgNotEmpty = 1190;    // "Skreślane pola / podpola nie są puste"
constexpr int kMsgConversionPending = 1450;  // "Baza w trakcie zmiany kodu; ..."

// A write of the run that failed (the run file, or a stretch's commit):
// message 70, noted as a failed write of the run (BLAwewyN).  -1.
int writeFailed() {
  BLAwewyN(kMsgWriteFailed);
  return -1;
}

// The run file's layout (NUXrun.h).
constexpr char kMagic[4] = {'N', 'U', 'X', 0x1A};
constexpr int kPhaseAt = 5;
constexpr int kStretchAt = 16;
constexpr int kStretchSize = 16;
constexpr int kConvAt = 32;  // a conversion's codes and kinds
constexpr int kNextAt = 64;
constexpr int kTableAt = 80;
constexpr int kEntrySize = 16;

// A stretch of documents is committed once the journal's list passes this
// (the block library's list takes 193 and more).
constexpr int32_t kStretchBlocks = 160;

struct Entry {
  uint8_t mark = 0;
  uint8_t kind = 0;  // 1 subfield
  uint8_t nameLen = 0;
  char name[kElementNameSize] = {};
};

struct Plan {
  RunOperation op = RunOperation::kDeletion;
  uint8_t phase = 1;  // 0 the documents still being checked, 1 the rewrite
  int16_t oldCount = 0, newCount = 0;
  std::vector<Entry> table;
  // The stretch being committed (witness 0: none named).
  int32_t from = 0, to = 0, witness = 0;
  uint32_t hash = 0;
  int32_t next = 1;
  uint8_t conv[8] = {};  // a conversion: source, target, kinds, documents, masks
};

bool inserted(const Plan& p) { return p.op == RunOperation::kInsertion; }

// ------------------------------------------------------------ the run file

void packStretch(const Plan& p, uint8_t* out) {
  le_put32(out, p.from);
  le_put32(out + 4, p.to);
  le_put32(out + 8, p.witness);
  le_put32(out + 12, static_cast<int32_t>(p.hash));
}

std::vector<uint8_t> packPlan(const Plan& p) {
  std::vector<uint8_t> b(static_cast<size_t>(kTableAt + kEntrySize * p.table.size()), 0);
  std::memcpy(b.data(), kMagic, 4);
  b[4] = static_cast<uint8_t>(p.op);
  b[5] = p.phase;
  le_put16(b.data() + 6, p.oldCount);
  le_put16(b.data() + 8, p.newCount);
  le_put16(b.data() + 10, static_cast<int16_t>(p.table.size()));
  packStretch(p, b.data() + kStretchAt);
  std::memcpy(b.data() + kConvAt, p.conv, sizeof p.conv);
  le_put32(b.data() + kNextAt, p.next);
  for (size_t i = 0; i < p.table.size(); ++i) {
    uint8_t* e = b.data() + kTableAt + kEntrySize * i;
    e[0] = p.table[i].mark;
    e[1] = p.table[i].kind;
    e[2] = p.table[i].nameLen;
    std::memcpy(e + 3, p.table[i].name, kElementNameSize);
  }
  return b;
}

// False for a file that is not a whole run file: it was being written when
// the run stopped, before any change.
bool unpackPlan(const std::string& s, Plan& p) {
  const auto* b = reinterpret_cast<const uint8_t*>(s.data());
  if (s.size() < kTableAt || std::memcmp(b, kMagic, 4) != 0) return false;
  if (b[4] != 1 && b[4] != 2 && b[4] != 3) return false;
  p.op = static_cast<RunOperation>(b[4]);
  if (b[5] > 1) return false;
  p.phase = b[5];
  p.oldCount = le_i16(b + 6);
  p.newCount = le_i16(b + 8);
  const int n = le_i16(b + 10);
  if (n < 0 || n > kMaxElements || s.size() != static_cast<size_t>(kTableAt + kEntrySize * n)) return false;
  p.from = le_i32(b + kStretchAt);
  p.to = le_i32(b + kStretchAt + 4);
  p.witness = le_i32(b + kStretchAt + 8);
  p.hash = static_cast<uint32_t>(le_i32(b + kStretchAt + 12));
  p.next = le_i32(b + kNextAt);
  std::memcpy(p.conv, b + kConvAt, sizeof p.conv);
  p.table.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = b + kTableAt + kEntrySize * i;
    Entry& t = p.table[static_cast<size_t>(i)];
    t.mark = e[0];
    t.kind = e[1];
    t.nameLen = e[2] > kElementNameSize ? kElementNameSize : e[2];
    std::memcpy(t.name, e + 3, kElementNameSize);
  }
  return true;
}

// The longest run file: the table holds at most one entry per element.
constexpr size_t kRunFileMax = kTableAt + kEntrySize * static_cast<size_t>(kMaxElements);

// The run file into bytes, read to the length a run file can have, never
// to the end of whatever bears its name: 0; -1 it cannot be read; -2 it
// is longer, or no plain file at all (a device, a pipe: errno says
// plat::not_plain), so no run file of this program.
int readRunFile(std::string& bytes) {
  if (!plat::read_file_upto(NUXnazwa(), kRunFileMax + 1, bytes)) return plat::not_plain(errno) ? -2 : -1;
  if (bytes.size() > kRunFileMax) {
    errno = EFBIG;
    return -2;
  }
  return 0;
}

// Writes bytes at an offset of the run file and syncs them: 0 or -1.
int writeRunFile(const std::string& path, int64_t at, const uint8_t* bytes, size_t n, bool create) {
  const int h = plat::open(path, create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR, 0664);
  if (h < 0) return -1;
  const bool ok = plat::pwrite(h, bytes, static_cast<uint32_t>(n), at) == static_cast<int32_t>(n) && plat::datasync(h) == 0;
  return plat::close(h) == 0 && ok ? 0 : -1;
}

// The run file made anew.  One the disk did not take whole is removed: a
// run file that names nothing would only be taken for a run under way.
int writeWhole(const Plan& p) {
  const std::vector<uint8_t> b = packPlan(p);
  if (writeRunFile(NUXnazwa(), 0, b.data(), b.size(), true) == 0) return 0;
  plat::remove_freeing(NUXnazwa());
  return -1;
}

int writePhase(const Plan& p) {
  const uint8_t b = p.phase;
  return writeRunFile(NUXnazwa(), kPhaseAt, &b, 1, false);
}

// Names the stretch in the run file without syncing it: the handle, open,
// for the commit to sync with its journals (btSyncWithCommit), or -1.
int writeStretchForCommit(const Plan& p) {
  uint8_t b[kStretchSize];
  packStretch(p, b);
  const int h = plat::open(NUXnazwa(), O_RDWR, 0664);
  if (h < 0) return -1;
  if (plat::pwrite(h, b, sizeof b, kStretchAt) != static_cast<int32_t>(sizeof b)) {
    plat::close_settled(h);
    return -1;
  }
  return h;
}

// ------------------------------------------------------------ the lock

using RunLock = NUXlock;

// Numbering placeholders are not filled and the texts are not recoded
// while documents are rewritten: a rewrite changes element numbers only.
class PlainWrites {
 public:
  PlainWrites() : menu_(MENwskI), memoryPage_(wsklitM) {
    MENwskI |= kMenINoNumbering;
    wsklitM = wsklitB[0];
  }
  ~PlainWrites() {
    MENwskI = menu_;
    wsklitM = memoryPage_;
  }
  PlainWrites(const PlainWrites&) = delete;
  PlainWrites& operator=(const PlainWrites&) = delete;

 private:
  int menu_;
  int8_t memoryPage_;
};

// ------------------------------------------------------------ the documents

// The witness's hash: FNV-1a of document n's record as the file holds it.
// 0 when it cannot be read.
uint32_t recordHash(int32_t n) {
  std::vector<uint8_t> b(static_cast<size_t>(DLBUF));
  int32_t len = DLBUF;
  if (GETREC(id[0][0], n, b.data(), &len) != ST_OK) return 0;
  uint32_t h = 2166136261u;
  for (int32_t i = 0; i < len; ++i) h = (h ^ b[static_cast<size_t>(i)]) * 16777619u;
  return h | 1;
}

// Closes slot 0's file f (0 .baz, 2 .org) as the commit of what was
// written: 0, or -1 when the close failed.
int closeFile(int f) {
  int rc = ST_OK;
  if (id[0][f] != 0) rc = f == 1 ? CLOSEX(id[0][f]) : CLOSEF(id[0][f]);
  if (rc != ST_OK) {
    // What the failed close left open goes back to its last commit.
    ZAMbazF();
    return -1;
  }
  id[0][f] = 0;
  ZAMbaz(0);
  return 0;
}

void progressScreen(const Plan& p) {
  CLREKR();
  KURSOR(0);
  if (inserted(p)) EKRpri2(618, MZ(" DOPISANIE PÓL / PODPÓL W ŚRODKU DOKUMENTU "));
  else EKRpri2(618, MZ(" USUWANIE PÓL / PODPÓL W ŚRODKU DOKUMENTU "));
  // Neither can be stopped: F10 does nothing here, and the screen says so.
  EKRpriS(800, MZ("Tego procesu nie wolno przerwać"));
  EKRpri1(2200, "Opracowano dokument:#i(#f)");
  plat::flush();
}


// Renumbers the entries of the document in OPIdok1: 1 changed, 0 not, -1
// an entry of a deleted element.
int renumber(const std::vector<int32_t>& map) {
  bool changed = false;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int32_t e = OPIdok1.e[i].element;
    if (e < 0 || e >= static_cast<int32_t>(map.size())) continue;
    const int32_t n = map[static_cast<size_t>(e)];
    if (n < 0) return -1;
    if (n != e) {
      OPIdok1.e[i].element = n;
      changed = true;
    }
  }
  return changed ? 1 : 0;
}

// Where a run found pending goes on: a stretch named whose witness reads
// back as it was written was committed.  0, or -1 when the documents
// cannot be opened.
int settleStretch(Plan& p) {
  if (p.witness == 0) return 0;
  if (OTWbaz0(0, 0, 'r', 0) != 0) return -1;
  const bool committed = recordHash(p.witness) == p.hash;
  ZAMbaz(0);
  p.next = committed ? p.to : p.from;
  return 0;
}

// Rewrites the documents from p.next to the end, stretch by stretch.  0,
// or -1 at the first document that cannot be written (message shown; the
// stretch up to it committed).  A conversion gives its own change of a
// document (else the renumbering by map) and stop, asked before each
// document: 1 when it stopped the run (p.next the document not done).
int rewriteDocuments(Plan& p, const std::vector<int32_t>& map, int (*change)() = nullptr, bool (*stop)() = nullptr) {
  PlainWrites plain;
  if (!change) progressScreen(p);
  bool stopped = false;
  int32_t count = 1;
  for (;;) {
    if (OTWbaz0(0, 0, 'v', 0) != 0) return -1;
    p.from = p.next;
    p.witness = 0;
    int32_t n = p.next;
    bool end = false;
    int failed = 0;
    for (;; ++n) {
      // The progress is drawn for every 64th document (and the last): a
      // screen update for each costs a fifth of the run, and nobody reads
      // that many.
      if ((n & 63) == 0) NUXpostep(n, count);
      if (stop && stop()) {
        stopped = true;
        break;
      }
      const int rc = CZYTbaz(0, n);
      if (rc == -1) {
        NUXpostep(n, count);
        end = true;
        break;
      }
      if (rc != 0) continue;
      ++count;
      const int changed = change ? change() : renumber(map);
      if (changed < 0) {
        failed = kMsgNotEmpty;
        break;
      }
      if (changed == 0) continue;
      if (PISZbaz(0, n) != 0) {
        failed = kMsgWriteFailed;
        break;
      }
      if (p.witness == 0) {
        p.witness = n;
        p.hash = recordHash(n);
      }
      if (btKRON.count > kStretchBlocks) {
        ++n;
        break;
      }
    }
    if (failed) {
      // The run stops here: the stretch goes back through its journal, so
      // that no document is left half written, and stays to be done.  A
      // document not written was said by the writer (PISZbaz).
      ZAMbazF();
      if (failed != kMsgWriteFailed) BLAN(failed);
      return -1;
    }
    // The stretch is named before its commit, and passed after it: the run
    // file's sync goes with the commit's sync of the journal, before the
    // documents read as closed.
    p.to = n;
    int runFile = -1;
    if (p.witness != 0 && (runFile = writeStretchForCommit(p)) < 0) {
      ZAMbazF();
      return writeFailed();
    }
    btSyncWithCommit(runFile);
    int closed = closeFile(0);
    btSyncWithCommit(-1);
    if (runFile >= 0 && plat::close(runFile) != 0) closed = -1;
    if (closed != 0) return writeFailed();
    // The run file names this stretch until the next one that changes
    // documents: a stretch that changed none needs no record, as doing it
    // again changes nothing.
    p.next = n;
    if (stopped) return 1;
    if (end) return 0;
  }
}

// ------------------------------------------------------------ the description

// Puts the plan's work table into IOPInaz.
void loadTable(const Plan& p) {
  IOPInaz.count = static_cast<int16_t>(p.table.size());
  for (size_t i = 0; i < p.table.size(); ++i) {
    MaskElement& e = IOPInaz.el[i];
    e = MaskElement{};
    e.order = kNewElementOrder;
    e.flags = p.table[i].mark;
    e.nameLen = p.table[i].nameLen;
    std::memcpy(e.name, p.table[i].name, kElementNameSize);
    e.shortName[0] = e.shortName[1] = ' ';
  }
}

// The new structure from the old one read into OPIstr.
void changeStructure(const Plan& p) {
  if (inserted(p)) {
    for (size_t i = 0; i < p.table.size(); ++i) {
      if (p.table[i].mark != 1) continue;
      for (int k = OPIstr.count; k > static_cast<int>(i); --k) OPIstr.el[k] = OPIstr.el[k - 1];
      ++OPIstr.count;
      OPIstr.el[i] = StructureElement{static_cast<uint8_t>(p.table[i].kind ? kElemSubfield : 0), 0, 0, 0, 0, 0};
    }
    return;
  }
  int kept = 0;
  for (int i = 0; i < OPIstr.count; ++i)
    if (i >= static_cast<int>(p.table.size()) || p.table[static_cast<size_t>(i)].mark != 1) OPIstr.el[kept++] = OPIstr.el[i];
  OPIstr.count = static_cast<int16_t>(kept);
}

// The masks, the references and the description rewritten under one
// journal and committed at one close.  0, or -1 (nothing of it written).
int rewriteDescription(const Plan& p) {
  if (NUXotw3(1) != 0) return -1;
  if (OPIstr.count == p.newCount) return closeFile(2);  // committed before
  if (OPIstr.count != p.oldCount) {
    ZAMbazF();
    return -1;
  }
  loadTable(p);
  const int ins = inserted(p) ? 1 : 0;
  if (ZamNrMasks(ins) != 0 || ZamNr(ins) != 0) {
    ZAMbazF();
    return -1;
  }
  changeStructure(p);
  if (CZYTopin(0, 0) != 0 || ZAPopiY(1) != 0) {
    ZAMbazF();
    return -1;
  }
  return closeFile(2);
}

// Whether a block file's header says it was closed (state Z).
bool closedClean(const char* path) {
  const int h = plat::open_plain(path);
  if (h < 0) return false;
  uint8_t state = 0;
  const bool read = plat::pread(h, &state, 1, kStateAt) == 1;
  plat::close_settled(h);
  return read && state == 'Z';
}

// The files of the database that a stop left open put back to their last
// commit.  0 or -1.
int repairOpen() {
  const char* nb = reinterpret_cast<const char*>(BUFOR);
  for (int at : {kNameBaz, kNameOrg}) {
    if (closedClean(nb + at)) continue;
    const int r = btREST(nb + at, 0, nullptr);
    if (r != RS_OK && r != RS_MENDED) return -1;
  }
  return 0;
}

// The run from its plan on (the lock held): the documents, then the
// description, then the run file removed.
int runPlan(Plan& p) {
  if (settleStretch(p) != 0) return -1;
  loadTable(p);
  const std::vector<int32_t> map = ZamNrMap(p.oldCount, inserted(p) ? 1 : 0);
  if (rewriteDocuments(p, map) != 0) return -1;
  if (rewriteDescription(p) != 0) return -1;
  // The new description is on the disk: the run is over.
  plat::remove_freeing(NUXnazwa());
  return 0;
}

}  // namespace

// The database lock file, held for the whole run even when the list entry
// has locks off: the documents must not change under the renumbering (nor
// under an index change of the index screens).
int NUXlock::take() {
  // The lock lives in the directory TMP beside the database.
  if (SemaKat() < 0) return -1;
  const int saved = wskop3;
  wskop3 |= 0x40;
  const int rc = Sema(0);
  wskop3 = saved;
  held_ = rc == 0;
  return rc == 0 ? 0 : -1;
}

NUXlock::~NUXlock() {
  if (held_) Sema(1);
}

void NUXpostep(int32_t number, int32_t count) {
  char text[12];
  std::snprintf(text, sizeof text, "%6d", static_cast<int>(number % 1000000));
  EKRpri1(2221, text);
  std::snprintf(text, sizeof text, "%6d", static_cast<int>(count % 1000000));
  EKRpri1(2230, text);
  // The rewrites read no key while they run: the terminal is brought up to
  // date here, or it would show the previous screen until the end.
  plat::flush();
}

int NUXrun(RunOperation op, int oldCount, int (*check)()) {
  // A conversion stopped midway keeps the run file: it is finished first.
  if (NUXtrwa()) {
    ZAMbaz(0);
    return BLAN(kMsgConversionPending);
  }
  Plan p;
  p.op = op;
  p.phase = check ? 0 : 1;
  p.oldCount = static_cast<int16_t>(oldCount);
  p.table.resize(static_cast<size_t>(IOPInaz.count));
  int marks = 0;
  for (int i = 0; i < IOPInaz.count; ++i) {
    Entry& t = p.table[static_cast<size_t>(i)];
    const MaskElement& e = IOPInaz.el[i];
    t.mark = e.flags == 1 ? 1 : 0;
    t.kind = i < OPIstr.count && (OPIstr.el[i].flags & kElemSubfield) ? 1 : 0;
    t.nameLen = e.nameLen;
    std::memcpy(t.name, e.name, kElementNameSize);
    marks += t.mark;
  }
  p.newCount = static_cast<int16_t>(op == RunOperation::kInsertion ? oldCount + marks : oldCount - marks);
  ZAMbaz(0);
  RunLock lock;
  if (lock.take() != 0) return -1;
  // The plan is on the disk before the first change, and before the
  // documents are checked: from then on QEL keeps away from them.
  if (writeWhole(p) != 0) {
    plat::remove_freeing(NUXnazwa());
    return writeFailed();
  }
  if (check) {
    const int checked = OTWbaz0(0, 0, 'r', 0) != 0 ? -1 : check();
    ZAMbaz(0);
    if (checked != 0) {
      plat::remove_freeing(NUXnazwa());
      return -2;
    }
    p.phase = 1;
    if (writePhase(p) != 0) {
      plat::remove_freeing(NUXnazwa());
      return writeFailed();
    }
  }
  return runPlan(p);
}

int NUXrunFinish() {
  if (!NUXtrwa()) return 0;
  std::string bytes;
  Plan p;
  const int read = readRunFile(bytes);
  // Not a run file this program wrote (1490 longer, 1491 no plain file):
  // the database is refused, and the file is left to whoever made it.
  if (read == -2) return BLAwejN(0, NUXnazwa());
  if (read != 0 || !unpackPlan(bytes, p)) {
    // Not whole: it was being written before the first change.
    plat::remove_freeing(NUXnazwa());
    return 0;
  }
  if (p.phase == 0) {
    // Stopped while the documents were checked: nothing was changed, and
    // the change is given up.
    plat::remove_freeing(NUXnazwa());
    return 0;
  }
  RunLock lock;
  if (lock.take() != 0) return -1;
  // Files a stop left open go back to their last commit.
  if (p.op == RunOperation::kConversion) return repairOpen();
  if (repairOpen() != 0) return -1;
  // The code pages of the database, for reading its documents.
  if (NUXotw1(1) != 0) return -1;
  ZAMbaz(0);
  return runPlan(p);
}

// ------------------------------------------------------------ a conversion

namespace {

// The pending run file read: 1 read, 0 none, -1 not whole.
int readPlan(Plan& p) {
  if (!NUXtrwa()) return 0;
  std::string bytes;
  if (readRunFile(bytes) != 0 || !unpackPlan(bytes, p)) return -1;
  return 1;
}

// The point a conversion goes on from, with its codes and kinds, in one
// synced write: no stretch named, p.next the first document not converted.
int writePoint(Plan& p) {
  p.from = p.to = p.next;
  p.witness = 0;
  p.hash = 0;
  uint8_t b[kNextAt + 4 - kStretchAt] = {};
  packStretch(p, b);
  std::memcpy(b + (kConvAt - kStretchAt), p.conv, sizeof p.conv);
  le_put32(b + (kNextAt - kStretchAt), p.next);
  return writeRunFile(NUXnazwa(), kStretchAt, b, sizeof b, false);
}

// ---- the keys of the documents a stopped conversion converted
//
// While a conversion is pending the description records the source code
// page, so that a repair run meanwhile (GOZ compares every index with the
// documents) derives the keys of the documents already converted from
// their bytes read as the source code page, and puts those keys in the
// index.  A resumed conversion therefore makes the keys of the converted
// documents again: for each, the keys its bytes give read as the source
// code page are deleted and the keys they give as the target code page
// added.  Whichever of the two the index held (the repair's, or the right
// ones when no repair ran), it ends with the right ones, and doing it
// again changes nothing: a stop in the middle of it is resumed by doing it
// all again.  The index file is written under its journal, stretch by
// stretch as the documents are.

// The key in KLUCZ added to or deleted from index `index` for nrdok (a
// sink of KLkeys): 0, or -2 when the index could not be written.
int rekeySink(int index, void* add) {
  const int32_t h = id[0][1];
  const char* symbol = OPIind.e[index].symbol;
  static const uint8_t noData[4] = {};
  const int rc = *static_cast<int*>(add) != 0 ? ADDKEY(h, symbol, KLUCZ, nrdok, noData) : DELKEY(h, symbol, KLUCZ, nrdok);
  // A key already there, or not there to delete, is as wanted; one an
  // index without duplicates holds for another document stays its.
  if (rc == ST_OK || rc == ST_PAIREXISTS || rc == ST_NOKEY || rc == ST_KEYEXISTS) return 0;
  return -2;
}

// Every key of the document in the record buffer, its texts read as code
// page `page`, added (add 1) or deleted: 0, or -2 a key write failed.
int rekeyDocument(int page, int add) {
  const int8_t memoryPage = wsklitM;
  wsklitM = static_cast<int8_t>(page);
  int result = 0;
  for (int i = 0; i < OPIdok1.h.count && result == 0; ++i) {
    const int32_t el = OPIdok1.e[i].element;
    if (el < 0 || el >= OPIstr.count || el >= kMaxElements) continue;
    const int d = OPIstr.el[el].index;
    if (d <= 0 || d >= kMaxIndexes || OPIind.e[d].keyLen == 0) continue;
    if (OPIind.e[d].flags & kIdxComposite) {
      result = KLfieldKeys(i, rekeySink, &add);
      continue;
    }
    int len = 0;
    const uint8_t* text = KRYtext(i, &len);
    if (text != nullptr) result = KLkeys(d, text, rekeySink, &add);
  }
  wsklitM = memoryPage;
  return result;
}

// The keys of documents 1 to p.next - 1 made again for the target code
// page (the database's files closed before and after).  0, or -1 (said;
// the index stretch under way put back by its journal).
int rekeyConverted(const Plan& p) {
  if (p.next <= 1) return 0;
  PlainWrites plain;
  const int source = p.conv[0], target = p.conv[1];
  int32_t n = 1;
  while (n < p.next) {
    if (OTWbaz0(0, 0, 'r', 'v') != 0) return -1;
    for (; n < p.next; ++n) {
      const int rc = CZYTbaz(0, n);
      if (rc == -1) {
        n = p.next;
        break;
      }
      if (rc != 0) continue;
      nrdok = n;
      if (rekeyDocument(source, 0) != 0 || rekeyDocument(target, 1) != 0) {
        ZAMbazF();
        return writeFailed();
      }
      if (btKRON.count > kStretchBlocks) {
        ++n;
        break;
      }
    }
    if (closeFile(1) != 0) return writeFailed();
  }
  return 0;
}

void toPlan(const NUXconv& c, Plan& p) {
  p.conv[0] = static_cast<uint8_t>(c.source);
  p.conv[1] = static_cast<uint8_t>(c.target);
  p.conv[2] = static_cast<uint8_t>(c.kinds);
  p.conv[3] = static_cast<uint8_t>(c.documents);
  le_put32(p.conv + 4, static_cast<int32_t>(c.masks));
}

}  // namespace

int NUXconvRead(NUXconv& c) {
  Plan p;
  const int rc = readPlan(p);
  if (rc == 0) return 0;
  if (rc < 0 || p.op != RunOperation::kConversion) return -1;
  c.source = p.conv[0];
  c.target = p.conv[1];
  c.kinds = p.conv[2];
  c.documents = p.conv[3];
  c.masks = static_cast<uint32_t>(le_i32(p.conv + 4));
  c.next = p.next;
  return 1;
}

int NUXconvWrite(const NUXconv& c) {
  Plan p;
  if (readPlan(p) == 1 && p.op == RunOperation::kConversion) {
    toPlan(c, p);
    return writeRunFile(NUXnazwa(), kConvAt, p.conv, sizeof p.conv, false);
  }
  p.op = RunOperation::kConversion;
  p.phase = 1;
  p.next = c.next;
  toPlan(c, p);
  return writeWhole(p);
}

void NUXconvDone() { plat::remove_freeing(NUXnazwa()); }

namespace {

// A stop asked from outside (SIGTERM, SIGHUP, the keys ended at a message)
// is taken at a key read or poll of the conversion, with a stretch of
// documents (or of index keys) written and not committed: closing the
// files as clean then would commit documents the run file does not name,
// and the resume would convert them again.  The stretch is put back
// through its journal instead, as after a kill, and the resume does it
// again from the point the run file names.
void undoStretch() { ZAMbazF(); }

class StopUndoes {
 public:
  StopUndoes() { STOPnote(undoStretch); }
  ~StopUndoes() { STOPnote(nullptr); }
  StopUndoes(const StopUndoes&) = delete;
  StopUndoes& operator=(const StopUndoes&) = delete;
};

}  // namespace

int NUXrunConvert(NUXconv& c, int (*change)(), bool (*stop)()) {
  StopUndoes undo;
  ZAMbaz(0);
  RunLock lock;
  if (lock.take() != 0) return -1;
  Plan p;
  const bool kept = readPlan(p) == 1 && p.op == RunOperation::kConversion;
  if (!kept) {
    p = Plan{};
    p.op = RunOperation::kConversion;
  }
  // The documents from the point the run file keeps (a stretch named and
  // committed counts as done), else from the first one asked.
  const bool resumed = kept && p.conv[3] != 0;
  c.documents = 1;
  toPlan(c, p);
  if (resumed) {
    if (settleStretch(p) != 0) return -1;
    if (rekeyConverted(p) != 0) return -1;
  } else {
    p.next = c.next;
    if (kept ? writePoint(p) != 0 : writeWhole(p) != 0) return writeFailed();
  }
  const std::vector<int32_t> none;
  const int rc = rewriteDocuments(p, none, change, stop);
  c.next = p.next;
  if (rc == 1 && writePoint(p) != 0) return writeFailed();
  return rc;
}
