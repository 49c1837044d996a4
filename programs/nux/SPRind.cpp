// The consistency check of an index (F8 of the filling menu): the keys the
// documents give against the keys the index holds, in three phases.
//
//   1  every document's keys of the index, coded as the filling codes
//      them and put in key order, go to the work files: "qel1.rob" a block
//      file holding one record per document, its keys one after another
//      (key length bytes each; the block data length is eight keys, so
//      that most documents take one block), "qel2.rob" an index file
//      holding "xx" (key: the document number, type "l "; reference: the
//      document's record; data: its number of keys, i16).
//   2  the index is walked in key order; each entry's key is looked for
//      among its document's keys and, found, marked as matched; not found
//      is reported (1015: in the index, not in the document).
//   3  every key left unmatched is a document value the index lacks
//      (1020).
// Nothing is repaired.  Memory holds the keys of one document, and a bit
// per key stored (its match): every key of a document is read with one
// record, and phase 2 writes nothing, so that the check costs about what
// a filling of the index does.
//
// The work files are made exclusively (a file of the name that exists is
// not overwritten) and stay open for writing from phase 1 to the end, so
// that a second check in the same directory is refused (1135) and never
// removes the files another check holds: a file found there that another
// program holds open is left alone; one that nobody holds is a leftover of
// a check that stopped, and is removed so that the next check runs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXind.h"
#include "programs/nux/NUXusu.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/btree.h"
#include "storage/lebytes.h"
#include "retrieval/IND.h"

namespace {

constexpr int kMsgNotInDocument = 1015;  // "Brak w/wym wartości w dokumencie $$$$$$$$"
constexpr int kMsgNotInIndex = 1020;     // "Brak w/wym wartości w indeksie"
constexpr int kMsgTooMany = 1030;        // "Dok. $$$$$$$$: za dużo wartości, część nie sprawdzana"
constexpr int kMsgCheckEnd = 1070;       // "Koniec sprawdzania indeksu"
constexpr int kMsgWorkFile = 1135;       // "Nie można otworzyć zbioru roboczego"

constexpr const char* kBlockFile = ".\\qel1.rob";
constexpr const char* kIndexFile = ".\\qel2.rob";
constexpr const char* kDocs = "xx";
constexpr int kPage = 2048;

// The work files' handles (0 closed) and whether this check made them.
int32_t FD1 = 0, FD2 = 0;
bool g_made1 = false, g_made2 = false;
// Keys in the checked index; records left after phase 2.
int32_t likl = 0, lbla = 0;

// The keys of "qel1.rob" that phase 2 matched, a bit each: per record of
// the file a mask of its (at most 120) keys.
struct Matched {
  uint64_t bits[2];
};
std::vector<Matched> g_matched;
int32_t g_values = 0, g_matchedCount = 0;
bool matched(int32_t rec, int i) {
  return rec >= 0 && static_cast<size_t>(rec) < g_matched.size() && (g_matched[rec].bits[i / 64] >> (i % 64) & 1);
}
void match(int32_t rec, int i) {
  if (rec < 0 || matched(rec, i)) return;
  if (static_cast<size_t>(rec) >= g_matched.size()) g_matched.resize(static_cast<size_t>(rec) * 2 + 64, Matched{});
  g_matched[rec].bits[i / 64] |= uint64_t{1} << (i % 64);
  ++g_matchedCount;
}

// The block data length of "qel1.rob": eight keys.
int blockLengthFor(int keyLength) { return keyLength * 8; }

// The screen follows a long walk every so many steps (and at each
// message): drawing every step would cost more than the step itself.
constexpr int32_t kShowEvery = 256;

// The keys of one document: at most kQueueRoom, each once.
struct DocKeys {
  int count = 0;
  bool full = false;
  int keyLen = 0;
  uint8_t key[kQueueRoom][kKeyRoom];
};
DocKeys g_keys;

int collect(int, void* ctx) {
  DocKeys& d = *static_cast<DocKeys*>(ctx);
  for (int i = 0; i < d.count; ++i)
    if (std::memcmp(d.key[i], KLUCZ, static_cast<size_t>(d.keyLen)) == 0) return 0;
  if (d.count >= kQueueRoom) {
    d.full = true;
    return 0;
  }
  std::memcpy(d.key[d.count++], KLUCZ, kKeyRoom);
  return 0;
}

void docKey(int32_t n, uint8_t out[4]) { le_put32(out, n); }

// Shows a key decoded, length characters from the row's column 5.
void showKey(int row, const uint8_t* key, int length) {
  char text[kKeyRoom * 2 + 1] = {};
  DEKODt(key, text, length, 0);
  text[length] = 0;
  for (int i = 0; i < length; ++i)
    if (text[i] == 0) text[i] = ' ';
  CLREKRi(row);
  EKRpri1(row * 100 + 5, text);
}

void closeWork() {
  if (FD1 != 0) CLOSEF(FD1);
  if (FD2 != 0) CLOSEX(FD2);
  FD1 = FD2 = 0;
}

// Removes the work files this check made, and only those.
void removeWork() {
  closeWork();
  if (g_made1) plat::remove(kBlockFile);
  if (g_made2) plat::remove(kIndexFile);
  g_made1 = g_made2 = false;
}

// Whether the file exists and another program holds it open for writing.
bool heldElsewhere(const char* path, bool index) {
  if (!plat::exists(path)) return false;
  int32_t h = 0, len = 0;
  const int rc = index ? OPENX(path, 'W', &h) : OPENF(path, 'W', &h, &len);
  if (rc == ST_OK) {
    if (index) CLOSEX(h);
    else CLOSEF(h);
  }
  return rc == ST_BUSY;
}

// The document queued keys of the current document (the fill marks).
void queueDocument(int entry) {
  g_keys.count = 0;
  g_keys.full = false;
  g_keys.keyLen = OPIind.e[entry].keyLen;
  for (int i = 0; i < OPIdok1.h.count && !g_keys.full; ++i) {
    const int32_t e = OPIdok1.e[i].element;
    if (e < 0 || e >= OPIstr.count || e >= kMaxElements) continue;
    const StructureElement& s = OPIstr.el[e];
    if (!(s.flags & kElemFillMark) || s.index == 0) continue;
    Xnrind = s.index;
    if (OPIind.e[Xnrind].flags & kIdxComposite) {
      KLfieldKeys(i, collect, &g_keys);
      continue;
    }
    int len = 0;
    const uint8_t* text = KRYtext(i, &len);
    if (text != nullptr) KLkeys(Xnrind, text, collect, &g_keys);
  }
}

}  // namespace

