// Sorting the document list through a B-tree work file.
#include "retrieval/SOR.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/btree.h"

// Orders the document list by adding one key per document to a B-tree in a temporary file and
// reading that tree back in key order. LISsor drives the steps: LISsor1 creates the file, LISsor3
// asks for keys and options and feeds documents through LISsor7 and LISsor6, and LISsor9 rewrites
// LISTA once the file has been closed and reopened for reading. The choice screens leave their
// result in NRsor, LIklu and WSKsor, which LISsor7 reads for each document. While the work file is
// open it occupies the index handle of slot 1, and the saved copy g_before supplies the entries
// the tree lacks.
int NRsor[kSortKeys];
int LIklu = 0;
char NRsorN[41];
int WSKsor = 0;
int rcsor = 0;

namespace {

constexpr int kWorkSlot = 1;
constexpr int32_t kWorkPage = 2048;
const char kWorkSymbol[] = "aa";
constexpr uint8_t kMissingEnd = 127;

// The sets of the description while they are consulted; set n is sets[n-1].
SortKeySet g_sets[kSortKeySets];
bool g_setsRead = false;

// The index-file handle of slot 1 while the work file holds it.
int32_t g_keptHandle = 0;

void workName(int letter, char* out) { std::snprintf(out, 16, "qel%c.sor", letter); }

int adjustment(int key) { return (key >> 12) & 3; }

// The digits of a text right-aligned in `room` places of the code of '0';
// false when the text has none.
bool digitsOnly(const uint8_t* text, int len, uint8_t* out, int room) {
  // 64 is the code of '0' ('0' + 16), so unused places on the left count as leading zeros. With
  // room 10, "12/345" gives five 64s, then 65 66 67 68 69. With more than ten digits the last ten
  // are kept.
  std::memset(out, 64, static_cast<size_t>(room));
  int at = room;
  bool any = false;
  for (int i = len - 1; i >= 0 && at > 0; --i)
    if (text[i] >= '0' && text[i] <= '9') {
      out[--at] = static_cast<uint8_t>(text[i] + 16);
      any = true;
    }
  return any;
}

// The part of key `key` for the current document at KLUCZ + p: its length,
// 0 when the subfield is missing (or gives nothing).
int keyPart(int key, int p) {
  const int element = key & 0xFFF;
  const uint8_t* text = nullptr;
  int len = 0;
  // Stops at the first occurrence of the element for which KRYtext yields a text; later
  // repetitions do not enter the key.
  for (int i = 0; i < OPIdok1.h.count && text == nullptr; ++i)
    if (OPIdok1.e[i].element == element) text = KRYtext(i, &len);
  if (text == nullptr) return 0;
  uint8_t* out = KLUCZ + p;
  const int room = kKeyRoom - p;
  if (adjustment(key) >= 2) {
    const int field = room < 10 ? room : 10;
    if (digitsOnly(text, len, out, field)) return field;
    // Takes back the filling digitsOnly wrote. LISsor7 does not advance past a part of length 0,
    // so the 64s would otherwise stay behind in a key that must be zero beyond its parts.
    std::memset(out, 0, static_cast<size_t>(field));
    return 0;
  }
  int pad = 0;
  // Texts of up to 11 characters are padded to 12 places: "57" gets ten fill codes and "123" nine,
  // so their last digits line up. Longer texts are coded without padding.
  if (adjustment(key) == 1 && len <= 11) {
    pad = 12 - len < room ? 12 - len : room;
    std::memset(out, 64, static_cast<size_t>(pad));
  }
  int start = 0;
  const int coded = pad < room ? KODt0(text, &start, len, out + pad, room - pad, 1, 0) : 0;
  if (coded == 0) {
    std::memset(out, 0, static_cast<size_t>(pad));
    return 0;
  }
  return pad + coded;
}

// Prints an element's name (12 characters of the current mask).
int elementName(int pos, int element) {
  char name[13] = {};
  if (element >= 0 && element < OPInaz.count)
    for (int i = 0; i < 12; ++i) name[i] = static_cast<char>(TOSP(static_cast<unsigned char>(OPInaz.el[element].name[i])));
  return EKRpri1(pos, name);
}

void report(int status) {
  if (status == ST_OSERR) BLAwewy();
}

}  // namespace

// ------------------------------------------------------------- the key

