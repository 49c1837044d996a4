// QEL's duplicate index "ss": browsing its groups of duplicate documents,
// marking them, and exporting every group as one merged record in the
// MARC text form.
//
// The export file, a text file of records and one final line break:
//   record      "\n\nXXX  %x" ordinal, then one line per field occurrence
//   occurrence  "\n", the field's tag (first 3 characters of its mask-0
//               name), 2 indicator characters, the subfields
//   subfield    "%", the first character of its mask-0 name, its text
//               ("%" in a text written as "~R")
// Lines are continued before column 70 with a line break and 5 blanks,
// between subfields and between the words of a text.
//
// A group holds up to 7 documents; the merge keeps, per field of the
// structure, every occurrence from every document (in document order,
// sorted when the field occurs more than once) and drops an occurrence
// equal to the one written just before it.  Text offsets are kept whole
// (32 bits), so texts anywhere in a document's record take part.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/qel/PIN.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

int32_t DokIi = 0;

namespace {

constexpr int kGroupMost = 7;         // documents merged into one record
constexpr int kSortChars = 20;        // characters compared when sorting occurrences
constexpr uint8_t kBlankMark = 0xFC;  // a name's blank; leads the indicator subfield's name


bool isSubfield(int32_t e) { return e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); }

// The element's mask-0 name (the description is read with mask 0).
const MaskElement* nameOf(int32_t e) { return e >= 0 && e < OPInaz.count ? &OPInaz.el[e] : nullptr; }

// The indicator subfield of field f: the element after it whose name
// begins with the blank mark; -1 none.
int32_t indicatorOf(int32_t f) {
  const MaskElement* m = nameOf(f + 1);
  return isSubfield(f + 1) && m && m->nameLen > 0 && static_cast<uint8_t>(m->name[0]) == kBlankMark ? f + 1 : -1;
}

}  // namespace

void OPRBUFi5c(int32_t number, GroupDoc& d) {
  d.entries.clear();
  d.text.clear();
  if (CZYTbaz(0, number) != 0) return;
  const int n = std::clamp<int>(OPIdok1.h.count, 0, kDocMaxEntries);
  for (int i = 0; i < n; ++i) d.entries.emplace_back(OPIdok1.e[i].element, OPIdok1.e[i].position);
  d.text.assign(BUFOR1, BUFOR1 + std::clamp(BUFmy1, 0, DLBUF));
}

namespace {

// The text of entry i, without its end byte.
std::string textOf(const GroupDoc& d, int i) {
  std::string s;
  for (size_t p = static_cast<size_t>(d.entries[i].second); p < d.text.size() && d.text[p] != kTextEnd; ++p)
    s += static_cast<char>(d.text[p]);
  return s;
}

// The occurrences of field f in the group, in document order.
std::vector<Occurrence> occurrencesOf(const std::vector<GroupDoc>& docs, int n, int32_t f) {
  std::vector<Occurrence> out;
  for (int d = 0; d < n; ++d) {
    const auto& e = docs[d].entries;
    for (int i = 0; i < static_cast<int>(e.size()); ++i) {
      if (e[i].first != f) continue;
      int j = i + 1;
      while (j < static_cast<int>(e.size()) && isSubfield(e[j].first)) ++j;
      out.push_back({d, i, j - i});
    }
  }
  return out;
}

// The first subfield of an occurrence that is not its indicator; -1 none.
int sortEntry(const std::vector<GroupDoc>& docs, const Occurrence& o) {
  const int32_t ind = indicatorOf(docs[o.doc].entries[o.first].first);
  for (int k = 1; k < o.count; ++k)
    if (docs[o.doc].entries[o.first + k].first != ind) return o.first + k;
  return -1;
}

// Whether occurrence a sorts before b: the smaller subfield element first,
// then the first characters by their collation codes (a text that ends
// first sorts first).
bool sortsBefore(const std::vector<GroupDoc>& docs, const Occurrence& a, const Occurrence& b) {
  const int ia = sortEntry(docs, a), ib = sortEntry(docs, b);
  const int32_t ea = ia < 0 ? -1 : docs[a.doc].entries[ia].first;
  const int32_t eb = ib < 0 ? -1 : docs[b.doc].entries[ib].first;
  if (ea != eb) return ea < eb;
  if (ia < 0) return false;
  const std::string ta = textOf(docs[a.doc], ia), tb = textOf(docs[b.doc], ib);
  for (int k = 0; k < kSortChars; ++k) {
    const bool endA = k >= static_cast<int>(ta.size()), endB = k >= static_cast<int>(tb.size());
    if (endA || endB) return endA && !endB;
    const int ca = KODz(static_cast<uint8_t>(ta[k]), 0), cb = KODz(static_cast<uint8_t>(tb[k]), 0);
    if (ca != cb) return ca < cb;
  }
  return false;
}

bool sameOccurrence(const std::vector<GroupDoc>& docs, const Occurrence& a, const Occurrence& b) {
  if (a.count != b.count) return false;
  for (int k = 0; k < a.count; ++k) {
    if (docs[a.doc].entries[a.first + k].first != docs[b.doc].entries[b.first + k].first) return false;
    if (textOf(docs[a.doc], a.first + k) != textOf(docs[b.doc], b.first + k)) return false;
  }
  return true;
}


}  // namespace

