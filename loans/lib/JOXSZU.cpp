// The search of a desk panel: see JOXSZU.h.
#include "loans/lib/JOXSZU.h"

#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXPRI.h"
#include "loans/lib/JOXROZ.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"

namespace loans {

KryTable KRYT[2];
// Each panel's desk state (the desk's state machine runs on it).
int32_t NRop[2] = {0, 0};
int wsklub[2];

namespace {

int db() { return EKRllpp == 1 ? 1 : 0; }

// The direction the any-criterion rows were last stepped in (per panel);
// a change of direction seats them again on the current document.
int lastDir[2] = {1, 1};

int width() { return EKRindSZ > 0 ? EKRindSZ : kPanelWidth; }

// The rows with the smallest and the largest position (the first of equal
// ones).
void minMax(int* lo, int* hi) {
  const KryTable& t = KRYT[db()];
  *lo = *hi = 0;
  for (int r = 1; r < t.count; ++r) {
    if (t.row[r].position < t.row[*lo].position) *lo = r;
    if (t.row[r].position > t.row[*hi].position) *hi = r;
  }
}


}  // namespace

const IndexEntry* INDopis(int d, int pos) {
  if (d < 0 || d > 1 || pos < 0 || pos >= OPIindD[d].count) return nullptr;
  const int k = OPIindD[d].index[pos];
  if (k < 0 || k >= OPIindC.count || k >= kMaxIndexes) return nullptr;
  return &OPIindC.e[k];
}

int INDszu(int d, int pos, uint8_t* key, int32_t* ref, char mode) {
  const IndexEntry* e = INDopis(d, pos);
  if (!e || id[d][1] == 0) return -1;
  const char symbol[3] = {e->symbol[0], e->symbol[1], 0};
  uint8_t k[kMaxKey + 8] = {};
  std::memcpy(k, key, 72);
  int32_t r = *ref;
  const int rc = GETKEY(id[d][1], symbol, k, &r, mode, nullptr, 0, nullptr);
  if (rc == ST_NOKEY || rc == ST_EMPTYINDEX || rc == ST_GETEMPTY) return -1;
  if (rc != ST_OK) return rc;
  if (mode != 'E') {
    const int n = e->keyLen > 0 && e->keyLen <= 72 ? e->keyLen : 72;
    std::memcpy(key, k, static_cast<size_t>(n));
    if (n < 72) std::memset(key + n, 0, static_cast<size_t>(72 - n));
  }
  *ref = r;
  return 0;
}

int INDkod(int d, int pos, const uint8_t* text, int n, uint8_t* key, int room) {
  std::memset(key, 0, static_cast<size_t>(room));
  const IndexEntry* e = INDopis(d, pos);
  if (!e || n <= 0) return 0;
  // At most the index's key length, as the index keeps its keys.
  const int len = e->keyLen > 0 && e->keyLen < room ? e->keyLen : room;
  return KLwar(KLjak(e), text, n, key, len, true);
}

void SZUadj1(int r) {
  const int d = db();
  KryRow& row = KRYT[d].row[r];
  const IndexEntry* e = INDopis(d, row.index);
  if (!e || !(e->flags & kIdxRightAlign)) return;
  const int len = e->keyLen > 0 && e->keyLen <= 72 ? e->keyLen : 72;
  KODadjL(row.key, len, len);
}

int SZUdajo(int r, char mode) {
  const int d = db();
  SZUadj1(r);
  KryRow& row = KRYT[d].row[r];
  uint8_t key[72];
  std::memcpy(key, row.key, sizeof key);
  int32_t ref = row.position;
  if (INDszu(d, row.index, key, &ref, mode) != 0) return -1;
  std::memcpy(row.key, key, sizeof key);
  row.position = ref;
  return 0;
}

// All criteria: the rows are stepped to the first document at or after
// (forward) or at or before (backward, and the current one again) the
// panel's document; the row lagging behind jumps to the one ahead until
// all stand on the same document.
int SZUkry1() {
  const int d = db();
  KryTable& t = KRYT[d];
  const int dir = KIERsz;
  // The first row starts from the document, the others just short of it
  // on the side the step comes from, so that none counts as standing on a
  // document before it was stepped.
  t.row[0].position = nrdok[d];
  for (int r = 1; r < t.count; ++r) t.row[r].position = dir > 0 ? nrdok[d] - 1 : nrdok[d] + 1;
  int cur = 0;
  for (;;) {
    if (SZUdajo(cur, dir > 0 ? 'G' : 'C') != 0) return -1;
    int lo, hi;
    minMax(&lo, &hi);
    if (t.row[lo].position == t.row[hi].position) {
      nrdok[d] = t.row[lo].position;
      return 0;
    }
    if (dir > 0) {
      t.row[lo].position = t.row[hi].position;
      cur = lo;
    } else {
      t.row[hi].position = t.row[lo].position;
      cur = hi;
    }
  }
}

int SZUkry2m() {
  const int d = db();
  KryTable& t = KRYT[d];
  int lo, hi;
  minMax(&lo, &hi);
  const int32_t previous = t.row[lo].position;
  if (previous == kSzuKoniec) return -1;
  for (;;) {
    if (SZUdajo(lo, 'M') != 0) t.row[lo].position = kSzuKoniec;
    minMax(&lo, &hi);
    if (t.row[lo].position == kSzuKoniec) return -1;
    if (t.row[lo].position != previous) break;
  }
  nrdok[d] = t.row[lo].position;
  return 0;
}

int SZUkry2r() {
  const int d = db();
  KryTable& t = KRYT[d];
  int lo, hi;
  minMax(&lo, &hi);
  const int32_t previous = t.row[hi].position;
  if (previous == 0) return -1;
  for (;;) {
    if (SZUdajo(hi, 'R') != 0) t.row[hi].position = 0;
    minMax(&lo, &hi);
    if (t.row[hi].position == 0) return -1;
    if (t.row[hi].position != previous) break;
  }
  nrdok[d] = t.row[hi].position;
  return 0;
}

// Any criterion.  The rows keep their walk from step to step; when the
// direction turns, they are first seated just beyond the panel's document
// (already moved one step by the caller), so that the next hit in the new
// direction is the one next to the document shown, not one beyond the
// rows' old positions.
int SZUkry2() {
  const int d = db();
  KryTable& t = KRYT[d];
  if (KIERsz == 0) return 0;
  bool fresh = true;
  for (int r = 0; r < t.count; ++r) fresh = fresh && t.row[r].position == 0;
  const int was = fresh ? 1 : lastDir[d];
  if (was != KIERsz) {
    const int32_t seat = KIERsz > 0 ? nrdok[d] - 1 : (nrdok[d] < kSzuKoniec ? nrdok[d] + 1 : kSzuKoniec);
    for (int r = 0; r < t.count; ++r) t.row[r].position = seat < 0 ? 0 : seat;
  }
  lastDir[d] = KIERsz;
  return KIERsz > 0 ? SZUkry2m() : SZUkry2r();
}

// The keys beginning like the first row's key, as far as the panel shows
// it: the first row steps through the index, the second keeps the row as
// it stood.
int SZUkry3() {
  const int d = db();
  KryTable& t = KRYT[d];
  t.row[1] = t.row[0];
  const char mode = KIERsz == 0 ? 'F' : KIERsz > 0 ? 'N' : 'P';
  if (SZUdajo(0, mode) != 0) {
    t.row[0] = t.row[1];
    return -1;
  }
  if (KIERsz != 0) {
    SZUadj1(0);
    const IndexEntry* e = INDopis(d, t.row[0].index);
    int w = width();
    if (e && e->keyLen < w) w = e->keyLen;
    if (w > 72) w = 72;
    if (std::memcmp(t.row[0].key, t.row[1].key, static_cast<size_t>(w)) != 0) {
      t.row[0] = t.row[1];
      return -1;
    }
  }
  nrdok[d] = t.row[0].position;
  return 0;
}

int SZUkry() {
  const int d = db();
  KryTable& t = KRYT[d];
  if (t.count <= 0) return -1;
  int rc;
  if (t.row[0].op[0] == '>') rc = SZUkry3();
  else if (wsklub[d] == 1) rc = SZUkry2();
  else rc = SZUkry1();
  if (rc == 0) ktoryD[d] += KIERsz;
  return rc;
}

// Search positions back to the start (criteria made, a count run).
void SZUstart(int d) {
  for (int r = 0; r < kKryRows; ++r) KRYT[d].row[r].position = 0;
  lastDir[d] = 1;
}

int SZUlic() {
  const int d = db();
  CLREKRi(24);
  KONusu();
  EKRpri(24, 0, MZ("Dotychczas znaleziono      0 dokumentów"), EnoriZ);
  const int32_t keepDoc = nrdok[d];
  const int32_t keepKtory = ktoryD[d];
  const int keepDir = KIERsz;
  SZUstart(d);
  nrdok[d] = 0;
  KIERsz = 1;
  int n = 0;
  bool stopped = false;
  for (;;) {
    ++nrdok[d];
    if (SZUkry() != 0) break;
    ++n;
    char t[16];
    std::snprintf(t, sizeof t, "%6d", n);
    EKRpri(24, 22, t, EnoriZ);
    if (KONczy() == -1) {
      KONusu();
      stopped = true;
      break;
    }
  }
  CLREKRi(24);
  SZUstart(d);
  nrdok[d] = keepDoc;
  ktoryD[d] = keepKtory;
  KIERsz = keepDir;
  return stopped ? -n : n;
}

namespace {

// The last identifier found through each database's identifier index:
// the identifier, its document and the index's root page and key count in
// the state it was found in.
struct Znaleziony {
  bool valid = false;
  uint8_t ident[kIdLen] = {};
  int32_t ref = 0;
  int32_t root = 0;
  int32_t keys = 0;
};

// The root and key count of database d's identifier index as the desk's
// descriptors hold them (those of the state its last look-up read).
bool identifierTree(int d, int32_t* root, int32_t* keys) {
  const IndexEntry* e = INDopis(d, nrjox[d ? 4 : 3]);
  int32_t counter = 0;
  if (!e || !btReaderCounter(id[d][1], &counter)) return false;
  const char symbol[3] = {e->symbol[0], e->symbol[1], 0};
  const int k = SZUFI(id[d][1], symbol);
  if (k < 0) return false;
  *root = metbpo[k].root;
  *keys = metbpo[k].keys;
  return true;
}
Znaleziony g_znaleziony[2];

}  // namespace

int SZUnr(int d, const uint8_t* id32, int32_t* ref) {
  uint8_t k[72] = {};
  std::memcpy(k, id32, kIdLen);
  *ref = 0;
  const int rc = INDszu(d, nrjox[d ? 4 : 3], k, ref, 'E');
  if (d == 0 || d == 1) {
    // A look-up that could not read the index (another program writes it)
    // leaves what was found before.
    Znaleziony& z = g_znaleziony[d];
    if (rc == 0) {
      z.valid = identifierTree(d, &z.root, &z.keys);
      std::memcpy(z.ident, id32, kIdLen);
      z.ref = *ref;
    } else if (rc == -1) {
      z.valid = false;
    }
  }
  return rc;
}

bool SZUnrZnaleziony(int d, const uint8_t* id32, int32_t ref, int32_t* root, int32_t* keys) {
  if (d != 0 && d != 1) return false;
  const Znaleziony& z = g_znaleziony[d];
  if (!z.valid || z.ref != ref || std::memcmp(z.ident, id32, kIdLen) != 0) return false;
  *root = z.root;
  *keys = z.keys;
  return true;
}

int SZUide1(const uint8_t* key) {
  const int d = db();
  int32_t ref = 0;
  const int rc = SZUnr(d, key, &ref);
  if (rc != 0) return rc;
  nrdok[d] = ref;
  return 0;
}

int SZUide(int report) {
  const int d = db();
  const int rc = SZUide1(KRYT[d].row[0].key);
  if (rc != 0 && report) BLAN(125);
  return rc;
}

// ---- the action keys

namespace {

// Scrolls the document window so that the selected item is visible and
// keeps its top line between 0 and the last full window.
void itemIntoView(int d) {
  const PanelItems& it = OPIsygD[d];
  if (it.selected >= 0 && it.selected < it.count) {
    const int32_t row = it.item[it.selected].row;
    if (row < BUFpeD[d]) BUFpeD[d] = row;
    else if (row >= BUFpeD[d] + EKRindWY) BUFpeD[d] = row - EKRindWY + 1;
  }
}

int32_t lastWindow(int d) {
  const int32_t lines = EKRindSZ > 0 ? BUFmyD[d] / EKRindSZ : 0;
  return lines > EKRindWY ? lines - EKRindWY : 0;
}

// A cursor key: scroll the window or move the selected item.  true when
// the key was one of them.
bool cursorKey(int k) {
  const int d = db();
  PanelItems& it = OPIsygD[d];
  const int32_t top = BUFpeD[d];
  const int16_t sel = it.selected;
  int step = 0;
  switch (k) {
    case kKeyHome: case kKeyCtrlHome: BUFpeD[d] = 0; break;
    case kKeyEnd: case kKeyCtrlEnd: BUFpeD[d] = lastWindow(d); break;
    case kKeyPgUp: BUFpeD[d] -= 10; break;
    case kKeyPgDn: BUFpeD[d] += 10; break;
    case kKeyCtrlPgUp: BUFpeD[d] -= 20; break;
    case kKeyCtrlPgDn: BUFpeD[d] += 20; break;
    case kKeyIns: BUFpeD[d] -= 1; break;
    case kKeyDel: BUFpeD[d] += 1; break;
    case kKeyUp: case kKeyLeft: step = -1; break;
    case kKeyDown: case kKeyRight: step = 1; break;
    default: return false;
  }
  if (step != 0 && it.count >= 2) {
    // With no item selected a step forward selects the first item and a
    // step back the last.
    if (it.selected < 0) it.selected = static_cast<int16_t>(step > 0 ? 0 : it.count - 1);
    else it.selected = static_cast<int16_t>((it.selected + step + it.count) % it.count);
    itemIntoView(d);
  }
  if (BUFpeD[d] > lastWindow(d)) BUFpeD[d] = lastWindow(d);
  if (BUFpeD[d] < 0) BUFpeD[d] = 0;
  if (BUFpeD[d] != top || it.selected != sel) DISPBpe();
  return true;
}

// A: the next copy with a blank status letter, cyclically after the
// selected one.
void nextFree() {
  const int d = db();
  PanelItems& it = OPIsygD[d];
  if (d != 0 || it.count < 2) return;
  const int from = it.selected < 0 ? -1 : it.selected;
  for (int k = 1; k <= it.count; ++k) {
    const int i = ((from + k) % it.count + it.count) % it.count;
    if (it.item[i].status == ' ') {
      if (i == it.selected) return;
      it.selected = static_cast<int16_t>(i);
      itemIntoView(d);
      DISPBpe();
      return;
    }
  }
}

void help(const char* topic, int which) {
  HLPszu(topic, which);
}

}  // namespace

int SZUopr() {
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyTab) return 9;
    int code = 0;
    if (k > 0) {
      const int c = TOUP(k);
      switch (c) {
        case '\n': case '\r': case '+': case 'N': KIERsz = 1; code = '?'; break;
        case '-': case 'P': KIERsz = -1; code = '>'; break;
        case kKeyEsc: code = 5; break;
        case '/': case '?': case 'I': code = 1; break;
        case '*': case '8': case 'D': code = 2; break;
        case '.': case '>': case 'S': code = 3; break;
        case ',': case '<': case 'O': code = 4; break;
        case '#': case '3': code = 6; break;
        case '^': case '6': code = 7; break;
        case '!': case '1': code = 8; break;
        case '2': case '@':
          if (NRop[1 - db()] == 7) CzyBylo();
          break;
        case 'A': nextFree(); break;
        case 'C': code = 68; break;
        case 'E': code = 101; break;
        case 'J': code = 67; break;
        case 'M': code = 64; break;
        case 'Q': code = 92; break;
        case 'R': code = 111; break;
        case 'T': code = 91; break;
        case 'V': code = 102; break;
        case 'W': code = 66; break;
        case 'X': code = 103; break;
        case 'Y': code = 112; break;
        case 'Z': code = 65; break;
        case 'H': help("szu", 0); break;
        case 'U': help("szu", 1); break;
        case 'K': help("kry", 0); break;
        default: break;
      }
    } else {
      if (cursorKey(k)) continue;
      switch (k) {
        case kKeyF1: help("szu", 0); break;
        case kKeyShiftF1: help("szu", 1); break;
        case kKeyCtrlF1: help("kry", 0); break;
        case kKeyAltF1:
          // The switches changed: the document shown again as after a mask
          // change (the reader's pseudo-fields follow SygSlu) and the bar
          // with it.
          MODstd();
          KIERsz = 0;
          code = '=';
          break;
        case kKeyF2: case kKeyF3: case kKeyShiftF3: case kKeyCtrlF3:
          MAS(k);
          KIERsz = 0;
          code = '=';
          break;
        case kKeyF4: KIERsz = -1; code = '>'; break;
        case kKeyF5: KIERsz = 1; code = '?'; break;
        case kKeyF6: case kKeyF7: case kKeyF8: case kKeyF9: case kKeyF10:
        case kKeyShiftF6: case kKeyShiftF8: case kKeyShiftF9: case kKeyCtrlF8:
        case kKeyCtrlF10: case kKeyAltF8: case kKeyAltF9:
          code = scanOf(k);
          break;
        default: break;
      }
    }
    if (code == 101) {
      // Ctrl+F8 and E: the print parameter dialog for reminders or loans.
      PRIust(-1);
      continue;
    }
    if ((code == 91 && (opcje.NIEdru1 & kOpt1IgnoreShiftF8)) || (code == 92 && (opcje.NIEdru1 & kOpt1IgnoreShiftF9)) ||
        (code == 102 && (opcje.NIEdru1 & kOpt1IgnoreCodeV)))
      continue;
    if (code != 0) return code;
  }
}

