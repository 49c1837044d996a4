#include "loans/lib/JOXSPR.h"

#include <cstdio>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOGR.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSZU.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/description.h"

namespace loans {

int StatuK = 0, StatuC = 0, StatuW = 0;
uint8_t StatuK1 = 0, StatuC1 = 0;
void (*SPRrysuj)() = nullptr;

namespace {

constexpr uint8_t kEnd = 0xFD;
constexpr uint8_t kSep = 0xFB;

int upper(int c) { return TOUP(c & 0xFF); }

// The length of the stored text at directory index i of the document in
// the record buffer.
int textLen(int i) {
  const uint8_t* t = reinterpret_cast<const uint8_t*>(PTRB2) + OPIdokD.position[i];
  int n = 0;
  while (n < 20000 && t[n] != kEnd && t[n] != kSep) ++n;
  return n;
}
const uint8_t* textAt(int i) { return reinterpret_cast<const uint8_t*>(PTRB2) + OPIdokD.position[i]; }

bool isField(int d, int e) { return CZYpole(e, d) == 0; }

// Reads the panel document of database d (its number nrdok[d]) into the
// record buffer: true when read.
bool readDoc(int d) {
  OPIust(d);
  return nrdok[d] > 0 && CZYTbaz(d, nrdok[d]) == 0;
}

int32_t todayDay() {
  int32_t t = 0;
  std::memcpy(&t, Daty + 8, sizeof t);
  return t;
}

const LoanStandards& std_() { return OPIstdD; }

char selectedStatus(int panel) {
  const PanelItems& it = OPIsygD[panel];
  if (it.selected < 0 || it.selected >= it.count) return 0;
  return it.item[it.selected].status;
}

bool itemKey(int d, int i, uint8_t* key) { return PANklucz(d, i, key); }

// The k-th book identifier among the reader's items and its kind (0 loan,
// 1 reservation).
bool readerItem(int k, uint8_t* book, uint8_t* reader, int* kind) {
  if (!itemKey(1, k, book)) return false;
  if (BudIde(-1, reader) != 0) return false;
  *kind = OPIsygD[1].item[k].status == 'R' ? 1 : 0;
  if (*kind == 0) {
    if (BudKlp(0, k, -1) != 0) return false;
    int32_t ref = 0;
    if (INDget("pw", &ref, 'E') != 0) return false;
  }
  return true;
}

// The status text of a side into out (at most 79 bytes): its length, 0
// when there is none.  side 0 the copy with identifier key, 1 the reader.
int statusText(int side, const uint8_t* copyKey, uint8_t* out) {
  const int e = nrjox[side ? 9 : 8];
  if (e < 0) return 0;
  RecordKeep keep;
  if (!readDoc(side)) return 0;
  int from = 0, to = OPIdokD.count;
  if (side == 0 && copyKey) {
    // The field occurrence that holds the copy's identifier.
    int at = -1;
    for (int i = 0; i < OPIdokD.count && at < 0; ++i) {
      if (OPIdokD.element[i] != nrjox[0]) continue;
      uint8_t k[32];
      if (KLUbud(textAt(i), k, 0) == 0 && std::memcmp(k, copyKey, 32) == 0) at = i;
    }
    if (at >= 0) {
      from = at;
      while (from > 0 && !isField(0, OPIdokD.element[from])) --from;
      to = at + 1;
      while (to < OPIdokD.count && !isField(0, OPIdokD.element[to])) ++to;
      bool there = false;
      for (int i = from; i < to; ++i) there = there || OPIdokD.element[i] == e;
      if (!there) {
        if (opcje.NIEdru3 & kOpt3StatusInField) return 0;  // option J letter S: only the copy's own field
        from = 0;
        to = OPIdokD.count;
      }
    }
  }
  for (int i = from; i < to; ++i) {
    if (OPIdokD.element[i] != e) continue;
    int n = textLen(i);
    if (n > 79) n = 79;
    std::memcpy(out, textAt(i), static_cast<size_t>(n));
    return n;
  }
  return 0;
}

// One frame line of the permission question.
struct Pytanie {
  char op;
  const char* reader;
  const char* copy;
  const char* question;
};
const Pytanie* pytania() {
  static const Pytanie t[] = {
      {'w', MZ("Czytelnik nie ma prawa wypożyczać"), MZ("Książki nie wolno wypożyczać"), MZ("WYPOŻYCZYĆ ?")},
      {'m', MZ("Czytelnikowi nie wolno przedłużać"), MZ("Książki nie wolno przedłużać"), MZ("PRZEDŁUŻYĆ ?")},
      {'z', MZ("Czytelnik nie ma prawa zwracać"), MZ("Książki nie wolno zwracać"), MZ(" ZWRÓCIĆ  ? ")},
      {'r', MZ("Czytelnik nie ma prawa rezerwować"), MZ("Książki nie wolno rezerwować"), MZ("REZERWOWAĆ ?")},
  };
  return t;
}

// The copy is reserved by someone else (earlier: before this reader):
// 0 when the operator accepts with a capital T, -1 for any other key.
int reservedElsewhere(bool earlier) {
  RAMA(46, 14);
  EKRpri1(826, "Dokument jest ZAREZERWOWANY");
  if (earlier) {
    EKRpri1(835, MZ("był "));
    EKRpri1(925, MZ("wcześniej przez kogoś innego"));
  } else {
    EKRpri1(930, MZ("przez kogoś innego"));
  }
  EKRpri1(1220, MZ("akcept. - duże T    rezygnować - \"Enter\""));
  const int k = getzn("*", "*", 0);
  EKRdisTi();
  return k == 'T' ? 0 : -1;
}

}  // namespace

// ------------------------------------------------------------ record keep

// The split document is kept on the heap (it is too large for the stack),
// one copy per keep, so that keeps may nest.
RecordKeep::RecordKeep()
    : bytes(PTRB2, PTRB2 + DLBUF1), doc(std::make_unique<LoansDocument>(OPIdokD)), baz(BUF1baz), nrd(BUF1nrd) {}

RecordKeep::~RecordKeep() {
  OPIdokD = *doc;
  std::memcpy(PTRB2, bytes.data(), bytes.size());
  BUF1baz = baz;
  BUF1nrd = nrd;
  OPIust(EKRllpp);
}

// ------------------------------------------------------------ pure rules

int USTsts2(const uint8_t* text, int n, int side, uint8_t* flags) {
  *flags = 0;
  int index = -1;
  int matched = 0;
  for (int s = 0; s < 10 && index < 0; ++s) {
    const char* name = std_().statusNames[side * 10 + s];
    int l = 13;
    while (l > 0 && (name[l - 1] == ' ' || name[l - 1] == 0)) --l;
    if (l == 0 || l > n) continue;
    bool same = true;
    for (int i = 0; i < l && same; ++i) same = upper(static_cast<uint8_t>(name[i])) == upper(text[i]);
    if (same) index = s, matched = l;
  }
  if (index < 0) index = (n > 0 && text[0] >= '0' && text[0] <= '9') ? text[0] - '0' : 0;
  int dash = -1;
  for (int i = matched; i < n; ++i)
    if (text[i] == '-') dash = i;
  if (dash >= 0) {
    for (int i = dash + 1; i < n; ++i) {
      int shift = -1;
      switch (text[i]) {
        case 'Z': case 'z': shift = 0; break;
        case 'M': case 'm': shift = 2; break;
        case 'W': case 'w': shift = 4; break;
        case 'R': case 'r': shift = 6; break;
        default: break;
      }
      if (shift < 0) continue;
      const int v = (text[i] >= 'A' && text[i] <= 'Z') ? 3 : 1;
      *flags = static_cast<uint8_t>(*flags | (v << shift));
    }
  }
  return index;
}

int STSshift(char op) {
  switch (op) {
    case 'w': return 4;
    case 'm': return 2;
    case 'z': return 0;
    case 'r': return 6;
    default: return -1;
  }
}

int CZYstdL(int maxLoans, int maxOverdue, int maxDays, int loans, int overdue, int days) {
  if (maxLoans > 0 && loans >= maxLoans) return 1;
  if (maxOverdue > 0 && overdue >= maxOverdue) return 1;
  if (maxDays > 0 && days >= maxDays) return 1;
  return 0;
}

uint16_t KARdzien(int w) {
  if (w < 0 || w >= kLoanCategories) return 0;
  return static_cast<uint16_t>(std_().rows[w][7]);
}

std::string KARkwota(int64_t amount, int after) {
  std::string s = std::to_string(amount);
  if (static_cast<int>(s.size()) < after + 1) s.insert(0, static_cast<size_t>(after + 1) - s.size(), '0');
  s.insert(s.size() - static_cast<size_t>(after), 1, '.');
  return s;
}

int KARtekst(int32_t d, uint16_t perDay, char out[8]) {
  std::memcpy(out, "       ", 8);
  const int64_t unit = perDay / 10;
  const int k = perDay % 10;
  const int64_t amount = d > 0 ? unit * d : 0;
  const std::string text = k == 0 ? std::to_string(amount) : KARkwota(amount, k - 1);
  const int len = static_cast<int>(text.size());
  if (len > 7) {
    std::memcpy(out, "  ???  ", 8);
    return -1;
  }
  std::memcpy(out + 7 - len, text.data(), static_cast<size_t>(len));
  out[7] = 0;
  return 0;
}

const char* KARslowo(const char fine[8]) { return std::strcmp(fine, "  ???  ") == 0 ? "???" : fine; }

int OKRprz(int32_t today, int32_t loanDay, int32_t n, int16_t* period) {
  const int64_t p = static_cast<int64_t>(today) - loanDay + n;
  if (p < 0 || p > INT16_MAX || p >= kOpenEnded) return -1;
  *period = static_cast<int16_t>(p);
  return 0;
}

bool KARTakt(const uint8_t* text, int n, const char* ccyymmdd) {
  return n >= 4 && std::memcmp(text, ccyymmdd, 4) == 0;
}

// ------------------------------------------------------------ panel checks

int SPRwyp(const uint8_t* key32) {
  std::memset(OPIindWL, 0, sizeof OPIindWL);
  std::memcpy(OPIindWL, key32, 32);
  int32_t ref = 0;
  if (INDget("lw", &ref, 'E') == 0 && std::memcmp(OPIindWL, key32, 32) == 0) return 0;
  std::memset(OPIindWL, 0, sizeof OPIindWL);
  std::memcpy(OPIindWL, key32, 32);
  return -1;
}

int CZYrez() {
  uint8_t book[32];
  std::memcpy(book, PTRsygWL, sizeof book);
  std::memset(OPIindRL, 0, sizeof OPIindRL);
  std::memcpy(PTRsygRL, book, sizeof book);
  int32_t ref = 0;
  return INDget("lr", &ref, 'N') == 0 && std::memcmp(PTRsygRL, book, sizeof book) == 0 ? 0 : -1;
}

int LICrez(const uint8_t* key32) {
  std::memset(OPIindRL, 0, sizeof OPIindRL);
  std::memcpy(OPIindRL, key32, 32);
  int32_t ref = 0;
  int n = 0;
  while (INDget("lr", &ref, 'N') == 0 && std::memcmp(OPIindRL, key32, 32) == 0) ++n;
  return n;
}

std::vector<REZwpis> REZkolejka(const uint8_t* key32) {
  std::vector<REZwpis> q;
  std::memset(OPIindRL, 0, sizeof OPIindRL);
  std::memcpy(PTRsygRL, key32, 32);
  int32_t ref = 0;
  while (INDget("lr", &ref, 'N') == 0 && std::memcmp(PTRsygRL, key32, 32) == 0) {
    REZwpis r{};
    std::memcpy(r.kiedy, PTRdreRL, 12);
    r.czytelnik = ref;
    q.push_back(r);
  }
  std::stable_sort(q.begin(), q.end(), [](const REZwpis& a, const REZwpis& b) {
    const int d = Dat6Por(reinterpret_cast<const char*>(a.kiedy), reinterpret_cast<const char*>(b.kiedy));
    return d != 0 ? d < 0 : std::memcmp(a.kiedy + 6, b.kiedy + 6, 6) < 0;
  });
  return q;
}

int32_t REZwKolejce(const uint8_t* key32, int k) {
  const std::vector<REZwpis> q = REZkolejka(key32);
  std::memset(OPIindRL, 0, sizeof OPIindRL);
  std::memcpy(PTRsygRL, key32, 32);
  if (k < 0 || static_cast<size_t>(k) >= q.size()) return 0;
  std::memcpy(PTRdreRL, q[static_cast<size_t>(k)].kiedy, 12);
  int32_t ref = q[static_cast<size_t>(k)].czytelnik;
  return INDget("lr", &ref, 'E') == 0 ? ref : 0;
}

namespace {

// The reader's loans on the readers panel, as the desk shows them: lent,
// overdue, the largest overdue days and the reminders sent.
struct Wypozyczenia {
  int lent = 0, overdue = 0;
  int32_t largest = 0, reminders = 0;
};

Wypozyczenia naPanelu(int32_t today) {
  const PanelItems& r = OPIsygD[1];
  Wypozyczenia w;
  for (int i = 0; i < r.count; ++i) {
    if (r.item[i].status == 'W' || r.item[i].status == 'P') ++w.lent;
    if (r.item[i].status == 'P') ++w.overdue;
  }
  if (w.overdue) {
    for (int i = 0; i < r.count; ++i) {
      if (r.item[i].status != 'P') continue;
      uint8_t book[32], reader[32];
      int kind = 0;
      if (!readerItem(i, book, reader, &kind) || kind != 0) continue;
      LoanBlock b = blokWP();
      const int32_t d = DniPrzetrz(b.day, b.period, today);
      if (d > w.largest) w.largest = d;
      w.reminders += b.reminders;
    }
  }
  return w;
}

// The reader's loans as the loans file holds them now (pw): the images
// are left as they were.
Wypozyczenia wPliku(const uint8_t* reader, int32_t today) {
  uint8_t keep[sizeof OPIindWP];
  std::memcpy(keep, OPIindWP, sizeof keep);
  std::memset(OPIindWP, 0, sizeof OPIindWP);
  std::memcpy(PTRideWP, reader, 32);
  Wypozyczenia w;
  int32_t ref = 0;
  while (INDget("pw", &ref, 'N') == 0 && std::memcmp(PTRideWP, reader, 32) == 0) {
    const LoanBlock b = blokWP();
    ++w.lent;
    const int32_t d = DniPrzetrz(b.day, b.period, today);
    if (d > 0) {
      ++w.overdue;
      if (d > w.largest) w.largest = d;
    }
    w.reminders += b.reminders;
  }
  std::memcpy(OPIindWP, keep, sizeof keep);
  return w;
}

// The warning box of the reader's loans; with info only shown, else the
// question "WYPOŻYCZYĆ ?": 0 go on, -1 stop.
int BADsta2r(const Wypozyczenia& w, int info) {
  RAMA(52, 16);
  EKRpri1(634, "U W A G A !");
  EKRpri1(821, MZ("Wypożyczono:"));
  prid3(852, w.lent);
  EKRpri1(921, MZ("W tym przeterminowanych:"));
  prid3(952, w.overdue);
  EKRpri1(1021, MZ("Najdłuższe przeterminowanie:"));
  prid4(1051, w.largest);
  EKRpri1(1056, "dni");
  EKRpri1(1121, MZ("Łącznie wysłano monitów:"));
  prid4(1151, w.reminders);
  EKRpri1(1217, "..............................................");
  int rc = 0;
  if (info) {
    CZYpotw1(1439);
  } else {
    EKRpri1(1334, MZ("WYPOŻYCZYĆ ?"));
    rc = CZYpotw(1421, 2) == 0 ? 0 : -1;
  }
  EKRdisTi();
  return rc;
}

// The outcome of an identifier's look-up under the desk's lock.
enum class Wskazuje { tak, nie, zajety, niepewny };

// The look-up under the desk's lock gives up at once, never waiting while
// the lock is held, when another program holds the index open for writing
// (a session under T letters, which waits for that very lock at its save).
bool g_zajety = false;
bool nieCzekaj(int32_t) {
  g_zajety = true;
  return false;
}

// Whether the identifier index of database d, whose file another program
// holds open for writing, is as the look-up that showed the document
// found it: its root page and key count in the directory on the disk
// (that of the file's last close; the live open writes its own only at
// its close) as they were then, read while the same open stays live (the
// header's change counter, one more at every write open, unchanged).  An
// index emptied or dropped since (by NUX, before the open) is not; nor can
// the open empty it meanwhile, for every structure change takes the lock
// the desk holds now.
bool jakPokazany(int d, const uint8_t* ident) {
  const IndexEntry* e = INDopis(d, nrjox[d ? 4 : 3]);
  int32_t root = 0, keys = 0;
  if (!e || !SZUnrZnaleziony(d, ident, nrdok[d], &root, &keys)) return false;
  char state = 0, after = 0;
  int32_t counter = 0, counterAfter = 0;
  bool live = false, liveAfter = false;
  if (btHeaderNow(id[d][1], &state, &counter, &live) != 0 || state != 'M' || !live) return false;
  const char symbol[3] = {e->symbol[0], e->symbol[1], 0};
  int32_t storedRoot = 0, storedKeys = 0;
  bool found = false;
  if (btStoredDescriptor(id[d][1], symbol, &storedRoot, &storedKeys, &found) != 0 || !found) return false;
  if (btHeaderNow(id[d][1], &after, &counterAfter, &liveAfter) != 0) return false;
  if (after != 'M' || !liveAfter || counterAfter != counter) return false;
  return storedRoot == root && storedKeys == keys && root != 0;
}

// Whether the identifier still leads, through database d's identifier
// index (the look-up the desk finds a typed identifier by), to the
// document the desk showed: a structure change (the index emptied or
// dropped) since would leave a loan whose key the index no longer finds.
// zajety: the index is held open for writing by another program and is
// as the look-up that showed the document found it (jakPokazany): the
// lend judges the document by its number alone (the writer finds the loan
// at its save).  niepewny: held so, but changed since (or the document
// was not shown through the index): not judged.
Wskazuje indeksWskazuje(int d, const uint8_t* ident) {
  bool (*keep)(int32_t) = btReaderWaits;
  btReaderWaits = nieCzekaj;
  g_zajety = false;
  int32_t ref = 0;
  const int rc = SZUnr(d, ident, &ref);
  btReaderWaits = keep;
  if (g_zajety) return jakPokazany(d, ident) ? Wskazuje::zajety : Wskazuje::niepewny;
  return rc == 0 && ref == nrdok[d] ? Wskazuje::tak : Wskazuje::nie;
}

// The lend not judged: an identifier index held open for writing by
// another program since a change the desk has not seen.
constexpr int kMsgIndeksZapisywany = 1551;  // "Indeks identyfikatorów zapisuje inny program - ..."

// The lend not made because the state it judges kept changing: other
// desks or programs changed the copy's or the reader's state at each of
// its attempts.
constexpr int kMsgZajeta = 1550;  // "Baza chwilowo zajęta - nie wypożyczono"

// Whether the book's document, read anew from the books (its number in
// nrdok[0]), holds the copy among its identifiers; true when no books
// database is open to ask.
bool copyOfTheBook(const uint8_t* copy) {
  if (id[0][0] == 0 || nrdok[0] <= 0) return true;
  char shown[kIdLen];
  return CZYTbaz(0, nrdok[0]) == 0 && OGRide(0, copy, shown, kIdLen) == 0;
}

// Whether the reader's document, read anew from the readers (its number in
// nrdok[1]), still holds the reader's identifier: a cataloguer may have
// deleted the reader, renumbered the readers or replaced the document
// since the desk showed it, and a loan would then name a reader who is
// gone.  True when no readers database is open to ask.
constexpr int kMsgBrakCzytelnika = 80;  // "Brak identyfikatora w bazie czytelników"
bool readerStill(const uint8_t* reader) {
  if (id[1][0] == 0 || nrdok[1] <= 0) return true;
  char shown[kIdLen];
  return CZYTbaz(1, nrdok[1]) == 0 && OGRide(1, reader, shown, kIdLen) == 0;
}

}  // namespace

int SPRwpi(int reservedShown) {
  uint8_t wl[sizeof OPIindWL];
  std::memcpy(wl, OPIindWL, sizeof wl);
  uint8_t copy[32], reader[32];
  std::memcpy(copy, PTRsygWL, 32);
  std::memcpy(reader, PTRideWL, 32);
  // The reader's loans the librarian saw (and accepted when warned): a
  // limit reached since, by another desk's lend, is asked again.
  int32_t today = todayDay();
  int seen = naPanelu(today).lent;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (Sema(0) != 0) return -1;
    // The identifier indexes still lead to the reader and the book shown
    // (a structure change may have emptied or dropped one since); one
    // held open for writing by another program is not looked at.
    const bool ksiazki = id[0][0] != 0 && nrdok[0] > 0;
    const bool czytelnicy = id[1][0] != 0 && nrdok[1] > 0;
    const Wskazuje czyt = czytelnicy ? indeksWskazuje(1, reader) : Wskazuje::tak;
    const Wskazuje ksi = czyt != Wskazuje::nie && ksiazki ? indeksWskazuje(0, copy) : Wskazuje::tak;
    if (czyt == Wskazuje::nie) {
      Sema(1);
      return BLAN(kMsgBrakCzytelnika);
    }
    if (ksi == Wskazuje::nie) {
      Sema(1);
      return WYKblad(15);  // "Brak takiego identyfikatora"
    }
    if (czyt == Wskazuje::niepewny || ksi == Wskazuje::niepewny) {
      // A document gone is said as such; one still there is not lent on
      // an index that cannot be looked at.
      Sema(1);
      if (!readerStill(reader)) return BLAN(kMsgBrakCzytelnika);
      if (!copyOfTheBook(copy)) return WYKblad(15);
      return BLAN(kMsgIndeksZapisywany);
    }
    // The reader is still the one shown (read before the book, whose
    // document the record buffer then keeps, as the lend leaves it).
    if (!readerStill(reader)) {
      Sema(1);
      return BLAN(kMsgBrakCzytelnika);
    }
    // The copy is still the book's: a cataloguer may have changed or
    // removed its identifier (or deleted the book) since the desk showed
    // it, and a loan of it would name a copy that no longer exists.
    if (!copyOfTheBook(copy)) {
      Sema(1);
      return WYKblad(15);  // "Brak takiego identyfikatora"
    }
    const bool lent = SPRwyp(copy) == 0;
    const int reserved = LICrez(copy);
    const Wypozyczenia now = wPliku(reader, today);
    std::memcpy(OPIindWL, wl, sizeof wl);
    if (lent) {
      Sema(1);
      return WYKblad(4);
    }
    if (reserved > 0 && !reservedShown) {
      // Reserved since the desk showed it: asked without the lock held.
      Sema(1);
      if (reservedElsewhere(false) != 0) return -1;
      reservedShown = 1;
      continue;
    }
    if (!CzyLim && now.lent > seen && CZYstd(now.lent, now.overdue, now.largest) != 0) {
      // Lent to this reader at another desk since: asked without the lock.
      Sema(1);
      if (BADsta2r(now, 0) != 0) return -1;
      seen = now.lent;
      continue;
    }
    // The store takes the lock held (a no-op) and releases it when done.
    return WPIindW();
  }
  // Never lent on a state the last attempt did not judge.
  return BLAN(kMsgZajeta);
}

