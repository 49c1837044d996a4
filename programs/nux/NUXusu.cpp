// The document-structure menu and deleting fields and subfields (see
// NUXusu.h).
#include "programs/nux/NUXusu.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXdop.h"
#include "programs/nux/NUXrun.h"
#include "programs/nux/NUXzam.h"
#include "programs/nux/ZmiKol.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NUXF.h"
#include "storage/blockfile.h"

// USUdop tells how the menu ended from this: UD2 returns -1 both for F10 and for an operation that
// failed, and only the failure leaves -1 here. A refusal (-2) is kept too but only brings the menu
// back.
int Irc = 0;
bool USUzmiana = false;

namespace {

constexpr int kMsgNotEmpty = 1190;  // "Skreślane pola / podpola nie są puste"

using namespace nuxwalk;
// An index outside the work table counts as not marked, so callers may pass the -1 of a missing
// field.
bool marked(int e) { return e >= 0 && e < IOPInaz.count && IOPInaz.el[e].flags == 1; }
// Unlike marked, this checks no range: e must be an entry of the structure that clearMarks has set
// up.
void mark(int e, bool on) { IOPInaz.el[e].flags = on ? 1 : 0; }

// The work table as long as the structure, with mask 0's entries and no
// marks.
void clearMarks() {
  // When mask 0 is shorter than the structure, the entries past its end start blank, so each
  // element of the structure has a place for its mark.
  IOPInaz.count = OPIstr.count;
  for (int i = 0; i < OPIstr.count; ++i) {
    IOPInaz.el[i] = i < OPInaz.count ? OPInaz.el[i] : MaskElement{};
    IOPInaz.el[i].flags = 0;
  }
}

int anyMarked() {
  for (int i = 0; i < IOPInaz.count; ++i)
    if (marked(i)) return 1;
  return 0;
}

void heading() {
  CLREKR();
  GOTOXY2(700);
  EKRpri2(623, MZ(" MODYFIKACJA STRUKTURY DOKUMENTU "));
}

void writeMark(int e) { printw(marked(e) ? "(-)   " : "(+)   "); }

// The menu's description written and its files closed (each close checked).
int closeMenu(bool write) {
  // With write set the description goes out first, while its files are still open. If that fails
  // the two checked closes are skipped and ZAMbaz alone releases the slot.
  int rc = 0;
  if (write && ZAPopiY(1) != 0) rc = -1;
  if (rc == 0) {
    const int closedOrg = id[0][2] == 0 ? ST_OK : CLOSEF(id[0][2]);
    // The handle is zeroed whatever CLOSEF returned, since 0 stands for "not open" here and ZAMbaz
    // must not find a handle already closed. The second file is closed even when the first close
    // failed, and either failure gives -1.
    id[0][2] = 0;
    const int closedBaz = id[0][0] == 0 ? ST_OK : CLOSEF(id[0][0]);
    id[0][0] = 0;
    if (closedOrg != ST_OK || closedBaz != ST_OK) rc = -1;
  }
  ZAMbaz(0);
  return rc;
}

}  // namespace

int USUotw() {
  if (OTWbaz0(0, 'v', 'v', 0) != 0 || CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    return -1;
  }
  // The description has just been read, so memory and disk agree and nothing is waiting to be
  // written.
  USUzmiana = false;
  return 0;
}

int USUdop() {
  if (USUotw() != 0) return -1;
  // Cleared on entry, or a -1 left by an earlier visit would make a plain F10 look like a failed
  // run.
  Irc = 0;
  do {
    UD1();
  } while (UD2() != -1);
  // After a failed run nothing is left to write: the run stays pending and
  // the slot is closed.
  if (Irc == -1) {
    ZAMbaz(0);
    return -1;
  }
  return closeMenu(USUzmiana);
}

