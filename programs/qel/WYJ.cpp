// QEL's export to text files and into another database (see WYJ.h).
#include "programs/qel/WYJ.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "programs/qel/QEL.h"
#include "programs/qel/WEJ.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/USTKRY.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"

namespace {

constexpr int32_t kNoNumber = 2147000000;  // NRmin before the first write
constexpr int kSkipped = 67;               // a document with nothing for the target

// Set when an output could not be written: the export of this output ends.
bool g_stop = false;

// The open database's description areas, put back when the scope ends: a
// new target's reduced description is written from the global areas, and
// the open database must not see any of it.
class DescriptionKept {
 public:
  DescriptionKept()
      : org_(OPIorg), str_(new StructureTable(OPIstr)), naz_(new MaskRecord(OPInaz)), ind_(OPIind) {}
  ~DescriptionKept() {
    OPIorg = org_;
    OPIstr = *str_;
    OPInaz = *naz_;
    OPIind = ind_;
  }
  DescriptionKept(const DescriptionKept&) = delete;
  DescriptionKept& operator=(const DescriptionKept&) = delete;

  const StructureTable& str() const { return *str_; }
  const MaskRecord& naz() const { return *naz_; }

 private:
  OrgRecord org_;
  std::unique_ptr<StructureTable> str_;
  std::unique_ptr<MaskRecord> naz_;
  IndexTable ind_;
};

// The elements a new target keeps: the visible elements of the mask in
// its order, each field followed by its own visible subfields (so that the
// new structure is a structure whatever the orders of the subfields).
std::vector<int> keptElements(const StructureTable& s, const MaskRecord& m) {
  const int n = std::min<int>(s.count, m.count);
  std::vector<int> visible;
  for (int e = 0; e < n; ++e)
    if (!(m.el[e].flags & kMaskHidden)) visible.push_back(e);
  std::stable_sort(visible.begin(), visible.end(), [&m](int a, int b) { return m.el[a].order < m.el[b].order; });
  std::vector<std::vector<int>> subfields(static_cast<size_t>(n));
  int field = -1;
  std::vector<int> owner(static_cast<size_t>(n), -1);
  for (int e = 0; e < n; ++e) {
    if (!(s.el[e].flags & kElemSubfield)) field = e;
    else owner[static_cast<size_t>(e)] = field;
  }
  for (int e : visible)
    if (owner[static_cast<size_t>(e)] >= 0) subfields[static_cast<size_t>(owner[static_cast<size_t>(e)])].push_back(e);
  std::vector<int> kept;
  for (int e : visible) {
    if (s.el[e].flags & kElemSubfield) continue;
    kept.push_back(e);
    kept.insert(kept.end(), subfields[static_cast<size_t>(e)].begin(), subfields[static_cast<size_t>(e)].end());
  }
  return kept;
}

// The reduced description of a new target in the global areas, from the
// open one: the kept elements without their indexes, the mask of them, the
// hierarchy index alone, and nothing of the settings that name records or
// indexes of the open database.
void reduceDescription(const DescriptionKept& from) {
  const std::vector<int> kept = keptElements(from.str(), from.naz());
  const int n = static_cast<int>(kept.size());
  for (int i = 0; i < n; ++i) {
    OPIstr.el[i] = from.str().el[kept[static_cast<size_t>(i)]];
    OPIstr.el[i].index = 0;
    OPIstr.el[i].composite = 0;
    OPInaz.el[i] = from.naz().el[kept[static_cast<size_t>(i)]];
  }
  OPIstr.count = static_cast<int16_t>(n);
  OPInaz.count = static_cast<int16_t>(n);
  OPInaz.flags = 0;
  OPIind.count = 1;
  OrgRecord& o = OPIorg;
  o.sortRec = o.questionRec = 0;
  o.defaultMask = 0;
  o.spare18[0] = o.spare18[1] = 0;
  o.printSettings = 0;
  o.menu1 = o.menu2 = 0;
  o.spare30[0] = o.spare30[1] = 0;
  o.macroRec = o.maskNameRec = o.loanRec = 0;
  o.printSetting2 = 0;
  o.spare48[0] = o.spare48[1] = 0;
  o.maskDisplay = 0;
  o.dateSetting = o.forcedMacro = 0;
  std::fill(std::begin(o.spare54), std::end(o.spare54), 0);
  std::fill(std::begin(o.loanPassword), std::end(o.loanPassword), 0);
  o.dupRec = 0;
  std::fill(std::begin(o.maskRec), std::end(o.maskRec), 0);
}

// Opens the target named in the name buffer into slot 1: the description
// to read (the open database itself is refused here, before anything is
// opened for writing), the documents to write.  0 ready, -1 not.
int openTarget() {
  if (OTWbaz0(1, 'c', 0, 0) != 0 || WYKON2s(1) != 0) return -1;
  if (OTWbaz0(1, 0, 'w', 0) != 0) return -1;
  if (wskop3 & 0x20) {
    int32_t documents = 0, indexes = 0;
    DAJinf(1, &documents, &indexes);
    if (documents > 0) return BLAN(191);
  }
  if (WEWYmas(1) != 0) return -1;
  if (wsklitB[1] != wsklitM) return BLAN(395);
  return 0;
}

// The final line end of a text output, and the file closed; a failure is
// said and stops the export (after a failed document nothing more is
// written or said).
void closeTextOutput() {
  if (WYPzam("\n", 1, g_stop) != 0) g_stop = true;
}

}  // namespace

