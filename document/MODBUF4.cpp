// The document editor: moving between elements the way a form does and
// creating the missing ones, new occurrences, an element added by name,
// duplicating a field, the structure order, and the sixteen keystroke
// buffers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/MENU.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"

namespace {

constexpr int kLine = 80;
constexpr int kNameInput = 13;
constexpr int kBufferText = 128;
constexpr int kPieceWidth = 68;


bool visible(int e) { return e >= 0 && e < OPInaz.count && !(OPInaz.el[e].flags & kMaskHidden); }

// The place of an element in the element order: the structure's, or with
// wprnast the mask's order numbers (ties by structure order).
long rank(int e) { return wprnast ? static_cast<long>(OPInaz.el[e].order) * kMaxElements + e : e; }


// The next (previous) visible subfield of field f after (before) element
// ce in the element order; -1 when none.
int neighbourSub(int f, int ce, bool forward) {
  int best = -1;
  for (int s = f + 1; s < OPIstr.count && CZYpole(s); ++s) {
    if (s == ce || !visible(s)) continue;
    const long r = rank(s), c = rank(ce);
    // Forward keeps the smallest rank above ce, backward the largest rank below it, so the
    // structure can be scanned once in its own order even when the mask orders the subfields
    // differently.
    if (forward ? (r > c && (best < 0 || r < rank(best))) : (r < c && (best < 0 || r > rank(best)))) best = s;
  }
  return best;
}

// The neighbouring visible field of the structure after (before) field ce.
int neighbourField(int ce, bool back) {
  if (!wprnast) {
    for (int f = back ? ce - 1 : ce + 1; f >= 0 && f < OPIstr.count; f += back ? -1 : 1)
      if (!CZYpole(f) && visible(f)) return f;
    return -1;
  }
  // Fields sharing the current order number come first, told apart by structure index; a different
  // number counts only when no such field is left on that side. With fields 3, 7 and 9 all of
  // order 5, going on from 7 gives 9 and going back gives 3.
  const int order = OPInaz.el[ce].order;
  int same = -1, other = -1;
  for (int f = 0; f < OPIstr.count; ++f) {
    if (CZYpole(f) || !visible(f) || f == ce) continue;
    const int o = OPInaz.el[f].order;
    if (o == order) {
      if (!back && f > ce && same < 0) same = f;
      // Unlike the forward case this one overwrites an earlier find, so the last hit, the nearest
      // field before ce, remains.
      if (back && f < ce) same = f;
    } else if (back ? o < order : o > order) {
      const int best = other < 0 ? -1 : OPInaz.el[other].order;
      if (other < 0 || (back ? o > best : o < best)) other = f;
    }
  }
  return same >= 0 ? same : other;
}

// The subfields a new occurrence of field f gets (see DOpole).
std::vector<int> newSubfields(int f, int n) {
  std::vector<int> subs;
  std::vector<int> shown;
  for (int s = f + 1; s < OPIstr.count && CZYpole(s); ++s)
    if (visible(s)) shown.push_back(s);
  if (n > 0) {
    const int first = shown.empty() ? f + 1 : shown.front();
    subs.assign(static_cast<size_t>(n), first);
  } else {
    if (wprnast)
      std::stable_sort(shown.begin(), shown.end(),
                       [](int a, int b) { return OPInaz.el[a].order < OPInaz.el[b].order; });
    for (int s : shown) {
      const int r = OPIstr.el[s].repeats;
      // A subfield with repeats 99 is not created with the field, and 0 counts as one: repeats of
      // 0, 2 and 99 give one, two and no entries.
      if (r == 99) continue;
      for (int k = 0; k < (r == 0 ? 1 : r); ++k) subs.push_back(s);
    }
    // When all the subfields are hidden or left out, the first one of the structure is taken all
    // the same, so the field does not start with a bare name.
    if (subs.empty() && f + 1 < OPIstr.count && CZYpole(f + 1)) subs.push_back(f + 1);
  }
  return subs;
}

// Rows a new field occurrence with these subfields takes.
int rowsFor(int f, const std::vector<int>& subs) {
  int rows = 1;
  int col = DLNstr(f);
  for (int s : subs) {
    const int w = DLNstr(s) + 1;
    if (col + w > kLine - 2) {
      ++rows;
      col = 0;
    }
    col += w;
  }
  return rows;
}

// Writes the name of element e at p.
void writeName(int e, int p) {
  // MOVNAZ takes its place from the cursor, which is therefore lent to it and put back afterwards.
  const int was = BUFxy;
  BUFxy = p;
  MOVNAZ(e, 0, 1);
  BUFxy = was;
}

// Moves the part of the row from c on to the start of the next row (which
// is blank); entries and the cursor on it follow.
void moveTail(int c) {
  const int s = POCZ(c);
  const int t = s + kLine;
  const int n = t - c;
  // The source ends where the target begins, so the two pieces cannot overlap. With c at 210 the
  // 30 bytes up to 240 move to 240, and an entry at 215 goes to 245.
  std::memcpy(BUFOR + t, BUFOR + c, static_cast<size_t>(n));
  std::memset(BUFOR + c, ' ', static_cast<size_t>(n));
  for (int k = 0; k < BUFent(); ++k) {
    const int q = OPIdok.e[k].position;
    if (q >= c && q < t) OPIdok.e[k].position = static_cast<uint16_t>(q - c + t);
  }
  if (BUFxy >= c && BUFxy < t) BUFxy = BUFxy - c + t;
}

// A blank row at the row start s (everything from s on moves a row down).
void openRow(int s) {
  PUSHB(s);
  MODMAP(s, kLine);
  if (BUFxy >= s) BUFxy += kLine;
}

// The asked name of an element, from row 24 or a pick-list.
struct AskedName {
  unsigned char text[kNameInput + 2];
  int len = 0;
  bool sub = false;
};

bool pickName(AskedName& a, int kind) {
  // Cleared first, so that a list left without a choice reads as a name of length 0. The first
  // byte is the length and the name follows it.
  ROBtmp[0] = 0;
  HLPstr(kind);
  MODshow();
  const int n = static_cast<unsigned char>(ROBtmp[0]);
  if (n == 0) return false;
  a.len = n > kNameInput ? kNameInput : n;
  std::memcpy(a.text, ROBtmp + 1, static_cast<size_t>(a.len));
  a.sub = kind == 2;
  return true;
}

// Reads the name; false when cancelled.
bool askName(AskedName& a, int mode) {
  if (mode == 2) return pickName(a, 1);
  for (;;) {
    CLREKRi(24);
    EKRdisT(24 * kLine, reinterpret_cast<const char*>(a.text), a.len);
    GOTOXY2((2400 + a.len) | 0x1000);
    const int k = getzn("*", "*", 0);
    if (k == kKeyEnter) break;
    if (k == kKeyF10) return false;
    if (k == kKeyBackspace) {
      if (a.len > 0) --a.len;
      continue;
    }
    // A question mark opens a list only as the first character or after a single blank; the blank,
    // or mode 1, asks for subfields instead of fields. Leaving the list without a choice returns
    // to typing.
    if (k == '?' && (a.len == 0 || (a.len == 1 && a.text[0] == ' '))) {
      if (pickName(a, (a.len == 1 || mode == 1) ? 2 : 1)) return true;
      continue;
    }
    if (k >= 32 && a.len < kNameInput) a.text[a.len++] = static_cast<unsigned char>(k);
  }
  // Leading blanks ask for a subfield of the current field.
  int b = 0;
  while (b < a.len && a.text[b] == ' ') ++b;
  a.sub = b > 0 || mode == 1;
  std::memmove(a.text, a.text + b, static_cast<size_t>(a.len - b));
  a.len -= b;
  while (a.len > 0 && a.text[a.len - 1] == ' ') --a.len;
  return a.len > 0;
}

// One page of the buffer list from buffer `first`: the buffer after the
// last one shown (16 when the list is complete).
int listPage(int first) {
  CLREKR();
  int row = 0;
  int b = first;
  for (; b < kKeyBuffers; ++b) {
    const int L = BufRob[b][0];
    if (L == 0) continue;
    // A length byte above kBufferText marks a buffer linked to the next one and holds the length
    // plus 100: 220 means 120 characters and a link.
    const int n = L > kBufferText ? (L - 100 > kBufferText ? kBufferText : L - 100) : L;
    const int pieces = n == 0 ? 1 : (n + kPieceWidth - 1) / kPieceWidth;
    // The first buffer of a page is shown without regard to the room, so a page that finds a
    // filled buffer always gets past it.
    if (row + pieces > 21 && row > 0) break;
    char head[12];
    std::snprintf(head, sizeof head, "bufor %c: ", b < 10 ? '0' + b : 'a' + b - 10);
    EKRpri1(row * 100, head);
    for (int k = 0; k < pieces; ++k) {
      const int m = n - k * kPieceWidth < kPieceWidth ? n - k * kPieceWidth : kPieceWidth;
      EKRdisT((row + k) * kLine + 10, reinterpret_cast<const char*>(BufRob[b] + 1 + k * kPieceWidth), m);
    }
    if (L > kBufferText) EKRpri1((row + pieces - 1) * 100 + 77, "==>");
    row += pieces;
  }
  int w = EKRpriNR(2300, " 0 ... F ", " kopiuj bufor", 1);
  w += EKRpriNR(2300 + w + 1, " Esc ", " koniec", 1) + 1;
  w += EKRpriNR(2300 + w + 1, " * ", MZ(" łącz bufory"), 1) + 1;
  if (b < kKeyBuffers) EKRpriNR(2300 + w + 1, " Inny ", " nast.strona", 1);
  return b;
}

int bufferOf(int k) {
  if (k >= '0' && k <= '9') return k - '0';
  if (k >= 'A' && k <= 'F') return k - 'A' + 10;
  return -1;
}

}  // namespace

