// The search engine: planning, the index walks, sequential reading,
// counting and marking.
#include "retrieval/SZU.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/COMPR2.h"
#include "document/OPISTR.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/WYPDOK.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/description.h"

int szulic = 0;
int czylicS = 0;
int czylicI = 0;
int32_t ktory = 0;
int32_t zilu = 0;
int KIERsz = 1;
int32_t ILEop = 0;
uint8_t wsksz = 0;
int32_t SzukrLic = 0;

namespace {

const char* const kChecking = "Sprawdzanie kryterium dla dokumentu         ";

int rows() { return KRYTile() > kKrytCriteria ? kKrytCriteria : (KRYTile() < 0 ? 0 : KRYTile()); }

bool driving(int r) { return KRYstate(r) == 1 || KRYstate(r) == 3; }

// An indexed subfield whose index is not a word index can drive a walk.
bool walkable(int e) {
  if (!CZYpole(e)) return false;
  const int k = OPIstr.el[e].index;
  return k > 0 && k < kMaxIndexes && !(OPIind.e[k].flags & kIdxPerWord);
}

// The documents given by the current walk of SZUkryJ.
std::unordered_set<int32_t> g_given;
bool g_useGiven = false;

// The number of the document being tested on row 24, every 100 tests.
void progress() {
  if (++SzukrLic >= 100) {
    EKRpri1a(2436, "$$$$$$$$", nrdok);
    SzukrLic = 0;
  }
}

// The current document, already in the record buffer, against the table.
int testInMemory() {
  progress();
  return CZYkry() == 0 ? 0 : -1;
}

// Row r's value compared over `len` bytes with a key: <0, 0, >0.
int compareKey(const uint8_t* key, int r, int len) { return std::memcmp(key, KRYval(r), static_cast<size_t>(len)); }

}  // namespace

// ---------------------------------------------------------------- planning

void MOVkry1() {
  KRYTmainU(kKrytNone);
  KRYTrangeU(kKrytNone);
  KRYTtestU(0);
  KRYTdbU(0);
  const int n = rows();
  for (int r = 0; r < n; ++r) {
    KRYstateU(r, 2);
    KRYdokU(r, 0);
  }
  // '=' rows drive the merges.
  for (int r = 0; r < n; ++r) {
    if (KRYop(r) != '=') continue;
    if (KRYkind(r) == 0) KRYstateU(r, 1);
    else if (KRYkind(r) == 1 && wsklub != 1 && walkable(KRYel(r))) KRYstateU(r, 3);
    if (driving(r) && KRYTmain() == kKrytNone) KRYTmainU(r);
  }
  // Without them, a range: '>' and '<' index rows, or one subfield row.
  if (KRYTmain() == kKrytNone) {
    for (int r = 0; r < n && KRYTrange() == kKrytNone; ++r)
      if (KRYkind(r) == 0 && KRYop(r) == '>') {
        KRYstateU(r, 1);
        KRYTrangeU(r);
      }
    if (KRYTrange() != kKrytNone) {
      int range = KRYTrange();
      for (int r = 0; r < n; ++r)
        if (KRYkind(r) == 0 && KRYop(r) == '<') range += 16 * (r + 1);
      KRYTrangeU(range);
    }
    for (int r = 0; r < n && KRYTrange() == kKrytNone; ++r)
      if (KRYkind(r) == 0 && KRYop(r) == '<') {
        KRYstateU(r, 1);
        KRYTrangeU(r);
      }
    for (int r = 0; r < n && KRYTrange() == kKrytNone && wsklub != 1; ++r)
      if (KRYkind(r) == 1 && (KRYop(r) == '>' || KRYop(r) == '<') && walkable(KRYel(r))) {
        KRYstateU(r, 3);
        KRYTrangeU(r);
      }
  }
  // Index rows that drive nothing are not tested either.
  int tested = 0;
  for (int r = 0; r < n; ++r) {
    if (KRYkind(r) == 0 && KRYstate(r) == 2) KRYstateU(r, 0);
    if (KRYstate(r) == 2 || KRYstate(r) == 3) ++tested;
  }
  KRYTtestU(tested);
  nrdok = 1;
  // The range walk moves its own copy of the bound row, the working row.
  if (KRYTrange() != kKrytNone && KRYTmain() == kKrytNone) {
    const int b = KRYTrange() & 15;
    uint8_t* w = KRYTrow(n);
    std::memmove(w, KRYTrow(b), kKrytRowSize);
    if (KRYop(n) != '>') std::memset(KRYval(n), 0, kKrytTyped);
    // Strictly greater starts after every reference of the bound key.
    KRYdokU(n, KRYop(n) == '>' && KRYop2(n) != '=' ? kKrytEnd : 0);
  }
}

