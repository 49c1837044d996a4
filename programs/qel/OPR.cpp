// QEL's document operations and searches (see OPR.h).
#include "programs/qel/OPR.h"

#include <cstdio>
#include <cstring>

#include "batch/GRUMOD4.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/COMPR2.h"
#include "document/DISPLAY.h"
#include "document/MAS.h"
#include "document/MODBUF.h"
#include "document/PODGLAD.h"
#include "platform/dosfile.h"
#include "programs/qel/QEL.h"
#include "programs/qelshell/SHELL.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/SZU.h"
#include "retrieval/SZUSUM.h"
#include "retrieval/USTKRY.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WYPDOK.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"

namespace {

// The lock files an operation holds, released when it ends however it
// ends: the database's first, then the document's.
struct Locks {
  bool document = false, database = false;
  ~Locks() {
    if (database) Sema(1);
    if (document) SemaNr(1);
  }
};

// The display state that the editor of a modification changes.
struct DisplayState {
  int width = EKRdlw;
  int16_t ind[7];
  uint16_t naz = wsknaz;
  int mask = nrmas;
  uint8_t lit = pollit;
  int war = WARpp;
  DisplayState() { std::memcpy(ind, EKRind, sizeof ind); }
  void restore() const {
    if (nrmas == mask) wsknaz = naz;
    pollit = lit;
    EKRdlw = width;
    std::memcpy(EKRind, ind, sizeof ind);
    WARpp = war;
  }
};

// The first field a new document offers: a field of the mask that is not
// hidden, the first in mask order (wprnast 0) or by element number (1).
int firstField() {
  int best = -1;
  for (int e = 0; e < OPIstr.count && e < OPInaz.count; ++e) {
    if ((OPIstr.el[e].flags & kElemSubfield) || (OPInaz.el[e].flags & kMaskHidden)) continue;
    if (best < 0 || (wprnast == 0 && OPInaz.el[e].order < OPInaz.el[best].order)) best = e;
  }
  return best;
}

// Ctrl+F10 while entering: the previous document's fields join the one
// being edited, every index due for new keys.
void takePrevious(int32_t previous) {
  if (previous <= 0) return;
  const int32_t current = nrdok;
  nrdok = previous;
  const int rc = CZYTbaz0();
  nrdok = current;
  if (rc != 0) return;
  BUFDPR0(0);
  MODwsk1 = 1;
  MODindX(-1);
  BUFpe = 0;
  DISPBpe();
}

// The stored version of a modified document is back in the record buffer
// with the keys it had: after a save that wrote nothing, the keys the save
// removed are added again.
void keepStoredVersion(bool keysRemoved) {
  if (CZYTbaz0() == 0 && keysRemoved) KLbaz(1, -2, -1);
}

// Saves the edited form over the stored document (the database lock held
// by the guard, the stored version just read into the record buffer).  A
// save that does not reach the disk (a full disk) is reported and leaves
// the stored document as it was, which the record buffer then holds again.
void saveModification(JOXzapis& guard) {
  WykMakAC();
  // The stored version is in the record buffer: its copies the loans file
  // holds.
  guard.look();
  const bool rekey = MODwsk2 != 0;
  // The old keys, the document and its new keys reach the disk as one
  // commit (the document first), put back whole when any write of it
  // fails, whatever the access (without a journal of the access the save
  // takes one of its own).  So a crash or a failed write leaves the
  // document old with its keys, or new with its keys.  A save given up on
  // its way puts the old keys back into the same commit.
  const int failures = plat::write_failures();
  SaveGroup save(SaveGroup::kWriting, SaveGroup::kOwnJournal);
  if (rekey && KLbaz(0, -2, -1) != 0) return;
  USTdat(1);
  if (MENwskI1 & kMenI1ListModified) DOPlis(1);
  if (BUFCPR() != 0) {
    BLAN(140);
    keepStoredVersion(rekey);
    return;
  }
  // A copy the loans file holds (lent or reserved) keeps its identifier:
  // changed or removed, its loan would name a copy that no longer exists
  // and the copy would seem free.  Refused as the deletion of a lent copy
  // is, the stored document kept.
  if (const int refused = guard.refusal()) {
    BLAN(refused);  // 715 "Książka wypożyczona", or 716
    keepStoredVersion(rekey);
    return;
  }
  BLwe = 1;
  LISprzW3(0, 1);
  const bool written = PISZbaz(16, nrdok) == 0;
  if (written && rekey) KLbaz(1, -2, -1);
  if (!written && plat::write_failures() == failures) {
    // Refused without a failed write: the old keys go back in the commit.
    keepStoredVersion(rekey);
    save.end();
    return;
  }
  // Not on the disk: undone whole, the old keys with it; the stored
  // version back in the record buffer.
  if (save.end() != 0 || !written) keepStoredVersion(false);
}

}  // namespace

