// QEL's index browsing: PIN with the index chooser, and the helpers the
// browses share (the window, the key bar and name, switching indexes,
// entries as criteria, the menu of special operations).
#include "programs/qel/PIN.h"

#include <algorithm>
#include <cstring>

#include "batch/GRUMOD2.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/OPRKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/btree.h"

namespace {

constexpr int kPerColumn = 16;      // index names per column of the chooser
constexpr int kPreviewMost = 32;    // offered indexes up to which the preview shows
constexpr int kPreviewLeft = 40;    // the preview window: columns 40-79, rows 2-19
constexpr int kCriteriaMost = 14;   // criteria rows the browse adds

int listCount() { return std::clamp<int>(OPIindI.count, 0, kMaxIndexes); }

bool validPosition(int p) { return p >= 0 && p < listCount() && OPIindI.index[p] < kMaxIndexes; }

const IndexEntry* entryAt(int p) { return validPosition(p) ? &OPIind.e[OPIindI.index[p]] : nullptr; }

int slotAt(int p) {
  const int s = validPosition(p) ? OPIindI.slot[p] : 0;
  return s < kSlots ? s : 0;
}

// The offered indexes: how many there are.
int offeredCount() {
  int n = 0;
  while (USTinwi(1, n) >= 0) ++n;
  return n;
}

// The index name with its trailing blanks cut (at most 12 characters).
int trimmedName(const IndexEntry& x, char* out) {
  int n = std::clamp<int>(x.nameLen, 0, 12);
  while (n > 0 && x.name[n - 1] == ' ') --n;
  for (int i = 0; i < n; ++i) out[i] = static_cast<char>(TOSP(static_cast<unsigned char>(x.name[i])));
  return n;
}

// ---- the chooser

// The arrow beside offered index number n: its cell and length.
struct Arrow {
  int cell, length;
};
Arrow arrowOf(int n, int count) {
  const int row = 2 + n % kPerColumn;
  if (count <= kPerColumn) return {row * 80 + EKRpoc + 15, 16};
  return {row * 80 + EKRpoc + 20 * (n / kPerColumn) + 13, 5};
}

// Whether slot 0's index file holds a filled duplicate index "ss".
bool duplicatesFilled() {
  int32_t count = 0;
  if (id[0][1] == 0) return false;
  return INFORB(id[0][1], "ss", &count) == 'D' && count > 0;
}

// Esc in the chooser: a start key typed on row 24 for the current index.
void typedStart() {
  CLREKRi(24);
  GOTOXY2(2400);
  KURSOR(1);
  int n = 0;
  std::memset(IND0.key, 0, sizeof IND0.key);
  for (;;) {
    const int c = getzn("*", "", 0);
    if (c == 10) break;
    // As in the browser: a character the index has no code for is a
    // separator, as a blank is ("P-201" is the key "P 201").
    if (c == 8 || (c >= 32 && c < 256 && c != 127)) n = KLUust(static_cast<unsigned char>(c), n);
  }
  std::memcpy(KLUost, IND0.key, sizeof KLUost);
  USTtab2a(n);
  CLREKRi(24);
  KURSOR(0);
}

// A letter or digit: the next offered index whose name begins with it.
void jumpToLetter(int c) {
  const int n = listCount();
  for (int k = 1; k <= n; ++k) {
    const int p = (nrind + k) % n;
    const IndexEntry* x = entryAt(p);
    if (!x || x->nameLen == 0 || USTinwi(0, p) < 0) continue;
    if (TOUP(static_cast<unsigned char>(x->name[0])) == c) {
      nrind = p;
      return;
    }
  }
}

// Alt+F1: the number of keys of the current index.
void showKeyCount() {
  const IndexEntry* x = entryAt(nrind);
  const int s = slotAt(nrind);
  if (!x || id[s][1] == 0) return;
  const char symbol[3] = {x->symbol[0], x->symbol[1], 0};
  int32_t count = 0;
  if (INFORB(id[s][1], symbol, &count) >= 0) BLANa(760, count);
}

}  // namespace

int USTtabZ() {
  std::memset(IND0.key, 0, sizeof IND0.key);
  return 0;
}

int USTtab1(int a) {
  if (!validPosition(nrind)) return 0;
  EKRind[0] = kPreviewLeft;
  EKRind[1] = 79;
  EKRind[2] = 2;
  EKRind[3] = 20;
  EKRind[4] = static_cast<int16_t>(std::clamp(DAJdlI(), 1, 79 - kPreviewLeft - 8));
  EKRind[5] = 0;
  if (a == 0) {
    CLREKR1O(kPreviewLeft, 80, 2, 20);
    KLUnr = 0;
    INDdisp(0);
  } else {
    INDdisp(a);
  }
  return 0;
}

int USTtab2a(int len) {
  if (validPosition(nrind)) KODadj(IND0.key, len, OPIindI.index[nrind]);
  IND0.reference = 0;
  USTtab1(0);
  return 0;
}

