// The index menu (F4 of the main menu) and the definitions: defining,
// deleting, emptying and dropping the root of indexes, and modifying their
// properties and key length.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXind.h"
#include "programs/nux/NUXrun.h"
#include "programs/nux/NUXusu.h"
#include "retrieval/NUXF.h"
#include "retrieval/OPRBUF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"
#include "storage/btree.h"

namespace {

constexpr int kMsgDeletedWithErrors = 1050;  // "Indeks usunięto, ale były błędy przy usuwaniu"
constexpr int kMsgOldDeletedWithErrors = 1195;  // "Stary indeks usunięto, ale były błędy ..."
constexpr int kMsgIndexExists = 1205;        // "Taki indeks już istnieje"
constexpr int kMsgIndexKept = 1410;          // "Indeksu nie usunięto, pozostaje w opisie bazy"

constexpr int kLastEntry = 63;
constexpr int kOrderLast = 64;  // display order of an index defined with Shift+F3

bool inUse(int k) { return k > 0 && k < OPIind.count && k < kMaxIndexes && OPIind.e[k].keyLen != 0; }

int count() { return OPIind.count; }

// The symbol of entry k: its number as two decimal digits.
void symbolOf(int k, char out[3]) {
  out[0] = static_cast<char>('0' + k / 10);
  out[1] = static_cast<char>('0' + k % 10);
  out[2] = 0;
}

// The symbol of the entry's B-tree index, terminated.
void treeSymbol(int k, char out[3]) {
  out[0] = OPIind.e[k].symbol[0];
  out[1] = OPIind.e[k].symbol[1];
  out[2] = 0;
}

// Whether any element holds entry k in its index-number byte.
bool linked(int k) {
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e)
    if (OPIstr.el[e].index == k) return true;
  return false;
}

// Removes every link to entry k (simple: the subfields' byte 1; composite:
// the fields' byte 1 and byte 5 of their subfields).
void unlinkAll(int k) {
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e) {
    StructureElement& s = OPIstr.el[e];
    if (s.index != k) continue;
    s.index = 0;
    if (s.flags & kElemSubfield) continue;
    for (int j = e + 1; j < OPIstr.count && (OPIstr.el[j].flags & kElemSubfield); ++j) OPIstr.el[j].composite = 0;
  }
}

void clearEntry(int k) {
  IndexEntry& e = OPIind.e[k];
  std::memset(e.name, ' ', sizeof e.name);
  e.nameLen = 0;
  e.symbol[0] = e.symbol[1] = ' ';
  e.order = 0;
  e.flags = 0;
  e.keyLen = 0;
}

// The flags of the entry being modified as they stood before its dialog
// (MODind2 compares the answers with them).
uint8_t g_oldFlags = 0;

void shrinkCount() {
  while (OPIind.count > 1 && OPIind.e[OPIind.count - 1].keyLen == 0) --OPIind.count;
}

}  // namespace

// ---------------------------------------------------------------- the menu

int OPRind1a() {
  CLREKR();
  INDmen();
  EKRpri2(418, MZ(" ZAKŁADANIE, MODYFIKACJA I USUWANIE INDEKSÓW "));
  WypTek0(516);
  EKRpri1(716, MZ("F3: definiowanie nowych indeksów"));
  if (count() <= 61) EKRpri1(750, MZ("(Shift + F3: na końcu)"));
  if (count() > 1) {
    EKRpri1(816, MZ("F1: zmiana nazw indeksów"));
    EKRpri1(916, MZ("F2: usuwanie indeksów"));
    EKRpri1(1016, MZ("F4: modyfikacja indeksów"));
    EKRpri1(1108, MZ("Shift + F4: modyfikacja długości indeksów"));
    EKRpri1(1216, MZ("F6: powiązanie indeksów ze strukturą dokumentu"));
    EKRpri1(1308, MZ("Shift + F6: usuwanie wybranych elementów z indeksów"));
    if (Ildok > 0) EKRpri1(1416, MZ("F7: wypełnianie indeksów, usuwanie wartości z indeksów"));
    EKRpri1(1516, MZ("F8: ustalenie kolejności wyświetlania indeksów"));
    EKRpri1(1608, MZ("Shift + F8: odwołanie kolejności wyświetlania indeksów"));
  }
  EKRpri1(1716, MZ("F9: opracowanie indeksu dla szukania duplikatów"));
  EKRpri1(1816, "F10:koniec");
  return 0;
}