// ---- was it lent before

namespace {

bool openReturn(const uint8_t* date6) {
  for (int i = 0; i < 6; ++i)
    if (date6[i] != '0' && date6[i] != 0 && date6[i] != ' ') return false;
  return true;
}

}  // namespace

int CzyByloSzu(char* loanDate, char* returnDate) {
  if (!EKRbuf[0] || !EKRbuf[1] || BUFide < 0 || BUFide >= OPIdokP[1].count) return -1;
  uint8_t reader[kIdLen];
  if (!PANide(reader)) return -1;
  // The copies of the title on the books panel: its items.
  static uint8_t books[kSygMax][kIdLen];
  int nb = 0;
  for (int i = 0; i < OPIsygD[0].count && nb < kSygMax; ++i)
    if (PANklucz(0, i, books[nb])) ++nb;
  if (nb == 0) return -1;
  // The history from its latest loan date back, in the order of the days.
  int32_t ref = 0;
  int rc = INDgetDni("st", &ref, 'Z');
  for (int32_t k = 1; rc == 0; ++k) {
    if (std::memcmp(PTRideST, reader, kIdLen) == 0)
      for (int b = 0; b < nb; ++b)
        if (std::memcmp(PTRsygST, books[b], kIdLen) == 0) {
          std::memcpy(loanDate, PTRdrwST, 6);
          std::memcpy(returnDate, PTRdrzST, 6);
          loanDate[6] = returnDate[6] = 0;
          return 0;
        }
    if (k % 256 == 0 && CZYkon() == -1) return 1;
    rc = INDgetDni("st", &ref, 'P');
  }
  return -1;
}

