// Laying a stored document out under a mask, and packing the edit form
// back into a stored document.
#include "document/COMPR1.h"

#include <cstdio>
#include <cstring>

#include "console/DRUK.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"

int EKRdlw = 80;
uint16_t* PTRppB = nullptr;
int CZYkodW = 1;

namespace {

constexpr uint8_t kFiller = 0xFC;
constexpr uint8_t kBar = '|';
constexpr uint8_t kBarBA = 0xBA;
constexpr int kLine = 80;
constexpr int kPtrRoom = 20000;

// Edit-form entries whose elements were laid out completely by the
// layout running (BUFDPR), so that a cut document keeps whole elements.
int doneCount = 0;
// Position of the end mark of the last of them.
int doneEnd = 0;

bool atLineStart(int p) { return p % kLine == 0; }

bool marc() { return NrMARC != 0; }

// Column at which continuation lines of a text begin.
int contIndent() { return ((wsknaz & kDispIndentContinued) || marc()) ? 5 : 0; }

// While an export layout runs (BUFDPRexp), the edit buffer is blanked
// line by line as the layout reaches it: positions below blankTo are
// blank or laid out.  -1 while the whole buffer was blanked beforehand.
int blankTo = -1;

// Blanks the lines up to the end of p's line that the layout has not yet
// reached.
void reach(int p) {
  if (blankTo < 0 || p < blankTo) return;
  int end = (p / kLine + 1) * kLine;
  if (end > DLBUF) end = DLBUF;
  if (end > blankTo) std::memset(BUFOR + blankTo, ' ', static_cast<size_t>(end - blankTo));
  blankTo = end;
}

void put(int pos, uint8_t c, uint8_t code = 0) {
  if (pos < 0 || pos >= DLBUF) return;
  reach(pos);
  BUFOR[pos] = c;
  if (BUFOR3) BUFOR3[pos] = code;
}

// The layout's line width within 1..80 (as KON1 takes it).
int lineWidth() { return EKRdlw < 1 ? 1 : EKRdlw > kLine ? kLine : EKRdlw; }

// KODnala(c, 0) for every byte, kept for the code pages it was made for;
// same is set when it shows every byte as itself.
const uint8_t* shownBytes(bool& same) {
  static uint8_t table[256];
  static int madeFor = -1;
  static bool identity = false;
  const int key = (pollit << 8) | static_cast<uint8_t>(wsklitM);
  if (key != madeFor) {
    identity = true;
    for (int c = 0; c < 256; ++c) {
      table[c] = static_cast<uint8_t>(KODnala(c, 0));
      if (table[c] != c) identity = false;
    }
    madeFor = key;
  }
  same = identity;
  return table;
}

// The record-buffer byte at src; the end of the used part reads as an end
// mark, so a text without one cannot run the layout off the buffer.
uint8_t src1(int src) { return (src >= 0 && src < BUFmy1 && src < DLBUF) ? BUFOR1[src] : kTextEnd; }

bool inMask(int e) { return e >= 0 && e < OPInaz.count; }
// An element of the structure that the current mask also describes (the
// two counts are equal for every mask that fits the structure).
bool inStructure(int e) { return e >= 0 && e < OPIstr.count && inMask(e); }
bool hidden(int e) { return inMask(e) && (OPInaz.el[e].flags & 0x02); }
bool ownLine(int e) { return (wsknaz & kDispElementFlags) && inMask(e) && (OPInaz.el[e].flags & 0x01); }
int orderOf(int e) { return inMask(e) ? OPInaz.el[e].order : -1; }
// The mask name of e begins with the filler: the indicator subfield of the
// MARC form.
bool indicator(int e) { return inMask(e) && static_cast<uint8_t>(OPInaz.el[e].name[0]) == kFiller; }

// The element of the editor's current field entry and of its current entry.
int currentField() { return (BUFip >= 0 && BUFip < OPIdok.h.count) ? OPIdok.e[BUFip].element : -1; }
int currentEntry() { return (BUFiq >= 0 && BUFiq < OPIdok.h.count) ? OPIdok.e[BUFiq].element : -1; }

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

// End (exclusive) of the stored occurrence that starts at field entry i:
// the next entry holding a field of the structure.
int occurrenceEnd(int i) {
  int j = i + 1;
  while (j < OPIdok1.h.count) {
    const int e = OPIdok1.e[j].element;
    if (inStructure(e) && !CZYpole(e)) break;
    ++j;
  }
  return j;
}

// The next order number above `after` (-1: the smallest) among the
// subfield entries [from, to) of the stored form; -1 when none.
int nextSubfieldOrder(int from, int to, int after) {
  int best = -1;
  for (int j = from; j < to; ++j) {
    const int e = OPIdok1.e[j].element;
    if (!inStructure(e)) continue;
    const int o = orderOf(e);
    if (o > after && (best < 0 || o < best)) best = o;
  }
  return best;
}

// The next order number above `after` within kmin..kmax among the stored
// field entries; -1 when none.  A pass for an order number that no field
// of the document bears lays nothing out, so only these passes are run.
int nextFieldOrder(int after) {
  int best = -1;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int e = OPIdok1.e[i].element;
    if (!inStructure(e) || CZYpole(e)) continue;
    const int o = orderOf(e);
    if (o > after && o >= kmin && o <= kmax && (best < 0 || o < best)) best = o;
  }
  return best;
}

