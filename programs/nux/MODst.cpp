// The masks menu (see MODst.h).
#include "programs/nux/MODst.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "programs/nux/MODst4.h"
#include "programs/nux/MODst5.h"
#include "programs/nux/MODnaz.h"
#include "programs/nux/MODtst.h"
#include "programs/nux/NUXdop.h"
#include "retrieval/NUXF.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"

namespace {

constexpr int kMsgBadNumber = 935;
constexpr int kMsgNoMask = 940;
constexpr int kMsgDifferent = 955;
constexpr int kMsgNoRoom = 975;
constexpr int kMsgMaskExists = 1060;
constexpr int kMsgZeroFixed = 1170;
constexpr int kMsgKeepZero = 1210;
constexpr int kMsgSameDatabase = 655;

// The last operation of a mask menu failed (its menu ends with -1).
bool opFailed = false;

// The last reading of this database's description failed: the areas may
// hold another database's description (read for a copy) or a part of it,
// so nothing of them is written; the masks menu ends.
bool descLost = false;

void heading(const char* title) {
  CLREKR();
  EKRpri2(623, title);
  GOTOXY2(700);
}

int countMasks() {
  int n = 0;
  for (int m = 0; m < kMasks; ++m)
    if (OPIorg.maskRec[m] != 0) ++n;
  return n;
}

// The 41-byte entry of the name list: the 40 characters and a 0.
void setListName(int m, const char* name40) {
  std::memset(MASnaz[m], 0, kMaskNameSize);
  std::memcpy(MASnaz[m], name40, 40);
}

// The name list, then the OrgRecord: the list first, so that a failed write
// of it leaves the OrgRecord naming what it named before.
int writeReferences() {
  ZAPopit(0);
  if (rcini != 0) return -1;
  return ZAPopio(0, 1) == 0 ? 0 : -1;
}

// A mask element's name as typed: fillers as blanks.
void showName(int e) {
  char text[kElementNameSize + 1] = {};
  const int n = OPInaz.el[e].nameLen > kElementNameSize ? kElementNameSize : OPInaz.el[e].nameLen;
  for (int i = 0; i < n; ++i)
    text[i] = static_cast<uint8_t>(OPInaz.el[e].name[i]) == kNameFiller ? ' ' : OPInaz.el[e].name[i];
  printN(1);
  printw(text);
  printw("  ");
}

}  // namespace

int MODopis(int mask) {
  descLost = true;
  if (CZYTopi(0, 0) != 0) return -1;
  // The masks the reader left out are the menu's again (a renumbering
  // must not leave their old numbers naming them too).
  for (int m = 0; m < kMasks; ++m) {
    if (OPIorg.maskRec[m] == 0 && MASodl[m] != 0) OPIorg.maskRec[m] = MASodl[m];
    MASodl[m] = 0;
  }
  limas = countMasks();
  descLost = false;
  return mask != 0 && CZYTopin(0, mask) != 0 ? -1 : 0;
}

int MODinna() {
  if (JAKApom(0) != 0) return -1;
  // The open database itself is refused: its description would be read
  // through a second handle while this one writes it.
  if (WYPbaza(reinterpret_cast<const char*>(BUFOR) + kNameOrg) ||
      WYPbaza(reinterpret_cast<const char*>(BUFOR) + kNameBaz)) {
    BLAN(kMsgSameDatabase);
    return 1;
  }
  return OTWbaz0(1, 'r', 0, 0) != 0 ? -1 : 0;
}

// ------------------------------------------------------------- the menu

int MODstand() {
  if (NUXotw3(1) != 0) return -1;
  if (MODopis(0) != 0 || ZAPopiY(1) != 0) {
    ZAMbaz(0);
    return -1;
  }
  limas = countMasks();
  do {
    MDE1();
  } while (MDE2() != -1);
  if (descLost) {
    ZAMbaz(0);
    return -1;
  }
  int rc = writeReferences();
  if (rc == 0 && MODopis(0) != 0) rc = -1;
  if (rc == 0 && ZAPopiY(1) != 0) rc = -1;
  if (ZAMbaz(0) != 0) rc = -1;
  return rc;
}

