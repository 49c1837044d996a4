// The index browser's authority merge, see-references, text search and
// scans for near-duplicate keys.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/console.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

// Merges the current index with a linked authority index into one ordered stream of keys, follows
// a "ZOB" entry to the key it names, and scans the index for a text, for near-duplicate pairs or
// for documents to list. IND0 holds the shared position: each step moves its key and reference,
// and KLUwypOd then shows the list from a chosen key. In the merge, INDw1 with INDn1 carries the
// own index's candidate and INDw2 with INDn2 the authority's. KLUdajV1 compares these buffers, so
// both must be filled before it is called. The scans poll KONczy at every step, so the operator
// can stop them.
uint8_t INDw1[kIndKeyRoom];
uint8_t INDw2[kIndKeyRoom];
int32_t INDn1 = 0;
int32_t INDn2 = 0;

namespace {

// The authority index linked to the current index: its slot, symbol and
// key length; false when the merge does not apply.
struct Authority {
  int slot;
  char symbol[3];
  int keyLen;
};

bool authorityOf(Authority& a) {
  if (!(MENwskI1 & kMenI1AuthorityCheck) || EKRind[0] != 0 || CZYss2 == 1) return false;
  const int r = OPRBsynT();
  // Two entries are read after r, so r + 2 must still lie inside the table.
  if (r < 0 || r + 2 >= static_cast<int>(sizeof TABsynN / sizeof TABsynN[0])) return false;
  a.slot = TABsynN[r + 1];
  const int k = TABsynN[r + 2];
  if (a.slot < 0 || a.slot >= kSlots || id[a.slot][1] == 0 || k < 0 || k >= OPIind.count || k >= kMaxIndexes)
    return false;
  a.symbol[0] = OPIind.e[k].symbol[0];
  a.symbol[1] = OPIind.e[k].symbol[1];
  a.symbol[2] = 0;
  a.keyLen = std::clamp(static_cast<int>(OPIind.e[k].keyLen), 0, kIndKeyRoom);
  // The authority key may not be longer than the own key, because the merge compares over the own
  // length and pads the authority key with zeros up to it.
  return DAJdlI() >= a.keyLen;
}

bool forwardMode(char mode) { return std::strchr(">AFGMNE", mode) != nullptr; }

// The significant length of a zero-padded code string.
int codesLength(const uint8_t* codes, int room) {
  int n = room;
  while (n > 0 && codes[n - 1] == 0) --n;
  return n;
}

// The decoded key on row 23 while a search or a scan runs.
void showOnRow23(const uint8_t* key) {
  char text[kIndKeyRoom];
  const int n = std::min(DAJdlI(), 79);
  DEKODt(key, text, n, 0);
  CLREKRi(23);
  EKRdisT(23 * 80, text, n);
}

// The authority search with the J=P check.
int authoritySearch(const Authority& a, char mode) {
  // Repeats the search until KLUdajV1 accepts the candidate, leaving it in INDw2 and INDn2.
  // Without the copy option the first answer stands unchecked.
  int rc = DAJods(a.slot, a.symbol, INDw2, &INDn2, mode);
  if (!(MENwskI2 & kMenI2AuthorityCopy)) return rc;
  EKRpri1(2416, MZ("sprawdzanie kartoteki wzorcowej, F10 - przerwij"));
  const char again = forwardMode(mode) ? 'N' : 'P';
  char m = mode;
  while (rc == 0) {
    // F10 leaves the authority index out of this step.
    if (KONczy() != 0) {
      rc = -1;
      break;
    }
    if (KLUdajV1(a.symbol, a.slot, m) == 0) break;
    // Only the first search uses the caller's mode. After a rejected candidate the search goes on
    // one key at a time in the same direction: 'A' continues with 'N'.
    m = again;
    rc = DAJods(a.slot, a.symbol, INDw2, &INDn2, m);
  }
  CLREKRi(24);
  WYPnind();
  return rc;
}

}  // namespace

