// Structure and document accessors.
#include "document/OPISTR.h"

#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "document/BUFOR.h"
#include "storage/NAZWY.h"

namespace {

// Any nonzero value selects the stored form, so callers may pass a flag and not just 1.
const DocumentDescriptor& formOf(int form) { return form ? OPIdok1 : OPIdok; }

}  // namespace

int CZYpole(int e) {
  if (e < 0 || e >= OPIstr.count) return 0;
  return (OPIstr.el[e].flags & kElemSubfield) ? 1 : 0;
}

int DLNstr(int e) {
  if (e < 0 || e >= OPIstr.count || e >= OPInaz.count) return 0;
  int n = OPInaz.el[e].nameLen;
  if (n > kElementNameSize) n = kElementNameSize;
  return CZYpole(e) ? n : n + 3;
}

// An entry out of range answers 0, as a field does. JAKnaz1 relies on this when it asks about
// entry i - 1 = -1, so a subfield at entry 0 counts as the first of its run.
int CZYpoleN(int i, int form) {
  const DocumentDescriptor& d = formOf(form);
  if (i < 0 || i >= d.h.count || i >= kDocEntryRoom) return 0;
  return CZYpole(d.e[i].element);
}

int JAKnaz1(int i, int form) {
  const DocumentDescriptor& d = formOf(form);
  if (i < 0 || i >= d.h.count || i >= kDocEntryRoom) return 0;
  const int e = d.e[i].element;
  int kase = kDispHideFieldNames;  // a field
  if (CZYpole(e)) kase = CZYpoleN(i - 1, form) ? kDispHideLaterSubNames : kDispHideFirstSubName;
  int shown = (wsknaz & kase) ? 0 : 1;
  // Flag 0x04 of the mask element inverts the answer reached so far: a name that would be hidden
  // appears, and one that would be shown disappears.
  if ((wsknaz & kDispElementFlags) && e >= 0 && e < OPInaz.count && (OPInaz.el[e].flags & 0x04)) shown = 1 - shown;
  if (shown && (wsknaz & kDispShortNames)) return 2;
  return shown;
}

// The entry's position is where its name starts, so the text begins one name width further on.
// With position 100 and a field whose name has 5 characters, the result is 100 + 5 + 3 = 108.
int ADRtre(int i) {
  if (i < 0 || i >= OPIdok.h.count || i >= kDocEntryRoom) return 0;
  return OPIdok.e[i].position + DLNstr(OPIdok.e[i].element);
}

// ---- structure

namespace {

int structCount() {
  int n = OPIstr.count;
  if (n < 0) n = 0;
  if (n > kMaxElements) n = kMaxElements;
  return n;
}

// Elements that bear names: the structure's elements covered by the mask.
int namedCount() {
  // The mask can hold fewer elements than the structure, and the name searches must not read past
  // its end.
  int n = structCount();
  if (OPInaz.count < n) n = OPInaz.count < 0 ? 0 : OPInaz.count;
  return n;
}

// The element's name in the current mask against a text: PORNAZ's answer.
int compareName(int e, const unsigned char* text, int len) {
  int n = OPInaz.el[e].nameLen;
  if (n > kElementNameSize) n = kElementNameSize;
  if (len < 0) len = 0;
  return PORNAZ(OPInaz.el[e].name, reinterpret_cast<const char*>(text), n, len);
}

// A subfield feeding an index: the criterion stepping cycle visits these first.
bool indexedSub(int e) { return CZYpole(e) && OPIstr.el[e].index != 0; }

int entryCount(const DocumentDescriptor& d) {
  int n = d.h.count;
  if (n < 0) n = 0;
  if (n > kDocEntryRoom) n = kDocEntryRoom;
  return n;
}

}  // namespace

// Passing -1 finds the first field, and lower values are treated as -1.
int DAJNPS(int e) {
  const int n = structCount();
  for (int k = (e < -1 ? -1 : e) + 1; k < n; ++k)
    if (!CZYpole(k)) return k;
  return -1;
}