int OPRind1b() {
  for (;;) {
    const int k = getzn("*", "*", 0);
    const bool more = count() > 1;
    int rc = 0;
    switch (k) {
      case kKeyF3: rc = DOPind(0); break;
      case kKeyShiftF3:
        if (count() > 61) continue;
        rc = DOPind(1);
        break;
      case kKeyF10: return 1;
      default:
        if (!more) continue;
        switch (k) {
          case kKeyF1: rc = MODnazi(); break;
          case kKeyF2: rc = USUind(0); break;
          case kKeyF4: rc = MODind(0); break;
          case kKeyShiftF4: rc = MODind(2); break;
          case kKeyF6: rc = OPRind2(1); break;
          case kKeyShiftF6: rc = OPRind2(0); break;
          case kKeyF7: rc = WYPind0(); break;
          case kKeyF8: rc = SORind(); break;
          case kKeyShiftF8: rc = SORindX(); break;
          case kKeyF9: rc = OPRindD(); break;
          default: continue;
        }
    }
    return rc != 0 ? 1 : 0;
  }
}

int OPRind() {
  // The count is known only from a read description.
  if (NUXotw1(1) != 0) return -1;
  ZAMbaz(0);
  do {
    OPRind1a();
    const int rc = OPRind1b();
    if (rc != 0) break;
    // The count shown next comes from the description as written.
    if (NUXotw1(1) != 0) return -1;
    ZAMbaz(0);
  } while (true);
  return 0;
}

// ---------------------------------------------------------------- defining

int DOPind1() {
  printN(1);
  printw(MZ("podaj nazwę indeksu (\"Enter\" gdy kończyć)   "));
  char text[13] = {};
  const int n = scanjww(text, 12);
  IndexEntry& e = OPIind.e[Iii];
  std::memset(e.name, ' ', sizeof e.name);
  std::memcpy(e.name, text, static_cast<size_t>(n));
  e.nameLen = static_cast<uint8_t>(n);
  if (n == 0) Irc = -1;
  return 0;
}

int DOPind2() {
  const IndexEntry& me = OPIind.e[Iii];
  for (int k = 1; k < OPIind.count && k < kMaxIndexes; ++k) {
    if (k == Iii || OPIind.e[k].keyLen == 0) continue;
    if (OPIind.e[k].nameLen == me.nameLen && std::memcmp(OPIind.e[k].name, me.name, me.nameLen) == 0) return k;
  }
  return -1;
}

namespace {

// The display order of an index defined with F3 in entry `entry`: 0 while
// no index has been put in order (the list follows the entry numbers),
// else one above the highest order set, so that the new index comes after
// those set in order (and before those put last with Shift+F3).
uint8_t orderOfNew(int entry) {
  int highest = 0;
  for (int k = 1; k < OPIind.count && k < kMaxIndexes; ++k) {
    if (k == entry || OPIind.e[k].keyLen == 0) continue;
    const int o = OPIind.e[k].order;
    if (o < kOrderLast && o > highest) highest = o;
  }
  return static_cast<uint8_t>(highest == 0 ? 0 : std::min(highest + 1, kOrderLast - 1));
}

}  // namespace

