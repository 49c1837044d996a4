// Element names and code signs of a mask (see MODnaz.h).
#include "programs/nux/MODnaz.h"

#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "programs/nux/MODst.h"
#include "programs/nux/NUXdop.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"
#include "storage/ascii.h"

// Changes the names and two-byte code signs of the elements of the mask held in the global OPInaz,
// by dialog or by copying from another mask or another database. MODnazX runs the menu: MODnazX2
// takes a key, MODnazX3 starts the operation, and the menu is drawn again until F10 or a failure.
// The dialogs go through the elements with MODnazE. Copying from a mask keeps the edited one in
// IOPInaz meanwhile; copying from a database first writes it out and reads it back afterwards, as
// both reuse the same globals. NAZjedn, set from the menu, lets typed names repeat.
bool NAZjedn = false;

namespace {

constexpr int kMsgNoCommonNames = 1090;
constexpr int kMsgNoBlanks = 1125;
constexpr int kMsgSomeBlanksKept = 1155;
constexpr int kMsgNameExists = 1200;
constexpr int kMsgAllBlanksReplaced = 1235;
constexpr uint8_t kFiller = kNameFiller;

using nuxwalk::fieldOf;
using nuxwalk::isField;
using nuxwalk::isSub;

// The smaller of the structure's and the mask's counts, so that an index below it is valid in both
// OPIstr and OPInaz. It follows whichever description is loaded at the moment, so its value can
// change after each read.
int elements() { return OPIstr.count < OPInaz.count ? OPIstr.count : OPInaz.count; }

// Compares the length first and then just that many bytes, so the padding after a name plays no
// part. The length test in the memcmp keeps it from reading past the name field.
bool sameName(const MaskElement& a, const MaskElement& b) {
  return a.nameLen == b.nameLen && std::memcmp(a.name, b.name, a.nameLen <= kElementNameSize ? a.nameLen : 0) == 0;
}

// The element whose name equals `probe` among the set of e: the other
// fields for a field, the other subfields of its field for a subfield
// (e itself counts when withSelf); -1 none.
int holderOf(int e, const MaskElement& probe, bool withSelf) {
  if (isField(e)) {
    for (int g = 0; g < elements(); ++g)
      if (isField(g) && (withSelf || g != e) && sameName(OPInaz.el[g], probe)) return g;
    return -1;
  }
  // The subfields of a field stand directly behind it, so the scan starts one after the field and
  // stops at the next field. The same subfield name under another field is therefore no clash.
  for (int s = fieldOf(e) + 1; s < elements() && isSub(s); ++s)
    if ((withSelf || s != e) && sameName(OPInaz.el[s], probe)) return s;
  return -1;
}

// The typed bytes as a stored name: blanks as the filler, padded with it;
// the empty name is one filler.
void storeName(MaskElement& el, const char* typed, int n) {
  std::memset(el.name, kFiller, kElementNameSize);
  // An empty answer still gets length 1, with the filler from the memset as its one character.
  // MODnazY recognises the empty name by exactly this form.
  if (n <= 0) {
    el.nameLen = 1;
    return;
  }
  for (int i = 0; i < n && i < kElementNameSize; ++i)
    el.name[i] = typed[i] == ' ' ? static_cast<char>(kFiller) : typed[i];
  el.nameLen = static_cast<uint8_t>(n < kElementNameSize ? n : kElementNameSize);
}

// The title line of a dialog: the text at row 4.
void title(const char* text, const char* what = "") {
  // Screen positions given as one number are row times 100 plus column: 420 is row 4, column 20,
  // and the cursor then goes to row 6, column 0.
  EKRpri2(420, (std::string(text) + what).c_str());
  GOTOXY2(600);
}

// Reads one code-sign byte: a character (echoed), or Enter for none (0).
char readSign() {
  for (;;) {
    // Keys outside 32 to 255 are passed over without an echo and the loop waits on, so a function
    // key cannot end up as a sign.
    const int k = getzn("*", "*", 0);
    if (k == kKeyEnter) {
      pric0(' ');
      return 0;
    }
    if (k >= 32 && k < 256) {
      pric0(k);
      return static_cast<char>(k);
    }
  }
}

// The present code signs in round brackets (the nonzero bytes).
void showSigns(int e) {
  // Six bytes are just enough for the longest text: the opening bracket, two signs, the closing
  // bracket, a blank and the final zero. A longer shortName would need a larger buffer.
  char text[6] = {'('};
  int n = 1;
  for (char c : OPInaz.el[e].shortName)
    if (c != 0) text[n++] = c;
  text[n++] = ')';
  text[n++] = ' ';
  text[n] = 0;
  printw(text);
}

}  // namespace

