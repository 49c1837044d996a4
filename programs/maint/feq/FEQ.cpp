// FEQ: start-up, the database cycle, the opening with the identifier and
// the loans file, the main menu, the search by number and the log with its
// templates (see FEQ.h).
#include "programs/maint/feq/FEQ.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/DRUK.h"
#include "console/HELP.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/START.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/MAS.h"
#include "document/MODBUF.h"
#include "platform/dosfile.h"
#include "platform/stop.h"
#include "programs/qelshell/SHELL.h"
#include "retrieval/SZU.h"
#include "retrieval/WYPDOK.h"
#include "retrieval/OPRBUF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/ascii.h"

int nrjoxx[4] = {-1, -1, -1, -1};
char Rzna[4] = " ++";
int WskSyg = 0;
std::string FEQident;

namespace {

std::string g_line;  // TekBlad: the last line built from a template

const char* templateOf(int code) {
  switch (code) {
    case 0: return MZ("Skasowanie znaczników");
    case 1: return MZ("Dopisanie znaczników z wypożyczalni");
    case 2: return MZ("Dopisanie znaczników z klawiatury");
    case 3: return MZ("Dopisanie znaczników ze zbioru");
    case 4: return MZ("Warunkowe dopisywanie znaczników: @");
    case 6: return MZ("Wybrano znacznik: @");
    case 9: return MZ("Otwarto zbiór #");
    case 10: return MZ("Brak identyfikatora: #");
    case 11: return MZ("W wyszukanym dokumencie brak identyfikatora: #");
    case 12: return MZ("#: wpisany znacznik ?, nie można wpisać @");
    case 13: return MZ("Błąd przy zapisywaniu dokumentu $");
    case 14: return MZ("Nie można przeczytać dokumentu $");
    case 15: return MZ("Dopisywanie znaczników, gdy ich nie ma");
    case 20: return MZ("Nie można otworzyć zbioru #");
    default: return "";
  }
}

// ---- the log

int OTWlogS() {
  if (FDwl != -1) return -1;
  FDwl = plat::open(".\\feq.log", O_WRONLY | O_APPEND | O_CREAT, 0664);
  if (FDwl < 0) {
    FDwl = -1;
    BLAN(370);
    return -1;
  }
  BLwe = 2;
  LOGwpi(0, "Otwarcie logu", 0);
  return 0;
}

// The end work of every end, a stop from outside included.
void ZAMlogS() {
  if (FDwl == -1) return;
  LOGwpi(0, MZ("Zamknięcie logu"), 0);
  LOGwpi(1, "", 0);
  ZAMlogF();
}

// ---- opening

bool isSub(int e) { return e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); }

// The identifier: the first element with the loans flag 0x04, its field and
// its index in the ordered list.  0 or -1.
int WYKON2a() {
  nrjoxx[0] = nrjoxx[1] = nrjoxx[2] = -1;
  for (int e = 0; e < OPIstr.count; ++e)
    if (OPIstr.el[e].flags & 0x04) {
      nrjoxx[0] = e;
      break;
    }
  if (nrjoxx[0] < 0) {
    BLAD("Brak identyfikatora");
    return -1;
  }
  for (int e = nrjoxx[0] - 1; e >= 0; --e)
    if (!isSub(e)) {
      nrjoxx[2] = e;
      break;
    }
  const int ix = OPIstr.el[nrjoxx[0]].index;
  for (int p = 0; p < OPIindI.count; ++p)
    if (OPIindI.slot[p] == 0 && OPIindI.index[p] == ix && ix != 0) nrjoxx[1] = p;
  if (nrjoxx[1] < 0) {
    BLAD(MZ("Brak indeksu identyfikatorów"));
    return -1;
  }
  return 0;
}

