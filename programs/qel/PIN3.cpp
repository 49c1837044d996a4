// QEL's synonyms and references: an index of the main database tied to an
// index of an authority database (list option S=) is browsed with look-ups
// there: a heading looked up in the authority index lands the browse on
// the authority document's preferred heading; an entry's authority
// document offers its reference fields (chosen by the authority-relation
// table of options S1-S4, ST) to land on.
//
// The authority document is read into the record buffer, which these
// look-ups use as their work space; the documents of one heading gathered
// there stay within the descriptor's entries and within the 16-bit text
// positions of its entries.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "programs/qel/PIN.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

int vvv1 = 0;

namespace {

constexpr int kTriples = static_cast<int>(sizeof TABsynN / sizeof TABsynN[0]);
constexpr int kRelationRows = 50;      // rows of the authority-relation table
constexpr int kRefEntriesMost = 999;   // entries of a document that has references
constexpr int kRefTextMost = 7999;     // its text bytes
constexpr int kHeadingMost = 92;       // characters of a heading taken as a key
constexpr int kListRows = 14;          // references shown at once
constexpr int kListText = 50;          // characters of a reference shown
// A stored entry's text position is 16 bits wide.
constexpr int32_t kPositionRoom = 65536;

// The browse as it was before a look-up (restored when it is left).
IndexPosition g_before;

int listCount() { return std::clamp<int>(OPIindI.count, 0, kMaxIndexes); }

bool validTriple(int t) { return t >= 0 && t + 2 < kTriples && t + 2 < TABsynL; }

// The key length and punctuation option of the index at list position p.
const IndexEntry* indexAt(int p) {
  if (p < 0 || p >= listCount() || OPIindI.index[p] >= kMaxIndexes) return nullptr;
  return &OPIind.e[OPIindI.index[p]];
}

int punctuationAt(int p) {
  const IndexEntry* x = indexAt(p);
  return x && (x->flags & kIdxPunct) ? 1 : 0;
}

// Codes a text of n characters into the key of IND0 for list position p.
void keyFromText(const uint8_t* text, int n, int p) {
  std::memset(IND0.key, 0, sizeof IND0.key);
  int start = 0;
  const int len = KODt0(text, &start, n, IND0.key, kIndKeyRoom, 1, punctuationAt(p));
  if (p >= 0 && p < listCount()) KODadj(IND0.key, len, OPIindI.index[p]);
  IND0.reference = 0;
}

// The text at a record-buffer position, up to its end byte or n bytes.
std::string recordText(int32_t pos, int n) {
  std::string s;
  for (int32_t p = pos; p >= 0 && p < BUFmy1 && p < DLBUF && static_cast<int>(s.size()) < n && BUFOR1[p] != kTextEnd; ++p)
    s += static_cast<char>(BUFOR1[p]);
  return s;
}

// Makes the authority index of the triple current; false when it is not
// in the list.
bool toAuthority(int t) {
  const int p = DAJopiI(TABsynN[t + 2]);
  if (p < 0) return false;
  nrind = p;
  return true;
}

// The synonym index browsed in the small window until a heading is chosen
// (its key in IND0) or the browse is left.
bool browseSynonyms() {
  INDramR();
  EKRpri1(266, " synonimy ");
  MENU6b();
  for (int type = 2;; type = 3) {
    const int r = INDdisp(type);
    if (r == -1) {
      BLAN(205);
      return false;
    }
    if (r == 68) return false;
    if (r == 64) {
      CzytKluE(1);
      return true;
    }
  }
}

// ---- the document read: a stored document's entries and texts

struct Gathered {
  std::vector<ElementEntry> entries;
  std::vector<uint8_t> text;
};

Gathered takeRecord() {
  Gathered g;
  const int n = std::clamp<int>(OPIdok1.h.count, 0, kDocMaxEntries);
  g.entries.assign(OPIdok1.e, OPIdok1.e + n);
  g.text.assign(BUFOR1, BUFOR1 + std::clamp(BUFmy1, 0, DLBUF));
  return g;
}

void putRecord(const Gathered& g) {
  std::copy(g.text.begin(), g.text.end(), BUFOR1);
  BUFmy1 = static_cast<int>(g.text.size());
  std::copy(g.entries.begin(), g.entries.end(), OPIdok1.e);
  OPIdok1.h.count = static_cast<int16_t>(g.entries.size());
}

// ---- references

// Whether element e is valid for the database in slot s (the structure
// table's row mask).
bool validFor(int32_t e, int s) {
  return e >= 0 && e < OPIstr.count && s >= 0 && s < 8 && ((OPIstr.el[e].rowMask >> s) & 1);
}

// Whether relation row r applies to the look-up (kind 1 "?", 2 Enter) in
// slot s.
bool rowApplies(int r, int s, int kind) {
  const uint32_t mask = TabKhw4[r];
  const bool position = mask == 0 || vvv1 > 15 || ((mask >> vvv1) & 1);
  const uint8_t flags = TabKhw5[r];
  return position && ((flags >> (s + 1)) & 1) && (flags & kind) == kind;
}

int relationRows() { return std::clamp(TabKhw0, 0, kRelationRows); }

// The first applicable row for an entry's element; -1 none.
int rowFor(int32_t element, int s, int kind) {
  for (int r = 0; r < relationRows(); ++r)
    if (rowApplies(r, s, kind) && TabKhw1[r] == element) return r;
  return -1;
}

// The entries the references are chosen from: an entry with the text
// position of the entry before it and a text of one or two characters is
// left out.
std::vector<ElementEntry> candidateEntries(const Gathered& g) {
  std::vector<ElementEntry> out;
  for (size_t i = 0; i < g.entries.size(); ++i) {
    if (i > 0 && g.entries[i].position == g.entries[i - 1].position) {
      size_t n = 0;
      for (size_t p = g.entries[i].position; p < g.text.size() && g.text[p] != kTextEnd; ++p) ++n;
      if (n == 1 || n == 2) continue;
    }
    out.push_back(g.entries[i]);
  }
  return out;
}

std::string textAt(const Gathered& g, uint16_t pos) {
  std::string s;
  for (size_t p = pos; p < g.text.size() && g.text[p] != kTextEnd; ++p) s += static_cast<char>(g.text[p]);
  return s;
}

struct Reference {
  int row;
  std::string text;
};

// A reference field that is not valid itself: the texts of the valid
// entries after entry j joined with "-", in the order of the table rows
// after row r that name valid elements, else in document order.  Returns
// the index of the first entry after them.
size_t joinedText(const Gathered& g, const std::vector<ElementEntry>& e, size_t j, int r, int s, std::string& out) {
  size_t end = j + 1;
  while (end < e.size() && validFor(e[end].element, s)) ++end;
  std::vector<int32_t> order;
  for (int q = r + 1; q < relationRows() && validFor(TabKhw1[q], s); ++q) order.push_back(TabKhw1[q]);
  auto add = [&](size_t k) {
    if (!out.empty()) out += '-';
    out += textAt(g, e[k].position);
  };
  if (order.empty()) {
    for (size_t k = j + 1; k < end; ++k) add(k);
  } else {
    for (int32_t el : order)
      for (size_t k = j + 1; k < end; ++k)
        if (e[k].element == el) add(k);
  }
  return end;
}

std::vector<Reference> referencesOf(const Gathered& g, int s, int kind) {
  std::vector<Reference> refs;
  const std::vector<ElementEntry> e = candidateEntries(g);
  for (size_t j = 0; j < e.size();) {
    const int r = rowFor(e[j].element, s, kind);
    if (r < 0) {
      ++j;
      continue;
    }
    if (validFor(e[j].element, s)) {
      refs.push_back({r, textAt(g, e[j].position)});
      ++j;
      continue;
    }
    std::string joined;
    j = joinedText(g, e, j, r, s, joined);
    if (!joined.empty()) refs.push_back({r, joined});
  }
  return refs;
}

// The record buffer holding just the references: entry i's element is its
// row, its position the start of its text.  A reference that would not fit
// in the record buffer or within the entries' 16-bit text positions is
// left out with those after it, after message 1275.  The number put.
int putReferences(const std::vector<Reference>& refs) {
  const size_t room = static_cast<size_t>(std::min<int32_t>(DLBUF, kPositionRoom));
  Gathered g;
  for (const Reference& ref : refs) {
    if (g.text.size() + ref.text.size() + 1 > room || g.entries.size() >= static_cast<size_t>(kDocMaxEntries)) {
      BLAN(1275);
      break;
    }
    g.entries.push_back({ref.row, static_cast<uint16_t>(g.text.size())});
    g.text.insert(g.text.end(), ref.text.begin(), ref.text.end());
    g.text.push_back(kTextEnd);
  }
  putRecord(g);
  return static_cast<int>(g.entries.size());
}

// ---- the list of references

void drawReference(int line, int i, bool none) {
  const int row = 4 + line;
  CLREKR1O(19, 79, row, row + 1);
  if (i < 0 || i >= OPIdok1.h.count) return;
  const int r = OPIdok1.e[i].element;
  std::string shown = "    ";
  if (!none && r >= 0 && r < relationRows() && !(TabKhw2[2 * r] == ' ' && TabKhw2[2 * r + 1] == ' '))
    shown = std::string(1, TabKhw2[2 * r]) + TabKhw2[2 * r + 1] + ": ";
  shown += recordText(OPIdok1.e[i].position, kListText);
  EKRdisT(row * 80 + 19, shown.data(), static_cast<int>(std::min<size_t>(shown.size(), 60)));
}

// The window of the references: the chosen one's text position, -1 left.
int chooseReference(bool none) {
  const int count = OPIdok1.h.count;
  if (count <= 0) return -1;
  Ramka(3, 18, 18, 79);
  EKRpri1(332, MZ("wybierz odsyłacz i naciśnij \"Enter\""));
  EKRpri1(1830, MZ("F1 - help,  \"Esc\" lub F10 - rezygnować"));
  int top = 0, line = 0;
  auto draw = [&] {
    for (int k = 0; k < kListRows; ++k) drawReference(k, top + k < count ? top + k : -1, none);
    DISPonof(4 + line, 19, 60);
  };
  draw();
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyEsc || k == kKeyF10) return -1;
    if (k == kKeyEnter) return none ? -1 : OPIdok1.e[top + line].position;
    if (k == kKeyF1 || k == kKeyShiftF1) {
      HLPszu("khw", -k);
      continue;
    }
    const int at = top + line;
    if (k == kKeyUp && at > 0) {
      if (line > 0) --line;
      else --top;
    } else if (k == kKeyDown && at + 1 < count) {
      if (line + 1 < kListRows) ++line;
      else ++top;
    } else if (k == kKeyHome) {
      top = line = 0;
    } else {
      continue;
    }
    draw();
  }
}

}  // namespace