int BudKll(int item, uint8_t* key32) {
  if (item == -1) item = OPIsygD[0].selected;
  return itemKey(0, item, key32) ? 0 : -1;
}

int BudKlr(int item, uint8_t* key32) { return itemKey(1, item, key32) ? 0 : -1; }

int BudIde(int entry, uint8_t* key32) {
  if (entry < 0) return PANide(key32) ? 0 : -1;
  RecordKeep keep;
  if (!readDoc(1)) return -1;
  int k = 0;
  for (int i = 0; i < OPIdokD.count; ++i) {
    if (OPIdokD.element[i] != nrjox[2]) continue;
    if (k == entry) return KLUbud(textAt(i), key32, 1) == 0 ? 0 : -1;
    ++k;
  }
  return -1;
}

int BudKlp(int reservation, int item, int entry) {
  if (item == -1) item = OPIsygD[1].selected;
  uint8_t book[32], reader[32];
  if (BudKlr(item, book) != 0 || BudIde(entry, reader) != 0) return -1;
  if (reservation) {
    std::memset(OPIindRP, 0, sizeof OPIindRP);
    std::memcpy(PTRideRP, reader, 32);
    std::memcpy(PTRsygRP, book, 32);
  } else {
    std::memset(OPIindWP, 0, sizeof OPIindWP);
    std::memcpy(PTRideWP, reader, 32);
    std::memcpy(PTRsygWP, book, 32);
  }
  return 0;
}

