// Deletions by the administrator: single entries of a loan or reservation
// index by hand (USUwym), the purge of the history indexes up to a date
// (LAXusu), and taking back reminders recorded on loans (USUmon).

#include <cstring>

#include "console/mazovia.h"
#include "loans/admin/ADM.h"
#include "loans/admin/ADMwew.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "console/ROZNE.h"
#include "storage/btree.h"

namespace loans {

// ------------------------------------------------------------ forced deletion

const char* USUwymIndeks(int kind) {
  switch (kind) {
    case 1: return "lw";
    case 2: return "pw";
    case 3: return "lr";
    case 4: return "pr";
    default: return nullptr;
  }
}

AdmWpis USUwymStart(int kind, const uint8_t* id32) {
  AdmWpis w;
  int kl = 0, dl = 0;
  adm::wymiary(USUwymIndeks(kind), &kl, &dl);
  // The key with its identifier part zeroed and the identifier at its
  // start, reference 0: before the identifier's first entry.
  w.klucz.assign(static_cast<size_t>(kl), '\0');
  std::memcpy(w.klucz.data(), id32, kIdLen);
  return w;
}

int USUwymKrok(int kind, const uint8_t* id32, AdmWpis& cur, char dir) {
  const char* sym = USUwymIndeks(kind);
  if (sym == nullptr) return -1;
  AdmWpis w = cur;
  if (adm::czytaj(sym, w, dir == 'P' ? 'P' : 'N') != 0) return -1;
  if (std::memcmp(w.klucz.data(), id32, kIdLen) != 0) return -1;
  cur = w;
  return 0;
}

int USUwymUsun(int kind, const AdmWpis& w) {
  const char* sym = USUwymIndeks(kind);
  if (sym == nullptr) return -2;
  if (OTWbazRw('w') != 0) return -1;
  const int rc = DELKEY(FDjox, sym, w.klucz.data(), w.odsylacz);
  // The window's close is its commit: one that failed undid the deletion.
  if (OTWbazRw('r') != 0) return -2;
  return rc == ST_OK ? 0 : -2;
}

// ------------------------------------------------------------ the purge

int LAXusuData(const char* text, char* yymmdd) {
  if (text == nullptr || std::strlen(text) != 8 || text[0] != '2') return -1;
  for (int i = 0; i < 8; ++i)
    if (text[i] < '0' || text[i] > '9') return -1;
  // A real date of 1992-2099 (2000-2099 here), not after today: a later one
  // would purge the loans of today and of the days to come.
  std::memcpy(Daty, text, 8);
  if (DatyZnBi() != 0) return -1;
  int32_t day = 0;
  std::memcpy(&day, Daty + 8, 4);
  char d[16] = {};
  BDATj(d, 6);
  char today[9];
  std::memcpy(today, d, 8);
  today[8] = 0;
  if (std::memcmp(text, today, 8) > 0) return -1;
  std::memcpy(yymmdd, text + 2, 6);
  return 0;
}

namespace {

const char* historia(int index) { return index == 0 ? "st" : "so"; }

// Whether the entry's date (its key's first six characters) is on or
// before the day: compared as dates (Dat6Bi), not as texts.
bool doDnia(const AdmWpis& w, int32_t day) {
  const int32_t d = Dat6Bi(w.klucz.data());
  return d >= 0 && d <= day;
}

// Whether an entry of st is the open entry of a loan still out: its return
// date "000000", and lw lends its copy to its reader.  Such an entry is
// kept by the purge whatever its date: the return closes it, and a history
// without it no longer agrees with the loans (a loan out with no open
// entry).  An lw that cannot be read keeps it too.
bool otwartaWypozyczona(int index, const AdmWpis& w) {
  constexpr size_t kZwrot = 6, kKsiazka = 12, kCzytelnik = 44;
  if (index != 0 || w.klucz.size() < kCzytelnik + kIdLen) return false;
  if (std::memcmp(w.klucz.data() + kZwrot, "000000", 6) != 0) return false;
  AdmWpis l;
  l.klucz.assign(w.klucz.data() + kKsiazka, kIdLen);
  const int rc = adm::czytaj("lw", l, 'E');
  if (rc == -2) return true;
  return rc == 0 && l.dane.size() >= kIdLen && std::memcmp(l.dane.data(), w.klucz.data() + kCzytelnik, kIdLen) == 0;
}

// The next entry of sym to purge, into w: from the oldest (first) or after
// w in the order of the days, the first one dated on or before the day that
// is not the open entry of a loan still out; false when the entries up to
// the day are done.
bool nastepnyDoDnia(int index, int32_t day, AdmWpis& w, bool first) {
  for (;;) {
    if (first) {
      if (!LAXusuPierwszy(index, w)) return false;
    } else if (!LAXusuNastepny(index, w)) {
      return false;
    }
    if (!doDnia(w, day)) return false;
    if (!otwartaWypozyczona(index, w)) return true;
    first = false;
  }
}

}  // namespace

bool LAXusuPierwszy(int index, AdmWpis& w) {
  const char* sym = historia(index);
  // In key order the years 2000 on come first and those of the 1900s
  // after them (JOXDAT.h): the first key of the 1900s part, when there is
  // one, is the oldest.
  uint8_t start[6];
  Dat6Start(start);
  if (start[0] != 0) {
    w = AdmWpis();
    w.klucz.assign(reinterpret_cast<const char*>(start), 6);  // the rest zeros
    w.odsylacz = 0;
    if (adm::czytaj(sym, w, 'F') == 0) return true;
  }
  return adm::czytaj(sym, w, 'A') == 0;
}

bool LAXusuNastepny(int index, AdmWpis& w) {
  // After the last day of the 1900s the days go on at the index's first
  // key, a day of the 2000s (JOXDAT.h).
  const bool wczesny = Dat6Wczesny(adm::u(w.klucz));
  if (adm::czytaj(historia(index), w, 'N') == 0) return wczesny || !Dat6Wczesny(adm::u(w.klucz));
  if (!wczesny) return false;
  return adm::czytaj(historia(index), w, 'A') == 0 && !Dat6Wczesny(adm::u(w.klucz));
}

int32_t LAXusuIle(int index, const char* yymmdd) {
  const int32_t day = Dat6Bi(yymmdd);
  int32_t n = 0;
  AdmWpis w;
  for (int rc = adm::czytaj(historia(index), w, 'A'); rc == 0; rc = adm::czytaj(historia(index), w, 'N'))
    if (doDnia(w, day) && !otwartaWypozyczona(index, w)) ++n;
  return n;
}

int LAXusu3(int index, const char* yymmdd, const AdmPrzerwij& przerwac, int32_t* usuniete, int32_t partia) {
  const char* sym = historia(index);
  const int32_t day = Dat6Bi(yymmdd);
  int32_t n = 0;
  int result = 0;
  if (partia < 1) partia = 1;
  for (bool more = true; more;) {
    if (KONczy() != 0 || (przerwac && przerwac())) break;
    if (OTWbazRw('w') != 0) {
      result = -1;
      break;
    }
    int32_t batch = 0;
    // Each batch starts again at the oldest entry (the desks may have
    // written meanwhile); the open entries of loans still out are passed.
    AdmWpis w;
    for (int32_t i = 0; i < partia; ++i) {
      if (!nastepnyDoDnia(index, day, w, i == 0)) {
        more = false;
        break;
      }
      if (DELKEY(FDjox, sym, w.klucz.data(), w.odsylacz) != ST_OK) {
        result = -2;
        more = false;
        break;
      }
      ++batch;
    }
    // The lock is released between batches: the desks lend meanwhile.  The
    // close is the batch's commit: one that failed (said) undid the batch,
    // whose deletions are not counted, and the purge stops.
    if (OTWbazRw('r') != 0) {
      result = -2;
      break;
    }
    n += batch;
  }
  if (usuniete) *usuniete = n;
  return result;
}

// ------------------------------------------------------------ reminders

const char* const kSlowoMon = MZ("Usun.monitu");

int USUmon2(char mode) {
  LoanBlock b = blokWL();
  if (b.reminders == 0) return 0;
  if (mode == 'M') {
    --b.reminders;
    b.latest = b.before;
    b.before = b.third;
    b.third = 0;
  } else {
    b.reminders = 0;
    b.latest = 0;
    b.before = 0;
    b.third = 0;
  }
  ustBlokWL(b);
  MOVstrWP();
  const int before = BLAnr;
  BLAnr = 0;
  INDmodW(kSlowoMon);
  const bool refused = BLAnr == 540 || BLAnr == 535;
  if (BLAnr == 0) BLAnr = before;
  return refused ? 0 : 1;
}

int32_t USUmon(char mode, const std::function<bool()>& wybrac, const AdmPrzerwij& przerwac) {
  // The loans' two indexes and their history whole, or nothing is
  // rewritten (said once, not for each loan).
  if (JOXspojnyPrzed(JOXopc.visitOnRes ? kJoxModL : kJoxMod) != 0) return -2;
  int32_t n = 0;
  AdmWpis w;
  for (int rc = adm::czytaj("lw", w, 'A'); rc == 0; w.odsylacz = adm::kZaKluczem, rc = adm::czytaj("lw", w, 'N')) {
    if (przerwac && przerwac()) return -1;
    std::memcpy(OPIindWL, w.klucz.data(), 32);
    std::memcpy(OPIindWL + 32, w.dane.data(), 79);
    MOVstrWP();
    // The document numbers the rewrite keeps: the entries' own references.
    AdmWpis p = adm::drugaStrona("lw", w);
    if (adm::czytaj("pw", p, 'E') != 0) p.odsylacz = 0;
    nrdok[0] = p.odsylacz;
    nrdok[1] = w.odsylacz;
    if (wybrac && !wybrac()) continue;
    n += USUmon2(mode);
  }
  return n;
}

}  // namespace loans