// Inserts element e as entry i at the cursor and returns i, or -1. With split the text before the
// cursor is closed and what follows it becomes the text of the new element, ended by the mark
// already there. Without split the name gets an end mark of its own and stands, empty, before what
// was at the cursor. The cursor is left just after the name.
int DOPmq(int e, int i, int split) {
  const int n = BUFent();
  if (n >= kDocEntryRoom) {
    BLAN(680);
    return -1;
  }
  if (i < 0 || i > n) return -1;
  const int L = DLNstr(e);
  COMPRW(BUFxy);
  int s = POCZ(BUFxy);
  if (BUFlnb(s) + L + 4 > kLine) {
    // No room on the row: its part from the cursor goes to a new row, and
    // when that has no room either the element gets a row of its own.
    if (BUFmy + 2 * kLine > DLBUF) {
      BLAN(565);
      return -1;
    }
    // The row below is opened first because moveTail copies onto it; the cursor goes along with
    // the tail to the start of that row.
    openRow(s + kLine);
    moveTail(BUFxy);
    s += kLine;
    if (BUFlnb(s) + L + 4 > kLine) {
      openRow(s);
      // openRow has carried the cursor down with the tail, while the element belongs on the blank
      // row now above it.
      BUFxy = s;
    }
  }
  const int c = BUFxy;
  // Room for the name and one end mark, whichever side of the name the mark goes.
  MOVWP(c, L + 1);
  BUFxy = c;
  int name = c;
  if (split) {
    BUFOR[c] = kTextEnd;
    name = c + 1;
  } else {
    BUFOR[c + L] = kTextEnd;
  }
  writeName(e, name);
  WPDOKQ1(i, e, -1);
  // The entry points at the name, not at the end mark written before it when splitting.
  OPIdok.e[i].position = static_cast<uint16_t>(name);
  BUFxy = name + L;
  MODshow();
  return i;
}

