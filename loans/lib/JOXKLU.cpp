// The index list, key entry and key browser of a desk panel: see JOXKLU.h.
#include "loans/lib/JOXKLU.h"

#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXSZU.h"
#include "retrieval/OPRKRY.h"

namespace loans {

// Drives the index list, the key window and the key entry of the panel that has the focus; db()
// picks which half of the paired state is used. USTtabi draws the list, WYBind picks from it and
// WYPind fills the window through KLUwyp. CHOind then loops on INDdisp, which handles typing and
// browsing itself and returns a key code that CHOind turns into criteria or an exit. INDdisp must
// have run before KLUsz, since it leaves the cursor row's key and count where KLUsz reads them.
// Between steps the panel's key equals the first row of its window.
LoansIndexPosition INDpozD[2];
int nrindD[2];
int KLUli[2], KLUnrD[2];
int KLUlicRow[2] = {-1, -1};
int16_t KLUlicN[2];

namespace {

// Bounds the row arrays below; rows() cuts a taller panel to this, so row numbers taken from it
// stay inside them.
constexpr int kMaxRows = 24;

// The keys shown on the window rows of each panel, and the document count
// F7 found for a row (-1 not counted); they move with the rows.
uint8_t lines[2][kMaxRows][kKluKey];
int32_t counts[2][kMaxRows];

int db() { return EKRllpp == 1 ? 1 : 0; }
int rows() { return EKRindWY < kMaxRows ? EKRindWY : kMaxRows; }
int panelWidth() { return EKRind.right - EKRind.left + 1; }

const IndexEntry* current() { return INDopis(db(), nrindD[db()]); }
// A missing index or a length outside 1 to kKluKey gives kKluKey, so callers may index a key
// buffer up to this length without a check of their own.
int keyLength() {
  const IndexEntry* e = current();
  return e && e->keyLen > 0 && e->keyLen <= kKluKey ? e->keyLen : kKluKey;
}
// Characters of a key shown: the key length, at most the panel's width.
int shownWidth() {
  const int w = panelWidth();
  return keyLength() < w ? keyLength() : w;
}
bool rightAligned() {
  const IndexEntry* e = current();
  return e && (e->flags & kIdxRightAlign);
}

// The number of index rows the panel's list offers.
int listCount(int d) { return OPIindD[d].count < OPIindN[d] ? OPIindD[d].count : OPIindN[d]; }

// Counts belong to window rows, so they are dropped whenever the rows are about to hold other
// keys.
void clearCount() {
  KLUlicRow[db()] = -1;
  for (int32_t& c : counts[db()]) c = -1;
}

// Where the count of a row is written: the column, or -1 when it does not
// fit beside the key.
int countColumn();
// The column is used unchecked: call only after countColumn() was found not to be -1, as KLUlicz
// does.
void showCount(int row, int32_t n) {
  char t[16];
  std::snprintf(t, sizeof t, "%3d", static_cast<int>(n));
  EKRpri(EKRind.top + row, countColumn(), t, EnoriZ);
}

void help(const char* topic) { HLPszu(topic, 0); }

// Shows the key kept for window row r on its row (the panel's key stays
// the first row's) and the cursor row highlighted again.
void showRow(int r) {
  const int d = db();
  // KLUwyp1 draws only the panel's own key, so the row's key is lent to it and the first row's put
  // back afterwards.
  std::memcpy(INDpozD[d].key, lines[d][r], kKluKey);
  KLUwyp1(r);
  std::memcpy(INDpozD[d].key, lines[d][0], kKluKey);
  KLUpod(1);
}

int countColumn() {
  // With the left edge at 1 and a key length of 10 the column is 13, which is accepted only when
  // the right edge is above 18. The full key length is used, so a key wider than the panel gets no
  // count.
  const int col = EKRind.left + keyLength() + 2;
  return col < EKRind.right - 5 ? col : -1;
}

}  // namespace

int DISPkrnj(int i, int pos) {
  const int d = db();
  if (i < 0 || i >= OPIindD[d].count) return 0;
  // i is a position in the panel's list, which in turn gives the position in the common index
  // catalogue.
  const IndexEntry& e = OPIindC.e[OPIindD[d].index[i]];
  char t[13];
  for (int k = 0; k < 12; ++k) {
    const uint8_t c = k < e.nameLen ? static_cast<uint8_t>(e.name[k]) : ' ';
    t[k] = static_cast<char>(c == 0xFC || c == 0 ? ' ' : c);
  }
  t[12] = 0;
  EKRpri2(pos, t);
  return 0;
}

int DISPkry() {
  const int d = db();
  for (int i = 0; i < KRYT[d].count && i < kKryMax; ++i) {
    const KryRow& k = KRYT[d].row[i];
    const int row = 4 + i;
    CLREKRi(row);
    DISPkrnj(k.index, row * 100 + EKRpoc);
    EKRpri1(row * 100 + EKRpoc + 12, "            ");
    EKRpri1(row * 100 + 28, "= ");
    const IndexEntry* e = INDopis(d, k.index);
    int n = e && e->keyLen > 0 && e->keyLen < 40 ? e->keyLen : 40;
    if (n > kKluKey) n = kKluKey;
    char t[41];
    int used = 0;
    // The first pass finds the end of the text, the second fills in. With a key length of 6 and a
    // key decoding to A, NUL, B and then NULs, used becomes 3: the row shows A, a blank, B and
    // three fillers.
    for (int j = 0; j < n; ++j) {
      const int c = DEKODz(k.key[j]);
      t[j] = static_cast<char>(c ? c : 0);
      if (c != 0 && c != ' ') used = j + 1;
    }
    for (int j = 0; j < n; ++j)
      if (j >= used) t[j] = static_cast<char>(176);
      else if (t[j] == 0) t[j] = ' ';
    t[n] = 0;
    EKRpri1(row * 100 + 31, t);
  }
  return 0;
}

int USTalt(int mode) {
  const int d = db();
  wsklub[d] = mode;
  const int from = EKRind.left + panelWidth() - 17;
  EKRpri(23, from, "Alt+F7:  I   LUB ", EnoriZ);
  if (mode == 0) DISPon(23, from + 7, from + 12);
  else DISPon(23, from + 12, from + 17);
  return 0;
}

int USTtabi() {
  const int d = db();
  const int last = EKRind.top + rows() - 1;
  CLREKR1O(EKRind.left, EKRind.left + panelWidth(), EKRind.top - 2, last + 3);
  DisKtoCo(15);
  EKRpri(EKRind.top - 1, EKRind.left, MZ("Wybierz indeks i naciśnij \"Enter\""), EnoriZ);
  const int n = listCount(d);
  int shown = 0;
  for (int i = 0; i < n; ++i) {
    const int row = EKRind.top + 1 + i;
    if (row > last - 2) break;
    DISPkrnj(i, row * 100 + EKRind.left + 1);
    ++shown;
  }
  // The list is shortened to the names that fitted, so that WYBind cannot move the cursor to a row
  // that was not drawn. With the top at 5 and 10 rows, names go on rows 6 to 12: of 9 names 7
  // stay.
  if (shown < n) OPIindN[d] = shown;
  if (nrindD[d] >= listCount(d)) nrindD[d] = 0;
  return 0;
}

int WYBind() {
  const int d = db();
  // The old key belongs to the index chosen before, so the position is reset before the pick, and
  // stays reset even when the pick is left with Esc.
  std::memset(INDpozD[d].key, 0, kKluKey);
  INDpozD[d].reference = 0;
  KLUnrD[d] = 0;
  clearCount();
  const int n = listCount(d);
  if (n <= 0) return 27;
  if (nrindD[d] < 0 || nrindD[d] >= n) nrindD[d] = 0;
  for (;;) {
    const int row = EKRind.top + 1 + nrindD[d];
    StrzL(row, EKRind.left + 15, 16);
    const int k = getzn("*", "*", 0);
    Strz0(row, EKRind.left + 15, 16);
    switch (k) {
      case kKeyEnter: return -1;
      case kKeyTab: return 9;
      case kKeyEsc: return 27;
      case kKeyF10: return 68;
      case kKeyUp: case kKeyF4: if (nrindD[d] > 0) --nrindD[d]; break;
      case kKeyDown: case kKeyF5: if (nrindD[d] + 1 < n) ++nrindD[d]; break;
      case kKeyHome: nrindD[d] = 0; break;
      case kKeyEnd: nrindD[d] = n - 1; break;
      case kKeyF1: help("in1"); break;
      case kKeyShiftF1: HLPszu("in1", 1); break;
      default:
        if (k > 0) {
          const int c = TOUP(k);
          // The search starts after the current name and wraps, so repeating a letter walks
          // through the names beginning with it. With 5 names and the cursor on 3 the order is 4,
          // 0, 1, 2, 3.
          for (int s = 1; s <= n; ++s) {
            const int i = (nrindD[d] + s) % n;
            const IndexEntry& e = OPIindC.e[OPIindD[d].index[i]];
            if (e.nameLen > 0 && TOUP(static_cast<uint8_t>(e.name[0])) == c) {
              nrindD[d] = i;
              break;
            }
          }
        }
        break;
    }
  }
}

int WYPind() {
  const int d = db();
  INDpozD[d].reference = 0;
  CLREKR1O(EKRind.left, EKRind.left + panelWidth(), EKRind.top - 2, EKRind.top);
  EKRpri(EKRind.top - 2, EKRind.left, " Indeks: ", EnoriZ);
  DISPkrnj(nrindD[d], (EKRind.top - 2) * 100 + EKRind.left + 11);
  clearCount();
  // The window is first filled from the key the panel already has, which brings it back to its
  // former place. When nothing lies at or after that key, the lookup below tells an index without
  // keys (68) from a position past its end, which is refilled from the start.
  if (KLUwyp() == 0) return 0;
  std::memset(INDpozD[d].key, 0, kKluKey);
  INDpozD[d].reference = 0;
  uint8_t key[kKluKey] = {};
  int32_t ref = 0;
  if (INDszu(d, nrindD[d], key, &ref, 'A') != 0) return 68;
  return KLUwyp() == 0 ? 0 : 68;
}

// This replaces the panel's key and reference themselves; the window steps below look up on local
// copies instead, so that a failed lookup leaves the position alone.
int KLUdaj(char mode) {
  const int d = db();
  return INDszu(d, nrindD[d], INDpozD[d].key, &INDpozD[d].reference, mode) == 0 ? 0 : -1;
}

int KLUwyp1(int row) {
  const int d = db();
  const int len = keyLength();
  const int w = shownWidth();
  const uint8_t* key = INDpozD[d].key;
  int from = 0;
  // Right-aligned keys are padded in front with zero bytes; skipping them makes the text start at
  // the panel's left edge.
  if (rightAligned())
    while (from < len && key[from] == 0) ++from;
  char t[kKluKey + 1];
  int n = 0;
  for (int i = from; i < len && n < w; ++i) {
    const int c = DEKODz(key[i]);
    t[n++] = static_cast<char>(c ? c : ' ');
  }
  while (n > 0 && t[n - 1] == ' ') --n;
  t[n] = 0;
  std::memcpy(INDpozD[d].text, t, static_cast<size_t>(n + 1));
  EKRpri(EKRind.top + row, EKRind.left, t, EnoriZ);
  return 0;
}

// The row comes from KLUnrD, so the highlight has to be switched off before the cursor moves or
// the rows scroll, and on again afterwards.
int KLUpod(int on) {
  const int d = db();
  if (KLUli[d] <= 0) return 0;
  const int row = EKRind.top + KLUnrD[d];
  if (on) DISPon(row, EKRind.left, EKRind.left + shownWidth());
  else DISPoff(row, EKRind.left, EKRind.left + shownWidth());
  return 0;
}

int KLUwyp() {
  const int d = db();
  CLREKR1O(EKRind.left, EKRind.left + panelWidth(), EKRind.top, EKRind.top + rows());
  clearCount();
  // The walk uses its own copy because the panel's key is overwritten for each row drawn.
  uint8_t key[kKluKey];
  std::memcpy(key, INDpozD[d].key, kKluKey);
  int32_t ref = INDpozD[d].reference;
  int shown = 0;
  for (int r = 0; r < rows(); ++r) {
    if (INDszu(d, nrindD[d], key, &ref, 'F') != 0) {
      if (r == 0) {
        KLUli[d] = 0;
        BLAN(220);
        return -1;
      }
      break;
    }
    std::memcpy(lines[d][r], key, kKluKey);
    std::memcpy(INDpozD[d].key, key, kKluKey);
    KLUwyp1(r);
    ++shown;
    // Past every entry of this key: the next lookup yields the next key.
    ref = INT32_MAX;
  }
  KLUli[d] = shown;
  std::memcpy(INDpozD[d].key, lines[d][0], kKluKey);
  INDpozD[d].reference = 0;
  // A refill may show fewer keys than before: a cursor on row 9 with 4 keys shown goes to row 3.
  if (KLUnrD[d] >= shown) KLUnrD[d] = shown - 1;
  if (KLUnrD[d] < 0) KLUnrD[d] = 0;
  KLUpod(1);
  return 0;
}

int KLUdopp() {
  const int d = db();
  if (KLUli[d] <= 0) return 0;
  uint8_t key[kKluKey];
  std::memcpy(key, lines[d][0], kKluKey);
  // Reference 0 places the step back ahead of the key's own documents, so an earlier key is found.
  int32_t ref = 0;
  if (INDszu(d, nrindD[d], key, &ref, 'P') != 0) return 0;
  KLUpod(0);
  // n is the new number of rows. With room for 10, a window of 4 becomes 5 and moves 4 rows down;
  // a full one stays 10, moves 9 and loses its last key.
  const int n = KLUli[d] < rows() ? KLUli[d] + 1 : rows();
  std::memmove(lines[d][1], lines[d][0], static_cast<size_t>(n - 1) * kKluKey);
  std::memmove(&counts[d][1], &counts[d][0], static_cast<size_t>(n - 1) * sizeof(int32_t));
  std::memcpy(lines[d][0], key, kKluKey);
  counts[d][0] = -1;
  KLUli[d] = n;
  // The window moves down a row on the screen (its counts and the marks of
  // keys taken with it) and the new key comes onto the first row.
  EKRmov1(-1);
  showRow(0);
  return 0;
}

int KLUdopk() {
  const int d = db();
  if (KLUli[d] <= 1) return 0;
  uint8_t key[kKluKey];
  std::memcpy(key, lines[d][KLUli[d] - 1], kKluKey);
  // Keys wider than the panel: every key with the same visible beginning
  // is passed over.
  const int w = panelWidth();
  if (keyLength() > w)
    for (int i = w; i < keyLength(); ++i) key[i] = 100;
  int32_t ref = 0;
  if (INDszu(d, nrindD[d], key, &ref, '>') != 0) return 0;
  KLUpod(0);
  const int n = KLUli[d];
  // A window with room gets the key appended; a full one scrolls up and loses its first key, and
  // showRow then makes the new first row the panel's key. KLUnrD is unchanged in both cases.
  if (n < rows()) {
    std::memcpy(lines[d][n], key, kKluKey);
    counts[d][n] = -1;
    KLUli[d] = n + 1;
    showRow(n);
  } else {
    std::memmove(lines[d][0], lines[d][1], static_cast<size_t>(n - 1) * kKluKey);
    std::memmove(&counts[d][0], &counts[d][1], static_cast<size_t>(n - 1) * sizeof(int32_t));
    std::memcpy(lines[d][n - 1], key, kKluKey);
    counts[d][n - 1] = -1;
    EKRmov1(1);
    showRow(n - 1);
  }
  return 0;
}

int KLUlicz() {
  const int d = db();
  const int col = countColumn();
  if (col < 0 || KLUli[d] <= 0) return 0;
  const int r = KLUnrD[d];
  EKRpriM((EKRind.top + r) * 100 + col, "...");
  KONusu();
  uint8_t key[kKluKey];
  std::memcpy(key, lines[d][r], kKluKey);
  int32_t ref = 0;
  int32_t n = 0;
  char mode = 'G';
  // Each successful lookup is one document; the first uses 'G', the following ones 'M'. Every 64
  // documents the keyboard is polled, and a stop returns -1 without storing a count.
  while (INDszu(d, nrindD[d], key, &ref, mode) == 0) {
    ++n;
    mode = 'M';
    if ((n & 63) == 0 && KONczy() == -1) {
      KONusu();
      return -1;
    }
  }
  // The count is kept in 16 bits, so 40000 documents are shown and stored as 32767.
  if (n > 32767) n = 32767;
  showCount(r, n);
  counts[d][r] = n;
  KLUlicRow[d] = r;
  KLUlicN[d] = static_cast<int16_t>(n);
  return static_cast<int>(n);
}

int KLUwpi1(int row) {
  const int d = db();
  if (row < 0 || row >= KLUli[d]) return -1;
  std::memcpy(INDpozD[d].key, lines[d][row], kKluKey);
  INDpozD[d].reference = 0;
  return 0;
}

int KLUust(int code, int i) {
  const int d = db();
  if (i < 0 || i >= kKluKey) return 0;
  INDpozD[d].key[i] = static_cast<uint8_t>(code);
  // Clearing the tail keeps bytes of the former key from taking part in the next lookup. For i =
  // 2, bytes 0 and 1 stay, byte 2 is set and 3 to 71 become zero.
  std::memset(INDpozD[d].key + i + 1, 0, static_cast<size_t>(kKluKey - i - 1));
  return 0;
}

namespace {

// The function and cursor keys of the key entry: true when handled.
bool ESCind(int k) {
  const int d = db();
  switch (k) {
    case kKeyF1: help("in2"); return true;
    case kKeyShiftF1: HLPszu("in2", 1); return true;
    case kKeyCtrlF1: help("kry"); return true;
    case kKeyF7: KLUlicz(); return true;
    case kKeyHome: case kKeyCtrlHome:
      KLUpod(0);
      std::memset(INDpozD[d].key, 0, kKluKey);
      INDpozD[d].reference = 0;
      KLUnrD[d] = 0;
      KLUwyp();
      return true;
    case kKeyEnd: case kKeyCtrlEnd: {
      uint8_t key[kKluKey] = {};
      int32_t ref = 0;
      // The last key is looked up before anything is changed, so a failed lookup leaves the window
      // as it was. Otherwise the window starts at that key.
      if (INDszu(d, nrindD[d], key, &ref, 'Z') != 0) return true;
      KLUpod(0);
      std::memcpy(INDpozD[d].key, key, kKluKey);
      INDpozD[d].reference = 0;
      KLUnrD[d] = 0;
      KLUwyp();
      return true;
    }
    case kKeyUp:
      if (KLUnrD[d] > 0) {
        KLUpod(0);
        --KLUnrD[d];
        KLUpod(1);
      } else {
        KLUdopp();
      }
      return true;
    case kKeyPgUp:
      // One step fewer than the rows keeps an overlap: in a full window of 10 the former first key
      // ends on the last row. At the start of the index the remaining steps do nothing.
      for (int i = 0; i < rows() - 1; ++i) KLUdopp();
      return true;
    case kKeyLeft: KLUdopp(); return true;
    case kKeyDown:
      if (KLUnrD[d] + 1 < KLUli[d]) {
        KLUpod(0);
        ++KLUnrD[d];
        KLUpod(1);
      } else {
        KLUdopk();
      }
      return true;
    case kKeyRight: KLUdopk(); return true;
    case kKeyPgDn:
      if (KLUli[d] > 0) {
        KLUpod(0);
        // The last key shown becomes the first of the next page, so one key stays in view.
        std::memcpy(INDpozD[d].key, lines[d][KLUli[d] - 1], kKluKey);
        INDpozD[d].reference = 0;
        KLUwyp();
      }
      return true;
    default: return false;
  }
}

}  // namespace

int INDdisp() {
  const int d = db();
  const IndexEntry* e = current();
  const int punct = e && (e->flags & kIdxPunct) ? 1 : 0;
  char typed[kKluKey + 1];
  int n = 0;
  int end = 0;
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyTab || k == kKeyEsc) {
      end = k;
      break;
    }
    if (k == kKeyBackspace) {
      if (n > 0) {
        --n;
        pricc(24 * 100 + n, ' ');
        GOTOXY2(24 * 100 + n);
      }
      continue;
    }
    if (k == kKeyEnter) {
      // Enter with nothing typed returns the same code as F6, so CHOind starts the search.
      if (n == 0) {
        end = 64;
        break;
      }
      KLUpod(0);
      KLUnrD[d] = 0;
      INDkod(d, nrindD[d], reinterpret_cast<const uint8_t*>(typed), n, INDpozD[d].key, kKluKey);
      INDpozD[d].reference = 0;
      // When nothing lies at or after the typed key, KLUwyp has shown its message and emptied the
      // window; it is filled again from the start of the index.
      if (KLUwyp() != 0) {
        std::memset(INDpozD[d].key, 0, kKluKey);
        KLUwyp();
      }
      CLREKRi(24);
      n = 0;
      continue;
    }
    if (k > 0) {
      // The key length bounds the entry as well as the row's 79 columns; it is at most kKluKey, so
      // typed cannot overflow.
      if ((k == ' ' || ::KODz(k, punct) != 0) && n < keyLength() && n < 79) {
        typed[n] = static_cast<char>(k);
        pricc(24 * 100 + n, k);
        ++n;
        GOTOXY2(24 * 100 + n);
      }
      continue;
    }
    if (ESCind(k)) continue;
    end = scanOf(k);
    break;
  }
  // The cursor row's key becomes the candidate criterion, with its count
  // when it was counted on that row; the window's first key the panel's.
  LoansIndexPosition& p = INDpozD[d];
  // With an empty window the saved key of an earlier visit is left as it is.
  if (KLUli[d] > 0) {
    std::memcpy(p.saved, lines[d][KLUnrD[d]], kKluKey);
    std::memcpy(p.key, lines[d][0], kKluKey);
  }
  p.count = KLUli[d] > 0 && counts[d][KLUnrD[d]] > 0 ? static_cast<int16_t>(counts[d][KLUnrD[d]]) : 0;
  p.reference = 0;
  return end;
}

