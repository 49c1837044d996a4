// TEVA: start-up, the database cycle, the opening of the catalogue and its
// authority databases, the link table check, the logs and the main menu
// (see TEVA.h).
#include "programs/maint/teva/TEVA.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
#include "document/MODBUF.h"
#include "platform/dosfile.h"
#include "programs/maint/teva/TEVAint.h"
#include "programs/qelshell/SHELL.h"
#include "retrieval/OPRBUF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "storage/ascii.h"

int RozKHWb = 2;
int KHWnrop = -1;
int KHWnrind[2] = {0, 0};
int FDwlZ = -1;

namespace {

// A write to tmp.zaz failed and was said: nothing more goes there.
bool g_listFailed = false;

}  // namespace

void TEVAlis(const std::string& s) {
  if (FDwlZ < 0 || g_listFailed) return;
  if (plat::write_whole(FDwlZ, s.data(), static_cast<uint32_t>(s.size()))) return;
  g_listFailed = true;
  BLAwewy();
}

namespace {

// The auxiliary database names of the chosen entry: the name buffer's
// groups after the first (the list menu writes them there).
constexpr int kAuxNames = kNameGroups - 1;

// Per slot: the subfield flag of each element of its structure.
std::vector<uint8_t> g_sub[kSlots];

bool isSub(int e) { return e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); }

std::string auxName(int k) {
  const char* p = reinterpret_cast<const char*>(BUFOR) + kNameGroup * (k + 1);
  std::string s(p, strnlen(p, kNameGroup));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// ---- opening

// One authority database into the slot: 0, or -1.
int openAuthority(int slot, const std::string& name) {
  if (USTnazBn(name, 1) != 7) return -1;
  if (OTWbaz0(slot, 'r', 'r', 'r') != 0) return -1;
  if (CZYTopio(slot) != 0 || CZYTopis(slot) != 0 || CZYTopii(slot, &OPIind1) != 0) return -1;
  if (WYKON2m(slot) != 0) return -1;
  g_sub[slot].assign(static_cast<size_t>(OPIstr.count), 0);
  for (int e = 0; e < OPIstr.count; ++e) g_sub[slot][static_cast<size_t>(e)] = isSub(e) ? 1 : 0;
  ZAMbazO(slot);
  return 0;
}

// The authority database of this cycle when the entry names several.
int chooseAuthority(const std::vector<std::string>& names) {
  CLREKR();
  EKRpri1(300, MZ("Dla której bazy KHW wykonywać operację (#B):"));
  for (size_t k = 0; k < names.size(); ++k) {
    const int row = 5 + static_cast<int>(k);
    char digit[2] = {static_cast<char>('1' + k), 0};
    EKRpri1(row * 100 + 5, digit);
    EKRpri1(row * 100 + 10, names[k].c_str());
  }
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyEnter || k == kKeyF10 || k < -200) return -1;
    if (k >= '1' && k < '1' + static_cast<int>(names.size())) return k - '0' + 1;
  }
}