int PRZYop2(int item, int32_t* reference) {
  int32_t ref = 0;
  if (EKRllpp != 1) {
    uint8_t copy[32];
    if (BudKll(item, copy) != 0) return -1;
    std::memset(OPIindWL, 0, sizeof OPIindWL);
    std::memcpy(PTRsygWL, copy, 32);
    if (INDget("lw", &ref, 'E') != 0) return -1;
  } else {
    if (BudKlp(0, item, -1) != 0 || INDget("pw", &ref, 'E') != 0) return -1;
  }
  *reference = ref;
  return 0;
}

int PRZYop3(int32_t* reference) {
  const PanelItems& r = OPIsygD[1];
  if (r.selected < 0 || r.selected >= r.count) return -1;
  const int reservation = r.item[r.selected].status == 'R' ? 1 : 0;
  int32_t ref = 0;
  if (BudKlp(reservation, -1, -1) != 0 || INDget(reservation ? "pr" : "pw", &ref, 'E') != 0) return -1;
  *reference = ref;
  return 0;
}

int KLUbuWR(int reservation, int entry) {
  uint8_t copy[32], reader[32];
  if (BudKll(-1, copy) != 0) return -1;
  if (BudIde(entry, reader) != 0) {
    BLAN(75);
    return -1;
  }
  if (reservation) {
    std::memset(OPIindRL, 0, sizeof OPIindRL);
    std::memcpy(PTRsygRL, copy, 32);
    std::memcpy(PTRideRL, reader, 32);
  } else {
    std::memset(OPIindWL, 0, sizeof OPIindWL);
    std::memcpy(PTRsygWL, copy, 32);
    std::memcpy(PTRideWL, reader, 32);
  }
  return 0;
}

