// The tests of a mask (see MODtst.h).
#include "programs/nux/MODtst.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "programs/nux/MODnaz.h"
#include "programs/nux/MODst.h"
#include "programs/nux/NUXdop.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"

namespace {

constexpr int kMsgNoCommonNames = 1090;
constexpr unsigned kClassBits = 0xE0;
// The bits copied by each kind.
constexpr unsigned kKindBits[3] = {kMaskObligatory, kMaskSingle, kClassBits};

using nuxwalk::fieldOf;
using nuxwalk::isSub;

// The lower of the structure's and the mask's count, so an index below it is valid in both tables.
// It reads whatever is loaded at the moment: in MODtstB1 that is the other database, in MODtstB3
// the edited one.
int elements() { return OPIstr.count < OPInaz.count ? OPIstr.count : OPInaz.count; }

// Leaves the cursor at row 6, where the caller's printw then puts its question; MENUrep moves it
// on to row 8 to make room for its explanation.
void title(const char* text) {
  EKRpri2(420, text);
  GOTOXY2(600);
}

// A -2 from NUXmas asks again, so callers meet only a mask number or another negative answer; they
// take -1 as giving up.
int askMask() {
  for (;;) {
    const int m = NUXmas(1);
    if (m != -2) return m;
  }
}

// The field's name, and for a subfield its own, on a new line.
void showElement(int e) {
  if (isSub(e)) {
    NUXpolx(fieldOf(e), e, 0);
    return;
  }
  NUXpolx(e, e, 1);
}

}  // namespace

// --------------------------------------------------------------- the menu

int MODtst() {
  for (;;) {
    MODtst1();
    const int rc = MODtst2();
    // 1 must keep meaning F10 alone: MODtst2 turns each operation's non-zero result into -1, and 0
    // draws the menu again.
    if (rc == 1) return 0;
    if (rc < 0) return -1;
  }
}

int MODtst1() {
  MODmas2b(3);
  EKRpri1(508, MZ("F1: określenie pól i podpól obowiązkowych"));
  EKRpri1(608, MZ("F2: kopiowanie danych o obow. polach i podpolach z innej maski"));
  EKRpri1(708, MZ("F3: kopiowanie danych o obow. polach i podpolach z innej bazy"));
  EKRpri1(908, MZ("F4: określenie pól i podpól jednokrotnych"));
  EKRpri1(1008, MZ("F5: kopiowanie danych o jednokr. polach i podpolach z innej maski"));
  EKRpri1(1108, MZ("F6: kopiowanie danych o jednokr. polach i podpolach z innej bazy"));
  EKRpri1(1308, MZ("F7: ustalenie dopuszczalnych znaków"));
  EKRpri1(1408, MZ("F8: kopiowanie dopuszczalnych znaków z innej maski"));
  EKRpri1(1508, MZ("F9: kopiowanie dopuszczalnych znaków z innej bazy"));
  EKRpri1(1708, "F10:koniec");
  return 0;
}

int MODtst2() {
  KURSOR(0);
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyF10) return 1;
    // The comparison runs downwards because the function-key codes fall from F1 to F9. A key
    // outside the range is passed over and the next one read.
    if (k <= kKeyF1 && k >= kKeyF9) return MODtst3(k) == 0 ? 0 : -1;
  }
}

int MODtst3(int key) {
  MODmas2b(3);
  switch (key) {
    case kKeyF1: return MODtstO(0);
    case kKeyF2: return MODtstV(0);
    case kKeyF3: return MODtstB(0);
    case kKeyF4: return MODtstO(1);
    case kKeyF5: return MODtstV(1);
    case kKeyF6: return MODtstB(1);
    case kKeyF7: return MODtstR();
    case kKeyF8: return MODtstV(2);
    case kKeyF9: return MODtstB(2);
    default: return 0;
  }
}

// ------------------------------------------- obligatory, single, classes

int MENUobp0() {
  title(MZ(" USTALANIE OBOWIĄZKOWYCH PÓL I PODPÓL "));
  printw(MZ("Czy pole / podpole jest obowiązkowe? (\"Enter\" - bez zmian)"));
  NUXmen00(MZ("OBOWIĄZKOWOŚĆ"), 1);
  EKRpriNR(2107, "T", MZ(" OBOWIĄZKOWE "), 1);
  EKRpriNR(2127, "N", " OPCJONALNE ", 1);
  return 0;
}