// The bar of the name dialogs.
void MENUnpq(int subfields) {
  printN(1);
  printw(subfields ? MZ("czy zmienić nazwę wymienionego podpola: (\"Enter\" - bez zmian)")
                   : MZ("czy zmienić nazwę wymienionego pola: (\"Enter\" - bez zmian)"));
  NUXmen00(subfields ? MZ("ZMIANA NAZW PODPÓL") : MZ("ZMIANA NAZW PÓL"), subfields);
  EKRpriNR(2107, "T", MZ(" ZMIEŃ NAZWĘ "), 1);
  EKRpriNR(2127, "N", " NIE ZMIENIAJ ", 1);
  if (NAZjedn) EKRpri1(2300, MZ("Nazwy mogą być niejednoznaczne"));
}

void MENUns() {
  NUXmen00("ZNAKI UMOWNE", 1);
  EKRpriNR(2107, "T", MZ(" ZMIEŃ ZNAKI "), 1);
  EKRpriNR(2127, "N", " NIE ZMIENIAJ ", 1);
}

namespace {

// The mask number of a dialog that asks one: -1 Enter, else the number.
int askMask() {
  for (;;) {
    // The answer -2 asks the question again; callers have to test for -1 alone.
    const int m = NUXmas(1);
    if (m != -2) return m;
  }
}

}  // namespace

// --------------------------------------------------------------- the walk

void MODnazE(int kind, const std::function<int(int)>& ask) {
  // The walk works on a list of element numbers fixed at the start: kind 0 takes the fields, 1 the
  // subfields, 2 both. `i` is a place in that list, not an element number. `ask` handles one
  // element, and its result decides where the walk goes next; 0 (changed) and other values without
  // a case of their own move one place on.
  std::vector<int> list;
  for (int e = 0; e < elements(); ++e)
    if (kind == 2 || isSub(e) == (kind == 1)) list.push_back(e);
  const int n = static_cast<int>(list.size());
  // The first position of the list that belongs to field g, -1 none.
  auto firstOf = [&](int g) {
    for (int k = 0; k < n; ++k)
      if (fieldOf(list[k]) == g) return k;
    return -1;
  };
  int i = 0;
  while (i < n) {
    const int e = list[i];
    const int f = fieldOf(e);
    const int a = ask(e);
    switch (a) {
      case -1:
        return;
      case 2: {  // Esc: a field chosen by the start of its name
        // The chosen field may have no element in the list, for example a field without subfields
        // in a walk of subfields. The walk then beeps and asks about the same element again.
        const int k = firstOf(NUXescp(f));
        if (k < 0) BUCZ();
        else i = k;
        break;
      }
      case 3:
        i = 0;
        break;
      case 4: {  // F4: the nearest earlier field that the walk meets
        // Example: the list holds three subfields of one field at places 0 to 2 and two of the
        // next at 3 and 4. From place 4, place 3 is skipped as the same field, place 2 belongs to
        // the earlier one, and the walk goes to that field's first place, 0. With no earlier field
        // it beeps and returns to the start of the present one.
        int k = -1;
        for (int j = i - 1; j >= 0 && k < 0; --j)
          if (fieldOf(list[j]) != f) k = firstOf(fieldOf(list[j]));
        if (k < 0) {
          BUCZ();
          k = firstOf(f);
        }
        i = k;
        break;
      }
      case 5:  // up or left: the previous subfield of the field (fields: the previous field)
        // In a walk of subfields the step back stays inside the field: at its first subfield the
        // key just beeps. F4 is the way to an earlier field.
        if (kind == 0 && i > 0) --i;
        else if (kind != 0 && i > 0 && isSub(e) && isSub(list[i - 1]) && fieldOf(list[i - 1]) == f) --i;
        else BUCZ();
        break;
      case 6: {  // F5: the next field; past the last one the walk ends
        int k = i + 1;
        while (k < n && fieldOf(list[k]) == f) ++k;
        i = k;
        break;
      }
      default:
        ++i;
    }
  }
}