// ------------------------------------------------------------- entering

int WPR1() {
  CLRbuf();
  BUFmy = 0;
  OPIdok.h = DocumentHeader{};
  BUFxy = 0;
  const int f = firstField();
  if (f < 0) {
    BLAN(630);
    return -1;
  }
  DOpole(f, 0, 0);
  return 0;
}

int WPR3() {
  Locks locks;
  if (Sema(0) != 0) return -1;
  locks.database = true;
  // The new document and its keys reach the disk as one commit (the
  // document first); the database lock is released after it.
  SaveGroup save(SaveGroup::kWriting, SaveGroup::kOwnJournal);
  const int rc = PISZbaz(16, wprmod1);
  if (rc == 0) {
    KLbaz(1, -1, -1);
    if (OPIdok1.h.superior > 0) KLUhie(0, nrdok, OPIdok1.h.superior, 1);
  }
  // A save that failed on its way, or did not reach the disk, is undone
  // whole (the new document and its keys); the editor again, with the text.
  const int saved = save.end();
  if (rc == -1) return -3;
  if (rc != 0 || saved != 0) return -1;
  if ((MENwskI & kMenIBarcodes) && KODkreQ) OPRBi1p1(-2);
  return 0;
}

int WPR2(int32_t link, int32_t previous) {
  for (int again = 0;; again = 1) {
    OPIdok.h.superior = 0;
    const int r = MODBUF(again);
    if (r == kEditEnd) return -2;
    if (r == kEditModifyPrevious) return -4;
    if (r == kEditCopyPrevious) {
      takePrevious(previous);
      continue;
    }
    if (r != kEditSave) return -1;
    WykMakAC();
    if (link) OPIdok.h.superior = link;
    OPIdok.h.subordinates = 0;
    USTdat(0);
    if (BUFCPR() != 0) {
      BLAN(140);
      return -1;
    }
    BLwe = 1;
    LISprzW3(0, 1);
    const int w = WPR3();
    if (w != -1) return w;
  }
}

int WPR(int32_t link) {
  const uint16_t naz = wsknaz;
  std::memset(EKRind, 0, sizeof EKRind);
  nrdok = 0;
  NRbazy = 0;
  wsknaz = 0;
  EKRdlw = 80;
  if (wprmod1 != 0) wprmod1 = -1;
  int saved = 0;
  for (;;) {
    wprmod = 0;
    MENU2a();
    if (WPR1() != 0) break;
    if (nrdok) {
      EKRpri1a(2400, "poprzednio wprowadzony dokument: $$$$$$", nrdok);
      if (MENwskI & kMenIListEntered) DOPlis(1);
    }
    const int32_t previous = nrdok;
    nrdok = 0;
    BUFpe = 0;
    DISPBpe();
    DISPmasn();
    const int r = WPR2(link, previous);
    if (r == -2) break;
    if (r == -3) {
      saved = -1;
      break;
    }
    if (r == -4) {
      nrdok = previous;
      if (previous > 0 && CZYTbaz0() == 0) MOD();
      nrdok = previous;
    }
    if (r == 0) ++saved;
  }
  wsknaz = naz;
  return saved;
}

// ------------------------------------------------------------ modifying

