// The display settings of a mask (see MODst4.h).
#include "programs/nux/MODst4.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "platform/number.h"
#include "programs/nux/MODst.h"
#include "programs/nux/NUXdop.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

namespace {

constexpr int kMsgBadNumber = 935;
constexpr int kMsgNoSubfield = 270;
constexpr int kMsgNoField = 275;
// This limits typed numbers only. 999 is handled before the limit is tested, and the +5 moves may
// carry an order number past 512, up to 0xFFFF.
constexpr int kHighestOrder = 512;
// A bit of an element's own flag byte, not of the mask's flag word, where 0x0004 belongs to the
// highlighting of subfield names.
constexpr int kNameException = 0x04;

using nuxwalk::isField;
using nuxwalk::isSub;

bool has(unsigned bit) { return (OPInaz.flags & bit) != 0; }
void set(unsigned bit, bool on) {
  OPInaz.flags = static_cast<uint16_t>(on ? (OPInaz.flags | bit) : (OPInaz.flags & ~bit));
}

// The flag word mixes two senses. With bitMeansNo a set bit stands for the answer "no", as with
// 0x0100 for showing field names. The wrong choice here would both show and store the answer
// reversed.
int ask(const char* question, unsigned bit, bool bitMeansNo) {
  printN(1);
  printw(question);
  return bitMeansNo ? MODstCZY(bit) : MODstCZX(bit);
}

// The elements of one set: the fields (field -1), or the subfields of a
// field.
std::vector<int> setOf(int field) {
  std::vector<int> out;
  if (field < 0) {
    // Both counts bound the walk, because a mask can hold fewer elements than the structure and
    // the positions found here index OPInaz.el.
    for (int e = 0; e < OPIstr.count && e < OPInaz.count; ++e)
      if (isField(e)) out.push_back(e);
  } else {
    // A field's subfields are the unbroken run of elements right after it, so the first element
    // that is not a subfield ends the set.
    for (int e = field + 1; isSub(e) && e < OPInaz.count; ++e) out.push_back(e);
  }
  return out;
}

// The set in display order: ascending order number, equal numbers in
// structure order.
std::vector<int> inOrder(int field) {
  std::vector<int> s = setOf(field);
  // The sort has to be stable: with order numbers 25, 10, 25 the second element comes first, then
  // the first and the third. A set whose numbers are all equal therefore appears in structure
  // order.
  std::stable_sort(s.begin(), s.end(), [](int a, int b) { return OPInaz.el[a].order < OPInaz.el[b].order; });
  return s;
}

std::string nameOf(int e) {
  // The length is capped at the size of the name array, so a larger nameLen cannot make the copy
  // run past it.
  std::string n(OPInaz.el[e].name, std::min<int>(OPInaz.el[e].nameLen, kElementNameSize));
  for (char& c : n)
    if (static_cast<uint8_t>(c) == kNameFiller) c = ' ';
  return n;
}

// The element of the set whose name is the typed one (blanks matched as
// stored), -1 none.
int find(const std::vector<int>& set, const char* typed) {
  // When two elements of a set share a name, the first in structure order is taken.
  for (int e : set)
    if (nameOf(e) == typed) return e;
  return -1;
}

// Reads a name of up to 12 characters; "?" lists the names of the set.
// The length (0 for Enter).
int readName(const std::vector<int>& set, char* out) {
  // The buffer needs kElementNameSize characters and a terminator. A lone "?" does not reach the
  // caller: it lists the names in structure order and the reading starts again.
  for (;;) {
    KURSOR(1);
    const int n = scanjww(out, kElementNameSize);
    KURSOR(0);
    if (n == 1 && out[0] == '?') {
      printN(1);
      for (int e : set) {
        printw(nameOf(e).c_str());
        printw("   ");
      }
      printN(1);
      continue;
    }
    return n;
  }
}

}  // namespace

// ------------------------------------------------------------ questions

// Enter keeps the answer shown, and the keys say it.
int MODstCZZ(bool yes) {
  printw(yes ? "(tak)" : "(nie)");
  printw(yes ? " [N/T, Enter = T]  " : " [N/T, Enter = N]  ");
  return CZYtak2();
}