int MENUobp1() {
  title(MZ(" USTALANIE KROTNOŚCI PÓL I PODPÓL "));
  printw(MZ("Czy pole / podpole może wystąpić tylko raz? (\"Enter\" - bez zmian)"));
  NUXmen00(MZ("POWTARZALNOŚĆ"), 1);
  EKRpriNR(2107, "T", MZ(" JEDNOKROTNE "), 1);
  EKRpriNR(2127, "N", MZ(" WIELOKROTNE "), 1);
  return 0;
}

int MODtstO(int single) {
  if (single) MENUobp1();
  else MENUobp0();
  const unsigned bit = single ? kMaskSingle : kMaskObligatory;
  MODnazE(2, [bit](int e) {
    showElement(e);
    // 0 stands for a set bit and 1 for a clear one, the same coding as the answer tested below.
    NUXtani((OPInaz.el[e].flags & bit) ? 0 : 1);
    const int a = NUXodp();
    // Answer 0 sets the bit and 1 clears it; another answer leaves the flags alone. With bit 0x08,
    // flags 0x50 become 0x58 on 0 and stay 0x50 on 1. The answer goes back to MODnazE, which leads
    // the walk.
    if (a == 0) OPInaz.el[e].flags = static_cast<uint8_t>(OPInaz.el[e].flags | bit);
    if (a == 1) OPInaz.el[e].flags = static_cast<uint8_t>(OPInaz.el[e].flags & ~bit);
    return a;
  });
  return 0;
}

int MENUrep() {
  title(MZ(" USTALANIE REPERTUARU ZNAKÓW "));
  EKRpri2(500, "Uwaga: ");
  EKRpri1(507, MZ("na dole dla każdego rodzaju znaków podano dwie litery: pierwsza oznacza,"));
  EKRpri1(607, MZ("że tylko te znaki są dopuszczalne, druga - że te znaki są niedopuszczalne"));
  GOTOXY2(800);
  printw(MZ("Dla każdego podpola podaj dopuszczalny rodzaj znaków (\"Enter\" - bez zmian)"));
  NUXmen00(MZ("REPERTUAR ZNAKÓW"), 1);
  EKRpriNR(2100, "A/B", " LITERY ", 1);
  EKRpriNR(2112, "C/D", " CYFRY ", 1);
  EKRpriNR(2123, "I/J", " LITERY i CYFRY ", 1);
  EKRpriNR(2143, "X/Y", " DOWOLNE ", 1);
  return 0;
}

// The two letters of a pair give complementary bits within 0xE0: A is 0x80 + 0x20 (nothing but
// letters, digits and blanks, and no digits), B the remaining 0x40 (no letters). X is a valid 0,
// so an unknown key needs -1.
int MODtstK(int letter) {
  switch (letter) {
    case 'A': return 0xA0;
    case 'B': return 0x40;
    case 'C': return 0xC0;
    case 'D': return 0x20;
    case 'I': return 0x80;
    case 'J': return 0x60;
    case 'X': return 0x00;
    case 'Y': return 0xE0;
    default: return -1;
  }
}

int MODtstR1(int e, unsigned bits) {
  // For example, flags 0x58 with the bits of C (0xC0) become 0x18 | 0xC0 = 0xD8: the obligatory
  // and single bits survive a change of class.
  OPInaz.el[e].flags = static_cast<uint8_t>((OPInaz.el[e].flags & 0x1F) | (bits & kClassBits));
  return 0;
}

int MODtstR() {
  MENUrep();
  MODnazE(1, [](int e) {
    NUXpolx(fieldOf(e), e, 0);
    NUXdisR(e);
    const int a = NUXodp1();
    const int bits = MODtstK(a);
    // The test admits 0, since X has to clear the class; only -1, as for Enter, leaves the flags
    // unchanged.
    if (bits >= 0) MODtstR1(e, static_cast<unsigned>(bits));
    return a;
  });
  return 0;
}

// ----------------------------------------------------------- copying