// Whether the stored subfield entry j is laid out in the occurrence.
bool subfieldShown(int kind, int j) {
  const int e = OPIdok1.e[j].element;
  if (!inStructure(e)) return false;
  if (kind == 0 && hidden(e)) return false;
  if (kind == 3 && e != currentEntry()) return false;
  if (marc() && indicator(e)) return false;
  if (WARpp >= 0 && e == WARqq && WARws && kind != 1 && WARspelQ(j) != 0) return false;
  return true;
}

// ---- code explanations

// Turns explanations on when the database's help has a page of codes for
// the current mask ("c" + two-digit mask number) or for every mask
// ("c99"), and loads it.
void explanations(int kind) {
  CZYkodW = 1;
  if (!(MENwskI & kMenICodeHelp) || (MACsta & 0x01) || kind != 0 || wsknaz == 0) return;
  char key[8];
  std::snprintf(key, sizeof key, "c%02d", nrmas);
  for (int p = HLPnrs; p < HELP.count && p < kHelpPages; ++p) {
    if (std::memcmp(HELP.page[p].key, key, 3) != 0 && std::memcmp(HELP.page[p].key, "c99", 3) != 0) continue;
    if (HLPdsp(p, FDhp1) == 0) CZYkodW = 0;
    return;
  }
}

// Characters that the len bytes of the help text from hlp show: "$$"
// stands for one "$", as everywhere in help pages.
int shownLength(int hlp, int len) {
  int n = 0;
  for (int k = 0; k < len; ++k, ++n)
    if (HLPbufS[hlp + k] == '$' && k + 1 < len && HLPbufS[hlp + k + 1] == '$') ++k;
  return n;
}

// Writes the explanation of len bytes of the help text from hlp at pos; a
// text longer than the rest of the line goes on at the next line start.
int putExplanation(int hlp, int len, int pos) {
  for (int k = 0; k < len; ++k) {
    if (pos >= KON1(pos)) {
      pos = BUFnl(pos);
      if (pos < 0) return -1;
      pos += contIndent();
    }
    if (pos >= DLBUF) return pos;
    const uint8_t c = HLPbufS[hlp + k];
    if (c == '$' && k + 1 < len && HLPbufS[hlp + k + 1] == '$') ++k;
    put(pos++, static_cast<uint8_t>(KODnala(c, 0)));
  }
  return pos;
}

// The position after the field's name area of one occurrence in the MARC
// form, followed by the two indicator bytes of its indicator subfield.
int marcIndicators(int i, int pos) {
  if (pos + 2 >= DLBUF) return -1;
  uint8_t ind[2] = {' ', ' '};
  const int end = occurrenceEnd(i);
  for (int j = i + 1; j < end; ++j) {
    const int e = OPIdok1.e[j].element;
    if (inStructure(e) && indicator(e)) {
      const int off = OPIdok1.e[j].position;
      ind[0] = src1(off);
      ind[1] = ind[0] == kTextEnd ? kTextEnd : src1(off + 1);
      break;
    }
  }
  put(pos, ind[0] == kTextEnd ? ' ' : ind[0]);
  put(pos + 1, ind[1] == kTextEnd ? ' ' : ind[1]);
  return pos + 2;
}

}  // namespace