// The new entry is numbered right after the current element, so p has to lie in that element's
// text or at its end for the entries to stay in text order.
int DOqq(int e, int p) {
  BUFxy = p;
  return DOPmq(e, BUFiq + 1, 1);
}

// Creates an occurrence of field f as entry i, on rows of its own, with n copies of its first
// subfield or, for n = 0, the default set. Entry room and buffer room are both checked before the
// first change, so a refusal leaves the document as it was. i must be the entry of a field, or the
// entry count to append.
int DOpole(int f, int i, int n) {
  const int count = BUFent();
  if (i < 0 || i > count || f < 0 || f >= OPIstr.count || CZYpole(f)) return -1;
  const std::vector<int> subs = newSubfields(f, n);
  if (count + 1 + static_cast<int>(subs.size()) > kDocMaxEntries) {
    BLAN(680);
    return -1;
  }
  const int rows = rowsFor(f, subs);
  if (BUFmy + rows * kLine > DLBUF) {
    BLAN(565);
    return -1;
  }
  const int p0 = i < count ? POCZ(OPIdok.e[i].position) : BUFmy;
  for (int r = 0; r < rows; ++r) PUSHB(p0);
  MODMAP(p0, rows * kLine);
  if (BUFxy >= p0) BUFxy += rows * kLine;
  writeName(f, p0);
  WPDOKQ1(i, f, -1);
  OPIdok.e[i].position = static_cast<uint16_t>(p0);
  int pos = p0 + DLNstr(f);
  int k = i + 1;
  for (int s : subs) {
    const int L = DLNstr(s);
    // The wrapping test of rowsFor, repeated on real positions; p0 is a row start, so the
    // remainder is the column.
    if (pos % kLine + L + 1 > kLine - 2) pos = POCZ(pos) + kLine;
    writeName(s, pos);
    BUFOR[pos + L] = kTextEnd;
    WPDOKQ1(k, s, -1);
    OPIdok.e[k].position = static_cast<uint16_t>(pos);
    ++k;
    pos += L + 1;
  }
  BUFxy = p0;
  MODshow();
  return i;
}

