// The document editor: the main loop, typing in insert and replace mode,
// the cursor model and its normalisation, the cursor keys, the marking of
// outdated indexes and the key map.
#include "document/MODBUF.h"

#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"

int insrep = 0;
int BUFx = 0;
int BUFy = 0;
int BUFpxy = 0;
int BUFkxy = 0;
int BUFyx = 0;
int MODwsk1 = 0;
int MODwsk2 = 0;
int32_t rob1 = 0;
int wskzaz = 0;
int NRDind = 0;
unsigned char BufRob[kKeyBuffers][kKeyBufferSize];

// Two characters per code 128-255; two blanks: no mnemonic.
const char TabLit1[128][2] = {
    // 0x80
    {'9', 'C'}, {':', 'u'}, {'\'', 'e'}, {'1', 'a'}, {':', 'a'}, {'0', 'a'}, {' ', ' '}, {'9', 'c'},
    {'1', 'e'}, {':', 'e'}, {'0', 'e'}, {':', 'i'}, {'1', 'i'}, {' ', ' '}, {':', 'A'}, {' ', ' '},
    // 0x90
    {'\'', 'E'}, {'\'', 'L'}, {'\'', 'l'}, {'1', 'o'}, {':', 'o'}, {'5', 'L'}, {'5', 'l'}, {'0', 'u'},
    {' ', ' '}, {':', 'O'}, {':', 'U'}, {'5', 'T'}, {'5', 't'}, {' ', ' '}, {' ', ' '}, {'5', 'c'},
    // 0xA0
    {'\'', 'a'}, {'\'', 'i'}, {' ', ' '}, {'\'', 'u'}, {' ', ' '}, {' ', ' '}, {'5', 'Z'}, {'5', 'z'},
    {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {'5', 'C'}, {'9', 's'}, {' ', ' '}, {' ', ' '},
    // 0xB0
    {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {'\'', 'A'}, {'1', 'A'}, {'5', 'E'},
    {'9', 'S'}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '},
    // 0xC0
    {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {'4', 'A'}, {'4', 'a'},
    {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '},
    // 0xD0
    {'\\', 'd'}, {'/', 'D'}, {'5', 'D'}, {':', 'E'}, {'5', 'd'}, {'5', 'N'}, {'\'', 'I'}, {'1', 'I'},
    {'5', 'e'}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {'9', 'T'}, {'6', 'U'}, {' ', ' '},
    // 0xE0
    {' ', ' '}, {'s', 's'}, {'1', 'O'}, {' ', ' '}, {' ', ' '}, {'5', 'n'}, {'5', 'S'}, {'5', 's'},
    {'\'', 'R'}, {'\'', 'U'}, {'\'', 'r'}, {'"', 'U'}, {'\'', 'y'}, {'\'', 'Y'}, {'9', 't'}, {' ', ' '},
    // 0xF0
    {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '}, {' ', ' '},
    {' ', ' '}, {' ', ' '}, {' ', ' '}, {'"', 'u'}, {'5', 'R'}, {'5', 'r'}, {' ', ' '}, {' ', ' '},
};

namespace {

constexpr int kLine = 80;
constexpr int kLastCol = 79;
constexpr int kWindowRows = 20;


// While a text is typed as one insertion, a refused byte shows no message:
// the whole text is taken back first and refused once.
bool quietRefusal = false;

int refuse() { return quietRefusal ? -1 : BLAN(700); }

// One more line does not fit: the buffer is full.
bool bufferFull() { return BUFmy + kLine > DLBUF; }

// Blank for the stop test of the insertion shift.
bool blankish(unsigned char b) { return b == ' ' || b == kNameFiller || b == kTextEnd; }

// A Polish letter of the memory code page: typed as itself, never as an
// escape, whatever the code page.
bool polishLetter(int c) {
  if (wsklitM < 0 || wsklitM > 3) return false;
  const int row = 2 * wsklitM + 3;
  for (int j = 0; j < 9; ++j)
    if (c == TK[row][j] || c == TK[row + 1][j]) return true;
  return false;
}

// Whether inserting at p would push a non-blank byte out of p's row: the
// shift runs to column 79 without meeting a blank written over a blank.
bool pushesOut(int p) {
  const int end = POCZ(p) + kLastCol;
  for (int k = p + 1; k <= end; ++k)
    if (blankish(BUFOR[k - 1]) && BUFOR[k] == ' ') return false;
  return BUFOR[end] != ' ';
}

// Paints the block's cells of one window row in the highlight attribute.
void paintBlock(int line) {
  if (BUFpzz == 0 && BUFkzz == 0) return;
  const int s = line * kLine;
  const int from = BUFpzz > s ? BUFpzz : s;
  const int to = BUFkzz < s + kLine ? BUFkzz : s + kLine;
  if (from < to) DISPpod1(line - BUFpe, from - s, to - from);
}

bool onWindow(int line) { return line >= BUFpe && line < BUFpe + kWindowRows; }

// ---- the state kept around a change that may run out of room

struct Kept {
  EditState edit;
  int changed, outdated;
  uint8_t flags[kMaxIndexes];
};
Kept kept;

// The typed character: its escape when it has a mnemonic and is no Polish
// letter of the memory code page, else itself; each byte inserted or
// replaced by the typing mode, the whole typed or nothing.
void typeKey(int c) {
  if (c >= 128 && TabLit1[c - 128][0] != ' ' && !polishLetter(c)) {
    const unsigned char esc[3] = {'~', static_cast<unsigned char>(TabLit1[c - 128][0]),
                                  static_cast<unsigned char>(TabLit1[c - 128][1])};
    MODkeep();
    quietRefusal = true;
    int r = 0;
    for (int k = 0; k < 3 && r == 0; ++k) {
      USTKURM();
      r = insrep ? REPLAC(esc[k]) : INSERT(esc[k]);
    }
    quietRefusal = false;
    if (r != 0) {
      MODback();
      BLAN(700);
    }
    return;
  }
  if (insrep)
    REPLAC(static_cast<unsigned char>(c));
  else
    INSERT(static_cast<unsigned char>(c));
}

// ---- cursor keys

void bell() { BUCZ(); }

void keyLeft() {
  if (BUFxy <= 0) return bell();
  int p = BUFxy - 1;
  // Name areas are stepped over: from a first text position the cursor
  // reaches the end of the element before.
  for (;;) {
    const int i = USTNRQ(p);
    if (i < 0 || p >= ADRtre(i)) break;
    p = OPIdok.e[i].position - 1;
  }
  if (p < 0) return bell();
  BUFxy = p;
}

void keyRight() {
  if (BUFxy >= DLBUF - 1) return bell();
  ++BUFxy;
}

void keyUpDown(int d) {
  const int row = BUFxy / kLine;
  if ((d < 0 && row == 0) || (d > 0 && row >= BUFWY - 1)) return bell();
  if (d < 0 && row == BUFpe && BUFpe > 0) {
    --BUFpe;
    MODshow();
  } else if (d > 0 && row == BUFpe + kWindowRows - 1 && BUFpe < MAXpe) {
    ++BUFpe;
    MODshow();
  }
  BUFxy += d * kLine;
}

void keyPage(int rows) {
  const int row = BUFxy / kLine;
  if ((rows < 0 && row == 0) || (rows > 0 && row >= BUFWY - 1)) return bell();
  int p = BUFxy + rows * kLine;
  if (p < 0) p = 0;
  if (p > DLBUF - 1) p = DLBUF - 1;
  BUFxy = p;
}

void keyScroll(int d) {
  const int row = BUFxy / kLine;
  if (d < 0) {
    if (BUFpe == 0) return bell();
    --BUFpe;
    if (row > BUFpe + kWindowRows - 1) BUFxy -= kLine;
  } else {
    if (BUFpe >= BUFmy / kLine - (kWindowRows - 1) || BUFpe >= MAXpe) return bell();
    ++BUFpe;
    if (row < BUFpe) BUFxy += kLine;
  }
  MODshow();
}

void keyWordLeft() {
  if (BUFxy > BUFpxy) {
    int p = BUFxy - 1;
    while (p > BUFpxy && BUFOR[p] == ' ') --p;
    while (p > BUFpxy && BUFOR[p - 1] != ' ') --p;
    BUFxy = p;
    return;
  }
  // At the first text position: the end of the nearest earlier subfield.
  for (int i = BUFiq - 1; i > 0; --i) {
    if (CZYpoleN(i, 0)) {
      int f, a, b;
      USTADR(i, f, a, b);
      BUFxy = b;
      return;
    }
  }
}

void keyWordRight() {
  int p = BUFxy;
  if (BUFOR[p] == kTextEnd) {
    if (BUFiq + 1 < BUFent()) BUFxy = ADRtre(BUFiq + 1);
    return;
  }
  if (BUFOR[p] != ' ')
    while (p < BUFmy && BUFOR[p] != ' ' && BUFOR[p] != kTextEnd) ++p;
  while (p < BUFmy && BUFOR[p] == ' ') ++p;
  BUFxy = p;
}

// Makes sure the document has a subfield for the cursor to stand in.
void ensureSubfield() {
  if (MODsubAt(0) >= 0) return;
  const int was = BUFxy;
  BUFxy = BUFmy;
  if (DOpole(0, BUFent(), 0) < 0) BUFxy = was;
}

}  // namespace

// ---------------------------------------------------------------- helpers

void MODshow() {
  DISPBpe();
  for (int line = BUFpe; line < BUFpe + kWindowRows; ++line) paintBlock(line);
}

void MODrow(int line) {
  if (!onWindow(line)) return;
  DISPB1(line);
  paintBlock(line);
}

void MODkeep() {
  BUFsave(kept.edit);
  kept.changed = MODwsk1;
  kept.outdated = MODwsk2;
  for (int i = 0; i < kMaxIndexes; ++i) kept.flags[i] = OPIind.e[i].flags;
}

void MODback() {
  BUFload(kept.edit);
  MODwsk1 = kept.changed;
  MODwsk2 = kept.outdated;
  for (int i = 0; i < kMaxIndexes; ++i) OPIind.e[i].flags = kept.flags[i];
  USTKURM();
  MODshow();
}

int MODins(const unsigned char* bytes, int32_t n) {
  quietRefusal = true;
  int r = 0;
  for (int32_t k = 0; k < n && r == 0; ++k) {
    unsigned char b = bytes[k];
    if (b == kTextEnd || b == kNameFiller) b = ' ';
    USTKURM();
    r = INSERT(b);
  }
  quietRefusal = false;
  return r;
}

int MODtype(const unsigned char* bytes, int32_t n) {
  if (n <= 0) return 0;
  MODkeep();
  if (MODins(bytes, n) == 0) return 0;
  MODback();
  BLAN(700);
  return -1;
}

int MODlay() {
  MODkeep();
  BUFDPR(1);
  if (!BUFDPRcut) return 0;
  // The layout did not fit (message 145): the form stays as it was, so
  // that nothing of the document is lost.
  MODback();
  return -1;
}

int MODsubAt(int i) {
  const int n = BUFent();
  if (i < 0) i = 0;
  for (int k = i; k < n; ++k)
    if (CZYpoleN(k, 0)) return k;
  for (int k = (i < n ? i : n) - 1; k >= 0; --k)
    if (CZYpoleN(k, 0)) return k;
  return -1;
}

int MODhasText() {
  const int n = BUFent();
  for (int k = 0; k < n; ++k)
    if (LICQ(k) > 0) return 1;
  return 0;
}

void MODgoto(int i) {
  const int s = MODsubAt(i);
  if (s >= 0) BUFxy = ADRtre(s);
}

// ------------------------------------------------------------ the editor

void MODstart(int again) {
  if (again == 0) {
    MODwsk1 = 0;
    MODwsk2 = 0;
    for (int i = 0; i < kMaxIndexes; ++i) OPIind.e[i].flags &= static_cast<uint8_t>(~kIdxOutdated);
  }
  rob1 = 0;
  BUFpzz = BUFkzz = 0;
  wskzaz = 0;
  if (BUFpe < 0 || BUFpe > MAXpe) BUFpe = 0;
  BUFxy = BUFpe * kLine;
  ensureSubfield();
  USTir(0);
}

int MODBUF(int again) {
  const int savedInd = nrind;
  MODstart(again);
  int result = 0;
  while (result == 0) {
    MODready();
    result = MODkey(getzn("*", "*", 0));
  }
  nrind = savedInd;
  KURSOR(0);
  return result;
}

int MODkey(int k) {
  // An Esc that another key followed at once came from a terminal's escape
  // sequence (list option J=F): it is dropped, and the Enter that follows.
  static bool escDropped = false;
  if (k > 0) ZNAc0(0);
  if (k == kKeyCtrlF9 || k == kKeyCtrlF12) return CzytISO();
  if (k == kKeyShiftF9 || k == kKeyAltF12) {
    ISOczytN();
    return 0;
  }
  if (k >= 32 && k != 127) {
    typeKey(k);
    return 0;
  }
  if (k < 0) return ESCAPEM(-k);
  if (k == kKeyEsc && (MENwskI2 & kMenI2EscTypeAhead) && BTIMsek(1) == -1) {
    escDropped = true;
    return 0;
  }
  if (k == kKeyEnter && escDropped) {
    escDropped = false;
    return 0;
  }
  if (k >= 1 && k <= 31) return STERM(static_cast<unsigned char>(k));
  return 0;
}

void MODready() {
  ensureSubfield();
  USTKURM();
  if (kCheckInvariants) {
    const std::string fault = MODcheck(false);
    if (!fault.empty()) btInvariantFailed(("document " + std::to_string(nrdok)).c_str(), "an editor key", fault);
  }
}

std::string MODcheck(bool whole) {
  const int n = OPIdok.h.count;
  if (BUFmy % 80 != 0 || BUFmy <= 0 || BUFmy > DLBUF) return "BUFmy " + std::to_string(BUFmy);
  if (n <= 0) return "no entry";
  if (whole) {
    for (int p = BUFmy; p < DLBUF; ++p)
      if (BUFOR[p] != ' ') return "a byte past BUFmy at " + std::to_string(p);
    for (int i = 0; i < n; ++i) {
      const int p = OPIdok.e[i].position;
      if (p >= BUFmy) return "entry past BUFmy";
      if (i > 0 && p <= OPIdok.e[i - 1].position) return "entries out of order at " + std::to_string(i);
      if (!CZYpoleN(i, 0)) continue;
      const int next = i + 1 < n ? OPIdok.e[i + 1].position : BUFmy;
      int q = ADRtre(i);
      while (q < next && BUFOR[q] != kTextEnd) ++q;
      if (q >= next) return "text of entry " + std::to_string(i) + " without its end mark";
    }
  }
  if (BUFiq < 0 || BUFiq >= n || !CZYpoleN(BUFiq, 0)) return "cursor outside a subfield";
  if (BUFpxy > BUFxy || BUFxy > BUFkxy) return "cursor outside its text";
  if (BUFkxy < 0 || BUFkxy >= BUFmy || BUFOR[BUFkxy] != kTextEnd) return "no end mark at BUFkxy";
  // (An edit buffer cut below 20 rows has no window limit of its own.)
  if (BUFpe < 0 || BUFpe > (MAXpe > 0 ? MAXpe : 0) || BUFx < BUFpe || BUFx >= BUFpe + 20)
    return "cursor outside the window";
  return "";
}

int USTKURM() {
  if (BUFxy < 0) {
    BUFxy = 0;
    bell();
  }
  if (BUFxy > DLBUF - 1) {
    BUFxy = DLBUF - 1;
    bell();
  }
  const int n = BUFent();
  int i = -1;
  if (n > 0) {
    // Out of name areas: a field's name leads to its first subfield's.
    for (int guard = 0; guard < 4; ++guard) {
      i = USTNRQ(BUFxy);
      if (i < 0) {
        i = 0;
        BUFxy = OPIdok.e[0].position;
      }
      const int t = ADRtre(i);
      if (BUFxy >= t) break;
      BUFxy = t;
    }
    if (!CZYpoleN(i, 0)) {
      // A field entry without a subfield after it: the nearest subfield.
      const int s = MODsubAt(i);
      if (s >= 0) {
        i = s;
        BUFxy = ADRtre(s);
      }
    }
    BUFiq = i;
    int f, a, b;
    USTADR(i, f, a, b);
    BUFip = f < 0 ? 0 : f;
    BUFpxy = a;
    BUFkxy = b;
    if (BUFxy > BUFkxy) BUFxy = BUFkxy;
    if (BUFxy < BUFpxy) BUFxy = BUFpxy;
    if (BUFxy == BUFkxy && insrep) USTir(0);
  }
  BUFx = BUFxy / kLine;
  BUFy = BUFxy % kLine;
  if (!onWindow(BUFx)) {
    int pe = BUFx - 10;
    if (pe > MAXpe) pe = MAXpe;
    if (pe < 0) pe = 0;
    BUFpe = pe;
    MODshow();
  }
  GOTOXY2((BUFx - BUFpe) * 100 + BUFy);
  const int shape = insrep ? 2 : 1;
  if (wskkur != shape) KURSOR(shape);
  pollit = 0;
  return 0;
}

int INSERT(unsigned char c) {
  int p = BUFxy;
  if (p < 0 || p >= DLBUF) return refuse();
  if (bufferFull()) {
    COMPRW(p);
    p = BUFxy;
    if (BUFOR[POCZ(p) + 78] != ' ') return refuse();
  }
  if (pushesOut(p)) {
    // A row left full by a reflow that found no room: it is reflowed now,
    // and nothing is typed while a byte would be pushed out of it.
    if (!bufferFull()) {
      REBUF();
      MODshow();
      p = BUFxy;
    }
    if (pushesOut(p)) return refuse();
  }
  MODwsk1 = 1;
  MODindX(BUFiq);
  const int end = POCZ(p) + kLastCol;
  unsigned char carry = c;
  int stop = end;
  for (int k = p; k <= end; ++k) {
    const unsigned char over = BUFOR[k];
    BUFOR[k] = carry;
    if (blankish(carry) && over == ' ') {
      stop = k;
      break;
    }
    carry = over;
  }
  if (BUFOR3) {
    std::memmove(BUFOR3 + p + 1, BUFOR3 + p, static_cast<size_t>(stop - p));
    BUFOR3[p] = 0;
  }
  // The bytes at p .. stop-1 moved one right: entries, block marks follow.
  const int n = BUFent();
  for (int j = BUFiq + 1; j < n && OPIdok.e[j].position <= stop; ++j)
    if (OPIdok.e[j].position >= p && OPIdok.e[j].position < stop) ++OPIdok.e[j].position;
  if (BUFpzz != 0 || BUFkzz != 0) {
    if (BUFpzz >= p && BUFpzz < stop) ++BUFpzz;
    if (BUFkzz > p && BUFkzz <= stop) ++BUFkzz;
  }
  MODrow(p / kLine);
  COMbuf();
  ++BUFxy;
  return 0;
}

int REPLAC(unsigned char c) {
  const int p = BUFxy;
  if (p < 0 || p >= DLBUF) return 0;
  BUFOR[p] = c;
  if (BUFOR3) BUFOR3[p] = 0;
  MODwsk1 = 1;
  MODindX(BUFiq);
  MODrow(p / kLine);
  COMbuf();
  ++BUFxy;
  return 0;
}

int COMbuf() {
  const int s = POCZ(BUFxy);
  if (BUFOR[s + kLastCol] == ' ') return 0;
  bool breakable = false;
  for (int j = 0; j < kLastCol && !breakable; ++j) breakable = BUFOR[s + j] == ' ' || BUFOR[s + j] == kTextEnd;
  if (breakable) {
    const int r = REBUF();
    MODshow();
    return r;
  }
  // One word fills the row: it is broken after column 69 with the soft
  // break "~{} " that packing removes.
  const int cursor = BUFxy;
  const unsigned char kept69 = BUFOR[s + 69];
  BUFOR[s + 69] = ' ';
  const int r = REBUF();
  BUFOR[s + 69] = kept69;
  if (r == 0) {
    std::memcpy(BUFOR + s + 70, "~{} ", 4);
    if (cursor <= s + 69) BUFxy = cursor;
  }
  MODshow();
  return r;
}

int MODindX(int e) {
  auto mark = [](int element) {
    if (element < 0 || element >= OPIstr.count) return;
    const int idx = OPIstr.el[element].index;
    if (idx <= 0 || idx >= kMaxIndexes) return;
    MODwsk2 = 1;
    OPIind.e[idx].flags |= kIdxOutdated;
  };
  if (e == -1) {
    MODwsk2 = 1;
    for (int i = 0; i < kMaxIndexes; ++i) OPIind.e[i].flags |= kIdxOutdated;
    return 0;
  }
  if (e < 0 || e >= BUFent()) return 0;
  const int element = OPIdok.e[e].element;
  mark(element);
  // A subfield's text is part of its field's keys (a composite key, or the
  // key of the field as a whole when the index is the field's): the
  // field's index too.
  if (element >= 0 && element < OPIstr.count &&
      (OPIstr.el[element].composite != 0 || (OPIstr.el[element].flags & kElemSubfield))) {
    const int f = DAJppd(e + 1, 0);
    if (f >= 0) mark(OPIdok.e[f].element);
  }
  return 0;
}

int MODinfo() {
  const unsigned char c = BUFOR[BUFxy];
  RAMAx(1305);
  char line[32];
  std::snprintf(line, sizeof line, "   X%02X  %d", c, c);
  EKRpri1(633, line);
  EKRdisC(6 * 80 + 33, c == 0 ? ' ' : c);
  EKRpri1a(933, "wiersz:  $$$", BUFx + 1);
  EKRpri1a(1033, "kolumna: $$$", BUFy + 1);
  GETdow(1328);
  EKRdisTi();
  return 0;
}

int ESCAPEM(int scan) {
  if (CZYfun(scan)) return KLFUNM(scan);
  ZNAc0(0);
  switch (scan) {
    case scanOf(kKeyLeft): keyLeft(); break;
    case scanOf(kKeyRight): keyRight(); break;
    case scanOf(kKeyUp): keyUpDown(-1); break;
    case scanOf(kKeyDown): keyUpDown(1); break;
    case scanOf(kKeyHome): BUFxy = POCZ(BUFxy); break;
    case scanOf(kKeyEnd): BUFxy = KON(BUFxy); break;
    case scanOf(kKeyPgUp): keyPage(-10); break;
    case scanOf(kKeyPgDn): keyPage(10); break;
    case scanOf(kKeyCtrlPgUp): keyPage(-20); break;
    case scanOf(kKeyCtrlPgDn): keyPage(20); break;
    case scanOf(kKeyCtrlHome): BUFxy = 0; break;
    case scanOf(kKeyCtrlEnd): BUFxy = BUFmy; break;
    case scanOf(kKeyCtrlUp): keyScroll(-1); break;
    case scanOf(kKeyCtrlDown): keyScroll(1); break;
    case scanOf(kKeyCtrlLeft): keyWordLeft(); break;
    case scanOf(kKeyCtrlRight): keyWordRight(); break;
    case scanOf(kKeyIns): USTir(1 - insrep); break;
    case scanOf(kKeyDel):
      if (BUFxy >= BUFkxy) bell();
      else DEL(BUFxy);
      break;
    case scanOf(kKeyShiftTab):
    case scanOf(kKeyCtrlTab):
      if (BUFxy != BUFpxy) BUFxy = BUFpxy;
      else NASPOPq(0);
      break;
    case scanOf(kKeyAltEnter): ESCpq(BUFkxy, 2); break;
    case scanOf(kKeyAltSlash):
    case 7: MODinfo(); break;  // and the key code -7
    case scanOf(kKeyAltB): KLFUNM13(); break;
    case scanOf(kKeyAltD): SPLT(); break;
    case scanOf(kKeyAltT): JOIN(1); break;
    case scanOf(kKeyAltU): UPP(); break;
    case scanOf(kKeyAltF): KLFUNMn('_'); break;
    case scanOf(kKeyAltP): KLFUNMn('#'); break;
    case scanOf(kKeyAltR): KLFUNMd(); break;
    case scanOf(kKeyAltH):
    case scanOf(kKeyAltJ): KLFUNM3(scan); break;
    case scanOf(kKeyAltY): KLFUNM9(); break;
    case scanOf(kKeyAltV): KLFUNM10(); break;
    case scanOf(kKeyAltK): KLFUNM11(); break;
    case scanOf(kKeyAltG): KLFUNM12(); break;
    case scanOf(kKeyAltHome): SortDok(); break;
    default:
      if (scan >= scanOf(kKeyAlt1) && scan <= scanOf(kKeyAlt0))
        COP2a((scan - scanOf(kKeyAlt1) + 1) % 10);  // Alt+1 .. Alt+9: 1 .. 9, Alt+0: 0
      break;
  }
  return 0;
}