void OPRBUFi5k(MarcText& m, const std::vector<GroupDoc>& docs, const Occurrence& o) {
  const GroupDoc& d = docs[o.doc];
  const int32_t f = d.entries[o.first].first;
  const MaskElement* fn = nameOf(f);
  std::string tag(3, ' ');
  for (int k = 0; fn && k < 3 && k < fn->nameLen; ++k) tag[k] = fn->name[k];
  const int32_t ind = indicatorOf(f);
  std::string indicators = "  ";
  if (o.count > 1 && ind >= 0 && d.entries[o.first + 1].first == ind) {
    const std::string t = textOf(d, o.first + 1);
    for (int k = 0; k < 2 && k < static_cast<int>(t.size()); ++k) indicators[k] = t[k];
  }
  m.put("\n" + tag + indicators);
  bool first = true;
  for (int k = 1; k < o.count; ++k) {
    const int32_t e = d.entries[o.first + k].first;
    if (e == ind) continue;
    if (!first) {
      m.put(" ");
      if (m.column() > kMarcLineMost) m.continueLine();
    }
    first = false;
    const MaskElement* sn = nameOf(e);
    m.put(std::string("%") + (sn && sn->nameLen > 0 ? sn->name[0] : ' '));
    m.words(textOf(d, o.first + k));
  }
}

void OPRBUFi5j(std::vector<Occurrence>& occ, size_t k) {
  if (k == 0 || k >= occ.size()) return;
  std::swap(occ[k - 1], occ[k]);
}

void OPRBUFi5h(const std::vector<GroupDoc>& docs, std::vector<Occurrence>& occ) {
  // The order that exchanging out-of-order neighbours (OPRBUFi5j) until
  // none is left gives, reached by a stable sort: a field may occur
  // thousands of times in a group, where exchanges would take quadratic
  // time.
  std::stable_sort(occ.begin(), occ.end(),
                   [&](const Occurrence& a, const Occurrence& b) { return sortsBefore(docs, a, b); });
}

std::string OPRBUFi5d(const std::vector<GroupDoc>& docs, int n, int32_t ordinal) {
  MarcText m;
  m.put("\n\nXXX  %x" + std::to_string(ordinal));
  bool written = false;
  Occurrence last{};
  for (int32_t f = 0; f < OPIstr.count; ++f) {
    if (isSubfield(f)) continue;
    std::vector<Occurrence> occ = occurrencesOf(docs, n, f);
    OPRBUFi5h(docs, occ);
    for (const Occurrence& o : occ) {
      if (written && sameOccurrence(docs, o, last)) continue;
      OPRBUFi5k(m, docs, o);
      last = o;
      written = true;
    }
  }
  return m.text();
}

namespace {

// One group's record to the output's blocks (outputPiece): whole or not
// at all, so that the file ends with a whole one.
bool writeOut(const std::string& s) {
  return outputPiece(s.data(), static_cast<uint32_t>(s.size()), FDwyTxt != 0) == 0;
}

// The next group of "ss" after (key, reference) into docs: mode 'A' the
// first.  The number of documents read, 0 when no entry is left.
int nextGroup(uint8_t* key, int32_t* reference, char mode, std::vector<GroupDoc>& docs) {
  if (DAJods(0, "ss", key, reference, mode) != 0) return 0;
  int n = 0;
  OPRBUFi5c(*reference, docs[n++]);
  while (n < kGroupMost) {
    uint8_t k[kIndKeyRoom];
    std::memcpy(k, key, sizeof k);
    int32_t r = *reference;
    if (DAJods(0, "ss", k, &r, 'M') != 0) break;
    std::memcpy(key, k, sizeof k);
    *reference = r;
    OPRBUFi5c(r, docs[n++]);
  }
  return n;
}

}  // namespace

