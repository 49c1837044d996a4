// Laying a stored document out under a mask, and packing the edit form
// back into a stored document.
#include "document/COMPR1.h"

#include <cstring>

#include "console/DRUK.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/dbstandins.h"

int EKRdlw = 80;
uint16_t* PTRppB = nullptr;
int CZYkodW = 1;

namespace {

constexpr uint8_t kFiller = 0xFC;
constexpr uint8_t kBar = '|';
constexpr uint8_t kBarBA = 0xBA;
constexpr int kLine = 80;
constexpr int kPtrRoom = 20000;

// Edit-form entries whose elements were laid out completely.
int doneCount = 0;

// Last position of p's line, and the last one the layout may fill.
int lineEnd(int p) { return p / kLine * kLine + kLine - 1; }
int lineLast(int p) { return p / kLine * kLine + EKRdlw - 1; }
bool atLineStart(int p) { return p % kLine == 0; }

bool marc() { return NrMARC != 0; }

// Column at which continuation lines of a text begin.
int contIndent() { return ((wsknaz & 0x0040) || marc()) ? 5 : 0; }

void put(int pos, uint8_t c, uint8_t code = 0) {
  BUFOR[pos] = c;
  if (BUFOR3) BUFOR3[pos] = code;
}

// The record-buffer byte at src; the end of the used part reads as an end
// mark, so a text without one cannot run the layout off the buffer.
uint8_t src1(int src) { return (src >= 0 && src < BUFmy1 && src < DLBUF) ? BUFOR1[src] : kTextEnd; }

bool hidden(int e) { return e >= 0 && e < OPInaz.count && (OPInaz.el[e].flags & 0x02); }
bool ownLine(int e) { return (wsknaz & 0x0080) && e >= 0 && e < OPInaz.count && (OPInaz.el[e].flags & 0x01); }
bool inStructure(int e) { return e >= 0 && e < OPIstr.count; }

// Appends an edit-form entry; false when the entry table is full.
bool record(int e, int pos) {
  const int n = OPIdok.h.count;
  if (n >= kDocEntryRoom || n >= 32767) return false;
  OPIdok.e[n].element = e;
  OPIdok.e[n].position = static_cast<uint16_t>(pos);
  OPIdok.h.count = static_cast<int16_t>(n + 1);
  return true;
}

int lastEntry() { return OPIdok.h.count - 1; }

// Copies one word of count bytes and the byte after it (count < 0: its
// complement, separators always dropped).  Leaves the last byte taken
// from the record in last.
int copyWord(int& src, int pos, int count, int& last) {
  const bool drop = (wsknaz & 0x0800) || count < 0;
  const int n = count < 0 ? ~count : count;
  int k = 0;
  while (k <= n) {
    uint8_t c = src1(src);
    last = c;
    if (drop && (c == kBar || c == kBarBA)) {
      ++src;
      ++k;
      continue;
    }
    if ((wsknaz & 0x1000) && c == '~' && src1(src + 1) == '{') {
      // The escape's fallback letter follows it and is shown instead.
      while (k <= n && src1(src) != '}' && src1(src) != kTextEnd) {
        ++src;
        ++k;
      }
      if (k <= n && src1(src) == '}') {
        ++src;
        ++k;
      }
      continue;
    }
    int rest = n - k;  // bytes still to copy after this one
    const int room = lineLast(pos) - pos - 1;
    if (room <= 3 && room < rest) {
      put(pos, '~');
      put(pos + 1, '{');
      put(pos + 2, '}');
      put(pos + 3, ' ');
      pos = BUFnl(pos + 4);
      if (pos < 0) return -1;
      pos += contIndent();
      if (pos >= DLBUF) return -1;
    }
    uint8_t out = c;
    uint8_t code = 0;
    if ((wsknaz & 0x1000) && c == '~') {
      int at = src;
      int cnt = rest;
      int flag = 0;
      out = static_cast<uint8_t>(KODbn(&at, &cnt, &flag));
      k += at - src;
      src = at;
      code = flag ? 1 : 0;
    } else if (c != kTextEnd && c != kFiller) {
      out = static_cast<uint8_t>(KODnala(c, 0));
    }
    put(pos, out, code);
    ++pos;
    ++src;
    ++k;
    if (pos >= DLBUF) return pos;
  }
  return pos;
}

// The text of the entry just recorded, word by word.
int layText(int src, int pos) {
  if (PTRppB && lastEntry() >= 0 && lastEntry() < kPtrRoom) PTRppB[lastEntry()] = static_cast<uint16_t>(pos);
  int last = 0;
  while (last != kTextEnd) {
    int w = src;
    while (w < BUFmy1 && BUFOR1[w] != ' ' && BUFOR1[w] != kTextEnd) ++w;
    const int n = w - src;
    if (lineLast(pos) - pos - 1 < n) {
      pos = BUFnl(pos);
      if (pos < 0) return -1;
      pos += contIndent();
      if (pos >= DLBUF) return -1;
    }
    pos = copyWord(src, pos, n, last);
    if (pos < 0 || pos >= DLBUF) return -1;
  }
  return pos;
}

// The name or separator of the subfield entry just recorded.
int layName(int e, int pos) {
  const MaskElement& m = OPInaz.el[e];
  if (marc()) {
    if (pos + 2 >= DLBUF) return -1;
    put(pos, '%');
    put(pos + 1, static_cast<uint8_t>(m.name[0]));
    return pos + 2;
  }
  const int how = JAKnaz1(lastEntry(), 0);
  if (how == 0) {
    if (pos + 1 >= DLBUF) return -1;
    const bool first = !CZYpoleN(lastEntry() - 1, 0);
    if (first || ((wsknaz & 0x0080) && (m.flags & 0x04))) {
      if (!atLineStart(pos)) put(pos++, ' ');
      return pos;
    }
    int t = pos - 1;
    while (t > 0 && (BUFOR[t] == ' ' || BUFOR[t] == kTextEnd)) --t;
    if (t >= 0 && BUFOR[t] == ',') return pos;
    if (!(MENwskI2 & 0x1000)) {
      put(t + 1, ',');
      if (t + 1 == pos) ++pos;
    }
    if (!atLineStart(pos)) ++pos;
    return pos;
  }
  if (how == 2) {
    if (pos + 2 >= DLBUF) return -1;
    for (int k = 0; k < 2; ++k)
      if (m.shortName[k] != 0) put(pos++, static_cast<uint8_t>(m.shortName[k]));
    return pos;
  }
  const int d = DLNstr(e);
  if (pos + d + 1 >= DLBUF) return -1;
  int n = m.nameLen > kElementNameSize ? kElementNameSize : m.nameLen;
  for (int k = 0; k < d; ++k) put(pos + k, k < n ? static_cast<uint8_t>(m.name[k]) : kFiller);
  pos += d;
  if ((wsknaz & 0x0004) && n > 0 && m.name[0] != ' ' && static_cast<uint8_t>(m.name[0]) != kFiller &&
      !atLineStart(pos))
    ++pos;
  return pos;
}

// One subfield: placement, entry, name and text.
int laySubfield(int i, int pos) {
  const int e = OPIdok1.e[i].element;
  if (lineLast(pos) - pos - 1 < DLNstr(e)) {
    pos = BUFnl(pos);
    if (pos < 0) return -1;
    if (marc()) pos += 5;
  }
  if (ownLine(e)) {
    pos = BUFnl(pos);
    if (pos < 0) return -1;
  }
  if (pos >= DLBUF || !record(e, pos)) return -1;
  pos = layName(e, pos);
  if (pos < 0) return -1;
  pos = layText(OPIdok1.e[i].position, pos);
  if (pos >= 0) doneCount = OPIdok.h.count;
  return pos;
}

// The field's placement and name; the position after its name area.
int layField(int i, int pos) {
  const int e = OPIdok1.e[i].element;
  const MaskElement& m = OPInaz.el[e];
  if (marc()) {
    pos = BUFnl(pos);
    if (pos < 0 || pos + 3 >= DLBUF) return -1;
    for (int k = 0; k < 3; ++k) put(pos + k, static_cast<uint8_t>(m.name[k]));
    return pos + 3;
  }
  const int d = DLNstr(e);
  if (!(wsknaz & 0x0200)) {
    pos = BUFnl(pos);
  } else if (!(wsknaz & 0x0100) && lineLast(pos) - pos < d) {
    pos = BUFnl(pos);
  }
  if (pos < 0) return -1;
  if (ownLine(e)) {
    pos = pos != 0 ? BUFnl(pos + 1) : BUFnl(pos);
    if (pos < 0) return -1;
    if (wsknaz & 0x0020) pos += 2;
  }
  if (pos >= DLBUF || !record(e, pos)) return -1;
  if (pos + d >= DLBUF) return -1;
  if (JAKnaz1(lastEntry(), 0) == 0) return pos;
  const int n = m.nameLen > kElementNameSize ? kElementNameSize : m.nameLen;
  for (int k = 0; k < d; ++k) put(pos + k, k < n ? static_cast<uint8_t>(m.name[k]) : kFiller);
  return pos + d;
}

// Whether the stored subfield entry j is laid out.
bool subfieldShown(int kind, int j) {
  const int e = OPIdok1.e[j].element;
  if (!inStructure(e)) return false;
  if (kind == 0 && hidden(e)) return false;
  if (marc() && static_cast<uint8_t>(OPInaz.el[e].name[0]) == kFiller) return false;
  return true;
}

// End (exclusive) of the stored occurrence that starts at field entry i.
int occurrenceEnd(int i) {
  int j = i + 1;
  while (j < OPIdok1.h.count) {
    const int e = OPIdok1.e[j].element;
    if (inStructure(e) && !CZYpole(e)) break;
    ++j;
  }
  return j;
}

// One field occurrence: name, MARC indicators, subfields.
int layOccurrence(int i, int pos, int kind) {
  pos = layField(i, pos);
  if (pos < 0) return -1;
  const int end = occurrenceEnd(i);
  if (marc()) {
    if (pos + 2 >= DLBUF) return -1;
    uint8_t ind[2] = {' ', ' '};
    for (int j = i + 1; j < end; ++j) {
      const int e = OPIdok1.e[j].element;
      if (inStructure(e) && static_cast<uint8_t>(OPInaz.el[e].name[0]) == kFiller) {
        const int off = OPIdok1.e[j].position;
        ind[0] = src1(off);
        ind[1] = ind[0] == kTextEnd ? kTextEnd : src1(off + 1);
        break;
      }
    }
    put(pos, ind[0] == kTextEnd ? ' ' : ind[0]);
    put(pos + 1, ind[1] == kTextEnd ? ' ' : ind[1]);
    pos += 2;
  }
  if (!(wsknaz & 0x4000)) {
    for (int j = i + 1; j < end; ++j) {
      if (!subfieldShown(kind, j)) continue;
      pos = laySubfield(j, pos);
      if (pos < 0) return -1;
    }
    return pos;
  }
  int lo = 65536, hi = -1;
  for (int j = i + 1; j < end; ++j) {
    const int e = OPIdok1.e[j].element;
    if (!inStructure(e)) continue;
    const int o = OPInaz.el[e].order;
    if (o < lo) lo = o;
    if (o > hi) hi = o;
  }
  for (int o = lo; o <= hi; ++o) {
    for (int j = i + 1; j < end; ++j) {
      if (!subfieldShown(kind, j) || OPInaz.el[OPIdok1.e[j].element].order != o) continue;
      pos = laySubfield(j, pos);
      if (pos < 0) return -1;
    }
  }
  return pos;
}

// Every shown occurrence (of the order number, under 0x4000).
int layPass(int order, int pos, int kind) {
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    if (BRACpp(kind, i) < 1) continue;
    if ((wsknaz & 0x4000) && OPInaz.el[OPIdok1.e[i].element].order != order) continue;
    pos = layOccurrence(i, pos, kind);
    if (pos < 0) return -1;
  }
  return pos;
}

}  // namespace