int MODstCZY(unsigned bit) {
  const bool before = has(bit);
  // The bit is the negative of the answer, so its inverse is shown. With 0x0100 set the question
  // shows "(nie)"; T clears the bit and gives 1, while N or Enter leaves it set and gives 0.
  const int k = MODstCZZ(!before);
  if (k == 'T') set(bit, false);
  if (k == 'N') set(bit, true);
  return has(bit) != before ? 1 : 0;
}

int MODstCZX(unsigned bit) {
  const bool before = has(bit);
  const int k = MODstCZZ(before);
  if (k == 'T') set(bit, true);
  if (k == 'N') set(bit, false);
  return has(bit) != before ? 1 : 0;
}

// ------------------------------------------------------ name display rules

int MODst4a() {
  // Only this answer is reported, because it decides what a field's name exception means.
  // Highlighting and the new line have no bearing on that.
  const int changed = ask(MZ("Czy wypisywać nazwy pól? "), 0x0100, true);
  // Highlighting is asked only while field names are shown; otherwise its bit keeps its earlier
  // value.
  if (!has(0x0100)) ask(MZ("Czy podświetlać nazwy pól? "), 0x0400, true);
  ask(MZ("Czy pola wypisywać od nowej linii? "), 0x0200, true);
  return changed;
}

int MODst4b() {
  int changed = ask(MZ("Czy wypisywać nazwy podpól lub znaki umowne? "), 0x0001, true);
  // With neither names nor signs wanted the remaining questions are pointless, so their bits get
  // fixed values. 0x2000 changed this way is not counted, but then the answer above may already
  // have been.
  if (has(0x0001)) {
    set(0x2000, false);
    set(0x0002, true);
    return changed;
  }
  changed += ask(MZ("Czy wypisywać znaki umowne (zamiast nazw)? "), 0x2000, false);
  // Signs and names exclude each other. With signs, highlighting is switched off and the first
  // subfield may be left out; with names, that omission is cancelled and highlighting is asked
  // instead.
  if (has(0x2000)) {
    set(0x0004, true);
    ask(MZ("Czy pominąć nazwę pierwszego podpola? "), 0x0002, false);
  } else {
    set(0x0002, false);
    ask(MZ("Czy podświetlać nazwy podpól? "), 0x0004, true);
  }
  return changed;
}

int MODst4c() {
  ask(MZ("Czy podpola przenosić do nowego wiersza z wcięciem? "), 0x0040, false);
  ask(MZ("Czy dodawać wcięcie po dodatkowej nowej linii? "), 0x0020, false);
  return 0;
}

int MODst4() {
  MODmas2b(0);
  EKRpri2(423, MZ(" ZMIANA SPOSOBU WYŚWIETLANIA NAZW "));
  GOTOXY2(600);
  // The sum covers the field rule and the two subfield rules. One change in either group clears
  // the exceptions of fields and subfields alike, since the loop below runs over the whole mask.
  // The indentation answers are not counted.
  int changed = MODst4a();
  changed += MODst4b();
  MODst4c();
  // A rule switched the other way: the exceptions to it no longer mean
  // what they meant.
  if (changed != 0)
    for (int e = 0; e < OPInaz.count; ++e) OPInaz.el[e].flags = static_cast<uint8_t>(OPInaz.el[e].flags & ~kNameException);
  return 0;
}

int MODst8() {
  MODmas2b(0);
  EKRpri2(423, MZ(" ZMIANA SPOSOBU WYŚWIETLANIA ZNAKÓW ~ I | "));
  GOTOXY2(600);
  ask(MZ("Czy pomijać wężyki oznaczające akcenty? "), 0x1000, false);
  ask(MZ("Czy pomijać kreski pionowe (dot. indeksowania)? "), 0x0800, false);
  return 0;
}

// --------------------------------------------------------------- the order