int MDE1() {
  CLREKR();
  EKRpri2(614, MZ(" OPRACOWANIE SPOSOBÓW PREZENTACJI WYNIKÓW NA EKRANIE "));
  WypTek0(816);
  EKRpri1(1016, MZ("F1: przypomnienie nazw masek"));
  if (limas > 1) EKRpri1(1116, MZ("F2: usuwanie masek"));
  EKRpri1(1216, MZ("F3: dodawanie nowych masek"));
  EKRpri1(1316, MZ("F4: modyfikowanie istniejących masek"));
  EKRpri1(1416, MZ("F5: kopiowanie masek z innej bazy"));
  EKRpri1(1516, MZ("F6: zmiana numerów masek"));
  EKRpri1(1716, "F10:koniec");
  return 0;
}

int MDE2() {
  KURSOR(0);
  for (;;) {
    const int k = getzn("*", "*", 0);
    int rc = 0;
    switch (k) {
      case kKeyF1:
        MAS1();
        GETdow(2400);
        return 0;
      case kKeyF2:
        if (limas <= 1) continue;
        rc = MODst1();
        break;
      case kKeyF3:
        rc = MODst2();
        break;
      case kKeyF4:
        rc = MODst3();
        break;
      case kKeyF5:
        rc = MODst2a();
        break;
      case kKeyF6:
        rc = MODst3a();
        break;
      case kKeyF10:
        return -1;
      default:
        continue;
    }
    // A failed operation has shown its message; the menu goes on unless
    // this database's description is no longer in memory.
    (void)rc;
    return descLost ? -1 : 0;
  }
}

// ------------------------------------------------------------- deleting

int MODst1() {
  heading(MZ(" USUWANIE MASEK "));
  for (;;) {
    const int n = NUXmas(0);
    if (n == -1) return 0;
    if (n < 0) continue;
    if (n == 0) {
      BLAN(kMsgKeepZero);
      continue;
    }
    if (ZAPopin(0, 2, n) != 0) return -1;
    // The default mask gone, mask 0 is the default.
    if (OPIorg.defaultMask == n) OPIorg.defaultMask = 0;
    std::memset(MASnaz[n], 0, kMaskNameSize);
    printN(1);
    printw(MZ("MASKĘ USUNIĘTO"));
    --limas;
    if (limas <= 1) return 0;
  }
}

// --------------------------------------------------------------- adding

int MODst2x() {
  for (int m = 0; m < kMasks; ++m)
    if (OPIorg.maskRec[m] == 0 && m != 0) return m;
  BLAN(kMsgNoRoom);
  return -1;
}

int MODst2() {
  heading(MZ(" DOPISYWANIE MASEK "));
  printw(MZ("Nowe maski będą kopią istniejących, potem można je zmodyfikować"));
  for (;;) {
    const int n = MODst2x();
    if (n < 0) return 0;
    const int model = NUXmas(1);
    if (model == -1) return 0;
    if (model < 0) continue;
    if (CZYTopin(0, model) != 0) return -1;
    if (ZAPopin(0, 0, n) != 0) {
      OPIorg.maskRec[n] = 0;
      return -1;
    }
    std::memcpy(MASnaz[n], MASnaz[model], kMaskNameSize);
    printN(1);
    printw1(MZ("WPISANO MASKĘ NR$$$$"), n);
    ++limas;
  }
}

// ------------------------------------------- copying from another database

int MODst2b() {
  if (MODopis(0) != 0) return -1;
  const int count = OPIstr.count;
  static uint8_t kinds[kMaxElements];
  for (int e = 0; e < count; ++e) kinds[e] = OPIstr.el[e].flags & kElemSubfield;
  if (CZYTopi(1, 0) != 0) return -1;
  bool same = OPIstr.count == count;
  for (int e = 0; same && e < count; ++e) same = (OPIstr.el[e].flags & kElemSubfield) == kinds[e];
  if (same) return 0;
  BLAN(kMsgDifferent);
  HLPszu("inm", 0);
  return 1;
}