int DOPind(int atEnd) {
  if (OPRindO() != 0) return -1;
  CLREKR();
  INDmen3();
  EKRpri2(626, MZ(" ZAKŁADANIE INDEKSÓW "));
  GOTOXY(7, 0);
  KURSOR(1);
  bool written = false;
  Irc = 0;
  while (Irc == 0) {
    // The entry: after the last (Shift+F3), else the first free one.
    if (atEnd) {
      if (OPIind.count > 61) break;
      Iii = OPIind.count++;
    } else {
      Iii = 1;
      while (Iii < OPIind.count && OPIind.e[Iii].keyLen != 0) ++Iii;
      if (Iii > kLastEntry) break;
    }
    symbolOf(Iii, sym);
    IndexEntry& e = OPIind.e[Iii];
    e.keyLen = 0;
    DOPind1();
    if (Irc != 0) {
      if (atEnd) e.order = kOrderLast;
      break;
    }
    if (DOPind2() >= 0) {
      BLAN(kMsgIndexExists);
      e.nameLen = 0;
      std::memset(e.name, ' ', sizeof e.name);
      if (atEnd) e.order = kOrderLast;
      continue;
    }
    // A new index's answers by Enter: duplicates allowed, simple, not
    // adjusted.
    dupl = 'D';
    INDdup();
    const int composite = INDkon();
    e.flags = composite ? kIdxComposite : 0;
    LePr = UKD = Slo = Sre = Naw = Konk = 0;
    if (!composite) INDadj();
    INDdkl(0);
    if (atEnd) e.order = kOrderLast;
    written = true;
    if (dkl == 0) {
      e.flags = 0;
      continue;
    }
    e.keyLen = static_cast<int16_t>(dkl);
    e.symbol[0] = sym[0];
    e.symbol[1] = sym[1];
    e.flags = static_cast<uint8_t>(INDflags(composite));
    if (!atEnd) e.order = orderOfNew(Iii);
    if (Iii >= OPIind.count) OPIind.count = static_cast<int16_t>(Iii + 1);
    rcnux = CREATXa(id[0][1], sym, dkl, "a ", dupl, 0);
    if (rcnux != 0) {
      // No tree of its own (or one of that symbol already there): the
      // entry stays free, so that no definition names a tree it lacks.
      nuxblad(8);
      clearEntry(Iii);
    }
  }
  KURSOR(0);
  // An entry taken with Shift+F3 and left free stays counted at the end of
  // the table with its display order.
  if (!atEnd) shrinkCount();
  return OPRindX(written || atEnd ? 1 : 0);
}

// ---------------------------------------------------------------- deleting

int USUind1(int kind) {
  char s[3];
  treeSymbol(Iii, s);
  rcnux = DELETX(id[0][1], s, kind + 1);
  const bool gone = rcnux == 0 || rcnux == -1 || rcnux == ST_NOINDEX;
  if (rcnux == -1) BLAN(kMsgDeletedWithErrors);
  else if (rcnux != 0 && rcnux != ST_NOINDEX) nuxblad(9);
  if (kind != 0) return 0;
  if (!gone) {
    // The tree is still in the file: its entry stays, so that the tree
    // keeps its owner and no new index takes its symbol over it.
    BLAN(kMsgIndexKept);
    return -1;
  }
  unlinkAll(Iii);
  clearEntry(Iii);
  shrinkCount();
  return 0;
}

