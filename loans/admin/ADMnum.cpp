// Rewriting the references of the loans file after documents got new
// numbers (POPnum), and giving loans the current identifier of their book
// where the book keeps the old one as its previous identifier (POPide).

#include <cstring>

#include "loans/admin/ADM.h"
#include "loans/admin/ADMwew.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "storage/btree.h"

namespace loans {

namespace {

// Where the other identifier of an entry lies, and in which database it is
// searched: lw and lr carry the reader in their data, pw and pr the book
// behind the reader in their key.
const uint8_t* inny(const char* sym, const AdmWpis& w, int* db) {
  if ((sym[0] | 0x20) == 'l') {
    *db = 1;
    return adm::u(w.dane);
  }
  *db = 0;
  return adm::u(w.klucz, 32);
}

}  // namespace

int POPnum1(const char* index, const AdmBazy& bazy, const AdmPrzerwij& przerwac, int32_t* zmienione) {
  int any = 0;
  int32_t n = 0;
  const bool bookSide = (index[0] | 0x20) == 'l';
  AdmWpis w;
  for (int rc = adm::czytaj(index, w, 'A'); rc == 0; rc = adm::czytaj(index, w, 'N')) {
    if (przerwac && przerwac()) break;
    int db = 0;
    const uint8_t* id = inny(index, w, &db);
    const int32_t nr = bazy.szukaj(db, id);
    if (nr == 0 || nr == w.odsylacz) continue;
    if (OTWbazRw('w') != 0) {
      if (zmienione) *zmienione = n;
      return -1;
    }
    bool ok = DELKEY(FDjox, index, w.klucz.data(), w.odsylacz) == ST_OK;
    if (ok && ADDKEY(FDjox, index, w.klucz.data(), nr, w.dane.data()) != ST_OK) {
      ADDKEY(FDjox, index, w.klucz.data(), w.odsylacz, w.dane.data());  // taken back
      ok = false;
    }
    OTWbazRw('r');
    if (!ok) {
      BLAN(bookSide ? 535 : 540);
      continue;
    }
    w.odsylacz = nr;
    any = 1;
    ++n;
  }
  if (zmienione) *zmienione = n;
  return any;
}

int POPnum(int choice, const AdmBazy& bazy, const AdmPrzerwij& przerwac) {
  const char* a = choice == 1 ? "lw" : "pw";
  const char* b = choice == 1 ? "lr" : "pr";
  const int r1 = POPnum1(a, bazy, przerwac);
  const int r2 = POPnum1(b, bazy, przerwac);
  return (r1 == 1 || r2 == 1) ? 1 : 0;
}

int POPide(const AdmPoprzedni& poprzedni, AdmPopide* wynik) {
  AdmPopide r;
  if (OTWbazRw('w') != 0) return -1;
  AdmWpis w;
  for (int rc = adm::czytaj("pw", w, 'A'); rc == 0; w.odsylacz = adm::kZaKluczem, rc = adm::czytaj("pw", w, 'N')) {
    AdmWpis l = adm::drugaStrona("pw", w);
    if (adm::czytaj("lw", l, 'E') != 0) {
      // A pw entry without its lw entry: counted, left for the check, and
      // the pass goes on.
      ++r.bezLW;
      continue;
    }
    uint8_t nowy[kIdLen];
    if (!poprzedni || !poprzedni(w.odsylacz, adm::u(w.klucz, 32), nowy)) continue;
    if (std::memcmp(nowy, w.klucz.data() + 32, kIdLen) == 0) continue;
    ++r.poprawiono;
    // pw: reader, old book -> reader, current book.
    std::string pk = w.klucz;
    std::memcpy(pk.data() + 32, nowy, kIdLen);
    if (DELKEY(FDjox, "pw", w.klucz.data(), w.odsylacz) != ST_OK ||
        ADDKEY(FDjox, "pw", pk.data(), w.odsylacz, w.dane.data()) != ST_OK)
      BLAN(535);
    // lw: old book -> current book; its data (reader, block) stay.
    std::string lk(reinterpret_cast<const char*>(nowy), kIdLen);
    if (DELKEY(FDjox, "lw", l.klucz.data(), l.odsylacz) != ST_OK ||
        ADDKEY(FDjox, "lw", lk.data(), l.odsylacz, l.dane.data()) != ST_OK)
      BLAN(540);
    // The pass goes on after the old pw key (w keeps it).
  }
  OTWbazRw('r');
  if (wynik) *wynik = r;
  return 0;
}

}  // namespace loans
