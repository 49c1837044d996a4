// Rewriting the references of the loans file after documents got new
// numbers (POPnum), and giving loans the current identifier of their book
// where the book keeps the old one as its previous identifier (POPide).

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "loans/admin/ADM.h"
#include "loans/admin/ADMwew.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "platform/dosfile.h"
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

// The changes of one write window (JOXokno), stopped at the first that
// fails; koniec closes the window, undone when one failed.
struct Zapis {
  bool blad = false;      // a change failed: the rest are not tried
  bool bladPW = false;    // the change that failed was one of pw
  int komunikat = 0;      // 110 or 635 for a failed write, else 0
  bool malo = false;      // the disk is nearly full (written all the same)

  void usun(const char* sym, const std::string& key, int32_t ref) {
    if (!blad) wynik(sym, DELKEY(FDjox, sym, key.data(), ref));
  }
  void dodaj(const char* sym, const std::string& key, int32_t ref, const std::string& data) {
    if (!blad) wynik(sym, ADDKEY(FDjox, sym, key.data(), ref, data.data()));
  }
  // 0 committed, -1 undone or not committed.  A nearly full disk ends the
  // program in order once the window is closed.
  int koniec() {
    const int rc = JOXoknoKoniec(blad);
    if (malo) OVDYSK();
    return blad ? -1 : rc;
  }

 private:
  void wynik(const char* sym, int rc) {
    if (rc == ST_OK) return;
    if (rc == ST_FEWFREE) {
      malo = true;
      return;
    }
    blad = true;
    bladPW = (sym[0] | 0x20) == 'p';
    if (rc == ST_OSERR) komunikat = plat::disk_full(errno) ? 110 : 635;
  }
};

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
    if (JOXokno("POPnum1") != 0) {
      if (zmienione) *zmienione = n;
      return -1;
    }
    Zapis z;
    z.usun(index, w.klucz, w.odsylacz);
    z.dodaj(index, w.klucz, nr, w.dane);
    // A refused change is undone from the journal: the entry keeps its
    // old reference.  (A close that failed has said so itself.)
    if (z.koniec() != 0) {
      if (z.blad) BLAN(z.komunikat ? z.komunikat : bookSide ? 535 : 540);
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

namespace {

}  // namespace

std::vector<AdmPrzeniesienie> POPide1(const AdmPoprzedni& poprzedni, AdmPopide& r) {
  std::vector<AdmPrzeniesienie> out;
  AdmWpis w;
  for (int rc = adm::czytaj("pw", w, 'A'); rc == 0; w.odsylacz = adm::kZaKluczem, rc = adm::czytaj("pw", w, 'N')) {
    AdmWpis l;
    if (JOXpara("pw", w, &l) != 0) {
      ++r.bezLW;
      continue;
    }
    uint8_t nowy[kIdLen];
    AdmTeksty teksty;
    if (!poprzedni || !poprzedni(w.odsylacz, adm::u(w.klucz, kIdLen), nowy, &teksty)) continue;
    if (std::memcmp(nowy, w.klucz.data() + kIdLen, kIdLen) == 0) continue;
    out.push_back({w, l, std::string(reinterpret_cast<const char*>(nowy), kIdLen), teksty});
  }
  return out;
}

int POPide3(const AdmPrzeniesienie& p, bool* malo) {
  Zapis z;
  std::string pk = p.pw.klucz;
  pk.replace(kIdLen, kIdLen, p.nowy);
  z.dodaj("pw", pk, p.pw.odsylacz, p.pw.dane);
  z.dodaj("lw", p.nowy, p.lw.odsylacz, p.lw.dane);
  if (malo) *malo = *malo || z.malo;
  if (!z.blad) return 0;
  return z.komunikat ? z.komunikat : z.bladPW ? 535 : 540;
}

namespace {

// The identifiers of a loan that could not be moved, for the operator:
// from its keys decoded, and as the book keeps them.
void nazwij(const AdmPrzeniesienie& p, int komunikat, AdmPopide& r) {
  const auto dekoduj = [](const std::string& s, size_t at) {
    std::string t = adm::dek(adm::u(s, at));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  r.wycofano = true;
  r.komunikat = komunikat;
  r.czytelnik = dekoduj(p.pw.klucz, 0);
  r.stary = dekoduj(p.pw.klucz, kIdLen);
  r.teksty = p.teksty;
}

}  // namespace

int POPide(const AdmPoprzedni& poprzedni, AdmPopide* wynik) {
  AdmPopide r;
  if (JOXokno("POPide") != 0) return -1;
  // The whole correction is planned before anything changes: a relabelled
  // shelf moves loans in chains (Ż-101 to Ż-102 while Ż-102's loan moves
  // on to Ż-103) and in cycles (two copies swapping labels), where a loan
  // moved at once would meet the entry of the next loan still under its
  // new identifier, and where a pass over pw would meet a moved entry again.
  const std::vector<AdmPrzeniesienie> loansToMove = POPide1(poprzedni, r);
  Zapis z;
  // Every entry of the loans moved is taken out first ...
  for (const AdmPrzeniesienie& p : loansToMove) {
    z.usun("pw", p.pw.klucz, p.pw.odsylacz);
    z.usun("lw", p.lw.klucz, p.lw.odsylacz);
    if (z.blad) {
      nazwij(p, z.komunikat ? z.komunikat : z.bladPW ? 535 : 540, r);
      break;
    }
  }
  // ... then each is added under its book's current identifier: pw keeps
  // its reader and data, lw its data (reader and loan block).
  for (size_t i = 0; i < loansToMove.size() && !z.blad; ++i) {
    const AdmPrzeniesienie& p = loansToMove[i];
    const int komunikat = POPide3(p, &z.malo);
    if (komunikat != 0) {
      z.blad = true;
      nazwij(p, komunikat, r);
    }
  }
  // A step that could not be done undoes the whole window: no loan is
  // half moved and none lost.  Reservations and the history keep the
  // identifiers they were made under.  A close that failed did not commit
  // (and has said so).
  const int closed = z.koniec();
  if (!r.wycofano && closed == 0) r.poprawiono = static_cast<int32_t>(loansToMove.size());
  if (wynik) *wynik = r;
  return r.wycofano ? -2 : closed != 0 ? -1 : 0;
}

}  // namespace loans