int DAJPPS(int e) {
  const int n = structCount();
  for (int k = (e > n ? n : e) - 1; k >= 0; --k)
    if (!CZYpole(k)) return k;
  return -1;
}

// The run ends at the next field or at the end of the structure: field 3 with subfields 4 and 5
// gives 3. A number outside the structure gives 0, which WPDOKP takes as a refusal.
int DAJLPS(int f) {
  const int n = structCount();
  if (f < 0 || f >= n) return 0;
  int c = 1;
  for (int k = f + 1; k < n && CZYpole(k); ++k) ++c;
  return c;
}

int SZSTRP(const unsigned char* name, int len) {
  const int n = namedCount();
  for (int e = 0; e < n; ++e)
    if (!CZYpole(e) && compareName(e, name, len) == 0) return e;
  return -1;
}

int SZSTRQ(const unsigned char* name, int len, int f) {
  // SZSTRPQ passes on the -1 of a failed field search. Without this test the scan would start at
  // element 0.
  if (f < 0) return -1;
  const int n = namedCount();
  for (int k = f + 1; k < n && CZYpole(k); ++k)
    if (compareName(k, name, len) == 0) return k;
  return -1;
}

int SZSTRPQ(const unsigned char* fname, int flen, const unsigned char* sname, int slen) {
  return SZSTRQ(sname, slen, SZSTRP(fname, flen));
}

int SZSTRPQx(int sub, const unsigned char* text, int len, int f) {
  const int n = namedCount();
  int from = 0;
  if (sub) {
    if (f < 0 || f >= n) return -1;
    from = f + 1;
  }
  int prefix = -1;
  for (int e = from; e < n; ++e) {
    if (sub && !CZYpole(e)) break;  // the field's subfields end here
    if (!sub && CZYpole(e)) continue;
    const int r = compareName(e, text, len);
    if (r == 0) return e;
    // Only the first prefix match is remembered, and the scan goes on because a later name may
    // still match exactly.
    if (r == 4 && prefix < 0) prefix = e;
  }
  return prefix;
}

// With elements 0 field, 1 indexed subfield, 2 plain subfield, 3 indexed subfield, the steps from
// -1 are 1, 3, 0, 2, -1. When no indexed subfield is left, e falls back to -1 so that the second
// scan starts at element 0.
int DAJnqq(int e) {
  const int n = structCount();
  if (e == -1 || indexedSub(e)) {
    int k = e + 1;
    while (k < n && !indexedSub(k)) ++k;
    e = k < n ? k : -1;
    if (e >= 0) return e;
  }
  int k = e + 1;
  if (k < 0) k = 0;
  while (k < n && indexedSub(k)) ++k;
  return k < n ? k : -1;
}

// The cycle of DAJnqq backwards: for the same four elements the steps from -1 are 2, 0, 3, 1, -1.
// The other elements are used up first, then the indexed subfields from the end of the structure.
int DAJpqq(int e) {
  const int n = structCount();
  if (e == -1 || !indexedSub(e)) {
    int k = (e == -1 || e > n) ? n - 1 : e - 1;
    while (k >= 0 && indexedSub(k)) --k;
    if (k >= 0) return k;
    e = -1;
  }
  int k = e == -1 ? n - 1 : e - 1;
  while (k >= 0 && !indexedSub(k)) --k;
  return k;
}

int DAJopiI(int k) {
  int n = OPIindI.count;
  if (n > kMaxIndexes) n = kMaxIndexes;
  for (int i = 0; i < n; ++i)
    if (OPIindI.index[i] == k) return i;
  return -1;
}

int SZUind(const unsigned char* name, int len) {
  int n = OPIindI.count;
  if (n > kMaxIndexes) n = kMaxIndexes;
  for (int i = 0; i < n; ++i) {
    const int k = OPIindI.index[i];
    if (k >= OPIind.count || k >= kMaxIndexes) continue;
    const IndexEntry& x = OPIind.e[k];
    // Entries with key length 0 do not count as defined indexes. Comparing lengths first keeps a
    // name that merely begins with the text from matching.
    if (x.keyLen == 0 || x.nameLen != len) continue;
    int j = 0;
    while (j < len && static_cast<unsigned char>(x.name[j]) == name[j]) ++j;
    // The answer is the position i in the display list, not the index number k.
    if (j == len) return i;
  }
  return -1;
}

