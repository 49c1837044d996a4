#include "loans/jox/JOX.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXMEN.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/VER.h"

namespace {

// One argument that asks for nothing but the end: "?", "/?" or "-?".
bool asksNothing(int argc, char** argv) {
  if (argc != 2) return false;
  const char* a = argv[1];
  return a[0] == '?' || std::strncmp(a, "/?", 2) == 0 || std::strncmp(a, "-?", 2) == 0;
}

// The program's own end work, which a stop from outside runs too.
void endWork() { HLPkon(); }

}  // namespace

int JOXmain(int argc, char** argv) {
  // A hang-up, a stop signal or the end of a key script ends the run at
  // the next key read, files closed.
  STOPinst();
  EKRust();
  std::snprintf(NazwaP, sizeof NazwaP, "%s", "6JOX");
  if (argc < 2) {
    loans::MENUn();
    loans::EKRpri1(300, "Poprawne wywolanie programu: JOX bazospis");
    GOTOXY2(0x1000 + 400);
    return kJoxOk;
  }
  argcM = argc;
  argvP = argv[0];
  argvM = argv[1];
  argvD = argc > 2 ? argv[2] : nullptr;
  NAZprog("JOX");
  if (asksNothing(argc, argv)) return kJoxOk;
  CLREKR();
  KURSOR(0);
  if (loans::HLPotw(argvP, 0) != 0) return kJoxNoHelp;
  std::signal(SIGINT, SIG_IGN);
  STOPend(endWork);
  // The run state: the bell off, the work buffers.
  dzwon = 1;
  loans::DajBufory();
  endWork();
  CLREKR();
  GOTOXY2(0x3000);
  return kJoxOk;
}
