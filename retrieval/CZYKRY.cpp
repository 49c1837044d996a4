// The criteria table and the test of one document against it.
#include "retrieval/CZYKRY.h"

#include <cstring>

#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "document/BUFOR.h"
#include "document/DISPLAY.h"
#include "document/OPISTR.h"
#include "platform/number.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

int wsklub = 0;
uint8_t KRYT[kKrytHead + kKrytRows * kKrytRowSize];

const char* const TABkryS4 = "0110001";

namespace {

// Operator codes (positions in the operator string).
enum Op {
  kBlank = 0, kEq = 1, kLess = 2, kMore = 3, kDiffers = 4, kNoEqual = 5, kNotLike = 6, kLike = 7,
  kAbsent = 8, kPresent = 9, kLacks = 10, kOnce = 11, kMany = 12, kManyIn = 13, kMarks = 14,
  kNoMarks = 15, kFirst = 16, kBadChar = 17, kOther = 18,
};

int opOf(int r) { return JAKIopR(KRYop(r)); }

// A neutral row leaves the combined result as it is: satisfied under AND,
// not under OR.
int neutral() { return wsklub == 1 ? 1 : 0; }

int entries() {
  int n = OPIdok1.h.count;
  return n < 0 ? 0 : (n > kDocEntryRoom ? kDocEntryRoom : n);
}

int elementAt(int i) { return OPIdok1.e[i].element; }

// The field an element belongs to: itself, or the field before a subfield.
int fieldOf(int e) { return CZYpole(e) ? DAJPPS(e) : e; }

// The entries a kind 1 row looks at: the element itself; for a field also
// its subfields (the elements up to the next field); every entry for 8192.
struct Scope {
  int element;
  int lo = 0, hi = 0;  // subfields of a field row: lo <= e < hi
  bool any = false;
  explicit Scope(int e) : element(e) {
    if (e == kAnyElement) {
      any = true;
    } else if (e >= 0 && e < OPIstr.count && !CZYpole(e)) {
      lo = e + 1;
      hi = DAJNPS(e);
      if (hi < 0) hi = OPIstr.count;
    }
  }
  bool covers(int e) const { return any || e == element || (e >= lo && e < hi); }
};

// The value's significant bytes: leading zero bytes skipped, up to its last
// non-zero byte within `limit`.
int valueSpan(const uint8_t* v, int limit, int* from) {
  int end = limit;
  while (end > 0 && v[end - 1] == 0) --end;
  int a = 0;
  while (a < end && v[a] == 0) ++a;
  *from = a;
  return end - a;
}

// n bytes moved to end at byte L of out (L bytes, zeros in front); a longer
// run keeps its first L bytes, as the key coder's right alignment does.
void alignTo(const uint8_t* src, int n, uint8_t* out, int L) {
  while (n > 0 && src[n - 1] == 0) --n;
  if (n > L) n = L;
  std::memset(out, 0, static_cast<size_t>(L));
  if (n > 0) std::memcpy(out + (L - n), src, static_cast<size_t>(n));
}

// The characters of a whole text coded one by one, as the coded comparison
// reads them: letters, Polish letters and digits give their codes (and the
// punctuation characters when the row's index keeps punctuation); a run of
// other characters after a coded one gives one separator (0); leading ones
// give none.  The cataloguer's marks "|" and 0xBA are passed over as if they
// were not there (they steer where index keys are cut, and a key walk stops
// or restarts at them, but the text they stand in is compared whole), and so
// are the escapes: "~{..}" up to its "}", "~" with the one character after it
// (the letter that follows an accent escape is coded as itself).
class CodedText {
 public:
  CodedText(const uint8_t* text, int n, int punct) : t_(text), n_(n), punct_(punct) {}

  // The next code, or -1 at the end of the text.
  int next() {
    while (p_ < n_) {
      const int c = t_[p_];
      if (c == '|' || c == kKeyCut) {
        ++p_;
        continue;
      }
      if (c == '~') {
        skipEscape();
        continue;
      }
      ++p_;
      const int code = KODz(c, punct_);
      if (code != 0) {
        afterCode_ = true;
        return code;
      }
      if (afterCode_) {
        afterCode_ = false;
        return 0;
      }
    }
    return -1;
  }

  // True when a non-zero code is still to come.
  bool codesLeft() {
    for (int c = next(); c >= 0; c = next())
      if (c != 0) return true;
    return false;
  }

