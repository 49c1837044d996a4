// The format's descriptors, the document table and its printing order.
#include "print/qeld/DMuid.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/DMwypic.h"
#include "print/qeld/QELDkon.h"
#include "print/qeld/QELDpar.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

FormatDescriptor DMuidT[kMaxDesc + 1];
int DMuidN = 0;
int64_t DMkdPoz = 0;
char DMuidNaz[kMaxDesc + 1][20];
DocumentTable DMtab;
int DMtabN = 0;
int32_t Vp[kMaxDesc + 1];

namespace {

constexpr int kMaxStructure = 5776;  // elements below the end mark
constexpr int kRowLimit = 16000;     // directory rows the table can name
constexpr int kGroupMax = 499;       // entries of one ordered group

// The subfield descriptors that follow each field descriptor: the field
// descriptor's index for every subfield descriptor (-1 for fields).
int g_fieldOf[kMaxDesc + 1];
// The name of each descriptor's field, for UID.LOG.
char g_fieldName[kMaxDesc + 1][20];

// Bytes of a descriptor up to one of the stop bytes; CR and LF skipped.
int readUpTo(std::string& out, std::initializer_list<int> stops) {
  for (;;) {
    const int c = DMgetc();
    for (int s : stops)
      if (c == s) return c;
    if (c != '\r' && c != '\n') out += static_cast<char>(c);
  }
}

// The number the digits up to the k byte form (other bytes skipped); a
// number past what a class holds stops the run with fatal 98, never
// wrapped.
int digitsUpToK() {
  std::string text;
  readUpTo(text, {DMcb.k});
  plat::DigitRun run(INT32_MAX - 64);
  for (char c : text)
    if (c >= '0' && c <= '9') run.add(c);
  int32_t v = 0;
  if (run.result(&v) == plat::kNumberRefused) BLADFA(98);
  return v;
}

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The message of a name the database lacks, shown and waited for.
void lacking(const std::string& text) {
  LICtek = text;
  LICBRA();
}

void store(int32_t code, int64_t offset, int32_t poSub, int32_t klasa, const std::string& name,
           const std::string& field, int fieldIndex, int fatal) {
  if (DMuidN >= kMaxDesc) BLADFA(fatal);
  DMuidT[DMuidN] = FormatDescriptor{code, static_cast<int32_t>(offset), poSub, klasa};
  std::snprintf(DMuidNaz[DMuidN], sizeof DMuidNaz[0], "%s", name.c_str());
  std::snprintf(g_fieldName[DMuidN], sizeof g_fieldName[0], "%s", field.c_str());
  g_fieldOf[DMuidN] = fieldIndex;
  ++DMuidN;
}

// The subfield descriptors after a field descriptor, up to the next "Np"
// or "KD"; returns that byte.
int readSubfields(int fieldPos, int fieldIndex, const std::string& fieldName) {
  DMfaza = 3;
  for (;;) {
    const int c = DMgetc();
    if (c == DMcb.np || c == DMcb.kd) return c;
    if (c != DMcb.npp) continue;
    DMfaza = 4;
    const int64_t offset = DMtell();
    std::string name;
    int32_t klasa = 0;
    if (readUpTo(name, {DMcb.k, DMcb.ppo}) == DMcb.ppo) klasa = 64 + digitsUpToK();
    DMfaza = 3;
    int32_t code = kAnySub;
    if (name != qelfmt::kAnyElement) {
      code = fieldPos >= 0 ? SZSTRQ(bytes(name), static_cast<int>(name.size()), fieldPos) : -1;
      if (code < 0) {
        lacking(DMtek("brak podpola:") + name + DMtek(" w polu:") + fieldName);
        continue;
      }
    }
    store(code, offset, 0, klasa, name, fieldName, fieldIndex, 2);
  }
}

// ---- the document table

// Whether an entry of the current table has a class (the printing order
// is then sorted; without one it is the table's own).
bool g_classed = false;

void addEntry(int desc, int32_t element, int32_t occ, int32_t key, int32_t klasa, int fatal) {
  const int t = DMtabN;
  if (t >= kMaxDesc) BLADFA(fatal);
  DMtabN = t + 1;
  DMtab.desc[t] = desc;
  DMtab.element[t] = element;
  DMtab.occ[t] = occ;
  DMtab.key[t] = key;
  DMtab.klasa[t] = klasa;
  g_classed |= klasa != 0;
}

// Per element of the structure: whether it is a subfield, and whether a
// field descriptor of the format names it ("@kazde@" names every field).
// Made once per run: neither the structure nor the format changes while
// QELD prints.
constexpr uint8_t kSubRole = 1;
constexpr uint8_t kNamedRole = 2;
uint8_t g_role[kMaxElements];
uint32_t g_roles = 0;  // elements of the structure with a role
bool g_anyField = false;  // the format has an "@kazde@" field descriptor
// The field descriptors, in format order, and for each the descriptor
// after its subfield descriptors.
std::vector<int> g_fieldDescs;
int g_subsEnd[kMaxDesc + 1];

uint8_t role(int e) {
  if (static_cast<uint32_t>(e) < g_roles) return g_role[e];
  if (CZYpole(e) != 0) return kSubRole;
  return g_anyField ? kNamedRole : 0;
}

void makeRoles() {
  g_roles = static_cast<uint32_t>(std::clamp<int>(OPIstr.count, 0, kMaxElements));
  for (uint32_t e = 0; e < g_roles; ++e) g_role[e] = CZYpole(static_cast<int>(e)) != 0 ? kSubRole : 0;
  g_anyField = false;
  g_fieldDescs.clear();
  for (int f = 0; f < DMuidN; ++f) {
    if (g_fieldOf[f] >= 0) continue;
    g_fieldDescs.push_back(f);
    int end = f + 1;
    while (end < DMuidN && g_fieldOf[end] == f) ++end;
    g_subsEnd[f] = end;
    const int32_t e = ~DMuidT[f].code;
    if (DMuidT[f].code == kAnyField) g_anyField = true;
    else if (static_cast<uint32_t>(e) < g_roles) g_role[e] |= kNamedRole;
  }
  if (g_anyField)
    for (uint32_t e = 0; e < g_roles; ++e)
      if (g_role[e] != kSubRole) g_role[e] = kNamedRole;
}

// The rows of the occurrences of the fields the format names, in
// directory order; for each of them the next one of the same field (-1
// none), and the first one of each field of the structure plus 1 (0 none:
// the table starts empty without a pass over it), so that a field
// descriptor walks only its own field's occurrences.
int g_fieldRows[kDocEntryRoom];
int g_fieldRowsN = 0;
// For each of those rows, the row after the subfields that follow it.
int g_subEnds[kDocEntryRoom];
int g_nextSame[kDocEntryRoom];
int g_firstOf[kMaxElements];

// The "Po" key of the field occurrence at row (its subfields end at end):
// the value of its named subfield plus 1 (up to 4 digits ending the text),
// 0 when it has none.
int32_t poKey(int row, int end, int32_t sub) {
  for (int r = row + 1; r < end; ++r) {
    if (r > kRowLimit) BLADFA(75);
    if (OPIdok1.e[r].element != sub) continue;
    int n = 0;
    const int from = OPIdok1.e[r].position;
    for (int p = from; p < BUFmy1 && BUFOR1[p] != kTextEnd; ++p, ++n)
      if (n >= 4 || BUFOR1[p] < '0' || BUFOR1[p] > '9') BLADFA(64);
    int32_t v = 0;
    plat::number_digits(std::string_view(reinterpret_cast<const char*>(BUFOR1) + from, static_cast<size_t>(n)), 9999, &v);
    return v + 1;
  }
  return 0;
}

// The entries of the subfield descriptors of field descriptor f for the
// occurrence at row, whose subfields end at end.
void subEntries(int f, int row, int end, int32_t fieldKey, int32_t fieldClass) {
  const int subsEnd = g_subsEnd[f];
  for (int s = f + 1; s < subsEnd; ++s) {
    const int32_t code = DMuidT[s].code;
    const int32_t klasa = fieldClass != 0 ? fieldClass : DMuidT[s].klasa;
    const int32_t key = fieldClass != 0 ? fieldKey : 0;
    int last = -1, n = 0;
    for (int r = row + 1; r < end; ++r) {
      if (code != kAnySub && OPIdok1.e[r].element != code) continue;
      last = DMtabN;
      addEntry(s, r, ++n, key, klasa, 4);
    }
    if (last >= 0) DMtab.occ[last] = -DMtab.occ[last];
    else addEntry(s, kMissing, kMissing, key, fieldClass != 0 ? fieldClass : 0, 8);
  }
}

// The entries of field descriptor f for the occurrence g_fieldRows[i].
void fieldEntry(int f, int i, int32_t klasa, int* n, int* last) {
  const int row = g_fieldRows[i];
  if (row > kRowLimit) BLADFA(74);
  const bool po = klasa >= 1 && klasa <= 31;
  const bool subs = g_subsEnd[f] > f + 1;
  const int end = g_subEnds[i];
  const int32_t key = po ? poKey(row, end, DMuidT[f].poSub) : 0;
  *last = DMtabN;
  addEntry(f, ~row, ++*n, key, klasa, 3);
  if (subs) subEntries(f, row, end, key, klasa);
}

void fieldEntries(int f) {
  const FormatDescriptor& d = DMuidT[f];
  const int32_t klasa = d.klasa == 32 ? 0 : d.klasa;  // "Pob" 0 is no class
  int last = -1, n = 0;
  if (d.code == kAnyField) {
    for (int i = 0; i < g_fieldRowsN; ++i) fieldEntry(f, i, klasa, &n, &last);
  } else if (~d.code >= 0 && ~d.code < kMaxElements) {
    for (int i = g_firstOf[~d.code] - 1; i >= 0; i = g_nextSame[i]) fieldEntry(f, i, klasa, &n, &last);
  }
  if (last >= 0) DMtab.occ[last] = -DMtab.occ[last];
  else addEntry(f, -kMissing, kMissing, 0, klasa, 18);
}

// Sorts the rows of the current document's named fields by field, each
// with the end of its subfields (the next row of a field).
void sortRows() {
  const int rows = std::clamp<int>(OPIdok1.h.count, 0, kDocEntryRoom);
  int n = 0;  // counted here: the stores below could be to the count
  for (int r = 0; r < rows; ++r) {
    const uint8_t k = role(OPIdok1.e[r].element);
    if (k & kSubRole) continue;
    if (n > 0) g_subEnds[n - 1] = std::min(g_subEnds[n - 1], r);
    if (k == kNamedRole) {
      g_fieldRows[n] = r;
      g_subEnds[n++] = rows;
    }
  }
  g_fieldRowsN = n;
  for (int i = n; i-- > 0;) {
    const int e = OPIdok1.e[g_fieldRows[i]].element;
    g_nextSame[i] = -1;
    if (e < 0 || e >= kMaxElements) continue;
    g_nextSame[i] = g_firstOf[e] - 1;
    g_firstOf[e] = i + 1;
  }
}

// Empties the lists of fields again (the document's own elements only).
void unsortRows() {
  for (int i = 0; i < g_fieldRowsN; ++i) {
    const int e = OPIdok1.e[g_fieldRows[i]].element;
    if (e >= 0 && e < kMaxElements) g_firstOf[e] = 0;
  }
}

}  // namespace

