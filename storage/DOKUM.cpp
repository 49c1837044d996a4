// Documents: reading, splitting and joining the stored form, writing with
// the automatic numbering, deleting, and recoding texts of other slots.
#include "storage/DOKUM.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/blockfile.h"

DocumentDescriptor OPIdok1;
DocumentDescriptor OPIdok;
int NRbazy = 0;
int wskzgo[6] = {};
int16_t* OPN[6] = {};

// ------------------------------------------------------------ byte layouts

namespace {

void put16(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void put32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int32_t get32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

void packDocHeader(const DocumentHeader& h, uint8_t* out22) {
  std::memcpy(out22, h.entryDate, 6);
  std::memcpy(out22 + 6, h.modDate, 6);
  put16(out22 + 12, h.count);
  put32(out22 + 14, h.superior);
  put32(out22 + 18, h.subordinates);
}

void unpackDocHeader(const uint8_t* in22, DocumentHeader& h) {
  std::memcpy(h.entryDate, in22, 6);
  std::memcpy(h.modDate, in22 + 6, 6);
  h.count = static_cast<int16_t>(get16(in22 + 12));
  h.superior = get32(in22 + 14);
  h.subordinates = get32(in22 + 18);
}

void packDocEntry(const ElementEntry& e, uint8_t* out6) {
  put32(out6, e.element);
  put16(out6 + 4, e.position);
}

void unpackDocEntry(const uint8_t* in6, ElementEntry& e) {
  e.element = get32(in6);
  e.position = get16(in6 + 4);
}

// ------------------------------------------------------------ recoding

int KODbaze(int slot, void* buffer, int32_t length) {
  if (slot < 0 || slot >= kSlots) return 0;
  int from = wsklitB[slot];
  int to = wsklitM;
  if (from == to) return 0;
  uint8_t* p = static_cast<uint8_t*>(buffer);
  for (int32_t i = 0; i < length; ++i) p[i] = static_cast<uint8_t>(WGtab(p[i], 2 * from + 3, 2 * to + 3, 4));
  return 0;
}

// ------------------------------------------------------ splitting, joining

int MOVopi1() {
  const int32_t L = BUFmy1;
  if (BUFOR1 == nullptr || L <= kDocHeaderSize || L >= DLBUF) return -1;
  uint8_t* head = BUFOR1 + (L - kDocHeaderSize);
  unpackDocHeader(head, OPIdok1.h);
  std::memset(head, ' ', kDocHeaderSize);
  const int32_t n = OPIdok1.h.count;
  if (n < 0 || n > kDocMaxEntries) return -1;
  const int32_t t = L - kDocHeaderSize - kDocEntrySize * n;
  if (t <= 0) return -1;
  uint8_t* dir = BUFOR1 + t;
  for (int32_t i = 0; i < n; ++i) unpackDocEntry(dir + kDocEntrySize * i, OPIdok1.e[i]);
  std::memset(dir, ' ', static_cast<size_t>(kDocEntrySize * n));
  BUFmy1 = t;
  return 0;
}

int MOVopi2() {
  const int32_t t = BUFmy1;
  const int32_t n = OPIdok1.h.count;
  if (BUFOR1 == nullptr || t < 0 || n < 0 || n > kDocMaxEntries) return -1;
  if (kDocEntrySize * n + t + kDocHeaderSize >= DLBUF) return -1;
  uint8_t* dir = BUFOR1 + t;
  for (int32_t i = 0; i < n; ++i) packDocEntry(OPIdok1.e[i], dir + kDocEntrySize * i);
  packDocHeader(OPIdok1.h, dir + kDocEntrySize * n);
  BUFmy1 = t + kDocEntrySize * n + kDocHeaderSize;
  return 0;
}

// ---------------------------------------------------------------- reading

int CZYTbaz(int slot, int32_t n) {
  if (slot == -1) {
    slot = 0;
    n = nrdok;
  }
  if (n == 0) return -1;
  if (slot < 0 || slot >= kSlots || BUFOR1 == nullptr) return 1;
  int32_t len = DLBUF;
  int rc = GETREC(id[slot][0], n, BUFOR1, &len);
  if (rc == ST_OK) {
    BUFmy1 = len;
    if (MOVopi1() != 0) {
      errno = 0;
      BLAczyt();
      return 1;
    }
    BUF1wsk = 0;
    NRbazy = slot;
    KODbaze(slot, BUFOR1, BUFmy1);
    return 0;
  }
  if (rc == ST_OSERR) {
    BLAczyt();
    return 1;
  }
  if (rc == ST_NORECORD) return 1;
  if (rc == ST_BADNUMBER) return -1;
  // A damaged block chain spoils this one record only: it is reported and
  // counts as unreadable, so a scan over the database goes on.
  if (rc >= ST_FREEHEAD && rc <= ST_PUTCHAIN) {
    errno = 0;
    BLAczyt();
    return 1;
  }
  FATAL(rc, 2);
}

int32_t DOKzakres(int slot, int32_t from, int32_t to) {
  if (slot < 0 || slot >= kSlots) return 0;
  int32_t count = 0;
  uint8_t none[1];
  for (int32_t n = from < 1 ? 1 : from; n <= to; ++n) {
    int32_t len = 0;  // the first block only: whether n starts a document
    const int rc = GETREC(id[slot][0], n, none, &len);
    if (rc == ST_BADNUMBER) break;  // past the end of the file
    if (rc != ST_NORECORD) ++count;
  }
  return count;
}

int CZYTbaz0() {
  int rc = CZYTbaz(-1, 0);
  if (rc != 0) BLAN(25);
  return rc;
}

int CZYTbaz1() {
  for (;;) {
    int rc = CZYTbaz(-1, 0);
    if (rc == 0 || rc == -1) return rc;
    if (CZYkon() != 0) return 67;
    nrdok += KIERsz;
  }
}

int CZYTbaz2(int slot, int32_t n, int keepAll) {
  if (CZYTbaz(slot, n) != 0) {
    BLAN(340);
    return -1;
  }
  if (slot < 0 || slot >= kSlots || wskzgo[slot] != 1) return 0;
  const int16_t* map = OPN[slot];
  int32_t k = 0;
  for (int32_t i = 0; i < OPIdok1.h.count; ++i) {
    ElementEntry e = OPIdok1.e[i];
    bool known = e.element >= 0 && e.element < kMaxElements;
    if (keepAll) {
      bool marked = known && e.element < OPIstr.count && (OPIstr.el[e.element].rowMask & (1 << slot));
      e.element = marked ? 1 : 0;
    } else {
      int32_t to = (known && map != nullptr) ? map[e.element] : -1;
      if (to < 0) continue;
      e.element = to;
    }
    OPIdok1.e[k++] = e;
  }
  OPIdok1.h.count = static_cast<int16_t>(k);
  NRbazy = 0;
  return 0;
}

// ---------------------------------------------------------------- writing

namespace {

// The automatic numbering of the texts t bytes long in BUFOR1.  Issued
// numbers are listed in `issued`.  A number with more digits than its
// placeholder is refused (message 627) and the placeholder left as typed.
void numberPlaceholders(int32_t t, std::string& issued, bool& any) {
  const bool shifted = (MENwskIm & kMenImWidePlaceholder) != 0;
  for (int k = 0; k < 4; ++k) {
    int32_t& counter = symboN[k];
    const int w = counter & 15;
    if (w == 0) continue;
    const uint8_t* sym = symboL + 4 * k;
    int s = 0;
    while (s < 4 && sym[s] != 0) ++s;
    if (s == 0) continue;
    for (int32_t p = 0; p + s <= t; ++p) {
      if (std::memcmp(BUFOR1 + p, sym, static_cast<size_t>(s)) != 0) continue;
      auto run = [&](uint8_t c) {
        int32_t q = p + s, m = 0;
        while (q < t && BUFOR1[q] == c) ++q, ++m;
        return shifted ? m + 1 : m;
      };
      int32_t v;
      bool next;
      if (run('_') == w) {
        v = counter / 16;
        next = true;
      } else if (run('#') == w) {
        v = counter / 16 - 1;
        next = false;
      } else {
        continue;
      }
      int32_t limit = 1;
      for (int i = 0; i < w; ++i) limit *= 10;
      if (v < 0 || v >= limit || (next && counter > INT32_MAX - 16)) {
        BLAN(627);
        continue;
      }
      const int32_t at = shifted ? p + s - 1 : p + s;
      int32_t x = v;
      for (int i = w - 1; i >= 0; --i) {
        BUFOR1[at + i] = static_cast<uint8_t>('0' + x % 10);
        x /= 10;
      }
      any = true;
      if (issued.size() < 54) {
        issued.append(reinterpret_cast<const char*>(BUFOR1 + p), static_cast<size_t>(at + w - p));
        issued += ' ';
      }
      if (next) counter += 16;
    }
  }
  if (issued.size() > 54) issued = issued.substr(0, 51) + "...";
}

// In access c slot 0's .baz is open for writing around each write: 0, or
// the failure of OTWbazRb.  In access w it stays open for writing, unless
// its write open could not be made again after a save (a full disk): it is
// then open for reading only, and the write open is tried again now (-1
// when it fails, said; nothing is written).
int reopenBaz(int slot, char letter) {
  if (slot != 0) return 0;
  // A save that could not be begun whole writes nothing.
  if (letter == 'w' && OTWbazRefused()) return -1;
  if (wskop1 == 'c') return OTWbazRb(letter);
  const int idx = wskop1 == 'w' && letter == 'w' && id[0][0] != 0 ? SZUFD(id[0][0]) : -1;
  if (idx < 0 || metrpo[idx].access == 2) return 0;
  return OTWbazRb('w') == 0 ? 0 : -1;
}

// Ends the write of a record that gave rc: in access c the write open
// closes here, and only that close puts the record on the disk, so a close
// that failed makes the write a failure (512, errno set), said already by
// the reopen (*said).
int endWrite(int slot, int rc, bool* said) {
  int err = errno;
  *said = reopenBaz(slot, 'r') == -2;
  if (*said && (rc == ST_OK || rc == ST_FEWFREE)) return ST_OSERR;
  errno = err;
  return rc;
}

}  // namespace

int PISZbaz(int target, int32_t n) {
  const int slot = target % 16;
  const int show = target / 16;
  if (slot < 0 || slot >= kSlots || BUFOR1 == nullptr) return -2;
  const int32_t t = BUFmy1;
  if (MOVopi2() != 0) {
    BLAN(665);
    return -3;
  }
  if (reopenBaz(slot, 'w') != 0) return -1;
  const bool banner = show && WskSygnMod == 0;
  if (banner) EKRpri(23, 0, n > 0 ? MZ("modyfikacja dokumentu") : MZ("wprowadzanie dokumentu"), EmrniZ, 0);

  std::string issued;
  bool any = false;
  int32_t counters[4];
  std::memcpy(counters, symboN, sizeof counters);
  if (slot == 0 && !(MENwskI & kMenINoNumbering)) numberPlaceholders(t, issued, any);

  int rc;
  if (n > 0) {
    rc = PUTREC(id[slot][0], n, BUFOR1, BUFmy1);
  } else {
    int32_t rec = 0;
    rc = ADDREC(id[slot][0], &rec, BUFOR1, BUFmy1, n == -1 ? 0 : 1);
    if (rc == ST_OK || rc == ST_FEWFREE) nrdok = rec;
  }
  if (banner) CLREKRi(23);
  bool said = false;
  rc = endWrite(slot, rc, &said);
  const int err = errno;
  // Only a write that reached the file is logged.
  if (slot == 0 && (rc == ST_OK || rc == ST_FEWFREE)) LOGlog(n, 'M');
  errno = err;
  if (rc == ST_OSERR) {
    // Nothing was written: the numbers go back for the next write.
    std::memcpy(symboN, counters, sizeof counters);
    if (!said) BLAwewy();
    return -2;
  }
  if (rc != ST_OK) FATAL(rc, 3);
  if (any && (MENwskI2 & kMenI2ShowNumbers)) {
    RAMAx(3505);
    EKRpri(7, 27, MZ(" wprowadzone numeratory "), EreviZ, 0);
    EKRpri(10, 8, issued.c_str(), EnoriZ, 0);
    GETdow(1228);
    EKRdisTi();
  }
  return 0;
}

int USUZbaz(int slot, int32_t n) {
  if (slot < 0 || slot >= kSlots) return -2;
  if (reopenBaz(slot, 'w') != 0) return -1;
  bool said = false;
  int rc = endWrite(slot, DELREC(id[slot][0], n), &said);
  const int err = errno;
  if (rc == ST_OK) LOGlog(n, 'U');
  errno = err;
  if (rc == ST_OSERR) {
    if (!said) BLAwewy();
    return -2;
  }
  if (rc != ST_OK) FATAL(rc, 5);
  return 0;
}