// ------------------------------------------------------- the target database

int WYPczyOK(int exists) {
  if (wskop3 & 0x10) return exists ? BLAN(190) : 0;
  const int w = EKRpri1(1600, exists ? MZ("Taka baza istnieje, czy dopisywać (N/T, Enter = N)")
                                     : MZ("Takiej bazy nie ma, czy założyć (N/T, Enter = N)"));
  GOTOXY2((1600 + w + 2) | 0x1000);
  const int yes = CZYtak() == 0;
  CLREKRi(16);
  return yes ? 0 : -1;
}

int WYP2zal() {
  if (WYPczyOK(0) != 0) return -1;
  DLrecB = 2048;
  if (MAKbaz() != 0) return -1;
  if (OTWbaz0(1, 'b', 'r', 'w') != 0) {
    ZAMbaz(1);
    return -1;
  }
  int rc;
  {
    const DescriptionKept kept;
    rc = INDhie0(1);
    if (rc == 0) {
      reduceDescription(kept);
      rc = ZAPopiX();
    }
  }
  ZAMbaz(1);
  return rc == 0 ? 0 : -1;
}

int WYP2otw() {
  NRmin = kNoNumber;
  const int mask = nrmas;
  for (bool again = false;; again = true) {
    // A failed attempt may have left the mapping of another target.
    if (again) CZYTopi1(0, mask);
    CLREKRi(16);
    const int have = CZYTnazW(3);
    if (have < 0) return -1;
    if (have == 0) {
      if (WYP2zal() != 0) continue;
    } else if (have == 7) {
      if (WYPczyOK(1) != 0) continue;
    } else {
      BLAN(595);
      continue;
    }
    if (openTarget() == 0) return 0;
    ZAMbaz(1);
  }
}

int WYP2wpr(int32_t* link, int32_t subordinates) {
  const int32_t kept = nrdok;
  BUFDPR(0);
  if (OPIdok.h.count == 0) return kSkipped;
  if (!WskNrd3) USTdat(0);
  OPIdok.h.superior = *link;
  OPIdok.h.subordinates = subordinates;
  if (BUFCPR() != 0) return kSkipped;
  // The elements as the target numbers them: the mapping mask's order of
  // an element is its position among the target's mask elements.
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int order = OPInaz.el[OPIdok1.e[i].element].order;
    OPIdok1.e[i].element = order < WEWYmasN ? WEWYmasE[order] : 0;
  }
  const int rc = PISZbaz(1, 0);
  const int32_t number = nrdok;
  nrdok = kept;
  if (rc != 0) return rc;
  NRmin = std::min(NRmin, number);
  *link = number;
  return 0;
}

int WYP2zam() {
  ZAMbaz(1);
  if (NRmin == kNoNumber) return 0;
  EKRpri1a(2100, MZ("Minimalny numer dok. wprowadzonego do bazy: $$$$$$"), NRmin);
  BLAN(545);
  CLREKRi(21);
  return 0;
}