int WYKON2() {
  // Read opens; each change is written under the document's lock with the
  // files reopened for writing around it (access c).  Another workstation
  // holding the database lock: read-only, the writes refused one by one.
  wskop1 = 'c';
  if (Sema(256) != 0) wskop1 = 'r';
  else Sema(1);
  wskop2 = 'r';
  if (OTWbaz0(0, 'r', 'r', 'r') != 0 || CZYTopi(0, nrmas0) != 0) return -1;
  nrmas0 = nrmas;
  if (wskmen0 == 1) {
    wskmen0 = OPIorg.menu1 ? OPIorg.menu1 : 316;
    wskmen1 = OPIorg.menu2 ? OPIorg.menu2 : 12404;
  }
  if (CZYTopiz(0) != 0 || WYKON2a() != 0) return -1;
  // The loans file beside the database; of a readers database, the one of
  // the books database its entry names next, so that a reader who holds a
  // loan keeps the identifier.
  JOXotw(0);
  JOXotwPary();
  if ((MENwskI1 & kMenI1NeedLoans) && FDjox < 0) {
    BLAN(1270);
    return -1;
  }
  std::memset(BUFOR1, 0, static_cast<size_t>(DLBUF));
  wskzgo[0] = 0;
  for (int s = 1; s < kSlots; ++s) wskzgo[s] = 3;
  LISPOL = 0;
  OPIorg.questionRec = 0;
  return 0;
}

// ---- the search by number


void SZn() {
  int32_t documents = 0, indexes = 0;
  if (DAJinf(0, &documents, &indexes) != 0 || documents == 0) {
    BLAN(720);
    return;
  }
  zilu = 0;
  wsksz = 0;
  wskmen2 = 0;
  SZnpyt(documents);
}

// ---- the main menu

struct Item {
  const char* text;
  int letter;
  int key;
  int bit;
};

const Item kItems[] = {
    {MZ("HELP operatora#zF1"), 'H', kKeyF1, 0x001},
    {MZ("HELP użytkownika (jeśli jest)#cShift + F1"), 'U', kKeyShiftF1, 0x002},
    {MZ("SZUKANIE wg numeru#vF7"), 'N', kKeyF7, 0x020},
    {MZ("Skasowanie znaczników#sF2"), 'S', kKeyF2, 0x400},
    {MZ("Dopisanie znaczników z wypożyczalni#eF4"), 'W', kKeyF4, 0x004},
    {MZ("Dopisanie znaczników z klawiatury#gF5"), 'K', kKeyF5, 0x040},
    {MZ("Dopisanie znaczników ze zbioru#jF6"), 'Z', kKeyF6, 0x100},
    {MZ("Dopisanie znaczników gdy brak#kF8"), 'B', kKeyF8, 0x800},
    {MZ("MASKOWANIE (prezentacja dokumentów)#eF3"), 'M', kKeyF3, 0x008},
    {MZ("Warunkowe dopisanie znaczników#jF9"), 'D', kKeyF9, 0x080},
};
constexpr int kCount = 11;

bool shownItem(int n) {
  if (n == 11) return true;
  const Item& it = kItems[n - 1];
  if (wskmen0 & it.bit) return false;
  return n != 5 || FDjox >= 0;
}

void MENU1feq() {
  CLREKR();
  MENUn();
  if (NAZzew[0]) EKRpri1(163, NAZzew);
  Ramka(6, 14, 22, 62);
  EKRpri1(716, MZ("wybierz operację, którą chcesz wykonywać"));
  for (int n = 1; n <= 10; ++n)
    if (shownItem(n)) EKRpriN1((9 + n) * 100 + 16, kItems[n - 1].text, 0);
  EKRpri1(2016, "KONIEC PRACY");
  EKRpri1(2056, "F10");
}

int itemOf(int k) {
  k = asciiUpper(k);
  for (int n = 1; n <= 10; ++n)
    if (k == kItems[n - 1].letter || k == kItems[n - 1].key) return n;
  if (k == 'C' || k == kKeyF10 || k == kKeyAltF10 || k == kKeyReadError) return 11;
  return 0;
}

