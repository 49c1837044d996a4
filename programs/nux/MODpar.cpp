// Subfield parameters (F3 of the main menu): the repetition count of each
// subfield (99: the subfield is skipped) and its sorted flag; and the
// renaming of indexes (F1 of the index menu).  Each walks the elements or
// the indexes one at a time and writes the description back at its end.
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "programs/nux/NUXdop.h"
#include "programs/nux/NUXind.h"
#include "programs/nux/NUXusu.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"

namespace {

constexpr int kMsgIndexExists = 1205;  // "Taki indeks już istnieje"
constexpr int kSkip = 99;              // repetition count: the subfield is skipped

using namespace nuxwalk;

// The first subfield at or after e; the count when none.
int subFrom(int e) {
  for (; e < OPIstr.count; ++e)
    if (isSub(e)) return e;
  return OPIstr.count;
}

// The walk over the subfields shared by the repetition counts and the
// sorted flags: line(field, subfield) prints the line, set(subfield, yes)
// acts on T (yes) and N.
template <class Line, class Set>
void walkSubfields(Line line, Set set, bool clearOnNo) {
  int e = subFrom(0);
  while (e < OPIstr.count) {
    const int f = fieldOf(e);
    Iii = f;
    Ijj = e;
    line(f, e);
    Irc = NUXodp();
    switch (Irc) {
      case kYes: set(e, true); e = subFrom(e + 1); break;
      case kNo:
        if (clearOnNo) set(e, false);
        e = subFrom(e + 1);
        break;
      case kPick: e = subFrom(NUXescp(f)); break;
      case kHome: e = subFrom(0); break;
      case kPrevField: {
        const int p = prevField(f);
        if (p >= 0) e = subFrom(p);
        break;
      }
      case kPrevSub:
        if (isSub(e - 1)) e = e - 1;
        break;
      case kNextField: e = subFrom(nextField(f)); break;
      case kNext: e = subFrom(e + 1); break;
      case kEnd: return;
      default: break;
    }
  }
}

void elementLine(int field, int subfield) {
  printN(1);
  printT();
  NUXpolk(field, 12, 2);
  NUXpolk(subfield, 12, 0);
}

// The description open for writing under the journal (slot 0), written
// and closed by done().
int openDescription() { return NUXotw3(1) == 0 ? 0 : -1; }
int done() {
  int rc = ZAPopiY(1) == 0 ? 0 : -1;
  if (ZAMbaz(0) != 0) rc = -1;
  return rc;
}

}  // namespace

// ------------------------------------------------------ the parameter menu

int MODpar1() {
  CLREKR();
  EKRpri2(626, MZ(" ZMIANA PARAMETRÓW PODPÓL "));
  WypTek0(816);
  EKRpri1(1116, MZ("F2: zmiana krotności podpól"));
  EKRpri1(1216, MZ("F3: określenie sortowanych podpól"));
  EKRpri1(1316, "F10:koniec");
  return 0;
}

int MODpar2() {
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyF2) return MODkro();
    if (k == kKeyF3) return MODsor();
    if (k == kKeyF10) return -1;
  }
}

int MODpar() {
  if (openDescription() != 0) return -1;
  do {
    MODpar1();
  } while (MODpar2() == 0);
  return done();
}

// ---------------------------------------------------- repetition counts

int MODkroM() {
  NUXmen00(MZ(" ZMIANA KROTNOŚCI "), 1);
  EKRpriNR(2107, "T", MZ(" ZMIEŃ PARAMETR "), 1);
  EKRpriNR(2137, "N", MZ(" NIE ZMIENIAJ "), 1);
  EKRpriNR(2305, " <--- ", MZ(" POPRZEDNIE PODPOLE "), 1);
  EKRpriNR(2335, " ---> ", MZ(" NASTĘPNE PODPOLE "), 1);
  return 0;
}

int MODkro1(int field, int subfield) {
  elementLine(field, subfield);
  printw1("   ($$$$$$)   ", OPIstr.el[subfield].repeats);
  return 0;
}

int MODkro() {
  CLREKR();
  MODkroM();
  EKRpri2(627, MZ(" ZMIANA KROTNOŚCI PODPOLA "));
  KURSOR(1);
  GOTOXY(7, 0);
  printw(MZ("czy zmieniać krotność (w nawiasie aktualna krotność,"));
  printw(MZ(" 99 gdy podpole pomijać):"));
  // Enter's answer on a row of its own: the question fills its row.
  printN(1);
  printw(MZ("(\"Enter\" - bez zmian)"));
  walkSubfields(MODkro1,
                [](int e, bool) {
                  printw(MZ("   podaj nową krotność "));
                  const int v = scanjw2e();
                  // Enter alone gives 0; a count is at most 99 (skip).
                  OPIstr.el[e].repeats = static_cast<uint8_t>(v < 0 ? 0 : v > kSkip ? kSkip : v);
                },
                false);
  KURSOR(0);
  return 0;
}