int OPRBsynT() {
  if (CZYss2 == 1 || nrind < 0 || nrind >= listCount() || OPIindI.slot[nrind] != 0) return -1;
  const int k = OPIindI.index[nrind];
  for (int t = 0; validTriple(t); t += 3)
    if (TABsynN[t] == k) return t;
  return -1;
}

int OPRBsynX2(int first, int how, int use_slot) {
  const int kind = how == 256 ? 1 : 2;
  int slot = first;
  if (use_slot) {
    if (!validTriple(first)) return 0;
    slot = TABsynN[first + 1];
  } else {
    vvv1 = nrind + 1;
  }
  const Gathered g = takeRecord();
  std::vector<Reference> refs;
  if (static_cast<int>(g.text.size()) <= kRefTextMost && static_cast<int>(g.entries.size()) <= kRefEntriesMost)
    refs = referencesOf(g, slot, kind);
  if (!refs.empty() || !use_slot) {
    const int n = putReferences(refs);
    if (n > 0 || !use_slot) return n;
  }
  putReferences({{0, MZ("Odsyłaczy brak")}});
  return -1;
}

int OPRBsynX3(int /*triple*/) {
  Gathered gathered = takeRecord();
  while (KLUdaj('M') == 0) {
    // The gathered documents are kept apart while the next is read, so
    // that no read can overwrite them.
    if (CZYTbaz(OPIindI.slot[nrind], IND0.reference) != 0) break;
    Gathered next = takeRecord();
    const size_t entries = next.entries.size() + gathered.entries.size();
    const size_t text = next.text.size() + gathered.text.size();
    if (entries > static_cast<size_t>(kDocMaxEntries) || text >= static_cast<size_t>(std::min(DLBUF, kPositionRoom))) {
      BLAN(1275);
      break;
    }
    // The newest document first, the gathered ones behind it.
    const auto shift = static_cast<uint16_t>(next.text.size());
    for (ElementEntry e : gathered.entries) {
      e.position = static_cast<uint16_t>(e.position + shift);
      next.entries.push_back(e);
    }
    next.text.insert(next.text.end(), gathered.text.begin(), gathered.text.end());
    gathered = std::move(next);
  }
  putRecord(gathered);
  return 0;
}

