// The document editor: control characters, deleting, changing case, the
// block, the clipboard rob, splitting and joining subfields, and the
// removal of blank rows that follows every cut.
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/keys.h"
#include "document/BUFOR.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

namespace {

constexpr int kLine = 80;
constexpr int kMarkMax = 5000;  // bytes one Shift+F12 adds to the block

bool blockMarked() { return BUFpzz != 0 || BUFkzz != 0; }

// Copies the range into the clipboard (at most its size), each 0xFD as a
// blank when asked.
void toClipboard(int from, int to, bool endAsBlank) {
  int32_t n = 0;
  for (int p = from; p < to && n < kRobSize; ++p) {
    const unsigned char b = BUFOR[p];
    rob[n++] = (endAsBlank && b == kTextEnd) ? ' ' : b;
  }
  rob1 = n;
}

// Blanks a range of text bytes (end marks stay).
void blankRange(int from, int to) {
  for (int p = from; p < to; ++p)
    if (BUFOR[p] != kTextEnd) BUFOR[p] = ' ';
}

// Highlights the byte at p when it lies in the window.
void lightByte(int p) {
  const int line = p / kLine;
  if (line >= BUFpe && line < BUFpe + 20) DISPpod1(line - BUFpe, p % kLine, 1);
}

// Extends the block from the cursor up to the typed byte (Shift+F12).
void extendTo(unsigned char target) {
  int added = 0;
  do {
    lightByte(BUFxy);
    ++BUFxy;
    ++added;
  } while (BUFxy < BUFkxy && BUFOR[BUFxy] != target && added < kMarkMax);
  BUFkzz = BUFxy;
  const int row = BUFxy / kLine;
  if (row > BUFpe + 19) {
    int pe = row - 3;
    if (pe > MAXpe) pe = MAXpe;
    BUFpe = pe < 0 ? 0 : pe;
    MODshow();
  }
}

}  // namespace

bool MODblock() {
  if (!blockMarked()) return false;
  // The block must lie in the text of one subfield: a search marking that
  // stayed while the document changed around it may no longer.
  const int i = USTNRQ(BUFpzz);
  bool whole = i >= 0 && CZYpoleN(i, 0) && BUFpzz >= ADRtre(i) && BUFkzz > BUFpzz && BUFkzz <= BUFmy;
  for (int p = BUFpzz; whole && p < BUFkzz; ++p) whole = BUFOR[p] != kTextEnd;
  if (!whole) {
    ZNAoff();
    wskzaz = 0;
  }
  return whole;
}

void MODrange(int& from, int& to) {
  if (MODblock()) {
    from = BUFpzz;
    to = BUFkzz;
  } else {
    from = BUFpxy;
    to = BUFkxy;
  }
  if (to < from) to = from;
}

int STERM(unsigned char c) {
  switch (c) {
    case kKeyBackspace:
      if (BUFxy % kLine == 0 || BUFxy <= BUFpxy) {
        BUCZ();
      } else {
        --BUFxy;
        DEL(BUFxy);
      }
      break;
    case kKeyTab: NASPOPq(1); break;
    case kKeyEnter: NASPOPp(0); break;
    case 12: ESCAPEM(scanOf(kKeyPgDn)); break;  // Ctrl+L: ten rows down, as PgDn
    case 26: KLFUNMz(); break;
    case kKeyEsc: ESCpq(BUFkxy, 0); break;
    default: break;
  }
  return 0;
}

int DEL(int p) {
  if (p < 0 || p >= BUFmy) return 0;
  MODwsk1 = 1;
  MODindX(BUFiq);
  int end = KON(p);
  int q = p;
  while (q < end && BUFOR[q] != kTextEnd) ++q;
  if (BUFOR[q] == kTextEnd) end = q - 1;
  if (end < p) return 0;
  std::memmove(BUFOR + p, BUFOR + p + 1, static_cast<size_t>(end - p));
  BUFOR[end] = ' ';
  if (BUFOR3) {
    std::memmove(BUFOR3 + p, BUFOR3 + p + 1, static_cast<size_t>(end - p));
    BUFOR3[end] = 0;
  }
  MODrow(p / kLine);
  return 0;
}

int DELq1(int p, int e) {
  int q = POCZ(p < 0 ? 0 : p);
  int run = 0;
  while (q < BUFmy) {
    if (BUFOR[q] != ' ') {
      run = 0;
      ++q;
      continue;
    }
    ++run;
    if ((run == kLine && q % kLine == kLine - 1) || run > kLine) {
      // The last 80 blanks of the run go: everything after moves up a row.
      const int from = q - (kLine - 1);
      std::memmove(BUFOR + from, BUFOR + from + kLine, static_cast<size_t>(BUFmy - from - kLine));
      std::memset(BUFOR + BUFmy - kLine, ' ', kLine);
      if (BUFOR3) {
        std::memmove(BUFOR3 + from, BUFOR3 + from + kLine, static_cast<size_t>(BUFmy - from - kLine));
        std::memset(BUFOR3 + BUFmy - kLine, 0, kLine);
      }
      BUFmy -= kLine;
      const int n = OPIdok.h.count;
      for (int k = 0; k < n; ++k)
        if (OPIdok.e[k].position >= from) OPIdok.e[k].position = static_cast<uint16_t>(OPIdok.e[k].position - kLine);
      if (BUFxy >= from) BUFxy -= kLine;
      run = 0;
      q = from;
      continue;
    }
    ++q;
  }
  MODwsk1 = 1;
  MODindX(e);
  MODshow();
  return 0;
}

