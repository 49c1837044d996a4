// The element-by-element settings of a mask (see MODst5.h).
#include "programs/nux/MODst5.h"

#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "programs/nux/MODst.h"
#include "programs/nux/NUXdop.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

namespace {

// These three are bits of an element's flag byte. 0x04 must stay equal to the constant in
// MODst4.cpp, which clears the same bit when a naming rule changes.
constexpr int kExtraLine = 0x01;
constexpr int kHidden = 0x02;
constexpr int kNameException = 0x04;

using nuxwalk::fieldOf;
using nuxwalk::isField;
using nuxwalk::isSub;

bool has(int e, int bit) { return (OPInaz.el[e].flags & bit) != 0; }
void set(int e, int bit, bool on) {
  OPInaz.el[e].flags = static_cast<uint8_t>(on ? (OPInaz.el[e].flags | bit) : (OPInaz.el[e].flags & ~bit));
}
// The smaller count is used because a mask whose elements are not yet in step with the structure
// may be shorter or longer than it.
int elements() { return OPIstr.count < OPInaz.count ? OPIstr.count : OPInaz.count; }

// What a dialog walks: fields or subfields, in structure order.
std::vector<int> listOf(bool subfields) {
  std::vector<int> out;
  for (int e = 0; e < elements(); ++e)
    if (isSub(e) == subfields) out.push_back(e);
  return out;
}

// The key bar of the element dialogs, and after the dialog's question
// (the cursor stands after it) Enter's answer: the bar has no room for it.
void bar(const char* label, const char* title) {
  printw(MZ(" (\"Enter\" - bez zmian)"));
  NUXmen00(label, 0);
  EKRpri2(323, title);
  EKRpriNR(2307, "T +", " TAK ", 1);
  EKRpriNR(2320, "N -", " NIE ", 1);
  EKRpriNR(2333, "#", MZ(" TAK DO KOŃCA "), 1);
  EKRpriNR(2350, "=", MZ(" NIE DO KOŃCA "), 1);
}

// The walk shared by the dialogs.  bit: the flag asked; yesSets: "+" sets
// the bit (else clears it, the hidden bit); toEnd: "#" and "=" run to the
// end of the structure (else of the current field); fieldSet: a field's
// subfields take its hidden bit; skipHidden: subfields of a hidden field
// are hidden without asking, and F4/F5 go to shown fields only.
struct Walk {
  bool subfields;
  int bit;
  bool yesSets;
  bool toEnd;
  bool fieldSet;
  bool skipHidden;
};

// The answer is compared with yesSets, so one routine serves both senses: in the hidden dialogs
// yesSets is false and "yes" clears the bit, in the others "yes" sets it.
void apply(const Walk& w, int e, bool yes) {
  set(e, w.bit, yes == w.yesSets);
  // The subfields copy the field's new state, which overwrites what was set for them one by one.
  // Answering "yes" for a field shows all its subfields again.
  if (w.fieldSet)
    for (int s = e + 1; isSub(s) && s < elements(); ++s) set(s, kHidden, has(e, kHidden));
}

bool fieldShown(int f) { return !has(f, kHidden); }

// Answers go straight into OPInaz as the walk moves along the list, so leaving with F10 keeps
// those already given. The walk ends there or when the position passes the end of the list.
void walk(const Walk& w) {
  const std::vector<int> list = listOf(w.subfields);
  const int n = static_cast<int>(list.size());
  // sticky holds a "#" or "=" that answers for the following elements without asking; 0 means ask.
  // stickyField is the field where it was given.
  int sticky = 0, stickyField = -1;
  int i = 0;
  // The first position of the list whose field is after (forward) or
  // before the field f, meeting the wanted fields only; -1 none.
  auto positionOfField = [&](int f, bool forward) {
    if (forward) {
      for (int k = 0; k < n; ++k) {
        const int g = fieldOf(list[k]);
        if (g > f && (!w.skipHidden || fieldShown(g))) return k;
      }
      return -1;
    }
    int best = -1;
    for (int k = 0; k < n; ++k) {
      const int g = fieldOf(list[k]);
      // The list is in structure order, so the search can stop at the current field. With fields
      // 0, 3 and 6 and subfields 1, 2, 4, 5 and 7, going back from field 6 gives list position 2,
      // which is element 4, the first subfield of field 3.
      if (g >= f) break;
      if (w.skipHidden && !fieldShown(g)) continue;
      // The first element of the nearest such field.
      if (best < 0 || fieldOf(list[best]) != g) best = k;
    }
    return best;
  };
  while (i < n) {
    const int e = list[i];
    const int f = fieldOf(e);
    // Subfields of a hidden field are marked hidden and passed over before any question, which
    // keeps them in line with their field.
    if (w.skipHidden && isSub(e) && !fieldShown(f)) {
      set(e, kHidden, true);
      ++i;
      continue;
    }
    int a;
    // Without toEnd the remembered answer lapses at the first element of another field, and the
    // questions start again there.
    if (sticky != 0 && (w.toEnd || f == stickyField)) a = sticky;
    else {
      sticky = 0;
      a = MODczyZ(f, e, w.bit);
    }
    switch (a) {
      // Enter moves on without calling apply, so neither the bit nor the subfields of a field are
      // touched.
      case '\n':
        ++i;
        break;
      case 'G':
        i = 0;
        // Each jump drops the remembered answer; otherwise it would go on overwriting elements
        // from the new position without asking.
        sticky = 0;
        break;
      case 'D':
        return;
      case '>': {
        const int k = positionOfField(f, false);
        // With no earlier field to go to, the walk returns to the start of the list.
        if (k < 0) {
          BUCZ();
          i = 0;
        } else {
          i = k;
        }
        sticky = 0;
        break;
      }
      case '?': {
        const int k = positionOfField(f, true);
        // With no later field, the field dialog ends, while the subfield dialog goes back to the
        // first listed subfield of the current field.
        if (k < 0) {
          BUCZ();
          if (!w.subfields) return;  // past the last field: the dialog ends
          while (i > 0 && fieldOf(list[i - 1]) == f) --i;
        } else {
          i = k;
        }
        sticky = 0;
        break;
      }
      default: {
        // "#" is "yes" and "=" is "no" for this element too: the answer is remembered first and
        // then applied below like a plain one.
        if (a == '#' || a == '=') {
          sticky = a;
          stickyField = f;
        }
        apply(w, e, a == '+' || a == '#');
        ++i;
      }
    }
  }
}

}  // namespace

