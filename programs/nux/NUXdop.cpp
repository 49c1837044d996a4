// Adding fields and subfields: the name dialogues and the insertion of one
// element into the structure, mask 0 and the work table.
#include "programs/nux/NUXdop.h"

#include <cstring>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXrun.h"
#include "programs/nux/NUXusu.h"
#include "programs/nux/NUXzam.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"

MaskRecord IOPInaz;

namespace {

// Message numbers of the dialogues.
constexpr int kMsgNameExists = 1200;     // "Taka nazwa już istnieje"
constexpr int kMsgFieldNeedsSub = 1180;  // "Pole musi zawierać co najmniej jedno podpole"

// A field needs room for itself and its first subfield.
constexpr int kFieldRoom = kMaxElements - 2;  // at most 9998 elements before
constexpr int kSubfieldRoom = kMaxElements - 1;

using nuxwalk::isSub;

// Starts a new line of the output area unless the cursor stands at the
// start of one already (the name reader ends its answer with a new line).
void newLine() {
  int pos = 0;
  DAJXY1(&pos);
  if (pos % 100 != 0) printN(1);
}

// Whether element e's name under mask 0 equals the typed name.
bool named(int e, const char* name, int length) {
  const MaskElement& m = OPInaz.el[e];
  return PORNAZ(name, m.name, length, m.nameLen) == 0;
}

// Reads a name of up to 12 characters after the prompts; its length.
int readName(const char* prompt1, const char* prompt2, char name[kElementNameSize + 1]) {
  newLine();
  printw(prompt1);
  if (prompt2) printw(prompt2);
  return scanjww(name, kElementNameSize);
}

}  // namespace

int MOVqq1(int position) {
  auto moveUp = [position](auto* entries, int16_t& count) {
    for (int k = count; k > position; --k) entries[k] = entries[k - 1];
    ++count;
  };
  moveUp(OPIstr.el, OPIstr.count);
  moveUp(OPInaz.el, OPInaz.count);
  moveUp(IOPInaz.el, IOPInaz.count);
  return 0;
}

int WPSTRQpp(int kind, int position, const char* name, int length) {
  if (OPIstr.count >= kMaxElements) return -1;
  if (position < 0 || position > OPIstr.count) return -1;
  if (length > kElementNameSize) length = kElementNameSize;
  MOVqq1(position);
  OPIstr.el[position] = StructureElement{static_cast<uint8_t>(kind ? kElemSubfield : 0), 0, 0, 0, 0, 0};
  MaskElement e{};
  e.order = kNewElementOrder;
  e.flags = 0;
  e.nameLen = static_cast<uint8_t>(length);
  for (int i = 0; i < kElementNameSize; ++i)
    e.name[i] = i < length && name[i] != ' ' ? name[i] : static_cast<char>(kNameFiller);
  e.shortName[0] = e.shortName[1] = ' ';
  OPInaz.el[position] = e;
  IOPInaz.el[position] = e;
  IOPInaz.el[position].flags = 1;  // added
  return 0;
}

int DOPqq(int field, int position) {
  for (;;) {
    char name[kElementNameSize + 1] = {};
    int n = readName(MZ("podaj nazwę podpola "), MZ("('?' gdy pusta nazwa, \"Enter\" gdy kończyć)   "), name);
    if (n == 0) return position;
    // "?" is the empty name: the indicators subfield.
    if (n == 1 && name[0] == '?') name[0] = static_cast<char>(kNameFiller);
    bool taken = false;
    for (int e = field + 1; isSub(e) && !taken; ++e) taken = named(e, name, n);
    if (taken) {
      BLAN(kMsgNameExists);
      continue;
    }
    if (WPSTRQpp(1, position, name, n) != 0) return position;
    ++position;
    if (OPIstr.count > kSubfieldRoom) return position;
  }
}

int DOPpp(int position) {
  KURSOR(1);
  for (;;) {
    if (OPIstr.count > kFieldRoom) return position;
    char name[kElementNameSize + 1] = {};
    int n = readName(MZ("podaj nazwę pola (\"Enter\" gdy kończyć)   "), nullptr, name);
    if (n == 0) return position;
    bool taken = false;
    for (int e = 0; e < OPIstr.count && !taken; ++e) taken = !isSub(e) && named(e, name, n);
    if (taken) {
      BLAN(kMsgNameExists);
      continue;
    }
    if (WPSTRQpp(0, position, name, n) != 0) return position;
    const int field = position;
    int next = DOPqq(field, field + 1);
    while (next == field + 1) {
      // A field holds at least one subfield: asked again, for this field.
      BLAN(kMsgFieldNeedsSub);
      next = DOPqq(field, field + 1);
    }
    position = next;
    if (OPIstr.count > kFieldRoom) return position;
  }
}

int DOP0() {
  CLREKR();
  EKRpri2(623, MZ(" ZAKŁADANIE STRUKTURY DOKUMENTU "));
  GOTOXY2(700);
  DOPpp(0);
  return 0;
}

// ------------------------------------------------ adding from the menu

namespace {

constexpr int kMsgEndOfAdding = 1065;  // "Koniec dopisywania"
constexpr int kMsgDescendingKey = 1400;

using namespace nuxwalk;

int added() {
  int n = 0;
  for (int i = 0; i < IOPInaz.count; ++i)
    if (IOPInaz.el[i].flags == 1) ++n;
  return n;
}

// Whether an old element stands after a new one: the documents' numbers
// then move.
bool inTheMiddle() {
  bool seenNew = false;
  for (int i = 0; i < IOPInaz.count; ++i) {
    if (IOPInaz.el[i].flags == 1) seenNew = true;
    else if (seenNew) return true;
  }
  return false;
}

// The structure and mask 0 as they were before the dialogue, for a
// refused insertion.
StructureTable g_keptStructure;
MaskRecord g_keptMask;

}  // namespace