// With 10 elements, from 5 and to 3, elements 5 to 9 move down to 3 to 7 and the count becomes 8.
// Element numbers held in document entries are not adjusted here.
int USSTRQ(int from, int to) {
  const int n = structCount();
  if (to < 0 || from <= to || from > n) return -1;
  const int d = from - to;
  for (int k = from; k < n; ++k) OPIstr.el[k - d] = OPIstr.el[k];
  const int m = OPInaz.count < 0 ? 0 : (OPInaz.count > kMaxElements ? kMaxElements : OPInaz.count);
  for (int k = from; k < m; ++k) OPInaz.el[k - d] = OPInaz.el[k];
  OPIstr.count = static_cast<int16_t>(n - d);
  // A mask ending inside the removed range is cut at its start: with from 5, to 3 and 4 mask
  // elements, 3 remain. A mask ending at or before `to` keeps its count.
  OPInaz.count = static_cast<int16_t>(m >= from ? m - d : (m > to ? to : m));
  return 0;
}

int WPSTRQ(int flags, const char* name, int at, int order) {
  const int n = structCount();
  if (n >= kMaxElements) return -1;
  if (at < 0 || at > n) return -1;
  // Copying from the top down keeps each element from being overwritten before it has moved.
  for (int k = n; k > at; --k) OPIstr.el[k] = OPIstr.el[k - 1];
  OPIstr.el[at] = StructureElement{};
  OPIstr.el[at].flags = static_cast<uint8_t>(flags);
  int m = OPInaz.count < 0 ? 0 : OPInaz.count;
  // One place is kept free for the new element, so the shift below stays within the table.
  if (m > kMaxElements - 1) m = kMaxElements - 1;
  // A mask that ends before `at` is left as it is, since inserting there would leave a gap in it.
  if (at <= m) {
    for (int k = m; k > at; --k) OPInaz.el[k] = OPInaz.el[k - 1];
    MaskElement& x = OPInaz.el[at];
    x = MaskElement{};
    // The name is padded with the filler byte, and blanks inside it become filler too. It need not
    // end in a zero, as nameLen carries the length; a null name gives length 0.
    for (int j = 0; j < kElementNameSize; ++j) x.name[j] = static_cast<char>(kNameFiller);
    int taken = 0;
    while (name != nullptr && taken < kElementNameSize && name[taken] != 0) {
      x.name[taken] = name[taken] == ' ' ? static_cast<char>(kNameFiller) : name[taken];
      ++taken;
    }
    x.nameLen = static_cast<uint8_t>(taken);
    x.flags = 0;
    x.order = static_cast<uint16_t>(order);
    OPInaz.count = static_cast<int16_t>(m + 1);
  }
  OPIstr.count = static_cast<int16_t>(n + 1);
  return 0;
}

// ---- document entries

int DAJnpd(int i, int mode) {
  const int form = mode & 1;
  const int n = entryCount(formOf(form));
  for (int k = (i < -1 ? -1 : i) + 1; k < n; ++k)
    if (!CZYpoleN(k, form)) return k;
  return mode >= 2 ? n : -1;
}

int DAJppd(int i, int form) {
  const int n = entryCount(formOf(form));
  for (int k = (i > n ? n : i) - 1; k >= 0; --k)
    if (!CZYpoleN(k, form)) return k;
  return -1;
}

int DAJxpd(int back) { return back ? DAJppd(BUFip, 0) : DAJnpd(BUFip, 0); }

// A repeated field starts an occurrence of its own, because its field entry ends the run counted
// here.
int DAJLPD(int i) {
  const int n = entryCount(OPIdok);
  if (i < 0 || i >= n) return 0;
  int c = 1;
  for (int k = i + 1; k < n && CZYpoleN(k, 0); ++k) ++c;
  return c;
}