int OPRBUFi5a() {
  EKRpri1(2300, "trwa zaznaczanie, #P");
  std::memset(KRYval(0), 0, kKrytValue);
  nrdok = 0;
  while (SZUkrV(1, 'F') == 0) {
    if (DOPlis(1) != 0 || CZYkon() != 0) break;
    ++nrdok;  // on behind the entry just taken
  }
  EKRpri1(2300, "#z#e");
  return 0;
}

namespace {

// Reading the description again (mask 0 for the names, then the mask in
// use) loses the row masks of the elements that the opening of the
// auxiliary databases set: they are put back at the end of the export.
class KeptRowMasks {
 public:
  KeptRowMasks() {
    for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e) masks_.push_back(OPIstr.el[e].rowMask);
  }
  ~KeptRowMasks() {
    for (int e = 0; e < OPIstr.count && e < static_cast<int>(masks_.size()); ++e) OPIstr.el[e].rowMask = masks_[e];
  }
  KeptRowMasks(const KeptRowMasks&) = delete;
  KeptRowMasks& operator=(const KeptRowMasks&) = delete;

 private:
  std::vector<uint8_t> masks_;
};

}  // namespace

int OPRBUFi5b() {
  CLREKR();
  const KeptRowMasks kept;
  const int mask = nrmas;
  if (CZYTopi1(0, 0) != 0) return 0;
  if (WYPotw(0) != 0) {
    CZYTopi1(0, mask);
    return 0;
  }
  RDwy = 1;
  RodSzu = RodSzu1 = 0;
  DokIi = 0;
  EKRpri1(1900, "Wyprowadzono#J");
  std::vector<GroupDoc> docs(kGroupMost);
  uint8_t key[kIndKeyRoom] = {};
  int32_t reference = 0;
  char mode = 'A';
  bool failed = false;
  // The groups go to the file a block at a time, the rest at the end.
  outputBlocksBegin();
  while (CZYkon() == 0) {
    const int n = nextGroup(key, &reference, mode, docs);
    if (n == 0) break;
    mode = 'N';
    if (!writeOut(OPRBUFi5d(docs, n, DokIi + 1))) {
      failed = true;
      break;
    }
    ++DokIi;
    EKRpri1a(1913, "$$$$$$", DokIi);
  }
  if (outputBlocksEnd() != 0) failed = true;
  if (failed) {
    // The count said is of the groups the file holds: those of the failed
    // block are not there.
    DokIi = static_cast<int32_t>(outputLanded());
    EKRpri1a(1913, "$$$$$$", DokIi);
    BLAwewyN(60);
  }
  CZYTopi1(0, mask);
  RodSzu = 0;
  // The last line end and the close: a failure there is said too.
  WYPzam("\n", 1, failed);
  CLREKRj(18, 21);
  return 0;
}

int OPRBUFi5() {
  MENU6f();
  const int16_t width = EKRind[4];
  const int counting = wsklic;
  EKRind[4] = kIndKeyRoom;
  ogrind = 2;
  wsklic = 0;
  KRYTileU(0);
  INDmin = INDmax = 0;
  // The key the chooser's preview left belongs to another index.
  KLUust0();
  KLUnr = 0;
  for (int type = 2;;) {
    const int r = INDdisp(type);
    type = 3;
    nrdok = 0;
    IND0.reference = 0;
    KIERsz = 1;
    // The group's walk: row 0 holds its key.
    KRYTileU(1);
    KRYTmainU(0);
    if (r == 64) std::memcpy(KRYval(0), IND0.saved, kKrytValue);
    else std::memset(KRYval(0), 0, kKrytValue);
    zilu = IND0.count;
    if (r == 64) {
      SZUkolB(0);
      if (wskmen2) break;
      CLREKR1();
      MENU6f();
      type = 2;
    } else if (r == 89) {
      OPRBUFi5a();
    } else if (r == 35) {
      OPRBUFi5b();
      break;
    } else if (r == 68 || r == -1) {
      break;
    }
  }
  EKRind[4] = width;
  wsklic = counting;
  ogrind = 1;
  KRYTileU(0);
  std::memset(IND0.key, 0, sizeof IND0.key);
  return 68;
}
