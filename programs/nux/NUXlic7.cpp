// NUX: the removal of the fields and subfields that no document fills,
// from the counts of a complete statistics pass (see NUX9S.h).
//
// The order of the changes: every document (its element entries
// renumbered), then every mask, the duplicate record, the stored questions
// and the sort key sets, and last the structure, mask 0, the index table and
// the OrgRecord; all of them reach the disk together, as one commit of the
// document and description files.  The database lock is held from before
// the emptiness check to the end, so that no other program adds a document
// with an element being removed, nor reads documents while they change.
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/nux/NUX9S.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

namespace {

constexpr int kMsgWriteFailed = 70;       // "Błąd przy zapisywaniu dokumentu"
constexpr int kMsgNotEmpty = 1190;        // "Skreślane pola / podpola nie są puste"
constexpr int kMsgRemoveDup = 1220;       // "Usuń indeks duplikatów"
constexpr int kMsgCountStopped = 1405;    // counts stopped or stale: no removal
constexpr int kMsgOperationStopped = 540; // "Operację przerwano"

// The whole document or any subfield: never renumbered.
constexpr int32_t kAnyElement = 8192;
// A sort value above this is a descending key stored as 16384 - element.
constexpr int32_t kDescendingBase = 16384;
// PISZbaz leaves the automatic numbering alone with this bit of MENwskI.
constexpr int kNoNumbering = 0x200;

// The renumbering of one removal: per old element number its new number,
// -1 for a removed element.
struct Renumbering {
  std::vector<int32_t> to;
  int removed = 0;