int KLUsz1() {
  const int d = db();
  KryTable& t = KRYT[d];
  std::memset(&t.row[0], 0, sizeof t.row[0]);
  t.row[0].index = static_cast<int16_t>(nrindD[d]);
  t.row[0].op[0] = '>';
  t.row[0].op[1] = '=';
  std::memcpy(t.row[0].key, INDpozD[d].saved, kKluKey);
  t.row[1] = t.row[0];
  t.count = 1;
  // The known count is for one exact key, while this criterion covers a range, so none is handed
  // over.
  ziluD[d] = 0;
  SZUstart(d);
  return 0;
}

int KLUsz(int flag) {
  const int d = db();
  KryTable& t = KRYT[d];
  if (t.count <= 0) {
    t.count = 0;
    wsklub[d] = 0;
  }
  const LoansIndexPosition& p = INDpozD[d];
  const int w = panelWidth();
  bool taken;
  // The wide-key search is chosen only when the saved key reaches the panel's last two columns:
  // for a width of 30, byte 28 or 29 must be non-zero. A key ending earlier is fully visible and
  // becomes a plain "=" criterion.
  if (flag && t.count == 0 && keyLength() > w && (p.saved[w - 1] != 0 || p.saved[w - 2] != 0)) {
    KLUsz1();
    taken = true;
  } else if (t.count >= kKryMax) {
    BUCZ();
    return -1;
  } else {
    // Adding the second criterion sets the combination back to 0 (all), so a choice made with
    // Alt+F7 before it does not last.
    if (t.count == 1) USTalt(0);
    KryRow& r = t.row[t.count];
    std::memset(&r, 0, sizeof r);
    r.index = static_cast<int16_t>(nrindD[d]);
    r.op[0] = '=';
    r.op[1] = ' ';
    std::memcpy(r.key, p.saved, kKluKey);
    r.position = 0;
    // The F7 count holds for a single criterion only; once keys are combined it says nothing about
    // the result, so 0 is passed.
    ziluD[d] = t.count == 0 ? p.count : 0;
    ++t.count;
    SZUstart(d);
    taken = true;
  }
  // The key taken is marked on screen.
  if (taken && KLUli[d] > 0) DISPrev(1, EKRind.top + KLUnrD[d], EKRind.left, EKRind.left + shownWidth());
  return 0;
}