int UD1() {
  const int n = OPIstr.count;
  CLREKR();
  EKRpri2(623, MZ(" MODYFIKACJA STRUKTURY DOKUMENTU "));
  WypTek0(816);
  EKRpri1(1116, MZ("F2: skreślanie  pól dokumentu"));
  EKRpri1(1216, MZ("F3: skreślanie  podpól dokumentu"));
  // The choice by Ildok matches the test at the top of USU: with documents the deletion keys need
  // Alt, without them they must come alone. Reordering (F6, F7) is listed only while there are no
  // documents.
  if (Ildok > 0) {
    EKRpri1(1110, "Alt + ");
    EKRpri1(1210, "Alt + ");
    // Adding fields is offered only while at least two places are free in the structure, adding
    // subfields while at least one is.
    if (n <= kMaxElements - 2) {
      EKRpri1(1316, MZ("F4: dopisywanie pól na końcu dokumentu"));
      EKRpri1(1410, MZ("Alt + F4: dopisywanie pól w środku dokumentu"));
    }
    if (n <= kMaxElements - 1) {
      EKRpri1(1516, MZ("F5: dopisywanie podpól do ostatniego pola dokumentu"));
      EKRpri1(1610, MZ("Alt + F5: dopisywanie podpól w środku dokumentu"));
    }
  } else {
    if (n <= kMaxElements - 2) EKRpri1(1316, MZ("F4: dopisywanie pól do dokumentu"));
    if (n <= kMaxElements - 1) EKRpri1(1416, MZ("F5: dopisywanie podpól do dokumentu"));
    EKRpri1(1516, MZ("F6: zmiana kolejności pól w strukturze dokumentu"));
    EKRpri1(1616, MZ("F7: zmiana kolejności podpól w strukturze dokumentu"));
  }
  EKRpri1(1716, MZ("F10:koniec modyfikacji struktury dokumentu"));
  EKRpri1a(2200, MZ("Łączna liczba pól i podpól w strukturze bazy: $$$$"), n);
  return 0;
}

int UD2() {
  // Keys the menu does not know are read past without redrawing. Any other result than -1 returns
  // 0, so USUdop draws the menu again with the new element count.
  for (;;) {
    const int k = getzn("*", "*", 0);
    switch (k) {
      case kKeyF2: Irc = USU(0, 0); break;
      case kKeyF3: Irc = USU(1, 0); break;
      case kKeyAltF2: Irc = USU(0, 1); break;
      case kKeyAltF3: Irc = USU(1, 1); break;
      case kKeyF4: Irc = DOP(0, 0); break;
      case kKeyF5: Irc = DOP(1, 0); break;
      case kKeyAltF4: Irc = DOP(0, 1); break;
      case kKeyAltF5: Irc = DOP(1, 1); break;
      case kKeyF6: case kKeyF7: Irc = ZmiKol(k == kKeyF7); break;
      case kKeyF10: return -1;
      default: continue;
    }
    return Irc == -1 ? -1 : 0;
  }
}

int UD3() {
  RAMAx(2307);
  EKRpri1(828, MZ("TO MOŻE BYĆ DŁUGI PROCES,"));
  EKRpri1(926, MZ("KTÓREGO NIE WOLNO PRZERWAĆ"));
  EKRpri1(1029, MZ("Czy się decydujesz?"));
  EKRpri1(1221, MZ("tak - duże TAK      nie - inny klawisz"));
  // The first key that differs from the expected letter cancels at once, so a mistyped word cannot
  // be corrected.
  for (const char want : {'T', 'A', 'K'})
    if (getzn("*", "*", 0) != want) return 0;
  return 1;
}

int MENUusp() {
  printN(1);
  printw(MZ("czy skreślać wymienione pole (plus w nawiasie oznacza, że pole"));
  printw(" zaznaczono");
  printN(1);
  printw(MZ("do pozostawienia, a minus - do skreślenia): (\"Enter\" - bez zmian)"));
  NUXmen00(MZ("  SKREŚLANIE PÓL  "), 0);
  EKRpriNR(2107, "T", MZ(" SKREŚL POLE "), 1);
  EKRpriNR(2137, "N", MZ(" NIE SKREŚLAJ "), 1);
  return 0;
}