int CzyBylo() {
  if (!EKRbuf[0] || !EKRbuf[1] || BUFide < 0 || BUFide >= OPIdokP[1].count) return 0;
  CLREKRi(24);
  EKRpriM(24 * 100, MZ("Szukanie, proszę czekać"));
  char loan[7], back[7];
  const int rc = CzyByloSzu(loan, back);
  CLREKRi(24);
  if (rc == 1) return 0;
  if (rc != 0) {
    BLAD(MZ("Nie wypożyczano"));
    return 0;
  }
  EKRscaTi();
  CLREKR1O(0, 80, 20, 25);
  EKRpriS(19 * 100 + 22, "************************************");
  EKRpri1(20 * 100 + 25, MZ("Data wypożyczenia:"));
  WYPdat1(loan, 20 * 100 + 44);
  EKRpri1(21 * 100 + 25, MZ("Data zwrotu:"));
  if (openReturn(reinterpret_cast<const uint8_t*>(back))) EKRpri1(21 * 100 + 44, MZ("wypożyczone"));
  else WYPdat1(back, 21 * 100 + 44);
  EKRpri1(22 * 100 + 28, MZ(" Naciśnij jakiś klawisz "));
  getzn("*", "*", 0);
  EKRdisTi();
  return 0;
}

// ---- masks

