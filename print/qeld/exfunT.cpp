// The instructions on text registers, the working text, the text buffers
// and the stack.
#include <algorithm>
#include <cstring>
#include <string>

#include "print/qeld/BLADFA.h"
#include "print/qeld/DMtbuf.h"
#include "print/qeld/DMwyj.h"
#include "print/qeld/QELDpar.h"
#include "print/qeld/exfun.h"
#include "print/qeld/exfunI.h"

namespace exf {
namespace {

// Moves text between the text registers, the working text in DBbuf, the buffers in TBuf and the
// stack, and compares, searches and pads it on the way. An instruction takes its further operands
// from the format in the order it reads them, so those reads must not be reordered. Tests end in
// condition, which skips the conditional part when they fail. Buffers and stack entries are
// printed through the DMpcp functions, whose bytes go into a buffer instead while DRDY is
// negative.
constexpr int kTailMax = 49950;    // bytes after an occurrence in "Ozbuf"
constexpr int kReplaceMax = 49851;  // the result of "Ozbuf" stays below

char* T(int v, int err) { return Drejt[reg(v, err)]; }

void setText(char* r, const char* bytes, size_t n) {
  if (n > kTextReg - 1) n = kTextReg - 1;
  std::memcpy(r, bytes, n);
  r[n] = 0;
}

// Writes no NUL: only DBtb marks the end, so readers must go by the length.
void setWork(const unsigned char* bytes, size_t n) {
  if (n > kWorkMax) n = kWorkMax;
  std::memmove(DBbuf, bytes, n);
  DBtb = static_cast<int>(n);
}

std::string work() { return std::string(reinterpret_cast<const char*>(DBbuf), static_cast<size_t>(DBtb)); }

// Byte order of a text register against the working text.
int compareWork(const char* r) {
  const std::string a(r);
  const std::string w = work();
  const int c = std::memcmp(a.data(), w.data(), std::min(a.size(), w.size()));
  if (c != 0) return c < 0 ? -1 : 1;
  // Where the common part is equal the shorter text sorts first: register "AB" against working
  // text "ABC" gives -1.
  return a.size() < w.size() ? -1 : a.size() > w.size() ? 1 : 0;
}

// Position from 1 of what in the working text, 0 when absent.
int32_t findWork(const std::string& what) {
  // An empty text is found at offset 0 and so gives position 1, not 0.
  const size_t at = work().find(what);
  return at == std::string::npos ? 0 : static_cast<int32_t>(at + 1);
}

}  // namespace

void Ozzer(int n) { T(value(n), 200)[0] = 0; }
void Ozlad(int n) {
  char* r = T(value(n), 201);
  const std::string t = textAfter(255, 33);
  setText(r, t.data(), t.size());
}
void Ozbrow(int n) {
  const char* r = T(value(n), 202);
  const size_t len = std::strlen(r);
  // The length test comes first so that stale bytes beyond DBtb are not compared. An empty
  // register matches any working text.
  condition(len <= static_cast<size_t>(DBtb) && std::memcmp(DBbuf, r, len) == 0);
}
void Ozbwie(int n) { condition(compareWork(T(value(n), 203)) < 0); }
void Ozbmni(int n) { condition(compareWork(T(value(n), 208)) >= 0); }
void Ozbrod(int n) { condition(compareWork(T(value(n), 210)) == 0); }
void Ozladp(int n) {
  char* r = T(value(n), 204);
  const int v = operand();
  static const ParamNo kFrom[] = {kParCopies, kParDatabase, kParList};
  // Any other selector leaves the register as it was.
  if (v > 2) return;
  std::string s = DMparT[kFrom[v]];
  if (v > 0 && s.size() > 31) s.resize(31);
  setText(r, s.data(), s.size());
}
void Ozirow(int n) {
  const char* r = T(value(n), 205);
  condition(textAfter(255, 34) == r);
}
void Ozbuf(int n) {
  const std::string from = T(value(n), 206);
  const std::string to = T(operand(), 206);
  // An empty search text would be found again and again.
  if (from.empty()) BLADFA(206);
  const std::string w = work();
  std::string out;
  size_t at = 0;
  // The result is built apart and the search goes on after each hit in the old text, so inserted
  // text is not searched again: "A" to "AA" turns "BAB" into "BAAB".
  for (size_t hit; (hit = w.find(from, at)) != std::string::npos; at = hit + from.size()) {
    if (w.size() - hit - from.size() > kTailMax) BLADFA(81);
    out.append(w, at, hit - at);
    out += to;
    if (out.size() >= kReplaceMax) BLADFA(15);
  }
  out.append(w, at, std::string::npos);
  // Also reached without a hit, so a working text of 49851 bytes or more is fatal even when
  // nothing is replaced.
  if (out.size() >= kReplaceMax) BLADFA(15);
  setWork(reinterpret_cast<const unsigned char*>(out.data()), out.size());
}
void Ozladb(int n) {
  char* r = T(value(n), 207);
  setText(r, reinterpret_cast<const char*>(DBbuf), static_cast<size_t>(std::min(DBtb, 255)));
}
void Ozdb(int n) {
  const char* r = T(value(n), 209);
  setWork(reinterpret_cast<const unsigned char*>(r), std::strlen(r));
}
void Obstr(int n) {
  int32_t& r = Drejs[reg(value(n), 113)];
  const std::string t = textAfter(31, 43);
  // Set before the condition is decided, so a skipped part leaves 0 in the register.
  r = findWork(t);
  condition(r != 0);
}
void Ozbstr(int n) {
  int32_t& r = Drejs[reg(value(n), 115)];
  r = findWork(T(operand(), 76));
  condition(r != 0);
}
void Obzna(int n) {
  int32_t& r = Drejs[reg(value(n), 119)];
  const int v = operand() & 0xFF;
  r = findWork(std::string(1, static_cast<char>(v)));
}
void Ozdbm(int n) {
  const char* r = Drejtm[reg(value(n), 120, kHandOffRegs)];
  setWork(reinterpret_cast<const unsigned char*>(r), std::strlen(r));
}
void Obbuf(int) { condition(DBtb > 0); }
void Ocbuf(int) { DMpcpN(DBbuf, DBtb); }

void Otbz(int n) { TBdlugosc(value(n), 0); }
void Otst(int n) {
  nTBuf = TBnr(value(n));
  // Only the sign changes, so Otko can restore the old value; a second Otst merely switches the
  // buffer.
  if (DRDY > 0) DRDY = -DRDY;
}
void Otko(int) {
  if (DRDY < 0) DRDY = -DRDY;
}
void Odt(int n) {
  const int b = TBnr(value(n));
  // Redirected into itself, the bytes appended are not output again.
  DMpcpN(TBuf + pTBuf[b], bTBuf[b]);
}
void Odtp(int n) {
  const int b = TBnr(value(n));
  const int v = operand();
  // With "AB" redirected into itself and v = 4, the buffer grows as it is read and ends as
  // "ABABAB".
  if (DRDY < 0) {
    // Redirected (perhaps into b itself): the bytes appended meanwhile
    // count as the buffer's.
    for (int i = 0; i < v; ++i) DMpcp1(i < bTBuf[b] ? TBuf[pTBuf[b] + i] : ' ');
    return;
  }
  // A longer buffer is cut to its first v bytes, a shorter one filled up with blanks: length 3 and
  // v = 5 give two.
  const int32_t held = std::clamp<int32_t>(bTBuf[b], 0, std::max(v, 0));
  DMpcpN(TBuf + pTBuf[b], held);
  DMpcpBlanks(v - held);
}
void Otad(int n) {
  const int b = TBnr(value(n));
  const int v = operand();
  const int w = operand() & 0xFF;
  // Taken before TBdlugosc changes the length, as filling starts at the old end.
  const int32_t old = bTBuf[b];
  TBdlugosc(b, v);
  for (int32_t i = old; i < v; ++i) TBuf[pTBuf[b] + i] = static_cast<unsigned char>(w);
}
void Otpr(int n) {
  const int b = TBnr(value(n));
  const int v = operand();
  const int w = operand() & 0xFF;
  const int32_t old = bTBuf[b];
  TBdlugosc(b, v);
  unsigned char* p = TBuf + pTBuf[b];
  if (old >= v) {  // the right end stays
    // "ABCDE" with v = 3 becomes "CDE"; the bytes past the new length must still be in place here.
    std::memmove(p, p + (old - v), static_cast<size_t>(v));
    return;
  }
  std::memmove(p + (v - old), p, static_cast<size_t>(old));
  std::memset(p, w, static_cast<size_t>(v - old));
}
void Otbst(int n) {
  const int b = TBnr(value(n));
  STOSpush(TBuf + pTBuf[b], bTBuf[b]);
}
void Ozsto(int) { STOSzeruj(); }
void Orsto(int n) {
  const std::string pattern = text(n, 255, 22);
  bool takes = false;
  for (char c : pattern) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == 'x') takes = true;
    else if (u < '0' || u >= '0' + kTBufs) BLADFA(22);
  }
  // A pattern that takes no entry would be applied without end.
  if (!takes && dSTOS > 0) BLADFA(22);
  int32_t next = 0;
  // The pattern repeats until the entries run out, and the last pass is finished without them:
  // three entries with "x1x2" give entry 0, buffer 1, entry 1, buffer 2, entry 2, buffer 1, buffer
  // 2. The entries stay on the stack.
  while (next < dSTOS) {
    for (char c : pattern) {
      if (c != 'x') {
        Odt(c - '0');
      } else if (next < dSTOS) {
        DMpcpN(STOS + pSTOS[next], bSTOS[next]);
        ++next;
      }
    }
  }
}
void Odtb(int n) {
  const int b = TBnr(value(n));
  setWork(TBuf + pTBuf[b], static_cast<size_t>(bTBuf[b]));
}
// Drops the trailing bytes equal to v; those further in stay, and a buffer holding nothing else
// becomes empty.
void Otkon(int n) {
  const int b = TBnr(value(n));
  const int v = operand() & 0xFF;
  int32_t len = bTBuf[b];
  while (len > 0 && TBuf[pTBuf[b] + len - 1] == v) --len;
  bTBuf[b] = len;
}

}  // namespace exf