int MENUdop() {
  printN(1);
  printw(MZ("czy dopisać pole po wymienionym polu: (\"Enter\" - bez zmian)"));
  NUXmen00(MZ(" DOPISYWANIE  PÓL "), 0);
  EKRpriNR(2107, "T", " DOPISZ POLE ", 1);
  EKRpriNR(2137, "N", MZ(" NIE DOPISUJ "), 1);
  return 0;
}

int MENUdoq() {
  printN(1);
  printw(MZ("czy dopisać podpole po wymienionym podpolu: (\"Enter\" - bez zmian)"));
  NUXmen00(MZ("DOPISYWANIE PODPÓL"), 1);
  EKRpriNR(2107, "T", " DOPISZ PODPOLE ", 1);
  EKRpriNR(2137, "N", MZ(" NIE DOPISUJ "), 1);
  EKRpriNR(2305, " <--- ", MZ(" POPRZEDNIE PODPOLE "), 1);
  EKRpriNR(2335, " ---> ", MZ(" NASTĘPNE PODPOLE "), 1);
  return 0;
}

int DOPopip(int anywhere) {
  if (!anywhere) {
    DOPpp(OPIstr.count);
    return 0;
  }
  MENUdop();
  int pos = -1;  // before the first field
  for (;;) {
    printN(1);
    printT();
    if (pos < 0) printw("przed 1.polem ");
    else NUXpolk(pos, 12, 1);
    const int a = NUXodp();
    if (a == kYes) {
      const int after = DOPpp(pos < 0 ? 0 : nextField(pos));
      if (after >= OPIstr.count) return 0;
      pos = isField(after) ? after : nextField(after);
    } else if (a == kPick) {
      pos = NUXescp(pos < 0 ? 0 : pos);
    } else if (a == kHome) {
      pos = -1;
    } else if (a == kPrevField || a == kPrevSub) {
      pos = pos < 0 ? -1 : prevField(pos);
    } else if (a == kEnd) {
      return 0;
    } else {
      pos = pos < 0 ? (isField(0) ? 0 : nextField(0)) : nextField(pos);
    }
    if (pos >= OPIstr.count) return 0;
  }
}

int DOPopiq(int anywhere) {
  if (!anywhere) {
    if (OPIstr.count > 0) DOPqq(fieldOf(OPIstr.count - 1), OPIstr.count);
    return 0;
  }
  MENUdoq();
  int e = 0;
  while (e < OPIstr.count) {
    const int f = fieldOf(e);
    NUXpolx(f, e, 0x10);
    const int a = NUXodp();
    if (a == kYes) {
      e = DOPqq(f, e + 1);
    } else if (a == kPick) {
      e = NUXescp(f);
    } else if (a == kHome) {
      e = 0;
    } else if (a == kPrevField) {
      const int p = prevField(f);
      e = p < 0 ? f : p;
    } else if (a == kPrevSub) {
      if (isSub(e)) e = e - 1;
    } else if (a == 6) {
      e = nextField(f);
    } else if (a == kEnd) {
      return 0;
    } else {
      e = e + 1;
    }
  }
  return 0;
}

int DOP1() {
  if (ZamNrMasks(1) != 0) return -1;
  return ZamNr(1);
}

int DOP2a() { return NUXrun(RunOperation::kInsertion, IOPInaz.count - added()); }

int DOP2() {
  // New elements only at the end move no old number: no document changes.
  if (!inTheMiddle()) return 0;
  if (DOP2a() != 0) return -1;
  if (USUotw() != 0) return -1;
  BLAN(kMsgEndOfAdding);
  return 0;
}

int DOP(int subfields, int inside) {
  if (OPIstr.count > (subfields ? kSubfieldRoom : kFieldRoom)) return 0;
  if (Ildok > 0 && inside && UD3() != 1) return 0;
  // Earlier changes held in memory go to the disk first: a run derives
  // the new description from the disk's.
  if (Ildok > 0 && USUzmiana) {
    if (ZAPopiY(1) != 0) return -1;
    USUzmiana = false;
  }
  CLREKR();
  GOTOXY2(700);
  EKRpri2(623, MZ(" MODYFIKACJA STRUKTURY DOKUMENTU "));
  const int oldCount = OPIstr.count;
  g_keptStructure = OPIstr;
  g_keptMask = OPInaz;
  IOPInaz.count = OPIstr.count;
  for (int i = 0; i < OPIstr.count; ++i) {
    IOPInaz.el[i] = OPInaz.el[i];
    IOPInaz.el[i].flags = 0;
  }
  const int anywhere = Ildok == 0 || inside;
  if ((subfields ? DOPopiq(anywhere) : DOPopip(anywhere)) != 0) return -1;
  if (added() == 0) return -2;
  const std::vector<int32_t> map = ZamNrMap(oldCount, 1);
  if (const int set = ZamNr3check(map); set != 0) {
    // A descending key at 8192 or above would read as an ascending one.
    OPIstr = g_keptStructure;
    OPInaz = g_keptMask;
    BLANa(kMsgDescendingKey, set);
    return -2;
  }
  if (Ildok > 0 && inTheMiddle()) return DOP2();
  const MaskRecord held = OPInaz;
  if (DOP1() != 0) return -1;
  OPInaz = held;
  USUzmiana = true;
  return 0;
}
