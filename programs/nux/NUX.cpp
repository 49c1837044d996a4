// NUX: start-up, the database loop, the name dialog, creation of a
// database, the main menu and the NUXW notice (see NUX.h).
#include "programs/nux/NUX.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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
#include "platform/dosfile.h"
#include "programs/nux/NUX9S.h"
#include "programs/nux/MODst.h"
#include "programs/nux/NUXdop.h"
#include "programs/nux/NUXind.h"
#include "programs/nux/NUXrun.h"
#include "programs/nux/NUXstnd.h"
#include "programs/nux/NUXusu.h"
#include "programs/nux/PRZstr.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/VER.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

int32_t Ildok = 0;
int32_t lind = 0;

namespace {

// Message numbers.
constexpr int kMsgCannotCreate = 385;    // "Nie można założyć bazy"
constexpr int kMsgCreated = 950;         // "Bazę założono, można ją teraz zmodyfikować"
constexpr int kMsgNoFields = 1035;       // "Dokument musi zawierać jakieś pola"
constexpr int kMsgSomeFilesOnly = 1215;  // "Tylko niektóre zbiory istnieją, dalsze działanie niemożliwe"
constexpr int kMsgBadName = 1390;        // "Niepoprawna nazwa"

// The existence mask of the three files (USTnazB): .baz 1, .ind 2, .org 4.
constexpr int kAllFiles = 7;

char* nameBuffer() { return reinterpret_cast<char*>(BUFOR); }

// The paths of the three files as the database choice built them (the
// name buffer up to the list entry's own area).  Operations read
// description records into the edit buffer, whose start is the name
// buffer, so the menu puts the paths back after each operation; they are
// kept whole, so that an index or description file that the list entry
// puts in another directory keeps its place.
char g_paths[kNameListAt];

void keepPaths() { std::memcpy(g_paths, BUFOR, sizeof g_paths); }
void restorePaths() { std::memcpy(BUFOR, g_paths, sizeof g_paths); }

// ---------------------------------------------------------------- creation


// The empty description of a new database, with the hierarchy index as
// its only index.  Mask 0 is cleared whole (flags and name too), so that nothing of
// a database worked on earlier in the run comes along.  0 or -1.
int startDescription() {
  lind = 0;
  Ildok = 0;
  OPIstr.count = 0;
  OPInaz.flags = 0;
  OPInaz.count = 0;
  std::memset(OPInaz.name, 0, sizeof OPInaz.name);
  IOPInaz.count = 0;
  limas = 1;
  OPIind = IndexTable{};
  OPIind.count = 1;
  return INDhie0(0);
}

// The new description written and slot 0 closed.  The writers report
// their own failures; the closes, which write the files' headers, are
// checked too (message 385).  0 or -1.
int writeDescription() {
  if (ZAPopiY(0) != 0 || ZAPopio(0, 1) != 0) return -1;
  bool closed = id[0][2] == 0 || CLOSEF(id[0][2]) == ST_OK;
  id[0][2] = 0;
  closed = (id[0][1] == 0 || CLOSEX(id[0][1]) == ST_OK) && closed;
  id[0][1] = 0;
  const bool rest = ZAMbaz(0) == 0;
  // Not on the disk whole: a failed write of the run (a failed close of
  // the rest was said by ZAMbaz).
  if (!closed) {
    BLAwewyN(kMsgCannotCreate);
    return -1;
  }
  return rest ? 0 : -1;
}

// The offset just after the first "(" followed by the letter in a text.
int letterAt(const char* text, char letter) {
  const std::string_view t(text);
  const char pattern[3] = {'(', letter, 0};
  const size_t at = t.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace

int ZB1a() {
  KURSOR(1);
  const char* line1 = MZ("Podaj kod bazy: Mazovia (M lub \"Enter\"), IBM Latin 2 (L),");
  const char* line2 = "ISO Latin 2 (I) lub Windows 1250 (W):";
  EKRpriN2(1300, line1, letterAt(line1, 'M'), letterAt(line1, 'L'));
  EKRpriN2(1416, line2, letterAt(line2, 'I'), letterAt(line2, 'W'));
  GOTOXY2(0x1000 + 1416 + static_cast<int>(std::strlen(line2)) + 1);
  const int k = getzn("MLIW\n", "", 2);
  if (k != kKeyEnter) pric0(k);
  int page = 0;  // Mazovia
  if (k == 'L') page = 1;
  else if (k == 'I') page = 2;
  else if (k == 'W') page = 3;
  wsklitB[0] = static_cast<int8_t>(page);
  wsklitM = static_cast<int8_t>(page);
  OPIorg.codePage = static_cast<uint16_t>(page);
  KURSOR(0);
  return 0;
}

int ZB1() {
  CLREKR();
  EKRpri2(630, MZ(" ZAKŁADANIE BAZY "));
  GOTOXY2(700);
  DEFdlr(0);
  // Removes what it made unless the creation is kept.
  MadeFiles made(0);
  if (MAKbaz() != 0) return -1;
  // The description and index files are written, the documents only read.
  // Opening the description file for writing clears the OrgRecord.
  if (OTWbaz0(0, 'w', 'r', 'w') != 0) return -1;
  ZB1a();
  if (startDescription() != 0) return -1;
  for (;;) {
    DOP0();
    if (OPIstr.count > 0) break;
    BLAN(kMsgNoFields);
  }
  if (writeDescription() != 0) return -1;
  made.keep();
  BLAN(kMsgCreated);
  return 0;
}

// ---------------------------------------------------------- the name dialog

namespace {

// Whether the typed name ends with "?" (the name reader then builds no
// paths).
bool endsWithQuestion() {
  const char* nb = nameBuffer();
  const size_t n = strnlen(nb, 160);
  return n > 0 && nb[n - 1] == '?';
}

}  // namespace

int ZB0() {
  MENUn();
  wskmen = 0;
  CLREKRi(6);
  EKRpri1(600, "#Kbazy (#C:");
  const int r = CZYTnazB(6, 38);
  if (r == -1) return -1;
  if (r == -3) {
    TestKod(0);
    return 2;
  }
  if (r == -2) return 2;
  if (r == 0 && endsWithQuestion()) {
    // No file name ends with "?": without a refusal the creation would
    // take the paths of an earlier name.
    BLAN(kMsgBadName);
    return 2;
  }
  if (r == 0) {
    // Enter, as any answer but T, creates nothing.
    GOTOXY2(800 + EKRpri1(800, MZ("Nie ma takiej bazy. Czy ją zakładać? [N/T, Enter = N]  ")) + 1);
    if (CZYtak() != 0) return 2;
    return ZB1() == 0 ? 0 : 2;
  }
  if (r == kAllFiles) {
    GOTOXY2(800 + EKRpri1(800, MZ("Jest taka baza. Czy ją reorganizować? [N/T, Enter = N]  ")) + 1);
    return CZYtak() == 0 ? 0 : 2;
  }
  BLAN(kMsgSomeFilesOnly);
  return 2;
}

// ----------------------------------------------------------- the main menu

namespace {

using Operation = int (*)();

int colours() {
  WYBkol();
  return 0;
}

// The keys of the main menu.  An operation not yet in this program is
// nullptr: its key is read and passed over, as F5 and F6 are.
struct MenuKey {
  int key;
  Operation operation;
  bool leaves;  // F10: the menu ends
};
constexpr MenuKey kMenuKeys[] = {
    {kKeyF1, PRZstr, false},        // structure viewing
    {kKeyF2, USUdop, false},        // document structure
    {kKeyF3, MODpar, false},        // subfield parameters
    {kKeyF4, OPRind, false},        // index definitions
    {kKeyF7, NUXW, false},          // the loans notice
    {kKeyF8, MODstand, false},      // masks
    {kKeyF9, NUXstnd, false},       // standards
    {kKeyShiftF9, NUXsys, false},   // system actions
    {kKeyAltK, colours, false},
    {kKeyF10, nullptr, true},
};

const MenuKey* menuKey(int k) {
  for (const MenuKey& m : kMenuKeys)
    if (m.key == k && (m.operation || m.leaves)) return &m;
  return nullptr;
}

// Entry to the menu: the counts of the database, the hierarchy index made
// when missing, the macro the list entry chose.  0 or -1.
int enterMenu() {
  // A structure change that stopped midway is finished first.
  if (NUXrunFinish() != 0) return -1;
  if (NUXotw4('r', 0) != 0) return -1;
  int32_t documents = 0, indexes = 0;
  const int rc = DAJinf(0, &documents, &indexes);
  ZAMbaz(0);
  if (rc != 0) return -1;
  Ildok = documents;
  lind = indexes;
  if (CZYhie() != 0) return -1;
  if (MACnrI != 0 && MACwybV() != 0) return -1;
  return 0;
}

}  // namespace

int ZB4a() {
  CLREKR();
  MENUn();
  EKRpri2(625, MZ(" MODYFIKACJA STRUKTURY BAZY "));
  WypTek0(816);
  EKRpri1(1016, MZ("F1: przeglądanie struktury bazy"));
  EKRpri1(1116, MZ("F2: modyfikacja struktury dokumentu"));
  EKRpri1(1216, MZ("F3: zmiana parametrów dla podpól"));
  EKRpri1(1316, MZ("F4: opracowanie indeksów"));
  EKRpri1(1416, "F5:");
  EKRpri1(1516, "F6:");
  EKRpri1(1616, "F7: ");
  EKRpri1(1716, MZ("F8: opracowanie masek"));
  EKRpri1(1816, MZ("F9: opracowanie standardów (szukanie, sortowanie i inne)"));
  EKRpri1(1908, MZ("Shift + F9: różne działania specjalne"));
  EKRpri1(2016, MZ("F10:koniec modyfikacji struktury tej bazy"));
  return 0;
}

int ZB4b() {
  KURSOR(0);
  for (;;) {
    if (MACnrI == 0 && keyboardNext()) WypDat(2330);
    const MenuKey* m = menuKey(getzn("*", "*", 0));
    if (!m) continue;
    if (m->leaves) return -1;
    const int rc = m->operation();
    ZAMbaz(0);
    if (rc != 0) return -1;
    restorePaths();
    return 0;
  }
}

int ZB2() {
  CLREKR();
  EKRpri2(625, MZ(" MODYFIKACJA STRUKTURY BAZY "));
  GOTOXY2(700);
  keepPaths();
  if (enterMenu() != 0) return -1;
  restorePaths();
  do {
    ZB4a();
  } while (ZB4b() == 0);
  return 0;
}

int NUXW() {
  CLREKR();
  EKRpriS(1017, MZ("Wszystkie działania związane z wypożyczeniami"));
  EKRpriS(1225, "przeniesiono do programu NUXW");
  GETdow(2228);
  return 0;
}

// ------------------------------------------------------------------ the run

namespace {

// The start-up: the record buffers only, no document list; qelv.hlp and
// the input history.
constexpr ProgramStart kStart = {
    .word = "NUX", .ident = "1NUX", .area = 1, .help = ".\\qelv.hlp", .noHelp = 2,
    .list = true, .keys = true, .history = true, .call = nullptr, .own = nullptr};

// The database chosen by the list's menu, or by its name alone.
int choose() { return argcM > 1 ? MENU0b() : ZB0(); }

// After each database choice: write access whatever the list entry says,
// every index and every mask offered, no conditional mask; the chosen
// database's work, then the edit buffer's lines set again.
void step(int chosen) {
  STARTall(true);
  if (chosen == 0) ZB2();
  BUFWY = DLBUF / 80;
  MAXpe = BUFWY - 20;
}

}  // namespace

int NUXmain(int argc, char** argv) {
  // A hang-up, a stop signal or the end of a key script ends the run as F10
  // would, at the next key read: locks removed, files closed.
  if (const int started = STARTprog(kStart, argc, argv); started != kStartGoOn) return started;

  return STARTloop(choose, step);
}