 private:
  static constexpr int kKeyCut = 0xBA;

  void skipEscape() {
    if (p_ + 1 < n_ && t_[p_ + 1] == '{') {
      int q = p_ + 2;
      while (q < n_ && t_[q] != '}' && t_[q] != kTextEnd) ++q;
      p_ = q < n_ && t_[q] == '}' ? q + 1 : q;
    } else {
      p_ += 2;
    }
  }

  const uint8_t* t_;
  int n_;
  int punct_;
  int p_ = 0;
  bool afterCode_ = false;
};

// The text against the row's value, both coded alike: -1 the text sorts
// before the value, 0 equal, 1 after.  The value is coded as the row's index
// codes its keys, so the text is coded with the punctuation option when that
// index keeps punctuation, and for an index of right-aligned numbers both
// are aligned to the key length so that numbers compare by value.
int compareCoded(int r, const uint8_t* text, int n) {
  const int k = KRYkod(r);
  const IndexEntry* x = k >= 0 ? &OPIind.e[k] : nullptr;
  CodedText coded(text, n, x && (x->flags & kIdxPunct) ? 1 : 0);
  const uint8_t* v = KRYval(r);
  if (x && (x->flags & kIdxRightAlign) && x->keyLen > 0) {
    const int L = x->keyLen > kKrytValue ? kKrytValue : x->keyLen;
    uint8_t key[kKrytValue];
    int len = 0;
    for (int c = coded.next(); c >= 0 && len < L; c = coded.next()) key[len++] = static_cast<uint8_t>(c);
    int from = 0;
    const int vn = valueSpan(v, kKrytValue, &from);
    uint8_t a[kKrytValue], b[kKrytValue];
    alignTo(key, len, a, L);
    alignTo(v + from, vn, b, L);
    const int c = std::memcmp(a, b, static_cast<size_t>(L));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  int from = 0;
  const int vn = valueSpan(v, kKrytValue, &from);
  for (int i = 0; i < vn; ++i) {
    const int c = coded.next();
    if (c < 0) return -1;  // the value's last byte is not zero: the text ran out first
    if (c != v[from + i]) return c < v[from + i] ? -1 : 1;
  }
  // A value that fills the row's bytes is one cut there (a text longer than
  // the row holds, KRYkoduj; its last byte may be the separator the cut
  // left out): it stands for every text that begins so, as an index key
  // cut at its length stands for every text it begins.
  if (from + vn >= kKrytValue - 1) return 0;
  return coded.codesLeft() ? 1 : 0;
}

bool isMark(int c) { return c == '!' || c == '+' || c == '-' || c == '?'; }

// The last non-blank character and the one before it are both marks.
bool endsWithMarks(const uint8_t* text, int n) {
  int k = n - 1;
  while (k >= 0 && text[k] == ' ') --k;
  return k >= 1 && isMark(text[k]) && isMark(text[k - 1]);
}

// The occurrence text test of one text under operator code op.
bool occurrenceHolds(int r, int op, const uint8_t* text, int n) {
  switch (op) {
    case kEq: return compareCoded(r, text, n) == 0;
    case kDiffers: return compareCoded(r, text, n) != 0;
    case kLess: {
      const int c = compareCoded(r, text, n);
      return c < 0 || (c == 0 && KRYop2(r) == '=');
    }
    case kMore: {
      const int c = compareCoded(r, text, n);
      return c > 0 || (c == 0 && KRYop2(r) == '=');
    }
    case kLike: return CZYkry4(r, text, n) >= 0;
    case kNotLike: return CZYkry4(r, text, n) < 0;
    case kMarks: return endsWithMarks(text, n);
    case kNoMarks: return !endsWithMarks(text, n);
    default: return true;
  }
}

bool entryHolds(int r, int op, int i) {
  int n = 0;
  const uint8_t* t = KRYtext(i, &n);
  return t != nullptr && occurrenceHolds(r, op, t, n);
}

bool hasBadChar(int i) {
  int n = 0;
  const uint8_t* t = KRYtext(i, &n);
  if (t == nullptr) return false;
  for (int k = 0; k < n; ++k)
    if (CzyZnOK(t[k]) != 0) return true;
  return false;
}

// The end of the field occurrence whose field entry is i: the first entry
// after it that is not a subfield.
int occurrenceEnd(int i) {
  const int n = entries();
  int j = i + 1;
  while (j < n && CZYpole(elementAt(j))) ++j;
  return j;
}

int countIn(int e, int from, int to) {
  int c = 0;
  for (int j = from; j < to; ++j)
    if (elementAt(j) == e) ++c;
  return c;
}

// '/' and '&' of subfield e within the occurrence whose field entry is i.
bool subfieldCountHolds(int op, int e, int i) {
  const int c = countIn(e, i + 1, occurrenceEnd(i));
  return op == kLacks ? c == 0 : c > ILEgwz;
}

// The number of a numeric system variable for the current document.
int32_t systemNumber(int e) {
  switch (e) {
    case 10001: return nrdok;
    case 10004: return OPIdok1.h.superior;
    case 10005: return OPIdok1.h.subordinates;
    default: return -OPIdok1.h.superior;  // 10006: the number in the other database
  }
}

// Dates YYMMDD compare character by character, the years 90-99 before
// 00-89: on the first character every byte up to '8' counts 100 higher.
int compareDate(const char* d, const uint8_t* v) {
  for (int k = 0; k < 6; ++k) {
    int a = static_cast<uint8_t>(d[k]);
    int b = v[k];
    if (k == 0) {
      if (a <= '8') a += 100;
      if (b <= '8') b += 100;
    }
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

bool dateLike(const char* d, const uint8_t* v) {
  for (int k = 0; k < 6; ++k)
    if (v[k] != '?' && v[k] != '*' && v[k] != static_cast<uint8_t>(d[k])) return false;
  return true;
}

// One date against row r: 0 holds, 1 not (a date not set never holds).
int dateTest(int r, int op, const char* d) {
  if (d[0] == ' ') return 1;
  const uint8_t* v = KRYval(r);
  const bool inclusive = KRYop2(r) == '=';
  switch (op) {
    case kEq: return compareDate(d, v) == 0 ? 0 : 1;
    case kDiffers:
    case kNoEqual: return compareDate(d, v) != 0 ? 0 : 1;
    case kLess: {
      const int c = compareDate(d, v);
      return c < 0 || (c == 0 && inclusive) ? 0 : 1;
    }
    case kMore: {
      const int c = compareDate(d, v);
      return c > 0 || (c == 0 && inclusive) ? 0 : 1;
    }
    case kLike: return dateLike(d, v) ? 0 : 1;
    case kNotLike: return dateLike(d, v) ? 1 : 0;
    default: return 0;
  }
}

// The leading digits of a value, at most `width` of them.
int32_t leadingNumber(const uint8_t* v, int width) {
  int32_t n = 0;
  const int within = width < kKrytTyped ? width : kKrytTyped;
  const size_t places = within > 0 ? static_cast<size_t>(within) : 0;
  plat::number_digits(std::string_view(reinterpret_cast<const char*>(v), places), INT32_MAX, &n);
  return n;
}

}  // namespace

// ------------------------------------------------------------------ helpers

void KRYnew(int r, int kind, int element, int op, int op2) {
  std::memset(KRYTrow(r), 0, kKrytRowSize);
  KRYelU(r, element);
  KRYkindU(r, kind);
  KRYstateU(r, 2);
  KRYopU(r, op);
  KRYop2U(r, op2);
}

const uint8_t* KRYtext(int i, int* len) {
  if (BUFOR1 == nullptr || i < 0 || i >= entries()) return nullptr;
  const int pos = OPIdok1.e[i].position;
  const int limit = BUFmy1 > 0 && BUFmy1 <= DLBUF ? BUFmy1 : DLBUF;
  if (pos >= limit) return nullptr;
  const void* end = std::memchr(BUFOR1 + pos, kTextEnd, static_cast<size_t>(limit - pos));
  if (end == nullptr) return nullptr;
  *len = static_cast<int>(static_cast<const uint8_t*>(end) - (BUFOR1 + pos));
  return BUFOR1 + pos;
}

int KRYind(int r) {
  int k = -1;
  const int e = KRYel(r);
  if (KRYkind(r) == 0) {
    if (e >= 0 && e < OPIindI.count && e < kMaxIndexes) k = OPIindI.index[e];
  } else if (KRYkind(r) == 1) {
    if (e >= 0 && e < OPIstr.count) k = OPIstr.el[e].index;
    if (k == 0) k = -1;
  }
  if (k < 0 || k >= OPIind.count || k >= kMaxIndexes || OPIind.e[k].keyLen <= 0) return -1;
  return k;
}

int KRYkod(int r) {
  if (KRYkind(r) == 1 && !CZYpole(KRYel(r))) return -1;
  return KRYkind(r) <= 1 ? KRYind(r) : -1;
}

int KRYpunct(int r) {
  const int k = KRYkod(r);
  return k >= 0 && (OPIind.e[k].flags & kIdxPunct) ? 1 : 0;
}

void KRYkoduj(int r, const uint8_t* text, int n, uint8_t* out) {
  std::memset(out, 0, kKrytValue);
  // An index row as its index codes its keys; a field or subfield row the
  // whole text, with the punctuation of its subfield's index.  The walk
  // aligns the value (SZUadj), so it stays as typed here.
  // A text longer than the key is cut where the index cuts its keys: at
  // the key length, after coding.  A field or subfield row keeps the whole
  // text as far as the row's bytes hold it (kKrytValue codes; a longer one
  // is cut there and compared as such, compareCoded).
  KeyCoding c;
  int room = kKrytTyped;
  if (KRYkind(r) == 0 && KRYkod(r) >= 0) {
    c = KLjak(KRYkod(r));
    if (c.keyLen > 0 && c.keyLen < room) room = c.keyLen;
  } else {
    c.punct = KRYpunct(r);
    room = kKrytValue;
  }
  KLwar(c, text, n, out, room, false);
}

int CzyZnOK(int c) {
  if (c >= 32 && c <= 127) return 0;
  if (c == 0xBA || c == 0xFC || c == 0xFD || c == 0xFE) return 0;
  // A Polish letter of the memory code page, either case.
  if (c >= 128 && WGtab(c, 2 * wsklitM + 3, 0, 2) != 0) return 0;
  return -1;
}

// -------------------------------------------------------------- row tests

int CZYkry1(int r) {
  const Scope s(KRYel(r));
  const int op = opOf(r);
  const int n = entries();
  for (int i = 0; i < n; ++i)
    if (s.covers(elementAt(i)) && entryHolds(r, op, i)) return 0;
  return 1;
}

int CZYkry9(int r) {
  const Scope s(KRYel(r));
  const int n = entries();
  for (int i = 0; i < n; ++i) {
    if (!s.covers(elementAt(i))) continue;
    int len = 0;
    const uint8_t* t = KRYtext(i, &len);
    if (t != nullptr && compareCoded(r, t, len) == 0) return 1;
  }
  return 0;
}

int CZYkry0(int r) {
  const int e = KRYel(r);
  const int op = opOf(r);
  const int n = entries();
  if (op == kBadChar) {
    // Scope: every subfield entry (8192), the subfields of each occurrence
    // of a field, or the entries of a subfield.
    const bool field = e != kAnyElement && !CZYpole(e);
    for (int i = 0; i < n; ++i) {
      const int x = elementAt(i);
      if (e == kAnyElement) {
        if (CZYpole(x) && hasBadChar(i)) return 0;
      } else if (field) {
        if (x != e) continue;
        const int end = occurrenceEnd(i);
        for (int j = i + 1; j < end; ++j)
          if (hasBadChar(j)) return 0;
      } else if (x == e && hasBadChar(i)) {
        return 0;
      }
    }
    return 1;
  }
  if (e == kAnyElement) return op == kPresent ? 0 : 1;
  if (op == kLacks || op == kManyIn) {
    if (!CZYpole(e)) return neutral();
    const int f = DAJPPS(e);
    for (int i = 0; i < n; ++i)
      if (elementAt(i) == f && subfieldCountHolds(op, e, i)) return 0;
    return 1;
  }
  if (op == kFirst) {
    if (n == 0 || elementAt(0) != e) return 0;
    return countIn(e, 1, n) > 0 ? 0 : 1;
  }
  const int c = countIn(e, 0, n);
  switch (op) {
    case kAbsent: return c == 0 ? 0 : 1;
    case kPresent: return c > 0 ? 0 : 1;
    case kOnce: return c == 1 ? 0 : 1;
    default: return c > ILEgwz ? 0 : 1;  // '*'
  }
}

int CZYsys0(int r) {
  const int op = opOf(r);
  bool absent;
  switch (KRYel(r)) {
    case 10003: absent = OPIdok1.h.modDate[0] == ' '; break;
    case 10004: absent = OPIdok1.h.superior <= 0; break;
    case 10005: absent = OPIdok1.h.subordinates <= 0; break;
    case 10006: absent = OPIdok1.h.superior >= 0; break;
    default: return 1;  // neither test applies to the others
  }
  return (op == kAbsent) == absent ? 0 : 1;
}

int CZYsys1(int r) {
  const int e = KRYel(r);
  if (e < kSysFirst || e > kSysLast) return 0;
  const int op = opOf(r);
  if (TABkryS4[e - kSysFirst] == '1') {
    const DocumentHeader& h = OPIdok1.h;
    if (e == 10002) return dateTest(r, op, h.entryDate);
    if (e == 10003) return dateTest(r, op, h.modDate);
    // 10007: the entry date, and when that fails the modification date.
    if (h.entryDate[0] == ' ') return 1;
    return dateTest(r, op, h.entryDate) == 0 ? 0 : dateTest(r, op, h.modDate);
  }
  const int32_t d = systemNumber(e);
  const int32_t v = leadingNumber(KRYval(r), TABkryS3[e - kSysFirst] - '0');
  const bool inclusive = KRYop2(r) == '=';
  switch (op) {
    case kEq: return d == v ? 0 : 1;
    case kDiffers:
    case kNoEqual: return d != v ? 0 : 1;
    case kLess: return d < v || (inclusive && d == v) ? 0 : 1;
    case kMore: return d > v || (inclusive && d == v) ? 0 : 1;
    default: return 0;
  }
}

// ---------------------------------------------------------------- pattern

namespace {

// The value of a pattern row: its length (up to the last non-zero byte
// within the typed 40), whether it holds stars only, and the end anchor (a
// last '@' after at least one other character, not part of the pattern).
struct Pattern {
  const uint8_t* v = nullptr;
  int L = 0;
  bool stars = true;
  bool anchored = false;
};

Pattern patternOf(int r) {
  Pattern p;
  p.v = KRYval(r);
  p.L = kKrytTyped;
  while (p.L > 0 && p.v[p.L - 1] == 0) --p.L;
  for (int i = 0; i < p.L; ++i)
    if (p.v[i] != '*') p.stars = false;
  p.anchored = !p.stars && p.L >= 2 && p.v[p.L - 1] == '@';
  if (p.anchored) --p.L;
  return p;
}

// The segment of the pattern that starts at or after index i (stars
// skipped): its first index, length and the index after it.
int segmentAt(const Pattern& p, int& i, int* n) {
  while (i < p.L && p.v[i] == '*') ++i;
  const int s = i;
  while (i < p.L && p.v[i] != '*') ++i;
  *n = i - s;
  return s;
}

// The segments from index i on, the first of them searched from text
// position pos onward (the last one, when anchored, must end at the end of
// the text): the position where the match ends, or -1.
int matchRest(const Pattern& p, int i, const uint8_t* text, int len, int pos) {
  for (;;) {
    int n = 0;
    const int s = segmentAt(p, i, &n);
    if (n == 0) return pos;
    if (i == p.L && p.anchored) {
      const int at = len - n;
      if (at < pos || KODpors(p.v + s, n, text + at, n) < 0) return -1;
      pos = len;
      continue;
    }
    int at = pos;
    while (at + n <= len && KODpors(p.v + s, n, text + at, len - at) < 0) ++at;
    if (at + n > len) return -1;
    pos = at + n;
  }
}

// Two stars ask for a literal star or question mark: the position after
// the first one at or after `from`, or -1.
int literalMark(const uint8_t* text, int len, int from, int* start) {
  for (int i = from; i < len; ++i)
    if (text[i] == '*' || text[i] == '?') {
      *start = i;
      return i + 1;
    }
  return -1;
}

}  // namespace

int CZYkry4(int r, const uint8_t* text, int len) {
  const Pattern p = patternOf(r);
  int start = 0;
  if (p.stars && p.L == 2) return literalMark(text, len, 0, &start);
  if (p.L == 0 || p.stars) return 0;
  if (p.v[0] == '*') return matchRest(p, 0, text, len, 0);
  // The first segment stands at the start; anchored without a star, the
  // pattern must take the whole text.
  int i = 0, n = 0;
  const int s = segmentAt(p, i, &n);
  if (KODpors(p.v + s, n, text, len) < 0 || (i == p.L && p.anchored && n != len)) return -1;
  return matchRest(p, i, text, len, n);
}

int CZYkry4a(int r, const uint8_t* text, int len, int from, int* start) {
  const Pattern p = patternOf(r);
  if (p.stars && p.L == 2) return literalMark(text, len, from, start);
  if (p.L == 0 || p.stars) return -1;
  int i = 0, n = 0;
  const int s = segmentAt(p, i, &n);
  const bool whole = i == p.L && p.anchored;  // one segment ending the text
  for (int at = from < 0 ? 0 : from; at + n <= len; ++at) {
    if (whole && at + n != len) continue;
    if (KODpors(p.v + s, n, text + at, len - at) < 0) continue;
    // A later start only moves the later segments further on: when they
    // fail from here they fail from there too.
    const int end = matchRest(p, i, text, len, at + n);
    if (end < 0) return -1;
    *start = at;
    return end;
  }
  return -1;
}

int CZYkryT(int r, const uint8_t* text, int n) { return occurrenceHolds(r, opOf(r), text, n) ? 0 : 1; }

// ---------------------------------------------------------- same occurrence

namespace {

// Row r within the field occurrence whose field entry is i.
bool rowHoldsIn(int r, int i) {
  const int e = KRYel(r);
  const int op = opOf(r);
  switch (op) {
    case kBlank: case kNoEqual: case kAbsent: case kPresent: case kOnce: case kMany:
      return true;
    case kLacks: case kManyIn:
      return !CZYpole(e) || subfieldCountHolds(op, e, i);
    default: break;
  }
  const int end = occurrenceEnd(i);
  // A field row looks at the whole occurrence, a subfield row at its entries.
  const bool field = !CZYpole(e);
  for (int j = field ? i : i + 1; j < end; ++j)
    if ((field || elementAt(j) == e) && entryHolds(r, op, j)) return true;
  return false;
}

// Some occurrence of field f satisfies every row of the group.
bool groupHolds(const int* rows, int count, int f) {
  const int n = entries();
  for (int i = 0; i < n; ++i) {
    if (elementAt(i) != f) continue;
    bool all = true;
    for (int k = 0; k < count && all; ++k) all = rowHoldsIn(rows[k], i);
    if (all) return true;
  }
  return false;
}

}  // namespace

int CZYkryP1() {
  int rows[kKrytCriteria];
  int count = 0;
  int field = -1;
  const int n = KRYTile() > kKrytCriteria ? kKrytCriteria : KRYTile();
  auto flush = [&]() {
    const bool ok = count < 2 || groupHolds(rows, count, field);
    count = 0;
    return ok;
  };
  for (int r = 0; r < n; ++r) {
    const int s = KRYstate(r);
    if ((s != 2 && s != 3) || KRYkind(r) != 1 || KRYel(r) == kAnyElement) continue;
    const int f = fieldOf(KRYel(r));
    if (count > 0 && f != field && !flush()) return 1;
    field = f;
    rows[count++] = r;
  }
  return flush() ? 0 : 1;
}

// ---------------------------------------------------------------- the test

int CZYkry() {
  int R = wsklub % 2;
  const int n = KRYTile() > kKrytCriteria ? kKrytCriteria : KRYTile();
  for (int r = 0; r < n; ++r) {
    const int s = KRYstate(r);
    if (s != 2 && s != 3) continue;
    const int op = opOf(r);
    int x;
    if (KRYkind(r) == 1) {
      switch (op) {
        case kAbsent: case kPresent: case kLacks: case kOnce: case kMany: case kManyIn: case kFirst: case kBadChar:
          x = CZYkry0(r);
          break;
        case kNoEqual:
          x = CZYkry9(r);
          break;
        default:
          x = CZYkry1(r);
          break;
      }
    } else if (op == kMarks || op == kNoMarks || op == kFirst) {
      x = 1;
    } else if (op == kAbsent || op == kPresent) {
      x = CZYsys0(r);
    } else {
      x = CZYsys1(r);
    }
    if (x != R) {
      R = x;
      break;
    }
  }
  if (wsklub == 2 && R == 0) R = CZYkryP1();
  return R;
}
