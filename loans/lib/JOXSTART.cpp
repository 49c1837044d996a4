#include "loans/lib/JOXSTART.h"

#include <fcntl.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXREW.h"
#include "loans/lib/JOXROZ.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/process.h"
#include "storage/BLADY.h"
#include "storage/btree.h"
#include "storage/VER.h"

namespace loans {

bool STAnic(int argc, char** argv) {
  if (argc != 2) return false;
  const char* a = argv[1];
  return a[0] == '?' || std::strncmp(a, "/?", 2) == 0 || std::strncmp(a, "-?", 2) == 0;
}

Start STAstart(int argc, char** argv, const char* program) {
  argcM = argc;
  // The program's own file, beside which its help and list files lie,
  // however it was started.
  static std::string self;
  self = plat::program_path(argv[0]);
  argvP = self.c_str();
  argvM = argv[1];
  argvD = argc > 2 ? argv[2] : nullptr;
  NAZprog(program);
  if (STAnic(argc, argv)) return Start::Koniec;
  CLREKR();
  KURSOR(0);
  if (HLPotw(argvP, 0) != 0) return Start::BezPomocy;
  std::signal(SIGINT, SIG_IGN);
  STOPend(STAkon);
  dzwon = 1;
  return Start::Dalej;
}

void STAprzebieg(int (*wykon1)()) {
  baz0 = 0;
  Has[0] = 0;
  for (;;) {
    int rc;
    try {
      rc = wykon1();
    } catch (const JOXprzerwa&) {
      // The loans file stopped an operation outside a menu that goes on
      // by itself: the pair is closed and chosen again.
      STAzam();
      rc = 0;
    }
    if (rc != 0 || !(Has[0] || !baz0)) break;
  }
  STAkon();
  CLREKR();
  GOTOXY2(0x3000);
}

int STAwyb() {
  NRoper = 1;
  MENUzerP();
  MACzer();
  FDmowy[0] = FDmowy[1] = 0;
  if (MENU0b() != 0) return -1;
  if (PTRB0[300] == 0 || PTRB0[300] == ' ') {
    BLAN(305);
    return 0;
  }
  return 1;
}

int STAmain(int argc, char** argv, const char* nazwa, const char* program, void (*usage)(), void (*bufory)(),
            int (*wykon1)()) {
  // A hang-up, a stop signal or the end of a key script ends the run at
  // the next key read, files closed.
  STOPinst();
  EKRust();
  std::snprintf(NazwaP, sizeof NazwaP, "%s", nazwa);
  if (argc < 2) {
    // The call shown, exit code 0; without a terminal nobody can answer
    // its wait for Esc: it is said on standard error and waits for nothing.
    MENUn();
    const bool closed = plat::console_input_closed();
    const int unattended = BLAbezEsc;
    if (closed) BLAbezEsc = 1;
    usage();
    BLAbezEsc = unattended;
    if (closed) plat::console_say_rows(24, 24);
    return 0;
  }
  switch (STAstart(argc, argv, program)) {
    case Start::Koniec: return 0;
    case Start::BezPomocy: return 2;
    case Start::Dalej: break;
  }
  bufory();
  STAprzebieg(wykon1);
  // A run in which a write failed or an operation was not done (said when
  // it happened) never ends with 0.
  // So does a run of one database (no grid to choose another) whose
  // pair could not be opened.
  const bool jednaNieotwarta = baz0 == 1 && !Has[0] && BLAotwNieudane != 0;
  // A file of the pair (a database's or the loans file) that the run's
  // refused writes left for the repair is named, with GOZ, on the screen,
  // in the session log and, for a run nobody watches, on standard error,
  // as every program's end names it; the run does not end with 0.
  const bool doNaprawy = ::BLAnaprawa() > 0;
  return plat::write_failure() != 0 || NIEwykonano() || jednaNieotwarta || doNaprawy ? 1 : 0;
}

void STAkon() {
  ZAMbaz(1);
  ZAMbaz(0);
  ZAMlog();
  HLPkon();
}

void STAzam() {
  ZAMbaz(1);
  ZAMbaz(0);
  if (FDpod > 0) CLOSEX(FDpod);
  FDpod = -1;
  ZAMlog();
}

bool STAhaslo(Haslo tryb) {
  const char* stored = OPIorgD[0].loanPassword;
  if (stored[0] == 0) return false;
  if (tryb == Haslo::JOX && NIEczyt) return false;
  RAMA(46, 10);
  EKRpri1(822, MZ("Podaj hasło lub naciśnij Enter"));
  bool wrong = false;
  for (int i = 0; i < 4; ++i) {
    int k = getzn("*", "", 0);
    while (k < 0) k = getzn("*", "", 0);
    if (i == 0 && k == kKeyEnter) {
      wrong = true;
      break;
    }
    if (k != static_cast<unsigned char>(stored[i])) wrong = true;
  }
  if (wrong) {
    NIEczyt = 1;
    EKRpri1(1031, MZ("dostęp ograniczony"));
    EKRpri1(1328, MZ(" Naciśnij jakiś klawisz "));
    getzn("*", "*", 0);
  }
  EKRdisTi();
  return wrong;
}

void STAskr() {
  // Keys come from the script: a plain file within the scripts' bound (a
  // pipe is never waited for); none, said, when it is no plain file or
  // longer (0765, 0770), silently none when it does not open.
  if (opcje.NAZskr[0]) SKRotw(opcje.NAZskr);
}

int STApara(Haslo tryb, bool* odmowa) {
  if (odmowa) *odmowa = false;
  // The entry's key script plays from the pair's first question on: its
  // password, and a message of the opening, take their keys from it as
  // the same keys typed after Enter on the entry would answer them.
  STAskr();
  WYKON2b();
  for (int d = 0; d < 2; ++d) {
    EKRllpp = d;
    if (d == 1) {
      // The readers database: its names from the entry's second place.
      std::memmove(PTRB0, PTRB0 + 300, 300);
      std::memset(PTRB0 + 300, 0, 300);
      const std::string given(PTRB0, strnlen(PTRB0, 99));
      int files = 0;
      // A readers database that cannot be opened ends a run nobody
      // watches, as the books database does; a refused name says itself.
      if (::BLAotwaj(false, [&] { return (files = USTnazB(PTRB0)) < 0 ? -1 : 0; }) != 0) return -1;
      if (files != 7) {
        // The first of its three files that is missing, named.
        const int missing = (files & 1) == 0 ? 0 : (files & 2) == 0 ? 1 : 2;
        ::BLAotwNie(false, [&] {
          CLREKRi(23);
          EKRpri1(2300, (MZ("nie ma zbioru ") + ::NAZkrot(PTRB0 + missing * 100, 14)).c_str());
          BLAN(370);
        });
        CLREKRi(23);
        return -1;
      }
    }
    if (OTWbaz0(d, 'r', 'r', 'r', d == 0 ? 'r' : 0) != 0) return -1;
    WYKON2m(d);
    if (CZYTopi(d, nrmas0[d]) != 0) return -1;
    if (d == 0) {
      const bool refused = STAhaslo(tryb);
      if (odmowa) *odmowa = refused;
    }
    if (OPIindD[d].count > OPIindN[d]) OPIindD[d].count = static_cast<int16_t>(OPIindN[d]);
  }
  OPIust(0);
  EKRllpp = 0;
  WYKON2c();
  if (opcje.NAZpod[0]) {
    int32_t h = 0;
    FDpod = OPENX(opcje.NAZpod, 'R', &h) == ST_OK ? h : -1;
  }
  // The receipt template of options D, T, F: its reading comes with the
  // receipts; here whether it opens.
  if (opcje.REWbuf[0]) {
    int fd = plat::open_plain(opcje.REWbuf);
    if (fd < 0) BLAwejN(465, opcje.REWbuf);
    else plat::close_settled(fd);
  }
  return 0;
}

}  // namespace loans