int LISsor7() {
  // LISsor6 hands over KLUCZ without its length, so bytes left from the previous document would
  // change the order.
  std::memset(KLUCZ, 0, sizeof KLUCZ);
  if (LIklu <= 0) return 0;
  const int rule = WSKsor & 3;
  int p = 0;
  for (int j = 0; j < LIklu && j < kSortKeys && p < kKeyRoom; ++j) {
    const int n = keyPart(NRsor[j], p);
    if (n > 0) {
      p += n;
      // A part that fills the buffer to its end gets no terminator, and the remaining keys are
      // ignored.
      if (p > kKeyRoom - 1) break;
      // The zero ends the part, so a shorter text sorts before a longer one that begins with it.
      // With rule 2, a first part of three codes and a missing second one give the codes, 0, 127:
      // length 5, or 6 when bit 3 adds its second zero.
      KLUCZ[p++] = 0;
      if ((WSKsor & 8) && p < kKeyRoom) KLUCZ[p++] = 0;
    } else if (rule == 1) {
      KLUCZ[p++] = 0;
    } else if (rule == 2) {
      KLUCZ[p++] = kMissingEnd;
    }
  }
  // Reached when missing parts are omitted and none of the keys gave anything; the one-byte key
  // keeps the length distinct from the 0 that means no keys are set.
  if (p == 0) {
    KLUCZ[0] = kMissingEnd;
    return 1;
  }
  return p;
}

int LISsor6() {
  if (LISsor7() == 0) return -1;
  static const uint8_t noData[4] = {};
  const int rc = ADDKEY(id[kWorkSlot][1], kWorkSymbol, KLUCZ, nrdok, noData);
  // A number listed twice yields the same key with the same reference; the pair already being
  // there counts as success.
  if (rc == ST_OK || rc == ST_PAIREXISTS || rc == ST_FEWFREE) return 0;
  if (rc == ST_OSERR) {
    report(rc);
    return -1;
  }
  FATAL(rc, 7);
}

// -------------------------------------------------------- the work file

int LISsor1(int letter) {
  char name[16];
  int32_t h = 0;
  if (letter != 0) {
    workName(letter, name);
    if (OPENX(name, 'R', &h) != ST_OK) return BLAN(65);
    id[kWorkSlot][1] = h;
    return letter;
  }
  for (int c = 'a'; c <= 'y'; ++c) {
    workName(c, name);
    // A letter whose file cannot be made is passed over. Once a file has been made, a failure to
    // open it or to create its index removes it and ends the attempt without trying further
    // letters.
    if (MAKEX(name, kWorkPage) != ST_OK) continue;
    if (OPENX(name, 'W', &h) == ST_OK) {
      if (CREATXa(h, kWorkSymbol, kKeyRoom, "A ", 'D', 0) == ST_OK) {
        g_keptHandle = id[kWorkSlot][1];
        id[kWorkSlot][1] = h;
        return c;
      }
      CLOSEX(h);
    }
    plat::remove(name);
    break;
  }
  return BLAN(65);
}

int LISsor2(int letter) {
  if (id[kWorkSlot][1] != 0) CLOSEX(id[kWorkSlot][1]);
  id[kWorkSlot][1] = g_keptHandle;
  // With letter 0 the kept handle stays stored, because reopening by letter does not save the
  // slot's handle again.
  if (letter == 0) return 0;
  g_keptHandle = 0;
  char name[16];
  workName(letter, name);
  if (plat::remove(name) != 0) return BLAN(55);
  return 0;
}

// ----------------------------------------------------------- the passes

namespace {

// The list as it was before the sort, and the entries not in the work
// index: they follow the sorted ones.
std::vector<int32_t> g_before;

void progressBar(const char* text, int32_t total) {
  CLREKRi(23);
  EKRpri1a(2300, text, total);
}

}  // namespace

int LISsor3() {
  // Both questions come before the first document is read, so cancelling leaves the index empty
  // and the list untouched.
  if (LISsor4() != 0 || LISsor10() != 0) return -1;
  progressBar("Opracowano dokument:#g/$$$$   ", LISPOL);
  for (int i = 0; i < LISPOL; ++i) {
    nrdok = LISTA[i];
    ktory = i + 1;
    if (CZYTbaz(0, nrdok) != 0) {
      // Left out of the work index; it follows the sorted documents.
      BLAN(25);
    } else {
      // The result is not needed here: a document whose key was not added is found missing by
      // LISsor9 and appended from g_before.
      LISsor6();
    }
    char b[16];
    std::snprintf(b, sizeof b, "%4d", i + 1);
    EKRpri1(2322, b);
    // Stopping still returns 0, so the documents indexed so far are sorted and the rest follow
    // them.
    if (CZYkon() != 0) break;
  }
  return 0;
}