int MOD() {
  if (OPIdok1.h.count == 0) {
    BLAN(585);
    return -1;
  }
  Locks locks;
  if (SemaNr(0) != 0) return -1;
  locks.document = true;
  const DisplayState shown;
  EKRdlw = 80;
  std::memset(EKRind, 0, sizeof EKRind);
  wprmod = 1;
  MENU2a();
  OPIpod[0] = 0;
  pollit = 0;
  wsknaz = 0;
  WARpp = -1;
  BUFDPR(1);
  DISPdok(0);
  DISPB0();
  // The database's lock, from the new read of the stored version through
  // the look at the loans file to the save's commit.
  JOXzapis guard;
  int r = MODBUF(0);
  while (r == kEditSave && guard.lock() != 0) r = MODBUF(1);
  // The stored version again, now that no one else can write it.
  if (CZYTbaz0() != 0) {
    shown.restore();
    return -1;
  }
  if (r == kEditSave) saveModification(guard);
  shown.restore();
  BUFDPR(0);
  return 0;
}

// ------------------------------------------------------------- deleting

int CZYjox() {
  if (nrjox < 0 || NRbazy != 0) return 0;
  if (CZYTbaz0() != 0) return 0;
  // A copy lent or reserved keeps its document (and a reader's identifier
  // whose loans cannot be looked at keeps it).
  return JOXtrzymane().empty() ? 0 : -1;
}

int SKR() {
  Locks locks;
  if (SemaNr(0) != 0) return -1;
  locks.document = true;
  // The look at the loans file and the deletion are one step under the
  // database's lock: a desk's lend of the copy comes before the look, which
  // then finds it lent, or after the deletion, and finds no copy.
  JOXzapis guard;
  if (guard.lock() != 0) return -1;
  if (CZYTbaz0() != 0) return -1;
  guard.look();
  if (const int refused = guard.refusal(true)) {
    BLAN(refused);  // 715 "Książka wypożyczona", or 716
    return -1;
  }
  if (OPIdok1.h.subordinates > 0) {
    BLAN(165);
    return -1;
  }
  const uint16_t naz = wsknaz;
  wsknaz = 0;
  const int32_t self = nrdok;
  const int32_t link = OPIdok1.h.superior;
  BUFDPR(1);
  // The keys, the document and the superior's count as one commit, the
  // keys first: a crash leaves the document with its keys, the document
  // without them, or the deletion done.
  SaveGroup save(SaveGroup::kDeletion, SaveGroup::kOwnJournal);
  KLbaz(0, -1, -1);
  if (link > 0) KLUhie(0, self, link, 0);
  const bool deleted = USUZbaz(0, self) == 0;
  if (!deleted) {
    // Not deleted: its keys go back and the superior keeps its count.
    KLbaz(1, -1, -1);
    if (link > 0) KLUhie(0, self, link, 1);
  } else if (link > 0 && CZYTbaz(0, link) == 0) {
    // Only a document really deleted leaves its superior one subordinate
    // fewer.
    if (OPIdok1.h.subordinates > 0) --OPIdok1.h.subordinates;
    PISZbaz(0, link);
  }
  nrdok = self;
  // A deletion that failed on its way, or did not reach the disk, is
  // undone whole.
  const int saved = save.end();
  if (!deleted || saved != 0) {
    wsknaz = naz;
    return -1;
  }
  if (LISPOL > 0) USUlis();
  if (zilu > 0) --zilu;
  if (ktory > 0) --ktory;
  wsknaz = naz;
  return 0;
}

// ------------------------------------------------------ finding by number


int SZn() {
  int32_t documents = 0, indexes = 0;
  if (DAJinf(0, &documents, &indexes) != 0 || documents == 0) {
    BLAN(720);
    return 0;
  }
  zilu = 0;
  wsksz = 0;
  SZnpyt(documents);
  return 0;
}

// ------------------------------------------------------- the marked list

namespace {

// Shows nrdok laid out with its action menu; the key, the direction and
// the skip.
int browseOne(int* d, int* k) {
  BUFDPR(0);
  *d = 1;
  *k = 0;
  return WYPdok(d, k);
}

bool endsWalk(int key) { return key == scanOf(kKeyF10) || key == scanOf(kKeyF9); }

}  // namespace