// --------------------------------------------------------------- the menu

int MODnazX() {
  // Permission for repeated names lasts for one stay in this menu; each new entry starts with the
  // uniqueness check on.
  NAZjedn = false;
  for (;;) {
    MODnazX1();
    // A result of 0 draws the menu again, which is also how the Ctrl+F9 line disappears once that
    // key has been used.
    const int rc = MODnazX2();
    if (rc == 1) return 0;
    if (rc < 0) return -1;
  }
}

int MODnazX1() {
  MODmas2b(1);
  EKRpri1(408, MZ("F1: zmiana nazw pól"));
  EKRpri1(508, MZ("Alt + F1: zamiana nazw pól na duże / małe litery"));
  EKRpri1(608, MZ("F2: kopiowanie nazw pól z innej maski"));
  EKRpri1(708, MZ("Alt + F2: uzupełnienie nazw pól wg innej maski"));
  EKRpri1(808, MZ("F3: kopiowanie nazw pól z innej bazy"));
  EKRpri1(908, MZ("F4: zmiana nazw podpól"));
  EKRpri1(1008, MZ("Alt + F4: zamiana naz podpól na duże / małe litery"));
  EKRpri1(1108, MZ("F5: kopiowanie nazw podpól z innej maski"));
  EKRpri1(1208, MZ("Alt + F5: uzupełnienie nazw podpól wg innej maski"));
  EKRpri1(1308, MZ("F6: kopiowanie nazw podpól z innej bazy"));
  EKRpri1(1408, MZ("F7: zmiana znaków umownych"));
  EKRpri1(1508, MZ("Shift + F7: ustalenie jednakowych znaków umownych dla wszystkich podpól"));
  EKRpri1(1608, MZ("F8: kopiowanie znaków umownych z innej maski"));
  EKRpri1(1708, MZ("F9: kopiowanie znaków umownych z innej bazy"));
  if (!NAZjedn) EKRpri1(1808, MZ("Ctrl  + F9: pozwól na niejednoznaczność nazw pól i podpól"));
  EKRpri1(1908, MZ("Alt   + F9: zamiana spacji w nazwach pól i podpól na \"_\""));
  EKRpri1(2008, "F10:koniec");
  return 0;
}

// 1 on F10, -1 when the operation failed, else 0.
int MODnazX2() {
  KURSOR(0);
  for (;;) {
    const int k = getzn("*", "*", 0);
    switch (k) {
      case kKeyF10:
        return 1;
      case kKeyCtrlF9:
        // Ctrl+F9 only switches the permission on. Pressed again it is ignored, and the menu no
        // longer shows it.
        if (NAZjedn) continue;
        NAZjedn = true;
        return 0;
      case kKeyF1: case kKeyAltF1: case kKeyF2: case kKeyAltF2: case kKeyF3: case kKeyF4: case kKeyAltF4:
      case kKeyF5: case kKeyAltF5: case kKeyF6: case kKeyF7: case kKeyShiftF7: case kKeyF8: case kKeyF9:
      case kKeyAltF9:
        return MODnazX3(k);
      default:
        continue;
    }
  }
}

// The number passed on selects what is copied: for MODnazV 0 field names, 1 subfield names, 2 code
// signs, 3 and 4 completing field or subfield names; for MODnazB 0 to 2 mean the same as there.
// The operations return 0 or -1, and must not return 1, which MODnazX would take for F10.
int MODnazX3(int key) {
  MODmas2b(1);
  switch (key) {
    case kKeyF1: return MODnazp();
    case kKeyAltF1: return MODnazpl(0);
    case kKeyF2: return MODnazV(0);
    case kKeyAltF2: return MODnazV(3);
    case kKeyF3: return MODnazB(0);
    case kKeyF4: return MODnazq();
    case kKeyAltF4: return MODnazpl(1);
    case kKeyF5: return MODnazV(1);
    case kKeyAltF5: return MODnazV(4);
    case kKeyF6: return MODnazB(1);
    case kKeyF7: return MODnazs(0);
    case kKeyShiftF7: return MODnazs(1);
    case kKeyF8: return MODnazV(2);
    case kKeyF9: return MODnazB(2);
    case kKeyAltF9: return MODnazY();
    default: return 0;
  }
}

