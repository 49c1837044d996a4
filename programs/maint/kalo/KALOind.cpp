// KALO's two operations on the authority database's index file, reopened
// for writing while they run: the active references (F7) and the index by
// the catalogue's headings (F8).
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
#include "programs/maint/kalo/KALO.h"
#include "programs/maint/kalo/KALOint.h"
#include "programs/qelshell/REFS.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

namespace {

struct Symbol {
  char s[3];
};
Symbol symbolOf(int item) { return {{OPIind.e[item].symbol[0], OPIind.e[item].symbol[1], 0}}; }

const uint8_t kNoData[8] = {};

// The authority index file reopened for writing, the target emptied when
// the choice asked it.  0 or -1.
int OPRBUFi1() {
  if (id[2][1] != 0) CLOSEX(id[2][1]);
  id[2][1] = 0;
  if (OTWbazi(NazwKHW.c_str(), 2, 'W') != 0) return -1;
  if (!INDzer) return 0;
  EKRpri1(1200, MZ("Proszę czekać, trwa usuwanie starego indeksu"));
  if (DELETX(id[2][1], symbolOf(INDnew).s, 2) != ST_OK) {
    BLAN(1380);
    CLOSEX(id[2][1]);
    id[2][1] = 0;
    return -1;
  }
  EKRpri1(1200, MZ("Stary indeks usunięto                        "));
  INDzer = 0;
  return 0;
}

// The authority index file back to read-only.  0 or -1.
int reopenRead() {
  if (id[2][1] != 0) CLOSEX(id[2][1]);
  id[2][1] = 0;
  return OTWbazi(NazwKHW.c_str(), 2, 'R');
}

void showKey(int pos, const uint8_t* key) {
  char text[kIndKeyRoom + 1] = {};
  DEKODt(key, text, kIndKeyRoom, 0);
  EKRdisT((pos / 100) * 80 + pos % 100, text, std::min(kIndKeyRoom, 80 - pos % 100));
}

// The text of a record-buffer entry with its end byte.
std::string entryText(int i, size_t most) {
  std::string t;
  for (int32_t p = OPIdok1.e[i].position; p < BUFmy1 && p < DLBUF && BUFOR1[p] != kTextEnd && t.size() < most; ++p)
    t += static_cast<char>(BUFOR1[p]);
  return t;
}

// Whether one of the text's keys, coded as the heading index codes its
// keys, is a key of that index.
bool inHeadings(const std::string& text) {
  std::string t = text;
  t += static_cast<char>(kTextEnd);
  struct Ctx {
    Symbol head;
    bool found;
  } c{symbolOf(INDhead), false};
  KLkeys(
      INDhead, reinterpret_cast<const uint8_t*>(t.data()),
      [](int, void* p) {
        auto* x = static_cast<Ctx*>(p);
        if (!x->found) {
          uint8_t key[kKeyRoom];
          std::memcpy(key, KLUCZ, sizeof key);
          x->found = DAJods1(0, x->head.s, key) == 0;
        }
        return 0;
      },
      &c);
  return c.found;
}

}  // namespace

int OPRBsynX2b(int kinds, int slot, int entry) {
  if (entry < 0 || entry >= OPIdok1.h.count) return -1;
  const int32_t element = OPIdok1.e[entry].element;
  for (int r = 0; r < relationRows(); ++r) {
    const uint8_t flags = TabKhw5[r];
    if (TabKhw1[r] == element && ((flags >> (slot + 1)) & 1) && (flags & kinds) == kinds) return r;
  }
  return -1;
}

namespace {

// The activity test of authority document n: one of its reference values
// (relation rows of kind 2 for slot 2, without a restriction by index
// position) is a heading of the catalogue.
bool OPRBUFi2(int32_t n) {
  if (CZYTbaz(2, n) != 0) return false;
  // The cataloguing program's filter with KALO's row test (OPRBsynX2b).
  const int values = OPRBsynX2(2, 0, 0);
  if (values <= 0) return false;
  for (int i = 0; i < OPIdok1.h.count; ++i)
    if (inHeadings(entryText(i, kIndKeyRoom))) return true;
  return false;
}

// ---- F8: the keys of one authority document

uint8_t g_head[kKeyRoom];  // wart0: the heading key that led to the document
Symbol g_target;           // the target index's symbol
int g_failed = 0;

int addKey(int, void* ref) {
  if (std::memcmp(KLUCZ, g_head, kKeyRoom) == 0) return 0;
  const int rc = ADDKEY(id[2][1], g_target.s, KLUCZ, *static_cast<int32_t*>(ref), kNoData);
  if (rc == ST_OK || rc == ST_FEWFREE || rc == ST_PAIREXISTS) return 0;
  if (rc == ST_OSERR || rc == ST_KEYEXISTS) {
    BLAwewy();
    g_failed = 1;
    return -1;
  }
  FATAL(rc, 7);
}

// The authority database's own structure and index table in place of the
// catalogue's while its document's keys are built, so that the core's key
// builders work in its terms; put back when it goes.
// Nested holders (a key step inside the document's walk) swap only once.
struct AuthorityTerms {
  AuthorityTerms() {
    if (depth++ == 0) swapTerms();
  }
  ~AuthorityTerms() {
    if (--depth == 0) swapTerms();
  }
  AuthorityTerms(const AuthorityTerms&) = delete;
  AuthorityTerms& operator=(const AuthorityTerms&) = delete;
  static void swapTerms() {
    std::swap(OPIstr, EOPIstr);
    std::swap(OPIind, EOPIind);
  }
  static inline int depth = 0;
};

}  // namespace