int MODst6me(int subfields) {
  MENUsep(subfields ? MZ(" KOLEJNOŚĆ PODPÓL ") : MZ("  KOLEJNOŚĆ  PÓL  "), 0, 0);
  EKRpri2(323, subfields ? MZ(" USTAWIENIE KOLEJNOŚCI PODPÓL ") : MZ(" USTAWIENIE KOLEJNOŚCI PÓL "));
  // Screen positions are row * 100 + column, so 2207 is row 22, column 7.
  EKRpriNR(2207, "?", " HELP ", 1);
  EKRpriNR(2220, "X", " WSZYSTKIE NUMERY = 25 ", 1);
  EKRpriNR(2250, "Enter", MZ(" KOŃCZ "), 1);
  EKRpriNR(2307, "+ -", " WSZYSTKIE NUMERY +5 lub -1 ", 1);
  EKRpriNR(2340, "nrkol = 999:", " od tego miejsca + 5 ", 1);
  EKRpri1(2407, subfields ? MZ("Numer przed nazwą podpola (nrkol) określa kolejność wyświetlania")
                          : MZ("Numer przed nazwą pola (nrkol) określa kolejność wyświetlania"));
  return 0;
}

// Enter on an empty line asks again, so once an element is chosen the dialog ends only with an
// accepted number or 999.
int MODst6xy(int e, int field) {
  for (;;) {
    printN(1);
    printw("podaj nrkol:   ");
    KURSOR(1);
    char typed[8] = {};
    const int n = scanjww(typed, 3);
    KURSOR(0);
    if (n == 0) continue;
    int32_t v = 0;
    size_t used = 0;
    // The whole input must be consumed as digits; a number followed by other characters is refused
    // like one that is too large.
    const bool digits = plat::number_digits(std::string_view(typed, static_cast<size_t>(n)), INT32_MAX, &v, &used) ==
                            plat::kNumberRead &&
                        used == static_cast<size_t>(n);
    // This test has to come before the limit, because 999 is above 512 and would be refused as an
    // order number.
    if (digits && v == 999) {
      // The element and every one of its set after it in the display
      // order (a greater number, or an equal one later in the structure)
      // move up by 5.
      const int own = OPInaz.el[e].order;
      for (int x : setOf(field))
        if (x == e || OPInaz.el[x].order > own || (OPInaz.el[x].order == own && x > e))
          OPInaz.el[x].order = static_cast<uint16_t>(std::min(OPInaz.el[x].order + 5, 0xFFFF));
      return 0;
    }
    if (!digits || v > kHighestOrder) {
      BLAN(kMsgBadNumber);
      continue;
    }
    OPInaz.el[e].order = static_cast<uint16_t>(v);
    return 0;
  }
}

int MODst6x1(int field) {
  const std::vector<int> set = setOf(field);
  printN(1);
  printw(field < 0 ? MZ("podaj nazwę pola:   ") : MZ("podaj nazwę podpola:   "));
  char typed[kElementNameSize + 1] = {};
  const int n = readName(set, typed);
  if (n == 0) return -1;
  // For + and - only the first character is looked at, but X must stand alone, so names that
  // merely begin with X can still be chosen.
  if (typed[0] == '+') {
    // The cap at 0xFFFF keeps the 16-bit number from wrapping round to a small one, which would
    // send the element to the front.
    for (int e : set) OPInaz.el[e].order = static_cast<uint16_t>(std::min(OPInaz.el[e].order + 5, 0xFFFF));
    return 0;
  }
  if (typed[0] == '-') {
    // Numbers stop at 0, so repeated use can merge them: 0 and 1 both become 0, and a later + does
    // not bring the difference back.
    for (int e : set)
      if (OPInaz.el[e].order >= 1) --OPInaz.el[e].order;
    return 0;
  }
  if (typed[0] == 'X' && n == 1) {
    for (int e : set) OPInaz.el[e].order = 25;
    return 0;
  }
  const int e = find(set, typed);
  // An unknown name returns 0, not -1, so the calling loop redraws and asks again instead of
  // ending the dialog.
  if (e < 0) {
    BLAN(field < 0 ? kMsgNoField : kMsgNoSubfield);
    return 0;
  }
  return MODst6xy(e, field);
}

int MODst6a3() {
  size_t longest = 0;
  for (int e : setOf(-1)) longest = std::max(longest, nameOf(e).size());
  return longest <= 3 ? 3 : (longest == 4 ? 4 : (longest <= 8 ? 8 : 12));
}

