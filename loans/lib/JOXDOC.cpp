/*
 * Extends a composed reader document in place and answers layout questions about descriptions and
 * panels. DOCZjox runs DOCZjoxX per loan kind and reader identifier; that walks the index through
 * DOCZjoxI, which appends entries with DOCZjoxP while DOCZjoxX fills OPIsyg in step. The index key
 * buffers, the record buffer and Daty are shared, so the document must already be read and the
 * walk leaves its last key behind. The accessors take their database from EKRllpp, unless it is
 * passed to them.
 */
#include "loans/lib/JOXDOC.h"

#include <cstdio>
#include <cstring>

#include "console/ROZNE.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "console/mazovia.h"

namespace loans {

ReaderItems OPIsyg = {};
uint8_t KRYTsyg[32] = {};
bool KRYTsygL = false;
int32_t MONlic = 0;
PanelDocument OPIdokP[2];
char* EKRbuf[2] = {};
uint8_t* EKRatr[2] = {};
int32_t EKRdlb[2] = {};
int EKRindSZ = 80;
int EKRdlw = 78;

namespace {

bool full = false;  // the item list reached its bound (message shown)

// The pseudo-elements are the last three of the readers description: with 50 elements, k 0, 1 and
// 2 give 47, 48 and 49.
int pseudo(int k) { return OPIstrD[1].count - 3 + k; }

}  // namespace

int DOCZjoxP(int element, const char* text, int n) {
  const int32_t at = OPIdokD.textEnd;
  // Besides the texts, room is kept for 6 bytes per entry and 22 more: at 1000 with n 8 and 9
  // entries present, 1000 + 9 + 60 + 22 = 1091 must stay below DLBUF1. A refusal leaves the
  // document untouched.
  if (n < 0 || OPIdokD.count >= 19999 || at + n + 1 + 6 * (OPIdokD.count + 1) + 22 >= DLBUF1) return -1;
  if (n > 0) std::memcpy(PTRB2 + at, text, static_cast<size_t>(n));
  PTRB2[at + n] = static_cast<char>(0xFD);
  OPIdokD.element[OPIdokD.count] = element;
  OPIdokD.position[OPIdokD.count] = at;
  ++OPIdokD.count;
  OPIdokD.textEnd = at + n + 1;
  return 0;
}

int DOCZjoxI(bool first, int kind, int32_t* reference, const uint8_t* id) {
  const char* sym = kind ? "pr" : "pw";
  const uint8_t* key = kind ? OPIindRP : OPIindWP;
  if (INDget(sym, reference, 'N') != 0) return -1;
  // The index runs on into the next reader's keys, so a changed first half ends the walk.
  if (std::memcmp(key, id, 32) != 0) return -1;
  const uint8_t* book = key + 32;
  bool zero = true;
  for (int i = 0; i < 32; ++i) zero = zero && book[i] == 0;
  if (zero) return 67;
  if (OPIsyg.count >= kSygMax) {
    if (!full) BLAN(5);
    full = true;
    return -1;
  }
  // P is written only once a real book is found, so a kind with nothing to show gets no empty P
  // field.
  if (first && DOCZjoxP(pseudo(0)) != 0) return -1;
  char text[40];
  int n = 32;
  while (n > 0 && book[n - 1] == 0) --n;
  KLUdek(book, text, n);
  return DOCZjoxP(pseudo(1), text, n) == 0 ? 0 : -1;
}

int DOCZjoxX(int kind, const uint8_t* id) {
  uint8_t* key = kind ? OPIindRP : OPIindWP;
  // A zero second half with reference 0 places the walk before the reader's first book.
  std::memset(key, 0, 64);
  std::memcpy(key, id, 32);
  int32_t today = 0;
  std::memcpy(&today, Daty + 8, sizeof today);
  bool first = true;
  int32_t ref = 0;  // 'N' goes on after (key, reference)
  for (;;) {
    const int r = DOCZjoxI(first, kind, &ref, id);
    // Leaves first set, so P still precedes the first entry that has a book.
    if (r == 67) continue;
    if (r != 0) return 0;
    first = false;
    const uint8_t* book = key + 32;
    char status = 'R';
    if (!kind) {
      LoanBlock b = blokWP();
      // Reminders of 2, 1 and 3 make MONlic 3 under the option and 6 without it.
      if (opcje.NIEdru2 & kOpt2MaxReminders) MONlic = b.reminders > MONlic ? b.reminders : MONlic;
      else MONlic += b.reminders;
      status = DniPrzetrz(b.day, b.period, today) > 0 ? 'P' : 'W';
    }
    // Compared before count grows, so selected is the index this item is about to get; once it is
    // set, later matches no longer change it.
    if (OPIsyg.selected == -2 && KRYTsygL && std::memcmp(book, KRYTsyg, 32) == 0) OPIsyg.selected = OPIsyg.count;
    std::memcpy(OPIsyg.key[OPIsyg.count], book, 32);
    OPIsyg.status[OPIsyg.count++] = status;
  }
}

int DOCZjox() {
  // A P entry already present means the items were added earlier; adding again would double them.
  for (int i = 0; i < OPIdokD.count; ++i)
    if (OPIdokD.element[i] == pseudo(0)) return 0;
  int keep = OPIsyg.selected;
  OPIsyg.count = 0;
  if (USTdat() != 0) return -1;
  OPIsyg.selected = keep == -2 ? -2 : 0;
  MONlic = 0;
  full = false;
  const int ide = nrjox[2];
  // The count is fixed before anything is appended, so the loops below visit only the entries the
  // record came with.
  const int own = OPIdokD.count;
  for (int kind = 0; kind < 2 && !full; ++kind) {
    for (int i = 0; i < own && !full; ++i) {
      if (OPIdokD.element[i] != ide) continue;
      uint8_t id[32];
      if (KLUbud(reinterpret_cast<const uint8_t*>(PTRB2) + OPIdokD.position[i], id, 1) != 0) return -1;
      DOCZjoxX(kind, id);
    }
  }
  if (FDpod > 0) {
    for (int i = 0; i < own; ++i) {
      if (OPIdokD.element[i] != ide) continue;
      uint8_t id[32];
      if (KLUbud(reinterpret_cast<const uint8_t*>(PTRB2) + OPIdokD.position[i], id, 1) != 0) return -1;
      int32_t keepJox = FDjox;
      // INDget works on FDjox, so the second loans file stands in for it during the count and must
      // be swapped back before anything else uses the index.
      FDjox = FDpod;
      std::memset(OPIindWP, 0, 64);
      std::memcpy(OPIindWP, id, 32);
      int n = 0;
      int32_t ref = 0;
      while (INDget("pw", &ref, 'N') == 0 && std::memcmp(OPIindWP, id, 32) == 0) ++n;
      FDjox = keepJox;
      if (n) {
        char text[64];
        // A count of 99 is shown as it is, 100 or more as "ponad 99".
        int l = n >= 100 ? std::snprintf(text, sizeof text, "%sponad 99", MZ("wypożyczeń z innej bazy: "))
                         : std::snprintf(text, sizeof text, "%s%d", MZ("wypożyczeń z innej bazy: "), n);
        DOCZjoxP(pseudo(2), text, l);
      }
    }
  }
  return 0;
}

int DATzwr(int32_t loanDay, int16_t period, char* out) {
  out[0] = 0;
  int32_t due = 0;
  if (!DniZwrot(loanDay, period, &due)) {
    std::snprintf(out, 13, "%s", "bezterminowo");
    return 0;
  }
  if (due < 0 || due > kLastDay) return -1;
  unsigned char keep[12];
  // Daty is shared work space: the day number goes in at offset 8, DatyBiZn turns it into CCYYMMDD
  // at offset 0, and the caller's 12 bytes are put back even when the conversion fails.
  std::memcpy(keep, Daty, sizeof keep);
  std::memcpy(Daty + 8, &due, sizeof due);
  int rc = DatyBiZn();
  if (rc == 0) std::snprintf(out, 13, "%.4s.%.2s.%.2s", Daty, Daty + 4, Daty + 6);
  std::memcpy(Daty, keep, sizeof keep);
  return rc == 0 ? 0 : -1;
}

// ---- accessors
namespace {
int db() { return EKRllpp == 1 ? 1 : 0; }
}  // namespace

int CZYpole(int e, int d) {
  if (e < 0 || e >= OPIstrD[d].count) return 0;
  return (OPIstrD[d].el[e].flags & kElemSubfield) ? 1 : 0;
}

int DAJpole(int e) {
  while (e > 0 && CZYpole(e, db())) --e;
  return e;
}

int DLNfil(int e) { return CZYpole(e, db()) ? 0 : 3; }

int DLNstr(int e) {
  const MaskRecord& m = OPInazD[db()];
  int n = (e >= 0 && e < m.count) ? m.el[e].nameLen : 0;
  return n + DLNfil(e);
}

int DLNdok(int i) { return DLNstr(NROPS(i)); }

int NROPS(int i) { return OPIdokP[db()].element[i]; }

int USTNRQ(int32_t p) {
  // Searching from the end relies on labels standing in ascending order: with labels at 0, 80 and
  // 200, position 150 gives entry 1.
  const PanelDocument& d = OPIdokP[db()];
  for (int i = d.count - 1; i >= 0; --i)
    if (d.label[i] <= p) return i;
  return -1;
}

int CLRbuf() {
  int d = db();
  if (EKRbuf[d]) std::memset(EKRbuf[d], ' ', static_cast<size_t>(EKRdlb[d]));
  if (EKRatr[d]) std::memset(EKRatr[d], 0, static_cast<size_t>(EKRdlb[d]));
  return 0;
}

// With a width of 80 and a usable 78, position 175 lies on the line from 160: POCZ gives 160, KON
// 239 and KON1 237.
int32_t POCZ(int32_t p) { return p - p % EKRindSZ; }
int32_t KON(int32_t p) { return POCZ(p) + EKRindSZ - 1; }
int32_t KON1(int32_t p) { return POCZ(p) + EKRdlw - 1; }

int SZSTRP(const char* name, int n) {
  int d = db();
  const MaskRecord& m = OPInazD[d];
  for (int e = 0; e < m.count && e < OPIstrD[d].count; ++e)
    if (!CZYpole(e, d) && PORNAZ(m.el[e].name, name, m.el[e].nameLen, n) == 0) return e;
  return -1;
}

int SZSTRQ(const char* name, int n, int f) {
  if (f < 0) return -1;
  int d = db();
  const MaskRecord& m = OPInazD[d];
  // The loop stops at the next field, so a subfield of the same name elsewhere is not found.
  for (int e = f + 1; e < m.count && CZYpole(e, d); ++e)
    if (PORNAZ(m.el[e].name, name, m.el[e].nameLen, n) == 0) return e;
  return -1;
}

int SZSTRPQ(const char* fname, int fn, const char* sname, int sn, int d) {
  int keep = EKRllpp;
  // The two searches read the database from EKRllpp, so it is switched for the call and restored.
  // An unknown field arrives in SZSTRQ as -1 and comes back as -1.
  EKRllpp = d;
  int r = SZSTRQ(sname, sn, SZSTRP(fname, fn));
  EKRllpp = keep;
  return r;
}

// Trailing blanks are ignored and characters compared through TOSP. When one name begins the
// other, the shorter sorts first: "AB" against "ABC" gives 2.
int PORNAZ(const char* a, const char* b, int na, int nb) {
  auto blank = [](char c) { return TOSP(static_cast<unsigned char>(c)) == ' '; };
  while (na > 1 && blank(a[na - 1])) --na;
  while (nb > 1 && blank(b[nb - 1])) --nb;
  int n = na < nb ? na : nb;
  for (int i = 0; i < n; ++i) {
    int x = TOSP(static_cast<unsigned char>(a[i]));
    int y = TOSP(static_cast<unsigned char>(b[i]));
    if (x != y) return x > y ? 1 : 2;
  }
  if (na == nb) return 0;
  return na > nb ? 1 : 2;
}

}  // namespace loans
