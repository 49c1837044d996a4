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
#include "programs/qelshell/REFS.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

namespace {

constexpr int kHeadingMost = 92;       // characters of a heading taken as a key
constexpr int kListRows = 14;          // references shown at once
constexpr int kListText = 50;          // characters of a reference shown

// The browse as it was before a look-up (restored when it is left).
IndexPosition g_before;

int listCount() { return std::clamp<int>(OPIindI.count, 0, kMaxIndexes); }

// The IndexTable entry of the index at list position p.
const IndexEntry* indexAt(int p) {
  if (p < 0 || p >= listCount() || OPIindI.index[p] >= kMaxIndexes) return nullptr;
  return &OPIind.e[OPIindI.index[p]];
}

// Codes a text of n characters into the key of IND0 for list position p.
void keyFromText(const uint8_t* text, int n, int p) {
  KLwar(KLjak(indexAt(p)), text, n, IND0.key, kIndKeyRoom, true);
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