// ------------------------------------------------------------ names

int MODnazpq(int field, int e) {
  printw(MZ(" nowa nazwa (\"Enter\" gdy pusta): "));
  KURSOR(1);
  char typed[kElementNameSize + 1] = {};
  const int n = scanjww(typed, kElementNameSize);
  KURSOR(0);
  // The new name is built in a copy, so that a refused one leaves the element untouched.
  MaskElement probe = OPInaz.el[e];
  storeName(probe, typed, n);
  (void)field;
  // The element itself is included in the check, so typing its present name again also brings the
  // message and changes nothing. An empty name counts like any other: a second empty one among the
  // same set is refused unless NAZjedn is set.
  if (!NAZjedn && holderOf(e, probe, true) >= 0) {
    BLAN(kMsgNameExists);
    return 1;
  }
  OPInaz.el[e].nameLen = probe.nameLen;
  std::memcpy(OPInaz.el[e].name, probe.name, kElementNameSize);
  return 0;
}

// The answer of NUXodp is handed back to MODnazE, which moves by it; 0 asks for the new name
// first. The result of MODnazpq is not used, so after a refused name the walk still goes on to the
// next field.
int MODnazp() {
  title(MZ(" ZMIANA NAZW PÓL "));
  MENUnpq(0);
  MODnazE(0, [](int e) {
    printN(1);
    printw("   ");
    NUXpole(e, 1, 1);
    const int a = NUXodp();
    if (a == 0) {
      printN(1);
      MODnazpq(-1, e);
    }
    return a;
  });
  return 0;
}

int MODnazq() {
  title(MZ(" ZMIANA NAZW PODPÓL "));
  MENUnpq(1);
  MODnazE(1, [](int e) {
    NUXpolx(fieldOf(e), e, 0);
    const int a = NUXodp();
    if (a == 0) {
      printN(1);
      MODnazpq(fieldOf(e), e);
    }
    return a;
  });
  return 0;
}

namespace {

// Reads one of the keys '1'.. up to `last`, or Enter (0).
int readChoice(char last) {
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyEnter) return 0;
    if (k >= '1' && k <= last) {
      pric0(k);
      return k - '0';
    }
  }
}

// Letters outside ASCII are looked up in a pair of neighbouring rows of WGtab, the lower case in
// `row` and the upper case in `row + 1`. wsklitB[0] picks the pair: 0 or a negative value gives
// rows 3 and 4, 1 gives rows 5 and 6. The filler is returned as it is, so that blanks in a name
// survive.
int convertCase(int c, bool toUpper) {
  if (c == kFiller) return c;
  const int row = 2 * (wsklitB[0] < 0 ? 0 : wsklitB[0]) + 3;
  if (toUpper) {
    if (asciiLower(c)) return asciiUpper(c);
    return WGtab(c, row, row + 1, 0);
  }
  if (c >= 'A' && c <= 'Z') return c + 32;
  return WGtab(c, row + 1, row, 0);
}

}  // namespace