int ZNAoff() {
  if (!blockMarked()) return 0;
  const int first = BUFpzz / kLine, last = (BUFkzz - 1) / kLine;
  BUFpzz = BUFkzz = 0;
  for (int line = first; line <= last; ++line) MODrow(line);
  return 0;
}

int ZNAc0(int scan) {
  if (wskzaz) {
    if (scan == scanOf(kKeyF10)) {
      ZNAoff();
      wskzaz = 0;
    }
    return 0;
  }
  if (scan == scanOf(kKeyF10)) return -1;  // F10 is no block key
  // The F7 family marks and takes the block.
  const int key = -scan;
  if (key == kKeyF7 || key == kKeyShiftF7 || key == kKeyCtrlF7 || key == kKeyAltF7) return 0;
  ZNAoff();
  return 0;
}

int ZNAc() {
  if (wskzaz || BUFxy >= BUFkxy) return 0;
  if (!blockMarked()) BUFpzz = BUFxy;
  lightByte(BUFxy);
  ++BUFxy;
  BUFkzz = BUFxy;
  return 0;
}

int ZNAc1() {
  if (wskzaz) MODblock();
  if (!wskzaz) ZNAoff();
  if (wskzaz && BUFxy != BUFkzz) return ZNAc2();
  if (BUFxy >= BUFkxy) return 0;
  lightByte(BUFxy);
  const int k = getzn("*", "*", 0);
  if (k < 0) {
    MODrow(BUFxy / kLine);
    return 0;
  }
  const unsigned char target = k == kKeyEnter ? kTextEnd : static_cast<unsigned char>(k);
  if (!blockMarked()) {
    const int at = BUFxy;
    while (BUFxy < BUFkxy && BUFOR[BUFxy] == ' ') ++BUFxy;
    if (BUFxy >= BUFkxy) {
      // Only blanks before the end: nothing is marked.
      BUFxy = at;
      MODrow(at / kLine);
      return 0;
    }
    BUFpzz = BUFxy > at ? BUFxy - 1 : BUFxy;
    for (int p = BUFpzz; p < BUFxy; ++p) lightByte(p);
  }
  wskzaz = 1;
  extendTo(target);
  return 0;
}

int ZNAc2() {
  if (!MODblock()) return 0;
  const int from = BUFpzz, to = BUFkzz;
  const int e = USTNRQ(from);
  // The move changes nothing in the end when the buffer cannot take it.
  MODkeep();
  toClipboard(from, to, true);
  blankRange(from, to);
  BUFpzz = BUFkzz = 0;
  wskzaz = 0;
  DELq1(from, e);
  if (MODins(rob, rob1) != 0) {
    MODback();
    BLAN(700);
    return 0;
  }
  MODshow();
  return 0;
}

int COP1() {
  int from, to;
  MODrange(from, to);
  toClipboard(from, to, true);
  return 0;
}

int DELq() {
  int from, to;
  MODrange(from, to);
  ZNAoff();
  wskzaz = 0;
  // The bytes go as they are; what passes the clipboard's size is blanked
  // without being kept.
  toClipboard(from, to, false);
  blankRange(from, to);
  BUFxy = from;
  DELq1(from, BUFiq);
  return 0;
}

int COP2(int redraw) {
  if (MODtype(rob, rob1) == 0 && rob1 > 0) MODwsk1 = 1;
  if (redraw) MODshow();
  return 0;
}

int UPP() {
  const int p = BUFxy;
  BUFOR[p] = static_cast<unsigned char>(TOUP1(BUFOR[p]));
  MODwsk1 = 1;
  MODrow(p / kLine);
  ++BUFxy;
  return 0;
}

int SPLT() {
  if (ESCpq(BUFxy, 1) < 0) return 0;
  MODwsk1 = 1;
  MODindX(-1);
  MODshow();
  return 0;
}

int JOIN(int redraw) {
  const int next = BUFiq + 1;
  if (next >= OPIdok.h.count || !CZYpoleN(next, 0) || DAJppd(next + 1, 0) != BUFip) {
    BUCZ();
    return 0;
  }
  MODindX(BUFiq);
  MODindX(next);
  BUFOR[BUFkxy] = ' ';
  const int name = OPIdok.e[next].position;
  std::memset(BUFOR + name, ' ', static_cast<size_t>(DLNstr(OPIdok.e[next].element)));
  USDOKQ(next);
  MODwsk1 = 1;
  if (redraw) MODshow();
  return 0;
}