int WYKON2() {
  // Read opens; each document is written under its lock with the files
  // reopened for writing around it (access c), under the before-image
  // journal whether the entry asks for it or not: a document and its keys
  // are one group, put back in both files when a write of it fails.
  wskop1 = 'c';
  wskop2 = 'r';
  if (wskop4 == 0) wskop4 = 1;
  if (OTWbaz0(0, 'r', 'r', 'r') != 0 || CZYTopi(0, nrmas0) != 0) return -1;
  nrmas0 = nrmas;
  WYKON2m(0);
  if (CZYTopiz(0) != 0) return -1;
  // The loans file beside the catalogue: a held copy keeps its identifier;
  // of a readers database, the one of the books database its entry names
  // next (the first of the entry's databases after it), so that a reader
  // who holds a loan keeps the identifier.
  JOXotw(0);
  JOXotwPary();
  const int mainCount = OPIstr.count;
  std::vector<uint8_t> bits(kMaxElements, 0);
  g_sub[0].assign(static_cast<size_t>(mainCount), 0);
  for (int e = 0; e < mainCount; ++e) {
    bits[static_cast<size_t>(e)] = isSub(e) ? 1 : 0;
    g_sub[0][static_cast<size_t>(e)] = bits[static_cast<size_t>(e)];
  }
  wskzgo[0] = 0;
  for (int s = 1; s < kSlots; ++s) wskzgo[s] = 3;
  std::vector<std::string> names;
  for (int k = 0; k < kAuxNames; ++k) {
    const std::string n = auxName(k);
    if (n.empty()) break;
    names.push_back(n);
  }
  for (size_t k = 0; k < names.size(); ++k) {
    const int slot = 2 + static_cast<int>(k);
    if (openAuthority(slot, names[k]) != 0) {
      BLAD(MZ("NIE MOŻNA OTWORZYĆ BAZY POMOCNICZEJ"));
      return -1;
    }
    if (WYKON2d(slot) != 0) return -1;
    bool same = g_sub[slot].size() <= static_cast<size_t>(mainCount);
    for (size_t e = 0; e < g_sub[slot].size(); ++e) {
      if (e < bits.size() && g_sub[slot][e]) bits[e] |= static_cast<uint8_t>(1 << slot);
      if (same && g_sub[slot][e] != g_sub[0][e]) same = false;
    }
    wskzgo[slot] = same ? 0 : 2;
  }
  if (names.empty()) {
    BLAN(1315);
    return -1;
  }
  RozKHWb = names.size() == 1 ? 2 : chooseAuthority(names);
  if (RozKHWb < 0) return -1;
  if (CZYTopi1(0, nrmas0) != 0) return -1;
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e) OPIstr.el[e].rowMask = bits[static_cast<size_t>(e)];
  OPIorg.questionRec = 0;
  return 0;
}

}  // namespace

// ---- the special-characters warning

void WYKON1ak() {
  CLREKR();
  EKRpri1(100, "Uwaga!");
  EKRpri1(300, MZ("We wszystkich podpolach znaki specjalne (kropki, przecinki itp) będą"));
  EKRpri1(400, MZ("zachowane; jeśli nie jest to zgodne z zamierzeniami ustaw odpowiednie "));
  EKRpri1(500, "parametry w bazospisie.");
  EKRpri1(1300, MZ("Powyższa uwaga jest wypisywana dlatego, że zmieniły się parametry w bazospisie:"));
  EKRpri1(1400, MZ("   - domyślnie znaki specjalne są pozostawiane (poprzednio były usuwane),"));
  EKRpri1(1500, MZ("   - parametr YYM (zamiast dotychczasowego parametru YM) określa listę podpól,"));
  EKRpri1(1600, MZ("         w których znaki specjalne są pozostawiane"));
  EKRpri1(1700, MZ("   - parametr YYN (zamiast dotychczasowego parametru YN) określa listę podpól,"));
  EKRpri1(1800, MZ("         w których znaki specjalne są usuwane"));
  GETdow(2328);
}