int SZl1() {
  int32_t a = 0;
  zilu = LISPOL;
  if (zilu <= 0) {
    BLAN(580);
    return 0;
  }
  for (;;) {
    nrdok = LISTA[a];
    ktory = a + 1;
    if (CZYTbaz0() != 0) {
      // The same position then holds the next number.
      BLAN(530);
      USUlis();
      zilu = LISPOL;
      if (zilu <= 0) return 0;
    } else {
      const int before = LISPOL;
      int d = 1, k = 0;
      if (endsWalk(browseOne(&d, &k))) return 0;
      int step = (k + 1) * d;
      if (LISPOL < before) {
        // Deleted or removed while shown: a forward step counts one less.
        zilu = LISPOL;
        if (zilu <= 0) return 0;
        if (d > 0) --step;
      } else if (d > 0 && LISPOL > before && LISTA[LISPOL - 1] == nrdok && a < LISPOL - 1) {
        step = 0;  // added at the end while shown
      }
      a += step;
    }
    if (a < 0 || a > zilu - 1) {
      BLAN(230);
      a = a < 0 ? 0 : zilu - 1;
    }
  }
}

int SZl2() {
  nrdok = LISTAp;
  int dir = 1, shown = 0;
  for (;;) {
    int d = dir, k = 0;
    const int rc = nrdok >= LISTAp && nrdok <= LISTAk ? CZYTbaz0() : 1;
    if (rc == -1 && nrdok <= LISTAk) LISTAk = nrdok - 1;
    if (rc == 0) {
      ++shown;
      if (endsWalk(browseOne(&d, &k))) return 0;
      if (d != 0) dir = d;
    }
    nrdok += (k + 1) * dir;
    if (nrdok < LISTAp || nrdok > LISTAk) {
      nrdok = nrdok < LISTAp ? LISTAp : LISTAk;
      if (shown == 0) {
        BLAN(580);
        LISPOL = 0;
        return 0;
      }
      BLAN(230);
      dir = -dir;
      shown = 0;
    }
  }
}

int SZl3() {
  plat::lseek(FDlis, 0, SEEK_SET);
  ktory = 0;
  zilu = 0;
  int32_t v = 0;
  // A file of index keys gives the first document of each key.
  while ((OczyQ ? LISnrC3(&v) : LISnrC1(&v, 0)) == 0) {
    nrdok = v;
    if (CZYTbaz0() != 0) continue;
    for (;;) {
      int d = 1, k = 0;
      if (endsWalk(browseOne(&d, &k))) return 0;
      if (d > 0 && k == 0) break;
      BLAN(535);  // a list file is read forward only
    }
  }
  BLAN(230);
  return 0;
}

int SZl() {
  wsksz = 3;
  if (LISPOL > 0) return SZl1();
  if (LISPOL == -1) return SZl2();
  if (LISPOL == -2) return SZl3();
  return 0;
}

// ------------------------------------------------------ finding by criteria

namespace {

// What the search does with its hits, by the count mode the user chose.
void runCountMode() {
  switch (szulic) {
    case 0: SZUkol(); break;
    case 1: SZUlic(); break;
    case 2:
      // Marking within the list replaces it: it is saved or handed over
      // first.
      if (KRYTtest() == -1)
        while (WYKONend(22) != 0) {
        }
      SZUzna();
      break;
    case 3: SZUsum(); break;
    default: break;
  }
}

}  // namespace

int SZk(int flags) {
  wsksz = 1;
  wsklub = 0;
  wskbaz = flags & 1;
  qq[0] = -1;
  for (;;) {
    if (!(flags & 2)) KRYTileU(0);
    for (;;) {
      int r;
      do {
        OPIpod[0] = 0;
        zilu = 0;
        szulic = 0;
        r = USTkry();
      } while (r == 67);
      if (r == 68) return 0;
      if (r != 0) break;
      runCountMode();
      if (wskmen2) return 68;
    }
  }
}