  int32_t operator()(int32_t e) const {
    if (e < 0 || e >= static_cast<int32_t>(to.size())) return e;
    return to[e];
  }
  bool marked(int32_t e) const { return e >= 0 && e < static_cast<int32_t>(to.size()) && to[e] < 0; }
};

// Marks the elements that no document fills.  A field is removed only with
// all its subfields: one that no document fills but whose subfield some
// document does (counts that do not hold together) stays.
Renumbering markNeverFilled() {
  const int n = OPIstr.count;
  std::vector<bool> mark(n);
  for (int e = 0; e < n; ++e) mark[e] = licel[e] == 0;
  for (int f = 0; f < n; ++f) {
    if (OPIstr.el[f].flags & kElemSubfield) continue;
    for (int s = f + 1; s < n && (OPIstr.el[s].flags & kElemSubfield); ++s)
      if (!mark[s]) mark[f] = false;
  }
  Renumbering r;
  r.to.resize(n);
  for (int e = 0; e < n; ++e) {
    r.to[e] = mark[e] ? -1 : e - r.removed;
    if (mark[e]) ++r.removed;
  }
  return r;
}

// The long-run confirmation: yes only for T, A, K typed in this order.
bool confirmed() {
  RAMAx(2307);
  EKRpri1(828, MZ("TO MOŻE BYĆ DŁUGI PROCES,"));
  EKRpri1(926, MZ("KTÓREGO NIE WOLNO PRZERWAĆ"));
  EKRpri1(1029, MZ("Czy się decydujesz?"));
  EKRpri1(1221, MZ("tak - duże TAK      nie - inny klawisz"));
  for (const char want : {'T', 'A', 'K'})
    if (getzn("*", "*", 0) != want) return false;
  return true;
}

// The database lock, taken whatever the list entry says about locks, and
// let go when the scope ends.  The lock file lies in the directory TMP
// beside the database; a site that runs without locks may have none, so it
// is made for the run and removed again.
class HeldLock {
 public:
  HeldLock() {
    const int prefix = SemaNaz();
    dir_.assign(ROBtmp, static_cast<size_t>(prefix > 0 ? prefix - 1 : 0));
    if (!dir_.empty() && !plat::is_directory(dir_)) made_ = plat::mkdir(dir_) == 0;
    const int kept = wskop3;
    wskop3 |= 0x40;
    held_ = Sema(0) == 0;
    wskop3 = kept;
  }
  ~HeldLock() {
    if (held_) Sema(1);
    if (made_) plat::rmdir(dir_);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool held() const { return held_; }

 private:
  std::string dir_;
  bool made_ = false;
  bool held_ = false;
};

// The progress line of a pass over the documents.
void progress(int32_t n, int32_t count) {
  EKRpri1a(2221, "$$$$$$", n);
  EKRpri1a(2230, "$$$$$$", count);
}

// Opens slot 0's description and document files for writing under their
// journals and reads the description.  0 or -1.
int openForRewrite(const char* paths) {
  ZAMbaz(0);
  std::memcpy(BUFOR, paths, kNameListAt);
  if (OTWbaz0(0, 'v', 'v', 0) != 0) return -1;
  return CZYTopi(0, 0);
}

// Every document checked for an element being removed: 0 none has one, 1
// one has (message 1190) or F10 stopped the check.
int emptinessCheck(const Renumbering& r) {
  CLREKR();
  KURSOR(0);
  EKRpri2(614, MZ(" SPRAWDZANIE, CZY SKREŚLANE POLA / PODPOLA SĄ PUSTE "));
  EKRpriS(800, MZ("Ten proces możesz jeszcze przerwać naciskając F10"));
  EKRpri1(2200, MZ("Opracowano dokument:#i(#f)"));
  int32_t count = 1;
  for (int32_t n = 1;; ++n) {
    if (CZYkon() != 0) return 1;
    progress(n, count);
    const int rc = CZYTbaz(0, n);
    if (rc == -1) return 0;
    if (rc != 0) continue;
    ++count;
    for (int i = 0; i < OPIdok1.h.count; ++i) {
      if (r.marked(OPIdok1.e[i].element)) {
        CLREKRi(8);
        BLAN(kMsgNotEmpty);
        return 1;
      }
    }
  }
}

// Rewrites document n with its element entries mapped: 0 written or
// nothing to change, 1 a number past the last record, -1 the write failed.
// changed tells whether the document was written.
int rewriteOne(int32_t n, const std::vector<int32_t>& map, bool* changed) {
  *changed = false;
  const int rc = CZYTbaz(0, n);
  if (rc == -1) return 1;
  if (rc != 0) return 0;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int32_t e = OPIdok1.e[i].element;
    if (e < 0 || e >= static_cast<int32_t>(map.size()) || map[e] < 0 || map[e] == e) continue;
    OPIdok1.e[i].element = map[e];
    *changed = true;
  }
  if (!*changed) return 0;
  return PISZbaz(0, n) == 0 ? 0 : -1;
}

// The rewrite of every document through the renumbering; the first
// document that cannot be written stops it.  0 or -1.
int rewriteDocuments(const Renumbering& r) {
  CLREKR();
  KURSOR(0);
  EKRpri2(618, MZ(" USUWANIE PÓL / PODPÓL W ŚRODKU DOKUMENTU "));
  EKRpriS(800, MZ("Tego procesu nie wolno przerwać"));
  EKRpri1(2200, MZ("Opracowano dokument:#i(#f)"));
  const int keptFlags = MENwskI;
  MENwskI |= kNoNumbering;
  int result = 0;
  int32_t count = 1;
  for (int32_t n = 1;; ++n) {
    progress(n, count);
    bool changed = false;
    const int rc = rewriteOne(n, r.to, &changed);
    if (rc == 1) break;
    if (rc != 0) {
      BLAN(kMsgWriteFailed);
      result = -1;
      break;
    }
    ++count;
  }
  MENwskI = keptFlags;
  return result;
}

// Drops the removed elements from every mask.  0 or -1.
int dropFromMasks(const Renumbering& r) {
  for (int m = 0; m < kMasks; ++m) {
    if (OPIorg.maskRec[m] == 0) continue;
    if (CZYTopin(0, m) != 0) return -1;
    int kept = 0;
    for (int e = 0; e < OPInaz.count; ++e)
      if (!r.marked(e)) OPInaz.el[kept++] = OPInaz.el[e];
    OPInaz.count = static_cast<int16_t>(kept);
    if (ZAPopin(0, 1, m) != 0) return -1;
  }
  return 0;
}

// The duplicate record: entries renumbered, those of removed elements
// dropped; an emptied record is left as it is and *emptied set (message
// 1220 is shown once the removal is on the disk).  0 or -1.
int renumberDup(const Renumbering& r, bool* emptied) {
  if (OPIorg.dupRec == 0 || CZYTdup(0) != 0) return 0;
  DuplicateIndexRecord d = IOPIdup;
  int kept = 0;
  bool changed = false;
  for (int i = 0; i < d.count; ++i) {
    const int32_t to = r(d.items[i].element);
    if (to != d.items[i].element) changed = true;
    if (to < 0) continue;
    d.items[kept] = d.items[i];
    d.items[kept++].element = static_cast<int16_t>(to);
  }
  if (kept == 0) {
    *emptied = true;
    return 0;
  }
  if (!changed) return 0;
  d.count = static_cast<int16_t>(kept);
  IOPIdup = d;
  return ZAPdup(0, 1);
}

// The stored questions: rows on structure elements renumbered, rows on
// removed elements dropped; a question left with no row is emptied.
int renumberQuestions(const Renumbering& r) {
  if (OPIorg.questionRec == 0 || CZYTopip(0) != 0) return 0;
  static StoredQuestion q[kQuestions];
  unpackQuestions(reinterpret_cast<const uint8_t*>(BUFOR), q);
  bool changed = false;
  for (StoredQuestion& s : q) {
    const int rows = s.header & 0x1F;
    int kept = 0;
    for (int i = 0; i < rows; ++i) {
      QuestionRow row = s.rows[i];
      const int32_t e = row.elementLow | row.elementHigh << 8;
      if (row.kind == 1 && e != kAnyElement) {
        const int32_t to = r(e);
        if (to != e) changed = true;
        if (to < 0) continue;
        row.elementLow = static_cast<uint8_t>(to & 0xFF);
        row.elementHigh = static_cast<uint8_t>(to >> 8);
      }
      s.rows[kept++] = row;
    }
    if (kept == rows) continue;
    for (int i = kept; i < rows; ++i) s.rows[i] = QuestionRow{};
    s.header = kept == 0 ? 0 : static_cast<uint8_t>((s.header & 0x60) | kept);
  }
  if (!changed) return 0;
  packQuestions(q, reinterpret_cast<uint8_t*>(BUFOR));
  return ZAPopip(0, 1);
}

// The sort key sets: keys renumbered (a descending key stays descending),
// keys on removed elements dropped and the later keys moved up.  A key whose
// element would become number 0 would read as the end of its set: it is
// dropped as well.
int renumberSortSets(const Renumbering& r) {
  if (OPIorg.sortRec == 0 || CZYTopir(0) != 0) return 0;
  static SortKeySet sets[kSortKeySets];
  unpackSortKeySets(reinterpret_cast<const uint8_t*>(BUFOR), sets);
  bool changed = false;
  for (SortKeySet& s : sets) {
    int kept = 0;
    for (int i = 0; i < 16 && s.values[i] != 0; ++i) {
      const int32_t v = s.values[i];
      if (v == kAnyElement) {
        s.values[kept++] = static_cast<uint16_t>(v);
        continue;
      }
      const bool descending = v > kAnyElement;
      const int32_t e = descending ? kDescendingBase - v : v;
      const int32_t to = r(e);
      if (to != e) changed = true;
      if (to < 0 || (to == 0 && !descending)) continue;
      s.values[kept++] = static_cast<uint16_t>(descending ? kDescendingBase - to : to);
    }
    for (int i = kept; i < 16; ++i) s.values[i] = 0;
  }
  if (!changed) return 0;
  packSortKeySets(sets, reinterpret_cast<uint8_t*>(BUFOR));
  return ZAPopir(0, 1);
}

// The structure without the removed elements.
void compactStructure(const Renumbering& r) {
  int kept = 0;
  for (int e = 0; e < OPIstr.count; ++e)
    if (!r.marked(e)) OPIstr.el[kept++] = OPIstr.el[e];
  OPIstr.count = static_cast<int16_t>(kept);
}

// The description after the documents: masks, the three records holding
// element numbers, the structure; then everything is written.  0 or -1.
int rewriteDescription(const Renumbering& r, bool* dupEmptied) {
  if (dropFromMasks(r) != 0) return -1;
  if (renumberDup(r, dupEmptied) != 0 || renumberQuestions(r) != 0 || renumberSortSets(r) != 0) return -1;
  if (CZYTopin(0, 0) != 0) return -1;
  compactStructure(r);
  if (OPInaz.count != OPIstr.count) return -1;
  return ZAPopiY(1);
}

// Closes the document and description files as one commit.  0, or -1
// (reported) with the files still open for writing.
int commit() {
  const int32_t files[2] = {id[0][0], id[0][2]};
  if (btCloseTogether(files, 2) != ST_OK) {
    BLAwewy();
    return -1;
  }
  id[0][0] = id[0][2] = 0;
  return 0;
}

// The removal itself, under the lock: the emptiness check on the database
// opened for reading (a refused removal leaves even the files' headers as
// they were), then the documents and the description rewritten in one
// write open of each file under its journal, closed as one commit.  Any
// failure, or the program ending before the commit, puts both files back
// through their journals: the documents always match the description on
// the disk.  0 done or refused by the documents, -1 failed.
int removeUnderLock(const Renumbering& r, int32_t counted, const char* paths) {
  std::memcpy(BUFOR, paths, kNameListAt);
  if (NUXotw4(0, 1) != 0) return -1;
  // The structure the counts were made for.
  if (OPIstr.count != counted) {
    BLAN(kMsgCountStopped);
    return 0;
  }
  if (emptinessCheck(r) != 0) return 0;
  bool dupEmptied = false;
  {
    // A save under way: a stop from outside waits for its end, and one that
    // comes anyway undoes it.
    SaveGroup save;
    int rc = openForRewrite(paths);
    if (rc == 0) rc = rewriteDocuments(r);
    if (rc == 0) rc = rewriteDescription(r, &dupEmptied);
    if (rc == 0) rc = commit();
    if (rc != 0) ZAMbazF();
    save.end();
    if (rc != 0) return -1;
  }
  if (dupEmptied) BLAN(kMsgRemoveDup);
  return 0;
}

}  // namespace

int NUXlic7() {
  if (!licCaly) {
    BLAN(kMsgCountStopped);
    return 0;
  }
  CLREKR();
  if (!confirmed()) return 0;
  const Renumbering r = markNeverFilled();
  if (r.removed == 0) {
    BLAD(MZ("Wszystkie poldpola są wypełnione"));
    return 0;
  }
  char paths[kNameListAt];
  std::memcpy(paths, BUFOR, sizeof paths);
  const int32_t counted = OPIstr.count;
  int rc = -1;
  {
    ZAMbaz(0);
    HeldLock lock;
    if (!lock.held()) {
      BLAN(kMsgOperationStopped);
      rc = 0;
    } else {
      rc = removeUnderLock(r, counted, paths);
    }
    ZAMbaz(0);
  }
  // The database open for reading again, with its description as it now
  // stands, for the statistics menu's own close.
  std::memcpy(BUFOR, paths, sizeof paths);
  if (NUXotw4('r', 1) != 0) return -1;
  return rc;
}