namespace {

// ---- the logs

namespace {

// The numbers of the last run's changed documents not yet taken up (a
// tmp.zaz of more than its line end) are kept as tmp1.zaz before tmp.zaz
// is made anew: 0.  When the rename fails it is said, as a failed write
// of the run, and -1: tmp.zaz must then stay as it is.
int keepLastList() {
  if (!plat::exists(".\\tmp.zaz")) return 0;
  const int h = plat::open_plain(".\\tmp.zaz");
  const int64_t len = h >= 0 ? plat::filelength(h) : 0;
  if (h >= 0) plat::close_settled(h);
  if (len <= 1 || plat::rename(".\\tmp.zaz", ".\\tmp1.zaz") == 0) return 0;
  const int err = errno;
  plat::note_write_failure(err);
  BLAD((MZ("Nie można przemianować tmp.zaz na tmp1.zaz: ") + BLAsys(err)).c_str());
  return -1;
}

}  // namespace

int OTWlogK() {
  if (FDwl != -1) return -1;
  // Before khw.log is opened: a cycle that cannot keep the last list ends
  // here, with neither log touched.
  if (keepLastList() != 0) return -1;
  FDwl = plat::open(".\\khw.log", O_WRONLY | O_APPEND | O_CREAT, 0664);
  if (FDwl < 0) {
    FDwl = -1;
    // A log the disk cannot make (full, failing, read-only) is a failed
    // write of the run; one refused for rights is the message alone.
    const int err = errno;
    if (plat::store_failed(err)) plat::note_write_failure(err);
    BLAN(370);
    return -1;
  }
  FDwlZ = plat::open(".\\tmp.zaz", O_RDWR | O_CREAT | O_TRUNC, 0664);
  if (FDwlZ < 0) FDwlZ = -1;
  g_listFailed = false;
  BLwe = 2;
  const std::string t = std::string("Otwarcie logu (baza ") + NAZbaz + ")";
  LOGwpi(0, t.c_str(), 0);
  return 0;
}

void ZAMlogK() {
  // The log's last lines and its close, and the list's last line end and
  // its close: a failure is said (the session log's writer says its own).
  if (BLwe == 2 && FDwl != -1) ZAMlog();
  if (FDwlZ >= 0) {
    TEVAlis("\n");
    ZAMwyj(FDwlZ, g_listFailed);
    FDwlZ = -1;
  }
  BLwe = 1;
}

// ---- the main menu

constexpr int kItems = 4;

bool listHeld() { return LISPOL != 0; }

void MENUkhw() {
  CLREKR();
  MENUn();
  if (NAZzew[0]) EKRpri1(163, NAZzew);
  Ramka(8, 14, 18, 62);
  EKRpri1(1016, "HELP operatora                          F1");
  EKRpri1(1216, MZ("Obsługa listy zaznaczonych dokumentów   F8"));
  if (listHeld()) EKRpri1(1416, MZ("Wymiana pól w dokumentach               F2"));
  EKRpri1(1616, "KONIEC PRACY");
  if (!(MENwskI1 & kMenI1NoF10)) EKRpri1(1656, "F10");
  if (!listHeld() && KHWnrind[1] == 0) {
    EKRpri1(2004, MZ("Wymiana pól sterowanych wg KHW polega na:"));
    EKRpri1(2100, MZ("a) zaznaczeniu dokumentów w KHW (operacja \"Obsługa listy ...\")"));
    EKRpri1(2200, MZ("b) wymianie pól (operacja dostępna dopiero po zaznaczeniu dokumentów w KHW)"));
    EKRpri1(2326, MZ(" więcej informacji w helpie "));
  }
}

void arrow(int item, bool on) { EKRpri1((8 + 2 * item) * 100 + 7, on ? "=>" : "  "); }

// The item a key chooses, 0 none, -1 move up, -2 move down, -3 Enter.
int itemOf(int k) {
  k = asciiUpper(k);
  if (k == 'H' || k == kKeyF1) return 1;
  if (k == 'Z' || k == kKeyF8) return 2;
  if (k == 'W' || k == kKeyF2) return 3;
  if (k == 'C' || (k == kKeyF10 && !(MENwskI1 & kMenI1NoF10))) return 4;
  if (k == kKeyUp) return -1;
  if (k == kKeyDown) return -2;
  if (k == kKeyEnter) return -3;
  return 0;
}

// Runs an item: true when the menu is left.
bool runItem(int item) {
  switch (item) {
    case 1: HLPszu("qel", 0); break;
    case 2: LIS(); break;
    case 3:
      if (!listHeld()) return false;
      OPR();
      break;
    case 4: return true;
    default: break;
  }
  return false;
}

// The main menu until it is left.
void WYKON3() {
  KURSOR(0);
  MENUkhw();
  if (MACnr < 0) {
    MACnr = -MACnr;
    if (MACnr <= 99) MACwyg();
    MACnr %= 100;
  }
  int marked = 1;
  for (;;) {
    if (NRoper < 0) {
      const int k = -NRoper;
      NRoper = 1;
      const bool leave = runItem(k % 100) || k >= 100;
      if (leave && WYKONend(23) == 0) return;
      MENUkhw();
      continue;
    }
    arrow(marked, true);
    if (!(MACsta & 0x04) && keyboardNext()) WypDat(1930);
    const int k = getzn("*", "*", 0);
    arrow(marked, false);
    if (k == kKeyAltF10 || k == kKeyReadError) {
      if (WYKONend(23) == 0) return;
      MENUkhw();
      continue;
    }
    int item = itemOf(k);
    if (item == -1) {
      marked = marked == 1 ? kItems : marked - 1;
      continue;
    }
    if (item == -2) {
      marked = marked == kItems ? 1 : marked + 1;
      continue;
    }
    if (item == -3) item = marked;
    if (item == 0) continue;
    if (item == 3 && !listHeld()) continue;
    marked = item;
    if (runItem(item)) {
      if (WYKONend(23) == 0) return;
    }
    MENUkhw();
  }
}

// ---- the database cycle

void WYKON1b() {
  WYKON1z();
  RozKHWn[0] = 0;
  RozKHWw = 1;
  RozKHWm = 0;
  MACnr = 1;
}

int WYKON1a() {
  Ramka(12, 28, 17, 46);
  EKRpri1(1430, "otwieranie bazy");
  if (WYKON2() != 0) return -1;
  if (RozKHWm == 0) WYKON1ak();
  if (UstHW() != 0) return -1;
  USTsynT();
  if (USTautT() != 0) TABaut[0] = -1;
  TABjak = TABjak > 0 ? TABjak - 1 : OPIorg.maskDisplay;
  if (DATjak < 0) DATjak = static_cast<int8_t>(OPIorg.dateSetting);
  if (OTWlogK() != 0) return 0;
  WYKON3();
  LOGwpi(1, "", 0);
  ZAMlogK();
  return 0;
}

int WYKON1() {
  WYKON1b();
  MACsta = 8;
  const int r = MENU0b();
  if (r != 0) return baz0 == 1 ? 1 : r;
  const int a = WYKON1a();
  Sema(1);
  ZAMbazX();
  HLPzam();
  return a != 0 ? 1 : 0;
}

constexpr ProgramStart kStart = {
    .word = "TEVA", .ident = "DTEVA", .area = 3, .help = ".\\khwv.hlp", .noHelp = 2,
    .list = true, .keys = true, .history = false,
    .call = MZ("Poprawne wywołanie programu: TEVA bazospis"), .own = nullptr};

}  // namespace