int TSTkry() {
  int I = 0, A = 0, S = 0, O = 0;
  int ranged[2] = {-1, -1};
  const int n = rows();
  for (int r = 0; r < n; ++r) {
    if (KRYkind(r) == 0) {
      if (KRYop(r) == '=') {
        ++I;
      } else {
        if (A < 2) ranged[A] = r;
        ++A;
      }
    } else if (KRYkind(r) == 1) {
      const int e = KRYel(r);
      if (KRYop(r) == '=' && CZYpole(e) && OPIstr.el[e].index != 0) ++S;
      else ++O;
    }
  }
  // A '>' and a '<' row on one index are one range.
  if (wsklub != 1 && A == 2 && KRYel(ranged[0]) == KRYel(ranged[1]) &&
      KRYop(ranged[0]) + KRYop(ranged[1]) == '<' + '>' && KRYop(ranged[0]) != KRYop(ranged[1]))
    A = 1;
  const bool bad = wsklub == 1 ? ((I > 0 && O + S > 0) || A > 0) : ((A > 0 && I + S > 0) || A > 1);
  if (!bad) return 0;
  BLAN(445);
  return -1;
}

int USTsyn() {
  const int n = rows();
  for (int r = 0; r < n; ++r) {
    if (KRYop(r) != '=' || KRYstate(r) == 2) continue;
    const int k = KRYind(r);
    if (k < 0) continue;
    SZUadj(k, r);
    if (DAJods1(0, OPIind.e[k].symbol, KRYval(r)) != 0) {
      // Absent here: the synonym link of the index names a linked database.
      int link = -1;
      const int links = std::min(TABsynL / 3, 20);
      for (int t = 0; t < links && link < 0; ++t)
        if (TABsynN[3 * t] == k) link = t;
      if (link >= 0) {
        const int slot = TABsynN[3 * link + 1];
        const int li = TABsynN[3 * link + 2];
        if (slot < 0 || slot >= kSlots || id[slot][1] == 0 || li <= 0 || li >= OPIind.count) return -1;
        uint8_t key[kKrytValue];
        std::memcpy(key, KRYval(r), sizeof key);
        KODadj(key, kKrytValue, li);
        int32_t ref = 0;
        if (DAJods(slot, OPIind.e[li].symbol, key, &ref, 'E') != 0) return -1;
        if (CZYTbaz(slot, ref) != 0) return -1;
        // The first text of the linked document, coded as the row's index codes.
        const int limit = BUFmy1 > 0 ? BUFmy1 : 0;
        const void* end = std::memchr(BUFOR1, kTextEnd, static_cast<size_t>(limit));
        int len = end ? static_cast<int>(static_cast<const uint8_t*>(end) - BUFOR1) : limit;
        if (len > kKrytTyped) len = kKrytTyped;
        KRYkoduj(r, BUFOR1, len, KRYval(r));
      }
    }
    KRYdokU(r, 0);
  }
  return 0;
}

// -------------------------------------------------------------- index walks

void SZUadj(int index, int r) {
  if (index < 0 || index >= kMaxIndexes || !(OPIind.e[index].flags & kIdxRightAlign)) return;
  const int L = OPIind.e[index].keyLen;
  if (L <= 0 || L > kKrytValue || KRYval(r)[L - 1] != 0) return;
  KODadj(KRYval(r), L, index);
}

int SZUdajo(int db, int r, char mode) {
  const int k = KRYind(r);
  if (k < 0 || db < 0 || db >= kSlots || id[db][1] == 0) return -1;
  SZUadj(k, r);
  int32_t ref = KRYdok(r);
  if (DAJods(db, OPIind.e[k].symbol, KRYval(r), &ref, mode) != 0) return -1;
  KRYdokU(r, ref);
  return 0;
}