int KLUdajV1(const char* /*symbol*/, int slot, int mode) {
  const int len = DAJdlI();
  const int order = std::memcmp(INDw2, INDw1, static_cast<size_t>(len));
  if (order == 0) return 0;
  // The authority key lies beyond the own candidate in the direction of travel, so the own key
  // wins this step and the costly document check can wait.
  if ((mode == 'N' && order > 0) || (mode == 'P' && order < 0)) return 0;
  if (TabKhw0 == 0) return -1;
  // The authority document's references to headings of the own index.
  if (CZYTbaz(slot, INDn2) != 0 || OPRBsynX2(slot, 0, 0) == 0) return -1;
  int own = 0;
  char ownSymbol[3];
  if (!INDbiez(&own, ownSymbol)) return -1;
  const int k = OPIindI.index[nrind];
  // One reference whose key exists in the own index is enough to accept the authority heading;
  // with none it is rejected.
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int32_t pos = OPIdok1.e[i].position;
    if (pos < 0 || pos >= DLBUF) continue;
    uint8_t text[kIndKeyRoom];
    std::memset(text, ' ', sizeof text);
    int n = 0;
    while (n < kIndKeyRoom && pos + n < DLBUF && BUFOR1[pos + n] != kTextEnd) {
      text[n] = BUFOR1[pos + n];
      ++n;
    }
    uint8_t key[kIndKeyRoom] = {};
    if (KLwar(k, text, n, key, kIndKeyRoom, true) == 0) continue;
    if (DAJods1(own, ownSymbol, key) == 0) return 0;
  }
  return -1;
}

// Searches both indexes from the same IND0 position and moves IND0 to the nearer candidate. It
// returns -1 only when neither index has one, and then leaves IND0 as it was. Without a linked
// authority index it is a plain KLUdaj.
int KLUdajV(char mode, int* kind) {
  *kind = 1;
  Authority a{};
  if (!authorityOf(a)) return KLUdaj(mode);
  std::memcpy(INDw1, IND0.key, sizeof INDw1);
  std::memcpy(INDw2, IND0.key, sizeof INDw2);
  INDn1 = INDn2 = IND0.reference;
  int own = 0;
  char ownSymbol[3];
  int r1 = INDbiez(&own, ownSymbol) ? DAJods(own, ownSymbol, INDw1, &INDn1, mode) : -1;
  // A failed own search must not leave an old key to compare with; the high first byte sorts after
  // every key that begins with a lower one.
  if (r1 != 0) INDw1[0] = 0x7F;
  CZYeof = 0;
  const int r2 = authoritySearch(a, mode);
  // INDw2 was seeded with the whole own key. With key lengths 30 and 20, bytes 20 to 29 would
  // still hold its tail and distort the comparison.
  if (a.keyLen < kIndKeyRoom) std::memset(INDw2 + a.keyLen, 0, static_cast<size_t>(kIndKeyRoom - a.keyLen));
  bool takeOwn;
  if (r2 != 0) {
    if (r1 != 0) return -1;
    takeOwn = true;
  } else if (r1 != 0) {
    takeOwn = false;
  } else {
    const int order = std::memcmp(INDw1, INDw2, static_cast<size_t>(DAJdlI()));
    const bool smallerWins = std::strchr("A>FN", mode) != nullptr;
    // Equal keys count as the own index's. With own "B" and authority "A", mode 'N' takes the
    // authority's "A" and mode 'P' takes the own "B".
    takeOwn = order == 0 || (smallerWins ? order < 0 : order > 0);
  }
  std::memcpy(IND0.key, takeOwn ? INDw1 : INDw2, sizeof IND0.key);
  IND0.reference = takeOwn ? INDn1 : INDn2;
  *kind = takeOwn ? 1 : 2;
  return 0;
}

// ------------------------------------------------------- see-references

namespace {

// The position just after the word that starts at i (its ending blank).
int wordEnd(const uint8_t* t, int n, int i) {
  while (i < n && t[i] != ' ') ++i;
  return i;
}

bool startsWith(const uint8_t* t, int n, int i, const uint8_t* w, int wn) {
  return i + wn <= n && std::memcmp(t + i, w, static_cast<size_t>(wn)) == 0;
}

}  // namespace