int MENUusq() {
  printN(1);
  printw(MZ("czy skreślać wymienione podpole (plus w nawiasie oznacza, że"));
  printw(" podpole zaznaczono");
  printN(1);
  printw(MZ("do pozostawienia, a minus - do skreślenia): (\"Enter\" - bez zmian)"));
  NUXmen00(MZ("SKREŚLANIE  PODPÓL"), 1);
  EKRpriNR(2107, "T", MZ(" SKREŚL PODPOLE "), 1);
  EKRpriNR(2137, "N", MZ(" NIE SKREŚLAJ "), 1);
  EKRpriNR(2305, " <--- ", MZ(" POPRZEDNIE PODPOLE "), 1);
  EKRpriNR(2335, " ---> ", MZ(" NASTĘPNE PODPOLE "), 1);
  return 0;
}

// The answers stay only as flags in the work table; nothing is deleted here. The walk ends after
// the last field or at kEnd, and fields not answered keep the mark they had.
int USUopip() {
  MENUusp();
  int f = isField(0) ? 0 : nextField(0);
  while (f < OPIstr.count) {
    printN(1);
    printT();
    NUXpolk(f, 12, 3);
    writeMark(f);
    const int a = NUXodp();
    switch (a) {
      case kYes:
      case kNo:
        // The field's subfields take its mark.
        for (int e = f; e == f || isSub(e); ++e) mark(e, a == kYes);
        f = nextField(f);
        break;
      case kPick: f = NUXescp(f); break;
      case kHome: f = 0; break;
      case kNextField:
      case kNext: f = nextField(f); break;
      case kPrevField:
      case kPrevSub:
        // On the first field there is no previous one, so the same field is asked again.
        if (prevField(f) >= 0) f = prevField(f);
        break;
      case kEnd: return 0;
      default: break;
    }
  }
  return 0;
}

namespace {

// The first subfield at or after e whose field is not marked; the count
// when none.
int subFrom(int e) {
  for (; e < OPIstr.count; ++e)
    if (isSub(e) && !marked(fieldOf(e))) return e;
  return OPIstr.count;
}

}  // namespace

// Each step goes through subFrom, which passes over fields without subfields and fields already
// marked. The walk ends when it returns the element count.
int USUopiq() {
  MENUusq();
  int e = subFrom(0);
  while (e < OPIstr.count) {
    const int f = fieldOf(e);
    printN(1);
    printT();
    NUXpolk(f, 12, 2);
    NUXpolk(e, 12, 3);
    writeMark(e);
    switch (NUXodp()) {
      case kYes: mark(e, true); e = subFrom(e + 1); break;
      case kNo: mark(e, false); e = subFrom(e + 1); break;
      case kPick: e = subFrom(NUXescp(f)); break;
      case kHome: e = subFrom(0); break;
      case kPrevField: {
        // The first subfield of the previous field not marked.
        int p = prevField(f);
        while (p > 0 && marked(p)) p = prevField(p);
        if (p >= 0 && !marked(p)) e = subFrom(p);
        break;
      }
      case kPrevSub:
        // At a field's first subfield the entry before is the field itself, so the walk stays
        // where it is.
        if (isSub(e - 1)) e = e - 1;
        break;
      case kNextField: e = subFrom(nextField(f)); break;
      case kNext: e = subFrom(e + 1); break;
      case kEnd: return 0;
      default: break;
    }
  }
  return 0;
}