void MinMax(int* low, int* high) {
  *low = *high = -1;
  const int n = rows();
  for (int r = 0; r < n; ++r) {
    if (!driving(r)) continue;
    if (*low < 0 || KRYdok(r) < KRYdok(*low)) *low = r;
    if (*high < 0 || KRYdok(r) > KRYdok(*high)) *high = r;
  }
}

int SZUkry1() {
  const bool forward = KIERsz >= 0;
  int r = KRYTmain();
  KRYdokU(r, nrdok);
  for (;;) {
    if (CZYkon() != 0) return -1;
    if (SZUdajo(KRYTdb(), r, forward ? 'G' : 'C') != 0) return -1;
    int lo, hi;
    MinMax(&lo, &hi);
    if (KRYdok(lo) == KRYdok(hi)) {
      nrdok = KRYdok(lo);
      return 0;
    }
    // The lagging index jumps to the leading document.
    if (forward) {
      KRYdokU(lo, KRYdok(hi));
      r = lo;
    } else {
      KRYdokU(hi, KRYdok(lo));
      r = hi;
    }
  }
}

int SZUkry2() {
  if (KIERsz == 0) return 0;
  const bool forward = KIERsz > 0;
  const int32_t out = forward ? kKrytEnd : 0;
  auto candidate = [&]() {
    int lo, hi;
    MinMax(&lo, &hi);
    return forward ? lo : hi;
  };
  int r = candidate();
  if (r < 0) return -1;
  const int32_t c = KRYdok(r);
  if (c == out) return -1;
  for (;;) {
    if (CZYkon() != 0) return -1;
    if (SZUdajo(KRYTdb(), r, forward ? 'm' : 'r') != 0) KRYdokU(r, out);
    r = candidate();
    const int32_t next = KRYdok(r);
    if (next == out) return -1;
    if (next != c) {
      nrdok = next;
      return 0;
    }
  }
}

int SZUkry3a() {
  const int w = rows();
  const int k = KRYind(w);
  const int L = k >= 0 ? std::min<int>(OPIind.e[k].keyLen, kKrytValue) : kKrytTyped;
  const int low = KRYTrange() & 15;
  const int high = (KRYTrange() >> 4) - 1;
  const uint8_t* key = KRYval(w);
  int upper = high;
  if (KRYop(w) == '>') {
    const int c = compareKey(key, low, L);
    if (c < 0 || (c == 0 && KRYop2(low) != '=')) return -1;
  } else {
    upper = low;
  }
  if (upper >= 0) {
    const int c = compareKey(key, upper, L);
    if (c > 0 || (c == 0 && KRYop2(upper) != '=')) return -1;
  }
  return 0;
}

int SZUkry3() {
  const int w = rows();
  const char mode = KIERsz > 0 ? 'N' : (KIERsz < 0 ? 'P' : 'F');
  if (SZUdajo(KRYTdb(), w, mode) != 0) {
    KRYdokU(w, KIERsz >= 0 ? kKrytEnd : 0);
    return -1;
  }
  const int k = KRYind(w);
  SZUadj(k, KRYTrange() & 15);
  if ((KRYTrange() >> 4) > 0) SZUadj(k, (KRYTrange() >> 4) - 1);
  if (KIERsz != 0 && SZUkry3a() != 0) {
    // Left next to the key, so that a walk the other way resumes there.
    KRYdokU(w, KIERsz > 0 ? 0 : kKrytEnd);
    return -1;
  }
  nrdok = KRYdok(w);
  return 0;
}

// -------------------------------------------------------------- the search

int SZUkryK() {
  progress();
  if (CZYTbaz0() != 0) return 67;
  return CZYkry() == 0 ? 0 : -1;
}

int SZUkry(int dir, int show) {
  KIERsz = dir;
  if (show) EKRpri1(2400, kChecking);
  for (;;) {
    int rc;
    bool inMemory = false;
    if (KRYTmain() != kKrytNone) {
      rc = wsklub == 1 ? SZUkry2() : SZUkry1();
    } else if (KRYTrange() != kKrytNone) {
      rc = SZUkry3();
    } else {
      // Sequential reading leaves the candidate in the record buffer; the
      // same document again, deleted meanwhile, gives the next one.
      if (dir == 0) KIERsz = 1;
      rc = CZYTbaz1();
      KIERsz = dir;
      inMemory = true;
    }
    if (rc != 0) return rc;
    if (KRYTtest() == 0) break;
    const int t = inMemory ? testInMemory() : SZUkryK();
    if (t == 67) return 67;
    if (t == 0) break;
    // The same document again no longer holds: the search goes on forward.
    if (dir == 0) KIERsz = dir = 1;
    nrdok += dir;
    if (CZYkon() != 0) return -1;
  }
  if (show) CLREKRi(24);
  return 0;
}