int SZDOKP(const unsigned char* name, int len) {
  const int f = SZSTRP(name, len);
  if (f < 0) return -1;
  const int n = entryCount(OPIdok);
  for (int k = 0; k < n; ++k)
    if (OPIdok.e[k].element == f) return k;
  return -1;
}

int SZDOKQ(const unsigned char* name, int len, int i) {
  const int n = entryCount(OPIdok);
  if (i < 0 || i >= n) return -1;
  // Entry i may itself be a subfield; its field is then looked up in the structure, because SZSTRQ
  // searches from a field.
  int f = OPIdok.e[i].element;
  if (CZYpole(f)) f = DAJPPS(f);
  const int s = SZSTRQ(name, len, f);
  if (s < 0) return -1;
  for (int k = i; k < n; ++k) {
    // Entry i is exempt from the test, since it is normally the field itself. The next field entry
    // ends the occurrence, so a subfield of a later repetition is not returned.
    if (k > i && !CZYpoleN(k, 0)) break;
    if (OPIdok.e[k].element == s) return k;
  }
  return -1;
}

// Scanning from the end decides between entries sharing a position: for positions 0, 10, 10, 25
// and p = 10 the answer is entry 2, not 1. This relies on positions rising with the entry number.
int USTNRQ(int p) {
  for (int k = entryCount(OPIdok) - 1; k >= 0; --k)
    if (OPIdok.e[k].position <= p) return k;
  return -1;
}

// An entry starting exactly at p moves too: for positions 0, 10, 25 with p = 10 and d = 3 the
// result is 0, 13, 28.
int MODMAP(int p, int d) {
  const int n = entryCount(OPIdok);
  for (int k = 0; k < n; ++k)
    if (OPIdok.e[k].position >= p) OPIdok.e[k].position = static_cast<uint16_t>(OPIdok.e[k].position + d);
  return 0;
}

namespace {

// Only the entry table closes up; the buffer text and the positions of the remaining entries stay
// as they were.
int removeEntry(DocumentDescriptor& d, int i) {
  const int n = entryCount(d);
  if (i < 0 || i >= n) return -1;
  for (int k = i + 1; k < n; ++k) d.e[k - 1] = d.e[k];
  d.h.count = static_cast<int16_t>(n - 1);
  return 0;
}

}  // namespace

int USDOKQ(int i) { return removeEntry(OPIdok, i); }
int USDOKQ1(int i) { return removeEntry(OPIdok1, i); }

int WPDOKQ1(int at, int e, int pos) {
  // The value of pos also chooses the table, so -1 can never be stored as a position.
  DocumentDescriptor& d = pos == -1 ? OPIdok : OPIdok1;
  const int n = entryCount(d);
  if (n >= kDocEntryRoom) return -1;
  if (at < 0 || at > n) return -1;
  for (int k = n; k > at; --k) d.e[k] = d.e[k - 1];
  d.e[at].element = e;
  d.e[at].position = static_cast<uint16_t>(pos == -1 ? 0 : pos);
  d.h.count = static_cast<int16_t>(n + 1);
  return 0;
}

int WPDOKP(int f, int at) {
  const int c = DAJLPS(f);
  const int n = entryCount(OPIdok);
  // Everything is checked before the first move, so a refusal leaves the table untouched.
  if (c <= 0 || n + c > kDocEntryRoom || at < 0 || at > n) return -1;
  for (int k = n - 1; k >= at; --k) OPIdok.e[k + c] = OPIdok.e[k];
  for (int j = 0; j < c; ++j) {
    // Subfields directly follow their field in the structure, so consecutive numbers cover them
    // all: f = 7 with two subfields writes elements 7, 8 and 9, and the entry formerly at `at` is
    // now at `at` + 3.
    OPIdok.e[at + j].element = f + j;
    OPIdok.e[at + j].position = 0;
  }
  OPIdok.h.count = static_cast<int16_t>(n + c);
  return 0;
}