namespace {

// The structure's element count a mask of database d must describe.
int elementsOf(int d) { return d == 1 ? nrjox[1] : OPIstrD[d].count; }

bool inUse(int d, int m) { return m >= 0 && m < kMasks && OPIorgD[d].maskRec[m] != 0; }

// Whether mask m reads and describes exactly the structure's elements.
bool accepted(int d, int m) {
  if (!inUse(d, m)) return false;
  static uint8_t rec[kMaskRoom + 2];
  static MaskRecord mask;
  int32_t len = kMaskRoom;
  if (GETREC(id[d][2], OPIorgD[d].maskRec[m], rec, &len) != ST_OK) return false;
  if (!unpackMask(rec, len, mask)) return false;
  return mask.count == elementsOf(d);
}

int take(int d, int m) {
  if (m == nrmasD[d]) return -1;
  if (CZYTopin(d, m) != 0) return -1;
  return 0;
}

// Shift+F3: the number asked on row 24 until an accepted mask is given.
int byNumber(int d) {
  for (;;) {
    CLREKRi(24);
    EKRpri(24, EKRind.left, MZ("Podaj numer maski"), EreviZ);
    GOTOXY2(24 * 100 + EKRind.left + 19);
    int v = 0;
    const int n = scanjwn(&v);
    if (n == 0) {
      CLREKRi(24);
      return -1;
    }
    if (v < 0 || v > 31) BLAN(320);
    else if (!inUse(d, v)) BLAN(385);
    else if (!accepted(d, v)) BLAN(285);
    else {
      CLREKRi(24);
      return take(d, v);
    }
  }
}

// Ctrl+F3: the masks in use listed in the panel, one marked.
int fromList(int d) {
  int list[kMasks];
  int n = 0;
  for (int m = 0; m < kMasks; ++m)
    if (inUse(d, m)) list[n++] = m;
  if (n == 0) return -1;
  CLREKR1O(EKRind.left, EKRind.right + 1, EKRind.top - 2, EKRind.bottom + 1);
  EKRpri(EKRind.top - 2, EKRind.left, MZ("Podaj nr maski:"), EnoriZ);
  const int first = EKRind.top + 4;
  const int shown = n < EKRind.bottom - first ? n : EKRind.bottom - first;
  for (int i = 0; i < shown; ++i) {
    char t[16];
    EKRpri(first + i, EKRind.left + 5, "maska   :  ", EnoriZ);
    std::snprintf(t, sizeof t, "%2d", list[i]);
    EKRpri(first + i, EKRind.left + 11, t, EnoriZ);
  }
  int at = 0;
  for (int i = 0; i < shown; ++i)
    if (list[i] == nrmasD[d]) at = i;
  for (;;) {
    StrzP(first + at, EKRind.left, 4);
    GOTOXY2(24 * 100 + EKRind.left);
    const int k = scanjwl2(0);
    CLREKRi(24);
    Strz0(first + at, EKRind.left, 4);
    if (k == -2 || k == -5) return -1;
    if (k == -4) at = at + 1 < shown ? at + 1 : at;
    else if (k == -3) at = at > 0 ? at - 1 : at;
    else if (k == -1) return take(d, list[at]);
    else if (k >= 0) {
      const int v = k >= 100 ? k - 100 : k;
      if (k >= 100) return -1;
      if (v > 31) BLAN(320);
      else if (!inUse(d, v)) BLAN(385);
      else if (!accepted(d, v)) BLAN(285);
      else return take(d, v);
    }
  }
}

}  // namespace

int MAS(int key) {
  const int d = db();
  if (key == kKeyF2 || key == kKeyF3) {
    const int step = key == kKeyF2 ? -1 : 1;
    for (int k = 1; k < kMasks; ++k) {
      const int m = ((nrmasD[d] + step * k) % kMasks + kMasks) % kMasks;
      if (accepted(d, m)) return take(d, m);
    }
    return -1;
  }
  if (key == kKeyShiftF3) return byNumber(d);
  if (key == kKeyCtrlF3) return fromList(d);
  return -1;
}

}  // namespace loans