// ------------------------------------------------------ walks over all hits

void SZUkryJ0(int withList) {
  g_given.clear();
  g_useGiven = withList != 0 || (KRYTmain() == kKrytNone && KRYTrange() != kKrytNone);
  if (!withList) return;
  for (int i = 0;; ++i) {
    const int32_t n = SZUlis(i);
    if (n < 0) break;
    g_given.insert(n);
  }
}

int SZUkryJ() {
  for (;;) {
    CZYeof = 0;
    const int rc = SZUkry(1, 1);
    if (rc == 67 && CZYeof != 1) {
      // Unreadable (message 25 was shown): passed over.
      ++nrdok;
      continue;
    }
    if (rc != 0) return -1;
    if (g_useGiven && !g_given.insert(nrdok).second) {
      ++nrdok;
      continue;
    }
    return 0;
  }
}

void SZUkryL() { EKRpri1(2400, kChecking); }

void SZUbar(int kind, const char* label) {
  MENU8x(kind);
  CLREKRi(16);
  KONusu();
  EKRpri1(1600, label);
}

void SZUile(int32_t n) { EKRpri1a(1622, "$$$$$$", n); }

void SZUdzw(int n, int32_t value) {
  const int bell = dzwon;
  dzwon = 0;
  BLANa(n, value);
  dzwon = bell;
}

int32_t SZUlis(int i) {
  if (i < 0) return -1;
  if (LISPOL >= 0) return LISTA != nullptr && i < LISPOL ? LISTA[i] : -1;
  if (LISPOL == -1 && static_cast<int64_t>(LISTAp) + i <= LISTAk) return LISTAp + i;
  return -1;
}

int SZUlic() {
  SZUbar(1, "Dotychczas znaleziono#J");
  int32_t count = 0;
  bool stopped = false;
  if (KRYTtest() == -1) {
    SZUkryL();
    for (int i = 0; !stopped; ++i) {
      const int32_t n = SZUlis(i);
      if (n < 0) break;
      nrdok = n;
      if (SZUkryK() == 0) ++count;
      SZUile(count);
      stopped = KONczy() != 0;
    }
  } else {
    SZUkryJ0(0);
    while (!stopped && SZUkryJ() == 0) {
      ++count;
      ++nrdok;
      SZUile(count);
      stopped = KONczy() != 0;
    }
  }
  CLREKRi(16);
  if (!stopped && (szulic == 1 || czylicI == 0 || (czylicI == 2 && count == 0))) SZUdzw(780, count);
  zilu = stopped ? -count : count;
  return 0;
}

namespace {

// List mode: the held list keeps, in their order, the entries that satisfy
// the criteria, the entries that could not be read (reported one by one)
// and, after F10, the entries not yet tested.
int32_t filterList() {
  const int n = LISPOL;
  int kept = 0;
  int32_t count = 0;
  SZUkryL();
  for (int i = 0; i < n; ++i) {
    nrdok = LISTA[i];
    const int rc = SZUkryK();
    if (rc == -1) {
      LISwsk = 1;
      continue;
    }
    LISTA[kept++] = nrdok;
    if (rc != 0) continue;
    SZUile(++count);
    if (KONczy() != 0) {
      std::memmove(LISTA + kept, LISTA + i + 1, static_cast<size_t>(n - i - 1) * sizeof(int32_t));
      kept += n - i - 1;
      break;
    }
  }
  LISPOL = kept;
  return count;
}

// List mode over a range of numbers: the hits become the held list.
int32_t filterRange() {
  const int32_t first = LISTAp, last = LISTAk;
  int32_t count = 0;
  LISPOL = 0;
  LISwsk = 1;
  SZUkryL();
  for (int64_t d = first; d <= last; ++d) {
    nrdok = static_cast<int32_t>(d);
    if (SZUkryK() != 0) continue;
    if (DOPlis(0) != 0) break;
    SZUile(++count);
    if (KONczy() != 0) break;
  }
  return count;
}

}  // namespace

