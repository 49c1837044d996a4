#include "loans/lib/JOXIND.h"

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXPLIK.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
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

// Milliseconds between two attempts at the lock.
constexpr int kSemaPause = 100;

// An add answered 258: written, but the disk is nearly full.  The operation
// is finished and its window closed; then the program ends in order.
bool g_fewFree = false;

bool statistics(const char* symbol) { return symbol[0] == 's'; }
bool reservations(const char* symbol) { return symbol[0] == 'l' ? symbol[1] == 'r' : std::strcmp(symbol, "pr") == 0; }

// Leaves the write window: read-only again, the lock released.  A full disk
// met inside the window ends the program now.
int leave() {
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

// ------------------------------------------------------------ lock, reopen

int Sema(int release) {
  if (release) return ::Sema(1);
  SEMAczek = 0;
  if ((wskop3 & 0x40) == 0) return 0;  // no shared work: no lock
  const auto start = std::chrono::steady_clock::now();
  EKRscaTi();
  int pos = 0;
  DAJXY1(&pos);
  const int mode = wskkur;
  CLREKRj(20, 25);
  int rc = -1;
  for (;;) {
    int attempt = 0;
    for (; attempt < 10; ++attempt) {
      if (SemaProba() == 0) {
        rc = 0;
        break;
      }
      if (KONczy() != 0) break;
      EKRpri(23, 0, MZ("baza chwilowo zajęta, proszę czekać"), EnoriZ, 0);
      // A real pause: the desk holding the lock needs time, not turns.
      std::this_thread::sleep_for(std::chrono::milliseconds(kSemaPause));
      CLREKRi(23);
    }
    if (rc == 0 || attempt < 10) break;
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
  return rc;
}

int OTWbazRw(char mode) {
  mode = asciiUpper(mode);
  if (mode == 'W') mode = 'V';
  const bool writing = mode != 'R';
  if (writing && Sema(0) != 0) return -1;
  // The close of a write open is its commit.  One that fails leaves the
  // file open for writing in the engine: the program stops as after a
  // fatal error, which puts a journaled open back as it was at its open
  // (else leaves the file for the repair) and only then releases the lock.
  const bool wasWriting = FDjox > 0 && SZUFD(FDjox) >= 0 && metrpo[SZUFD(FDjox)].access != 0;
  const int32_t handle = FDjox;
  int closed = ZAMjox();
  if (closed != ST_OK && wasWriting) {
    FDjox = handle;
    FATAL(closed, 7);
  }
  if (closed != ST_OK) BLAN(635);
  int rc = OTWbazw(JOXnaz(), mode);
  if (rc == 0 && closed != ST_OK) rc = -1;
  if (writing && rc == 0) return 0;
  if (writing) {
    // The write open failed: the file is read-only again before the lock goes.
    ZAMjox();
    OTWbazw(JOXnaz(), 'R');
  }
  if (Sema(1) != 0) return -1;
  return rc;
}

// ------------------------------------------------------------ index calls

int INDadde(const char* symbol, int32_t reference, int add) {
  if (INDptr(symbol) != 0) return -1;
  EKRpri(23, 0, MZ("aktualizacja indeksu"), EnoriZ, 0);
  int rc = add ? ADDKEY(FDjox, symbol, ptrk, reference, ptro) : DELKEY(FDjox, symbol, ptrk, reference);
  if (rc == ST_NOINDEX && reservations(symbol) && defineReservations() == 0)
    rc = add ? ADDKEY(FDjox, symbol, ptrk, reference, ptro) : DELKEY(FDjox, symbol, ptrk, reference);
  CLREKRi(23);
  if (!add) INDbrak = rc == ST_NOKEY;
  switch (rc) {
    case ST_OK:
    case ST_NOKEY:
      return 0;
    case ST_PAIREXISTS:
    case ST_KEYEXISTS:
      if (!statistics(symbol)) BLAN(165);
      return -1;
    case ST_OSERR:
      // Not written: the operation takes back what it added and leaves.
      BLAN(errno == ENOSPC ? 110 : 635);
      return -2;
    case ST_FEWFREE:
      g_fewFree = true;
      return 0;
    default:
      FATAL(rc, 7);
  }
}

int INDget(const char* symbol, int32_t* reference, char mode) {
  uint8_t *key, *data;
  int kl, dl;
  if (!INDimg(symbol, &key, &kl, &data, &dl)) return -1;
  INDptr(symbol);
  for (;;) {
    int rc = GETKEY(FDjox, symbol, key, reference, mode, nullptr, dl > 0 ? 100 : 0, data);
    switch (rc) {
      case ST_OK:
        return 0;
      case ST_NOKEY:
      case ST_EMPTYINDEX:
        return -1;
      case ST_OSERR:
        BLAN(errno == ENOSPC ? 110 : 635);
        return 67;
      case ST_BUSY:
        // Another desk's write open outlasted the engine's wait: wait again.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      case ST_NOINDEX:
        if (reservations(symbol)) {
          // Inside a write window they are defined there; else in one of
          // their own.
          const int idx = SZUFD(FDjox);
          if (idx >= 0 && metrpo[idx].access != 0) defineReservations();
          else if (OTWbazRw('w') == 0) {
            defineReservations();
            leave();
          }
          return -1;
        }
        FATAL(rc, 9);
      default:
        FATAL(rc, 9);
    }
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
  plat::write(h, line.data(), static_cast<uint32_t>(line.size()));
  plat::close(h);
  return 0;
}

// ------------------------------------------------------------ operations

int WPIindW() {
  MOVstrWP();
  MOVstrWS();
  MOVstrWO();
  if (OTWbazRw('w') != 0) return -1;
  if (INDadde("lw", nrdok[1], 1) != 0) {
    leave();
    return -1;
  }
  if (INDadde("pw", nrdok[0], 1) != 0) {
    INDadde("lw", nrdok[1], 0);
    leave();
    return -1;
  }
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
  if (OTWbazRw('w') != 0) return -1;
  INDadde("so", 1, 1);
  closeHistory();
  // A window whose close failed did not commit: not done, not logged.
  if (leave() != 0) return -1;
  WPIdoLOG(kSlowoMiej, 0);
  return 0;
}

int WPIindR() {
  MOVstrRP();
  MOVstrRO();
  if (OTWbazRw('w') != 0) return -1;
  if (INDadde("lr", nrdok[1], 1) != 0) {
    leave();
    return -1;
  }
  if (INDadde("pr", nrdok[0], 1) != 0) {
    INDadde("lr", nrdok[1], 0);
    leave();
    return -1;
  }
  if (JOXopc.visitOnRes) INDadde("so", 1, 1);
  // A window whose close failed did not commit: not done, not logged.
  if (leave() != 0) return -1;
  WPIdoLOG(kSlowoRez, 1);
  return 0;
}

int SKRindW() {
  MOVstrWL();
  if (OTWbazRw('w') != 0) return -1;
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
    leave();
    return -1;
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
  int32_t ref = 0;
  if (INDget("pr", &ref, 'E') != 0) {
    BLAN(175);
    return -1;
  }
  MOVstrRL();
  if (OTWbazRw('w') != 0) return -1;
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
  if (OTWbazRw('w') != 0) {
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
  if (!same) {
    BLAN(540);
    leave();
    CLREKRi(23);
    return 0;
  }
  if (MODKEY(FDjox, "lw", OPIindWL, nrdok[1], PTRdodWL) != ST_OK) {
    BLAN(540);
    leave();
    CLREKRi(23);
    return 0;
  }
  if (MODKEY(FDjox, "pw", OPIindWP, nrdok[0], PTRdodWP) != ST_OK) {
    // lw goes back to what it held, so the two stay mirrors.
    MODKEY(FDjox, "lw", OPIindWL, nrdok[1], old + 32);
    BLAN(535);
    leave();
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
  if (OTWbazRw('w') != 0) return 0;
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
  if (OTWbazRw('w') != 0) return -1;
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
  leave();
  return rc;
}

void ZAMjoxF() {
  // The core's fatal close knows every write open by its table of open
  // files: the loans file's journaled open is undone with the others.
  ZAMbazF();
  FDjox = 0;
  if (FDsem != -1) ::Sema(1);
}

}  // namespace loans