int CZYsyg() {
  const PanelItems& r = OPIsygD[1];
  if (r.selected < 0 || r.selected >= r.count) return -1;
  uint8_t copy[32], book[32], reader[32];
  int kind = 0;
  if (BudKll(-1, copy) != 0) return -1;
  if (!readerItem(r.selected, book, reader, &kind)) return -1;
  return std::memcmp(copy, book, 32) == 0 ? 0 : -1;
}

int BADsta(int panel, int type) {
  const char s = selectedStatus(panel);
  if (s == 0) return -1;
  const bool lent = s == 'W' || s == 'P';
  switch (type) {
    case 0:
    case 9:
      if (s == ' ') return -1;
      break;
    case 1:
      if (lent) return WYKblad(4);
      break;
    case 2:
      if (!lent) return WYKblad(6);
      if (CZYsyg() != 0) return WYKblad(7);
      break;
    case 3:
      if (s != 'P') return WYKblad(14);
      if (CZYsyg() != 0) return WYKblad(7);
      break;
    default:
      break;
  }
  return USTdat() == 0 ? 0 : -1;
}

int USTsts(char op) {
  uint8_t text[80];
  uint8_t copy[32];
  const bool haveCopy = BudKll(-1, copy) == 0;
  int n = statusText(0, haveCopy ? copy : nullptr, text);
  StatuK = USTsts2(text, n, 0, &StatuK1);
  n = statusText(1, nullptr, text);
  StatuC = USTsts2(text, n, 1, &StatuC1);
  StatuW = 10 * StatuK + StatuC;
  const int shift = STSshift(op);
  if (shift < 0) return 0;
  const int rv = ((StatuC1 | opcje.StatuC2[StatuC]) >> shift) & 3;
  const int kv = ((StatuK1 | opcje.StatuK2[StatuK]) >> shift) & 3;
  if (rv == 0 && kv == 0) return 0;
  const Pytanie* q = pytania();
  for (int i = 0; i < 4; ++i)
    if (pytania()[i].op == op) q = &pytania()[i];
  RAMA(48, 14);
  if (rv) EKRpri1(724, q->reader);
  if (kv) EKRpri1(824, q->copy);
  int rc = -1;
  if (rv == 3 || kv == 3) {
    CZYpotw1(1539);
  } else {
    EKRpri1(1034, q->question);
    rc = CZYpotw(1221, 2) == 0 ? 0 : -1;
  }
  EKRdisTi();
  return rc;
}