bool authoritySubfield(int32_t e) {
  const std::vector<uint8_t>& s = g_sub[RozKHWb];
  return e >= 0 && static_cast<size_t>(e) < s.size() && s[static_cast<size_t>(e)] != 0;
}

// ---- the link table

namespace {

int UstHWB(int code) {
  CLREKR();
  EKRpri1(1118, MZ("Krótki opis bazospisu znajduje się w helpie,"));
  EKRpri1(1309, MZ("który - po naciśnięciu dowolnego klawisza - będzie wyświetlony"));
  BLAN1(code);
  const int len = static_cast<int>(std::strlen(BLAtek));
  EKRpri1(600 + (len < 80 ? (80 - len) / 2 : 0), BLAtek);
  GETdow(2328);
  HLPszu("qel", 0);
  return -1;
}

}  // namespace

int UstHW() {
  int kept = 0;
  for (int i = 0; i + 3 < OPIkhwL; i += 4) {
    if (OPIkhwN[i] != RozKHWb) continue;
    for (int k = 0; k < 4; ++k) OPIkhwN[kept + k] = OPIkhwN[i + k];
    kept += 4;
  }
  OPIkhwL = kept;
  int common = -1, index = -1;
  bool number = false;
  for (int i = 0; i < OPIkhwL; i += 4) {
    const int aut = OPIkhwN[i + 1], cat = OPIkhwN[i + 2];
    int16_t& count = OPIkhwN[i + 3];
    if (count > 0) {
      int next = -1;
      for (int e = cat + 1; e < OPIstr.count; ++e)
        if (!isSub(e)) {
          next = e;
          break;
        }
      const int room = next >= 0 ? next - cat : -1;
      if (count > room) count = static_cast<int16_t>(room < 0 ? -1 : room);
      continue;
    }
    if (count < 0) continue;
    const int ix = cat >= 0 && cat < OPIstr.count ? OPIstr.el[cat].index : 0;
    if (!number) {
      number = true;
      common = aut;
      index = ix;
      continue;
    }
    if (aut != common) return UstHWB(1330);
    if (ix != index) return UstHWB(1335);
  }
  if (!number) return UstHWB(1340);
  if (index <= 0) return UstHWB(1345);
  KHWnrop = common;
  KHWnrind[0] = index;
  return 0;
}

int TEVAmain(int argc, char** argv) {
  const auto prepare = [] {
    KHWnrind[1] = 0;
    return 0;
  };
  const auto finish = [] { LISzewZw(); };
  return WYKONprog({&kStart, WYKON1, true, false, prepare, finish}, argc, argv);
}