int SPRindX(int row, int32_t done, int32_t total) {
  if (total <= 0) return 0;
  const int64_t permille = static_cast<int64_t>(done) * 1000 / total;
  char text[16];
  std::snprintf(text, sizeof text, "(%3d,%d%%)", static_cast<int>(permille / 10), static_cast<int>(permille % 10));
  EKRpri1(row * 100 + 72, text);
  return 0;
}

int SPRindO(int blockFileMode, int indexFileMode, int create) {
  (void)blockFileMode;
  (void)indexFileMode;
  // The files stay open for writing from their creation to the end of the
  // check: the later phases go on with them.
  if (FD1 != 0 && FD2 != 0) return 0;
  if (create == 0) return BLAN(kMsgWorkFile);
  int rc = MAKEF(kBlockFile, blockLengthFor(create));
  g_made1 = rc == ST_OK;
  int32_t len = 0;
  if (rc == ST_OK) rc = OPENF(kBlockFile, 'W', &FD1, &len);
  if (rc == ST_OK) {
    rc = MAKEX(kIndexFile, kPage);
    g_made2 = rc == ST_OK;
  }
  if (rc == ST_OK) rc = OPENX(kIndexFile, 'W', &FD2);
  if (rc == ST_OK) rc = CREATXa(FD2, kDocs, 1, "l ", 'D', 2);
  if (rc == ST_OK) return 0;
  closeWork();
  // Files of these names that this check did not make: those another check
  // holds open stay; leftovers that nobody holds go, so the next check runs.
  if (!heldElsewhere(kBlockFile, false) && !heldElsewhere(kIndexFile, true)) {
    g_made1 = plat::exists(kBlockFile);
    g_made2 = plat::exists(kIndexFile);
  }
  BLAN(kMsgWorkFile);
  return -1;
}

