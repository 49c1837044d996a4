// Linking fields and subfields to indexes (F6 of the index menu) and
// unlinking them (Shift+F6).
//
// A simple index takes subfields: a subfield's index-number byte holds the
// entry.  A composite index takes a field (its index-number byte) and, per
// group of that field, subfields at positions 1-15 (byte 5 = group << 4 |
// position); a field yields one key per group and occurrence.  Elements
// are unlinked only from an index that holds no keys, so that no key is
// left that no element feeds.
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/OPISTR.h"
#include "programs/nux/NUXdop.h"
#include "programs/nux/NUXind.h"
#include "programs/nux/NUXusu.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"
#include "storage/btree.h"

namespace {

constexpr int kMsgGroupsFull = 1245;  // "Z tego pola do tego indeksu już niczego dopisać nie można"
constexpr int kMsgNotEmpty = 1150;    // "Nie wolno usuwać elementów z niepustego indeksu"

using nuxwalk::isSub;

bool composite(int k) { return OPIind.e[k].flags & kIdxComposite; }

// Reads a name of up to 12 characters after the prompt; its length.  A
// lone "?" opens the pick-list (1 the fields, 2 + f the subfields of field
// f) and the name picked there is the answer.
int askName(const char* prompt, char text[13], int list) {
  printN(1);
  printw(prompt);
  std::memset(text, 0, 13);
  return scanjwh(text, 12, list);
}

void refuse(const char* text) {
  printw(text);
  BUCZ();
}

// The place after the highest byte 5 among field f's subfields: the first
// position of a new group; -1 past group 15.
int newGroup(int f) {
  int top = 0;
  for (int e = f + 1; isSub(e); ++e)
    if (OPIstr.el[e].composite > top) top = OPIstr.el[e].composite;
  const int group = (top + 15) >> 4;
  return group > 15 ? -1 : (group << 4) | 1;
}

// The group of a place and its position.
int groupOf(int place) { return place >> 4; }
int positionOf(int place) { return place & 0x0F; }

// The answer T, N, Q, Esc or Enter.
int answer(bool withEsc) {
  for (;;) {
    const int k = getzn("*", "*", 2);
    if (k == 'T' || k == 'N' || k == 'Q') {
      pric0(k);
      return k;
    }
    if (k == kKeyEnter) return 'N';
    if (withEsc && k == kKeyEsc) return 27;
  }
}

int openLinks() {
  if (OTWbaz0(0, 'v', 0, 'r') != 0 || CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    return -1;
  }
  return 0;
}

}  // namespace

// -------------------------------------------------------------- the dialog

int OPRind2(int link) {
  if (openLinks() != 0) return -1;
  CLREKR();
  INDmen4e(link);
  EKRpri2(624, link ? MZ(" POWIĄZANIE PODPÓL Z INDEKSAMI ") : MZ(" ODWIĄZANIE PODPÓL Z INDEKSÓW "));
  GOTOXY(7, 0);
  KURSOR(1);
  int prev = -1;
  while ((link ? DOPppi(&prev) : ODPppi(&prev)) == 0) {
  }
  KURSOR(0);
  int rc = ZAPopiY(1) == 0 ? 0 : -1;
  if (ZAMbaz(0) != 0) rc = -1;
  return rc;
}

// ---------------------------------------------------------------- linking

int DOPqqi2(int index, int kind) {
  (void)kind;
  for (;;) {
    char text[13];
    const int n = askName(MZ("podaj nazwę pola       "), text, 1);
    if (n == 0) return -1;
    const int f = SZSTRP(reinterpret_cast<const unsigned char*>(text), n);
    if (f < 0) {
      refuse("Brak takiego pola");
      continue;
    }
    if (composite(index) && OPIstr.el[f].index != 0 && OPIstr.el[f].index != index) {
      refuse("Pole jest indeksowane");
      continue;
    }
    return f;
  }
}

int DOPqqi3(int field, int kind, int flag) {
  // kind: the index; flag: the composite place to give (0 for a simple
  // index).  The place after the last one given, 0 when the group is full,
  // -1 at Enter.
  for (;;) {
    char text[13];
    const int n = askName(MZ("podaj nazwę podpola    "), text, field + 2);
    if (n == 0) return -1;
    const int e = SZSTRQ(reinterpret_cast<const unsigned char*>(text), n, field);
    if (e < 0) {
      refuse("Brak takiego podpola");
      continue;
    }
    StructureElement& s = OPIstr.el[e];
    if (flag == 0 ? s.index != 0 : s.composite != 0) {
      refuse("Podpole jest indeksowane");
      continue;
    }
    if (flag == 0) {
      s.index = static_cast<uint8_t>(kind);
      continue;
    }
    s.composite = static_cast<uint8_t>(flag);
    if (positionOf(flag) == 15) return 0;
    ++flag;
  }
}

