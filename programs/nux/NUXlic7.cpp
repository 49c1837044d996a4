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
//
// The elements to remove are marked in the work table IOPInaz as for a
// deletion in the document-structure menu, so that its steps serve here as
// they are: the confirmation (UD3), the emptiness check (USUczy1) and the
// masks and references (USU1, ZamNr).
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
#include "programs/nux/NUXdop.h"
#include "programs/nux/NUXrun.h"
#include "programs/nux/NUXusu.h"
#include "programs/nux/NUXzam.h"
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
constexpr int kMsgRemoveDup = 1220;       // "Usuń indeks duplikatów"
constexpr int kMsgCountStopped = 1405;    // counts stopped or stale: no removal
constexpr int kMsgOperationStopped = 540; // "Operację przerwano"

// Marks in the work table, as long as the structure, the elements that no
// document fills (flags 1; the others 0) and returns how many.  A field is
// removed only with all its subfields: one that no document fills but
// whose subfield some document does (counts that do not hold together)
// stays.
int markNeverFilled() {
  const int n = OPIstr.count;
  IOPInaz.count = static_cast<int16_t>(n);
  for (int e = 0; e < n; ++e) {
    IOPInaz.el[e] = MaskElement{};
    IOPInaz.el[e].flags = licel[e] == 0 ? 1 : 0;
  }
  for (int f = 0; f < n; ++f) {
    if (OPIstr.el[f].flags & kElemSubfield) continue;
    for (int s = f + 1; s < n && (OPIstr.el[s].flags & kElemSubfield); ++s)
      if (IOPInaz.el[s].flags == 0) IOPInaz.el[f].flags = 0;
  }
  int marked = 0;
  for (int e = 0; e < n; ++e) marked += IOPInaz.el[e].flags;
  return marked;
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
    const int made = SemaKat();
    made_ = made == 1;
    if (made < 0) return;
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

// Opens slot 0's description and document files for writing under their
// journals and reads the description.  0 or -1.
int openForRewrite(const char* paths) {
  ZAMbaz(0);
  std::memcpy(BUFOR, paths, kNameListAt);
  if (OTWbaz0(0, 'v', 'v', 0) != 0) return -1;
  return CZYTopi(0, 0);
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
int rewriteDocuments(const std::vector<int32_t>& map) {
  CLREKR();
  KURSOR(0);
  EKRpri2(618, MZ(" USUWANIE PÓL / PODPÓL W ŚRODKU DOKUMENTU "));
  EKRpriS(800, MZ("Tego procesu nie wolno przerwać"));
  EKRpri1(2200, MZ("Opracowano dokument:#i(#f)"));
  const int keptFlags = MENwskI;
  MENwskI |= kMenINoNumbering;
  int result = 0;
  int32_t count = 1;
  for (int32_t n = 1;; ++n) {
    // Drawn for every 64th document and the last: nobody reads more.
    if (n == 1 || (n & 63) == 0) NUXpostep(n, count);
    bool changed = false;
    const int rc = rewriteOne(n, map, &changed);
    if (rc == 1) {
      NUXpostep(n, count);
      break;
    }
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

// The structure without the removed elements.
void compactStructure(const std::vector<int32_t>& map) {
  int kept = 0;
  for (int e = 0; e < OPIstr.count; ++e)
    if (e >= static_cast<int>(map.size()) || map[e] >= 0) OPIstr.el[kept++] = OPIstr.el[e];
  OPIstr.count = static_cast<int16_t>(kept);
}

// The description after the documents: masks, the three records holding
// element numbers (an emptied duplicate record is left to the caller's
// message once the removal is on the disk), the structure; then
// everything is written.  0 or -1.
int rewriteDescription(const std::vector<int32_t>& map, bool* dupEmptied) {
  if (USU1(dupEmptied) != 0) return -1;
  if (CZYTopin(0, 0) != 0) return -1;
  compactStructure(map);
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
int removeUnderLock(const std::vector<int32_t>& map, int32_t counted, const char* paths) {
  std::memcpy(BUFOR, paths, kNameListAt);
  if (NUXotw4(0, 1) != 0) return -1;
  // The structure the counts were made for.
  if (OPIstr.count != counted) {
    BLAN(kMsgCountStopped);
    return 0;
  }
  if (USUczy1() != 0) return 0;
  bool dupEmptied = false;
  {
    // A save under way: a stop from outside waits for its end, and one that
    // comes anyway undoes it.
    SaveGroup save;
    int rc = openForRewrite(paths);
    if (rc == 0) rc = rewriteDocuments(map);
    if (rc == 0) rc = rewriteDescription(map, &dupEmptied);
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
  if (UD3() != 1) return 0;
  if (markNeverFilled() == 0) {
    BLAD(MZ("Wszystkie poldpola są wypełnione"));
    return 0;
  }
  char paths[kNameListAt];
  std::memcpy(paths, BUFOR, sizeof paths);
  const int32_t counted = OPIstr.count;
  const std::vector<int32_t> map = ZamNrMap(counted, 0);
  int rc = -1;
  {
    ZAMbaz(0);
    HeldLock lock;
    if (!lock.held()) {
      BLAN(kMsgOperationStopped);
      rc = 0;
    } else {
      rc = removeUnderLock(map, counted, paths);
    }
    ZAMbaz(0);
  }
  // The database open for reading again, with its description as it now
  // stands, for the statistics menu's own close.
  std::memcpy(BUFOR, paths, sizeof paths);
  if (NUXotw4('r', 1) != 0) return -1;
  return rc;
}