int BUFnl(int p) {
  const int n = (p + kLine - 1) / kLine * kLine;
  return n < DLBUF ? n : -1;
}

// ---- the conditional field

int WARspelQ(int i) {
  if (i < 0 || i >= OPIdok1.h.count) return -1;
  const int t = OPIdok1.e[i].position;
  const uint8_t* cond = reinterpret_cast<const uint8_t*>(WARtt);
  const int clen = static_cast<int>(strnlen(WARtt, sizeof WARtt));
  auto up = [&](int k) { return src1(t + k) == kTextEnd ? -1 : TOUP(src1(t + k)); };
  if (WARtt0 == 5 || WARtt0 == 6) {
    for (int s = 0; src1(t + s) != kTextEnd; ++s) {
      int k = 0;
      while (k < clen && up(s + k) == cond[k]) ++k;
      if (k == clen) return WARtt0 == 5 ? 0 : -1;
    }
    return WARtt0 == 5 ? -1 : 0;
  }
  if (WARtt0 == 3) {
    for (int k = 0; k < clen; ++k)
      if (up(k) != cond[k]) return -1;
    return 0;
  }
  // One of the values separated by ":", the whole text equal to it.
  int v = 0;
  while (v <= clen) {
    int e = v;
    while (e < clen && cond[e] != ':') ++e;
    int k = 0;
    while (v + k < e && up(k) == cond[v + k]) ++k;
    if (v + k == e && src1(t + k) == kTextEnd) return 0;
    v = e + 1;
  }
  return -1;
}

int WARspelP(int i) {
  if (i < 0 || i >= OPIdok1.h.count) return -1;
  const int end = occurrenceEnd(i);
  for (int j = i + 1; j < end; ++j) {
    if (OPIdok1.e[j].element != WARqq) continue;
    if (WARtt0 == 1) return 0;
    if (WARtt0 == 2) return -1;
    if (WARspelQ(j) == 0) return 0;
  }
  return WARtt0 == 2 ? 0 : -1;
}

// ---- the layout steps

int BRACpp(int kind, int i) {
  if (kind < 0 || kind > 3) return -1;
  if (i < 0 || i >= OPIdok1.h.count) return -1;
  const int e = OPIdok1.e[i].element;
  if (!inStructure(e) || CZYpole(e)) return -1;
  if (kind == 0 && hidden(e)) return -1;
  if ((kind == 2 || kind == 3) && e != currentField()) return -1;
  if (WARpp >= 0 && e == WARpp && kind != 1 && WARspelP(i) != 0) return -1;
  const int sub = kind == 3 ? currentEntry() : -1;
  int count = 0;
  const int end = occurrenceEnd(i);
  for (int j = i + 1; j < end; ++j) {
    const int s = OPIdok1.e[j].element;
    if (!inStructure(s)) continue;
    if (kind == 0 && hidden(s)) continue;
    if (kind == 3 && s != sub) continue;
    ++count;
  }
  if (count == 0) return 0;
  return kind == 3 ? count : count + 1;
}