int32_t DMrow(int32_t element) { return element < 0 ? ~element : element; }

int DMuid() {
  DMotw(53);
  uint8_t head[qelfmt::kHeaderSize];
  size_t got = 0;
  for (int c; got < sizeof head && (c = DMgetcE()) >= 0;) head[got++] = static_cast<uint8_t>(c);
  qelfmt::FormatHeader h;
  switch (qelfmt::unpack_header(head, got, h)) {
    case qelfmt::HeaderStatus::NotCurrentKind: BLADFA(19);
    case qelfmt::HeaderStatus::NotDigit: BLADFA(12);
    case qelfmt::HeaderStatus::UnknownDigit: BLADFA(23);
    case qelfmt::HeaderStatus::Ok: break;
  }
  // From now on the documents are recoded into the format's code page, and
  // its variant's control bytes apply.
  wsklitM = static_cast<int8_t>(h.code_page);
  DMcb = qelfmt::control_bytes(h.variant);
  if (OPIstr.count > kMaxStructure) BLADFA(5);
  DMuidN = 0;
  DMfaza = 1;
  int c = DMgetc();
  for (;;) {
    while (c != DMcb.np && c != DMcb.kd) c = DMgetc();
    if (c == DMcb.kd) {
      DMkdPoz = DMtell();
      break;
    }
    DMfaza = 2;
    const int64_t offset = DMtell();
    std::string name, sub;
    int32_t klasa = 0;
    const int end = readUpTo(name, {DMcb.k, DMcb.po, DMcb.pob});
    if (end == DMcb.po) {
      readUpTo(sub, {DMcb.po});
      klasa = digitsUpToK();
    } else if (end == DMcb.pob) {
      klasa = 32 + digitsUpToK();
    }
    DMfaza = 1;
    int32_t pos = -1, poSub = 0;
    if (name == qelfmt::kMissingField) pos = ~kNoField;
    else if (name == qelfmt::kAnyElement) pos = ~kAnyField;
    else pos = SZSTRP(bytes(name), static_cast<int>(name.size()));
    if (pos < 0) {
      lacking(DMtek("brak pola:") + name + DMtek(" w bazie"));
      c = DMgetc();
      continue;
    }
    if (klasa >= 1 && klasa <= 31) {
      poSub = pos == ~kAnyField ? -1 : SZSTRQ(bytes(sub), static_cast<int>(sub.size()), pos);
      if (poSub < 0) {
        lacking(DMtek("brak podpola:") + sub + DMtek(" w polu:") + name);
        c = DMgetc();
        continue;
      }
    }
    const int fieldIndex = DMuidN;
    store(~pos, offset, poSub, klasa, klasa >= 1 && klasa <= 31 ? sub : name, name, -1, 1);
    if (pos == ~kNoField) {
      c = DMgetc();
      continue;
    }
    // The subfield descriptors start after the field descriptor's "K".
    DMseek(DMtell());
    c = readSubfields(pos == ~kAnyField ? -1 : pos, fieldIndex, name);
    DMfaza = 1;
  }
  DMuidT[DMuidN] = FormatDescriptor{kEndMark, 0, 0, 0};
  makeRoles();
  DMzam(55);
  return DMuidN;
}