// Rewrites LISTA in place, never beyond LIPlis entries. For a list 5, 9, 5, 7 with 9 unreadable
// and an index giving 7, 5, the result is 7, 5, 9: the set of placed numbers drops the second 5,
// and LISPOL becomes 3.
int LISsor9() {
  progressBar("Opracowano dokument:#o", 0);
  const bool descending = WSKsor & 4;
  std::unordered_set<int32_t> placed;
  placed.reserve(g_before.size() * 2);
  LISPOL = 0;
  uint8_t key[kKeyRoom] = {};
  int32_t reference = 0;
  // 'A' and 'Z' start at the first or last key; 'N' and 'P' step on from the key and reference the
  // previous call left, so neither may be altered inside the loop.
  int rc = GETKEY(id[kWorkSlot][1], kWorkSymbol, key, &reference, descending ? 'Z' : 'A', nullptr, 0, nullptr);
  while (rc == ST_OK && LISPOL < LIPlis) {
    if (placed.insert(reference).second) LISTA[LISPOL++] = reference;
    LISwsk = 1;
    char b[16];
    std::snprintf(b, sizeof b, "%4d", LISPOL);
    EKRpri1(2322, b);
    if (CZYkon() != 0) break;
    rc = GETKEY(id[kWorkSlot][1], kWorkSymbol, key, &reference, descending ? 'P' : 'N', nullptr, 0, nullptr);
  }
  // Every entry of the list stays in it: those the index does not hold
  // follow in their order.
  for (int32_t n : g_before)
    if (LISPOL < LIPlis && placed.insert(n).second) LISTA[LISPOL++] = n;
  LISwsk = 1;
  CLREKRi(23);
  return 0;
}

int LISsor() {
  if (LISPOL <= 0 || LISTA == nullptr) return 0;
  rcsor = 0;
  const int letter = LISsor1(0);
  if (letter < 0) {
    rcsor = -1;
    return 0;
  }
  // The copy must be taken before LISsor9, which resets LISPOL and overwrites LISTA.
  g_before.assign(LISTA, LISTA + LISPOL);
  const int rc = LISsor3();
  LISsor2(0);
  if (rc == 0 && LISsor1(letter) == letter) {
    LISsor9();
    LISsor2(0);
  } else {
    // The choice was cancelled or the file could not be reopened. The list is unchanged, since
    // only LISsor9 writes to it; callers learn of this from rcsor, not from the return value.
    rcsor = -1;
  }
  g_before.clear();
  return LISsor2(letter) == 0 ? 0 : -1;
}

// ------------------------------------------------------------ the choice

namespace {

// A set counts as defined when its first value is not zero; the range test comes first and guards
// the array access.
bool setDefined(int n) { return n >= 1 && n <= kSortKeySets && g_sets[n - 1].values[0] != 0; }

bool blankName(const char* name) {
  for (int i = 0; i < 40; ++i)
    if (name[i] != ' ' && name[i] != 0) return false;
  return true;
}

// Lists the defined sets from row 4; false when none is defined.
bool listSets() {
  CLREKR();
  bool any = false;
  for (int n = 1, row = 4; n <= kSortKeySets && row < 20; ++n) {
    if (!setDefined(n)) continue;
    any = true;
    if (n == NRsorZ) EKRpri1(row * 100 + 1, "-->");
    EKRpri1a(row * 100 + 5, "zestaw $$:  ", n);
    if (blankName(g_sets[n - 1].name)) {
      EKRpri1(row * 100 + 20, "(zestaw bez nazwy)");
    } else {
      char name[41] = {};
      std::memcpy(name, g_sets[n - 1].name, 40);
      // Positions here are row * 80 + column, whereas EKRpri1 takes row * 100 + column.
      EKRdisT(row * 80 + 17, name, 40);
    }
    ++row;
  }
  return any;
}

// Loads a set by its number typed or stepped to: 0, or -1 after message
// 465 (outside 1-16) or 290 (no key).
int takeSet(int n) {
  if (n < 1 || n > kSortKeySets) return BLAN(465);
  if (!setDefined(n) || LISsor4j(n) != 0) return BLAN(290);
  return 0;
}

}  // namespace