// ---------------------------------------------------------- sorted flags

int MODsorM() {
  NUXmen00(MZ(" PODP.  DO  SORT. "), 1);
  EKRpriNR(2107, "T/N   ", " TAK/NIE ", 1);
  EKRpriNR(2137, "Enter ", MZ(" NIE ZMIENIAJ "), 1);
  EKRpriNR(2305, " <--- ", MZ(" POPRZEDNIE PODPOLE "), 1);
  EKRpriNR(2335, " ---> ", MZ(" NASTĘPNE PODPOLE "), 1);
  return 0;
}

int MODsor1(int field, int subfield) {
  elementLine(field, subfield);
  printw((OPIstr.el[subfield].flags & kElemSorted) ? "   (T)   " : "   (N)   ");
  return 0;
}

int MODsor() {
  CLREKR();
  MODsorM();
  EKRpri2(621, MZ(" OKREŚLENIE SORTOWANYCH PODPÓL "));
  KURSOR(1);
  GOTOXY(7, 0);
  printw(MZ("czy sortować podpole (w nawiasie aktualny stan) (\"Enter\" - bez zmian)"));
  walkSubfields(MODsor1,
                [](int e, bool yes) {
                  if (yes) OPIstr.el[e].flags |= kElemSorted;
                  else OPIstr.el[e].flags &= static_cast<uint8_t>(~kElemSorted);
                },
                true);
  KURSOR(0);
  return 0;
}

// -------------------------------------------------------- index renaming

int MODnazM() {
  MENUsep(MZ(" ZMIANA NAZW IND. "), 0, 0);
  EKRpriNR(2106, " T      ", MZ(" ZMIEŃ  NAZWĘ "), 1);
  EKRpriNR(2136, " N     ", MZ(" NIE  ZMIENIAJ "), 1);
  EKRpriNR(2161, " Home ", MZ(" OD POCZĄTKU "), 1);
  EKRpriNR(2206, " F4   ", MZ(" POPRZEDNI INDEKS "), 1);
  EKRpriNR(2236, " F5   ", MZ(" NASTĘPNY INDEKS "), 1);
  return 0;
}

int MODnazi1(int entry) {
  printN(1);
  printT();
  char name[13];
  INDname(entry, name);
  printw(name);
  printw1("   ($$)   ", OPIind.e[entry].keyLen);
  return 0;
}

int MODnazi2(int entry) {
  printw(MZ("   podaj nową nazwę   "));
  char text[13] = {};
  const int n = scanjww(text, 12);
  if (n == 0) return 0;
  for (int k = 1; k < OPIind.count && k < kMaxIndexes; ++k) {
    const IndexEntry& o = OPIind.e[k];
    if (k == entry || o.keyLen == 0) continue;
    if (o.nameLen == n && std::memcmp(o.name, text, static_cast<size_t>(n)) == 0) {
      BLAN(kMsgIndexExists);
      return -1;
    }
  }
  IndexEntry& e = OPIind.e[entry];
  std::memset(e.name, ' ', sizeof e.name);
  std::memcpy(e.name, text, static_cast<size_t>(n));
  e.nameLen = static_cast<uint8_t>(n);
  return 0;
}

int MODnazi() {
  if (openDescription() != 0) return -1;
  CLREKR();
  MODnazM();
  EKRpri2(626, MZ(" ZMIANA NAZW INDEKSÓW "));
  KURSOR(1);
  GOTOXY(7, 0);
  printw(MZ("czy zmieniać nazwę indeksu (w nawiasie podano długość wartości):"));
  const int last = OPIind.count - 1;
  int k = 1, dir = 1;
  while (k >= 1 && k <= last) {
    if (OPIind.e[k].keyLen == 0) {
      // A removed entry is passed over; at an end the direction turns.
      int next = k + dir;
      if (next < 1 || next > last) {
        dir = -dir;
        next = k + dir;
        bool any = false;
        for (int j = 1; j <= last; ++j) any = any || OPIind.e[j].keyLen != 0;
        if (!any) break;
      }
      k = next;
      continue;
    }
    Iii = k;
    MODnazi1(k);
    const int key = getzn("*", "*", 2);
    if (key == 'T') {
      pric0('T');
      if (MODnazi2(k) != 0) continue;  // the same index again
      k += dir;
    } else if (key == 'N') {
      pric0('N');
      k += dir;
    } else if (key == kKeyHome || key == kKeyCtrlHome) {
      k = 1;
    } else if (key == kKeyF4 || key == kKeyLeft || key == kKeyUp) {
      dir = -1;
      if (k > 1) --k;
    } else if (key == kKeyF5 || key == kKeyEnter || key == kKeyRight || key == kKeyDown) {
      dir = 1;
      ++k;
    } else if (key == kKeyF10) {
      break;
    }
  }
  KURSOR(0);
  return done();
}