int CHOind() {
  const int d = db();
  for (;;) {
    // The criteria's count and their AND/OR toggle both live on row 23;
    // the key bar on rows 21 and 22 stays as its menu drew it.
    CLREKR1O(EKRind.left, EKRind.left + 12, 23, 24);
    CLREKR1O(EKRind.right - 18, EKRind.right + 1, 23, 24);
    const int n = KRYT[d].count;
    if (n > 0) {
      EKRpri(23, EKRind.left, MZ("warunków:   "), EnoriZ);
      char t[16];
      std::snprintf(t, sizeof t, "%2d", n);
      EKRpri(23, EKRind.left + 10, t, EnoriZ);
      if (n > 1) USTalt(wsklub[d]);
    }
    const int k = INDdisp();
    switch (k) {
      case 9: case 27: return k;
      case 62:  // F4
        if (KRYT[d].count > 0) --KRYT[d].count;
        break;
      case 63: KLUsz(0); break;  // F5
      case 64:                   // F6
        // With no criteria yet, the cursor row's key is taken as the only one; otherwise the
        // search runs on those already chosen and the cursor row is ignored.
        if (KRYT[d].count == 0) KLUsz(1);
        return 64;
      case 67: KRYT[d].count = 0; break;  // F9
      case 68: return 68;
      case 110: USTalt(wsklub[d] == 0 ? 1 : 0); break;  // Alt+F7
      default: break;
    }
  }
}

}  // namespace loans