int BUFnl(int p) {
  const int n = (p + kLine - 1) / kLine * kLine;
  return n < DLBUF ? n : -1;
}

int BRACpp(int kind, int i) {
  if (i < 0 || i >= OPIdok1.h.count) return -1;
  const int e = OPIdok1.e[i].element;
  if (!inStructure(e) || CZYpole(e)) return -1;
  if (kind == 0 && hidden(e)) return -1;
  if (kind != 0 && kind != 1) return -1;
  int count = 0;
  const int end = occurrenceEnd(i);
  for (int j = i + 1; j < end; ++j) {
    const int s = OPIdok1.e[j].element;
    if (!inStructure(s)) continue;
    if (kind == 0 && hidden(s)) continue;
    ++count;
  }
  return count == 0 ? 0 : count + 1;
}

int BUFDPR(int kind) {
  CZYkodW = 1;  // code explanations are not offered by this layout
  OPIdok.h = OPIdok1.h;
  OPIdok.h.count = 0;
  const int used = BUFmy > 0 && BUFmy <= DLBUF ? BUFmy : DLBUF;
  CLRbuf();
  if (BUFOR3) std::memset(BUFOR3, 0, static_cast<size_t>(used));
  int pos = 0;
  doneCount = 0;
  if (!(wsknaz & 0x4000)) {
    pos = layPass(kmin, pos, kind);
  } else {
    for (int o = kmin; o <= kmax && pos >= 0; ++o) pos = layPass(o, pos, kind);
  }
  if (pos < 0) {
    BLAN(145);
    // Keep the document up to the element before the one that failed (a
    // field whose first subfield did not fit goes with it).
    const int n = doneCount;
    const int limit = n < OPIdok.h.count ? OPIdok.e[n].position : DLBUF;
    OPIdok.h.count = static_cast<int16_t>(n);
    if (n == 0) {
      std::memset(BUFOR, ' ', static_cast<size_t>(DLBUF));
      if (BUFOR3) std::memset(BUFOR3, 0, static_cast<size_t>(DLBUF));
      BUFmy = kLine;
      return 0;
    }
    int p = OPIdok.e[n - 1].position;
    while (p < limit && BUFOR[p] != kTextEnd) ++p;
    if (p >= limit) p = limit - 1;
    std::memset(BUFOR + p + 1, ' ', static_cast<size_t>(DLBUF - p - 1));
    if (BUFOR3) std::memset(BUFOR3 + p + 1, 0, static_cast<size_t>(DLBUF - p - 1));
    pos = p;
  }
  BUFmy = lineEnd(pos) + 1;
  if (BUFmy > DLBUF) BUFmy = DLBUF;
  return 0;
}