// Having a marked element at all makes a document count as not empty; the element's content is not
// looked at.
int USUczy1() {
  CLREKR();
  KURSOR(0);
  EKRpri2(614, MZ(" SPRAWDZANIE, CZY SKREŚLANE POLA / PODPOLA SĄ PUSTE "));
  EKRpriS(800, MZ("Ten proces możesz jeszcze przerwać naciskając F10"));
  EKRpri1(2200, "Opracowano dokument:#i(#f)");
  // n is the document number and count the documents read plus one, so they part where a number
  // cannot be read: if only document 3 is skipped, n = 5 is shown with count = 4.
  int32_t count = 1;
  for (int32_t n = 1;; ++n) {
    if (CZYkon() != 0) return -1;
    NUXpostep(n, count);
    const int rc = CZYTbaz(0, n);
    if (rc == -1) return 0;
    // -1 ended the documents; another non-zero result concerns this number only, and the check
    // goes on with the next.
    if (rc != 0) continue;
    ++count;
    for (int i = 0; i < OPIdok1.h.count; ++i) {
      const int32_t e = OPIdok1.e[i].element;
      if (e >= 0 && e < IOPInaz.count && marked(e)) {
        CLREKRi(8);
        BLAN(kMsgNotEmpty);
        return -1;
      }
    }
  }
}

namespace {

// A field all of whose subfields go goes too.
void markEmptiedFields() {
  for (int f = 0; f < OPIstr.count; f = nextField(f)) {
    // A field that never had subfields must be passed over: with none to test, all would stay true
    // and the field would be marked.
    if (!isField(f) || !isSub(f + 1)) continue;
    bool all = true;
    for (int e = f + 1; isSub(e); ++e) all = all && marked(e);
    if (all) mark(f, true);
  }
}

}  // namespace

int USUczy() {
  markEmptiedFields();
  // The emptiness check runs inside the run, once its run file keeps QEL
  // from the documents, so that none gains a deleted element meanwhile.
  const int rc = USUczy2();
  // The run closed slot 0, so it is opened again for the menu both after a refusal and after
  // success, which also reads the new description. After a failure it stays closed.
  if (rc == -2) return USUotw() == 0 ? -2 : -1;
  if (rc != 0) return -1;
  return USUotw();
}

int USUczy2() { return NUXrun(RunOperation::kDeletion, OPIstr.count, USUczy1); }

int USU1(bool* dupEmptied) {
  // The masks come first; if they fail, the references are not touched.
  if (ZamNrMasks(0) != 0) return -1;
  return ZamNr(0, dupEmptied);
}

int USU(int subfields, int inside) {
  // Returns at once for the key that does not fit the database: with Ildok = 0 and inside = 1 both
  // sides are true, with Ildok = 5 and inside = 0 both are false.
  if ((Ildok == 0) == (inside != 0)) return 0;
  if (Ildok > 0 && UD3() != 1) return 0;
  heading();
  clearMarks();
  // The marks were cleared before the loop, so when the user does not accept, the walk starts
  // again with the earlier answers still showing.
  for (;;) {
    if ((subfields ? USUopiq() : USUopip()) != 0) return -1;
    if (!anyMarked()) return -2;
    printN(1);
    printw(MZ("Czy akceptujesz dokonane skreślenia [N/T, Enter = N]   "));
    if (CZYtak() == 0) break;
    heading();
  }
  if (Ildok > 0) {
    // The held description goes to the disk first: the run derives the new
    // one from it.
    if (USUzmiana) {
      if (ZAPopiY(1) != 0) return -1;
      USUzmiana = false;
    }
    return USUczy();
  }
  // The masks and references are renumbered from the same marks that close up the structure below,
  // so the marks must not change between the two steps.
  if (USU1() != 0) return -1;
  if (CZYTopin(0, 0) != 0) return -1;
  int kept = 0;
  // Closing up in place is possible because kept never passes i. With five elements and 1 and 3
  // marked, 0, 2 and 4 move to 0, 1 and 2 and the count becomes 3.
  for (int i = 0; i < OPIstr.count; ++i)
    if (!marked(i)) OPIstr.el[kept++] = OPIstr.el[i];
  OPIstr.count = static_cast<int16_t>(kept);
  // The shortened structure is only in memory so far; closeMenu writes it when the menu is left.
  USUzmiana = true;
  return 0;
}