// Enter at either question leaves all names as they were. Otherwise the change is made directly in
// OPInaz, without a call of holderOf, so two names that differed only in case can become equal.
int MODnazpl(int subfields) {
  title(subfields ? MZ(" ZMIANA NAZW PODPÓL ") : MZ(" ZMIANA NAZW PÓL "));
  printw(MZ("Uwaga: Operacja nie sprawdza jednoznaczności nazw"));
  printN(2);
  printw(MZ("Co zamieniać:  1.pierwszą literę     2.od drugiej litery   3.wszystkie litery  "));
  const int what = readChoice('3');
  if (what == 0) return 0;
  printN(1);
  printw(MZ("Jak zamieniać: 1.na małe litery      2.na duże litery  "));
  const int how = readChoice('2');
  if (how == 0) return 0;
  for (int e = 0; e < elements(); ++e) {
    if (isSub(e) != (subfields != 0)) continue;
    MaskElement& el = OPInaz.el[e];
    const int len = el.nameLen > kElementNameSize ? kElementNameSize : el.nameLen;
    // The half-open range from..to holds the letters to change. For a name of 5 characters, choice
    // 1 gives 0..1, choice 2 gives 1..5 and choice 3 gives 0..5; an empty range leaves the name
    // alone.
    const int from = what == 2 ? 1 : 0;
    const int to = what == 1 ? (len > 0 ? 1 : 0) : len;
    for (int i = from; i < to; ++i)
      el.name[i] = static_cast<char>(convertCase(static_cast<uint8_t>(el.name[i]), how == 2));
  }
  printN(1);
  printw("Wykonane");
  // Waits for Esc, since the menu redraws the screen as soon as this returns.
  while (getzn("*", "*", 0) != kKeyEsc) {
  }
  return 0;
}

// ------------------------------------------------------------ code signs

int MODnazs1(int field, int subfield) {
  NUXpolx(field, subfield, 0);
  showSigns(subfield);
  return 0;
}

// Both signs are read before anything is stored, and Enter for a sign stores 0, which showSigns
// leaves out. A negative element gives the same pair to every subfield; otherwise just the one
// element is changed.
int MODnazs2(int element) {
  KURSOR(1);
  const char a = readSign();
  const char b = readSign();
  KURSOR(0);
  for (int e = 0; e < elements(); ++e)
    if (element < 0 ? isSub(e) : e == element) {
      OPInaz.el[e].shortName[0] = a;
      OPInaz.el[e].shortName[1] = b;
    }
  return 0;
}

int MODnazs(int allAlike) {
  title(MZ(" ZMIANA ZNAKÓW UMOWNYCH "));
  if (allAlike) {
    EKRpri1(900, MZ("Podaj nowe znaki umowne (2 znaki)  "));
    GOTOXY2(935);
    return MODnazs2(-1);
  }
  MENUns();
  EKRpri2(600, MZ(" UWAGA: "));
  EKRpri1(608, MZ("w nawiasie podano aktualne znaki umowne; jeśli znak"));
  EKRpri1(708, MZ("umowny ma być pominięty, to w odpowiedzi należy podać \"Enter\""));
  GOTOXY2(900);
  printw(MZ("Czy zmienić znaki umowne wymienionego podpola: (\"Enter\" - bez zmian)"));
  MODnazE(1, [](int e) {
    MODnazs1(fieldOf(e), e);
    const int a = NUXodp();
    if (a == 0) {
      printw(MZ("  nowe znaki umowne (2 znaki): "));
      MODnazs2(e);
    }
    return a;
  });
  return 0;
}

// ------------------------------------------------ save and another mask

int MODnazW(int restore) {
  // Zero saves OPInaz into IOPInaz, nonzero brings it back. The count comes from the source side
  // and is held to the size of the array, so a bad count cannot make the memcpy run past it.
  // Elements beyond the count are not copied.
  const int n = (restore ? IOPInaz.count : OPInaz.count);
  const int count = n < 0 ? 0 : (n > kMaxElements ? kMaxElements : n);
  MaskRecord& to = restore ? OPInaz : IOPInaz;
  const MaskRecord& from = restore ? IOPInaz : OPInaz;
  MODnazV1(restore);
  std::memcpy(to.el, from.el, sizeof(MaskElement) * static_cast<size_t>(count));
  return 0;
}

// Copies the mask's header without its elements. MODnazV relies on this: after the model is read
// it puts the edited mask's header back while the model's elements stay in OPInaz for MODnazV2 to
// merge.
int MODnazV1(int restore) {
  MaskRecord& to = restore ? OPInaz : IOPInaz;
  const MaskRecord& from = restore ? IOPInaz : OPInaz;
  to.flags = from.flags;
  to.count = from.count;
  std::memcpy(to.name, from.name, sizeof to.name);
  return 0;
}