int DOPppi(int* prev) {
  const int k = JAKnazI(prev);
  if (k == -2) return 1;
  if (k < 0) return 0;
  for (;;) {
    const int f = DOPqqi2(k, 0);
    if (f < 0) return 0;
    if (!composite(k)) {
      DOPqqi3(f, k, 0);
      return 0;
    }
    const int place = newGroup(f);
    if (place < 0) {
      BLAN(kMsgGroupsFull);
      return 0;
    }
    OPIstr.el[f].index = static_cast<uint8_t>(k);
    DOPqqi3(f, k, place);
    // A field that got no subfield keeps no link.
    bool any = false;
    for (int e = f + 1; isSub(e); ++e) any = any || OPIstr.el[e].composite != 0;
    if (!any) OPIstr.el[f].index = 0;
    return 0;
  }
}

// -------------------------------------------------------------- unlinking

int ODPppi1(int index) {
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e) {
    if (!isSub(e) || OPIstr.el[e].index != index) continue;
    NUXpolx(nuxwalk::fieldOf(e), e, 0);
    const int a = answer(false);
    if (a == 'Q') return 1;
    if (a == 'T') OPIstr.el[e].index = 0;
  }
  return 0;
}

int ODPppi3a(int field, int group) {
  for (int pos = 1; pos <= 15; ++pos) {
    int member = -1;
    for (int e = field + 1; isSub(e); ++e)
      if (OPIstr.el[e].composite == ((group << 4) | pos)) member = e;
    if (member < 0) continue;
    printN(1);
    NUXpolk(field, 12, 2);
    NUXpolk(member, 12, 2);
    if (answer(false) != 'T') continue;
    OPIstr.el[member].composite = 0;
    // The later members of the group move down one position.
    for (int e = field + 1; isSub(e); ++e) {
      const int c = OPIstr.el[e].composite;
      if (c != 0 && groupOf(c) == group && positionOf(c) > pos) OPIstr.el[e].composite = static_cast<uint8_t>(c - 1);
    }
    --pos;
  }
  return 0;
}

int ODPppi3(int field) {
  // 1 when Q ended the unlinking.
  for (int group = 0; group <= 15; ++group) {
    bool later = false;
    int first = -1;
    for (int e = field + 1; isSub(e); ++e) {
      const int c = OPIstr.el[e].composite;
      if (c != 0 && groupOf(c) >= group) later = true;
      if (c == ((group << 4) | 1)) first = e;
    }
    if (!later) break;
    if (first < 0) continue;
    wypnawx(field, first);
    EKRpriNR(2345, " Esc", "   WYBRANE PODP. ", 1);
    const int a = answer(true);
    if (a == 'Q') return 1;
    if (a == 'T') {
      for (int e = field + 1; isSub(e); ++e)
        if (OPIstr.el[e].composite != 0 && groupOf(OPIstr.el[e].composite) == group) OPIstr.el[e].composite = 0;
    } else if (a == 27) {
      ODPppi3a(field, group);
    }
  }
  return 0;
}

int ODPppi2(int index) {
  for (int f = 0; f < OPIstr.count && f < kMaxElements; ++f) {
    if (isSub(f) || OPIstr.el[f].index != index) continue;
    const int stop = ODPppi3(f);
    bool any = false;
    for (int e = f + 1; isSub(e); ++e) any = any || OPIstr.el[e].composite != 0;
    if (!any) OPIstr.el[f].index = 0;
    if (stop) return 1;
  }
  return 0;
}

int ODPppi(int* prev) {
  INDmen4e(0);
  const int k = JAKnazI(prev);
  if (k == -2) return 1;
  if (k < 0) return 0;
  char s[3] = {OPIind.e[k].symbol[0], OPIind.e[k].symbol[1], 0};
  int32_t keys = 0;
  const int rc = INFORB(id[0][1], s, &keys);
  if (rc < ST_OSERR && keys != 0) {
    BLAN(kMsgNotEmpty);
    return 0;
  }
  INDmen4f();
  if (composite(k)) ODPppi2(k);
  else ODPppi1(k);
  INDmen4e(0);
  return 0;
}