namespace {

// One copy after another until Enter; the other database is open in slot 1.
void copyMasks() {
  for (;;) {
    if (MODopis(0) != 0) return;
    const int n = MODst2x();
    if (n < 0) return;
    if (CZYTopi(1, 0) != 0) return;
    const int count = OPIstr.count;
    const int m = NUXmas(1);
    if (m == -1) return;
    if (m < 0) continue;
    if (CZYTopi(1, m) != 0) return;
    // A mask of the other database is used only when it has as many
    // elements as its structure (the same count as this one's).
    if (OPInaz.count != count) {
      BLAN(kMsgDifferent);
      return;
    }
    IOPInaz = OPInaz;
    if (MODopis(0) != 0) return;
    if (IOPInaz.count != OPIstr.count) {
      BLAN(kMsgDifferent);
      return;
    }
    OPInaz = IOPInaz;
    // The record first; the name list and the OrgRecord name it after.
    if (ZAPopin(0, 0, n) != 0) {
      OPIorg.maskRec[n] = 0;
      return;
    }
    char saved[kMaskNameSize];
    std::memcpy(saved, MASnaz[n], kMaskNameSize);
    setListName(n, OPInaz.name);
    if (writeReferences() != 0) {
      // Nothing names the new record: it is given back.
      std::memcpy(MASnaz[n], saved, kMaskNameSize);
      ZAPopin(0, 2, n);
      OPIorg.maskRec[n] = 0;
      return;
    }
    printN(1);
    printw1(MZ("WPISANO MASKĘ NR$$$$"), n);
    ++limas;
  }
}

}  // namespace

int MODst2a() {
  heading(MZ(" KOPIOWANIE MASKI Z INNEJ BAZY "));
  if (writeReferences() != 0) return -1;
  if (MODinna() != 0) return MODopis(0) == 0 ? 0 : -1;
  if (MODst2b() == 0) copyMasks();
  ZAMbaz(1);
  return MODopis(0) == 0 ? 0 : -1;
}

// ------------------------------------------------------------ modifying

int MODst3() {
  heading(MZ(" MODYFIKOWANIE MASEK "));
  for (;;) {
    int n = 0;
    if (limas > 1) {
      n = NUXmas(0);
      if (n == -1) return 0;
      if (n < 0) continue;
    }
    if (CZYTopin(0, n) != 0) return -1;
    nrmas = n;
    // A failed operation may have left OPInaz holding another record (a
    // copy step has written the mask before it began): nothing is written.
    if (MODmas() != 0) return -1;
    if (ZAPopin(0, 1, n) != 0) return -1;
    heading(MZ(" MODYFIKOWANIE MASEK "));
    printw(MZ("MASKĘ POPRAWIONO"));
    if (limas <= 1) return 0;
  }
}

int MODmas() {
  if (!MODmas0()) return 0;
  for (;;) {
    MODmas1(0);
    if (MODmas2(0) == -1) return opFailed ? -1 : 0;
  }
}

int BMODmas() {
  for (;;) {
    MODmas1(1);
    if (MODmas2(1) == -1) return opFailed ? -1 : 0;
  }
}

// ------------------------------------------- the count in step

int MODmas0() {
  if (OPInaz.count < OPIstr.count) MODmas0a();
  else if (OPInaz.count > OPIstr.count) MODmas0b();
  return OPInaz.count == OPIstr.count ? 1 : 0;
}

int MODmas0a() {
  printN(1);
  printw(MZ("Za mało nazw"));
  printN(1);
  printw(MZ("Po każdej nazwie powiedz, czy dopisać nową nazwę po tej nazwie"));
  // The keys on a row of their own: with Enter's answer beside the
  // question they would pass the screen's 80 columns.
  printN(1);
  printw("[N/T/Q, Enter = N]:");
  for (int e = 0; e < OPInaz.count && OPInaz.count < OPIstr.count; ++e) {
    showName(e);
    const int a = CZYtak();
    if (a == -1) break;
    if (a != 0) continue;
    printN(1);
    printw(MZ("   podaj nazwę (Enter gdy pusta nazwa)   "));
    KURSOR(1);
    char typed[kElementNameSize + 1] = {};
    const int n = scanjww(typed, kElementNameSize);
    KURSOR(0);
    // The later elements move up by one; the new one is offered next.
    for (int k = OPInaz.count; k > e + 1; --k) OPInaz.el[k] = OPInaz.el[k - 1];
    MaskElement& el = OPInaz.el[e + 1];
    el = MaskElement{};
    std::memset(el.name, kNameFiller, kElementNameSize);
    for (int i = 0; i < n; ++i) el.name[i] = typed[i] == ' ' ? static_cast<char>(kNameFiller) : typed[i];
    el.nameLen = static_cast<uint8_t>(n > 0 ? n : 1);
    ++OPInaz.count;
  }
  return 0;
}