// Merges one element. On entry OPInaz holds the model's element and IOPInaz the edited mask's own,
// so a part is taken from the model by leaving it alone and kept by copying it back. A `how`
// outside 0 to 4 restores the whole element.
int MODnazV2(int how, int element) {
  if (element < 0 || element >= kMaxElements) return 0;
  const MaskElement& own = IOPInaz.el[element];
  MaskElement& d = OPInaz.el[element];
  if (how < 0 || how > 4) {
    d = own;
    return 0;
  }
  const bool sub = isSub(element);
  // The order and the flags stay those of the edited mask in every kind of copy; just names and
  // code signs can come from the model.
  d.order = own.order;
  d.flags = own.flags;
  if (how <= 2) {
    const bool takeName = (how == 0 && !sub) || (how == 1 && sub);
    if (!takeName) {
      d.nameLen = own.nameLen;
      std::memcpy(d.name, own.name, kElementNameSize);
    }
    // For kind 2 the names were put back above, and skipping this line is what lets the model's
    // code signs through.
    if (how != 2) std::memcpy(d.shortName, own.shortName, 2);
    return 0;
  }
  std::memcpy(d.shortName, own.shortName, 2);
  const bool ofKind = (how == 3 && !sub) || (how == 4 && sub);
  if (ofKind) return MODnazV2a(how, element);
  d.nameLen = own.nameLen;
  std::memcpy(d.name, own.name, kElementNameSize);
  return 0;
}

// Builds the model's name, a separator and the element's own name, cut to 12 characters in all.
// With a model name of 5 and an own name of 8 characters, n is the smaller of 11 - 5 and 8, so 6
// are kept and the new length is 5 + 1 + 6 = 12.
int MODnazV2a(int kind, int element) {
  if (element < 0 || element >= kMaxElements) return 0;
  MaskElement& d = OPInaz.el[element];
  const MaskElement& own = IOPInaz.el[element];
  const char separator = kind == 4 ? ')' : '.';
  const int lm = d.nameLen > kElementNameSize ? kElementNameSize : d.nameLen;
  const int lo = own.nameLen > kElementNameSize ? kElementNameSize : own.nameLen;
  const int n = (11 - lm) < lo ? 11 - lm : lo;
  // An own name that already begins with the model's is kept, so completing from the same model
  // twice does not put the prefix on again. It is also kept when the model's name has 11 or more
  // characters, as nothing of it would fit behind the separator.
  const bool startsWithModel = lo >= lm && std::memcmp(own.name, d.name, static_cast<size_t>(lm)) == 0;
  if (startsWithModel || n <= 0) {
    d.nameLen = own.nameLen;
    std::memcpy(d.name, own.name, kElementNameSize);
    return 0;
  }
  char out[kElementNameSize];
  std::memset(out, kFiller, kElementNameSize);
  std::memcpy(out, d.name, static_cast<size_t>(lm));
  out[lm] = separator;
  std::memcpy(out + lm + 1, own.name, static_cast<size_t>(n));
  std::memcpy(d.name, out, kElementNameSize);
  d.nameLen = static_cast<uint8_t>(lm + 1 + n);
  return 0;
}

int MODnazV(int kind) {
  static const char* const kWhat[] = {MZ("nazwy pól"), MZ("nazwy podpól"), "znaki umowne", MZ("nazwy pól"),
                                      MZ("nazwy podpól")};
  if (kind < 0 || kind > 4) return 0;
  title(kind < 3 ? MZ(" KOPIOWANIE Z INNEJ MASKI: ") : MZ(" DOPISANIE  Z INNEJ MASKI: "), kWhat[kind]);
  // The save has to come before CZYTopin, which reads the model over the edited mask in OPInaz.
  MODnazW(0);
  const int edited = nrmas;
  const int model = askMask();
  if (model == -1) return 0;
  if (CZYTopin(0, model) != 0) {
    // The edited mask stays as it was.
    MODnazW(1);
    nrmas = edited;
    return -1;
  }
  // A model whose count differs is used as far as both reach; the rest of
  // the edited mask stays as it was.
  const int modelCount = OPInaz.count;
  nrmas = edited;
  // This overwrites OPInaz.count with the edited mask's, so the model's count has to be taken
  // before it. With 40 elements in the edited mask and 30 in the model, elements 0 to 29 are
  // merged and 30 to 39 are restored whole by -1.
  MODnazV1(1);
  const int count = OPInaz.count;
  for (int e = 0; e < count; ++e) MODnazV2(e >= modelCount || e >= OPIstr.count ? -1 : kind, e);
  return 0;
}