int ESCpq(int pos, int mode) {
  AskedName a;
  const bool given = askName(a, mode);
  CLREKRi(24);
  if (!given) return -1;
  const int field = OPIdok.e[BUFip].element;
  if (a.sub) {
    // A subfield is looked up within the current field and splits the text at pos; a field is
    // looked up in the whole structure and goes after the last entry of the current field.
    const int e = SZSTRPQx(1, a.text, a.len, field);
    return e < 0 ? -1 : DOqq(e, pos);
  }
  const int e = SZSTRPQx(0, a.text, a.len, -1);
  if (e < 0) return -1;
  const int r = DOpole(e, DAJnpd(BUFip, 2), 0);
  if (r >= 0) MODgoto(r);
  return r;
}

// Tries in turn the adjoining occurrence of the same field, the first occurrence of the
// neighbouring field wherever it stands, and at last creating that field. The bell sounds when
// there is no neighbour.
int NASPOPp(int back) {
  const int cf = BUFip;
  const int ce = OPIdok.e[cf].element;
  const int next = back ? DAJppd(cf, 0) : DAJnpd(cf, 0);
  if (next >= 0 && OPIdok.e[next].element == ce) {
    MODgoto(next);
    return 0;
  }
  const int t = neighbourField(ce, back != 0);
  if (t < 0) {
    BUCZ();
    return 0;
  }
  for (int k = 0; k < BUFent(); ++k) {
    if (OPIdok.e[k].element == t) {
      MODgoto(k);
      return 0;
    }
  }
  // The field is created; an empty current field gives way to it.
  const bool removed = SKPOLE(cf) == 0;
  int at = BUFent();
  if (!wprnast) {
    for (int k = 0; k < BUFent(); ++k) {
      // In structure order the new field goes before the first field with a higher number: with
      // fields 2 and 9 present, 5 goes before 9, and 12 at the end.
      if (!CZYpoleN(k, 0) && OPIdok.e[k].element > t) {
        at = k;
        break;
      }
    }
  } else {
    // In mask order the place is relative to the current field. Once that field is removed, its
    // old entry number already is the place, and asking for the entry after it would skip a field.
    at = (removed || back) ? cf : DAJnpd(cf, 2);
  }
  const int r = DOpole(t, at, 0);
  if (r >= 0) MODgoto(r);
  MODshow();
  return 0;
}