int USUind(int kind) {
  // Emptying and dropping roots change the keys of the documents: the
  // database lock keeps other programs away meanwhile.
  NUXlock lock;
  if (kind != 0 && lock.take() != 0) return 0;
  if (OPRindO() != 0) return -1;
  CLREKR();
  INDmen1();
  const char* const kTitle[3] = {MZ(" USUWANIE INDEKSÓW "), MZ(" USUWANIE TREŚCI INDEKSÓW "),
                                 MZ(" USUWANIE WIERZCHOŁKÓW INDEKSÓW ")};
  const char* const kLine[3] = {MZ("go usuwać"), MZ("usuwać jego treść"), MZ("usunnąć wierchołek")};
  EKRpri2(kind == 0 ? 630 : kind == 1 ? 626 : 623, kTitle[kind]);
  GOTOXY(7, 0);
  printw(MZ("Dla każdego indeksu odpowiedz, czy "));
  printw(kLine[kind]);
  bool handled = false;
  for (int k = 1; k < OPIind.count && k < kMaxIndexes; ++k) {
    if (!inUse(k)) continue;
    INDnaz(k);
    // T handles the entry, Q ends, any other key passes it over.
    const int a = CZYtak();
    if (a == -1) break;
    if (a != 0) continue;
    // The loans key their copies and readers by the identifier's index:
    // it keeps its keys while a loan or a reservation hangs on them.  The
    // judgement and the change are made under the lock a desk's lend
    // takes, which then comes wholly before or after them.
    JOXindeksZmiana loans;
    if (const int m = loans.sprawdz(k); m != 0) {
      if (m > 0) BLAN(m);
      continue;
    }
    Iii = k;
    handled = true;
    USUind1(kind);
  }
  return OPRindX(handled ? 1 : 0);
}

// --------------------------------------------------------------- modifying

int MODind1a(int ch) {
  char c[2] = {static_cast<char>(ch), 0};
  return printw(c);
}

int MODind1(int entry, int flags) {
  const IndexEntry& e = OPIind.e[entry];
  char s[3];
  treeSymbol(entry, s);
  int32_t keys = 0;
  const int d = INFORB(id[0][1], s, &keys);
  const char dup = d >= ST_OSERR || d < 0 ? '?' : static_cast<char>(d);
  const bool composite = flags & kIdxComposite;
  LePr = (flags & kIdxRightAlign) ? 1 : 0;
  UKD = (flags & kIdxPunct) ? 1 : 0;
  Slo = (flags & kIdxPerWord) ? 1 : 0;
  Naw = (flags & kIdxSkipParens) ? 1 : 0;
  Sre = (flags & kIdxSemicolon) ? 1 : 0;
  Konk = (flags & kIdxSeparator) ? 1 : 0;
  dupl = dup;
  CLREKRi(9);
  GOTOXY(9, 3);
  MODind1a(composite ? '*' : ' ');
  char name[13];
  INDname(entry, name);
  printw(name);
  char len[16];
  std::snprintf(len, sizeof len, "  (%2d, ", e.keyLen);
  printw(len);
  MODind1a(dup == 'D' || dup == 'N' ? dup : '?');
  MODind1a(LePr ? 'P' : 'L');
  MODind1a(Slo ? 'S' : 'T');
  MODind1a(Sre ? ';' : '-');
  MODind1a(Naw ? '-' : '+');
  MODind1a(composite ? (Konk ? '1' : '*') : (UKD ? 'U' : ' '));
  printw(")");
  // The explanation frame.
  for (int r = 12; r <= 19; ++r) CLREKRi(r);
  EKRpri2(1200, MZ(" OBJAŚNIENIE: "));
  EKRpri1(1302, MZ("powtórzenia:"));
  EKRpri1(1322, dup == 'D' ? "dopuszczalne" : dup == 'N' ? "niedopuszczalne" : "");
  EKRpri1(1402, "adiustacja:");
  EKRpri1(1422, LePr ? "w prawo" : "w lewo");
  EKRpri1(1502, "do indeksu:");
  EKRpri1(1522, Slo ? MZ("słowa") : MZ("cały tekst"));
  EKRpri1(1602, MZ("średnik:"));
  EKRpri1(1622, Sre ? "interpretowany" : "pomijany");
  EKRpri1(1702, "tekst w nawiasach:");
  EKRpri1(1722, Naw ? "pomijany" : MZ("uwzględniany"));
  if (composite) {
    EKRpri1(1802, MZ("złożenia:"));
    EKRpri1(1822, Konk ? MZ("tylko ciągi") : "wszystkie");
  }
  return 0;
}