// ------------------------------------------------- another database

bool MODnazB2(std::vector<int>& counterpart) {
  // Both databases are read into the same globals, so what the comparison needs, the kind of each
  // element and its name, is copied out after each read. isSub has to be asked then too, as it
  // looks at the structure loaded at that time.
  struct Side {
    std::vector<bool> sub;
    std::vector<MaskElement> el;
  };
  auto take = [](Side& s) {
    const int n = elements();
    s.sub.resize(static_cast<size_t>(n));
    s.el.assign(OPInaz.el, OPInaz.el + n);
    for (int e = 0; e < n; ++e) s.sub[static_cast<size_t>(e)] = isSub(e);
  };
  Side here, there;
  // The names compared are those loaded by MODopis(0) and CZYTopi(1, 0), not those of the mask
  // being edited. When this returns true the globals hold the other database, which MODnazB1
  // counts on.
  if (MODopis(0) != 0) return false;
  take(here);
  if (CZYTopi(1, 0) != 0) return false;
  take(there);
  const int n0 = static_cast<int>(here.el.size()), n1 = static_cast<int>(there.el.size());
  // One entry for each element here: the number of the matching element there, or -1. Where a name
  // occurs more than once there, the first match is taken.
  counterpart.assign(static_cast<size_t>(n0), -1);
  int field = -1;  // this database's current field
  for (int e = 0; e < n0; ++e) {
    if (!here.sub[static_cast<size_t>(e)]) {
      field = e;
      for (int g = 0; g < n1; ++g)
        if (!there.sub[static_cast<size_t>(g)] && sameName(there.el[static_cast<size_t>(g)], here.el[static_cast<size_t>(e)])) {
          counterpart[static_cast<size_t>(e)] = g;
          break;
        }
      continue;
    }
    // A subfield is looked for only under the counterpart of its own field. If field 4 here
    // matches field 9 there, its subfields are compared with those from 10 up to the next field;
    // if the field has no match, its subfields keep -1.
    const int g = field < 0 ? -1 : counterpart[static_cast<size_t>(field)];
    if (g < 0) continue;
    for (int s = g + 1; s < n1 && there.sub[static_cast<size_t>(s)]; ++s)
      if (sameName(there.el[static_cast<size_t>(s)], here.el[static_cast<size_t>(e)])) {
        counterpart[static_cast<size_t>(e)] = s;
        break;
      }
  }
  return true;
}

// Kinds 0 to 2 copy field names, subfield names and code signs, 3 the mask's flag word, 4 the
// elements' flags, 5 both kinds of flags. The steps must keep their order: write the edited mask,
// match and collect from the other database, close it, read the edited mask back, and only then
// apply what was collected.
int MODnazB(int kind) {
  static const char* const kWhat[] = {MZ("nazwy pól"),           MZ("nazwy podpól"),
                                      "znaki umowne",             MZ("sposób wyświetlania"),
                                      MZ("zestaw pól i podpól"), MZ("sposób wyśw. i zestaw podpól")};
  if (kind < 0 || kind > 5) return 0;
  const int edited = nrmas;
  // The edited mask is read again from the description afterwards.
  if (ZAPopin(0, 1, edited) != 0 || ZAPopio(0, 1) != 0) return -1;
  MODmas2b(1);
  title(MZ(" KOPIOWANIE Z INNEJ BAZY: "), kWhat[kind]);
  // Without another database to copy from, the edited mask is still read again before returning,
  // and the result is then that of the reading.
  if (MODinna() != 0) return MODopis(edited) == 0 ? 0 : -1;
  bool failed = false;
  bool copy = false;
  uint16_t flagWord = 0;
  std::vector<int> cp;
  std::vector<MaskElement> taken;
  // A block run once, so that each break, for a failure or for Enter, still reaches the closing of
  // slot 1 and the reading back of the edited mask.
  do {
    if (!MODnazB2(cp)) {
      failed = true;
      break;
    }
    bool any = false;
    for (int g : cp) any = any || g >= 0;
    if (!any) {
      BLAN(kMsgNoCommonNames);
      // Kind 3 goes on without common names because it copies just the flag word, which belongs to
      // no element.
      if (kind != 3) break;
    }
    const int m = askMask();
    if (m == -1) break;
    if (CZYTopin(1, m) != 0) {
      failed = true;
      break;
    }
    MODnazB1(cp, taken, &flagWord);
    copy = true;
  } while (false);
  ZAMbaz(1);
  if (MODopis(edited) != 0) return -1;
  if (!copy) return failed ? -1 : 0;
  return MODnazB3(kind, cp, taken, flagWord);
}