int OPRBsyn1(int at) {
  EKRpri1((9 + at / 100) * 100, at == 0 ? MZ("W indeksie synonimów brak tego hasła, biorę następne:")
                                        : MZ("W tej bazie brak dokumentów z hasłem:"));
  char text[kIndKeyRoom + 1] = {};
  DEKODt(IND0.key, text, kIndKeyRoom, 0);
  EKRdisT((10 + at / 100) * 80 + 24, text, std::min(kIndKeyRoom, 80 - 24));
  GETdow(1328);
  CLREKR1();
  return 0;
}

int OPRBsynX1(int triple, int how) {
  if (relationRows() == 0) return 0;
  const int n = OPRBsynX2(triple, how, 1);
  if (n == 1 && how == 0) return OPIdok1.e[0].position;
  return chooseReference(n < 0);
}

int OPRBsynX(int triple, int position, int mode, int how) {
  vvv1 = position + 1;
  const int slot = TABsynN[triple + 1];
  if (mode != 2 && CZYTbaz(slot, IND0.reference) != 0) {
    if (mode == 0) {
      nrind = position;
      return -1;
    }
    mode = 2;
  }
  int chosen = 0;
  if (mode == 0) {
    OPRBsynX3(triple);
    chosen = OPRBsynX1(triple, how);
  }
  if (mode != 2 && chosen >= 0) {
    std::string heading = recordText(chosen, kHeadingMost);
    heading.resize(kHeadingMost, ' ');
    nrind = position;
    keyFromText(reinterpret_cast<const uint8_t*>(heading.data()), kHeadingMost, position);
    CLREKR1();
    if (KLUdaj('E') != 0) OPRBsyn1(100);
  } else if (chosen < 0) {
    IND0 = g_before;
  }
  nrind = position;
  ogrind = 1;
  IND0.reference = 0;
  MENU6();
  KLUnr = 0;
  USTekrI(0, 20, 0, 80, 1);
  return mode == 2 ? 1 : 0;
}

