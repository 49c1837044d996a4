// The check of the loans file (POPspr): the tree of the by-reader index pw
// and of the by-book index lw, with the offer to empty a damaged one and to
// refill the one empty index from the other; then every entry of pw and of
// lw against the other index and both databases, each faulty one offered
// for deletion.  Everything found goes to jox.log.
//
// Stepping through an index goes from one key to the next behind the
// highest reference there can be, so that an entry whose reference is
// above any document number is still stepped past, never met again.
//
// A deletion touches the entry's own index only, so it can leave its
// counterpart behind in an index already passed (an lw entry deleted after
// the pw pass keeps its pw entry).  The two entry passes therefore run
// again while the lw pass leaves such a counterpart: a check that ends
// normally leaves pw and lw in step, each removal logged under its pass.
// An entry the operator chose to keep is not asked about again in a later
// round.
//
// An index that cannot be read whole is damage, never an empty index: a
// damaged tree is emptied (on request) only while the other index can
// refill it, and no entry is judged against an index left missing,
// damaged or empty, where every sound entry would seem to lack its
// counterpart.  One index empty while the other holds loans was emptied
// (here or by the recovery program): unless it is refilled whole, its
// twin's entries are not judged, whatever the answer to the refill.

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "console/DOS-EKR.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "loans/admin/ADM.h"
#include "loans/admin/ADMwew.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXEKR.h"
#include "platform/dosfile.h"
#include "storage/BLADY.h"
#include "storage/btree.h"

