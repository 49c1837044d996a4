// The group prolongation (GRUmod): the due day of every current loan moved
// at once, by a fixed number of days (kind S) or to one given day (kind D).
//
// Each loan's lw and pw entries get the new period together, in one write
// window under the lock for the whole run (a pw entry that cannot be
// rewritten takes its lw entry back), so that the two never disagree.  The
// loan day is the whole 32-bit day number; open-ended loans keep their
// mark; a period that would leave the 16-bit range, fall below 0 or reach
// the open-ended mark 30000 is refused for that loan.  One summary line
// goes to the loans log.

#include <cstdio>
#include <cstring>
#include <string>

#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "loans/admin/ADM.h"
#include "loans/admin/ADMwew.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "storage/btree.h"

namespace loans {

int GRUmod2a(const char* text, int32_t* day) {
  if (USTdat() != 0) return -1;
  int32_t today = 0;
  std::memcpy(&today, Daty + 8, 4);
  if (DatTyp(text, static_cast<int>(std::strlen(text))) != 0) return -1;
  int32_t d = 0;
  std::memcpy(&d, Daty + 8, 4);
  if (d <= today) return -1;
  *day = d;
  return 0;
}

bool GRUokres(char kind, int32_t value, int32_t loanDay, int16_t period, int16_t* result) {
  if (period == kOpenEnded) return false;
  const int64_t n = kind == 'S' ? int64_t{period} + value : int64_t{value} - loanDay;
  if (n < 0 || n > INT16_MAX || n >= kOpenEnded) return false;
  *result = static_cast<int16_t>(n);
  return true;
}

int GRUmod3(const AdmWpis& w, int16_t period) {
  AdmWpis p = adm::drugaStrona("lw", w);
  if (adm::czytaj("pw", p, 'E') != 0) return BLAN(535);
  const std::string oldLw = w.dane;
  LoanBlock b;
  unpackLoanBlock(adm::u(w.dane, 32), b);
  b.period = period;
  std::string lw = w.dane, pw = p.dane;
  uint8_t blk[kBlockLen];
  packLoanBlock(b, blk);
  // Only the period changes; the rest of each stored block stays.
  std::memcpy(lw.data() + 32 + 38, blk + 38, 2);
  std::memcpy(pw.data() + 38, blk + 38, 2);
  if (MODKEY(FDjox, "lw", w.klucz.data(), w.odsylacz, lw.data()) != ST_OK) return BLAN(540);
  if (MODKEY(FDjox, "pw", p.klucz.data(), p.odsylacz, pw.data()) != ST_OK) {
    // The lw entry goes back, so that the loan's two entries agree.
    MODKEY(FDjox, "lw", w.klucz.data(), w.odsylacz, oldLw.data());
    return BLAN(535);
  }
  return 0;
}

int GRUmod(char kind, int32_t value, AdmGru* wynik) {
  AdmGru r;
  if (OTWbazRw('w') != 0) return -1;
  // Only loans whose two indexes are whole are moved (JOXspojny): an lw
  // judged beside an emptied or damaged pw would move half a loan.
  if (const int n = JOXspojny("LWPW"); n != 0) {
    OTWbazRw('r');
    BLAN(n);
    NIEwyk();
    return -1;
  }
  // Debug builds: the loans' pairs stay as they were (JOXPARY.h).
  JOXparyPrzed("GRUmod");
  AdmWpis w;
  for (int rc = adm::czytaj("lw", w, 'A'); rc == 0; w.odsylacz = adm::kZaKluczem, rc = adm::czytaj("lw", w, 'N')) {
    LoanBlock b;
    unpackLoanBlock(adm::u(w.dane, 32), b);
    if (b.period == kOpenEnded) {
      ++r.bezTerminu;
      continue;
    }
    int16_t period = 0;
    if (!GRUokres(kind, value, b.day, b.period, &period)) {
      ++r.odrzucono;
      continue;
    }
    if (GRUmod3(w, period) != 0) {
      ++r.bledy;
      continue;
    }
    ++r.zmieniono;
  }
  JOXparyPo();
  // The window's close is its commit: one that failed (said) undid every
  // change, and nothing is counted as moved.
  if (OTWbazRw('r') != 0) {
    r.bledy += r.zmieniono;
    r.zmieniono = 0;
    if (wynik) *wynik = r;
    return -1;
  }
  char d[16] = {}, line[160];
  BDATj(d, 2);
  std::string what;
  if (kind == 'S') {
    what = "S " + std::to_string(value);
  } else {
    char g[8] = {};
    what = DatBi8(value, g) == 0 ? "D " + std::string(g, 4) + '.' + std::string(g + 4, 2) + '.' + std::string(g + 6, 2)
                                 : "D " + std::to_string(value);
  }
  std::snprintf(line, sizeof line, MZ("%.10s  Grupowa prolongata (%s): zmieniono %d, bez terminu %d, odrzucono %d, błędów %d"),
                d, what.c_str(), static_cast<int>(r.zmieniono), static_cast<int>(r.bezTerminu),
                static_cast<int>(r.odrzucono), static_cast<int>(r.bledy));
  adm::logJox(line);
  if (wynik) *wynik = r;
  return 0;
}

}  // namespace loans