int NASPOPq(int forward) {
  const int ce = OPIdok.e[BUFiq].element;
  const int f = OPIdok.e[BUFip].element;
  const int target = neighbourSub(f, ce, forward != 0);
  const int next = forward ? BUFiq + 1 : BUFiq - 1;
  if (next >= 0 && next < BUFent() && CZYpoleN(next, 0)) {
    const int e = OPIdok.e[next].element;
    // The adjoining entry is accepted only as a repetition of the current subfield or as the very
    // next one in order. With a and c present out of a, b, c, going forward from a therefore
    // creates b instead of jumping to c.
    if (e == ce || e == target) {
      BUFxy = ADRtre(next);
      return 0;
    }
  }
  if (target < 0) {
    BUCZ();
    return 0;
  }
  if (forward) {
    BUFxy = BUFkxy;
    DOPmq(target, BUFiq + 1, 1);
  } else {
    BUFxy = OPIdok.e[BUFiq].position;
    // Going back, the new element takes the current entry number and the current element moves up
    // by one; no split, since the text before it is already closed.
    DOPmq(target, BUFiq, 0);
  }
  return 0;
}

// Adds a fresh occurrence with the default subfields, before the current one or after its last
// entry; POWTPt is the one that copies the text.
int POWTPp(int before) {
  const int f = BUFip;
  const int r = DOpole(OPIdok.e[f].element, before ? f : DAJnpd(f, 2), 0);
  if (r >= 0) MODgoto(r);
  return 0;
}

int POWTPq() { return DOqq(OPIdok.e[BUFiq].element, BUFkxy) < 0 ? -1 : 0; }

// Duplicates the current field with its text. It works on whole rows, so the copy keeps its
// columns, and each copied entry lies exactly size bytes after its original: a field on bytes 240
// to 399 has its copy at 400.
int POWTPt() {
  const int n = BUFent();
  const int f = BUFip;
  const int end = DAJnpd(f, 2);
  const int from = POCZ(OPIdok.e[f].position);
  const int to = end < n ? POCZ(OPIdok.e[end].position) : BUFmy;
  const int size = to - from;
  const int cnt = end - f;
  if (n + cnt > kDocEntryRoom) {
    BLAN(680);
    return -1;
  }
  if (BUFmy + size > DLBUF) {
    BLAN(665);
    return -1;
  }
  std::memmove(BUFOR + to + size, BUFOR + to, static_cast<size_t>(BUFmy - to));
  std::memcpy(BUFOR + to, BUFOR + from, static_cast<size_t>(size));
  // BUFOR3 runs parallel to the text and is shifted alike. Both moves need the old BUFmy, which is
  // why it grows only afterwards.
  if (BUFOR3) {
    std::memmove(BUFOR3 + to + size, BUFOR3 + to, static_cast<size_t>(BUFmy - to));
    std::memcpy(BUFOR3 + to, BUFOR3 + from, static_cast<size_t>(size));
  }
  BUFmy += size;
  // Opens the gap for the copied entries; those behind it get their new positions in the last
  // loop.
  std::memmove(&OPIdok.e[end + cnt], &OPIdok.e[end], sizeof(ElementEntry) * static_cast<size_t>(n - end));
  for (int k = 0; k < cnt; ++k) {
    OPIdok.e[end + k].element = OPIdok.e[f + k].element;
    OPIdok.e[end + k].position = static_cast<uint16_t>(OPIdok.e[f + k].position + size);
  }
  for (int k = end + cnt; k < n + cnt; ++k) OPIdok.e[k].position = static_cast<uint16_t>(OPIdok.e[k].position + size);
  OPIdok.h.count = static_cast<int16_t>(n + cnt);
  MODwsk1 = 1;
  for (int k = f + 1; k < end; ++k) MODindX(k);
  MODgoto(end);
  MODshow();
  return 0;
}

