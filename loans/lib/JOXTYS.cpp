// The statistics of the loans desk: see JOXTYS.h.
#include "loans/lib/JOXTYS.h"

#include <cstring>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDEF.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXOGR.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSTA.h"
#include "loans/lib/JOXWYN.h"
#include "loans/lib/WEWYekr.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

namespace loans {

namespace {

// The structure OPIstr holds: -1 none of the pair's.
int strDb = -1;

// The core's record buffer, when the program has none of its own.
std::vector<unsigned char> recordBuffer;

// The document found by OGRdok (record buffer PTRB2, entries OPIdokD) as
// the core's current document (BUFOR1, OPIdok1), with db's structure.
void asCurrent(int db) {
  LAXbaza(db);
  const int32_t t = OPIdokD.textEnd < DLBUF ? OPIdokD.textEnd : DLBUF;
  std::memcpy(BUFOR1, PTRB2, static_cast<size_t>(t > 0 ? t : 0));
  OPIdok1.h = {};
  const int n = OPIdokD.count < kDocEntryRoom ? OPIdokD.count : kDocEntryRoom;
  OPIdok1.h.count = static_cast<int16_t>(n);
  for (int i = 0; i < n; ++i) {
    OPIdok1.e[i].element = OPIdokD.element[i];
    OPIdok1.e[i].position = static_cast<uint16_t>(OPIdokD.position[i]);
  }
}

// The loan's document of db (0 books, 1 readers) by its coded identifier.
int readById(int db, const uint8_t* id32) {
  if (OGRdok(db, id32) != 0) return -1;
  asCurrent(db);
  return 0;
}

// A text coded as identifiers and the filter text are (index-key codes,
// with the options of the books' identifier index).
int coded(const uint8_t* text, int n, uint8_t* out, int room) {
  return KLwar(KLUkod[0], text, n, out, room, false);
}

}  // namespace

void LAXbaza(int db) {
  if (db == strDb || db < 0 || db > 1) return;
  const StructureTable& s = OPIstrD[db];
  OPIstr.count = s.count;
  std::memcpy(OPIstr.el, s.el, sizeof(StructureElement) * static_cast<size_t>(s.count));
  strDb = db;
}

void LAXwiaz() {
  LAXczytId = readById;
  LAXsygEl = nrjox[0];
  strDb = -1;
  if (BUFOR1 == nullptr) {
    recordBuffer.assign(static_cast<size_t>(DLBUF) + 16, 0);
    BUFOR1 = recordBuffer.data();
  }
}

// The filter by a subfield of the book: the book's document found by the
// loan's book identifier, the occurrence of the copy's identifier subfield
// coding to it, and in that field occurrence the chosen subfield, whose
// coded text must begin with the filter text (or contain it after a
// leading '*').
int LAXczyNpod() {
  if (OGRdok(0, PTRsygST) != 0) return 1;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(PTRB2);
  const int idEl = nrjox[0];
  for (int i = 0; i < OPIdokD.count; ++i) {
    if (OPIdokD.element[i] != idEl) continue;
    uint8_t key[kIdLen];
    if (KLUbud(b + OPIdokD.position[i], key, 0) != 0 || std::memcmp(key, PTRsygST, kIdLen) != 0) continue;
    // The copy's field occurrence: back to its field, on over its subfields.
    int f = i;
    while (f > 0 && CZYpole(OPIdokD.element[f], 0)) --f;
    for (int j = f + 1; j < OPIdokD.count && CZYpole(OPIdokD.element[j], 0); ++j) {
      if (OPIdokD.element[j] != PoIdN) continue;
      const int32_t p = OPIdokD.position[j];
      if (p < 0 || p >= OPIdokD.textEnd) return 1;
      uint8_t text[256];
      const int n = coded(b + p, textLength(b + p, OPIdokD.textEnd - p), text, sizeof text);
      const bool anywhere = PoId[0] == '*';
      const uint8_t* want = PoId + (anywhere ? 1 : 0);
      const int all = PoIdL >= 0 ? PoIdL : static_cast<int>(strnlen(reinterpret_cast<const char*>(PoId), sizeof PoId));
      const int m = anywhere ? all - 1 : all;
      if (m == 0) return 0;
      if (!anywhere) return n >= m && std::memcmp(text, want, static_cast<size_t>(m)) == 0 ? 0 : 1;
      for (int s = 0; s + m <= n; ++s)
        if (std::memcmp(text + s, want, static_cast<size_t>(m)) == 0) return 0;
      return 1;
    }
    return 1;
  }
  return 1;
}

int DajPoId(int r, int askFull, int readers) {
  if (PoId0 != 2) return 0;
  PoIdN = 0;
  PoIdL = -1;
  std::memset(PoId, 0, sizeof PoId);
  if (!readers) {
    EKRpri1(r * 100, MZ("Podaj podpole (* - identyfikator, ? - help):  "));
    char name[16] = {};
    GOTOXY2(r * 100 + 46);
    int n = scanjw(name, 12);
    const int field = nrjox[6];
    if (n == 1 && name[0] == '?') {
      HLPstr(2, field);
      n = static_cast<uint8_t>(ROBtmp[0]);
      if (n > 12) n = 12;
      std::memcpy(name, ROBtmp + 1, static_cast<size_t>(n));
      name[n] = 0;
      EKRpri1(r * 100 + 46, name);
    }
    if (n == 0) {
      PoId0 = 1;
      return 0;
    }
    if (!(n == 1 && name[0] == '*')) {
      const int e = SZSTRQ(name, n, field);
      if (e < 0) {
        // No such subfield: an empty text, every loan passes.
        BLAN(135);
        PoId0 = 1;
        return 0;
      }
      PoIdN = e;
    }
  }
  EKRpri1((r + 1) * 100, "Podaj tekst ");
  if (!readers && PoIdN != 0) EKRpri1((r + 1) * 100 + 12, MZ("(poprzedź * gdy nie od początku) "));
  char text[16] = {};
  GOTOXY2((r + 1) * 100 + 46);
  const int n = scanjw(text, 9);
  // The text after a leading '*' coded as identifiers are, zero codes
  // included, so that "Ż-1" matches the identifier Ż-101.
  int k = 0;
  if (n > 0 && text[0] == '*') PoId[k++] = '*';
  k += coded(reinterpret_cast<const uint8_t*>(text) + k, n - k, PoId + k, static_cast<int>(sizeof PoId) - k);
  PoIdL = k;
  if (askFull) {
    EKRpri1((r + 2) * 100, MZ("Pełny przegląd (P) czy liczba wypożyczeń (W)"));
    GOTOXY2((r + 2) * 100 + 46);
    for (;;) {
      const int key = getzn("*", "*", 2);
      if (key == 'P') {
        PoId0 = 3;
        break;
      }
      if (key == 'W') break;
    }
  }
  return 0;
}

int LAXokr3() {
  static const FormField kPola[] = {{2, 20, 4, 'R', 0}, {2, 25, 2, 'm', 4},  {2, 28, 2, 'd', 6},
                                    {2, 40, 4, 'R', 8}, {2, 45, 2, 'm', 12}, {2, 48, 2, 'd', 14},
                                    {0, 0, 0, 0, 0}};
  uint8_t rows[25] = {};
  rows[2] = 1;
  CLREKRi(1);
  EKRpri1(100, "Dla jakiego okresu?");
  EKRpri1(217, "od     .  .");
  EKRpri1(237, "do     .  .");
  EKRpri1(2207, MZ("Dopuszczalne daty: 1992.01.01 - dziś"));
  EKRpri1(2310, MZ("(naciśnięcie gwiazdki wprowadza bieżący"));
  EKRpri1(2350, MZ("rok, miesiąc lub dzień)"));
  WEWYpol = kPola;
  WEWYbuf = LAXopis.from;  // the from date, then the to date
  WEWYwid = rows;
  for (;;) {
    WEWYekr(0);
    if (LAXokr3a() == 0) break;
    BLAN(295);  // "Niepoprawne dane"
  }
  CLREKRi(22);
  CLREKRi(23);
  return 0;
}

int LAXokr() {
  EKRpri1(100, MZ("Dla jakiego okresu (naciśnij właściwą cyfrę):"));
  EKRpri1(217, MZ("1. od początku roku"));
  EKRpri1(317, MZ("2. od początku miesiąca"));
  EKRpri1(417, MZ("3. tylko dzień dzisiejszy"));
  EKRpri1(517, "4. dla innego okresu");
  GOTOXY2(0x1000 + 148);
  int k = 0;
  while (k != kKeyEnter && (k < '1' || k > '4')) k = getzn("*", "*", 2);
  for (int r = 1; r <= 5; ++r) CLREKRi(r);
  if (k == kKeyEnter) return -1;
  if (k == '4') return LAXokr3();
  return LAXokr1(k - '0');
}

int LAXtys() {
  CLREKR();
  // "Stat. wypoż. (W, Z, V, X lub Y - patrz help), książek (K) czy
  // czytelników (C)" with the key letters marked.
  EKRpri1(0, MZ("Stat. wypoż. (W, Z, V, X lub Y - patrz help), książek (K) czy czytelników (C)"));
  for (int c : {14, 17, 20, 23, 29, 55, 75}) DISPpod(0, c);
  EKRpri1(100, MZ("(\"?\" - help, \"Enter\" - rezygnować)"));
  int k = 0;
  for (;;) {
    GOTOXY2(0x1000 + 78);
    k = getzn("*", "*", 2);
    if (k == kKeyF1) k = '?';
    if (k == kKeyF10) k = kKeyEnter;
    if (k == kKeyEnter) return 0;
    if (k == '?') {
      HLPszu("lax", 0);
      continue;
    }
    if (k > 0 && LAXrodzaj(k) == 0) break;
  }
  if (LAXrodz == 1) EKRllpp = 0;
  if (LAXrodz == 2) EKRllpp = 1;
  CLREKR();
  if (LAXrodz != 0) {
    const int w = EKRpri1(0, "Statystyka dotyczy bazy ");
    EKRpri1(w, LAXrodz == 1 ? MZ("książek") : MZ("czytelników"));
  } else {
    EKRpri2(25, MZ(" STATYSTYKA WYPOŻYCZEŃ "));
    // Counted over the history: not from one that is not whole.
    if (JOXspojnyPrzed("ST") != 0) return 0;
    if (LAXokr() != 0) return 0;
    if (PoId0 == 2) DajPoId(3, 0, 1);
  }
  if (LAXdef() != 0) return 0;
  LAXzer();
  if (PISZwyn0(LAXopis.n + 11) != 0) return 0;
  KURSOR(0);
  // The structure the desk had current comes back after the run.
  static StructureTable kept;
  kept = OPIstr;
  LAXwiaz();
  int rc;
  if (LAXrodz == 0) {
    rc = LAXtysW();
  } else {
    const int db = LAXrodz - 1;
    LAXbaza(db);
    rc = LAXtysB(db);
  }
  if (rc == 0) LAXwyp();
  PISZwyn2();
  OPIstr = kept;
  strDb = -1;
  return 0;
}

}  // namespace loans