// Shows the element, a subfield after its field, with its present state, then turns the key into
// the one-character code that walk switches on. Keys outside the list are ignored and the reading
// goes on.
int MODczyZ(int field, int element, int bit) {
  printN(1);
  if (isSub(element)) NUXpole(field, 0, 1);
  NUXpole(element, 0, 1);
  // The two calls take opposite senses: NUXplmi gets 1 when the bit is set, NUXtani gets 0.
  if (bit == kHidden) NUXplmi(has(element, kHidden) ? 1 : 0);
  else NUXtani(has(element, bit) ? 0 : 1);
  for (;;) {
    int k = getzn("*", "*", 0);
    if (k == 'T' || k == 't') k = '+';
    if (k == 'N' || k == 'n') k = '-';
    switch (k) {
      case '+': case '-': case '#': case '=':
        pric0(k);
        return k;
      case kKeyEnter: return '\n';
      case kKeyHome: return 'G';
      case kKeyF10: return 'D';
      case kKeyF5: pric0('?'); return '?';
      case kKeyF4: pric0('>'); return '>';
      default: continue;
    }
  }
}

int MODwypM(int kind, int subfields) {
  const char* pod = subfields ? "pod" : "";
  if (kind == 0) {
    printw(subfields ? MZ("Czy wyświetlać wymienione podpole?") : MZ("Czy wyświetlać wymienione pole?"));
    bar(MZ("  CZY WYŚWIETLAĆ  "), subfields ? MZ(" USTAWIENIE ZESTAWU PODPÓL ") : MZ(" USTAWIENIE ZESTAWU PÓL "));
  } else if (kind == 1) {
    printw(MZ("Czy poprzedzić wymienione "));
    printw(pod);
    printw(MZ("pole dodatkową linią?"));
    bar(MZ(" CZY DODAĆ LINIĘ  "), MZ(" DODAWANIE LINII "));
  } else {
    // An exception is the opposite of the mask's rule, so the wording follows the rule: with names
    // switched off the question offers to show a name, otherwise to leave it out.
    const bool namesOff = subfields ? (OPInaz.flags & 0x0001) != 0 : (OPInaz.flags & 0x0100) != 0;
    printw(namesOff ? MZ("Czy wyświetlić") : MZ("Czy pominąć"));
    printw(MZ(" nazwę wymienionego "));
    printw(pod);
    printw("pola?");
    bar(MZ("  WYŚWIETL. NAZW  "), MZ(" WYJĄTKI OD REGUŁ WYŚWIETLANIA NAZW "));
  }
  // The question and its bar are drawn first; the elements asked about by walk then start from row
  // 8.
  GOTOXY2(800);
  return 0;
}