int MODnazB1(std::vector<int>& counterpart, std::vector<MaskElement>& taken, uint16_t* flagWord) {
  *flagWord = OPInaz.flags;
  // Positions of the other database bounded by its mask's and its
  // structure's counts.
  const int bound = elements();
  // The elements are copied by value, since the next MODopis reads the edited mask over them.
  // Elements without a counterpart keep an empty entry that MODnazB3 skips.
  taken.assign(counterpart.size(), MaskElement{});
  for (size_t e = 0; e < counterpart.size(); ++e) {
    if (counterpart[e] >= bound) counterpart[e] = -1;
    if (counterpart[e] >= 0) taken[e] = OPInaz.el[counterpart[e]];
  }
  return 0;
}

// Expects the edited mask to be loaded again, because elements() and isSub refer to this database
// here. Names are copied without a check for repeats.
int MODnazB3(int kind, const std::vector<int>& counterpart, const std::vector<MaskElement>& taken, uint16_t flagWord) {
  if (kind == 3 || kind == 5) OPInaz.flags = flagWord;
  // The structure and mask just loaded may give another count than the lists made earlier, so the
  // loop goes as far as the shortest of the three.
  int n = elements() < static_cast<int>(counterpart.size()) ? elements() : static_cast<int>(counterpart.size());
  if (n > static_cast<int>(taken.size())) n = static_cast<int>(taken.size());
  for (int e = 0; e < n; ++e) {
    if (counterpart[static_cast<size_t>(e)] < 0) continue;
    const MaskElement& t = taken[static_cast<size_t>(e)];
    MaskElement& d = OPInaz.el[e];
    const bool sub = isSub(e);
    if ((kind == 0 && !sub) || (kind == 1 && sub)) {
      d.nameLen = t.nameLen;
      std::memcpy(d.name, t.name, kElementNameSize);
    }
    if (kind == 2) std::memcpy(d.shortName, t.shortName, 2);
    if (kind == 4 || kind == 5) d.flags = t.flags;
  }
  return 0;
}

// ------------------------------------------------------- blanks to "_"

int MODnazY() {
  MENUsep(MZ(" USUWANIE  SPACJI "), 0, 0);
  bool anyBlank = false, kept = false;
  for (int e = 0; e < elements(); ++e) {
    MaskElement& el = OPInaz.el[e];
    const int len = el.nameLen > kElementNameSize ? kElementNameSize : el.nameLen;
    // A lone filler is the empty name, not a blank to replace; it would otherwise turn into "_".
    if (len == 1 && static_cast<uint8_t>(el.name[0]) == kFiller) continue;
    MaskElement probe = el;
    bool changed = false;
    for (int i = 0; i < len; ++i)
      if (static_cast<uint8_t>(probe.name[i]) == kFiller) {
        probe.name[i] = '_';
        changed = true;
      }
    if (!changed) continue;
    anyBlank = true;
    // The check sees the names already changed in this run. Of two fields both called "A B", the
    // first becomes "A_B" and the second, now clashing with it, keeps its blank. NAZjedn makes no
    // difference here.
    if (holderOf(e, probe, false) >= 0) {
      kept = true;
      continue;
    }
    std::memcpy(el.name, probe.name, kElementNameSize);
  }
  // One message sums up the run: no blanks found, some names left because of a clash, or all
  // replaced. The names already changed stay changed in the second case as well.
  BLAN(!anyBlank ? kMsgNoBlanks : (kept ? kMsgSomeBlanksKept : kMsgAllBlanksReplaced));
  return 0;
}
