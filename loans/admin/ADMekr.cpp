#include "loans/admin/ADMekr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/DOS-EKR.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/admin/ADMwew.h"
#include "loans/lib/JAKwyb.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXMON.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOGR.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXSZU.h"
#include "loans/lib/JOXUKL.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXREW.h"
#include "loans/lib/JOXROZ.h"
#include "platform/number.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/btree.h"

namespace loans {

namespace {

// One key among `allowed`, echoed at pos; with `pusta` Enter and F10 give
// 0; a question whose default is one of the keys gives it for Enter
// (enter, echoed).  flags as getzn's (bit 1 upper-cases letters).
int odp(int pos, const char* allowed, bool pusta, int flags = 2, char enter = 0) {
  for (;;) {
    GOTOXY2(0x1000 + pos);
    int k = getzn("*", "*", flags);
    if (enter != 0 && k == kKeyEnter) k = enter;
    if (pusta && (k == kKeyEnter || k == kKeyF10)) return 0;
    if (k > 0 && k < 256 && std::strchr(allowed, k)) {
      const char t[2] = {static_cast<char>(k), 0};
      EKRpri1(pos, t);
      return k;
    }
  }
}

// A line typed at pos, at most n characters: its length.
int linia(int pos, char* buf, int n) {
  std::memset(buf, 0, static_cast<size_t>(n) + 2);
  GOTOXY2(0x1000 + pos);
  return scanjw(buf, n);
}

void czekaj(int row) {
  EKRpri1(row * 100 + 28, MZ(" Naciśnij jakiś klawisz "));
  getzn("*", "*", 0);
}

bool przerwij() { return CZYkon() != 0; }

// Row 0 of a screen each of whose questions Enter gives up says so.
void enterGivesUp() {
  EKRpri2(0, MZ("Uwaga: "));
  EKRpri1(8, MZ("\"Enter\" w odpowiedzi na dowolne pytanie oznacza rezygnację"));
}

}  // namespace

// ------------------------------------------------------------ the databases

AdmBazy ADMbazy() {
  AdmBazy b;
  b.szukaj = [](int db, const uint8_t* id32) -> int32_t {
    int32_t ref = 0;
    return SZUnr(db, id32, &ref) == 0 ? ref : 0;
  };
  b.czytaj = [](int db, int32_t nr) { return nr > 0 && CZYTbaz(db, nr) == 0; };
  return b;
}

// ------------------------------------------------------ check and repair

void vPOPspr0() {
  CLREKR();
  EKRpri2(128, MZ(" SPRAWDZANIE WYPOŻYCZEŃ "));
  EKRpri1(222, MZ("(wyniki wpisywane do zbioru JOX.LOG)"));
}

bool vPOPspr2(const char*, int row, int code) {
  EKRpri1(row * 100 + 30, MZ("Indeks błędny (rc =   )"));
  prid2(row * 100 + 50, code);
  EKRpri1((row + 1) * 100, MZ("UWAGA: indeks można teraz usunąć, ale jego ponowne wypełnienie"));
  // Enter leaves the index as it is, as N does (said beside the keys).
  EKRpri1((row + 2) * 100, MZ("może okazać się niemożliwe; czy usunąć treść indeksu [T/N, Enter = N]"));
  return odp((row + 2) * 100 + 70, "TN", true) == 'T';
}

char vPOPspr6(const char*, char kind) {
  for (int r = 14; r <= 17; ++r) CLREKRi(r);
  EKRpri1(1400, MZ("Błąd:"));
  switch (kind) {
    case 'C':
      EKRpri1(1406, MZ("brak dokumentu w bazie"));
      EKRpri1(1429, MZ("czytelników"));
      break;
    case 'K':
      EKRpri1(1406, MZ("brak dokumentu w bazie"));
      EKRpri1(1429, MZ("książek"));
      break;
    case 'Z': EKRpri1(1406, MZ("brak zapisu po drugiej stronie")); break;
    default: EKRpri1(1406, MZ("odsyłacz do dokumentu 0")); break;
  }
  EKRpri1(1505, MZ("usunąć błąd   - duże T,    usunąć ten błąd i następne   - duże Y"));
  EKRpri1(1605, MZ("zostawić błąd - duże N,    zostawić ten błąd i następne - duże Z"));
  // Enter keeps the entry, as N does: nothing is deleted unasked.
  EKRpri1(1705, MZ("przerwać - duże Q,         Enter - jak N"));
  const char c = static_cast<char>(odp(1572, "NZTYQ", false, 0, 'N'));
  for (int r = 14; r <= 17; ++r) CLREKRi(r);
  return c;
}

void ADMspr() {
  const auto glowa = vPOPspr0;
  glowa();
  AdmSprPytania pyt;
  pyt.usunac = [](const char* index, int code) {
    return vPOPspr2(index, std::strcmp(index, "PW") == 0 ? 5 : 9, code);
  };
  // The entry pass: pw from row 6, lw from row 10; the identifiers of the
  // entry, the share done and, once there are errors, the counts.
  pyt.postep = [glowa](const char* index, int32_t done, int32_t total, const std::string& first,
                       const std::string& second, const AdmSprIndeks& r) {
    const bool pw = std::strcmp(index, "pw") == 0;
    const int row = pw ? 6 : 10;
    if (done < 0) {
      if (pw) {
        glowa();
        EKRpri1(400, "Aktualnie sprawdzane dane:");
      }
      EKRpri1(row * 100, pw ? MZ("Czytelnik                        Książka  ")
                            : MZ("Książka                          Czytelnik"));
      EKRpri1((row + 2) * 100, "Wykonano: ");
      return;
    }
    CLREKRi(row + 1);
    EKRpri1((row + 1) * 100, first.c_str());
    EKRpri1((row + 1) * 100 + 33, second.c_str());
    const int32_t p = total > 0 ? static_cast<int32_t>(static_cast<int64_t>(done) * 1000 / total) : 1000;
    char t[24];
    std::snprintf(t, sizeof t, "%3d,%d%%", static_cast<int>(p / 10), static_cast<int>(p % 10));
    EKRpri1((row + 2) * 100 + 10, t);
    if (r.bledow > 0) {
      EKRpri1((row + 2) * 100 + 30, MZ("Błędów: "));
      prild0(4, (row + 2) * 100 + 38, r.bledow);
      EKRpri1((row + 2) * 100 + 53, MZ("Usunięto: "));
      prild0(4, (row + 2) * 100 + 63, r.usunieto);
    }
  };
  pyt.wypelnic = [](const char*) {
    EKRpri1(1400, MZ("Czy wypełnić pusty indeks [T/N, Enter = N]"));
    const bool tak = odp(1445, "TN", true) == 'T';
    CLREKRi(14);
    return tak;
  };
  pyt.blad = vPOPspr6;
  pyt.przerwac = przerwij;
  AdmSpr wynik;
  if (POPspr(ADMbazy(), pyt, &wynik) != 0) return;
  glowa();
  int r = 4;
  for (const auto* p : {&wynik.pw, &wynik.lw}) {
    EKRpri1(r * 100, p == &wynik.pw ? "PW" : "LW");
    if (p->stan == 0) EKRpri1(r * 100 + 10, MZ("indeks poprawny"));
    else if (p->stan == 1) EKRpri1(r * 100 + 10, MZ("indeks usunięty"));
    else EKRpri1(r * 100 + 10, MZ("indeks błędny lub brak indeksu"));
    EKRpri1(r * 100 + 40, MZ("Błędów:"));
    prid4(r * 100 + 48, p->bledow);
    EKRpri1(r * 100 + 55, MZ("Usunięto:"));
    prid4(r * 100 + 65, p->usunieto);
    r += 2;
  }
  // A damaged index whose entries could not be checked is named, and the
  // run does not end with 0; a report that could not be written whole
  // ends with that; neither with "Koniec sprawdzania".
  if (!wynik.bledny.empty()) {
    NIEwyk();
    BLAD(ADMsprBledny(wynik.bledny).c_str());
  } else if (wynik.pozostawione() > 0) {
    // Faulty entries left in the file: the next check lists them again,
    // and this one is not a clean end.
    NIEwyk();
    BLAD(ADMsprPozostawione(wynik.pozostawione()).c_str());
  }
  if (wynik.logBlad != 0) {
    // A report that could not be written whole is a check not done, said
    // as its report's failed open is: named with the system's reason above
    // the failed write's message, the rows in the session log, and a run
    // nobody watches ends at it (on standard error too).
    NIEwyk();
    const int err = wynik.logBlad;
    ::BLAotwNie(false, [err] {
      CLREKRi(23);
      EKRpri1(2300, (std::string("jox.log: ") + ::BLAsys(err)).c_str());
      BLANzapis(err);
    });
  }
  else if (wynik.bledny.empty() && wynik.pozostawione() == 0) BLAN(240);
}

// ------------------------------------------------------- forced deletion

int POPbla1() {
  CLREKR();
  enterGivesUp();
  EKRpri1(200, MZ("Co robić (wybierz odpowiednią cyfrę):"));
  EKRpri3(305, MZ("1: usuwać wypożyczenie \"po stronie\" książki"), 0);
  EKRpri3(405, MZ("2: usuwać wypożyczenie \"po stronie\" czytelnika"), 0);
  EKRpri3(505, MZ("3: usuwać rezerwację   \"po stronie\" książki"), 0);
  EKRpri3(605, MZ("4: usuwać rezerwację   \"po stronie\" czytelnika"), 0);
  const int c = odp(240, "1234", true);
  return c == 0 ? 0 : c - '0';
}

int USUwym1() {
  int k = 0;
  for (;;) {
    GOTOXY2(0x1000 + 1340);
    k = getzn("*", "*", 2);
    if (k == kKeyF4 || k == kKeyF5 || k == kKeyF7 || k == kKeyEnter || k == kKeyF10 || k == kKeyEsc) break;
    if (k == 'H' || k == kKeyF1) HLPszu("ad2", 0);
    if (k == 'U' || k == kKeyShiftF1) HLPszu("ad2", 1);
  }
  if (k == kKeyF4) return 'P';
  if (k == kKeyF5) return 'N';
  if (k != kKeyF7) return -1;
  RAMA(46, 12);
  EKRpri1(931, MZ("Czy na pewno USUNĄĆ"));
  EKRpri1(1121, MZ("(napisz TAK i naciśnij Enter):"));
  char tak[8];
  linia(1152, tak, 3);
  EKRdisTi();
  return std::strcmp(tak, "TAK") == 0 ? 1 : 0;
}

void POPbla2(int kind) {
  const bool book = kind == 1 || kind == 3;
  EKRpri1(900, book ? MZ("Podaj identyfikator książki:") : MZ("Podaj identyfikator czytelnika:"));
  char text[40];
  if (linia(936, text, 32) == 0) return;
  text[std::strlen(text)] = static_cast<char>(0xFD);
  uint8_t id32[32] = {};
  if (KLUbud(reinterpret_cast<const uint8_t*>(text), id32, book ? 0 : 1) != 0) {
    WYKblad(15);
    return;
  }
  AdmWpis cur = USUwymStart(kind, id32);
  char dir = 'N';
  bool shown = false;
  for (;;) {
    if (USUwymKrok(kind, id32, cur, dir) != 0) {
      if (!shown) {
        WYKblad(15);
        return;
      }
      dir = dir == 'N' ? 'P' : 'N';
      BLAN(205);
      if (USUwymKrok(kind, id32, cur, dir) != 0) return;
    }
    shown = true;
    for (int r = 11; r <= 13; ++r) CLREKRi(r);
    const char* label = kind == 1 ? MZ("Wypożyczone przez:")
                        : kind == 2 ? MZ("Wypożyczona książka:")
                        : kind == 3 ? MZ("Zarezerwowane przez:")
                                    : MZ("Zarezerwowana książka");
    EKRpri1(1100, label);
    const std::string other = book ? cur.dane.substr(0, 32) : cur.klucz.substr(32, 32);
    EKRpri1(1136, adm::dek(adm::u(other)).c_str());
    EKRpri7(2100, " F4", MZ(" POPRZEDNI "));
    EKRpri7(1515, " F5", MZ(" NASTĘPNY "));
    EKRpri7(3030, " F7", MZ(" USUNĄĆ "));
    const int d = USUwym1();
    if (d == 'P' || d == 'N') {
      dir = static_cast<char>(d);
      continue;
    }
    if (d < 0) return;
    if (d == 1 && USUwymUsun(kind, cur) == 0) {
      // Past the deleted entry: the next one, or the previous at the end.
      dir = 'N';
      shown = true;
    }
  }
}

void POPbla() {
  for (;;) {
    const int kind = POPbla1();
    if (kind == 0) return;
    POPbla2(kind);
  }
}

// ---------------------------------------------------------------- purge

int LAXusu1(bool st, bool so) {
  enterGivesUp();
  EKRpri1(600, MZ("Z jakiego indeksu usuwać zapisy (wybierz odpowiednią cyfrę):"));
  if (st) EKRpri3(705, MZ("1: z indeksu dla statystyki i historii"), 0);
  if (so) EKRpri3(805, MZ("2: z indeksu dla liczby wypożyczeń"), 0);
  if (!st && !so) return -1;
  char allowed[3] = {};
  int n = 0;
  if (st) allowed[n++] = '1';
  if (so) allowed[n++] = '2';
  const int c = odp(661, allowed, true);
  return c == 0 ? -1 : c - '1';
}

int LAXusu2(char* yymmdd) {
  for (;;) {
    CLREKRi(10);
    EKRpri1(1000, MZ("Do jakiej daty usuwać zapisy (rrrrmmdd):"));
    char text[40];
    if (linia(1041, text, 32) == 0) return -1;
    if (LAXusuData(text, yymmdd) == 0) return 0;
    WYKblad(21);
  }
}

void ADMhis() {
  CLREKR();
  bool ma[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    // Kept since its oldest day (LAXusuPierwszy: in the order of the days),
    // shown with the century of the desk's window.
    AdmWpis w;
    if (LAXusuPierwszy(i, w) && w.klucz.size() >= 6) {
      ma[i] = true;
      char d[8];
      Dat6Zn(w.klucz.data(), d);
      const std::string shown = std::string(d + 6, 2) + "." + std::string(d + 4, 2) + "." + std::string(d, 4);
      EKRpri1(i ? 300 : 100, i ? MZ("Indeks dla liczby wypożyczeń jest prowadzony od dnia:")
                               : MZ("Indeks dla statystyki i historii jest prowadzony od dnia:"));
      EKRpri1(i ? 358 : 158, shown.c_str());
    }
  }
  if (!ma[0] && !ma[1]) {
    BLAN(180);
    return;
  }
  const int index = LAXusu1(ma[0], ma[1]);
  if (index < 0) return;
  char yymmdd[8] = {};
  if (LAXusu2(yymmdd) != 0) return;
  const int32_t ile = LAXusuIle(index, yymmdd);
  EKRpri1(1200, MZ("Zapisów do usunięcia:"));
  prid1(1223, ile);
  if (ile == 0) {
    czekaj(22);
    return;
  }
  EKRpri1(1300, MZ("Czy usunąć [T/N, Enter = N]"));
  if (odp(1329, "TN", true) != 'T') return;
  EKRpri2(2200, MZ("UWAGA: "));
  EKRpri1(2207, MZ(" Ten proces może trwać długo, ale można go przerwać"));
  int32_t usuniete = 0;
  // A batch the disk refused (said) is undone and stops the purge: the
  // count is of the deletions kept.
  const bool all = LAXusu3(index, yymmdd, przerwij, &usuniete) == 0;
  CLREKRi(22);
  if (!all) EKRpri1(1500, MZ("Usuwanie przerwano z powodu błędu"));
  EKRpri1(1600, MZ("Usunięto zapisów:"));
  prid1(1619, usuniete);
  czekaj(22);
}

// ------------------------------------------------------------ rewriting

namespace {

// The current identifier of the book document bookDoc whose field
// occurrence holds old32 as its previous identifier (the element of list
// option X): the first occurrence, in document order, with both the
// identifier subfield and the previous-identifier subfield whose previous
// identifier codes to old32.  Both texts as stored into teksty.
bool poprzedni(int32_t bookDoc, const uint8_t* old32, uint8_t* new32, AdmTeksty* teksty) {
  const int ide = nrjox[0];
  if (opcje.IdStK <= 0 || ide <= 0 || bookDoc <= 0 || CZYTbaz(0, bookDoc) != 0) return false;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(PTRB2);
  const int n = OPIdokD.count;
  const auto text = [&](int i) -> const uint8_t* {
    const int32_t p = OPIdokD.position[i];
    return p >= 0 && p < OPIdokD.textEnd ? b + p : nullptr;
  };
  // An element's text as the document keeps it, up to its end mark.
  const auto stored = [&](const uint8_t* t) {
    std::string s;
    for (; t < b + OPIdokD.textEnd && *t != 0xFD; ++t) s.push_back(static_cast<char>(*t));
    return s;
  };
  for (int i = 0; i < n; ++i) {
    if (CZYpole(OPIdokD.element[i], 0)) continue;  // a subfield: not a field occurrence's start
    int obecny = -1, dawny = -1;
    for (int j = i + 1; j < n && CZYpole(OPIdokD.element[j], 0); ++j) {
      if (OPIdokD.element[j] == ide && obecny < 0) obecny = j;
      if (OPIdokD.element[j] == opcje.IdStK && dawny < 0) dawny = j;
    }
    if (obecny < 0 || dawny < 0 || !text(obecny) || !text(dawny)) continue;
    uint8_t k[kIdLen];
    if (KLUbud(text(dawny), k, 0) != 0 || std::memcmp(k, old32, kIdLen) != 0) continue;
    if (KLUbud(text(obecny), new32, 0) != 0) return false;
    if (teksty) {
      teksty->dawny = stored(text(dawny));
      teksty->obecny = stored(text(obecny));
    }
    return true;
  }
  return false;
}

}  // namespace

void POPide2(const std::string& czytelnik, const std::string& ksiazka) {
  EKRpri1(1200, MZ("Identyfikator czytelnika:"));
  EKRpri1(1227, czytelnik.c_str());
  EKRpri1(1300, MZ("Identyfikator książki:   "));
  EKRpri1(1327, ksiazka.c_str());
}

void ADMnum() {
  CLREKR();
  enterGivesUp();
  EKRpri1(200, MZ("Co robić (wybierz odpowiednią cyfrę):"));
  EKRpri3(305, MZ("1: wpisać numery \"po stronie\" książki"), 0);
  EKRpri3(405, MZ("2: wpisać numery \"po stronie\" czytelnika"), 0);
  EKRpri3(505, MZ("3: poprawić identyfikatory książek"), 0);
  const int c = odp(240, "123", true);
  if (c == 0) return;
  if (c == '3') {
    // The previous identifier comes from the element that the list entry
    // names for it (option X); without one no book carries a previous
    // identifier.
    AdmPopide w;
    const int rc = POPide(poprzedni, &w);
    if (rc == -2) {
      // Undone whole: the loan that could not be moved is named, as the
      // correction shows a loan it rewrites (its entry decoded, the change
      // as the book keeps both identifiers), and nothing is said done.
      POPide2(w.czytelnik, w.stary);
      EKRpriM(1500, MZ("Nie można poprawić; zbiór pozostał bez zmian"));
      EKRpri1(1600, MZ("zamiana:"));
      EKRpri1(1610, w.teksty.dawny.c_str());
      EKRpri1(1700, "na:");
      EKRpri1(1710, w.teksty.obecny.c_str());
      BLAN(w.komunikat);
      return;
    }
    if (rc != 0) return;
    BLAN(w.poprawiono ? 645 : 655);
    return;
  }
  const int rc = POPnum(c - '0', ADMbazy(), przerwij);
  if (rc >= 0) BLAN(rc ? 645 : 655);
}

// --------------------------------------------------- group prolongation

int GRUmod1(int32_t* days) {
  for (;;) {
    CLREKRi(7);
    char text[16];
    EKRpri1(700, MZ("Podaj o ile dni przedłużyć"));
    const int n = linia(750, text, 3);
    if (n == 0) return -1;
    // Digits alone, read whole by the one reader of numbers.
    int32_t v = 0;
    size_t used = 0;
    if (plat::number_digits(std::string_view(text, static_cast<size_t>(n)), INT32_MAX, &v, &used) ==
            plat::kNumberRead &&
        used == static_cast<size_t>(n)) {
      *days = v;
      return 0;
    }
    BLAN(290);
  }
}

int GRUmod2(int32_t* day) {
  for (;;) {
    CLREKRi(7);
    char text[16];
    EKRpri1(700, MZ("Podaj datę do kiedy przedłużyć (rrrr.mm.dd)"));
    if (linia(750, text, 10) == 0) return -1;
    if (GRUmod2a(text, day) == 0) return 0;
    BLAN(270);
  }
}

void ADMgru() {
  CLREKR();
  enterGivesUp();
  EKRpriS(126, MZ("Grupowa prolongata wypożyczeń"));
  EKRpri1(305, MZ("Przedłużyć:"));
  EKRpri3(410, MZ("o stałą liczbę dni (S)"), 20);
  EKRpri3(510, MZ("do określonego dnia (D)"), 21);
  const int c = odp(360, "SD", true);
  if (c == 0) return;
  int32_t value = 0;
  if ((c == 'S' ? GRUmod1(&value) : GRUmod2(&value)) != 0) return;
  AdmGru w;
  if (GRUmod(static_cast<char>(c), value, &w) != 0) return;
  EKRpri1(1000, MZ("Zmieniono wypożyczeń:"));
  prid1(1022, w.zmieniono);
  EKRpri1(1100, MZ("Bez terminu zwrotu, pominięto:"));
  prid1(1131, w.bezTerminu);
  EKRpri1(1200, MZ("Nowy termin poza zakresem, pominięto:"));
  prid1(1238, w.odrzucono);
  BLAN(640);
}

// ------------------------------------------------------ reminder removal

int USUmon1() {
  for (int r = 16; r <= 23; ++r) CLREKRi(r);
  EKRpri1(1900, MZ("Jeśli chcesz:"));
  EKRpri1(2005, MZ("zrezygnować - naciśnij \"Enter\","));
  EKRpri3(2105, MZ("usunąć ostatni monit - naciśnij M,"), 32);
  EKRpri3(2205, MZ("usunąć wszystkie monity - naciśnij W,"), 35);
  const int c = odp(1955, "MW", true);
  return c == 0 ? -1 : c;
}

void ADMmon() {
  CLREKR();
  // The loans to change: those that meet the selection conditions the
  // administrator sets on the conditions form (defaults: every loan).
  OGRwiaz();
  JAKwyb0();
  JAKwyb();
  const int c = USUmon1();
  if (c < 0) return;
  for (int r = 16; r <= 23; ++r) CLREKRi(r);
  EKRpri1(832, MZ("poprawianie dla:"));
  Ramka(9, 13, 18, 67);
  // Each loan the conditions take is shown in the frame as it is changed.
  const int32_t n = USUmon(
      static_cast<char>(c),
      [] {
        if (CzySpe(0) != 0) return false;
        MONdisp(1);
        return true;
      },
      przerwij);
  if (n >= 0) BLAN(225);
}


// ----------------------------------------------------------- compression

namespace {

// The compression's texts: groups each ended by "q"; an entry's first
// character is its row (a digit, or a letter from 'A' for row 10 on), its
// second the colour ('S' intense, '2' reverse, else normal).
const char* const kJedTeksty[] = {
    // 0: the explanation
    MZ("1 Kompresowanie zbioru JOX polega na:"),
    MZ("2    - założeniu zbioru roboczego \"rob.jox\"; jeśli zbiór o tej nazwie istnieje"),
    MZ("3         kompresja nie zostanie wykonana,"),
    MZ("4    - skopiowaniu zawartości aktualnego zbioru jox do zbioru \"rob.jox\"; przy"),
    MZ("5         kopiowaniu pomijane są puste rekordy, a także (na żądanie) rekordy"),
    MZ("6         zawierające identyfikator, którego nie ma w aktualnej bazie Czytelników"),
    MZ("7         lub Książek."),
    MZ("9    Po poprawnym wykonaniu kompresji administrator bazy powinien przechować zbiór"),
    MZ("A jox, a na jego miejsce skopiować zbiór \"rob.jox\"."),
    MZ("C    W przypadku wystąpienia błędów kompresja zostaje przerwana (bez żadnych"),
    MZ("D skutków negatywnych), zbiór \"rob.jox\" zostaje usunięty. Kompresję można przerwać"),
    MZ("E (F10); w przypadku przerwania zbiór \"rob.jox\" zostaje usunięty."),
    MZ("G    Zaleca się, aby przed wykonaniem kompresji usunąć zbędne zapisy z indeksów"),
    MZ("H historycznych."),
    MZ("JS   Naciśnij:"),
    MZ("KSduże T aby kontynuować "),
    MZ("LSduże K aby kontynuować, pomijając zapisy, których nie ma w bazie Książek"),
    MZ("MSduże C aby kontynuować, pomijając zapisy, których nie ma w bazie Czytelników"),
    MZ("NSinny klawisz żeby przerwać"),
    "q",
    // 20: the failure
    MZ("8 Kompresowanie przerwano albo w czasie działania wystąpił błąd"),
    "q",
    // 22: the success
    MZ("4 Kompresja wykonana poprawnie. Teraz należy:"),
    MZ("6    - przechować (na wszelki wypadek) aktualny zbiór jox,"),
    MZ("8    - przenazwać zbiór \"rob.jox\" na aktualny zbiór jox,"),
    MZ("A    - sprawdzić działanie wypożyczalni (np. obejrzeć wypożyczenia, coś"),
    MZ("B        wypożyczyć i zwrócić)."),
    "q",
};

}  // namespace

void DOPjedK(int first) {
  CLREKR();
  EKRpri2(26, MZ(" Kompresowanie zbioru JOX "));
  constexpr int n = static_cast<int>(sizeof kJedTeksty / sizeof kJedTeksty[0]);
  for (int i = first; i >= 0 && i < n && kJedTeksty[i][0] != 'q'; ++i) {
    const char* t = kJedTeksty[i];
    const int row = t[0] >= 'A' ? t[0] - 'A' + 10 : t[0] - '0';
    if (t[1] == 'S') EKRpriS(row * 100, t + 2);
    else if (t[1] == '2') EKRpri2(row * 100, t + 2);
    else EKRpri1(row * 100, t + 2);
  }
}

void ADMkom() {
  DOPjedK(0);
  GOTOXY2(0x1000 + 2330);
  const int k = getzn("*", "*", 0);
  const int mode = k == 'T' ? 0 : k == 'K' ? 1 : k == 'C' ? 2 : -1;
  if (mode < 0) return;
  CLREKR();
  EKRpri2(26, MZ(" Kompresowanie zbioru JOX "));
  // After a complete copy: whether rob.jox goes in the loans file's place
  // now, the old file kept under its backup name.
  // Asked below the progress of the copy, which stays on the screen.
  auto wstawic = [] {
    const std::string kopia = DOPjedKopia();
    for (int r = 21; r <= 24; ++r) CLREKRi(r);
    EKRpri1(2100, MZ("Kompresja wykonana poprawnie."));
    EKRpri1(2200, MZ("Czy zbiór \"rob.jox\" wstawić na miejsce aktualnego zbioru jox,"));
    // The keys and Enter's answer after the backup's name, or below it on
    // row 24 when a long name leaves them no room within the 80 columns.
    const int w = EKRpri1(2300, (MZ("a aktualny zachować jako ") + kopia).c_str());
    const char* const klawisze = "[T/N, Enter = N]";
    int pos = w + 1 + static_cast<int>(std::strlen(klawisze)) + 2 <= 80 ? 2300 + w + 1 : 2400;
    pos += EKRpri1(pos, klawisze) + 1;
    return odp(pos, "TN", true) == 'T';
  };
  // The progress of each index's copy on two rows: a bar of 80 shaded
  // cells filled as the entries go, the count done of the index's entries
  // and the share in per cent.
  DOPjedPostep = [](int i, const char* symbol, int32_t done, int32_t total) {
    const int bar = (4 + 3 * i) * 100, row = (5 + 3 * i) * 100;
    static const std::string pelny(80, '\xB0');
    if (done < 0) {
      EKRpri1(bar, std::string(80, '\xB1').c_str());
      EKRpri1(row, "indeks: ");
      EKRpri1(row + 8, symbol);
      EKRpri1(row + 20, "Wykonano");
      EKRpri1(row + 50, "(         /         )");
      prild0(8, row + 62, total);
      return;
    }
    if (done >= total) {
      EKRpri1(bar, pelny.c_str());
      prild0(8, row + 51, done);
      EKRpri1(row + 31, " 100,0%    ");
      return;
    }
    prild0(8, row + 51, done);
    const int32_t x = static_cast<int32_t>(static_cast<int64_t>(done) * 80 / total);
    if (x < 80) EKRpri1(bar + x, "\xB0");
    const int32_t p = static_cast<int32_t>(static_cast<int64_t>(done) * 1000 / total);
    prild0(4, row + 31, p / 10);
    EKRpri1(row + 35, ",");
    prild0(1, row + 36, p % 10);
    if (p % 10 == 0) EKRpri1(row + 36, "0");
  };
  // F10 answered yes: a stop the administrator asked for, not a failure.
  bool przerwano = false;
  const AdmPrzerwij przerwac = [&przerwano] { return przerwano = przerwij(); };
  AdmKom opis;
  const int rc = DOPjedA(mode, ADMbazy(), przerwac, wstawic, &opis);
  const int err = errno;
  DOPjedPostep = nullptr;
  if (rc == -2) {
    // rob.jox not written whole (and removed): the write is said, 0110 on
    // a full disk, below the progress of the copy as far as it went.
    BLANzapis(err);
    return;
  }
  // Every other end that did not leave the new file in place or ready to
  // be put there by hand ends the run nonzero, its cause said.
  if (rc != 0 && !(rc == 2 && przerwano)) NIEwyk();
  // The lock not taken: said by the lock, nothing else was done.
  if (rc == -3) return;
  CLREKR();
  if (rc == -1) {
    BLAD(MZ("Nie można założyć zbioru roboczego \"rob.jox\""));
    return;
  }
  const bool robJox = plat::exists(kRobJox);
  const std::string kopia = DOPjedKopia();
  // The failed step of the putting in place with the system's reason.
  const std::string blad =
      MZ("Błąd przy ") + std::string(opis.krok ? opis.krok : "") + (opis.blad ? ": " + BLAsys(opis.blad) : std::string());
  if (rc == 0 && !robJox) {
    EKRpri1(400, MZ("Kompresja wykonana poprawnie."));
    EKRpri1(600, (MZ("Zbiór \"rob.jox\" wstawiono; poprzedni zbiór jox zachowano jako ") + kopia).c_str());
  } else if (rc == 0) {
    DOPjedK(22);
  } else if (rc == 3) {
    // The loans file is the old one; what else is on the disk is told as
    // it is there.
    EKRpri1(400, MZ("Kompresja wykonana, ale zbioru \"rob.jox\" nie wstawiono na miejsce zbioru jox."));
    EKRpri1(600, blad.c_str());
    EKRpri1(800, MZ("Zbiór jox pozostał bez zmian."));
    EKRpri1(900, robJox ? MZ("Zbiór \"rob.jox\" zachowano; można go przenazwać na aktualny zbiór jox.")
                        : MZ("Zbioru \"rob.jox\" nie ma - kompresję należy powtórzyć."));
    if (plat::exists(kopia)) EKRpri1(1000, (MZ("Poprzedni zbiór jox jest też zachowany jako ") + kopia).c_str());
  } else if (rc == 6) {
    EKRpri1(400, (MZ("Zbiór \"rob.jox\" wstawiono; poprzedni zbiór jox zachowano jako ") + kopia).c_str());
    EKRpri1(600, blad.c_str());
    EKRpri1(800, MZ("Zmiana może nie przetrwać awarii zasilania: po niej zbiór jox"));
    EKRpri1(900, (MZ("może okazać się poprzednim; wtedy należy go zastąpić zbiorem ") + kopia + ".").c_str());
  } else if (rc == 4) {
    EKRpri1(800, MZ("Zbiór jox zmieniono po skopiowaniu (wypożyczalnia pracowała);"));
    EKRpri1(900, MZ("zbiór \"rob.jox\" usunięto - kompresję należy powtórzyć"));
  } else if (rc == 5) {
    // A loans file that is not whole: nothing was copied.
    EKRpri1(800, MZ("Kompresowanie przerwano albo w czasie działania wystąpił błąd"));
    std::string t = MZ("Indeks ") + opis.indeks + MZ(" zbioru jox jest błędny");
    if (opis.kod == kJoxNiezgodne) {
      t = MZ("Indeksy ") + opis.indeks + MZ(" i ") + JOXblizniak(opis.indeks.c_str()) +
          MZ(" zbioru jox niezgodne (zapisów: ") + std::to_string(opis.zapisow) + MZ(" i ") +
          std::to_string(opis.odczytano) + ")";
    } else if (opis.kod == 2) {
      t += MZ(" (brak indeksu w zbiorze)");
    } else if (opis.kod != 0) {
      char c[24];
      std::snprintf(c, sizeof c, " (rc = %2d)", opis.kod);
      t += c;
    } else {
      t += MZ(" (zapisów: ") + std::to_string(opis.zapisow) + MZ(", odczytano: ") + std::to_string(opis.odczytano) + ")";
    }
    EKRpri1(1000, t.c_str());
    EKRpri1(1100, MZ("Zbiór jox pozostał bez zmian; należy go sprawdzić i naprawić."));
    // The numbered message names the program that mends it: JOXADM's
    // check the loans, GOZ the reservations and the history.
    BLAN(opis.indeks[0] == 'S' ? kMsgHistoria : opis.indeks.size() > 1 && opis.indeks[1] == 'R' ? kMsgRezerwacje : kMsgNiespojny);
    return;
  } else {
    DOPjedK(20);
  }
  czekaj(22);
}

}  // namespace loans