// ------------------------------------------------------------ phase 1

int SPRind2(int keyLength) {
  if (g_keys.count == 0) return 0;
  // In key order: phase 2 meets a document's keys in that order.
  std::qsort(g_keys.key, static_cast<size_t>(g_keys.count), sizeof g_keys.key[0], [](const void* a, const void* b) {
    return std::memcmp(a, b, static_cast<size_t>(g_keys.keyLen));
  });
  uint8_t record[kQueueRoom * kKeyRoom];
  for (int i = 0; i < g_keys.count; ++i)
    std::memcpy(record + i * keyLength, g_keys.key[i], static_cast<size_t>(keyLength));
  int32_t rec = 0;
  int rc = ADDREC(FD1, &rec, record, g_keys.count * keyLength, 1);
  if (rc != ST_OK && rc != ST_FEWFREE) return BLAwewy();
  g_values += g_keys.count;
  uint8_t key[4];
  docKey(nrdok, key);
  uint8_t data[2];
  le_put16(data, static_cast<int16_t>(g_keys.count));
  rc = ADDKEY(FD2, kDocs, key, rec, data);
  if (rc != ST_OK) BLAwewy();
  return 0;
}

// Reads the keys of a document's record into buffer; their number, or -1
// when the record cannot be read.
int readKeys(int32_t rec, int count, int keyLength, uint8_t* buffer) {
  int32_t len = kQueueRoom * kKeyRoom;
  if (GETREC(FD1, rec, buffer, &len) != ST_OK) return -1;
  const int n = len / keyLength;
  return n < count ? n : count;
}

int SPRind1(int entry) {
  const int keyLength = OPIind.e[entry].keyLen;
  g_matched.clear();
  g_values = g_matchedCount = 0;
  if (SPRindO('W', 'W', keyLength) != 0) return -1;
  INDmen4d(1);
  EKRpri1(800, MZ("Faza 1: wybieranie wartości z dokumentów"));
  EKRpri1(900, MZ("Opracowano dokumentów:"));
  int32_t handled = 0;
  for (nrdok = 1;; ++nrdok) {
    const int rc = CZYTbaz(0, nrdok);
    if (rc == -1) return 0;
    if (rc == 0) {
      queueDocument(entry);
      if (g_keys.full) BLANa(kMsgTooMany, nrdok);
      SPRind2(keyLength);
      ++handled;
      char count[12];
      std::snprintf(count, sizeof count, "%6d", handled % 1000000);
      EKRpri1(929, count);
      SPRindX(8, handled, Ildok);
    }
    if (CZYkon() != 0) return -1;
  }
}

// ------------------------------------------------------------ phase 2

int SPRind4(int entry) {
  const int keyLength = OPIind.e[entry].keyLen;
  uint8_t key[4];
  docKey(IND0.reference, key);
  int32_t rec = 0;
  uint8_t data[4] = {};
  bool found = false;
  if (GETKEY(FD2, kDocs, key, &rec, 'E', nullptr, 2, data) == ST_OK) {
    static uint8_t keys[kQueueRoom * kKeyRoom];
    const int n = readKeys(rec, le_i16(data), keyLength, keys);
    for (int i = 0; i < n && !found; ++i) {
      if (matched(rec, i) || std::memcmp(keys + i * keyLength, IND0.key, static_cast<size_t>(keyLength)) != 0)
        continue;
      match(rec, i);
      found = true;
    }
  }
  if (!found) {
    showKey(13, IND0.key, keyLength);
    BLANa(kMsgNotInDocument, IND0.reference);
  }
  return 0;
}