int LISsor4h(int j) {
  const int row = 4 + j;
  for (;;) {
    EKRpri1a(row * 100 + 6, "Klucz $$ / pole:", j + 1);
    GOTOXY2(row * 100 + 23);
    char name[16] = {};
    int n = scanjwh(name, 12, 1);
    if (n == 0) return -1;
    const int field = SZSTRP(reinterpret_cast<const unsigned char*>(name), n);
    if (field < 0) {
      BLAN(275);
      continue;
    }
    EKRpri1(row * 100 + 38, "podpole:");
    GOTOXY2(row * 100 + 47);
    // The third argument is 1 for a field name and 2 + field for a subfield name, so the two uses
    // cannot collide.
    n = scanjwh(name, 12, 2 + field);
    if (n == 0) continue;
    const int sub = SZSTRQ(reinterpret_cast<const unsigned char*>(name), n, field);
    if (sub < 0) {
      BLAN(270);
      continue;
    }
    EKRpri1(1900, "adiustacja: L - lewo, P - prawo, C - tylko cyfry");
    EKRpri1(row * 100 + 72, "L/P/C:");
    GOTOXY2(row * 100 + 78);
    const int a = getznA("LPC", 3);
    CLREKRi(19);
    // Subfield 37 (0x25) with P gives 0x1025; L leaves the adjustment bits at 0.
    return sub | (a == 'P' ? 0x1000 : a == 'C' ? 0x2000 : 0);
  }
}

int LISsor4g() {
  NRsorZ = 0;
  std::memset(NRsorN, 0, sizeof NRsorN);
  CLREKR();
  EKRpri1(200, "Podaj klucze sortowania (#H, #C");
  // Cleared before the first question, so leaving at once yields no keys rather than the earlier
  // ones.
  LIklu = 0;
  for (int j = 0; j < kSortKeys; ++j) {
    const int key = LISsor4h(j);
    if (key < 0) return LIklu > 0 ? 0 : -1;
    NRsor[LIklu++] = key;
  }
  return 0;
}

int LISsor4e() {
  CLREKR();
  MENU8b(1);
  for (int j = 0; j < LIklu; ++j) {
    const int row = 4 + j;
    const int sub = NRsor[j] & 0xFFF;
    EKRpri1a(row * 100 + 10, "Klucz $$:", j + 1);
    elementName(row * 100 + 30, DAJPPS(sub));
    EKRpri1(row * 100 + 43, "/");
    elementName(row * 100 + 46, sub);
    if (adjustment(NRsor[j]) >= 2) EKRpri1(row * 100 + 60, "(C)");
    else if (adjustment(NRsor[j]) == 1) EKRpri1(row * 100 + 60, "(P)");
  }
  if (NRsorZ != 0) {
    EKRpri1a(2100, "zestaw kluczy $$: ", NRsorZ);
    EKRdisT(21 * 80 + 18, NRsorN, 40);
  }
  return 0;
}

namespace {

// The key screen: 0 accepted, -1 cancelled.
int keyScreen() {
  // Keys from an earlier sort are still in NRsor and are offered again; they are asked for only
  // when there are none.
  if (LIklu <= 0 && LISsor4g() != 0) return -1;
  for (;;) {
    if (LIklu <= 0) return -1;
    LISsor4e();
    const int k = getzn("\n\x1b", "*", 0);
    if (k == kKeyEnter) return 0;
    if (k == kKeyF10) return -1;
    if ((k == kKeyF2 || k == kKeyF3) && NRsorZ != 0) {
      const int step = k == kKeyF2 ? -1 : 1;
      for (int n = NRsorZ, tries = 0; tries < kSortKeySets; ++tries) {
        // Steps through 1 to 16 in a circle: from 1 back gives 16, from 16 on gives 1. Undefined
        // sets and sets without a usable key are passed over, and after 16 tries the search is
        // back at the current set.
        n = (n - 1 + step + kSortKeySets) % kSortKeySets + 1;
        if (setDefined(n) && LISsor4j(n) == 0) break;
      }
      continue;
    }
    if (k != kKeyEsc) continue;
    CLREKRi(2);
    EKRpri1(200, MZ("Podaj nr zestawu kluczy sortowania (\"Enter\" - inaczej określić klucze)   "));
    const int n = scanjwl2(1);
    if (n == -1) {
      if (LISsor4g() != 0) return -1;
    } else if (n >= 0) {
      // A refused number only shows its message; the keys on the screen stay as they were.
      takeSet(n);
    }
  }
}

}  // namespace