namespace loans {

namespace {

using adm::u;

// The report open during a check, and the errno of its first failed write
// (0 none): after it nothing more is written to it, and the check ends
// with its message instead of "Koniec sprawdzania".
int g_log = -1;
int g_logBlad = 0;

void LOGwpiL(int, const std::string& text, int code) {
  if (g_logBlad == 0) g_logBlad = adm::LOGwpiL(g_log, text, code);
}

bool jestPW(const char* sym) { return (sym[0] | 0x20) == 'p'; }
const char* nazwa(const char* sym) { return jestPW(sym) ? "PW" : "LW"; }

void glowa() {
  LOGwpiL(g_log, "********************************", 9);
  char d[16] = {}, t[16] = {};
  BDATj(d, 2);
  BTIM(t);
  LOGwpiL(g_log, std::string(d, 10) + "  " + std::string(t, 8), 0);
  LOGwpiL(g_log, MZ("Objaśnienia:"), 8);
  LOGwpiL(g_log, MZ("Z:    brak zapisu po drugiej stronie"), 4);
  LOGwpiL(g_log, MZ("O:    odsyłacz do dokumentu 0"), 4);
  LOGwpiL(g_log, MZ("K:    brak dokumentu w bazie książek"), 4);
  LOGwpiL(g_log, MZ("C:    brak dokumentu w bazie czytelników"), 4);
  LOGwpiL(g_log, MZ("***:  usunięto"), 4);
  LOGwpiL(g_log, MZ("+++:  odtworzono z drugiej strony"), 4);
  LOGwpiL(g_log, MZ("Szczegółowe badanie indeksów JOX"), 9);
}

// The report line of a faulty entry: its two identifiers (the key's first)
// and the kind; code gives the line ends (1 before it in the entry pass,
// 1 after it among the refill's lines).
void linia(const char* sym, const AdmWpis& w, char kind, int code = 4) {
  const uint8_t* first = u(w.klucz);
  const uint8_t* second = jestPW(sym) ? u(w.klucz, 32) : u(w.dane);
  LOGwpiL(g_log, adm::dek(first) + " " + adm::dek(second) + kind, code);
}

// The structure of one index: 0 sound, 1 damaged and emptied, -1 missing
// or left damaged.  A damaged tree is offered for emptying only while the
// other index is sound (drugi): only then can it be refilled; emptied beside
// a damaged other one, its loans would be lost with nothing to rebuild
// them from.
int vPOPspr1(const char* sym, const AdmSprPytania& pyt, AdmSprIndeks& r, bool drugi) {
  LOGwpiL(g_log, nazwa(sym), 0);
  r.kod = adm::kodIndeksu(sym);
  if (r.kod == 0) {
    LOGwpiL(g_log, "            indeks poprawny  ", 1);
    r.stan = 0;
  } else {
    char t[16];
    std::snprintf(t, sizeof t, "%2d", r.kod);
    LOGwpiL(g_log, MZ("            indeks błędny, rc = ") + std::string(t), 1);
    r.stan = -1;
    // Missing, or defined otherwise than a loans index: its directory entry
    // is damaged, and an emptied tree would not be refilled under it.
    if (r.kod == 2 || r.kod == adm::kZlaDefinicja) return -1;
    if (!drugi || !pyt.usunac || !pyt.usunac(nazwa(sym), r.kod)) return -1;
    if (OTWbazRw('w') != 0) return -1;  // "Nie można usunąć indeksu"
    const int e = SPRpusty(FDjox, sym);
    // The close commits the emptying: one that failed (said) undid it.
    if (OTWbazRw('r') != 0 || e != ST_OK) return -1;
    LOGwpiL(g_log, MZ("              indeks usunięty, należy go potem wypełnić"), 1);
    r.stan = 1;
  }
  INFORB(FDjox, sym, &r.zapisow);
  return r.stan;
}

// Refills the empty index sym from the other one.  Entries whose other
// side cannot be found in its database give no reference for the new
// entry: they are left out and reported with their kind letter.
void vPOPspr3(const char* sym, const AdmBazy& bazy, const AdmSprPytania& pyt, AdmSprIndeks& r, AdmSpr& s) {
  const char* src = jestPW(sym) ? "lw" : "pw";
  if (OTWbazRw('w') != 0) return;  // "Nie można wypełnić indeksu"
  LOGwpiL(g_log, MZ("Wypełnianie pustego indeksu"), 5);
  bool stopped = false;
  AdmWpis w;
  for (int rc = adm::czytaj(src, w, 'A'); rc == 0; w.odsylacz = adm::kZaKluczem, rc = adm::czytaj(src, w, 'N')) {
    if (pyt.przerwac && pyt.przerwac()) {
      stopped = true;
      break;
    }
    AdmWpis n = adm::drugaStrona(src, w);
    // pw takes the book's number, lw the reader's.
    const int db = jestPW(sym) ? 0 : 1;
    const int32_t ref = bazy.szukaj(db, u(w.klucz));  // lw: the book; pw: the reader
    if (ref == 0) {
      linia(src, w, db == 0 ? 'K' : 'C', 1);
      ++r.pominieto;
      continue;
    }
    // An addition refused: the refill is not whole, and the index is
    // left for the repair as one not refilled.
    if (ADDKEY(FDjox, sym, n.klucz.data(), ref, n.dane.data()) != ST_OK) {
      stopped = true;
      break;
    }
  }
  // The close commits the refill: one that failed (said) undid it, and the
  // index stays empty.
  if (OTWbazRw('r') != 0) {
    LOGwpiL(g_log, MZ("Nie zapisano wypełnienia indeksu"), 1);
    s.wypelniono = false;
    return;
  }
  LOGwpiL(g_log, stopped ? "Przerwano wypełnianie indeksu" : MZ("Wypełniono indeks"), 1);
  s.wypelniono = !stopped;
}

// One entry against its counterpart and both databases: 0 sound, else its
// kind letter.
char vPOPspr5(const char* sym, const AdmWpis& w, const AdmBazy& bazy) {
  const bool pw = jestPW(sym);
  const uint8_t* reader = pw ? u(w.klucz) : u(w.dane);
  const uint8_t* book = pw ? u(w.klucz, 32) : u(w.klucz);
  if (pw) {
    if (bazy.szukaj(1, reader) == 0) return 'C';
    if (bazy.szukaj(0, book) == 0) return 'K';
  } else {
    if (bazy.szukaj(0, book) == 0) return 'K';
    if (bazy.szukaj(1, reader) == 0) return 'C';
  }
  // A counterpart that cannot be read is no missing one: the other index
  // is damaged, and the pass stops there.
  AdmWpis c = adm::drugaStrona(sym, w);
  if (JOXczytaj(JOXparaIndeks(sym), c, 'E') == -2) return 'R';
  // The pairing rules (JOXPARY.h): of them the report knows Z and O; data
  // that differ between the two are not among its kinds.
  const char pair = JOXpara(sym, w, &c);
  if (pair == 'Z' || pair == 'O') return pair;
  // Its own reference only: a counterpart's that does not read is the
  // counterpart's fault, met in its own pass (and mended from this entry).
  if (!bazy.czytaj(pw ? 0 : 1, w.odsylacz)) return pw ? 'K' : 'C';
  return 0;
}

// Whether some pw entry names the book (its key's second half): after the
// book's lw entry is gone, such an entry has no counterpart.  A walk over
// pw, made only after a deletion.
bool pwKsiazki(const std::string& book) {
  AdmWpis p;
  for (int rc = adm::czytaj("pw", p, 'A'); rc == 0; p.odsylacz = adm::kZaKluczem, rc = adm::czytaj("pw", p, 'N'))
    if (p.klucz.compare(32, 32, book, 0, 32) == 0) return true;
  return false;
}

// Whether some pw entry refers to the book document doc (not 0): the
// identifier index may key fewer bytes than the loans file, so that an
// identifier damaged past them still finds the book.
bool pwDokumentu(int32_t doc) {
  if (doc == 0) return false;
  AdmWpis p;
  for (int rc = adm::czytaj("pw", p, 'A'); rc == 0; p.odsylacz = adm::kZaKluczem, rc = adm::czytaj("pw", p, 'N'))
    if (p.odsylacz == doc) return true;
  return false;
}

// Whether an entry of lw or pw is sound in itself: its book and reader
// are in their databases and its reference reads (lw: the reader's
// document, pw: the book's).
bool zdrowyWpis(const char* sym, const AdmWpis& w, const AdmBazy& bazy) {
  const bool pw = jestPW(sym);
  const uint8_t* reader = pw ? u(w.klucz) : u(w.dane);
  const uint8_t* book = pw ? u(w.klucz, 32) : u(w.klucz);
  return bazy.szukaj(0, book) != 0 && bazy.szukaj(1, reader) != 0 && bazy.czytaj(pw ? 0 : 1, w.odsylacz);
}

// Whether some lw entry's book is the book document doc (not 0).
bool lwDokumentu(int32_t doc, const AdmBazy& bazy) {
  if (doc == 0) return false;
  AdmWpis l;
  for (int rc = adm::czytaj("lw", l, 'A'); rc == 0; l.odsylacz = adm::kZaKluczem, rc = adm::czytaj("lw", l, 'N'))
    if (bazy.szukaj(0, u(l.klucz)) == doc) return true;
  return false;
}

// Adds the counterpart of the sound entry t of index sym (its key and data
// mirrored, its reference looked up): true when added.
bool dodajLustro(const char* sym, const AdmWpis& t, const AdmBazy& bazy) {
  const AdmWpis c = adm::drugaStrona(sym, t);
  // lw takes the reader's document, pw the book's.
  const int32_t ref = jestPW(sym) ? bazy.szukaj(1, u(t.klucz)) : bazy.szukaj(0, u(t.klucz));
  return ref != 0 && ADDKEY(FDjox, JOXparaIndeks(sym), c.klucz.data(), ref, c.dane.data()) == ST_OK;
}

// The faulty entry w of index sym (its kind letter) mended from its twin
// instead of deleted, inside the write window: a loan with one sound side
// is kept.  'Z' (the counterpart missing): the counterpart is made from
// w, which is sound, unless the other index holds the copy under another
// entry (lw's book in some pw entry: which of the two is right cannot be
// told; the entry goes as before).  'K', 'C', 'O' (w itself is faulty):
// w is rewritten from a sound twin - pw from the lw entry of its book, lw
// from the one sound pw entry of its book.  1 mended, 0 not (the entry
// is then deleted), 2 left as it is (which side is right cannot be
// told), -1 a write failed.
int odtworz(const char* sym, const AdmWpis& w, char kind, const AdmBazy& bazy) {
  const bool pw = jestPW(sym);
  if (kind == 'Z') {
    const std::string book = pw ? w.klucz.substr(32, 32) : w.klucz;
    if (!pw && pwKsiazki(book)) return 0;
    // The other index holds the same book document under an identifier
    // that differs from this one only where the identifier index does not
    // look (one of the two damaged): which one is right cannot be told,
    // and neither is deleted.
    const int32_t doc = bazy.szukaj(0, u(book));
    if (pw ? lwDokumentu(doc, bazy) : pwDokumentu(doc)) return 2;
    return dodajLustro(sym, w, bazy) ? 1 : 0;
  }
  AdmWpis twin;
  bool found = false;
  if (pw) {
    twin.klucz = w.klucz.substr(32, 32);
    found = adm::czytaj("lw", twin, 'E') == 0 && zdrowyWpis("lw", twin, bazy);
  } else {
    int sound = 0;
    AdmWpis p;
    for (int rc = adm::czytaj("pw", p, 'A'); rc == 0; p.odsylacz = adm::kZaKluczem, rc = adm::czytaj("pw", p, 'N'))
      if (p.klucz.compare(32, 32, w.klucz, 0, 32) == 0 && zdrowyWpis("pw", p, bazy)) {
        twin = p;
        ++sound;
      }
    found = sound == 1;
  }
  if (!found) return 0;
  if (DELKEY(FDjox, sym, w.klucz.data(), w.odsylacz) != ST_OK) return -1;
  // The twin's own counterpart may be there already (w was a second,
  // damaged copy of it): then the deletion alone mends.
  AdmWpis c = adm::drugaStrona(pw ? "lw" : "pw", twin);
  if (adm::czytaj(sym, c, 'E') == 0) return 1;
  return dodajLustro(pw ? "lw" : "pw", twin, bazy) ? 1 : -1;
}

// Adds an index's name to the list of damaged ones ("PW", "PW i LW").
void dodaj(std::string* bledny, const char* name) {
  if (bledny->find(name) != std::string::npos) return;
  if (!bledny->empty()) *bledny += " i ";
  *bledny += name;
}

// The faulty entries kept by the operator during one check (index symbol,
// key and reference), passed over by the later rounds.
std::set<std::string> g_zostawione;

std::string znak(const char* sym, const AdmWpis& w) {
  return std::string(sym, 2) + w.klucz + std::string(reinterpret_cast<const char*>(&w.odsylacz), sizeof w.odsylacz);
}

// The entry pass over one index: true when it was stopped (Q or F10, or
// an index that cannot be read: its name added to *bledny).  *left counts
// the lw entries deleted while a pw entry still names their book.
bool vPOPspr4(const char* sym, const AdmBazy& bazy, const AdmSprPytania& pyt, AdmSprIndeks& r, int* left,
              std::string* bledny) {
  LOGwpiL(g_log, jestPW(sym) ? MZ("Czytelnik                        Książka  ")
                             : MZ("Książka                          Czytelnik"), 8);
  char USUcc = 0;  // the standing answer: 'N' keep, 'T' delete
  int32_t total = 0, done = 0;
  INFORB(FDjox, sym, &total);
  if (pyt.postep) pyt.postep(sym, -1, total, std::string(), std::string(), r);
  AdmWpis w;
  std::string first, second;  // the identifiers of the entry shown last
  bool stopped = false;
  int rc = adm::czytaj(sym, w, 'A');
  for (; rc == 0; w.odsylacz = adm::kZaKluczem, rc = adm::czytaj(sym, w, 'N')) {
    if (pyt.przerwac && pyt.przerwac()) {
      stopped = true;
      break;
    }
    ++done;
    if (pyt.postep) {
      // pw: the reader (key) and the book (key's second half); lw: the
      // book (key) and the reader (data).
      first = adm::dek(u(w.klucz));
      second = adm::dek(jestPW(sym) ? u(w.klucz, 32) : u(w.dane));
      pyt.postep(sym, done, total, first, second, r);
    }
    const char kind = vPOPspr5(sym, w, bazy);
    if (kind == 'R') {
      dodaj(bledny, nazwa(JOXparaIndeks(sym)));
      stopped = true;
      break;
    }
    if (kind == 0 || g_zostawione.count(znak(sym, w)) != 0) continue;
    ++r.bledow;
    linia(sym, w, kind);
    char a = USUcc;
    if (a == 0) {
      a = pyt.blad ? pyt.blad(nazwa(sym), kind) : 'N';
      if (a == 'Z') USUcc = 'N';
      if (a == 'Y') USUcc = 'T';
    }
    if (a == 'Q') {
      ++r.pozostawiono;
      stopped = true;
      break;
    }
    if (a != 'T' && a != 'Y') {
      g_zostawione.insert(znak(sym, w));
      ++r.pozostawiono;
      continue;
    }
    if (OTWbazRw('w') != 0) {
      --r.bledow;  // left: it counts as correct
      ++r.pozostawiono;
      continue;
    }
    // A loan with one sound side is mended from it, not deleted.
    const int m = odtworz(sym, w, kind, bazy);
    if (m == 2) {
      const bool closed = OTWbazRw('r') == 0;  // nothing written
      (void)closed;
      g_zostawione.insert(znak(sym, w));
      ++r.pozostawiono;
      continue;
    }
    const int d = m == 0 ? DELKEY(FDjox, sym, w.klucz.data(), w.odsylacz) : m == 1 ? ST_OK : ST_OSERR;
    // The close commits the change: one that failed (said) undid it, and
    // the entry stays, counted as not mended.
    const bool kept = OTWbazRw('r') == 0;
    if (d != ST_OK || !kept) {
      if (d != ST_OK) BLAN(45);
      g_zostawione.insert(znak(sym, w));
      ++r.pozostawiono;
      continue;
    }
    if (m == 1) {
      ++r.odtworzono;
      LOGwpiL(g_log, "  +++", 0);
      continue;
    }
    if (!jestPW(sym) && pwKsiazki(w.klucz)) ++*left;
    ++r.usunieto;
    LOGwpiL(g_log, "  ***", 0);
  }
  // Its own tree could not be read on: the pass ends there, said.
  if (rc == -2) {
    dodaj(bledny, nazwa(sym));
    stopped = true;
  }
  // The counts after the last entry.
  if (pyt.postep && done > 0) pyt.postep(sym, done, total, first, second, r);
  return stopped;
}

}  // namespace

std::string ADMsprPozostawione(int32_t n) {
  return MZ("Pozostawiono błędnych zapisów: ") + std::to_string(n) + MZ(" - następne sprawdzenie je wykaże");
}

std::string ADMsprBledny(const std::string& bledny) {
  return (bledny.size() > 2 ? MZ("Indeksy ") + bledny + MZ(" błędne") : MZ("Indeks ") + bledny + MZ(" błędny")) +
         MZ(" - zapisów nie sprawdzono; zbiór jox należy naprawić");
}

int POPspr(const AdmBazy& bazy, const AdmSprPytania& pyt, AdmSpr* wynik) {
  AdmSpr s;
  g_log = plat::open("jox.log", O_WRONLY | O_APPEND | O_CREAT, 0664);
  if (g_log < 0) {
    // No report, no check: the report's name and the system's reason above
    // 0480, under the rule of every failed open (a run nobody watches ends
    // at it, the rows on standard error and in the session log), and the
    // run does not end with 0.
    const int err = errno;
    g_log = -1;
    NIEwyk();
    ::BLAotwNie(false, [err] {
      CLREKRi(23);
      EKRpri1(2300, (std::string("jox.log: ") + ::BLAsys(err)).c_str());
      BLAN(480);
    });
    return -1;
  }
  g_logBlad = 0;
  glowa();
  int pusty = 0;
  bool stop = false;
  // Both indexes first: whether the other one is sound decides whether a
  // damaged one may be emptied.
  const bool sprawny[2] = {adm::kodIndeksu("pw") == 0, adm::kodIndeksu("lw") == 0};
  for (const char* sym : {"pw", "lw"}) {
    if (pyt.przerwac && pyt.przerwac()) {
      stop = true;
      break;
    }
    AdmSprIndeks& r = jestPW(sym) ? s.pw : s.lw;
    const int st = vPOPspr1(sym, pyt, r, sprawny[jestPW(sym) ? 1 : 0]);
    if (st >= 0 && r.zapisow == 0) pusty += jestPW(sym) ? 1 : 2;
  }
  if (!stop && (pusty == 1 || pusty == 2)) {
    const char* sym = pusty == 1 ? "pw" : "lw";
    if (pyt.wypelnic && pyt.wypelnic(nazwa(sym))) vPOPspr3(sym, bazy, pyt, pusty == 1 ? s.pw : s.lw, s);
  }
  // An index missing, left damaged, or emptied and not refilled: its
  // entries are not there to compare with, and every entry of the other
  // would look like one without its counterpart.  The entries are not
  // checked; the damaged index is named.
  // One index empty beside the other holding loans (emptied here, or by
  // GOZ before) and not refilled whole, whatever the answer: the same.
  for (const AdmSprIndeks* r : {&s.pw, &s.lw}) {
    const bool pusta = (pusty == 1 && r == &s.pw) || (pusty == 2 && r == &s.lw);
    if (r->stan == -1 || ((r->stan == 1 || pusta) && !s.wypelniono)) dodaj(&s.bledny, r == &s.pw ? "PW" : "LW");
  }
  g_zostawione.clear();
  while (s.bledny.empty()) {
    // What the pw pass leaves, the lw pass after it meets; what the lw
    // pass leaves in pw needs another round.
    int leftPw = 0, leftLw = 0;
    const bool stopPw = vPOPspr4("pw", bazy, pyt, s.pw, &leftPw, &s.bledny);
    const bool stopLw = s.bledny.empty() && vPOPspr4("lw", bazy, pyt, s.lw, &leftLw, &s.bledny);
    if (stopPw || stopLw || leftLw == 0) break;
  }
  if (!s.bledny.empty()) LOGwpiL(g_log, ADMsprBledny(s.bledny), 5);
  else if (s.pozostawione() > 0) LOGwpiL(g_log, ADMsprPozostawione(s.pozostawione()), 5);
  g_zostawione.clear();
  if (plat::close(g_log) != 0 && g_logBlad == 0) g_logBlad = errno;
  g_log = -1;
  s.logBlad = g_logBlad;
  if (wynik) *wynik = s;
  return 0;
}

}  // namespace loans