int XKLba3(int entry, int k) {
  const AuthorityTerms terms;
  return KLba3(entry, k);
}

int EXOPRkey3(int32_t ref, int32_t sourceIndex) {
  const AuthorityTerms terms;
  if (KLkeys(sourceIndex, robind, addKey, &ref) != 0 || g_failed) return -1;
  return 0;
}

namespace {

// XKLbaz: the keys that the source index's elements give the authority
// document in the record buffer, built as key upkeep builds them (a
// composite index from its field's subfields), added to the target.
void XKLbaz(int32_t ref, int32_t sourceIndex) {
  const AuthorityTerms terms;
  const bool composite = sourceIndex < kMaxIndexes && (OPIind.e[sourceIndex].flags & kIdxComposite);
  for (int i = 0; i < OPIdok1.h.count && !g_failed; ++i) {
    const int32_t e = OPIdok1.e[i].element;
    if (e < 0 || e >= OPIstr.count || OPIstr.el[e].index != sourceIndex) continue;
    if (composite) {
      // XKLba1: the field's composite keys 0 to 15, up to the first that
      // neither it nor a higher one has.
      for (int k = 0; k < 16 && !g_failed; ++k) {
        const int r = XKLba3(i, k);
        if (r == -1) break;
        if (r > 0) EXOPRkey3(ref, sourceIndex);
      }
      continue;
    }
    std::string t = entryText(i, 100000);
    t += static_cast<char>(kTextEnd);
    KLkeys(sourceIndex, reinterpret_cast<const uint8_t*>(t.data()), addKey, &ref);
  }
}

}  // namespace

int EOPRBUFi() {
  CLREKRj(4, 24);
  EKRpri1(1600, MZ("Trwa przeglądanie kolejnych odsyłaczy i zapisywanie odsyłaczy aktywnych"));
  EKRpri1(2365, "F10 PRZERWIJ ");
  const Symbol source = symbolOf(INDsrc), target = symbolOf(INDnew);
  uint8_t key[kKeyRoom] = {};  // INDw2
  int32_t ref = 0;             // INDn2
  int rc = 0;
  for (;;) {
    if (CZYkon() != 0) break;
    if (DAJods(2, source.s, key, &ref, 'N') != 0) {
      BLAN(725);
      break;
    }
    showKey(1440, key);
    uint8_t kept[kKeyRoom];
    std::memcpy(kept, key, sizeof kept);
    const int32_t keptRef = ref;
    if (!OPRBUFi2(keptRef)) continue;
    EKRpri1(1875, "***");
    // The source is walked in key order and the target was empty: each
    // entry goes after every entry present.
    const int added = ADDKEYx(id[2][1], target.s, kept, keptRef, kNoData);
    EKRpri1(1875, "   ");
    if (added != ST_OK && added != ST_FEWFREE) {
      BLAwewy();
      rc = -1;
      break;
    }
  }
  // The appends leave the pages of the rightmost path under-full.
  SPRbt(id[2][1], target.s);
  return rc;
}

int EPIN() {
  if (OPIindI.count == 0) {
    BLAN(95);
    return 68;
  }
  if (WYBOR(0) != 0) return 0;
  if (OPRBUFi1() != 0) return 0;
  EOPRBUFi();
  return 0;
}

int NIP2(const uint8_t* hkey, int32_t sourceIndex) {
  const Symbol source = symbolOf(INDsrc);
  uint8_t skey[kKeyRoom];
  std::memcpy(skey, hkey, sizeof skey);
  int32_t sref = 0;
  while (!g_failed && DAJods(2, source.s, skey, &sref, 'M') == 0) {
    const int32_t n = sref;
    uint8_t at[kKeyRoom];
    std::memcpy(at, skey, sizeof at);
    if (CZYTbaz(2, n) != 0) continue;
    std::memcpy(g_head, hkey, sizeof g_head);
    EKRpri1(1875, "***");
    XKLbaz(n, sourceIndex);
    EKRpri1(1875, "   ");
    std::memcpy(skey, at, sizeof skey);
    sref = n;
  }
  return g_failed ? -1 : 0;
}

int NIP1(int32_t sourceIndex) {
  g_failed = 0;
  const Symbol head = symbolOf(INDhead);
  uint8_t hkey[kKeyRoom] = {};
  for (;;) {
    if (CZYkon() != 0) break;
    int32_t href = 2147000000;
    if (DAJods(0, head.s, hkey, &href, '>') != 0) {
      BLAN(725);
      break;
    }
    showKey(1800, hkey);
    if (NIP2(hkey, sourceIndex) != 0) return -1;
  }
  return 0;
}

int NIP() {
  if (WYBOR(1) != 0) return 0;
  if (OPRBUFi1() != 0) return -1;
  const int32_t sourceIndex = NryInd[INDsrc];
  g_target = symbolOf(INDnew);
  CLREKRj(4, 24);
  EKRpri1(824, MZ("Trwa wybieranie kolejnych haseł"));
  EKRpri1(2365, "F10 PRZERWIJ ");
  KONusu();
  NIP1(sourceIndex);
  return reopenRead() == 0 ? 0 : -1;
}