unsigned ESCAPEi(int scan, int count) {
  const int n = USTinwi(0, nrind);
  const bool preview = count <= kPreviewMost;
  switch (scan) {
    case 62: case 72: case 15: case 148:
      if (n > 0) nrind = USTinwi(1, n - 1);
      break;
    case 63: case 80:
      if (n + 1 < count) nrind = USTinwi(1, n + 1);
      break;
    case 71: nrind = USTinwi(1, 0); break;
    case 79: nrind = USTinwi(1, count - 1); break;
    case 59: case 84:
      HLPmas = 1;
      HLPszu("in1", scan);
      HLPmas = 0;
      break;
    case 68: case 113: return static_cast<unsigned>(scan);
    case 103:
      wskmen2 = 1;
      return 68;
    case 104: showKeyCount(); break;
    case 73: case 81: case 117: case 119:
      if (preview) USTtab1(scan);
      break;
    case 75: if (preview) USTtab1(72); break;
    case 77: if (preview) USTtab1(80); break;
    default: break;
  }
  return 0;
}

int USTtab2(int count) {
  int k = getzn("*", "*", 2);
  if (k == kKeyTab) k = kKeyF5;
  if (k == '#') {
    if (!duplicatesFilled()) return 0;
    CZYss2 = 1;
    return -1;
  }
  if (k < 0) return static_cast<int>(ESCAPEi(-k, count));
  if (k == kKeyEnter) return -1;
  if (k == '*') {
    std::memset(IND0.key, 0, sizeof IND0.key);
    std::memcpy(IND0.key, KLUost, sizeof KLUost);
    USTtab2a(static_cast<int>(sizeof KLUost));
  } else if (k == kKeyEsc) {
    if (count <= kPreviewMost) typedStart();
  } else if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) {
    jumpToLetter(k);
  }
  return 0;
}

int USTtabi() {
  if (listCount() <= 0) {
    BLAN(95);
    return 68;
  }
  CLREKR1();
  MENUsep("  WYBIERZ INDEKS  ", 1, 1);
  MENU2y(2230, 2243);
  EKRpri1(0, "Wybierz indeks i #F");
  const int count = offeredCount();
  if (count == 0) {
    BLAN(95);
    return 68;
  }
  for (int p = 0; p < listCount(); ++p) {
    const int n = USTinwi(0, p);
    if (n >= 0) DISnazI(p, (2 + n % kPerColumn) * 80 + EKRpoc + 20 * (n / kPerColumn), 1);
  }
  int result = 0;
  while (result == 0) {
    if (USTinwi(0, nrind) < 0) nrind = USTinwi(1, 0);
    const Arrow a = arrowOf(USTinwi(0, nrind), count);
    StrzV(a.cell, 256 + a.length);
    if (count <= kPreviewMost) {
      const int16_t wrap = EKRind[6];
      EKRind[6] = 0;
      USTtab1(0);
      EKRind[6] = wrap;
    }
    const int at = nrind;
    do {
      result = USTtab2(count);
    } while (result == 0 && nrind == at);
    StrzV(a.cell, a.length);
    if (result == 0) USTtabZ();
  }
  return result == -1 ? 0 : result;
}

int PIN() {
  wsksz = 2;
  USTtabZ();
  KRYTileU(0);
  const bool single = (MENwskI1 & kMenI1BrowseAtOnce) != 0;
  int result = 0;
  for (;;) {
    CZYss2 = 0;
    if (!single && USTtabi() != 0) break;
    result = 0;
    INDmax = INDmin = 0;
    KLUnr = 0;
    do {
      // The copy browse hands the index keys back: they switch here.
      if (ogrind == 0 && result != 0) OPRBUFi4(result);
      IND0.reference = 0;
      USTekrI(0, 20, 0, 80, 1);
      EKRind[5] = EKRind[6] = 1;
      WYPnind();
      result = OPRBUFi();
    } while (result != 68 && result != 113 && result != -1);
    if (single) return 0;
    CZYss2 = 0;
    if (wskmen2 || NRDind) break;
  }
  EKRind[0] = 0;
  EKRind[1] = 80;
  EKRind[2] = 0;
  EKRind[3] = 20;
  return result;
}

// ------------------------------------------------------------- helpers

void USTekrI(int first, int last, int left, int right, int min_width) {
  const int width = std::max(DAJdlI(), min_width);
  EKRind[2] = static_cast<int16_t>(first);
  EKRind[3] = static_cast<int16_t>(last);
  EKRind[4] = static_cast<int16_t>(width);
  EKRind[0] = static_cast<int16_t>(left == -1 ? 79 - width : left);
  EKRind[1] = static_cast<int16_t>(right);
}

int WYPnazI(int rrcc) {
  const IndexEntry* x = entryAt(nrind);
  if (!x) return 0;
  char text[20];
  int n = 0;
  text[n++] = ' ';
  n += trimmedName(*x, text + n);
  text[n++] = ' ';
  const int s = slotAt(nrind);
  if (s >= 2) {
    text[n++] = '(';
    text[n++] = static_cast<char>('0' + s - 1);
    text[n++] = ')';
  }
  EKRdisT((rrcc / 100) * 80 + rrcc % 100, text, n);
  return 0;
}