int MODmas0b() {
  printN(1);
  printw(MZ("Za dużo nazw; po każdej nazwie powiedz, czy ją usunąć [N/T/Q, Enter = N]:"));
  for (int e = 0; e < OPInaz.count && OPInaz.count > OPIstr.count;) {
    showName(e);
    const int a = CZYtak();
    if (a == -1) break;
    if (a != 0) {
      ++e;
      continue;
    }
    // The later elements move down; the next one is asked at e.
    for (int k = e; k + 1 < OPInaz.count; ++k) OPInaz.el[k] = OPInaz.el[k + 1];
    --OPInaz.count;
  }
  return 0;
}

const char* const TABmmas[] = {
    MZ("8F1: zmiana nazwy maski"),
    MZ("8F2: zmiana sposobu wyświetlania dokumentu"),
    MZ("0Shift + F2: ustalenie odstępstw od ogólnych reguł wyświetlania"),
    MZ("8F3: zmiana sposobu wyświetlania znaków \"~\" i \"|\""),
    MZ("8F4: zmiana nazw pól, podpól lub znaków umownych"),
    MZ("8F5: ustalenie danych do testowania"),
    MZ("8F6: zmiana zestawu wyświetlanych pól"),
    MZ("8F7: zmiana zestawu wyświetlanych podpól"),
    MZ("8F8: zmiana kolejności wyświetlanych pól"),
    MZ("8F9: zmiana kolejności wyświetlanych podpól"),
    MZ("0Shift + F9: odwołanie zmiany kolejności pól i podpól"),
    MZ("0Ctrl  + F9: kopiowanie ustawień z innej bazy"),
    "8F10:koniec",
    "q",
};

int MODmas2b(int kind) {
  const char* const titles[] = {MZ("   MODYFIKOWANIE  MASKI   "), MZ(" USTAWIANIE NAZW W MASCE "),
                                MZ("  ODSTĘPSTWA  W  MASCE:  "), MZ("  TESTOWANIE  W  MASCE:  ")};
  CLREKR();
  EKRpri2(121, titles[kind < 0 || kind > 3 ? 0 : kind]);
  EKRpri2a(145, "$$$$", nrmas);
  int n = 40;
  while (n > 0 && (OPInaz.name[n - 1] == ' ' || OPInaz.name[n - 1] == 0)) --n;
  char line[44] = {};
  line[0] = '(';
  std::memcpy(line + 1, OPInaz.name, static_cast<size_t>(n));
  line[n + 1] = ')';
  EKRpri1(200 + 33 - (n + 2) / 2, line);
  GOTOXY2(600);
  return 0;
}

int MODmas1(int copyMenu) {
  MODmas2b(0);
  if (copyMenu) {
    EKRpri1(516, MZ("co chcesz kopiować:"));
    EKRpri1(716, MZ("F2: nazwy pól"));
    EKRpri1(816, MZ("F3: nazwy podpól"));
    EKRpri1(916, MZ("F4: znaki umowne"));
    EKRpri1(1016, MZ("F5: sposób wyświetlania"));
    EKRpri1(1116, MZ("F6: ustawienia dla pól i podpól"));
    EKRpri1(1216, MZ("F7: sposób wyświetlania i ustawienia dla pól i podpól"));
    EKRpri1(1416, "F10:koniec");
    EKRpri2(1700, "UWAGA: ");
    EKRpri1(1707, MZ("aby skopiować elementy masek z tej samej bazy można skopiować strukturę"));
    EKRpri1(1807, MZ("tej bazy i kopiować elementy z bazy wynikowej"));
    return 0;
  }
  WypTek0(516);
  for (int i = 0; TABmmas[i][0] != 'q'; ++i) EKRpri1((7 + i) * 100 + (TABmmas[i][0] == '8' ? 16 : 8), TABmmas[i] + 1);
  return 0;
}