int MODtstV(int kind) {
  if (kind < 0 || kind > 2) return 0;
  static const char* const kTitle[] = {MZ(" KOPIOWANIE INF. O OBOWIĄZKOWYCH POLACH Z INNEJ MASKI "),
                                       MZ(" KOPIOWANIE INF. O WIELOKROTNYCH POLACH Z INNEJ MASKI "),
                                       MZ(" KOPIOWANIE REPERTUARU ZNAKÓW Z INNEJ MASKI ")};
  title(kTitle[kind]);
  // The edited mask waits in IOPInaz while CZYTopin reads the model into OPInaz. The bits are
  // merged there, and MODnazW(1) brings the result back, also when the read failed and nothing was
  // merged.
  MODnazW(0);
  const int edited = nrmas;
  const int model = askMask();
  if (model == -1) return 0;
  const int rc = CZYTopin(0, model);
  if (rc == 0) {
    // A model whose count differs gives its bits as far as both reach.
    const unsigned bits = kKindBits[kind];
    // Here elements() counts the model, which is in OPInaz at this point.
    const int n = IOPInaz.count < elements() ? IOPInaz.count : elements();
    for (int e = 0; e < n; ++e)
      IOPInaz.el[e].flags = static_cast<uint8_t>((IOPInaz.el[e].flags & ~bits) | (OPInaz.el[e].flags & bits));
  }
  MODnazW(1);
  nrmas = edited;
  return rc == 0 ? 0 : -1;
}

int MODtstB(int kind) {
  if (kind < 0 || kind > 2) return 0;
  static const char* const kTitle[] = {MZ(" KOPIOWANIE INF. O OBOWIĄZKOWYCH POLACH Z INNEJ BAZY "),
                                       MZ(" KOPIOWANIE INF. O WIELOKROTNYCH POLACH Z INNEJ BAZY "),
                                       MZ(" KOPIOWANIE REPERTUARU ZNAKÓW Z INNEJ BAZY ")};
  const int edited = nrmas;
  // The edited mask is read again from the description afterwards.
  if (ZAPopin(0, 1, edited) != 0 || ZAPopio(0, 1) != 0) return -1;
  MODmas2b(3);
  title(kTitle[kind]);
  // With no other database chosen, the description is still read again, and giving up counts as
  // success.
  if (MODinna() != 0) return MODopis(edited) == 0 ? 0 : -1;
  bool failed = false, copy = false;
  std::vector<int> cp;
  std::vector<uint8_t> taken;
  // Runs once; each break leads to the common ending, which closes slot 1 and reloads the edited
  // mask.
  do {
    if (!MODnazB2(cp)) {
      failed = true;
      break;
    }
    bool any = false;
    // cp has one entry per element of the edited mask, negative where no name matched.
    for (int g : cp) any = any || g >= 0;
    if (!any) {
      BLAN(kMsgNoCommonNames);
      break;
    }
    const int m = askMask();
    if (m == -1) break;
    if (CZYTopin(1, m) != 0) {
      failed = true;
      break;
    }
    // The bits must be taken before MODopis puts the edited mask back over the other one in
    // OPInaz; MODtstB3 applies them only after that.
    MODtstB1(kind, cp, taken);
    copy = true;
  } while (false);
  ZAMbaz(1);
  if (MODopis(edited) != 0) return -1;
  // Without a copy, giving up or having no common names returns 0, a failed read -1.
  if (!copy) return failed ? -1 : 0;
  return MODtstB3(kind, cp, taken);
}

int MODtstB1(int kind, std::vector<int>& counterpart, std::vector<uint8_t>& taken) {
  if (kind < 0 || kind > 2) return 0;
  const unsigned bits = kKindBits[kind];
  // Positions of the other database bounded by its mask's and its
  // structure's counts.
  const int bound = elements();
  // A taken value of 0 is ambiguous alone: with a counterpart it means the bits are clear there,
  // without one nothing was taken. MODtstB3 therefore tests counterpart, not taken.
  taken.assign(counterpart.size(), 0);
  for (size_t e = 0; e < counterpart.size(); ++e) {
    if (counterpart[e] >= bound) counterpart[e] = -1;
    if (counterpart[e] >= 0) taken[e] = static_cast<uint8_t>(OPInaz.el[counterpart[e]].flags & bits);
  }
  return 0;
}

int MODtstB3(int kind, const std::vector<int>& counterpart, const std::vector<uint8_t>& taken) {
  if (kind < 0 || kind > 2) return 0;
  const unsigned bits = kKindBits[kind];
  // The shortest of the three lengths bounds the loop, so empty vectors change nothing.
  int n = elements() < static_cast<int>(counterpart.size()) ? elements() : static_cast<int>(counterpart.size());
  if (n > static_cast<int>(taken.size())) n = static_cast<int>(taken.size());
  // For kind 0, flags 0x58 with taken 0x00 become 0x50: a clear bit is copied too. An element with
  // counterpart -1 keeps 0x58.
  for (int e = 0; e < n; ++e)
    if (counterpart[static_cast<size_t>(e)] >= 0)
      OPInaz.el[e].flags = static_cast<uint8_t>((OPInaz.el[e].flags & ~bits) | (taken[static_cast<size_t>(e)] & bits));
  return 0;
}
