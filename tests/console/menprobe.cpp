// A small program over the database list, the menus, the help and the print
// hand-off, run by the tests on the headless console:
//
//   menprobe [LIST [ARG2]]      a program's start and main loop: "?" alone
//                               shows the substituted keys; the system help
//                               must open (exit code 2 otherwise); the list
//                               is shown (or a name asked for without one),
//                               the chosen entry reported on standard output
//                               and the main menu drawn until a key
//   menprobe -help TOPIC        the system help's pages of a topic; prints
//                               the result and the picked item
//   menprobe -bar NAME          one function-key bar, waits for a key
//   menprobe -pick KIND [FIELD] NAME...
//                               the pick-list of indexes (0), fields (1) or
//                               the subfields of element FIELD (2)
//   menprobe -admin FILE [mas]  the help of topic "qel" over a database
//                               built from the text form in FILE; with
//                               "mas" the help bar offers the mask keys
//   menprobe -print KIND DB NR [LIST...]
//                               the print hand-off for the database path DB
//                               and document NR; LIST "range:A:B" or numbers
//
// MENPROBE_VARS=1 prints the option globals after each choice.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/DRUK.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/TESTKOD.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "support/fixture.h"

// The hooks of the core library: this program shows a title.
int MENUpro() {
  EKRpri2(129, MZ(" PROGRAM OBSŁUGI BAZY "));
  return 0;
}