int CZYstd(int loans, int overdue, int days) {
  if (StatuC < 0 || StatuC > 9) return 0;
  const int16_t* row = std_().rows[StatuC];
  return CZYstdL(row[4], row[5], row[6], loans, overdue, days);
}

int BADsta2(int info) {
  if (CzyLim && !info) return 0;
  if (USTdat() != 0) return -1;
  const Wypozyczenia w = naPanelu(todayDay());
  if (!info && CZYstd(w.lent, w.overdue, w.largest) == 0) return 0;
  return BADsta2r(w, info);
}

int BADsta1() {
  if (selectedStatus(0) != 'R') return 0;
  uint8_t copy[32];
  if (BudKll(-1, copy) != 0) return -1;
  PanelItems& r = OPIsygD[1];
  int found = -1;
  uint8_t reader[32] = {};
  {
    for (int i = 0; i < r.count && found < 0; ++i) {
      uint8_t book[32];
      int kind = 0;
      if (readerItem(i, book, reader, &kind) && kind == 1 && std::memcmp(book, copy, 32) == 0) found = i;
    }
  }
  if (found < 0) return reservedElsewhere(false);
  const int keep = r.selected;
  r.selected = static_cast<int16_t>(found);
  // The reader's reservation against the first in the copy's queue.
  std::memset(OPIindRP, 0, sizeof OPIindRP);
  std::memcpy(PTRideRP, reader, 32);
  std::memcpy(PTRsygRP, copy, 32);
  int32_t ref = 0;
  uint8_t own[12] = {};
  if (INDget("pr", &ref, 'E') == 0) std::memcpy(own, PTRdreRP, 12);
  // The first in the queue: the oldest reservation by the days of the
  // desk's window (REZkolejka), not the first key.
  uint8_t first[12] = {};
  if (const std::vector<REZwpis> q = REZkolejka(copy); !q.empty()) std::memcpy(first, q.front().kiedy, 12);
  if (std::memcmp(own, first, 12) != 0 && reservedElsewhere(true) != 0) {
    r.selected = static_cast<int16_t>(keep);
    return -1;
  }
  // This reader's reservation goes with the lend (no log line).
  std::memset(OPIindRP, 0, sizeof OPIindRP);
  std::memcpy(PTRideRP, reader, 32);
  std::memcpy(PTRsygRP, copy, 32);
  SKRindR(0);
  return 0;
}