// Returns 10 when the entry gives no usable reference, before the list is moved, and 0 after
// moving to the referenced key. In "ABC ZOB TEŻ XYZ" the word ends are at 7 and 11, so the key is
// made from what follows position 11.
int INDzob() {
  if (KLUwpi1(KLUnr) < 0) return 10;
  const uint8_t* t = IND0.text;
  const int n = std::min(DAJdlI(), static_cast<int>(EKRind[4]));
  int at = -1;
  static const uint8_t kZob[3] = {'Z', 'O', 'B'};
  for (int i = 0; i + 3 <= n; ++i)
    if (startsWith(t, n, i, kZob, 3)) {
      at = i;
      break;
    }
  if (at < 0) return 10;
  int from = wordEnd(t, n, at);
  int next = from;
  while (next < n && t[next] == ' ') ++next;
  // "TEŻ" (Ż in the memory code page) after "ZOB" is passed over too.
  const int upperRow = wsklitM >= 0 && wsklitM <= 3 ? 2 * wsklitM + 4 : 4;
  // The row depends on wsklitM: 0 to 3 give rows 4, 6, 8 and 10, and other values fall back to row
  // 4.
  const uint8_t tez[3] = {'T', 'E', TK[upperRow][8]};
  if (startsWith(t, n, next, tez, 3)) from = wordEnd(t, n, next);
  int last = n;
  while (last > from && t[last - 1] == ' ') --last;
  // The referenced key, made as the current index makes its keys.
  uint8_t key[kIndKeyRoom] = {};
  const int own = CZYss2 == 1 || nrind < 0 || nrind >= OPIindI.count ? -1 : OPIindI.index[nrind];
  if (KLwar(own >= 0 ? KLjak(own) : KeyCoding{}, t + from, last - from, key, kIndKeyRoom, true) == 0) return 10;
  KLUwypOd(key);
  WYPnind();
  return 0;
}

// ------------------------------------------------------------ text search

int INDdisp1(int sign) {
  const int n = codesLength(KLUost, sizeof KLUost);
  const int len = DAJdlI();
  if (n == 0 || n > len) return 0;
  CzytKluE(3);
  uint8_t start[kIndKeyRoom];
  std::memcpy(start, IND0.key, sizeof start);
  while (plat::kbhit()) plat::getch();
  char text[33] = {};
  DEKODt(KLUost, text, n, 0);
  std::snprintf(MENszt, sizeof MENszt, "%s", text);
  MENU6d();
  const char step = sign == '+' ? '>' : '<';
  const char restart = sign == '+' ? 'A' : 'Z';
  int found = -1;
  for (;;) {
    if (KONczy() != 0) break;
    if (KLUdaj(step) != 0) {
      KLUust0();
      // At the end of the index the search wraps to the other end and goes on until it meets the
      // starting key.
      if (KLUdaj(restart) != 0) break;
    }
    // Tested before the match, so the starting key itself is never reported as a hit.
    if (std::memcmp(IND0.key, start, static_cast<size_t>(len)) == 0) {
      BLAN(115);
      break;
    }
    showOnRow23(IND0.key);
    const uint8_t* hit = std::search(IND0.key, IND0.key + len, KLUost, KLUost + n);
    if (hit != IND0.key + len) {
      found = static_cast<int>(hit - IND0.key);
      break;
    }
  }
  CLREKRi(23);
  uint8_t at[kIndKeyRoom];
  std::memcpy(at, CZYeof == 1 || found >= 0 ? IND0.key : start, sizeof at);
  KLUwypOd(at);
  if (found >= 0) {
    // The matched part of the first line, where the line shows it.
    const int w = std::min(len, static_cast<int>(EKRind[4]));
    // The highlight is cut at the edge of the line: with w 30, a match of 5 codes at 28 marks 2
    // cells.
    if (found < w) DISPpod1(EKRind[2], EKRind[0] + found, std::min(n, w - found));
  }
  WYPnind();
  return 0;
}