void DMuidLog() {
  std::string text;
  for (int i = 0; i < DMuidN; ++i) {
    const FormatDescriptor& d = DMuidT[i];
    const bool field = g_fieldOf[i] < 0;
    const bool po = field && d.klasa >= 1 && d.klasa <= 31;
    std::string line = std::to_string(po ? d.poSub : DMrow(d.code)) + " " + std::to_string(d.offset) + " " +
                       g_fieldName[i] + " " + (field && !po ? "-" : DMuidNaz[i]) + " ";
    if (!field) line += std::to_string(d.klasa) + " ";
    line += "\r\n";
    text += line;
  }
  // Written anew in one write; one that the disk does not take whole (or
  // whose close fails) is the write error 16.
  const int h = plat::open(SCIEZKA("UID.LOG"), O_WRONLY | O_CREAT | O_TRUNC, 0664);
  if (h < 0) BLADFA(52);
  const bool written = plat::write_whole(h, text.data(), static_cast<uint32_t>(text.size()));
  if (plat::close(h) != 0 || !written) BLADFA(16);
}

int DMuiyc() {
  if (OPIdok1.h.count > kMaxStructure) BLADFA(6);
  sortRows();
  DMtabN = 0;
  g_classed = false;
  // The subfield descriptors come with their field.
  for (int f : g_fieldDescs) {
    if (DMuidT[f].code == kNoField) addEntry(f, -kMissing, kMissing, 0, DMuidT[f].klasa, 9);
    else fieldEntries(f);
  }
  unsortRows();
  DMtab.element[DMtabN] = kEndMark;
  return DMtabN;
}