int SZUzna() {
  SZUbar(2, "Dotychczas zaznaczono#J");
  int32_t count = 0;
  if (KRYTtest() == -1) {
    count = LISPOL >= 0 ? filterList() : (LISPOL == -1 ? filterRange() : 0);
    SZUdzw(785, count);
    CLREKRi(16);
    return 0;
  }
  // The numbers held already are not added again: the walk passes them by.
  SZUkryJ0(1);
  bool ended = false;
  for (;;) {
    if (SZUkryJ() != 0) {
      ended = true;
      break;
    }
    if (DOPlis(0) != 0) break;  // full (message 790), or no list held
    ++count;
    ++nrdok;
    SZUile(count);
    if (KONczy() != 0) break;
  }
  CLREKRi(16);
  if (ended) SZUdzw(785, count);
  return 0;
}

// ------------------------------------------------------------- browsing

namespace {

// Where a browse takes its hits from.
enum class Source { Criteria, Duplicates, List };

// Set when the last step found a hit that could not be read.
bool g_hitUnreadable = false;

// The number of entries of the DocumentList in list mode.
int listLength() {
  int n = 0;
  while (SZUlis(n) >= 0) ++n;
  return n;
}

// The hits come from an index merge or reading in order: the end of a
// direction is known once the number of hits is (a range walk may meet a
// document again).
bool endKnowable() { return KRYTmain() != kKrytNone || KRYTrange() == kKrytNone; }

// The hit found, read from the criteria's slot, laid out: the short view
// for a slot whose structure is mapped onto the main one.
int readHit() {
  const int slot = KRYTdb();
  if (CZYTbaz(slot, nrdok) != 0) {
    g_hitUnreadable = true;
    return SZUbla();
  }
  if (slot != 0 && wskzgo[slot] != 0) BUFSKR(slot);
  else BUFDPR(0);
  return 0;
}

// From list position *pos in direction d (0: that entry, then forward), the
// first entry that satisfies the criteria, in nrdok.  An entry that cannot
// be read is passed over (message 25).  0, -1 off the list, 67 stopped.
int listHit(int d, int* pos) {
  const int dir = d == 0 ? 1 : d;
  for (;;) {
    const int32_t n = SZUlis(*pos);
    if (n < 0) return -1;
    nrdok = n;
    if (SZUkryK() == 0) return 0;
    if (CZYkon() != 0) return 67;
    *pos += dir;
  }
}

int countFirstAsked() { return (wsksz == 1 && czylicS == 0) || (wsksz == 2 && czylicI != 1); }

// One step of a browse: the hit in nrdok (and list position *pos), read
// and laid out.
int browseStep(Source src, int d, int k, int* pos) {
  if (src != Source::Duplicates) return SZUkr(d, k, pos);
  if (SZUkrV(d, d < 0 ? 'C' : 'G') != 0) return -1;
  return readHit();
}

// After the action menu in list mode: the list may have lost the shown
// document (unmarked with F6, or deleted) or have it again at its end.
void afterListMenu(int32_t shownDoc, int d, int* pos) {
  const int n = listLength();
  if (*pos >= n || SZUlis(*pos) != shownDoc) {
    const bool atEnd = n > 0 && SZUlis(n - 1) == shownDoc;
    if (zilu > 0 && (*pos >= n || !atEnd)) --zilu;
    if (d > 0) {
      --*pos;
      --ktory;
    }
  }
  *pos += d;
}

// The loop of a browse, until the action menu ends it with F10.
void browse(Source src) {
  ktory = 0;
  int d = 1, shown = 0, k = 0, pos = 0;
  std::unordered_set<int32_t> lost;  // hits that could not be read
  for (;;) {
    const int32_t saved = nrdok;
    int rc;
    if (d > 0 && zilu > 0 && ktory == zilu && (src == Source::List || endKnowable())) {
      rc = -1;
      ++ktory;
    } else {
      CZYeof = 0;
      g_hitUnreadable = false;
      rc = browseStep(src, d, k, &pos);
    }
    if (rc == 67 && CZYeof != 1) {
      // A document that could not be read (its message was shown) is no
      // hit: the browse goes on past it, and a hit lost so counts no more.
      ktory -= d;
      if (g_hitUnreadable && lost.insert(nrdok).second && zilu > 0) --zilu;
      if (d == 0) d = 1;
      if (src == Source::List) pos += d;
      else nrdok += d;
      continue;
    }
    if (rc == 0) {
      DOKpod();
      const int32_t doc = nrdok;
      const int32_t kt = ktory, zl = zilu;
      const int key = WYPdok(&d, &k);
      ++shown;
      if (key == scan::F10) return;
      if (src == Source::List) {
        // The list itself tells what the menu changed.
        ktory = kt;
        zilu = zl;
        afterListMenu(doc, d, &pos);
      } else {
        nrdok += d;
      }
      continue;
    }
    if (SZUkon(rc == 67 ? -1 : rc, &shown, &d, &k) != 0) return;
    if (src == Source::List) {
      pos = d > 0 ? 0 : listLength() - 1;
      ktory = d > 0 ? 0 : zilu + 1;
    } else {
      nrdok = saved;
    }
  }
}

}  // namespace