int MODmas2(int copyMenu) {
  KURSOR(0);
  for (;;) {
    const int r = MODmas2a(copyMenu, getzn("*", "*", 0));
    if (r != 1) return r;
  }
}

int MODmas2a(int copyMenu, int key) {
  opFailed = false;
  auto done = [](int rc) {
    opFailed = rc != 0;
    return opFailed ? -1 : 0;
  };
  if (key == kKeyF10) return -1;
  if (copyMenu) {
    if (key >= kKeyF7 && key <= kKeyF2) return done(MODnazB(kKeyF2 - key));
    return 1;
  }
  switch (key) {
    case kKeyF4:
      return done(MODnazX());
    case kKeyF5:
      return done(MODtst());
    case kKeyCtrlF9:
      return done(BMODmas());
    case kKeyF1:
      MODst7();
      return 0;
    case kKeyF2:
      MODst4();
      return 0;
    case kKeyF3:
      MODst8();
      return 0;
    case kKeyShiftF2:
      MODst9();
      return 0;
    case kKeyF6:
      MODst5a();
      return 0;
    case kKeyF7:
      MODst5b();
      return 0;
    case kKeyF8:
      MODst6a();
      return 0;
    case kKeyF9:
      MODst6b(0);
      return 0;
    case kKeyShiftF9:
      MODst6c();
      return 0;
    default:
      return 1;
  }
}

int MODst7() {
  heading(MZ(" ZMIANA NAZWY MASKI "));
  printw(MZ("Podaj nową nazwę maski: "));
  KURSOR(1);
  char name[41] = {};
  const int n = scanjww(name, 40);
  KURSOR(0);
  std::memset(OPInaz.name, ' ', 40);
  std::memcpy(OPInaz.name, name, static_cast<size_t>(n));
  setListName(nrmas, OPInaz.name);
  return 0;
}

int MODst6c() {
  OPInaz.flags = static_cast<uint16_t>(OPInaz.flags & ~0x4000u);
  for (int e = 0; e < OPInaz.count; ++e) OPInaz.el[e].order = 25;
  return 0;
}

// ----------------------------------------------------------- renumbering

int MODst3b(const char* prompt) {
  printN(1);
  printw(prompt);
  const int v = NUXczytN();
  if (v == -1 || v == -2) return -1;
  if (v == 0) {
    BLAN(kMsgZeroFixed);
    return -2;
  }
  if (v >= kMasks) {
    BLAN(kMsgBadNumber);
    return -2;
  }
  return v;
}

int MODst3a() {
  heading(MZ(" ZMIANA NUMERÓW MASEK "));
  for (;;) {
    const int from = MODst3b(MZ("Podaj Inr maski (\"Enter\" - kończyć)      "));
    if (from == -1) return 0;
    if (from < 0) continue;
    if (OPIorg.maskRec[from] == 0) {
      BLAN(kMsgNoMask);
      continue;
    }
    const int to = MODst3b(MZ("Nowy  Inr maski (\"Enter\" - rezygnować)   "));
    if (to < 0) continue;
    if (OPIorg.maskRec[to] != 0) {
      BLAN(kMsgMaskExists);
      continue;
    }
    OPIorg.maskRec[to] = OPIorg.maskRec[from];
    OPIorg.maskRec[from] = 0;
    std::memcpy(MASnaz[to], MASnaz[from], kMaskNameSize);
    std::memset(MASnaz[from], 0, kMaskNameSize);
    // The default mask keeps being the same mask under its new number.
    if (OPIorg.defaultMask == from) OPIorg.defaultMask = static_cast<uint16_t>(to);
    printN(1);
    printw(MZ("NUMER ZMIENIONO"));
  }
}