int LISsor4j(int n) {
  if (!setDefined(n)) return -1;
  const SortKeySet& s = g_sets[n - 1];
  // Collected locally first, so that a set giving no key leaves NRsor, LIklu and the current set
  // unchanged.
  int keys[kSortKeys];
  int count = 0;
  for (int i = 0; i < 16 && s.values[i] != 0; ++i) {
    bool right = false;
    const int32_t e = sortKeyElement(s.values[i], &right);
    if (e < 0) break;
    // Elements that CZYpole does not accept are skipped, while a value sortKeyElement cannot
    // resolve ends the set. Stored sets yield only L or P adjustments, never C.
    if (CZYpole(e) != 1) continue;
    keys[count++] = e | (right ? 0x1000 : 0);
  }
  if (count == 0) return -1;
  std::memcpy(NRsor, keys, sizeof(int) * static_cast<size_t>(count));
  LIklu = count;
  NRsorZ = n;
  std::memcpy(NRsorN, s.name, 40);
  NRsorN[40] = 0;
  return 0;
}

int LISsor4() {
  g_setsRead = OPIorg.sortRec != 0 && CZYTopir(0) == 0;
  // Unpacked at once, because BUFOR is a shared buffer that later reads may overwrite. Without a
  // stored record the sets are zeroed, so setDefined rejects every number.
  if (g_setsRead) unpackSortKeySets(BUFOR, g_sets);
  else std::memset(g_sets, 0, sizeof g_sets);
  if (g_setsRead && listSets()) {
    for (;;) {
      CLREKRi(2);
      int w = EKRpri1(200, "Podaj nr zestawu (");
      if (NRsorZ != 0) w += EKRpri1(200 + w, "#A");
      w += EKRpri1(200 + w, MZ("\"Esc\" - rozwinąć, F10 - rezygnować)  "));
      GOTOXY2(200 + w);
      const int n = scanjwl2(1);
      if (n == -6) {
        HLPszu("sru", scanOf(kKeyF1));
        continue;
      }
      if (n == -5) return -1;
      if (n == -1) {
        // Enter takes the current set by loading it again from the sets just read, so its stored
        // keys replace whatever is in NRsor.
        if (NRsorZ != 0 && LISsor4j(NRsorZ) == 0) return 0;
        continue;
      }
      // Esc leaves the list of sets for the key screen, where keys can be viewed, stepped through
      // or typed.
      if (n == -2) break;
      if (n < 0) continue;
      if (takeSet(n) == 0) return 0;
    }
  }
  return keyScreen();
}

namespace {

// One of the letters read at a position ('?' shows the help topic and asks
// again); Enter as 10.
int askLetter(int pos, const char* letters, const char* topic) {
  for (;;) {
    GOTOXY2(pos);
    const int k = getznA(letters, 2);
    if (k != '?') return k;
    HLPszu(topic, scanOf(kKeyF1));
  }
}

}  // namespace

int LISsor10() {
  CLREKRj(19, 23);
  EKRpri1(1900, MZ("gdy podpole nie występuje: pominąć w kluczu (\"Enter\"), ustawić na"));
  EKRpri1(2000, MZ("początku (P), ustawić na końcu (K) (#H)"));
  const int rule = askLetter(1978, "PK\n?", "sr1");
  EKRpri1(2100, MZ("sortować rosnąco (R lub \"Enter\"), malejąco (M), rosnąco wg elem. klucza (K)"));
  EKRpri1(2200, MZ("lub malejąco wg elem. klucza (N) (#H)"));
  const int order = askLetter(2178, "RMKN\n?", "sr2");
  // The rule fills bits 0-1 and the order bits 2-3, so they combine freely: K for the rule and N
  // for the order give 2 + 12 = 14. R and Enter add nothing.
  WSKsor = (rule == 'P' ? 1 : rule == 'K' ? 2 : 0) | (order == 'M' ? 4 : order == 'K' ? 8 : order == 'N' ? 12 : 0);
  CLREKRj(19, 23);
  return 0;
}