int SZUkol() { return KRYTtest() == -1 ? SZUkolL() : SZUkolB(1); }

int SZUkolB(int flag) {
  // Counting first needs a walk of its own over the criteria; a duplicate
  // group comes with its size, and a known number is not counted again.
  if (flag == 1 && countFirstAsked() && zilu == 0 && KRYTmain() != kKrytNone) {
    SZUlic();
    nrdok = 0;
    for (int r = 0; r <= rows(); ++r) KRYdokU(r, 0);
    if (zilu == 0) return 0;
  }
  browse(flag == 1 ? Source::Criteria : Source::Duplicates);
  return 0;
}

int SZUkolL() {
  browse(Source::List);
  return 0;
}

int SZUkr(int d, int skip, int* pos) {
  MENU8x(0);
  if (KRYTtest() != -1) {
    for (int i = 0;; ++i) {
      ktory += d;
      const int rc = SZUkry(d, 1);
      if (rc != 0) return rc;
      if (i >= skip) break;
      nrdok += d;
    }
  } else {
    SZUkryL();
    for (int i = 0;; ++i) {
      // Counted before the step, as over the base: running off the end
      // leaves ktory one past the last hit.
      ktory += d;
      const int rc = listHit(d, pos);
      if (rc != 0) return rc;
      if (i >= skip) break;
      *pos += d;
    }
    CLREKRi(24);
  }
  return readHit();
}

int SZUkon(int result, int* shown, int* d, int* k) {
  if (result == -1 && *shown == 0) {
    if (CZYeof != 1) BLAN(260);
    return 1;
  }
  if (zilu <= 0 && *d == 1) zilu = ktory - 1;
  if (CZYeof != 1) {
    CLREKRi(24);
    BLAN(230);
  }
  *shown = 0;
  *k = 0;
  *d = -*d;
  return 0;
}

int SZUnr() {
  for (int32_t i = 0; i <= ILEop; ++i) {
    if (i > 0) {
      if (CZYkon() != 0) break;  // stopped: the document reached is shown
      nrdok += KIERsz;
    }
    ktory += KIERsz;
    const int rc = CZYTbaz1();
    if (rc != 0) return rc;
  }
  BUFDPR(0);
  return 0;
}

int SZUkrV(int d, char mode) {
  ktory += d;
  KIERsz = d;
  int32_t ref = nrdok;
  KRYdokU(0, ref);
  if (DAJods(0, "ss", KRYval(0), &ref, mode) != 0) return -1;
  KRYdokU(0, ref);
  nrdok = ref;
  return 0;
}

int SZUbla() {
  const bool offer = (MENwskI1 & kMenI1OfferUnlink) && wskop1 != 'r' && KRYTdb() == 0 && KRYTile() == 1 && KRYop(0) == '=';
  if (!offer) {
    BLANa(85, nrdok);
    return 67;
  }
  char line[48];
  std::snprintf(line, sizeof line, MZ("Nie można odczytać dokumentu %7d"), static_cast<int>(nrdok));
  if (RAMAodp(line, MZ("Czy usunąć odsyłacz z indeksu"), "", 11) == 'T')
    RAMAodp(KLUkry() == 0 ? MZ(" Usunięto ") : MZ("Nie usunięto"), "", "", 1);
  return 67;
}