int WYPnind() {
  KURSOR(0);
  MENU6();
  EKRpri1(2100, " Indeks: ");
  WYPnazI(2110);
  return 0;
}

void INDramR() {
  ogrind = 0;
  // The window keeps inside the frame, whose right edge is column 79.
  USTekrI(3, 17, -1, 78, 17);
  EKRind[5] = EKRind[6] = 1;
  CLREKR1O(EKRind[0] - 1, 80, 2, 18);
  RamkaZ(EKRind[0] - 1, 79, 2, 17);
  INDmin = INDmax = 0;
  KLUnr = 0;
}

int INDram() {
  INDramR();
  KLUust0();
  if (const IndexEntry* x = entryAt(nrind)) {
    char name[12];
    const int n = trimmedName(*x, name);
    EKRdisT(2 * 80 + 74 - n, name, n);
  }
  return 0;
}

int OPRBUFi3() {
  for (int type = 2;; type = 3) {
    const int r = INDdisp(type);
    if (r == 64 || r == 68 || r == -1) return r;
  }
}

int OPRBUFi4(int key) {
  const int start = nrind;
  const int n = listCount();
  switch (key) {
    case 60: case 61:
      KLFUNM4y(key);
      break;
    case 85: case 86: {
      const int skip = TEKSTn(0);
      CLREKRi(24);
      // Stepping is cyclic: more than a full round of steps adds nothing.
      const int steps = skip % std::max(n, 1) + 1;
      for (int k = 0; k < steps; ++k) KLFUNM4y(key == 85 ? 60 : 61);
      break;
    }
    case 95: case 96:
      for (int k = 0; k < n; ++k) {
        KLFUNM4y(key == 95 ? 60 : 61);
        if (nrind == start || KLFUNM4z(start) == 0) break;
      }
      break;
    default: return 0;
  }
  if (!validPosition(nrind)) nrind = start;
  KLUust0();
  KLUnr = 0;
  EKRind[4] = static_cast<int16_t>(std::max(DAJdlI(), 1));
  WYPnind();
  return 0;
}

int KLUsz(int range) {
  const int rows = KRYTile();
  const int slot = slotAt(nrind);
  if (rows == 0) {
    KRYTdbU(slot);
    KRYTtestU(0);
    wsklub = 0;
  }
  if (slot != KRYTdb()) {
    BLAN(235);
    return 0;
  }
  if (rows >= kCriteriaMost) {
    BUCZ();
    return 0;
  }
  if (rows > 0 && ((range == 0 && KRYTmain() == kKrytNone) || (range == 1 && (KRYTmain() == 0 || rows == 2)))) {
    BLAN(440);
    return 0;
  }
  KRYelU(rows, nrind);
  KRYkindU(rows, 0);
  KRYstateU(rows, 1);
  std::memcpy(KRYval(rows), IND0.saved, kKrytValue);
  KRYdokU(rows, 0);
  if (range == 0) {
    KRYTmainU(0);
    KRYopU(rows, '=');
    KRYop2U(rows, ' ');
    // The number of hits is the entry's count only for a single key.
    zilu = rows == 0 ? IND0.count : 0;
  } else {
    // A range: from the first bound's key on, up to the second's.
    KRYTmainU(kKrytNone);
    KRYopU(rows, rows == 0 ? '>' : '<');
    KRYop2U(rows, '=');
    KRYTrangeU(rows == 0 ? 0 : ' ');
    zilu = 0;
  }
  KRYTileU(rows + 1);
  DISPpod1(EKRind[2] + KLUnr, EKRind[0], std::max(DAJdlI(), 1));
  return 0;
}

// ------------------------------------------------ special operations

namespace {

// The two-letter codes of the menu and their batch operations.
struct SpecialOp {
  char first, second;
  int code;
};
constexpr SpecialOp kSpecialOps[] = {
    {'U', 'S', 1}, {'M', 'O', 2}, {'R', 'Z', 3}, {'I', 'S', 8}, {'N', 'U', 9}, {'M', 'T', 10}, {'N', 'A', 11},
};

}  // namespace

int INDpro2(int scan) { return scan == 68 ? -1 : 0; }

int INDpro1(int key) {
  if (key == 'C') return -1;
  if (!std::strchr("IMNRU", key)) return 0;
  const int second = getzn("*", "*", 2);
  for (const SpecialOp& op : kSpecialOps)
    if (op.first == key && op.second == second) return op.code;
  return -1;
}

int INDpro() {
  RAMAx(2808);
  EKRpri1(616, MZ("OPERACJE TYLKO DLA DOŚWIADCZONYCH UŻYTKOWNIKÓW !"));
  DispSpec(817);
  EKRpri1(1417, "c:  koniec (F10)");
  int code = 0;
  while (code == 0) {
    const int k = getzn("*", "*", 2);
    code = k < 0 ? INDpro2(-k) : INDpro1(k);
  }
  EKRdisTi();
  if (code > 0) {
    nrdok = 0;
    IND0.reference = 0;
    KIERsz = 1;
    LISpro(-code);
  }
  KRYTileU(0);
  return 0;
}