// ------------------------------------------------------------- packing

namespace {

uint8_t ed(int p) { return (p >= 0 && p < DLBUF) ? BUFOR[p] : kTextEnd; }

}  // namespace

int BUFCPR4(int p) {
  if (p < 0 || p >= DLBUF) return 0;
  if (BUFOR[p] == kBar) {
    if (ed(p + 1) == kBar && ed(p + 2) == ' ') {
      BUFOR[p] = ' ';
      BUFOR[p + 2] = kBar;
    }
    if (BUFOR[p] == kBar && ed(p + 1) == ' ') {
      BUFOR[p] = ' ';
      BUFOR[p + 1] = kBar;
    }
  }
  int q = p;
  while (q < DLBUF && BUFOR[q] == ' ') ++q;
  if (q > p && ed(q) == kBarBA) {
    BUFOR[p] = kBarBA;
    BUFOR[q] = ' ';
  }
  return 0;
}

int BUFCPR3(int p, int& off) {
  while (p < DLBUF && (BUFOR[p] == ' ' || BUFOR[p] == kBar)) ++p;
  if (ed(p) == kTextEnd) return -1;
  const int start = off;
  bool blank = false;
  while (p < DLBUF && BUFOR[p] != kTextEnd && off < DLBUF - 1) {
    BUFCPR4(p);
    const uint8_t c = BUFOR[p];
    if (c == kBar && ed(p + 1) == kBar && ed(p + 2) == kBar) {
      ++p;
      continue;
    }
    if (c == kBarBA && ed(p + 1) == kBarBA) {
      ++p;
      continue;
    }
    if (c == '~' && ed(p + 1) == '{' && ed(p + 2) == '}' && ed(p + 3) == ' ') {
      p += 4;
      while (p < DLBUF && BUFOR[p] == ' ') ++p;
      continue;
    }
    ++p;
    if (c == ' ' && blank) continue;
    BUFOR1[off++] = c;
    blank = c == ' ';
  }
  while (off > start && (BUFOR1[off - 1] == ' ' || BUFOR1[off - 1] == kBar || BUFOR1[off - 1] == kBarBA)) --off;
  BUFOR1[off++] = kTextEnd;
  return 0;
}

