// The rankings by loan count: see JOXRAN.h.
#include "loans/lib/JOXRAN.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXCZY.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOGR.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSTA.h"
#include "loans/lib/JOXSZU.h"
#include "loans/lib/JOXTYS.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/btree.h"
#include "storage/lebytes.h"

namespace loans {

namespace {

const char kRob[] = "jox.rob";
const char kZaz2[] = "jox2.zaz";

int fdRob = -1;             // the counter file
int32_t dokLiczba = 0;      // the document count (phase 1)
uint16_t maxLicznik = 0;    // the highest counter (phase 2)
int32_t fdSor = 0;          // the sorted file open for browsing
int fdSorLock = -1;         // the shared lock of the browse

std::string sorName() { return LAXstrona == 1 ? "jox0.sor" : "jox1.sor"; }
std::string zazName() { return LAXstrona == 1 ? "jox0.zaz" : "jox1.zaz"; }

// The side's identifier in the st image.
const uint8_t* sideId() { return LAXstrona == 1 ? PTRideST : PTRsygST; }



// Whether a live program browses the side's sorted file: a shared lock
// conflicts with our exclusive one.
bool sorInUse() {
  const int h = plat::open_plain(sorName());
  if (h < 0) return false;
  const bool used = plat::lock_conflicts(h, 0, 0, true) == 1;
  plat::close_settled(h);
  return used;
}

bool readCounter(int32_t n, uint16_t* c) {
  uint8_t b[2];
  if (plat::pread(fdRob, b, 2, 2 * static_cast<int64_t>(n - 1)) != 2) return false;
  *c = le_u16(b);
  return true;
}

bool writeCounter(int32_t n, uint16_t c) {
  uint8_t b[2];
  le_put16(b, c);
  return plat::pwrite(fdRob, b, 2, 2 * static_cast<int64_t>(n - 1)) == 2;
}

// A date YYMMDD as DD.MM.CCYY (the window's century).
void showDate6(int pos, const uint8_t* d) {
  char t[7];
  std::memcpy(t, d, 6);
  t[6] = 0;
  WYPdat1(t, pos);
}

// "(c)" from pos.
void showCount(int pos, int32_t c) {
  const int w = EKRpri1(pos, "(");
  const int v = prid1(pos + w, c);
  EKRpri1(pos + w + v - 1, ")");
}

// The number list's writer: "n, " with a line feed after every eighth.
struct NumberList {
  int fd = -1;
  int inLine = 0;
  bool text = false;
  bool put(int32_t n) {
    if (fd < 0) return true;
    char b[24];
    int len = std::snprintf(b, sizeof b, "%d, ", n);
    if (++inLine == 8) {
      b[len++] = '\n';
      inLine = 0;
    }
    const uint32_t u = static_cast<uint32_t>(len);
    return (text ? plat::write_text(fd, b, u) : plat::write(fd, b, u)) == static_cast<int32_t>(u);
  }
};

// The key of the sorted file: a 32-bit number of loans.
void putKey(uint8_t* k, int32_t v) { le_put32(k, v); }
int32_t getKey(const uint8_t* k) { return le_i32(k); }

}  // namespace

int LAXstrona = 0;

namespace {

// The counter file not made or not taken over (err): a disk that did not
// take it (no room, a failing or a read-only disk, a size limit) is a
// failed write of the run; any other refusal (no rights) leaves the
// ranking not done.  Said either way with the system's reason.  -1.
int robNieMozna(int err) {
  if (plat::store_failed(err)) {
    plat::note_write_failure(err);
  } else {
    NIEwyk();
  }
  BLAD((std::string(BLAtxt(530)) + ": " + BLAsys(err) + " " + kRob).c_str());
  return -1;
}

}  // namespace

// Creates the counter file exclusively and locks it.  A file left by a
// program that has ended (no lock on it) is taken over; one that a live
// program holds is refused with message 750.  0, or -1.
int LAXrobOtw() {
  int h = plat::open(kRob, O_RDWR | O_CREAT | O_EXCL, 0664);
  if (h < 0 && errno == EEXIST) {
    h = plat::open_plain(kRob, O_RDWR);  // a pipe or a folder left there is said
    if (h < 0) return robNieMozna(errno);
    if (plat::lock(h, 0, 0, true, false) != 0) {
      plat::close_settled(h);
      BLAN(750);  // "Zbiory robocze są używane przez inny program"
      return -1;
    }
    if (plat::truncate(h, 0) != 0) {
      const int err = errno;
      plat::close_settled(h);
      return robNieMozna(err);
    }
  } else if (h < 0) {
    return robNieMozna(errno);
  } else if (plat::lock(h, 0, 0, true, false) != 0) {
    const int err = errno;
    plat::close_settled(h);
    plat::remove(kRob);
    return robNieMozna(err);
  }
  fdRob = h;
  return 0;
}
// Removes the counter file, then closes it (its lock held until gone).
void LAXrobZam() {
  if (fdRob < 0) return;
  plat::remove(kRob);
  plat::close_settled(fdRob);
  fdRob = -1;
}

uint16_t LAXlicznik(uint16_t counter) {
  if (counter == 0 || counter == 0xFFFF) return counter;
  return static_cast<uint16_t>(counter + 1);
}

int LAXtysL1() {
  EKRpri1(600, MZ("Faza 1: zakładanie zbioru roboczego"));
  const int db = LAXstrona;
  int32_t estimate = 0;
  INFORMr(id[db][0], &estimate);
  std::vector<uint8_t> chunk;
  chunk.reserve(4096);
  auto flush = [&] {
    const bool ok = chunk.empty() ||
                    plat::write(fdRob, chunk.data(), static_cast<uint32_t>(chunk.size())) ==
                        static_cast<int32_t>(chunk.size());
    chunk.clear();
    return ok;
  };
  int32_t n = 1;
  for (;; ++n) {
    const int r = CZYTbaz(db, n);
    if (r < 0) break;
    chunk.push_back(r == 0 ? 1 : 0);
    chunk.push_back(0);
    if (chunk.size() >= 4096 && !flush()) return -1;
    if (n % 256 == 0) {
      pricp1(640, n, estimate > n ? estimate : n);
      if (CZYkon() != 0) return -1;
    }
  }
  if (!flush()) return -1;
  EKRpri1(640, "                                        ");
  dokLiczba = n - 1;
  return 0;
}

int LAXtysL2a() {
  if (LAXczyN(LAXstrona) != 0) return -1;
  if (OGRdok(LAXstrona, sideId()) != 0) return -1;
  const int32_t n = BUF1nrd;
  if (n < 1 || n > dokLiczba) return -1;
  uint16_t c = 0;
  if (!readCounter(n, &c)) return -1;
  if (c == 0) return -1;
  c = LAXlicznik(c);
  if (c > maxLicznik) maxLicznik = c;
  return writeCounter(n, c) ? 0 : -1;
}

int LAXtysL2() {
  EKRpri1(800, MZ("Faza 2: opracowanie wypożyczeń z dnia"));
  maxLicznik = 1;
  int32_t c = 1;
  for (int state = LAXdaj(0); state == 3; state = LAXdaj(state), ++c) {
    showDate6(839, PTRdrwST);
    showCount(850, c);
    LAXtysL2a();
    if (CZYkon() != 0) return -1;
  }
  CLREKRi(8);
  EKRpri1(800, MZ("Faza 2: opracowanie wypożyczeń - wykonane"));
  if (PoId0 != 2) {
    EKRpri1(900, MZ("Najwięcej wypożyczeń:"));
    prid1(922, maxLicznik - 1);
  }
  return 0;
}

int LAXtysL3() {
  EKRpri1(1100, MZ("Faza 3: uporządkowanie wg liczby wypożyczeń i zapisanie"));
  EKRpri1(1205, MZ("listy dokumentów z licznikiem zero (joxX.zaz)"));
  pricc(1244, LAXstrona == 1 ? '0' : '1');
  if (sorInUse()) {
    BLAN(750);
    return -1;
  }
  plat::remove(zazName());
  plat::remove(sorName());
  NumberList zero;
  zero.text = true;
  zero.fd = plat::open(zazName(), O_WRONLY | O_CREAT | O_EXCL, 0664);
  const char* head = LAXstrona == 1 ? MZ("\nBaza czytelników:") : MZ("\nBaza książek:    ");
  const char* head2 = " dokumenty z licznikiem zero\n";
  if (zero.fd < 0 || plat::write_text(zero.fd, head, static_cast<uint32_t>(std::strlen(head))) < 0 ||
      plat::write_text(zero.fd, head2, static_cast<uint32_t>(std::strlen(head2))) < 0) {
    BLAN(516);  // "Nie można założyć listy dokumentów z licznikiem zero"
    if (zero.fd >= 0) plat::close_settled(zero.fd);
    zero.fd = -1;
  }
  int32_t h = 0;
  if (MAKEX(sorName().c_str(), 2048) != ST_OK || OPENX(sorName().c_str(), 'W', &h) != ST_OK ||
      CREATXa(h, "aa", 1, "l ", 'D', 0) != ST_OK) {
    if (h != 0) CLOSEX(h);
    if (zero.fd >= 0) plat::close_settled(zero.fd);
    BLAN(515);  // "Nie można założyć zbiorów roboczych"
    return -1;
  }
  bool failed = false, stopped = false;
  for (int32_t n = 1; n <= dokLiczba; ++n) {
    uint16_t c = 0;
    if (!readCounter(n, &c)) {
      stopped = true;
      break;
    }
    if (n % 256 == 0 || n == dokLiczba) {
      pricp1(1251, n, dokLiczba);
      if (CZYkon() != 0) {
        stopped = true;
        break;
      }
    }
    if (c == 0) continue;
    const int32_t loans = c - 1;
    if (loans > 0) {
      uint8_t key[4];
      putKey(key, loans);
      if (ADDKEY(h, "aa", key, n, nullptr) != ST_OK) failed = true;
    } else if (!zero.put(n)) {
      failed = true;
    }
  }
  if (CLOSEX(h) != ST_OK) failed = true;
  if (zero.fd >= 0 && plat::close(zero.fd) != 0) failed = true;
  if (stopped) {
    plat::remove(zazName());
    plat::remove(sorName());
    return -1;
  }
  if (failed) BLAN(160);  // "Były blędy w fazie 3"
  return 0;
}

int LAXtysL3b() {
  EKRpri1(1100, MZ("Faza 3: policzenie czytelników / książek"));
  int32_t with = 0, without = 0;
  for (int32_t n = 1; n <= dokLiczba; ++n) {
    uint16_t c = 0;
    if (!readCounter(n, &c)) {
      BLAN(160);
      return -1;
    }
    if (c == 1) ++without;
    if (c > 1) ++with;
    if (n % 256 == 0 || n == dokLiczba) {
      pricp1(1151, n, dokLiczba);
      if (CZYkon() != 0) return -1;
    }
  }
  EKRpri1(1400, MZ("Wypożyczenia"));
  prid1(1420, with);
  EKRpri1(1500, MZ("Brak wypożyczeń:"));
  prid1(1520, without);
  CZYpotw1(2228);
  return 0;
}

int LAXtysL4d() {
  int32_t h = 0;
  if (OPENX(sorName().c_str(), 'R', &h) != ST_OK) return -1;
  NumberList list;
  list.fd = plat::open(kZaz2, O_WRONLY | O_CREAT | O_TRUNC, 0664);
  int rc = list.fd < 0 ? -1 : 0;
  uint8_t key[4] = {};
  int32_t ref = 0;
  for (char mode = 'Z'; rc == 0 && GETKEY(h, "aa", key, &ref, mode, nullptr, 0, nullptr) == ST_OK; mode = 'P')
    if (!list.put(ref)) rc = -2;
  if (list.fd >= 0 && plat::close(list.fd) != 0) rc = -2;
  CLOSEX(h);
  return rc;
}

namespace {

// The browse's position and its count search flag.
uint8_t bKey[4];
int32_t bRef = 0;

void showRanking(int32_t loans) {
  nrdok[LAXstrona] = bRef;
  // The phases' lines go; the panel keeps the width of the desk's panels.
  CLREKR1O(0, 80, 0, 20);
  CZYTdok(0, 0);
  CLREKRi(24);
  EKRpri1(2400, LAXstrona == 1 ? MZ("Czytelnik wypożyczał     ") : MZ("Książka była wypożyczana "));
  prid5(2425, loans);
  EKRpri1(2430, " razy");
}

}  // namespace

int LAXtysL4c(int32_t* count, int32_t* reference) {
  char typed[40] = {};
  GOTOXY2(0x1000 + 2242);
  // Typed in the code page in force, looked for among the side's texts.
  const int typedIn = wsklitM;
  int n = scanjw(typed, 32);
  if (n == 0) return -1;
  OPIkod(typed, n, typedIn, LAXstrona);
  CLREKRi(24);
  EKRpri2(2400, MZ("Szukanie, proszę czekać"));
  EKRpri1(2450, "F10 - przerwanie");
  const int el = nrjox[LAXstrona == 1 ? 2 : 0];
  uint8_t key[4] = {};
  int32_t ref = 0;
  for (char mode = 'Z'; GETKEY(fdSor, "aa", key, &ref, mode, nullptr, 0, nullptr) == ST_OK; mode = 'P') {
    if (CZYTbaz(LAXstrona, ref) == 0) {
      const uint8_t* b = reinterpret_cast<const uint8_t*>(PTRB2);
      for (int i = 0; i < OPIdokD.count; ++i) {
        if (OPIdokD.element[i] != el) continue;
        const uint8_t* t = b + OPIdokD.position[i];
        const int len = textLength(t, 200);
        if (len == n && std::memcmp(t, typed, static_cast<size_t>(n)) == 0) {
          *count = getKey(key);
          *reference = ref;
          return 0;
        }
      }
    }
    if (CZYkon() != 0) {
      *count = getKey(key);
      *reference = ref;
      return 0;
    }
  }
  BLAN(125);  // "Brak takiego identyfikatora"
  return -1;
}

int LAXtysL4b() {
  for (;;) {
    const int k = getzn("*", "*", 2);
    // The browsers' shared keys: the next one down the ranking is the
    // previous entry of the sorted file.
    switch (HLPprz(k, "ogx")) {
      case 1: return 'P';
      case 2: return 'N';
      case 0: return 'C';
      case -1: return 'X';
      case 3: return 'R';
      default: break;
    }
    switch (k) {
      case kKeyF7: return 'Z';
      case kKeyF8: return 'A';
      case kKeyF2: case kKeyF3: MAS(k); return 'F';
      case '/': case '?': case kKeyF6: return 'S';
      default: break;
    }
  }
}

int LAXtysL4a() {
  MENU22();
  char letter = 'Z', last = 'Z';
  bool countSearch = false;
  uint8_t key[4] = {};
  int32_t ref = 0;
  for (;;) {
    std::memcpy(key, bKey, 4);
    ref = bRef;
    const int rc = GETKEY(fdSor, "aa", key, &ref, letter, nullptr, 0, nullptr);
    if (rc == ST_EMPTYINDEX) {
      BLAN(575);  // "Statystyka pusta"
      return 0;
    }
    if (rc == ST_NOKEY) {
      if (countSearch) {
        countSearch = false;
        letter = 'Z';
        continue;
      }
      BLAN(190);  // "Koniec"
      if (letter == 'Z' || letter == 'A') return 0;
      letter = 'F';
      continue;
    }
    if (rc != ST_OK) {
      BLAwewy();
      if (letter == 'F') return 0;
      letter = 'F';
      continue;
    }
    countSearch = false;
    std::memcpy(bKey, key, 4);
    bRef = ref;
    showRanking(getKey(key));
    int a = LAXtysL4b();
    if (a == 'R') a = last;
    switch (a) {
      case 'C': return 0;
      case 'X': return -1;
      case 'S': {
        // Over the key bar's numbers, which the menu puts back: the whole
        // row, so that none stands after the words.
        CLREKRi(21);
        GOTOXY2(0x1000 + 2100 + EKRpri1(2100, MZ("Szukać wg identyfikatora (I) czy liczby wypożyczeń (L), Enter = rezygnacja")) + 1);
        int k = 0;
        while (k != 'I' && k != 'L' && k != kKeyEnter) k = getzn("*", "*", 2);
        letter = 'F';  // the same entry
        if (k == 'L') {
          EKRpri1(2200, MZ("Podaj interesującą cię liczbę wypożyczeń"));
          GOTOXY2(0x1000 + 2242);
          int v = 0;
          scanjwn(&v);
          putKey(bKey, v);
          bRef = 0;
          letter = 'N';
          countSearch = true;
        } else if (k == 'I') {
          EKRpri1(2200, "Podaj identyfikator");
          int32_t c = 0, r = 0;
          if (LAXtysL4c(&c, &r) == 0) {
            putKey(bKey, c);
            bRef = r;
          }
        }
        MENU22();
        break;
      }
      default:
        letter = static_cast<char>(a);
        if (a != 'F') last = static_cast<char>(a);
        break;
    }
  }
}

int LAXtysL4() {
  // The list of the ranking that the disk did not take is said.
  if (LAXtysL4d() == -2) BLAwewy();
  EKRllpp = LAXstrona;
  USTpanel(LAXstrona);
  EKRpri1(1400, MZ("Faza 4: przeglądanie dokumentów wg liczby wypożyczeń"));
  fdSorLock = plat::open_plain(sorName());
  if (fdSorLock >= 0) plat::lock(fdSorLock, 0, 0, false, false);
  if (OPENX(sorName().c_str(), 'R', &fdSor) != ST_OK) {
    if (fdSorLock >= 0) plat::close_settled(fdSorLock);
    fdSorLock = -1;
    BLAN(435);  // "Nie można otworzyć zbiorów roboczych"
    return 0;
  }
  std::memset(bKey, 0, sizeof bKey);
  bRef = 0;
  const int rc = LAXtysL4a();
  CLOSEX(fdSor);
  fdSor = 0;
  if (fdSorLock >= 0) plat::close_settled(fdSorLock);
  fdSorLock = -1;
  return rc;
}

int LAXtysL(int s) {
  LAXstrona = s;
  CLREKR();
  LAXrodz = 0;
  LAXzwr = 0;
  LAXdzien = 0;
  if (LAXstrona == 1) EKRpri2(15, MZ(" PRZEGLĄDANIE CZYTELNIKÓW wg LICZBY WYPOŻYCZEŃ "));
  else EKRpri2(17, MZ(" PRZEGLĄDANIE KSIĄŻEK wg LICZBY WYPOŻYCZEŃ "));
  EKRllpp = LAXstrona;
  bool made = false;
  if (PoId0 != 2) {
    if (MAKEX(sorName().c_str(), 2048) == ST_OK) {
      made = true;
    } else {
      EKRpri1(100, MZ("Czy korzystać z poprzednio założonego zbioru [T/N]"));
      GOTOXY2(0x1000 + 152);
      int k = 0;
      while (k != 'T' && k != 'N') k = getzn("*", "*", 2);
      if (k == 'T') return LAXtysL4();
    }
  }
  CLREKRi(1);
  // A sorted file made only to test for an earlier one goes when the run
  // does not come to phase 3.
  auto dropMade = [&] {
    if (made) plat::remove(sorName());
  };
  if (LAXokr() != 0) {
    dropMade();
    return 0;
  }
  DajPoId(3, LAXstrona == 0, LAXstrona == 1);
  CLREKRi(22);
  CLREKRi(23);
  if (LAXrobOtw() != 0) {
    dropMade();
    return 0;
  }
  int rc = LAXtysL1();
  if (rc == 0) rc = LAXtysL2();
  if (rc == 0) {
    if (PoId0 == 2) {
      dropMade();
      rc = LAXtysL3b();
    } else {
      rc = LAXtysL3();
    }
  } else {
    dropMade();
  }
  LAXrobZam();
  if (PoId0 == 2 || rc < 0) return 0;
  return LAXtysL4();
}

}  // namespace loans
