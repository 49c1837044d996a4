// HUV: start-up, the database loop, the name prompt and the menu (see
// HUV.h).
#include "programs/maint/huv/HUV.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/START.h"
#include "console/TESTKOD.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/VER.h"

int CZYkom = 0;

namespace {

// The paths of the three files as the database choice built them.
char g_paths[kNameListAt];

// The existence mask of the three files (USTnazB): .baz 1, .ind 2, .org 4.
constexpr int kAllFiles = 7;

}  // namespace

void HUVkeepPaths() { std::memcpy(g_paths, BUFOR, sizeof g_paths); }
void HUVrestorePaths() { std::memcpy(BUFOR, g_paths, sizeof g_paths); }

namespace {

// ---------------------------------------------------------- the name prompt

// 0 a database is chosen, 2 ask again, -1 end the program.
int askName() {
  MENUn();
  wskmen = 0;
  CLREKRi(6);
  const char* prompt = MZ("Podaj nazwę bazy (\"?\" - help, \"Enter\" - koniec):");
  EKRpri1(600, prompt);
  const int r = CZYTnazB(6, static_cast<int>(std::strlen(prompt)) + 1);
  if (r == -1) return -1;
  if (r == -3) {
    TestKod(0);
    return 2;
  }
  if (r == kAllFiles) return 0;
  if (r != -2) {
    const char* nb = reinterpret_cast<const char*>(BUFOR);
    const size_t n = strnlen(nb, 160);
    if (n == 0 || nb[n - 1] != '?') BLAD(MZ("Taka baza nie istnieje"));
  }
  return 2;
}

// ----------------------------------------------------------------- the menu

using Operation = int (*)();
int fillChosen() { return DOPindw(0); }
int fillSuccessive() { return DOPindw(1); }
int fillResumed() { return DOPindw(2); }

struct MenuKey {
  int key;
  Operation operation;  // nullptr: F10, the menu ends
};
constexpr MenuKey kMenuKeys[] = {
    {kKeyF7, fillChosen}, {kKeyShiftF7, fillSuccessive}, {kKeyCtrlF7, fillResumed},
    {kKeyAltF7, DOPjed},  {kKeyF8, LaczI},               {kKeyF10, nullptr},
};

void drawMenu() {
  CLREKR();
  MENUn();
  EKRpri2(628, MZ(" WYPEŁNIANIE INDEKSÓW "));
  EKRpri1(1012, MZ("F7:  wypełnianie wybranych indeksów"));
  EKRpri1(1104, MZ("Shift + F7:  wypełnianie kolejnych indeksów"));
  EKRpri1(1204, MZ("Ctrl  + F7:  wypełnianie kolejnych indeksów po przerwaniu"));
  EKRpri1(1304, MZ("Alt   + F7:  szybkie wypełnianie jednego indeksu"));
  EKRpri1(1512, MZ("F8:  połączenie kilku indeksów w jeden indeks"));
  EKRpri1(1712, MZ("F10: koniec wypełniania indeksów"));
}

// Entry to the menu: the hierarchy index made when missing, the counts, the
// macro the list entry chose.  0 go on, -1 back to the database choice.
int enterMenu() {
  CLREKR();
  EKRpri2(628, MZ(" WYPEŁNIANIE INDEKSÓW "));
  GOTOXY2(700);
  if (CZYhie() != 0) return -1;
  HUVrestorePaths();
  if (NUXotw4('r', 1) != 0) return -1;
  int32_t documents = 0, indexes = 0;
  const int rc = DAJinf(0, &documents, &indexes);
  ZAMbaz(0);
  HUVrestorePaths();
  if (rc != 0) return -1;
  if (OPIind.count < 2) return BLAN(95), -1;  // "Baza nie zawiera indeksów"
  if (documents == 0) return BLAD(MZ("Baza nie zawiera dokumentów")), -1;
  if (MACnrI != 0 && MACwybV() != 0) return -1;
  HUVrestorePaths();
  return 0;
}

void runMenu() {
  HUVkeepPaths();
  if (enterMenu() != 0) return;
  for (;;) {
    drawMenu();
    KURSOR(0);
    const MenuKey* m = nullptr;
    while (!m) {
      const int k = getzn("*", "*", 0);
      for (const MenuKey& e : kMenuKeys)
        if (e.key == k) m = &e;
    }
    if (!m->operation) return;
    const int rc = m->operation();
    ZAMbaz(0);
    HUVrestorePaths();
    if (rc != 0) return;
  }
}

// ------------------------------------------------------------------ the run

// The start-up: a document list, qelv.hlp and the input history.
constexpr ProgramStart kStart = {
    .word = "HUV", .ident = "2HUV", .area = 3, .help = ".\\qelv.hlp", .noHelp = 2,
    .list = true, .keys = true, .history = true, .call = nullptr, .own = nullptr};

// Takes the options (arguments that begin with "/" and are not paths,
// STARTopcja) out of the list, in any place: /N sets CZYkom, any other is
// dropped; the other arguments close up in their order, so that the first
// is the list and the second the option block (HUV /N /srv/bazy/bazospis
// opens that list).  A list file named by its absolute path stays the
// list; "/?" (the key codes) stays where it is.
int takeOptions(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!STARTopcja(a) || a[1] == '?') {
      argv[kept++] = argv[i];
      continue;
    }
    if ((a[1] == 'N' || a[1] == 'n') && a[2] == 0) CZYkom = 1;
  }
  return kept;
}

// The database chosen by the list's menu, or by its name alone.
int choose() { return argcM > 1 ? MENU0b() : askName(); }

// After each database choice: every index and every mask offered, no
// conditional mask; the chosen database's menu, the database closed, the
// edit buffer's lines set again.
void step(int chosen) {
  STARTall(false);
  if (chosen == 0) runMenu();
  ZAMbaz(0);
  BUFWY = DLBUF / 80;
  MAXpe = BUFWY - 20;
}

}  // namespace

int HUVmain(int argc, char** argv) {
  // A hang-up, a stop signal or the end of a key script ends the run as F10
  // would, at the next key read: locks removed, files closed.  The argument
  // count (argcM) is the one left once the "/" options are taken off.
  const int started = STARTprog(kStart, takeOptions(argc, argv), argv);
  if (started != kStartGoOn) return started;

  return STARTloop(choose, step);
}
