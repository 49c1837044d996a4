// Adding fields and subfields: the name dialogues and the insertion of one
// element into the structure, mask 0 and the work table.
#include "programs/nux/NUXdop.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"

MaskRecord IOPInaz;

namespace {

// Message numbers of the dialogues.
constexpr int kMsgNameExists = 1200;     // "Taka nazwa już istnieje"
constexpr int kMsgFieldNeedsSub = 1180;  // "Pole musi zawierać co najmniej jedno podpole"

// A field needs room for itself and its first subfield.
constexpr int kFieldRoom = kMaxElements - 2;  // at most 9998 elements before
constexpr int kSubfieldRoom = kMaxElements - 1;

bool isSub(int e) { return e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); }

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
