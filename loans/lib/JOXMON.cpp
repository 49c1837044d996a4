// Reminders and notices, and the printing of the receipt queue: see
// JOXMON.h.
#include "loans/lib/JOXMON.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/CzytJox.h"
#include "loans/lib/JAKwyb.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXCZY.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOGR.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRI.h"
#include "loans/lib/JOXREW.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXTXT.h"
#include "platform/dosfile.h"
#include "storage/description.h"

namespace loans {

int MONlicE = 0;

namespace {

// The operation word of a counted reminder in the loans log.
const char* const kSlowoMon = MZ("Monit");

// The extra text typed for the current reminder (at most 60 characters).
char MONtek[64] = {};

// Today's day number without a message: false when the system date is not
// a date of the loans calendar.
bool today(int32_t* day) {
  unsigned char keep[12];
  std::memcpy(keep, Daty, sizeof keep);
  char t[16] = {};
  BDATj(t, 6);
  std::memcpy(Daty, t, 8);
  const bool ok = DatyZnBi() == 0;
  if (ok) std::memcpy(day, Daty + 8, sizeof *day);
  std::memcpy(Daty, keep, sizeof keep);
  return ok;
}

// A day number as CCYY.MM.DD ("" outside the calendar).
void dayText(int32_t day, char* out13) {
  if (DATzwr(day, 0, out13) != 0) out13[0] = 0;
}

// ---- the description of a reader or a book

// Writes one word (n bytes of database text) with the wrap: a word that
// does not fit in the rest of the line starts a new line with a TAB; one
// longer than a whole line is cut at the line's end.  The TAB counts as
// eight columns.
struct Wrap {
  int column = 0;
  int width = 80;
  bool keep = false;  // "~" pairs kept (option I letter U)
  bool mask = false;  // stars for the characters (restricted access)

