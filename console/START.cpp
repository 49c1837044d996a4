// The start-up the programs share, and its end work (see START.h).
#include "console/START.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/TESTKOD.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "platform/process.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/VER.h"

namespace {

// The program being run, for STARTkon; nothing before STARTprog.
ProgramStart g_program{};

bool asksForKeys(int argc, char** argv) {
  if (argc != 2) return false;
  const char* a = argv[1];
  return a[0] == '?' || std::strncmp(a, "/?", 2) == 0 || std::strncmp(a, "-?", 2) == 0;
}

}  // namespace

int STARTprog(const ProgramStart& program, int argc, char** argv) {
  g_program = program;
  STOPinst();
  argcM = argc;
  // The program's own path names its directory also when the program was
  // found through PATH: its help file and database list are looked for
  // there.
  static std::string self;
  self = plat::program_path(argv[0]);
  argvP = self.c_str();
  argvM = program.list && argc > 1 ? argv[1] : nullptr;
  argvD = program.list && argc > 2 ? argv[2] : nullptr;
  DAJAREA(program.area);
  EKRust();
  NAZprog(program.word);
  std::snprintf(NazwaP, sizeof NazwaP, "%s", program.ident);
  CLREKR();
  KURSOR(0);
  if (program.call && argc < 2) {
    EKRpri1(0, program.call);
    GOTOXY2(0x1000 + 100);
    return 0;
  }
  if (program.keys && asksForKeys(argc, argv)) {
    TestKod(1);
    CLREKR();
    return 0;
  }
  std::snprintf(HLPnaz, sizeof HLPnaz, "%s", program.help);
  if (HLPotw(argvP, 0) != 0) return program.noHelp;
  std::signal(SIGINT, SIG_IGN);
  if (program.history) IniBuf();
  STOPend(STARTkon);
  return kStartGoOn;
}

bool STARTopcja(const char* word, const char* wholeArg) {
  if (word == nullptr || word[0] != '/') return false;
  // "/" and one letter (or "?") alone reads as an option whatever the disk
  // holds: a folder "p" at the root never turns /P into a path.
  const unsigned char one = static_cast<unsigned char>(word[1]);
  if (one != 0 && word[2] == 0 && (std::isalpha(one) || one == '?')) return true;
  if (plat::exists(word)) return false;
  const unsigned char letter = static_cast<unsigned char>(word[1]);
  const bool whole = letter != 0 && wholeArg != nullptr && std::strchr(wholeArg, std::toupper(letter)) != nullptr;
  return whole || std::strchr(word + 1, '/') == nullptr;
}

void STARTkon() {
  HLPkon();
  if (g_program.history) ZapBuf();
  if (g_program.own) g_program.own();
}

void STARTall(bool write) {
  if (write) {
    wskop2 = 'w';
    wskop1 = 'w';
  }
  llind[0] = 64;
  WARmm = -1;
  std::memset(MISTA, 0, sizeof MISTA);
}

int STARTloop(int (*choose)(), void (*step)(int chosen)) {
  baz0 = 0;
  id[0][0] = id[0][1] = 0;
  MACsta = 8;
  int code = 0;
  for (;;) {
    const int failed = BLAotwNieudane;
    MACnrI = 0;
    MENwskI1 = 0;
    MENwskI = 0;
    const int r = choose();
    if (r == -1) break;
    step(r);
    HLPzam();
    if (Has[0] == 0 && baz0 == 1) {
      // The one database of the run could not be opened: its work was not
      // done, and the run does not end with 0.
      if (BLAotwNieudane != failed) code = 1;
      break;
    }
    baz0 = 2;
  }
  STARTkon();
  CLREKR0();
  GOTOXY2(0x3000);
  return BLAwewyKod(code);
}