namespace {

// The defaults the programs set before every database choice.
void defaults() {
  PEXA = WARws2 = TabKhw0 = PODpp0 = 0;
  KODkreQ = 0;
  TABjak = MENwskI = MENwskI1 = MENwskI2 = MENwskIm = INDkro = 0;
  PODczyt[0] = PODwie[0] = 0;
  OPIkhwL = TABinnL = TABsynL = nrind = YPisoN1 = WSKmas = 0;
  for (int m = 0; m < 32; ++m) MISTA[m] = 0;
  for (int k = 0; k < 6; ++k) wskdop4[k] = 0;
  DRUjak[0] = 0;
  TABaut[0] = -1;
  DATjak = WARmm = nrmas0 = -1;
  ILEgwz = MACnr = NRoper = 1;
  llind[0] = 64;
  wskmen0 = 512;
  PODppK[0] = EinsiZ;
  std::snprintf(DRUbatW, sizeof DRUbatW, "vzawbaz.bat");
  std::snprintf(DRUbatP, sizeof DRUbatP, "pzawbaz.bat");
  MenSpec(-1);
}

void vars() {
  if (!std::getenv("MENPROBE_VARS")) return;
  std::printf("wskop %c%c %d %d\n", wskop1, wskop2, wskop3, wskop4);
  std::printf("wskmen0 %d NRoper %d nrmas0 %d llind %d nrind %d\n", wskmen0, NRoper, nrmas0, llind[0], nrind);
  std::printf("MENwskI %d %d %d %d CZYsysH %d\n", MENwskI, MENwskI1, MENwskI2, MENwskIm, CZYsysH);
  std::printf("DRUbatW %s DRUbatP %s\n", DRUbatW, DRUbatP);
}

int start(int argc, char** argv) {
  if (argc == 2 && (argv[1][0] == '?' || std::strncmp(argv[1], "/?", 2) == 0 || std::strncmp(argv[1], "-?", 2) == 0)) {
    TestKod(1);
    CLREKR();
    return 0;
  }
  argvM = argc > 1 ? argv[1] : nullptr;
  argvD = argc > 2 ? argv[2] : nullptr;
  if (HLPotw(argvP, 0) != 0) return 2;
  for (;;) {
    defaults();
    int r;
    if (argvM) {
      r = MENU0b();
    } else {
      r = MENU0a(1);
    }
    if (r != 0) break;
    std::printf("chosen %d [%s] %s\n", NRba, NAZzew, NAZbaz);
    vars();
    std::fflush(stdout);
    MENU1();
    getzn("*", "*", 0);
    if (!argvM) continue;
    if (!Has[0] && baz0 == 1) break;
    baz0 = 2;
  }
  HLPkon();
  CLREKR();
  KURSOR(20);
  return 0;
}

int help(int argc, char** argv) {
  if (argc < 3) return 3;
  if (HLPotw(argvP, 0) != 0) return 2;
  if (argc > 3) HLPzna = std::atoi(argv[3]);
  int r = HLPszu(argv[2], 0);
  std::printf("result %d picked [%.*s]\n", r, static_cast<unsigned char>(ROBtmp[0]), ROBtmp + 1);
  return 0;
}

int bar(int argc, char** argv) {
  if (argc < 3) return 3;
  std::string n = argv[2];
  limas = 2;
  if (n == "2a") MENU2a();
  else if (n == "2b0") { NRszu = 1; MENU2b(0); }
  else if (n == "3") MENU3();
  else if (n == "6") { OPIindI.count = 2; ogrind = 1; MENU6(); }
  else if (n == "6e") { wskdop2 = 4; MENU6e(); }
  else if (n == "8b") { NRsorZ = 1; MENU8b(1); }
  else return 3;
  getzn("*", "*", 0);
  return 0;
}

int print(int argc, char** argv) {
  if (argc < 5) return 3;
  int kind = std::atoi(argv[2]);
  std::snprintf(NAZbaz, sizeof NAZbaz, "%s", argv[3]);
  NAZbazDL = static_cast<int>(std::strlen(NAZbaz));
  nrdok = std::atoi(argv[4]);
  static std::vector<int32_t> list;
  if (argc > 5 && std::strncmp(argv[5], "range:", 6) == 0) {
    LISPOL = -1;
    LISTAp = std::atoi(argv[5] + 6);
    LISTAk = std::atoi(std::strchr(argv[5] + 6, ':') + 1);
  } else {
    for (int i = 5; i < argc; ++i) list.push_back(std::atoi(argv[i]));
    LISTA = list.data();
    LISPOL = static_cast<int>(list.size());
  }
  if (const char* d = std::getenv("MENPROBE_DRUBAT")) std::snprintf(DRUbatW, sizeof DRUbatW, "%s", d);
  else DRUbatW[0] = 0;
  std::printf("result %d\n", PRIdok(kind));
  return 0;
}

// A pick-list over names given as arguments: "NAME" a field (or an index
// for kind 0), ".NAME" a subfield; kind 2 lists the subfields of element
// FIELD (the first argument after the kind).
int pick(int argc, char** argv) {
  if (argc < 3) return 3;
  int kind = std::atoi(argv[2]);
  int first = 3;
  if (kind == 2) BUFxy = std::atoi(argv[first++]);
  int n = 0;
  for (int i = first; i < argc && n < 200; ++i) {
    const char* a = argv[i];
    bool sub = a[0] == '.';
    if (sub) ++a;
    int len = static_cast<int>(std::strlen(a));
    if (len > 12) len = 12;
    if (kind == 0) {
      OPIind.e[n].nameLen = static_cast<uint8_t>(len);
      std::memcpy(OPIind.e[n].name, a, static_cast<size_t>(len));
      OPIindI.index[n] = static_cast<uint8_t>(n);
      OPIindI.slot[n] = 0;
    } else {
      OPIstr.el[n].flags = sub ? kElemSubfield : 0;
      OPInaz.el[n].nameLen = static_cast<uint8_t>(len);
      std::memcpy(OPInaz.el[n].name, a, static_cast<size_t>(len));
    }
    ++n;
  }
  if (kind == 0) {
    OPIind.count = static_cast<int16_t>(n);
    OPIindI.count = static_cast<int16_t>(n);
  } else {
    OPIstr.count = OPInaz.count = static_cast<int16_t>(n);
  }
  HLPstr(kind);
  std::printf("picked [%.*s]\n", static_cast<unsigned char>(ROBtmp[0]), ROBtmp + 1);
  return 0;
}

// The help of topic "qel" over a database built from the text form in
// the file given (the structure for the administrator pages).
int admin(int argc, char** argv) {
  if (argc < 3) return 3;
  std::FILE* f = std::fopen(argv[2], "rb");
  if (!f) return 3;
  std::string text;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, f)) > 0) text.append(b, n);
  std::fclose(f);
  qelfix::buffers();
  if (!qelfix::build("kat", text).empty()) return 4;
  if (qelfix::open("kat", 'r') != 0) return 4;
  if (HLPotw(argvP, 0) != 0) return 2;
  HLPmas = argc > 3 && std::strcmp(argv[3], "mas") == 0;
  HLPszu("qel", 0);
  std::printf("mask %d\n", nrmas);
  qelfix::close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  EKRust();
  NAZprog("QEL");
  argvP = argv[0];
  DAJAREB(0, 0);
  CLREKR();
  int r;
  if (argc > 1 && std::strcmp(argv[1], "-help") == 0) r = help(argc, argv);
  else if (argc > 1 && std::strcmp(argv[1], "-bar") == 0) r = bar(argc, argv);
  else if (argc > 1 && std::strcmp(argv[1], "-print") == 0) r = print(argc, argv);
  else if (argc > 1 && std::strcmp(argv[1], "-pick") == 0) r = pick(argc, argv);
  else if (argc > 1 && std::strcmp(argv[1], "-admin") == 0) r = admin(argc, argv);
  else r = start(argc, argv);
  std::fflush(stdout);
  return r;
}