  void newLine() {
    PRInl();
    PRIch('\t');
    column = 8;
  }
  // The printed length of the word (the skipped bytes left out).
  int length(const uint8_t* w, int n) const {
    int k = 0;
    for (int i = 0; i < n; ++i) {
      if (w[i] == '|' || w[i] == 0xBA) continue;
      if (!keep && w[i] == '~') {
        ++i;
        continue;
      }
      ++k;
    }
    return k;
  }
  void word(const uint8_t* w, int n) {
    const int len = length(w, n);
    if (len == 0) return;
    if (column + len > width && column > 8) newLine();
    for (int i = 0; i < n; ++i) {
      if (w[i] == '|' || w[i] == 0xBA) continue;
      if (!keep && w[i] == '~') {
        ++i;
        continue;
      }
      if (column >= width) newLine();
      PRIKch(mask ? '*' : w[i], 2);
      ++column;
    }
  }
  void blank() {
    if (column < width) {
      PRIch(' ');
      ++column;
    }
  }
};

// The short description of the reader (db 1) or the book (db 0) of the lw
// image: its short-description subfields in document order, one field
// occurrence per TAB line; of the book's copy fields only the lent copy's.
void opis(int db) {
  const uint8_t* id = db ? PTRideWL : PTRsygWL;
  const int rc = OGRdok(db, id);
  if (rc == -1) return;
  if (rc != 0) {
    PRIKtek1(" ??? ");
    return;
  }
  const uint8_t* b = reinterpret_cast<const uint8_t*>(PTRB2);
  const int idEl = nrjox[db ? 2 : 0];
  Wrap w;
  w.width = kan::DRUdlw[0] > 8 ? kan::DRUdlw[0] : 80;
  w.keep = (opcje.NIEdru1 & kOpt1RemindersRaw) != 0;
  // One TAB line per field occurrence that has a subfield to show; of the
  // book's copy fields only the lent copy's (CZYskr).
  int field = -1, column = 0;
  for (int k = 0; k < OPIdokD.count; ++k) {
    if (CZYskr(db, k, &field, &column, db == 0 ? PTRsygWL : nullptr) != 0) continue;
    const int e = OPIdokD.element[k];
    const int32_t p = OPIdokD.position[k];
    if (p < 0 || p >= OPIdokD.textEnd) continue;
    if (column++ == 0) w.newLine();
    w.mask = db == 1 && e == idEl && NIEczyt;
    const uint8_t* t = b + p;
    const int len = textLength(t, OPIdokD.textEnd - p);
    int a = 0;
    while (a < len) {
      while (a < len && t[a] == ' ') ++a;
      int z = a;
      while (z < len && t[z] != ' ') ++z;
      if (z > a) {
        w.word(t + a, z - a);
        if (z < len) w.blank();
      }
      a = z;
    }
    w.blank();
  }
}

// ---- the standard layout

void item(const char* programText) {
  PRInl();
  PRIKtek1(programText);
}

void MONwypi1(int section) {
  const LoanBlock blk = blokWL();
  if (section == 0 || section == 1) {
    if (section == 1) {
      PRInl();
      PRInl();
      for (int i = 0; i < 40; ++i) PRIch('-');
      PRInl();
    }
    if (kan::DRUkom[0]) {
      EKRpri1(2300, "Podaj tekst:");
      GOTOXY2(0x1000 + 2313);
      std::memset(MONtek, 0, sizeof MONtek);
      scanjw(MONtek, 60);
      CLREKRi(23);
    }
    item(MZ("Wypożyczający:"));
    opis(1);
  }
  if (section == 0 || section == 2) {
    char t[80];
    std::snprintf(t, sizeof t, "%d", blk.reminders + 1);
    item("Monit nr  ");
    PRIKtek3(t);
    int32_t now = 0;
    if (blk.reminders > 0 && today(&now)) {
      item(MZ("Daty poprzednich monitów:   "));
      const int16_t offs[3] = {blk.latest, blk.before, blk.third};
      const int k = blk.reminders < 3 ? blk.reminders : 3;
      for (int i = 0; i < k; ++i) {
        char d[16];
        dayText(blk.day + offs[i], d);
        if (i) PRIKtek3(", ");
        PRIKtek3(d);
      }
    }
    item(MZ("Identyfikator książki: "));
    // As the book's document shows it ("P-201"), the key decoded ("P 201")
    // only when the document cannot be read.
    char id[40] = {};
    if (OGRdok(0, PTRsygWL) == 0) OGRpokaz(0, PTRsygWL, id, 32);
    else KLUdek(PTRsygWL, id, 32);
    id[32] = 0;
    PRIKtek2(id, 0);
    char d[16];
    item(MZ("Data wypożyczenia: "));
    dayText(blk.day, d);
    PRIKtek3(d);
    item("Termin zwrotu:     ");
    // An open-ended loan has no due day: "bezterminowo".
    if (DATzwr(blk.day, blk.period, d) != 0) d[0] = 0;
    PRIKtek3(d);
    if (kan::DRUkom[0]) {
      PRInl();
      PRIKtek2(MONtek, 0);
    }
    item(MZ("Wypożyczono:"));
    opis(0);
  }
  if (section == 0 || section == 3) PRIff();
}

}  // namespace

// ---- the data box

void MONdisp(int full) {
  const bool book = full != 0;
  CLREKR1O(14, 66, 10, 17);
  char id[40] = {};
  if (book) {
    EKRpri1(1019, MZ("ident. książki:"));
    KLUdek(PTRsygWL, id, 32);
    id[32] = 0;
    EKRpri1(1034, id);
  }
  EKRpri1(1119, "ident. czyt.:");
  KLUdek(PTRideWL, id, 32);
  id[32] = 0;
  if (NIEczyt)
    for (int i = 0; i < 32 && id[i] != ' '; ++i) id[i] = '*';
  EKRpri1(1134, id);
  if (!book) return;
  const LoanBlock blk = blokWL();
  EKRpri1(1219, "komentarz:");
  char kom[33] = {};
  std::memcpy(kom, blk.comment, 32);
  for (int i = 0; i < 32; ++i)
    if (kom[i] == 0) kom[i] = ' ';
  EKRpri1(1234, kom);
  auto ddmm = [](int32_t day, char* out) {
    char d[16];
    if (DATzwr(day, 0, d) != 0 || std::strlen(d) != 10) {
      std::strcpy(out, d);
      return;
    }
    std::snprintf(out, 13, "%.2s.%.2s.%.4s", d + 8, d + 5, d);
  };
  char d[16];
  EKRpri1(1319, MZ("data wypożyczenia:"));
  ddmm(blk.day, d);
  EKRpri1(1338, d);
  EKRpri1(1419, "termin zwrotu:");
  int32_t due = 0;
  if (DniZwrot(blk.day, blk.period, &due)) ddmm(due, d);
  else std::strcpy(d, "bezterminowo");
  EKRpri1(1438, d);
  if (blk.reminders > 0) {
    EKRpri1(1519, MZ("liczba monitów:"));
    prid4(1538, blk.reminders);
    EKRpri1(1619, "data ost.monitu:");
    ddmm(blk.day + blk.latest, d);
    EKRpri1(1638, d);
  }
}

int MONmodd() {
  LoanBlock b = blokWL();
  int32_t now = 0;
  // With an invalid date nothing is written.
  if (!today(&now)) return -1;
  // The document numbers the rewrite checks: the reader's of lw, the
  // book's of pw (a walk sets only one of them).
  int32_t readerDoc = 0, bookDoc = 0;
  MOVstrWP();
  if (INDget("lw", &readerDoc, 'E') != 0 || INDget("pw", &bookDoc, 'E') != 0) return -1;
  ustBlokWL(b);
  nrdok[0] = bookDoc;
  nrdok[1] = readerDoc;
  b.reminders = static_cast<int16_t>(b.reminders + 1);
  b.third = b.before;
  b.before = b.latest;
  const int32_t off = now - b.day;
  b.latest = static_cast<int16_t>(off < 0 ? 0 : off > 32767 ? 32767 : off);
  ustBlokWL(b);
  INDmodW(kSlowoMon);
  return 0;
}

bool MONzapisBlad = false;

int MONwypi(int compile, int count, int section, bool held) {
  DRUwsk = 0;
  MOVstrWP();
  if (kan::DRUdlw[0] == 0 && PRIust(0) != 0) return -1;
  DRUwsk = 0;
  REWlic = 0;
  int rc = 0;
  if (FDmon > 0) {
    // The template: compiled at the first unit of a run, filled section
    // by section into REWwyn and printed to channel 0.  Under option I
    // letter U the database's letters are kept.
    JAKtxt = 0;
    JAKtxt1 = (opcje.NIEdru1 & kOpt1RemindersRaw) ? 1 : 0;
    TXTfd = FDmon;
    if (compile && TXTczyt(0) != 0) rc = -1;
    if (rc == 0) {
      TXTlic = MONlicE;
      if (TXTwypi(section) < 0) rc = -1;
      PRIrew(0);
    }
  } else {
    MONwypi1(section);
  }
  // A reminder to be counted is in its file first; the held sections of a
  // collective run go with the text around them (a full piece of the
  // channel, the reader's closing section), a write per piece rather than
  // per loan.
  if ((held && count == 0 ? PRIblad() : PRIflush()) != 0) {
    // Said once; the run stops at it (the reminder is not counted).
    BLANzapis(PRIerrno);
    MONzapisBlad = true;
    rc = -1;
  }
  if (count && rc == 0) MONmodd();
  return rc;
}

namespace {

enum class Kind { kReminder, kNotice };

bool stopped() { return CZYeof == 1; }

// Individual reminders: by readers (pw) or by books (lw).
void individual(bool byReader, int count) {
  bool first = true;
  for (char mode = 'A';; mode = 'N') {
    CLREKR1O(14, 66, 10, 17);
    EKRpri1(1724, MZ("Wybieranie danych - proszę czekać"));
    const int rc = byReader ? CzytJoxP(mode) : CzytJoxL(mode);
    EKRpri1(1724, "                                 ");
    if (rc != 0) return;
    if (byReader) MovJoxLP(1);
    MONdisp(1);
    if (MONwypi(first ? 1 : 0, count, 0) != 0) return;
    first = false;
  }
}

// A collective run that ends before its closing section: what its held
// sections left in the channel goes to the file, unless a write failed
// (after a failed piece nothing more is written).
int ended(int readers) {
  if (!MONzapisBlad && PRIflush() != 0) {
    BLANzapis(PRIerrno);
    MONzapisBlad = true;
  }
  return readers;
}

// Collective reminders: mode 'Z' all readers, 'P' from the reader whose
// coded identifier is `from` on, 'W' the one reader `from`.
// The number of readers written.
int collective(char mode, const uint8_t* from, int count, bool* compiled) {
  uint8_t prev[kIdLen] = {};
  bool open = false;
  int readers = 0;
  char step = 'A';
  if (mode == 'W' || (mode == 'P' && from)) {
    std::memset(PTRideWP, 0, 64);
    std::memcpy(PTRideWP, from, kIdLen);
    step = 'F';
  }
  for (;; step = 'N') {
    const int rc = CzytJoxP(step);
    if (rc != 0) break;
    if (mode == 'W' && std::memcmp(PTRideWP, from, kIdLen) != 0) break;
    if (mode == 'P' && from && std::memcmp(PTRideWP, from, kIdLen) < 0) continue;
    MovJoxLP(1);
    if (!open || std::memcmp(prev, PTRideWL, kIdLen) != 0) {
      if (open && MONwypi(0, 0, 3) != 0) return ended(readers);
      std::memcpy(prev, PTRideWL, kIdLen);
      MONlicE = 0;
      MONdisp(0);
      if (MONwypi(*compiled ? 0 : 1, 0, 1, true) != 0) return ended(readers);
      *compiled = true;
      open = true;
      ++readers;
    }
    MONdisp(1);
    if (MONwypi(0, count, 2, true) != 0) return ended(readers);
    ++MONlicE;
  }
  if (open) MONwypi(0, 0, 3);
  return readers;
}

}  // namespace

namespace {

// A typed reader identifier coded into a 32-byte key: false when it is
// empty or codes to nothing.
bool codeReader(const char* typed, uint8_t* key) {
  size_t n = std::strlen(typed);
  while (n > 0 && typed[n - 1] == ' ') --n;
  if (n == 0) return false;
  uint8_t text[40];
  std::memcpy(text, typed, n);
  text[n] = 0xFD;
  std::memset(key, 0, kIdLen);
  return KLUbud(text, key, 1) == 0;
}

// Reads a reader identifier into a 32-byte key: false when nothing typed.
bool askReader(int row, uint8_t* key) {
  char typed[40] = {};
  GOTOXY2(0x1000 + row * 100);
  scanjw(typed, 32);
  return codeReader(typed, key);
}

}  // namespace

int MONity() {
  Kind kind;
  for (;;) {
    CLREKR();
    EKRpri1(0, MZ("Czy określono warunki wybierania i format monitów (\"Enter\" - rezygnacja)?     "));
    EKRpri1(105, MZ("jeśli chcesz wypisać"));
    EKRpri3(212, MZ("monity (tylko jeśli termin zwrotu minął) - naciśnij T,"), 53);
    EKRpri3(312, MZ("zawiadomienia (niezależnie od terminu zwrotu) - naciśnij Z,"), 58);
    EKRpri3(405, MZ("jeśli nie ustawiono warunków - naciśnij N i ustaw warunki"), 44);
    EKRpri3(505, MZ("jeśli nie ustawiono formatu  - naciśnij E"), 40);
    EKRpri4(605, MZ("jeśli chcesz pomocy - naciśnij H (help operatora) lub ? (help użytk.)"), 30, 53);
    const int k = PRIodp(75, "TZNEH?", false);
    if (k == kKeyEnter) return 0;
    if (k == 'N') return -2;
    if (k == 'E') {
      if (PRIust(0) != 0) return -1;
      continue;
    }
    if (k == 'H') {
      HLPszu("mon", 0);
      continue;
    }
    if (k == '?') {
      HLPszu("mon", 1);
      continue;
    }
    kind = k == 'T' ? Kind::kReminder : Kind::kNotice;
    break;
  }
  // The loans walked, and the counted reminder written back to the loan
  // and its open history entry: judged before the first is read.
  if (JOXspojnyPrzed(kJoxMod) != 0) return 0;
  EKRpri1(700, kind == Kind::kReminder ? "Monity:" : "Zawiadomienia:");
  EKRpriN4(803, MZ("zbiorcze (Z), wg czytelników (C), wg książek (K), dla wybr. czytelników (W)"), 10, 31, 46, -72);
  // Enter's answer after the last choice: the line above has no room.
  EKRpriN1(903, MZ("zbiorcze poczynając od wybranego czytelnika (P), Enter = rezygnacja"), -45);
  int mode = PRIodp(775, "CKZWP", false);
  if (mode == kKeyEnter) return 0;
  uint8_t from[kIdLen] = {};
  bool haveFrom = false;
  if (mode == 'P') {
    EKRpri1(2000, MZ("Podaj początkowy identyfikator czytelnika (\"Enter\" - od początku)"));
    haveFrom = askReader(21, from);
    if (!haveFrom) mode = 'Z';
    CLREKRi(20);
    CLREKRi(21);
  }
  const int32_t overKeep = OGRjox.overFrom;
  if (kind == Kind::kReminder && OGRjox.overFrom == 0) OGRjox.overFrom = 1;
  EKRpri1(832, "wypisywanie dla:");
  Ramka(9, 13, 18, 67);
  int rc = 0;
  if (opcje.OPImon[0] && opcje.JAKmon) {
    kan::DRUdlt[0] = 60;
    kan::DRUdlw[0] = 80;
    kan::DRUmar[0] = 0;
    kan::DRUkom[0] = 0;
    if (PRIust5() != 0) {
      opcje.OPImon[0] = 0;
      opcje.JAKmon = 0;
      kan::DRUdlw[0] = 0;
    }
  }
  if (kan::DRUdlw[0] == 0 && PRIust(0) != 0) rc = -1;
  MONzapisBlad = false;
  if (rc == 0) {
    kan::DRUnrw = 0;
    kan::DRUnrk = 0;
    const int count = kind == Kind::kReminder ? 1 : 0;
    CZYeof = 0;
    bool compiled = false;
    switch (mode) {
      case 'C': individual(true, count); break;
      case 'K': individual(false, count); break;
      case 'Z': collective('Z', nullptr, count, &compiled); break;
      case 'P': collective('P', from, count, &compiled); break;
      case 'W':
        while (!stopped() && !MONzapisBlad) {
          // The identifier prompt of the desk (with the index browser on
          // "?"); the run's screen is drawn again after it.
          char typed[kIdLen + 2] = {};
          const int n = DajIdt(0, MZ("Wypisywanie monitów dla wybranych czytelników"), typed);
          CLREKR();
          EKRpri1(832, "wypisywanie dla:");
          Ramka(9, 13, 18, 67);
          uint8_t one[kIdLen] = {};
          if (n <= 0 || !codeReader(typed, one)) break;
          if (collective('W', one, count, &compiled) == 0 && !MONzapisBlad) BLAN(130);
        }
        break;
      default: break;
    }
  }
  OGRjox.overFrom = overKeep;
  CLREKR1O(14, 66, 10, 17);
  if (rc == 0 && MONzapisBlad) rc = -1;
  if (rc == 0) BLAN(245);
  return rc;
}

// Where the receipts are printed: each taken receipt is appended to the
// file "rewersy.txt" in the working directory of the printing workstation
// (the receipts file the desks write without a queue), from which the
// site's spooler or the operator prints.  A receipt leaves the queue only
// after its whole text was written; a failed write leaves it queued for
// the next pass, which comes after the waiting interval, not at once.
int DRUbazZ() {
  CLREKR();
  EKRpriS(430, MZ("Drukowanie  rewersów"));
  EKRpri1(700, MZ("Uwaga: Proces można przerwać przez F10"));
  CZYeof = 0;
  for (;;) {
    if (CZYkon() != 0) break;
    int32_t recno = 0;
    const int rc = GETbazZ(&recno);
    if (rc == 2) {
      BLAN(430);
      break;
    }
    bool wait = rc != 0;
    if (rc == 1) EKRpriM(2200, "Czekanie na rewersy");
    if (rc == 0) {
      EKRpri1(2200, "Drukowanie rewersu");
      const int keep = DRUwsk;
      DRUwsk = 2;
      opcje.DRUpfi[2] = 0;
      kan::DRUdlt[2] = DRUdlt;
      kan::DRUmar[2] = DRUmar;
      kan::DRUnrw = 0;
      kan::DRUnrk = 0;
      const int h = plat::open("rewersy.txt", O_WRONLY | O_CREAT | O_APPEND, 0664);
      bool printed = false;
      if (h >= 0) {
        FDmowy[2] = h;
        PRIrew(0);
        PRIff();
        printed = PRIflush() == 0;
        if (plat::close(h) != 0) printed = false;
        FDmowy[2] = 0;
      } else {
        PRIflush();
      }
      DRUwsk = keep;
      if (printed) {
        DELbazZ(recno);
        if (opcje.NIEdru3 & kOpt3ReceiptMessage) BLAN(570);
      } else {
        EKRpriM(2200, MZ("Rewersu nie wydrukowano - zostaje w kolejce"));
        wait = true;
      }
    }
    if (wait) BTIMsek(60);
    CLREKRi(22);
  }
  return 0;
}

}  // namespace loans