int MODind2(int flags, int mode) {
  IndexEntry& e = OPIind.e[Iii];
  const int composite = flags & kIdxComposite;
  const char oldDup = dupl;
  const uint8_t oldFlags = static_cast<uint8_t>(g_oldFlags & ~kIdxOutdated);
  INDdkl(1);
  if (dkl == 0) return 0;
  uint8_t newFlags = static_cast<uint8_t>(flags & ~kIdxOutdated);
  if (mode == 2) {
    if (dkl == e.keyLen) return 0;
    newFlags = static_cast<uint8_t>(e.flags);
    if (dupl != 'D' && dupl != 'N') dupl = 'D';
  } else {
    INDdup();
    INDadj();
    INDukd();
    INDslo();
    INDsre(Slo);
    INDnaw();
    INDkok(composite);
    newFlags = INDflags(composite);
    if (dupl == oldDup && dkl == e.keyLen && newFlags == oldFlags) return 0;
  }
  e.keyLen = static_cast<int16_t>(dkl);
  e.flags = newFlags;
  char s[3];
  treeSymbol(Iii, s);
  rcnux = DELETX(id[0][1], s, 1);
  if (rcnux == -1) BLAN(kMsgOldDeletedWithErrors);
  else if (rcnux != 0 && rcnux != ST_NOINDEX) nuxblad(9);
  rcnux = CREATXa(id[0][1], s, dkl, "a ", dupl, 0);
  if (rcnux != 0) nuxblad(8);
  return 1;
}

int MODind(int mode) {
  // A modification empties the changed indexes: under the database lock.
  NUXlock lock;
  if (mode != 1) {
    if (lock.take() != 0) return 0;
    if (OPRindO() != 0) return -1;
  }
  CLREKR();
  if (mode == 1) {
    INDmen2a();
    EKRpri2(628, MZ("  OGLĄDANIE INDEKSÓW   "));
  } else {
    INDmen2();
    EKRpri2(628, MZ(" MODYFIKACJA INDEKSÓW "));
    EKRpri1(700, MZ("Dla każdego indeksu odpowiedz, czy go modyfikować"));
  }
  bool changed = false;
  for (int k = 1; k < OPIind.count && k < kMaxIndexes; ++k) {
    if (!inUse(k)) continue;
    Iii = k;
    CLREKRj(9, 20);
    int flags = OPIind.e[k].flags;
    MODind1(k, flags);
    GOTOXY(9, 43);
    const int key = getzn("*", "*", 2);
    if (key == 'Q') break;
    if (mode == 1 || key != 'T') continue;
    pric0('T');
    // A modification empties the index and may code its keys anew: not
    // the identifier's while the loans key a loan by it.  Judged and made
    // under the lock a desk's lend takes.
    JOXindeksZmiana loans;
    if (const int m = loans.sprawdz(k); m != 0) {
      if (m > 0) BLAN(m);
      continue;
    }
    // The questions take the place of the explanation.
    CLREKRj(10, 20);
    GOTOXY(10, 0);
    if (!linked(k)) {
      printw(MZ("Czy zmienić indeks na "));
      printw((flags & kIdxComposite) ? "prosty   " : MZ("złożony  "));
      if (NUXtak(0) == 0) flags ^= kIdxComposite;  // Enter: the kind stays
    }
    // The current entry's composite bit guides the questions.
    const uint8_t saved = OPIind.e[k].flags;
    g_oldFlags = saved;
    OPIind.e[k].flags = static_cast<uint8_t>((saved & ~kIdxComposite) | (flags & kIdxComposite));
    const int rc = MODind2(flags, mode);
    if (rc == 0) OPIind.e[k].flags = saved;
    if (rc != 0) changed = true;
  }
  if (mode == 1) return 0;
  return OPRindX(changed ? 1 : 0);
}