// Runs item n: 1 leave, 0 redraw, 2 go on without redrawing.
int runItem(int n) {
  if (!shownItem(n)) return 2;
  switch (n) {
    case 1: HLPszu("qel", 0); return 2;
    case 2: HLPszu("qel", 1); return 2;
    case 3: SZn(); return 0;
    case 4: USU(); return 0;
    case 5: ZNACZ(0); return 0;
    case 6: ZNACZ(1); return 0;
    case 7: ZNACZ(2); return 0;
    case 8: DOPbra(); return 0;
    case 9: MAS(); return 0;
    case 10: DOPwar(); return 0;
    default: return 1;
  }
}

void WYKON3() {
  KURSOR(0);
  MENU1feq();
  int marked = 1;
  for (;;) {
    EKRpri1((9 + marked) * 100 + 13, "=>");
    if (!(MACsta & 0x04) && keyboardNext()) WypDat(2330);
    const int k = getzn("*", "*", 0);
    EKRpri1((9 + marked) * 100 + 13, "  ");
    if (marked == 11) EKRpri1(2013, "  ");
    int item = itemOf(k);
    if (k == kKeyUp) {
      marked = marked == 1 ? kCount : marked - 1;
      continue;
    }
    if (k == kKeyDown) {
      marked = marked == kCount ? 1 : marked + 1;
      continue;
    }
    if (k == kKeyEnter) item = marked;
    if (item == 0) continue;
    const int r = runItem(item);
    if (r == 1) return;
    if (r == 0) MENU1feq();
  }
}

// ---- the database cycle

void WYKON1b() {
  WYKON1z();
  MENwskI = MENwskI1 = 0;
  ILEgwz = 1;
  MACsta = 8;
}

int WYKON1a() {
  Ramka(12, 28, 17, 46);
  EKRpri1(1430, "otwieranie bazy");
  if (WYKON2() != 0) return -1;
  TABjak = TABjak > 0 ? TABjak - 1 : OPIorg.maskDisplay;
  if (DATjak < 0) DATjak = static_cast<int8_t>(OPIorg.dateSetting);
  WYKON3();
  return 0;
}

int WYKON1() {
  WYKON1b();
  const int r = argcM > 1 ? MENU0b() : MENU0a(1);
  if (r != 0) return argcM > 1 && baz0 == 1 ? 1 : r;
  const int a = WYKON1a();
  Sema(1);
  ZAMbazX();
  FDjox = -1;
  HLPzam();
  return argcM > 1 && a != 0 ? 1 : 0;
}

constexpr ProgramStart kStart = {
    .word = "FEQ", .ident = "CFEQ", .area = 3, .help = ".\\feqv.hlp", .noHelp = 2,
    .list = true, .keys = true, .history = true, .call = nullptr, .own = ZAMlogS};

}  // namespace

int WYKblad(int code, const char* data, int n) {
  std::string line;
  for (const char* p = templateOf(code); *p; ++p) {
    if (*p == '$') {
      char num[16];
      ltoa0(nrdok, num, 10);
      line.append(num, 10);
    } else if (*p == '#') {
      line += FEQident;
    } else if (*p == '@') {
      line.append(Rzna + 1, 2);
    } else if (*p == '?') {
      line.append(data, static_cast<size_t>(n));
    } else {
      line += *p;
    }
  }
  g_line = line;
  LOGwpi(0, line.c_str(), 0);
  if (code >= 20 || (code >= 10 && code <= 14 && WskSyg == 1)) BLAD(line.c_str());
  return -1;
}

int FEQmain(int argc, char** argv) {
  const auto prepare = [] {
    // Ctrl+C ends the run at its next key read: between documents.
    plat::stop_on_interrupt();
    return OTWlogS() != 0 ? 16 : 0;
  };
  return WYKONprog({&kStart, WYKON1, false, false, prepare, nullptr}, argc, argv);
}