int SPRind3(int entry) {
  std::memset(IND0.key, 0, sizeof IND0.key);
  IND0.reference = 0;
  if (SPRindO('W', 'R', 0) != 0) return -1;
  EKRpri1(1100, MZ("Faza 2: szukanie w indeksie wartości, których nie ma w dokumentach"));
  EKRpri1(1200, MZ("Aktualnie opracowywana wartość:"));
  KONusu();
  const char s[3] = {OPIind.e[entry].symbol[0], OPIind.e[entry].symbol[1], 0};
  const int keyLength = OPIind.e[entry].keyLen;
  int32_t done = 0;
  for (char mode = 'A';; mode = 'N') {
    if (CZYkon() != 0) return -1;
    const int rc = GETKEY(id[0][1], s, IND0.key, &IND0.reference, mode, nullptr, 0, nullptr);
    if (rc != ST_OK) return 0;
    if (++done % kShowEvery == 1) {
      showKey(13, IND0.key, keyLength);
      SPRindX(11, done, likl);
    }
    SPRind4(entry);
  }
}

// ------------------------------------------------------------ phase 3

int SPRind6(int entry) {
  const int keyLength = OPIind.e[entry].keyLen;
  int32_t reported = 0, walked = 0;
  uint8_t key[4] = {};
  int32_t rec = 0;
  static uint8_t keys[kQueueRoom * kKeyRoom];
  for (char mode = 'A'; reported < lbla; mode = 'N') {
    uint8_t data[4] = {};
    if (GETKEY(FD2, kDocs, key, &rec, mode, nullptr, 2, data) != ST_OK) break;
    const int count = le_i16(data);
    bool left = false;
    for (int i = 0; i < count && !left; ++i) left = !matched(rec, i);
    if (left) {
      char number[12];
      std::snprintf(number, sizeof number, "%6d", le_i32(key) % 1000000);
      EKRpri1(1629, number);
      const int n = readKeys(rec, count, keyLength, keys);
      for (int i = 0; i < n; ++i) {
        if (matched(rec, i)) continue;
        SPRindX(15, ++reported, lbla);
        showKey(17, keys + i * keyLength, keyLength);
        BLAN(kMsgNotInIndex);
      }
    }
    if (++walked % kShowEvery == 0) {
      char number[12];
      std::snprintf(number, sizeof number, "%6d", le_i32(key) % 1000000);
      EKRpri1(1629, number);
      if (CZYkon() != 0) break;
    }
  }
  return 0;
}

int SPRind5(int entry) {
  if (SPRindO('R', 'R', 0) != 0) return -1;
  lbla = g_values - g_matchedCount;
  if (lbla <= 0) return 0;
  EKRpri1(1500, MZ("Faza 3: szukanie w dokumentach wartości, których nie ma w indeksie"));
  EKRpri1(1600, "Opracowywany dokument:");
  KONusu();
  return SPRind6(entry);
}

// ------------------------------------------------------------ the dialog

int SPRind() {
  if (NUXotw4('r', 1) != 0) return -1;
  for (int start = 1; start < OPIind.count;) {
    CLREKR();
    nrdok = 1;
    EKRpri2(630, MZ(" SPRAWDZANIE INDEKSU "));
    INDmen4d(0);
    EKRpri1(300, MZ("Czy sprawdzać indeks:"));
    for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e) OPIstr.el[e].flags &= ~kElemFillMark;
    int chosen = -1;
    bool quit = false;
    for (int k = start; k < OPIind.count && k < kMaxIndexes; ++k) {
      if (OPIind.e[k].keyLen == 0) continue;
      char name[13];
      INDname(k, name);
      EKRpri2(322, name);
      GOTOXY2(336);
      const int a = getznA("TNQ", 2);
      if (a == 'Q') {
        quit = true;
        break;
      }
      if (a == 'T') {
        chosen = k;
        break;
      }
    }
    if (quit || chosen < 0) break;
    start = chosen + 1;
    const char s[3] = {OPIind.e[chosen].symbol[0], OPIind.e[chosen].symbol[1], 0};
    likl = 0;
    INFORB(id[0][1], s, &likl);
    int marked = 0;
    for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e)
      if (OPIstr.el[e].index == chosen) {
        OPIstr.el[e].flags |= kElemFillMark;
        ++marked;
      }
    if (marked == 0) continue;
    int rc = SPRind1(chosen);
    if (rc == 0) rc = SPRind3(chosen);
    if (rc == 0) rc = SPRind5(chosen);
    removeWork();
    if (rc == 0) BLAN(kMsgCheckEnd);
  }
  removeWork();
  ZAMbaz(0);
  return 0;
}