int BUFDPR7(int& src, int& pos, int count) {
  const bool drop = (wsknaz & kDispHideSeparators) || count < 0;
  const bool escapes = (wsknaz & kDispEscapesAsLetters) != 0;
  const int n = count < 0 ? ~count : count;
  const int width = lineWidth();
  bool same = false;
  const uint8_t* shown = shownBytes(same);
  int k = 0;
  while (k <= n) {
    const uint8_t c = src1(src);
    if (drop && (c == kBar || c == kBarBA)) {
      ++src;
      ++k;
      continue;
    }
    if (escapes && c == '~' && src1(src + 1) == '{') {
      // A "~{n}" escape: its fallback letter follows it and is shown.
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
    const int rest = n - k;  // bytes still to copy after this one
    const int room = pos / kLine * kLine + width - 1 - pos - 1;  // KON1(pos) - pos - 1
    if (!drop && !escapes && pos >= 0 && src >= 0) {
      // The bytes that need no soft break go at once: all the rest when
      // it fits the line, else those before the room falls to 3.
      int m = room >= rest ? rest + 1 : room > 3 ? room - 3 : 0;
      if (m > DLBUF - pos) m = DLBUF - pos;
      if (m > 0) {
        reach(pos + m - 1);
        // The bytes within the used part of the record buffer; past it
        // the text reads as end marks.
        int stored = src < 0 ? 0 : (BUFmy1 < DLBUF ? BUFmy1 : DLBUF) - src;
        stored = stored < 0 ? 0 : stored > m ? m : stored;
        unsigned char* to = BUFOR + pos;
        const unsigned char* from = BUFOR1 + src;
        if (same) {
          std::memcpy(to, from, static_cast<size_t>(stored));
        } else {
          for (int j = 0; j < stored; ++j) {
            const uint8_t b = from[j];
            to[j] = (b == kTextEnd || b == kFiller) ? b : shown[b];
          }
        }
        if (stored < m) std::memset(to + stored, kTextEnd, static_cast<size_t>(m - stored));
        if (BUFOR3) std::memset(BUFOR3 + pos, 0, static_cast<size_t>(m));
        src += m;
        pos += m;
        k += m;
        if (pos >= DLBUF) return pos;
        continue;
      }
    }
    if (room <= 3 && room < rest) {
      put(pos, '~');
      put(pos + 1, '{');
      put(pos + 2, '}');
      put(pos + 3, ' ');
      const int next = BUFnl(pos + 4);
      if (next < 0) return pos = -1;
      pos = next + contIndent();
      if (pos >= DLBUF) return pos = -1;
    }
    uint8_t out = c;
    uint8_t code = 0;
    if (escapes && c == '~') {
      int at = src;
      int cnt = rest;
      int flag = 0;
      out = static_cast<uint8_t>(KODbn(&at, &cnt, &flag));
      k += at - src;
      src = at;
      code = flag ? 1 : 0;
    } else if (c != kTextEnd && c != kFiller) {
      out = shown[c];
    }
    put(pos, out, code);
    ++pos;
    ++src;
    ++k;
    if (pos >= DLBUF) return pos;
  }
  return pos;
}

int BUFDPR6a(int src, int n, int& outlen) {
  outlen = 0;
  if (n <= 0) return -1;
  const unsigned char* h = HLPbufS;
  const int total = HLPtekDL < 0 ? 0 : HLPtekDL > kHelpPageBytes ? kHelpPageBytes : HLPtekDL;
  const int e = lastEntry() >= 0 ? OPIdok.e[lastEntry()].element : -1;
  bool applies = true;
  for (int p = 0; p < total;) {
    int end = p;
    while (end < total && h[end] != '\n') ++end;
    const int len = end - p;
    if (len >= 2 && h[p] == '$' && h[p + 1] == 'P') {
      applies = helpNamesElement(h + p + 2, len - 2, e);
    } else if (len >= 2 && h[p] == '$' && h[p + 1] == 'Y') {
      applies = true;
    } else if (applies && len > n && h[p + n] == ' ') {
      int k = 0;
      while (k < n && (h[p + k] == '?' || h[p + k] == src1(src + k))) ++k;
      if (k == n) {
        int q = p + n;
        while (q < end && h[q] == ' ') ++q;
        outlen = end - q;
        return q;
      }
    }
    p = end + 1;
  }
  return -1;
}

int BUFDPR6(int src, int pos) {
  const int last = lastEntry();
  if (PTRppB && last >= 0 && last < kPtrRoom) PTRppB[last] = static_cast<uint16_t>(pos);
  // Without explanations, dropped bars or escapes, the words up to the
  // last blank (or the end mark) that the line's room holds are laid out
  // as they stand, as word by word would lay them.
  const bool plain = CZYkodW != 0 && !(wsknaz & (kDispHideSeparators | kDispEscapesAsLetters));
  for (;;) {
    const int room = KON1(pos) - pos - 1;
    if (plain && src >= 0 && room >= 0) {
      const int stored = BUFmy1 < DLBUF ? BUFmy1 : DLBUF;
      const int upTo = src + room < stored ? src + room + 1 : stored;  // offsets 0..room
      int fit = -1;  // offset of the last byte taken: a blank, or the end mark
      int w = src;
      for (; w < upTo && BUFOR1[w] != kTextEnd; ++w)
        if (BUFOR1[w] == ' ') fit = w - src;
      const bool ended = w < upTo || (w == stored && w - src <= room);
      if (ended) fit = w - src;
      if (fit >= 0 && pos + fit < DLBUF) {
        if (BUFDPR7(src, pos, fit) < 0 || pos >= DLBUF) return -1;
        if (ended) return pos;
        continue;
      }
    }
    int w = src;
    while (w < BUFmy1 && w < DLBUF && BUFOR1[w] != ' ' && BUFOR1[w] != kTextEnd) ++w;
    const int n = w - src;
    int hlen = 0;
    int hit = -1;
    if (CZYkodW == 0 && HLPtekDL >= n) hit = BUFDPR6a(src, n, hlen);
    const int width = hit >= 0 ? shownLength(hit, hlen) : n;
    if (KON1(pos) - pos - 1 < width) {
      pos = BUFnl(pos);
      if (pos < 0) return -1;
      pos += contIndent();
      if (pos >= DLBUF) return -1;
    }
    if (hit < 0) {
      if (BUFDPR7(src, pos, n) < 0) return -1;
    } else {
      pos = putExplanation(hit, hlen, pos);
      if (pos < 0 || pos >= DLBUF) return -1;
      src += n;
      if (BUFDPR7(src, pos, 0) < 0) return -1;
    }
    if (pos >= DLBUF) return -1;
    if (src1(src - 1) == kTextEnd) return pos;
  }
}

int BUFDPR5(int e, int pos) {
  if (!inMask(e)) return -1;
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
    if (first || ((wsknaz & kDispElementFlags) && (m.flags & 0x04))) {
      if (!atLineStart(pos)) put(pos++, ' ');
      return pos;
    }
    // A later subfield without its name: a comma after the previous text.
    reach(pos);
    int t = pos - 1;
    while (t > 0 && (BUFOR[t] == ' ' || BUFOR[t] == kTextEnd)) --t;
    if (t >= 0 && BUFOR[t] == ',') return pos;
    if (!(MENwskI2 & kMenI2NoComma)) {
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
  const int n = m.nameLen > kElementNameSize ? kElementNameSize : m.nameLen;
  for (int k = 0; k < d; ++k) put(pos + k, k < n ? static_cast<uint8_t>(m.name[k]) : kFiller);
  pos += d;
  if ((wsknaz & kDispBlankAfterName) && n > 0 && m.name[0] != ' ' && static_cast<uint8_t>(m.name[0]) != kFiller &&
      !atLineStart(pos))
    ++pos;
  return pos;
}

int BUFDPR4(int i, int pos) {
  if (i < 0 || i >= OPIdok1.h.count || pos < 0) return -1;
  const int e = OPIdok1.e[i].element;
  if (KON1(pos) - pos - 1 < DLNstr(e)) {
    pos = BUFnl(pos);
    if (pos < 0) return -1;
    if (marc()) pos += 5;
  }
  if (ownLine(e)) {
    pos = BUFnl(pos);
    if (pos < 0) return -1;
  }
  if (pos >= DLBUF || !record(e, pos)) return -1;
  pos = BUFDPR5(e, pos);
  if (pos < 0) return -1;
  pos = BUFDPR6(OPIdok1.e[i].position, pos);
  if (pos >= 0) {
    doneCount = OPIdok.h.count;
    doneEnd = pos - 1;
  }
  return pos;
}

int BUFDPR3(int i, int pos) {
  if (i < 0 || i >= OPIdok1.h.count || pos < 0) return -1;
  const int e = OPIdok1.e[i].element;
  if (!inMask(e)) return -1;
  const MaskElement& m = OPInaz.el[e];
  if (marc()) {
    pos = BUFnl(pos);
    if (pos < 0 || pos + 3 >= DLBUF) return -1;
    for (int k = 0; k < 3; ++k) put(pos + k, static_cast<uint8_t>(m.name[k]));
    return pos + 3;
  }
  const int d = DLNstr(e);
  if (!(wsknaz & kDispFieldsRunOn)) {
    pos = BUFnl(pos);
  } else if (!(wsknaz & kDispHideFieldNames) && KON1(pos) - pos < d) {
    pos = BUFnl(pos);
  }
  if (pos < 0) return -1;
  if (ownLine(e)) {
    pos = pos != 0 ? BUFnl(pos + 1) : BUFnl(pos);
    if (pos < 0) return -1;
    if (wsknaz & kDispIndentOwnLine) pos += 2;
  }
  if (pos >= DLBUF || !record(e, pos)) return -1;
  if (pos + d >= DLBUF) return -1;
  if (JAKnaz1(lastEntry(), 0) == 0) return pos;
  const int n = m.nameLen > kElementNameSize ? kElementNameSize : m.nameLen;
  for (int k = 0; k < d; ++k) put(pos + k, k < n ? static_cast<uint8_t>(m.name[k]) : kFiller);
  return pos + d;
}

int BUFDPR2(int i, int pos, int kind) {
  if (i < 0 || i >= OPIdok1.h.count || pos < 0) return -1;
  if (kind != 3) {
    pos = BUFDPR3(i, pos);
    if (pos < 0) return -1;
    if (marc()) {
      pos = marcIndicators(i, pos);
      if (pos < 0) return -1;
    }
  }
  const int end = occurrenceEnd(i);
  if (!(wsknaz & kDispByOrder)) {
    for (int j = i + 1; j < end; ++j) {
      if (!subfieldShown(kind, j)) continue;
      pos = BUFDPR4(j, pos);
      if (pos < 0) return -1;
    }
    return pos;
  }
  // One pass per order number of the occurrence's subfields, ascending.
  for (int o = nextSubfieldOrder(i + 1, end, -1); o >= 0; o = nextSubfieldOrder(i + 1, end, o)) {
    for (int j = i + 1; j < end; ++j) {
      if (orderOf(OPIdok1.e[j].element) != o || !subfieldShown(kind, j)) continue;
      pos = BUFDPR4(j, pos);
      if (pos < 0) return -1;
    }
  }
  return pos;
}

int BUFDPR1(int order, int& pos, int kind) {
  for (int i = 0; i < OPIdok1.h.count && pos >= 0; ++i) {
    if ((wsknaz & kDispByOrder) && orderOf(OPIdok1.e[i].element) != order) continue;
    if (BRACpp(kind, i) < 1) continue;
    pos = BUFDPR2(i, pos, kind);
  }
  if (pos < 0) pos = -1;
  return pos;
}

int BUFDPRcut = 0;

namespace {

int layout(int kind, bool lazy) {
  BUFDPRcut = 0;
  explanations(kind);
  OPIdok.h = OPIdok1.h;
  OPIdok.h.count = 0;
  const int used = BUFmy > 0 && BUFmy <= DLBUF ? BUFmy : DLBUF;
  if (lazy) {
    const int lines = BUFWY > 0 && BUFWY <= static_cast<int>(sizeof BUFCNT) ? BUFWY : static_cast<int>(sizeof BUFCNT);
    std::memset(BUFCNT, 0, static_cast<size_t>(lines));
    blankTo = 0;
  } else {
    CLRbuf();
  }
  if (BUFOR3) std::memset(BUFOR3, 0, static_cast<size_t>(used));
  int pos = 0;
  doneCount = 0;
  if (!(wsknaz & kDispByOrder)) {
    BUFDPR1(kmin, pos, kind);
  } else {
    for (int o = nextFieldOrder(kmin - 1); o >= 0 && pos >= 0; o = nextFieldOrder(o)) BUFDPR1(o, pos, kind);
  }
  if (pos < 0) {
    BUFDPRcut = 1;
    BLAN(145);
    // Keep the document up to the element before the one that failed (a
    // field whose first subfield did not fit goes with it).
    const int n = doneCount;
    OPIdok.h.count = static_cast<int16_t>(n);
    if (n == 0) {
      blankTo = -1;
      std::memset(BUFOR, ' ', static_cast<size_t>(DLBUF));
      if (BUFOR3) std::memset(BUFOR3, 0, static_cast<size_t>(DLBUF));
      BUFmy = kLine;
      return 0;
    }
    // The kept text ends with its end mark, also where the comma of a
    // later subfield without its name had taken its place.
    const int p = doneEnd;
    put(p, kTextEnd);
    blankTo = -1;
    std::memset(BUFOR + p + 1, ' ', static_cast<size_t>(DLBUF - p - 1));
    if (BUFOR3) std::memset(BUFOR3 + p + 1, 0, static_cast<size_t>(DLBUF - p - 1));
    pos = p;
  }
  BUFmy = KON(pos) + 1;
  if (BUFmy > DLBUF) BUFmy = DLBUF;
  reach(BUFmy - 1);
  blankTo = -1;
  return 0;
}

}  // namespace

int BUFDPR(int kind) { return layout(kind, false); }

int BUFDPRexp() { return layout(1, true); }

// ------------------------------------------------------------- packing

namespace {

uint8_t ed(int p) { return (p >= 0 && p < DLBUF) ? BUFOR[p] : kTextEnd; }

// While an export packs its layout back (BUFCPRexp), "|" and 0xBA are
// bytes of the stored texts like any other: they are neither moved, nor
// thinned, nor dropped at a text's start or end.  The editor's separator
// rules are for what a user typed; a stored value such as the fill
// characters of field 008 ("+++|") must reach the output as it is.
bool keepMarks = false;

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
  while (p < DLBUF && (BUFOR[p] == ' ' || (BUFOR[p] == kBar && !keepMarks))) ++p;
  if (ed(p) == kTextEnd) return -1;
  const int start = off;
  bool blank = false;
  // Blanks before quiet end in a run of blanks that no 0xBA ends: BUFCPR4
  // leaves each of them as it is, so the run is measured once.
  int quiet = p;
  while (p < DLBUF && BUFOR[p] != kTextEnd && off < DLBUF - 1) {
    if (keepMarks) {
      // Only the layout's own bytes are undone (line ends, indentation,
      // soft breaks); the marks are copied below as plain bytes.
    } else if (BUFOR[p] == kBar) {
      BUFCPR4(p);
    } else if (BUFOR[p] == ' ' && p >= quiet) {
      int q = p;
      while (q < DLBUF && BUFOR[q] == ' ') ++q;
      if (ed(q) == kBarBA) BUFCPR4(p);
      else quiet = q;
    }
    const uint8_t c = BUFOR[p];
    if (c != ' ' && c != kBar && c != kBarBA && c != '~') {
      // A plain byte (and those after it): kept as it stands.  So is a
      // single blank between two plain bytes: BUFCPR4 leaves it, and it
      // follows no blank.
      const unsigned char* from = BUFOR;
      auto plainAt = [from](int q) {
        const uint8_t b = from[q];
        return b != ' ' && b != kBar && b != kBarBA && b != '~' && b != kTextEnd;
      };
      int end = p + 1;
      const int limit = p + (DLBUF - 1 - off) < DLBUF ? p + (DLBUF - 1 - off) : DLBUF;
      while (end < limit) {
        if (plainAt(end)) {
          ++end;
        } else if (from[end] == ' ' && end + 1 < limit && plainAt(end + 1)) {
          end += 2;
        } else {
          break;
        }
      }
      std::memcpy(BUFOR1 + off, from + p, static_cast<size_t>(end - p));
      off += end - p;
      p = end;
      blank = false;
      continue;
    }
    if (!keepMarks && c == kBar && ed(p + 1) == kBar && ed(p + 2) == kBar) {
      ++p;
      continue;
    }
    if (!keepMarks && c == kBarBA && ed(p + 1) == kBarBA) {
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
  while (off > start &&
         (BUFOR1[off - 1] == ' ' || (!keepMarks && (BUFOR1[off - 1] == kBar || BUFOR1[off - 1] == kBarBA))))
    --off;
  // Nothing left (only separators or a soft break): an empty text, which
  // the next layout would show as nothing and the next packing drop.
  if (off == start) return -1;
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

int BUFCPRexp() {
  keepMarks = true;
  const int r = BUFCPR();
  keepMarks = false;
  return r;
}
