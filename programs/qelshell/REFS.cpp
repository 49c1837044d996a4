// The references of an authority document: the document in the record
// buffer reduced to the values that the authority-relation table (list
// options S1-S4, ST) names for a database, and the synonym-table row of
// the current index.  These are the hooks OPRBsynX2 and OPRBsynT of the
// programs that look authority documents up.
#include "programs/qelshell/REFS.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/MENU.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "programs/qelshell/SHELL.h"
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

int listCount() { return std::clamp<int>(OPIindI.count, 0, kMaxIndexes); }

bool validTriple(int t) { return t >= 0 && t + 2 < kTriples && t + 2 < TABsynL; }

}  // namespace

// ---- the document read: a stored document's entries and texts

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

int relationRows() { return std::clamp(TabKhw0, 0, kRelationRows); }

namespace {

// ---- references

}  // namespace

bool OPRBsynX2c(int32_t e, int s) {
  return e >= 0 && e < OPIstr.count && s >= 0 && s < 8 && ((OPIstr.el[e].rowMask >> s) & 1);
}

std::vector<ElementEntry> OPRBsynX2a(const Gathered& g, std::vector<int>& at) {
  std::vector<ElementEntry> out;
  for (size_t i = 0; i < g.entries.size(); ++i) {
    if (i > 0 && g.entries[i].position == g.entries[i - 1].position) {
      size_t n = 0;
      for (size_t p = g.entries[i].position; p < g.text.size() && g.text[p] != kTextEnd; ++p) ++n;
      if (n == 1 || n == 2) continue;
    }
    out.push_back(g.entries[i]);
    at.push_back(static_cast<int>(i));
  }
  return out;
}

namespace {

std::string textAt(const Gathered& g, uint16_t pos) {
  std::string s;
  for (size_t p = pos; p < g.text.size() && g.text[p] != kTextEnd; ++p) s += static_cast<char>(g.text[p]);
  return s;
}

struct Reference {
  int row;
  std::string text;
};

}  // namespace

size_t OPRBsynX2d(const Gathered& g, const std::vector<ElementEntry>& e, size_t j, int r, int s, std::string& out) {
  size_t end = j + 1;
  while (end < e.size() && OPRBsynX2c(e[end].element, s)) ++end;
  std::vector<int32_t> order;
  for (int q = r + 1; q < relationRows() && OPRBsynX2c(TabKhw1[q], s); ++q) order.push_back(TabKhw1[q]);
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

namespace {

std::vector<Reference> referencesOf(const Gathered& g, int s, int kind) {
  std::vector<Reference> refs;
  // The entries are still the record buffer's (OPIdok1): the row test
  // reads an entry there.
  std::vector<int> at;
  const std::vector<ElementEntry> e = OPRBsynX2a(g, at);
  for (size_t j = 0; j < e.size();) {
    const int r = OPRBsynX2b(kind, s, at[j]);
    if (r < 0) {
      ++j;
      continue;
    }
    if (OPRBsynX2c(e[j].element, s)) {
      refs.push_back({r, textAt(g, e[j].position)});
      ++j;
      continue;
    }
    std::string joined;
    j = OPRBsynX2d(g, e, j, r, s, joined);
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