// ------------------------------------------------------------------ scans

namespace {

// Whether two neighbouring keys make a pair for the scan.
bool isPair(int scan, const uint8_t* a, const uint8_t* b, int len) {
  if (scan == kKeyF12) {
    // The first difference alone decides: codes 65 and 10 make a pair, 5 and 9 do not, whatever
    // follows.
    for (int i = 0; i < len; ++i)
      if (a[i] != b[i]) return a[i] > 63 || b[i] > 63;
    return false;
  }
  if (scan == kKeyShiftF12) {
    int differ = 0;
    for (int i = 0; i < len; ++i) differ += a[i] != b[i];
    // Exactly one position may differ. Codes 1 2 3 4 and 1 9 3 4 pair, but a dropped code shifts
    // the rest: 1 2 3 4 against 1 3 4 0 differs in three places.
    return differ == 1;
  }
  return false;
}

void logPair(const uint8_t* a, const uint8_t* b) {
  char text[kIndKeyRoom + 1] = {};
  DEKODt(a, text, kIndKeyRoom, 0);
  LOGwpi(1, text, 0);
  DEKODt(b, text, kIndKeyRoom, 0);
  LOGwpi(1, text, 0);
  LOGwpi(1, "", 0);
}

// The document list as a set, so that collecting a long run of keys does
// not search the list once per document.
struct ListedSet {
  std::unordered_set<int32_t> numbers;
  ListedSet() {
    if (LISPOL > 0 && LISTA != nullptr)
      for (int i = 0; i < LISPOL; ++i) numbers.insert(LISTA[i]);
  }
};

}  // namespace

int INDdisp2(int scan) {
  CzytKluE(3);
  const int len = DAJdlI();
  uint8_t prev[kIndKeyRoom];
  std::memcpy(prev, IND0.key, sizeof prev);
  if (scan == kKeyAltF12) {
    // So that the scan starts at the highlighted key itself.
    for (int i = len - 1; i >= 0; --i)
      if (IND0.key[i] != 0) {
        // Trailing zeros are passed over because lowering a zero byte would wrap to 255. Codes 5 9
        // 0 become 5 8 0, which sorts before the original.
        --IND0.key[i];
        break;
      }
  }
  const bool logging = (MENwskI1 & kMenI1IndexLog) && scan != kKeyAltF12;
  // If the log cannot be opened the option is switched off, and the scan then stops at the first
  // pair instead of logging them all.
  if (logging && (OTWlog() != 0 || FDwl == -1)) MENwskI1 &= ~kMenI1IndexLog;
  ListedSet listed;
  bool stop = false;
  IND0.reference = 0;
  for (;;) {
    if (KONczy() != 0) break;
    if (KLUdaj('>') != 0) {
      BLAN(725);
      break;
    }
    showOnRow23(IND0.key);
    if (scan == kKeyAltF12) {
      nrdok = IND0.reference;
      // The set already holds the listed documents, so DOPlis runs only for a new number; its
      // failure ends the scan at this key.
      if (listed.numbers.insert(nrdok).second && DOPlis(0) != 0) {
        stop = true;
        std::memcpy(prev, IND0.key, sizeof prev);
        break;
      }
    } else if (isPair(scan, prev, IND0.key, len)) {
      if (!(logging && (MENwskI1 & kMenI1IndexLog))) {
        stop = true;
        break;
      }
      logPair(prev, IND0.key);
    }
    std::memcpy(prev, IND0.key, sizeof prev);
    IND0.reference = kIndPastKey;
  }
  CLREKRi(23);
  if (logging && FDwl != -1) {
    const int keep = BLwe;
    BLwe = 2;
    ZAMlog();
    BLwe = keep;
  }
  // prev is the first key of the pair found, or the key where listing failed. A scan that ran out
  // or was interrupted does not reposition the list.
  if (stop) KLUwypOd(prev);
  WYPnind();
  return 0;
}
