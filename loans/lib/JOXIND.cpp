#include "loans/lib/JOXIND.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXPARY.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXUKL.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/btree.h"
#include "storage/ascii.h"

namespace loans {

int32_t nrdok[2] = {0, 0};
int EKRllpp = 0;
int64_t SEMAczek = 0;
int DLlogS = 20, DLlogI = 20;
bool INDbrak = false;

const char* const kSlowoWyp = MZ("Wypożyczenie");
const char* const kSlowoMiej = MZ("Na miejscu");
const char* const kSlowoRez = MZ("Rezerwacja");
const char* const kSlowoZwr = MZ("Zwrot");
const char* const kSlowoAnul = MZ("Anul.rezerw.");
const char* const kSlowoPrz = MZ("Przedłużenie");

namespace {

// The real pause of one round of the wait for the lock (microseconds),
// beside its 20 ms on the console's clock (JOXczeka): the holder runs
// meanwhile.
constexpr int kSemaPause = 2000;

// An add answered 258: written, but the disk is nearly full.  The operation
// is finished and its window closed; then the program ends in order.
bool g_fewFree = false;
// A write of the window failed (or the operation was refused half-way):
// the window is undone from the journal instead of committed.
bool g_undo = false;

// Whether the loans file is open for writing (inside a write window).
bool writing() {
  const int idx = FDjox > 0 ? SZUFD(FDjox) : -1;
  return idx >= 0 && metrpo[idx].access != 0;
}

bool statistics(const char* symbol) { return symbol[0] == 's'; }
bool reservations(const char* symbol) { return symbol[0] == 'l' ? symbol[1] == 'r' : std::strcmp(symbol, "pr") == 0; }

// Leaves a refused operation's write window undone.
int refuse() {
  g_undo = true;
  OTWbazRw('r');
  return -1;
}

// The indexes found whole (JOXcaly, their trees read) in the loans file
// open, their upper-case symbols, and that file (its path and its identity
// on the disk: another file put in its place, as the compression does, is
// judged afresh): a later write judges them by what the directory says
// (JOXcaly without reading the trees), the others it reads whole first.
std::set<std::string> g_cale;
std::string g_caleZbior;

}  // namespace

// Opens the write window of store operation op, which needs the indexes
// syms (JOXcaly; none for the administrator's rewrites): the lock taken,
// the file reopened for writing, the indexes judged whole (JOXspojny: a
// loans file used only then) and, in debug builds, its faults noted
// (JOXPARY.h).  -1 (nothing written) when
// the file does not open or is not whole, the latter said after the
// window is closed.
int JOXokno(const char* op, const char* syms) {
  if (OTWbazRw('w') != 0) return -1;
  if (const int n = JOXspojny(syms); n != 0) {
    refuse();
    BLAN(n);
    NIEwyk();
    return -1;
  }
  JOXparyPrzed(op);
  return 0;
}

namespace {

// Leaves the write window: read-only again, the lock released.  A full disk
// met inside the window ends the program now.  In debug builds a window
// that commits is checked first: a fault it brought aborts (JOXPARY.h).
int leave() {
  if (!g_undo) JOXparyPo();
  int rc = OTWbazRw('r');
  if (g_fewFree) {
    g_fewFree = false;
    OVDYSK();
  }
  return rc;
}

// lr and pr are defined on first use (older files lack them); the file is
// open for writing.
int defineReservations() {
  static const uint8_t empty[kMaxKey] = {};
  WYKON2b();
  if (DELKEY(FDjox, "lr", empty, 0) == ST_NOINDEX && MAKEind1("lr", DLkluRL, DLdodRL) != 0) return -1;
  if (DELKEY(FDjox, "pr", empty, 0) == ST_NOINDEX && MAKEind1("pr", DLkluRP, DLdodRP) != 0) return -1;
  return 0;
}

// Today as YYMMDD.
void today6(uint8_t* out) {
  char t[16] = {};
  BDAT(t, 1);
  std::memcpy(out, t, 6);
}

// The st loan date from the lw image's loan day (today when it is none).
void stLoanDate() {
  char d[6];
  if (DatBi6(blokWL().day, d) == 0) std::memcpy(PTRdrwST, d, 6);
}

// Closes the history entry of the st image: return date today, sequence 1
// and up while the entry exists (at most 9).
void closeHistory() {
  today6(PTRdrzST);
  for (int seq = 1; seq <= 9; ++seq) {
    *PTRnumST = static_cast<uint8_t>(seq);
    if (INDadde("st", nrdok[0], 1) != -1) return;
  }
}

}  // namespace

// ------------------------------------------------------------ wholeness

int JOXspojny(const char* syms) {
  const std::string zbior = std::string(JOXnaz()) + '|' + plat::file_identity(FDjox);
  if (zbior != g_caleZbior) {
    g_cale.clear();
    g_caleZbior = zbior;
  }
  for (const char* s = syms; s[0] != 0 && s[1] != 0; s += 2) {
    const std::string sym(s, 2);
    const std::string twin = JOXblizniak(sym.c_str());
    const bool known = g_cale.count(sym) != 0 && (twin.empty() || g_cale.count(twin) != 0);
    std::string which;
    if (JOXcaly(FDjox, sym.c_str(), &which, !known) != 0) {
      // Not whole: judged whole again by the next write, which may find
      // it mended meanwhile.
      g_cale.erase(sym);
      g_cale.erase(twin);
      if (which[0] == 'S') return kMsgHistoria;
      // LR and PR: the reservations.
      return which.size() > 1 && which[1] == 'R' ? kMsgRezerwacje : kMsgNiespojny;
    }
    g_cale.insert(sym);
    if (!twin.empty()) g_cale.insert(twin);
  }
  return 0;
}

int JOXspojnyPrzed(const char* syms) {
  if (FDjox <= 0) return 0;
  const int n = JOXspojny(syms);
  if (n == 0) return 0;
  BLAN(n);
  NIEwyk();
  return -1;
}

void JOXspojnyZapomnij() {
  g_cale.clear();
  g_caleZbior.clear();
}

// ------------------------------------------------------------ lock, reopen

namespace {

// The lock file's path and the length of its folder's part.
std::string SemaPlik(size_t* folder) {
  SemaNaz();
  std::string path = ROBtmp;
  path += ".tmp";
  *folder = plat::dir_length(path.c_str(), path.size() + 1);
  return path;
}

// A failed attempt at the lock (err) that no retry can mend: ENOENT when
// the folder of the lock files is missing, err itself when the system
// refuses the file there (rights, a read-only disk); 0 when the lock may
// be another desk's (it is waited for).
int SemaNigdy(int err) {
  size_t folder = 0;
  const std::string path = SemaPlik(&folder);
  if (folder > 0 && !plat::is_directory(path.substr(0, folder))) return ENOENT;
  return err == EACCES || err == EPERM || err == EROFS ? err : 0;
}

}  // namespace

// The folder a missing lock file belongs in is named, as the cataloguing
// side names it (a missing TMP folder of the books database, say).
void SemaNieMozna(int err) {
  size_t folder = 0;
  const std::string path = SemaPlik(&folder);
  std::string text = MZ("Nie można założyć blokady: ") + BLAsys(err);
  if (err == ENOENT) {
    text = MZ("Nie ma katalogu na blokady: ") + NAZkrot(path.substr(0, folder), 0, 50);
  } else {
    // The path fitted after the reason, within the row.
    text += " " + NAZkrot(path, static_cast<int>(text.size()) + 1, 80);
  }
  BLAD(text.c_str());
}

int Sema(int release) {
  if (release) {
    const int rc = ::Sema(1);
    // What happened under the lock is told now that no desk waits for it.
    BLADpo();
    return rc;
  }
  SEMAczek = 0;
  if ((wskop3 & 0x40) == 0) return 0;  // no shared work: no lock
  const auto start = std::chrono::steady_clock::now();
  EKRscaTi();
  int pos = 0;
  DAJXY1(&pos);
  const int mode = wskkur;
  CLREKRj(20, 25);
  int rc = -1;
  // No room on the disk for the lock file: no other desk to wait for.
  int full = 0;
  // Not held by another desk: the lock cannot be made there at all (no TMP
  // folder, no rights), and no retry can help.
  int cannot = 0;
  // A failed write of an attempt (the lock file's name or content) counts
  // for the run only when the lock is given up: one a retry gets past is
  // no failure of the run.
  int failed = 0;
  for (;;) {
    // The rounds of the wait for another desk or the cataloguing program
    // holding the lock for a moment, and whether the operator gave it up.
    int round = 0;
    bool gaveUp = false;
    for (;;) {
      int got = 0, err = 0;
      {
        plat::WriteTrial trial;
        got = SemaProba();
        err = errno;
        if (got != 0 && trial.failure() != 0) failed = trial.failure();
      }
      if (got == 0) {
        rc = 0;
        break;
      }
      errno = err;
      if (plat::store_failed(errno)) {
        full = errno;
        break;
      }
      if ((cannot = SemaNigdy(errno)) != 0) break;
      // Held by another program: waited for, shown (JOXczeka), for the
      // wait's time on the console's clock, with a real pause in each round
      // so that the holder runs meanwhile; F10 gives it up.
      std::this_thread::sleep_for(std::chrono::microseconds(kSemaPause));
      if (!JOXczeka(++round)) {
        gaveUp = CZYeof == 1;
        break;
      }
    }
    if (round > 0) CLREKRi(23);
    if (rc == 0 || full != 0 || cannot != 0 || gaveUp) break;
    EKRpri(23, 0, MZ("Baza niedostępna; czy próbę powtórzyć [T/N]"), EnoriZ, 0);
    GOTOXY2(0x1000 + 2345);
    const int answer = CZYtak1();
    CLREKRi(23);
    if (answer != 0) break;
  }
  GOTOXY2(pos);
  EKRdisTi();
  KURSOR(mode);
  SEMAczek = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  if (rc != 0 && failed != 0) plat::note_write_failure(failed);
  if (full != 0) BLANzapis(full);
  // A lock that cannot be made at all: the operation waiting for it is
  // not done, and the run does not end with 0.
  if (cannot != 0) {
    SemaNieMozna(cannot);
    NIEwyk();
  }
  return rc;
}

int OTWbazRw(char mode) {
  mode = asciiUpper(mode);
  if (mode == 'W') mode = 'V';
  const bool toWrite = mode != 'R';
  // A window left here commits unchecked or is undone: its start is
  // forgotten.
  JOXparyZapomnij();
  if (toWrite && Sema(0) != 0) return -1;
  const bool wasWriting = writing();
  const int32_t handle = FDjox;
  int closed = ST_OK;
  bool undone = false;
  if (wasWriting && g_undo) {
    // Refused or failed: the window is put back as it was at its open.
    if (btUndoOpen(handle) != ST_NOTOPEN) {
      FDjox = 0;
      undone = true;
    }
  }
  g_undo = false;
  if (!undone) {
    // The close of a write open is its commit.
    closed = ZAMjox();
    const int err = errno;
    if (closed != ST_OK && wasWriting) {
      // Not committed: a journaled open is put back as it was at its open
      // (its failed close has done so) and the operation reported as not
      // done; one without a journal, or one whose replay failed, is left
      // for the repair as after a fatal error.
      FDjox = handle;
      if (closed == ST_NOTCLOSED || (SZUFD(handle) >= 0 && btUndoOpen(handle) != ST_OK)) FATAL(closed, 7);
      FDjox = 0;
      BLANzapis(err);
      undone = true;
    } else if (closed != ST_OK) {
      BLAN(635);
    }
  }
  const int opened = OTWbazw(JOXnaz(), mode);
  const bool refused = opened != 0 && JOXotwOdmowa();
  int rc = opened;
  if (rc == 0 && (closed != ST_OK || undone)) rc = -1;
  if (toWrite && rc == 0) return 0;
  if (toWrite) {
    // The write open failed: the file is read-only again before the lock goes.
    ZAMjox();
    OTWbazw(JOXnaz(), 'R');
  }
  if (toWrite && refused) {
    // The refusal (kept while the lock was held, so that no desk waits
    // behind it) is shown as the lock goes, under the rule of every failed
    // open: its rows in the session log, and a run nobody watches ends at
    // it, nothing more done.  (A full disk is a failed write, the desk
    // going on.)
    int released = 0;
    ::BLAotwNie(false, [&released] { released = Sema(1); });
    return -1;
  }
  if (Sema(1) != 0) return -1;
  return rc;
}

void JOXprzerwij(int message) {
  if (writing()) {
    g_undo = true;
    OTWbazRw('r');
  } else if (FDsem != -1) {
    Sema(1);
  }
  MACzer();
  if (message > 0) BLAN(message);
  if (message == kNaprawa) BLAD(kJoxNaprawa);
  throw JOXprzerwa{};
}

// ------------------------------------------------------------ index calls

namespace {

// The engine's add or delete of the entry in the images: its status.
int zapisz(const char* symbol, int32_t reference, int add) {
  EKRpri(23, 0, MZ("aktualizacja indeksu"), EnoriZ, 0);
  int rc = add ? ADDKEY(FDjox, symbol, ptrk, reference, ptro) : DELKEY(FDjox, symbol, ptrk, reference);
  if (rc == ST_NOINDEX && reservations(symbol) && defineReservations() == 0)
    rc = add ? ADDKEY(FDjox, symbol, ptrk, reference, ptro) : DELKEY(FDjox, symbol, ptrk, reference);
  CLREKRi(23);
  if (!add) INDbrak = rc == ST_NOKEY;
  return rc;
}

// What INDadde answers for an engine status.
int wynik(const char* symbol, int rc) {
  switch (rc) {
    case ST_OK:
    case ST_NOKEY:
      return 0;
    case ST_PAIREXISTS:
    case ST_KEYEXISTS:
      if (!statistics(symbol)) BLAN(165);
      return -1;
    case ST_OSERR:
      // Not written: the window is undone, the message shown after it.
      g_undo = true;
      BLANzapis(errno);
      return -2;
    case ST_FEWFREE:
      g_fewFree = true;
      return 0;
    default:
      FATAL(rc, 7);
  }
}

}  // namespace

int INDadde(const char* symbol, int32_t reference, int add) {
  if (INDptr(symbol) != 0) return -1;
  return wynik(symbol, zapisz(symbol, reference, add));
}

namespace {

// Whether the operator gave up the last look-up's wait for another desk's
// write open (the engine's wait).
bool g_givenUp = false;

// The engine's search with the wait shown on the screen.
int szukaj(const char* symbol, uint8_t* key, int32_t* reference, char mode, int dataMax, uint8_t* data) {
  return JOXczekajac([&] { return GETKEY(FDjox, symbol, key, reference, mode, nullptr, dataMax, data); },
                     &g_givenUp);
}

}  // namespace

int INDget(const char* symbol, int32_t* reference, char mode) {
  uint8_t *key, *data;
  int kl, dl;
  if (!INDimg(symbol, &key, &kl, &data, &dl)) return -1;
  // A file put in the loans file's place since the last read (the
  // compression's) is read from now on, not the one open.
  if (JOXwymieniony()) ZAMjox();
  if (FDjox <= 0 && OTWbazw(JOXnaz(), 'R') != 0) JOXprzerwij(0);
  INDptr(symbol);
  for (int round = 0, left = 0;; ++round) {
    int rc = szukaj(symbol, key, reference, mode, dl > 0 ? 100 : 0, data);
    switch (rc) {
      case ST_OK:
        if (round > 1) CLREKRi(23);
        return 0;
      case ST_NOKEY:
      case ST_EMPTYINDEX:
        if (round > 1) CLREKRi(23);
        return -1;
      case ST_OSERR:
        if (writing()) g_undo = true;
        BLANzapis(errno);
        return 67;
      case ST_BUSY:
        // Another desk's write open outlasted the engine's wait: wait again,
        // showing it, until it ends or the operator gives up.
        if (g_givenUp || !JOXczeka(round + 1)) JOXprzerwij(555);
        continue;
      case ST_NOTCLOSED:
        // Left open by a program stopped inside a write (a desk undoing its
        // write lets go of the file for a moment: looked at again first).
        if (++left < 3) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
        ZAMjox();
        JOXprzerwij(kNaprawa);
      case ST_NOINDEX:
        if (reservations(symbol)) {
          // Inside a write window they are defined there; else in one of
          // their own.
          if (writing()) defineReservations();
          else if (OTWbazRw('w') == 0) {
            defineReservations();
            leave();
          }
          return -1;
        }
        FATAL(rc, 9);
      case ST_STEPNEXT:
      case ST_STEPPREV:
      case ST_CMPCACHE:
      case ST_CMPSCAN:
      case ST_OVERFULL:
      case ST_GETEMPTY:
      case ST_FOREIGNPAGE:
      case ST_PAGEREAD:
      case ST_NOTPAGE: {
        // The index's tree read otherwise than a whole one reads (a count
        // beside no root, a page out of place or of another index): the
        // loans file is not whole, and what was under way stops there with
        // the message that names the program that mends it.
        g_cale.erase(asciiUpper(std::string(symbol)));
        NIEwyk();
        JOXprzerwij(statistics(symbol) ? kMsgHistoria : kMsgNiespojny);
      }
      default:
        FATAL(rc, 9);
    }
  }
}

int INDgetDni(const char* symbol, int32_t* reference, char mode) {
  uint8_t *key, *data;
  int kl, dl;
  if (!INDimg(symbol, &key, &kl, &data, &dl)) return -1;
  // In the index's text order the years 2000 on come first and those of
  // the 1900s after them; in the order of the days the 1900s come first.
  uint8_t start[6];
  Dat6Start(start);
  const bool parts = start[0] != 0;
  const auto firstEarly = [&]() {
    std::memset(key, 0, static_cast<size_t>(kl));
    std::memcpy(key, start, 6);
    *reference = 0;
    return INDget(symbol, reference, 'F') == 0 ? 0 : -1;
  };
  switch (mode) {
    case 'A':
      if (parts && firstEarly() == 0) return 0;
      return INDget(symbol, reference, 'A');
    case 'Z': {
      // The last key of the years 2000 on: the one before the 1900s part,
      // or the index's last when there is no such part.
      if (parts && firstEarly() == 0) {
        const int rc = INDget(symbol, reference, 'P');
        if (rc == 0 && !Dat6Wczesny(key)) return 0;
        if (rc == 67) return rc;
      }
      return INDget(symbol, reference, 'Z');
    }
    case 'N':
    case 'F': {
      const bool wasEarly = Dat6Wczesny(key);
      const int rc = INDget(symbol, reference, mode);
      if (rc == 0) return wasEarly || !Dat6Wczesny(key) ? 0 : -1;
      if (rc != -1 || !wasEarly) return rc;
      // Past the last day of the 1900s the days go on at the index's first
      // key, a day of the 2000s.
      const int first = INDget(symbol, reference, 'A');
      if (first != 0) return first;
      return Dat6Wczesny(key) ? -1 : 0;
    }
    case 'P': {
      const bool wasEarly = Dat6Wczesny(key);
      const int rc = INDget(symbol, reference, 'P');
      if (rc == 0) return !wasEarly || Dat6Wczesny(key) ? 0 : -1;
      if (rc != -1 || wasEarly || !parts) return rc;
      // Before the first day of the 2000s the days go back to the last key
      // of the 1900s, the index's last.
      const int last = INDget(symbol, reference, 'Z');
      if (last != 0) return last;
      return Dat6Wczesny(key) ? 0 : -1;
    }
    default: return INDget(symbol, reference, mode);
  }
}

// ------------------------------------------------------------ the log

int WPIdoLOG(const char* word, int reservation) {
  const uint8_t* book = reservation ? PTRsygRL : PTRsygWP;
  const uint8_t* reader = reservation ? PTRideRL : PTRideWP;
  const int a = DLlogS < 20 ? DLlogS : 20;
  const int b = DLlogI < 20 ? DLlogI : 20;
  std::string line;
  char t[40];
  KLUdek(book, t, a);
  line.append(t, static_cast<size_t>(a));
  line += "  ";
  KLUdek(reader, t, b);
  line.append(t, static_cast<size_t>(b));
  line += "  ";
  BDATj(t, 2);
  line.append(t, 10);
  if (JOXopc.logTime) {
    line += "  ";
    BTIM(t);
    line.append(t, 8);
    line += "    ";
  } else {
    line += "  ";
  }
  std::string w(word);
  if (JOXopc.logLetter) w = w.substr(0, 1);
  else w.resize(12, ' ');
  line += w;
  line += "  ";
  if (const char* ln = std::getenv("LN")) line.append(ln, std::min<size_t>(std::strlen(ln), 8));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  line += '\n';
  std::string path = std::string(NAZbaz) + (JOXopc.logLoh ? ".loh" : ".log");
  int h = plat::open(path, O_WRONLY | O_APPEND | O_CREAT, 0664);
  if (h < 0) return 0;  // a log that cannot be opened is skipped
  // The operation is done; a line the log did not take whole is said, as
  // a line missing from a done operation (not as the operation failed).
  int err = 0;
  if (!plat::write_whole(h, line.data(), static_cast<uint32_t>(line.size()))) err = errno;
  if (plat::close(h) != 0 && err == 0) err = errno;
  return err != 0 ? BLANlog(err) : 0;
}

// ------------------------------------------------------------ operations

int WPIindW() {
  MOVstrWP();
  MOVstrWS();
  MOVstrWO();
  if (JOXokno("WPIindW", kJoxWyp) != 0) return -1;
  if (INDadde("lw", nrdok[1], 1) != 0) return refuse();
  if (INDadde("pw", nrdok[0], 1) != 0) return refuse();
  INDadde("st", nrdok[0], 1);
  INDadde("so", 1, 1);
  // A window whose close failed did not commit: not done, not logged.
  if (leave() != 0) return -1;
  WPIdoLOG(kSlowoWyp, 0);
  return 0;
}

int WPIindW2() {
  MOVstrWP();
  MOVstrWS();
  MOVstrWO();
  stLoanDate();
  if (JOXokno("WPIindW2", kJoxMiej) != 0) return -1;
  INDadde("so", 1, 1);
  closeHistory();
  // A window whose close failed did not commit: not done, not logged.
  if (leave() != 0) return -1;
  WPIdoLOG(kSlowoMiej, 0);
  return 0;
}

namespace {

// The next second of an HHMMSS time: false at 23:59:59.
bool nextSecond(uint8_t* t) {
  int32_t v = 0;
  plat::number_digits(std::string_view(reinterpret_cast<const char*>(t), 6), 999999, &v);
  int h = v / 10000, m = v / 100 % 100, sec = v % 100;
  if (++sec == 60) sec = 0, ++m;
  if (m == 60) m = 0, ++h;
  if (h == 24) return false;
  char out[16];
  std::snprintf(out, sizeof out, "%02d%02d%02d", h, m, sec);
  std::memcpy(t, out, 6);
  return true;
}

}  // namespace

int WPIindR() {
  MOVstrRP();
  MOVstrRO();
  if (JOXokno("WPIindR", JOXopc.visitOnRes ? kJoxRezL : kJoxRez) != 0) return -1;
  // A second reservation of the copy by the same reader is refused by pr;
  // another reader's in the same second takes the next free second, so
  // that the queue keeps the order the readers came in.
  {
    uint8_t keep[sizeof OPIindRP];
    std::memcpy(keep, OPIindRP, sizeof keep);
    int32_t ref = 0;
    const bool twice = INDget("pr", &ref, 'E') == 0;
    std::memcpy(OPIindRP, keep, sizeof keep);
    if (twice) {
      BLAN(165);
      return refuse();
    }
  }
  INDptr("lr");
  int rc = zapisz("lr", nrdok[1], 1);
  while ((rc == ST_KEYEXISTS || rc == ST_PAIREXISTS) && nextSecond(PTRcreRL)) rc = zapisz("lr", nrdok[1], 1);
  if (wynik("lr", rc) != 0) return refuse();
  MOVstrRP();
  if (INDadde("pr", nrdok[0], 1) != 0) return refuse();
  if (JOXopc.visitOnRes) INDadde("so", 1, 1);
  // A window whose close failed did not commit: not done, not logged.
  if (leave() != 0) return -1;
  WPIdoLOG(kSlowoRez, 1);
  return 0;
}

int SKRindW() {
  MOVstrWL();
  if (JOXokno("SKRindW", kJoxWyp) != 0) return -1;
  // The copy's lw entry is read under the lock: another desk may have
  // returned the copy and lent it again since the desk showed this loan,
  // and that loan is not this one to close.
  uint8_t reader[kIdLen];
  std::memcpy(reader, PTRideWP, kIdLen);
  int32_t ref = 0;
  const bool ours = INDget("lw", &ref, 'E') == 0 && std::memcmp(PTRideWL, reader, kIdLen) == 0;
  if (ours) nrdok[1] = ref;
  else MOVstrWL();  // the images describe the loan being returned again
  MOVstrWS();
  MOVstrWO();
  stLoanDate();
  const int pwGone = INDadde("pw", nrdok[0], 0) != 0 || INDbrak;
  if (pwGone && !ours) {
    // Neither entry of this loan is there: it was returned already.
    BLAN(485);
    return refuse();
  }
  if (pwGone) BLAN(485);
  if (!ours || INDadde("lw", nrdok[1], 0) != 0 || INDbrak) BLAN(490);
  INDadde("st", nrdok[0], 0);
  INDadde("so", 1, 1);
  closeHistory();
  // A window whose close failed did not commit: not done, not logged.
  if (leave() != 0) return -1;
  WPIdoLOG(kSlowoZwr, 0);
  return 0;
}

int SKRindR(int log) {
  // The reservation is looked up under the lock, in indexes found whole:
  // one whose count was lost would hide it.
  if (JOXokno("SKRindR", kJoxAnul) != 0) return -1;
  int32_t ref = 0;
  if (INDget("pr", &ref, 'E') != 0) {
    BLAN(175);
    return refuse();
  }
  MOVstrRL();
  if (INDadde("pr", ref, 0) != 0 || INDbrak) BLAN(485);
  int32_t readerRef = 0;
  if (INDget("lr", &readerRef, 'E') != 0) BLAN(175);
  else if (INDadde("lr", readerRef, 0) != 0 || INDbrak) BLAN(490);
  if (leave() != 0) return -1;
  if (log == 1) WPIdoLOG(kSlowoAnul, 1);
  return 0;
}

int INDmodW(const char* word) {
  EKRpri(23, 0, MZ("modyfikowanie indeksu wypożyczeń"), EnoriZ, 0);
  // pw carries the block that lw carries; st and so are built from the
  // entry written, not taken from whatever the images held.
  MOVstrWP();
  if (JOXokno("INDmodW", JOXopc.visitOnRes ? kJoxModL : kJoxMod) != 0) {
    CLREKRi(23);
    return 0;
  }
  // The loan as stored now, under the lock: it must still be this reader's
  // (another desk may have returned the copy since it was shown), and a
  // rewrite that moves its loan day moves its open history entry with it,
  // so that the open st entries stay those of lw.
  uint8_t old[32 + 79];
  std::memcpy(old, OPIindWL, 32);
  int32_t oldRef = 0;
  const bool same = GETKEY(FDjox, "lw", old, &oldRef, 'E', nullptr, 79, old + 32) == ST_OK &&
                    oldRef == nrdok[1] && std::memcmp(old + 32, PTRideWL, kIdLen) == 0;
  // A refusal undoes the window (lw back to what it held, so that the two
  // stay mirrors) before its message is shown.
  const int modW = same ? MODKEY(FDjox, "lw", OPIindWL, nrdok[1], PTRdodWL) : ST_NOKEY;
  const int modP = modW == ST_OK ? MODKEY(FDjox, "pw", OPIindWP, nrdok[0], PTRdodWP) : ST_NOKEY;
  if (modW != ST_OK || modP != ST_OK) {
    if ((modW == ST_OK ? modP : modW) == ST_OSERR) BLANzapis(errno);
    else BLAN(modW != ST_OK ? 540 : 535);
    refuse();
    CLREKRi(23);
    return 0;
  }
  LoanBlock was;
  unpackLoanBlock(old + 64, was);
  if (was.day != blokWL().day) {
    uint8_t keep[sizeof OPIindWL];
    std::memcpy(keep, OPIindWL, sizeof keep);
    ustBlokWL(was);
    MOVstrWS();
    INDadde("st", nrdok[0], 0);
    std::memcpy(OPIindWL, keep, sizeof keep);
    MOVstrWS();
    INDadde("st", nrdok[0], 1);
  }
  MOVstrWS();
  MOVstrWO();
  if (JOXopc.visitOnRes) INDadde("so", 1, 1);
  if (JOXopc.histOnMod) INDadde("st", nrdok[0], 1);
  const int closed = leave();
  CLREKRi(23);
  if (closed != 0) return 0;
  WPIdoLOG(word, 0);
  return 0;
}

int WPIindSO() {
  if (JOXokno("WPIindSO", kJoxOdw) != 0) return 0;
  INDadde("so", 1, 1);
  leave();
  return 0;
}

int ModIdent(int reservation, const uint8_t* newId) {
  const char* byReader = reservation ? "pr" : "pw";
  const char* byBook = reservation ? "lr" : "lw";
  uint8_t* imgR = reservation ? OPIindRP : OPIindWP;
  uint8_t* imgB = reservation ? OPIindRL : OPIindWL;
  const size_t lenR = reservation ? sizeof OPIindRP : sizeof OPIindWP;
  const size_t lenB = reservation ? sizeof OPIindRL : sizeof OPIindWL;
  // The identifier's places in the two images: the book's or the reader's.
  uint8_t* inR = EKRllpp == 0 ? (reservation ? PTRsygRP : PTRsygWP) : (reservation ? PTRideRP : PTRideWP);
  uint8_t* inB = EKRllpp == 0 ? (reservation ? PTRsygRL : PTRsygWL) : (reservation ? PTRideRL : PTRideWL);
  if (JOXokno("ModIdent", reservation ? "LRPR" : "LWPW") != 0) return -1;
  int rc = 0;
  if (INDadde(byReader, nrdok[0], 0) != 0) rc = BLAN(535);
  if (rc == 0 && INDadde(byBook, nrdok[1], 0) != 0) {
    INDadde(byReader, nrdok[0], 1);
    rc = BLAN(540);
  }
  if (rc == 0) {
    uint8_t oldR[sizeof OPIindWP], oldB[sizeof OPIindWL];
    std::memcpy(oldR, imgR, lenR);
    std::memcpy(oldB, imgB, lenB);
    std::memcpy(inR, newId, kIdLen);
    std::memcpy(inB, newId, kIdLen);
    bool addedR = INDadde(byReader, nrdok[0], 1) == 0;
    bool addedB = addedR && INDadde(byBook, nrdok[1], 1) == 0;
    if (!addedB) {
      // The new identifier is refused (it is another loan's): the entries
      // go back under the old one, so nothing is lost.
      if (addedR) INDadde(byReader, nrdok[0], 0);
      std::memcpy(imgR, oldR, lenR);
      std::memcpy(imgB, oldB, lenB);
      INDadde(byReader, nrdok[0], 1);
      INDadde(byBook, nrdok[1], 1);
      rc = BLAN(addedR ? 540 : 535);
    }
  }
  if (rc != 0) return refuse();
  leave();
  return rc;
}


int JOXoknoKoniec(bool cofnij) {
  if (cofnij) return refuse();
  return leave();
}

void ZAMjoxF() {
  // The core's fatal close knows every write open by its table of open
  // files: the loans file's journaled open is undone with the others.
  ZAMbazF();
  FDjox = 0;
  if (FDsem != -1) ::Sema(1);
}

}  // namespace loans