int BUFCPR2(int i, int& off) {
  const int n = OPIdok1.h.count;
  if (n >= kDocEntryRoom) return -1;
  OPIdok1.e[n].element = OPIdok.e[i].element;
  OPIdok1.e[n].position = static_cast<uint16_t>(off);
  OPIdok1.h.count = static_cast<int16_t>(n + 1);
  if (BUFCPR3(ADRtre(i), off) < 0) {
    OPIdok1.h.count = static_cast<int16_t>(n);
    return -1;
  }
  return 0;
}

int BUFCPR1(int& i, int& off) {
  const int n = OPIdok1.h.count;
  if (n >= kDocEntryRoom) {
    i = OPIdok.h.count;
    return -1;
  }
  OPIdok1.e[n].element = OPIdok.e[i].element;
  OPIdok1.e[n].position = static_cast<uint16_t>(off);
  OPIdok1.h.count = static_cast<int16_t>(n + 1);
  int kept = 0;
  for (++i; i < OPIdok.h.count && CZYpoleN(i, 0); ++i)
    if (BUFCPR2(i, off) == 0) ++kept;
  if (kept == 0) {
    OPIdok1.h.count = static_cast<int16_t>(n);
    return -1;
  }
  return 0;
}

int BUFCPR() {
  OPIdok1.h = OPIdok.h;
  OPIdok1.h.count = 0;
  BUF1wsk = 0;
  int off = 0;
  int i = 0;
  while (i < OPIdok.h.count) BUFCPR1(i, off);
  if (OPIdok1.h.count == 0) return -1;
  BUFmy1 = (off / kLine + 1) * kLine;
  if (BUFmy1 > DLBUF) BUFmy1 = DLBUF;
  std::memset(BUFOR1 + off, ' ', static_cast<size_t>(BUFmy1 - off));
  return 0;
}