int OPRBsyn(int how) {
  const int t = OPRBsynT();
  if (t < 0) return 0;
  CzytKluE(3);
  g_before = IND0;
  if (how != 2) {
    std::memset(IND0.key, 0, sizeof IND0.key);
    std::memcpy(IND0.key, KLUost, sizeof KLUost);
    IND0.reference = 0;
  }
  const int start = nrind;
  if (!toAuthority(t)) return 0;
  bool found = how == 0 || browseSynonyms();
  if (found && KLUdaj('E') != 0) {
    found = KLUdaj('F') == 0;
    if (found) {
      CLREKR();
      OPRBsyn1(0);
    }
  }
  if (OPRBsynX(t, start, found ? 1 : 2, how) == 1) {
    std::memcpy(IND0.key, g_before.saved, sizeof IND0.key);
    IND0.reference = 0;
  }
  return 61;
}

int OPRBsynV(int how) {
  const int t = OPRBsynT();
  if (t < 0) return 0;
  const int start = nrind;
  CzytKluE(0);
  g_before = IND0;
  if (!toAuthority(t)) return 0;
  keyFromText(IND0.text, kIndKeyRoom, nrind);
  if (KLUdaj('E') != 0) {
    nrind = start;
    IND0 = g_before;
    return 0;
  }
  return OPRBsynX(t, start, 0, how) == 0 ? 61 : 0;
}