// ------------------------------------------------------------- selections

int WEWYzbk0() {
  KRYTileU(0);
  szulic = 10;
  wskbaz = 0;
  zilu = 0;
  if (USTkry() != 0) return -1;
  SZUkryJ0(0);
  // WEWYzbk steps past the current document first.
  --nrdok;
  return 0;
}

int WEWYzbk() {
  ++nrdok;
  return SZUkryJ() == 0 ? 0 : -1;
}

int WYPzbin() {
  if (g_stop) return -1;
  int r;
  switch (RodSzu) {
    case 0:
      // The walk's end put the interrupted choice back: nothing to write.
      if (WYPzbh() != 0) return -2;
      r = 0;
      break;
    case 1: r = WEWYzbn(); break;
    case 2: r = WEWYzbk(); break;
    case 3: r = WEWYzbm(); break;
    default: r = WEWYzbl(); break;
  }
  if (r != 0) return -1;
  const int rc = CZYTbaz(0, nrdok);
  if (rc != 0) {
    // A range ends past the file and passes over free numbers.
    if (RodSzu == 3) return rc == -1 ? -1 : -2;
    if (RodSzu == 0) WYPzbhE();
    else BLAN(25);
    return -2;
  }
  if (RodSzu == 0) return 0;
  return WYPhieZb();
}

int WYPzbou() {
  int r;
  if (RDwy != 2) {
    r = WYP1wpr();
    if (r == -2) {
      // The output is full: what was written ends with a whole document,
      // and the run does not end with 0.
      BLAwewyN(60);
      g_stop = true;
      return -2;
    }
  } else if (WskNrd1) {
    int32_t link = -nrdok;
    r = WYP2wpr(&link, 0);
  } else {
    // The superior's new number is the link; this document's new number is
    // the superior of the next level down.
    int32_t link = PozLic > 0 ? NrPoz[PozLic - 1] : 0;
    r = WYP2wpr(&link, OPIdok1.h.subordinates);
    if (r == 0) NrPoz[PozLic] = link;
  }
  if (r != 0 && r != kSkipped) BLAwewyN(60);
  return r == 0 ? 0 : -2;
}

int WYPzb2() {
  RodSzu = WEWYjakS(1);
  if (RodSzu < 0) return -1;
  if (RodSzu == 2 && WEWYzbk0() != 0) return 0;
  if (RodSzu == 3 && WEWYzbm0() != 0) return 0;
  if (RodSzu == 4) NrLis = 0;
  CLREKRj(18, 20);
  EKRpri1(1800, "Wyprowadzono dokument nr");
  EKRpri1(1900, "Wyprowadzono#J");
  int32_t count = 0;
  // A text output takes the documents of a choice a block at a time, the
  // rest at the end of the choice, before its count is said.
  const bool text = RDwy != 2;
  if (text) outputBlocksBegin();
  for (;;) {
    const int r = WYPzbin();
    if (r == -1) break;
    if (r == -2 || WYPzbou() != 0) continue;
    ++count;
    EKRpri1a(1913, "$$$$$$", count);
    EKRpri1a(1825, "$$$$$$$$", nrdok);
  }
  if (text && outputBlocksEnd() != 0 && !g_stop) {
    // The last block of the choice: said as a document's failed write.
    BLAwewyN(60);
    g_stop = true;
  }
  // After a failed write the count is what the file holds: the documents
  // of the failed block are not there.
  if (text && g_stop) count = static_cast<int32_t>(outputLanded());
  CLREKRj(18, 20);
  BLANa(755, count);
  return g_stop ? -1 : 0;
}

int WYPzb1() {
  g_stop = false;
  if ((RDwy != 2 ? WYPotw(0) : WYP2otw()) != 0) return -1;
  while (WYPzb2() == 0 && !wskmen2) {
  }
  if (RDwy != 2) closeTextOutput();
  else WYP2zam();
  return g_stop ? -1 : 0;
}

int WYJ() {
  const int mask = nrmas;
  while (WEWYstrt(1) == 0 && !wskmen2) {
  }
  CZYTopi1(0, mask);
  RodSzu = 0;
  szulic = 0;
  return 0;
}