int MODst5a1() {
  MODmas2b(0);
  return MODwypM(0, 0);
}

int MODst5a() {
  MODst5a1();
  // "#" and "=" run through all remaining fields here, and each answered field passes its state to
  // its subfields. Single subfields are therefore best set in MODst5b after this dialog, not
  // before it.
  walk({false, kHidden, false, true, true, false});
  return 0;
}

int MODst5b() {
  MODmas2b(0);
  MODwypM(0, 1);
  // Only subfields of shown fields are asked about, and "#" or "=" stops at the end of the current
  // field.
  walk({true, kHidden, false, false, false, true});
  return 0;
}

int MODwyj(int exceptions, int subfields) {
  // The bit is set on entering, whatever is answered afterwards.
  OPInaz.flags |= 0x0080;
  MODmas2b(2);
  MODwypM(exceptions ? 2 : 1, subfields);
  // In these dialogs "yes" sets the bit. An answer for a field is not passed to its subfields, and
  // hidden fields are asked about as well.
  walk({subfields != 0, exceptions ? kNameException : kExtraLine, true, false, false, false});
  return 0;
}

int MODwy0(int exceptions) {
  const int bit = exceptions ? kNameException : kExtraLine;
  // One call clears the chosen bit for fields and subfields together, over the mask's own element
  // count, and leaves the other bits of the flag byte alone.
  for (int e = 0; e < OPInaz.count; ++e) set(e, bit, false);
  BLAN(exceptions ? 1240 : 1025);
  return 0;
}

int MODst9a() {
  MODmas2b(2);
  WypTek0(816);
  EKRpri1(1008, MZ("F2: wyświetlanie dodatkowych linii przed wybranymi polami"));
  EKRpri1(1108, MZ("F3: wyświetlanie dodatkowych linii przed wybranymi podpolami"));
  EKRpri1(1208, MZ("F4: usuwanie dodatkowych linii przed polami i podpolami"));
  // The F5 and F6 texts follow the current naming rules and the F8 text its own bit, so the screen
  // has to be drawn again after each operation.
  EKRpri1(1308, (OPInaz.flags & 0x0100) ? MZ("F5: wyświetlanie wybranych nazw pól") : MZ("F5: pomijanie    wybranych nazw pól"));
  EKRpri1(1408, (OPInaz.flags & 0x0001) ? MZ("F6: wyświetlanie wybranych nazw podpól") : MZ("F6: pomijanie    wybranych nazw podpól"));
  EKRpri1(1508, MZ("F7: usuwanie wyjątków dotyczących wyświetlania nazw"));
  EKRpri1(1608, (OPInaz.flags & 0x0010) ? MZ("F8: istnieje pole pobierane warunkowo (TAK)")
                                        : MZ("F8: istnieje pole pobierane warunkowo (NIE)"));
  EKRpri1(1708, "F10:koniec");
  return 0;
}

int MODst9b() {
  KURSOR(0);
  for (;;) {
    // The operations return 0, which makes MODst9 redraw the menu; only F10 gives -1 and ends it.
    // Other keys are read over without a redraw.
    switch (getzn("*", "*", 0)) {
      case kKeyF2: return MODwyj(0, 0);
      case kKeyF3: return MODwyj(0, 1);
      case kKeyF4: return MODwy0(0);
      case kKeyF5: return MODwyj(1, 0);
      case kKeyF6: return MODwyj(1, 1);
      case kKeyF7: return MODwy0(1);
      case kKeyF8:
        // F8 asks nothing: each press reverses the bit, and the redrawn line shows the new state.
        OPInaz.flags ^= 0x0010;
        return 0;
      case kKeyF10: return -1;
      default: break;
    }
  }
}

int MODst9() {
  do {
    MODst9a();
  } while (MODst9b() == 0);
  return 0;
}