void SORUIYC() {
  int out = 0;
  int32_t* klasa = DMtab.klasa;
  // Without classes the order is the table's own (the common case).
  if (!g_classed) {
    for (int t = 0; t < DMtabN; ++t) {
      Vp[t] = t;
      klasa[t] = kPlaced;
    }
    Vp[DMtabN] = kEndMark;
    return;
  }
  auto place = [&](int t) {
    Vp[out++] = t;
    klasa[t] = kPlaced;
  };
  for (int t = 0; t < DMtabN; ++t) {
    const int32_t k = klasa[t];
    if (k == kPlaced) continue;
    if (k == 0) {
      place(t);
    } else if (k >= 1 && k <= 31) {
      const int32_t key = DMtab.key[t];
      place(t);
      for (int u = t + 1; u < DMtabN; ++u)
        if (klasa[u] == k && DMtab.key[u] == key) place(u);
    } else if (k >= 32 && k <= 127) {
      // "Pob": every later entry of the class; "PPo": up to the next field.
      std::vector<int> group;
      for (int u = t; u < DMtabN; ++u) {
        if (k >= 64 && u > t && DMtab.element[u] < 0) break;
        if (klasa[u] == k) group.push_back(u);
      }
      if (static_cast<int>(group.size()) > kGroupMax) BLADFA(k >= 64 ? 20 : 13);
      std::stable_sort(group.begin(), group.end(),
                       [](int a, int b) { return DMrow(DMtab.element[a]) < DMrow(DMtab.element[b]); });
      for (int u : group) place(u);
    } else {
      BLADFA(11);
    }
  }
  Vp[out] = kEndMark;
}