int PRZYop1(int type) {
  if (BADsta(0, type) != 0) return -1;
  uint8_t copy[32];
  if (BudKll(-1, copy) != 0) return -1;
  std::vector<std::array<uint8_t, 32>> readers;
  {
    RecordKeep keep;
    if (!readDoc(1)) return -1;
    for (int i = 0; i < OPIdokD.count; ++i) {
      if (OPIdokD.element[i] != nrjox[2]) continue;
      std::array<uint8_t, 32> k{};
      if (KLUbud(textAt(i), k.data(), 1) == 0) readers.push_back(k);
    }
  }
  for (const auto& reader : readers) {
    std::memset(OPIindWP, 0, sizeof OPIindWP);
    std::memcpy(PTRideWP, reader.data(), 32);
    std::memcpy(PTRsygWP, copy, 32);
    int32_t ref = 0;
    if (INDget("pw", &ref, 'E') != 0) continue;
    if (ref == 0) ref = nrdok[0];
    if (ref != nrdok[0]) return WYKblad(9);
    return 0;
  }
  return WYKblad(8);
}

int WPIsta(int panel, char letter, int redraw) {
  PanelItems& it = OPIsygD[panel];
  if (it.selected >= 0 && it.selected < it.count) {
    PanelItem& item = it.item[it.selected];
    item.status = letter;
    if (panel == 1 && it.selected < OPIsyg.count) OPIsyg.status[it.selected] = letter;
    // The letter inside "(x)" just before the item's end in the laid-out
    // text.
    char* buf = EKRbuf[panel];
    if (buf && item.end >= 3 && item.end <= EKRdlb[panel]) {
      for (int32_t p = item.end - 1; p >= 2 && p >= item.end - 4; --p) {
        if (buf[p] == ')' && buf[p - 2] == '(') {
          buf[p - 1] = letter;
          break;
        }
      }
    }
  }
  if (redraw && SPRrysuj) SPRrysuj();
  return 0;
}

int INFmon1() {
  if (opcje.REJbr < 0) return -1;
  if (USTdat() != 0) return -1;
  RecordKeep keep;
  if (!readDoc(1)) return -1;
  for (int i = 0; i < OPIdokD.count; ++i) {
    if (OPIdokD.element[i] != opcje.REJbr) continue;
    return KARTakt(textAt(i), textLen(i), reinterpret_cast<const char*>(Daty)) ? 0 : -1;
  }
  return -1;
}

int INFmon() {
  if (MONlic != 0 && !(opcje.NIEdru1 & kOpt1NoReminderCount)) {
    RAMA(48, 10);
    EKRpri1(929, MZ("Wysłano monitów:"));
    prid3(946, MONlic);
    CZYpotw1(1339);
    EKRdisTi();
  }
  if (opcje.REJbr >= 0 && INFmon1() != 0) {
    if (!(opcje.NIEdru2 & kOpt2NoCardNotice)) {
      RAMA(40, 8);
      EKRpri1(930, "Karta nieaktualna!");
      CZYpotw1(1235);
      EKRdisTi();
    }
    if (opcje.NIEdru2 & kOpt2MarkLapsedCard) WPIdoZAZ(1, nrdok[1], "");
  }
  return 0;
}

}  // namespace loans