int SortDok() {
  const int n = BUFent();
  if (n == 0) return 0;
  struct Group {
    int element, first, end, from, to;
  };
  std::vector<Group> groups;
  for (int k = 0; k < n; ++k) {
    if (CZYpoleN(k, 0) && !groups.empty()) continue;
    const int end = DAJnpd(k, 2);
    const int to = end < n ? OPIdok.e[end].position : BUFmy;
    groups.push_back({OPIdok.e[k].element, k, end, OPIdok.e[k].position, to});
    k = end - 1;
  }
  // Stability keeps repeated occurrences in their present order: fields 7, 3, 7 become 3, 7, 7
  // with the two sevens not exchanged.
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.element < b.element; });
  // The record buffer and the stored descriptor serve as work areas.
  std::memcpy(BUFOR1, BUFOR, static_cast<size_t>(BUFmy));
  std::memcpy(OPIdok1.e, OPIdok.e, sizeof(ElementEntry) * static_cast<size_t>(n));
  BUF1wsk = 0;
  int p = OPIdok1.e[0].position;
  int j = 0;
  for (const Group& g : groups) {
    std::memcpy(BUFOR + p, BUFOR1 + g.from, static_cast<size_t>(g.to - g.from));
    for (int k = g.first; k < g.end; ++k, ++j) {
      OPIdok.e[j].element = OPIdok1.e[k].element;
      // An entry keeps its distance from the start of its group: in a group moved from 160 to 0,
      // an entry at 175 goes to 15.
      OPIdok.e[j].position = static_cast<uint16_t>(OPIdok1.e[k].position - g.from + p);
    }
    p += g.to - g.from;
  }
  BUFxy = 0;
  BUFpe = 0;
  MODwsk1 = 1;
  MODshow();
  return 0;
}

int JakiBuf() {
  EKRpri2(2400, "Podaj nr buforu (cyfra lub jedna z liter: a ... f)");
  const int k = getzn("*", "*", 2);
  CLREKRi(24);
  return bufferOf(k);
}

// Types buffer n into the document, asking for the number when n is negative, and runs on through
// linked buffers until one without a link. A length byte of 220 in buffer 2 and 40 in buffer 3
// give one text of 160 characters.
int COP2a(int n) {
  if (n < 0) n = JakiBuf();
  if (n < 0 || n >= kKeyBuffers) return 0;
  // Large enough for a chain through all the buffers, as each adds at most kBufferText characters.
  unsigned char text[kKeyBuffers * kBufferText];
  int32_t len = 0;
  for (int b = n; b < kKeyBuffers; ++b) {
    const int L = BufRob[b][0];
    int m = L > kBufferText ? L - 100 : L;
    if (m > kBufferText) m = kBufferText;
    std::memcpy(text + len, BufRob[b] + 1, static_cast<size_t>(m));
    len += m;
    if (L <= kBufferText) break;
  }
  if (MODtype(text, len) == 0 && len > 0) MODwsk1 = 1;
  MODshow();
  return 0;
}

int COP1a() {
  const int n = JakiBuf();
  if (n < 0) return 0;
  int from, to;
  MODrange(from, to);
  int m = to - from > kBufferText ? kBufferText : to - from;
  for (int k = 0; k < m; ++k) {
    const unsigned char b = BUFOR[from + k];
    // End marks become blanks, so the stored text carries no element boundaries when it is typed
    // again.
    BufRob[n][1 + k] = b == kTextEnd ? ' ' : b;
  }
  // The length is at most kBufferText here, so storing also drops a link the buffer had before.
  BufRob[n][0] = static_cast<unsigned char>(m);
  return 0;
}

int Hlp1a() {
  bool any = false;
  for (int b = 0; b < kKeyBuffers; ++b) any = any || BufRob[b][0] != 0;
  if (!any) return 0;
  EKRscaTi();
  KURSOR(0);
  int first = 0;
  for (;;) {
    const int next = listPage(first);
    const int k = getzn("*", "*", 2);
    const int b = bufferOf(k);
    if (b >= 0) {
      // The saved screen comes back before the typing, which shows the document again.
      EKRdisTi();
      COP2a(b);
      return 0;
    }
    if (k == kKeyEsc) break;
    if (k == '*') {
      const int j = JakiBuf();
      // Links a buffer to the next by adding 100 to its length byte. The last buffer has no next
      // one, and a byte already above kBufferText is linked and stays as it is.
      if (j >= 0 && j <= 14 && BufRob[j][0] >= 100 && BufRob[j][0] <= kBufferText) BufRob[j][0] += 100;
      break;
    }
    // On the last page first does not change, so another key shows the same page again.
    if (next < kKeyBuffers) first = next;
  }
  EKRdisTi();
  return 0;
}
