// NUXW: start-up, the database loop and the menu (see NUXW.h).
#include "programs/maint/nuxw/NUXW.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/START.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/VER.h"

int WskKsCz = 0;

namespace {

// The paths of the three files as the database choice built them.  The
// operations read description records into the edit buffer, whose start is
// the name buffer, so the menu puts the paths back after each operation.
char g_paths[kNameListAt];

void keepPaths() { std::memcpy(g_paths, BUFOR, sizeof g_paths); }
void restorePaths() { std::memcpy(BUFOR, g_paths, sizeof g_paths); }

bool books() { return WskKsCz == 0; }

// The readers database of a pair's entry: the loans programs' entry names
// the books database first and the readers database second (the second
// group's path), so "Czytelnicy" on such an entry prepares the second
// database; an entry of one database prepares that one either way.  The
// second path becomes the first (its own index and description places
// with it) and the file names are built again: false when the name is
// refused (the message shown).
bool pairReaders() {
  char* b = reinterpret_cast<char*>(BUFOR);
  if (b[kNameGroup] == 0 || b[kNameGroup] == ' ') return true;
  std::memcpy(b, b + kNameGroup, kNameListAt);
  return USTnazB(0) >= 0;
}

// The menu of one database.
void drawMenu() {
  CLREKR();
  MENUn();
  EKRpri2(624, MZ(" PRZYGOTOWANIE DO WYPOŻYCZEŃ "));
  EKRpri1(826, books() ? MZ("dla bazy \"Książki\"") : MZ("dla bazy \"Czytelnicy\""));
  EKRpri1(1016, MZ("wybierz operację, którą chcesz wykonywać"));
  EKRpri1(1216, MZ("F7: przygotowanie bazy do wypożyczeń"));
  if (books()) EKRpri1(1316, MZ("F9: opracowanie standardów dla wypożyczeń"));
  EKRpri1(1516, MZ("F10:koniec przygotowania tej bazy"));
}

// Reads the menu's key, with the running clock on row 23: the operation's
// result, 1 for F10.
int menuKey() {
  KURSOR(0);
  for (;;) {
    if (MACnrI == 0 && keyboardNext()) WypDat(2330);
    const int k = getzn("*", "*", 0);
    if (k == kKeyF10) return 1;
    int rc;
    if (k == kKeyF7) rc = OPRjox();
    else if (k == kKeyF9 && books()) rc = NUXstnd();
    else continue;
    ZAMbaz(0);
    restorePaths();
    return rc;
  }
}

// One database chosen from the list: the kind, the macro, the menu.
void prepare() {
  keepPaths();
  CLREKR();
  MENUn();
  EKRpri2(624, MZ(" PRZYGOTOWANIE DO WYPOŻYCZEŃ "));
  const char* q = MZ("Baza \"Książki\" (K) czy \"Czytelnicy\" (C) (#B)");
  EKRpri1(1010, q);
  GOTOXY2(0x1000 + 1010 + static_cast<int>(std::strlen(q)) + 2);
  const int k = getznA("KC\n", 2);
  if (k != 'K' && k != 'C') return;
  WskKsCz = k == 'K' ? 0 : 1;
  if (MACnrI != 0 && MACwybV() != 0) return;
  restorePaths();
  if (!books()) {
    if (!pairReaders()) return;
    keepPaths();
  }
  for (;;) {
    drawMenu();
    if (menuKey() != 0) return;
  }
}

// After each database choice: the description is written whatever the
// list entry's access, every index and mask is offered; the chosen
// database prepared, then closed.
void step(int chosen) {
  STARTall(true);
  if (chosen == 0) prepare();
  ZAMbaz(0);
}

// The start-up: the record buffers only, no document list; the list file
// is required; qelv.hlp; no input history is kept.
constexpr ProgramStart kStart = {
    .word = "NUXW", .ident = "4NUXW", .area = 1, .help = ".\\qelv.hlp", .noHelp = 2,
    .list = true, .keys = true, .history = false,
    .call = MZ("Poprawne wywołanie programu: NUXW bazospis"), .own = nullptr};

}  // namespace

int NUXWmain(int argc, char** argv) {
  // A hang-up, a stop signal or the end of a key script ends the run as F10
  // would, at the next key read: files closed.
  if (const int started = STARTprog(kStart, argc, argv); started != kStartGoOn) return started;

  return STARTloop(MENU0b, step);
}