int MODst6a1() {
  const std::vector<int> order = inOrder(-1);
  const int w = MODst6a3();
  // A cell takes 5 characters for the number, the name width and 3 blanks. Width 3 gives 80 / 11 =
  // 7 names in a row, width 12 gives 80 / 20 = 4.
  const int perRow = 80 / (w + 8);
  size_t i = 0;
  while (i < order.size()) {
    for (int row = 4; row <= 17; ++row) CLREKRi(row);
    for (int row = 4; row <= 17 && i < order.size(); ++row)
      for (int c = 0; c < perRow && i < order.size(); ++c, ++i) {
        const int e = order[i];
        EKRpri1a(row * 100 + c * (w + 8), "$$$: ", OPInaz.el[e].order);
        EKRpri1(row * 100 + c * (w + 8) + 5, nameOf(e).substr(0, static_cast<size_t>(w)).c_str());
      }
    // The last page does not wait for a key, so the caller's prompt follows at once in row 18,
    // just below the list.
    if (i >= order.size()) break;
    // A full page: Home from the start, Enter on, F10 stops.
    MENUsep(MZ("WYPISANIE  \"nrkol\""), 0, 0);
    EKRpriNR(2207, "Home", MZ(" OD POCZĄTKU "), 1);
    EKRpriNR(2230, "Enter", " DALEJ ", 1);
    EKRpriNR(2250, "F10", " PRZERWIJ ", 1);
    for (;;) {
      const int k = getzn("*", "*", 0);
      // Forward: Enter, right, down, End, PgDn and their Ctrl forms; back
      // to the start: Home, left, up, PgUp and theirs.
      if (k == kKeyEnter || k == kKeyRight || k == kKeyDown || k == kKeyEnd || k == kKeyPgDn ||
          k == kKeyCtrlRight || k == kKeyCtrlDown || k == kKeyCtrlEnd || k == kKeyCtrlPgDn)
        break;
      if (k == kKeyHome || k == kKeyLeft || k == kKeyUp || k == kKeyPgUp || k == kKeyCtrlHome ||
          k == kKeyCtrlLeft || k == kKeyCtrlUp || k == kKeyCtrlPgUp) {
        // Starting again from 0 makes the outer loop clear the rows and draw the first page.
        i = 0;
        break;
      }
      if (k == kKeyF10 || k == kKeyShiftF10 || k == kKeyCtrlF10) return 0;
    }
  }
  return 0;
}

int MODst6b1(int field) {
  printw("Pole: ");
  printw(nameOf(field).c_str());
  printN(1);
  for (int e : inOrder(field)) {
    printw1("$$$: ", OPInaz.el[e].order);
    printw(nameOf(e).c_str());
    printw("   ");
  }
  return 0;
}

int MODst6a() {
  // The bit is set on entering, even if no number is changed afterwards; MODst6c is what clears
  // it.
  OPInaz.flags |= 0x4000;
  for (;;) {
    MODmas2b(0);
    MODst6me(0);
    MODst6a1();
    GOTOXY2(1800);
    // Each change goes round the loop, so the list is drawn again in the new order before the next
    // question.
    if (MODst6x1(-1) == -1) return 0;
  }
}

int MODst6b(int flag) {
  OPInaz.flags |= 0x4000;
  for (;;) {
    MODmas2b(0);
    MODst6me(1);
    GOTOXY2(600);
    printw(MZ("podaj nazwę pola (\"?\" - help, \"Enter\" - koniec):   "));
    char typed[kElementNameSize + 1] = {};
    // Position 0 is a valid field, so a caller passing flag needs -1 to tell Enter from a choice.
    if (readName(setOf(-1), typed) == 0) return flag ? -1 : 0;
    const int field = find(setOf(-1), typed);
    if (field < 0) {
      BLAN(kMsgNoField);
      continue;
    }
    // The chosen field's subfields are shown and asked for repeatedly until Enter; only then does
    // flag decide between returning the field and asking for another.
    for (;;) {
      MODmas2b(0);
      MODst6me(1);
      GOTOXY2(600);
      MODst6b1(field);
      if (MODst6x1(field) == -1) break;
    }
    if (flag) return field;
  }
}
