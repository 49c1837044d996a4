// QEL: start-up, the database choice and opening, and the hooks the core
// library calls (see QEL.h).
#include "programs/qel/QEL.h"
#include "programs/qelshell/SHELL.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/DRUK.h"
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
#include "document/COMPR1.h"
#include "document/MAS.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "programs/qel/LIS.h"
#include "programs/qel/OPR.h"
#include "programs/qel/WEJ.h"
#include "programs/qel/WYJ.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/OPRKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "storage/VER.h"
#include "storage/ascii.h"

int STAwsk = 0;
int OPIstrL[6] = {};

namespace {

// The list entry's auxiliary database names: the name buffer's groups
// after the first (MENU writes them).
constexpr int kAuxNames = kNameGroups - 1;

// The defaults the settings word gave at the last opening, against which
// the user's changes are recorded in STAwsk.
struct SettingDefaults {
  int help = 0, ask = 0, copy = 0, test = 0;
};
SettingDefaults g_defaults;

// During the opening only: slot 0's mask 0 with each element's flags byte
// replaced by its subfield flag, for mapping auxiliary structures.
std::unique_ptr<MaskRecord> OPInazP;

// The element table of the opening: one byte per element of the main
// structure, bit s set when the element at that position in slot s's
// structure is a subfield.  It lives in the record buffer, which is free
// while a database is being opened.
unsigned char* elementBits() { return BUFOR1; }

// An option digit ('0'-'9' stored by the list entry's options), or -1.
int optionDigit(int v) { return v >= '0' && v <= '9' ? v - '0' : -1; }

bool isSubfield(int e) { return (OPIstr.el[e].flags & kElemSubfield) != 0; }

}  // namespace

// ----------------------------------------------------------------- hooks

int MENUpro() {
  EKRpri(1, 29, MZ(" PROGRAM OBSŁUGI BAZY "), EreviZ, 0);
  return 0;
}

// QEL keeps no outside sink for queued index keys.
int XOPRkey4() { return 0; }

// Nothing in QEL prints through the BIOS; kept for the core's callers.
int _bios_printer(unsigned, unsigned, unsigned) { return 0; }

// ------------------------------------------------------------- settings

void WYKONset(uint16_t w) {
  auto bit = [w](int b) { return (w >> b) & 1; };
  if (!(STAwsk & 0x01)) HLPwsk = bit(0);
  wsklic = optionDigit(wsklic) >= 0 ? optionDigit(wsklic) : !bit(1);
  czylicI = optionDigit(czylicI) >= 0 ? optionDigit(czylicI) : bit(8) ? 2 : bit(2);
  czylicS = optionDigit(czylicS) >= 0 ? optionDigit(czylicS) : !bit(3);
  if (!(STAwsk & 0x10)) wskdop1 = bit(4);
  if (!(STAwsk & 0x60) || wskdop2 == 4) wskdop2 = (w >> 5) & 3;
  if (!(STAwsk & 0x80)) wprtst = bit(7);
  wprnast = optionDigit(wprnast) >= 0 ? optionDigit(wprnast) : bit(9);
  wskdop3 = optionDigit(wskdop3) >= 0 ? optionDigit(wskdop3) : bit(10);
  wskdop5 = wskdop5 >= 100 ? wskdop5 - 100 : (w >> 11) & 3;
  wsklog = bit(13);
  g_defaults = SettingDefaults{bit(0), bit(4), (w >> 5) & 3, bit(7)};
  TABjak = TABjak > 0 ? TABjak - 1 : OPIorg.maskDisplay;
  if (DATjak < 0) DATjak = static_cast<int8_t>(OPIorg.dateSetting);
}

namespace {

// After the main menu: the switches the user changed stay for the next
// database of this run.
void recordUserChanges() {
  if (HLPwsk != g_defaults.help) STAwsk |= 0x01;
  if (wskdop1 != g_defaults.ask) STAwsk |= 0x10;
  if (wskdop2 != g_defaults.copy) STAwsk |= 0x60;
  if (wprtst != g_defaults.test) STAwsk |= 0x80;
}

// The print settings word: w = (v / 256) mod 10000 gives the width w / 10
// and the spacing w mod 10; bit 2 of the low byte numbers the documents.
int printWidth(int32_t v) { return static_cast<int>((static_cast<uint32_t>(v) / 256) % 10000 / 10); }
int printSpacing(int32_t v) { return static_cast<int>((static_cast<uint32_t>(v) / 256) % 10000 % 10); }
int printNumbering(int32_t v) { return (v & 0xFF & 4) ? 1 : 0; }

}  // namespace

void WYKON1b() {
  wsklic = czylicI = czylicS = wprnast = wskdop3 = wskdop5 = 0;
  MENwskI = MENwskI1 = MENwskI2 = MENwskIm = 0;
  PEXA = WARws2 = PODpp0 = 0;
  KODkreQ = 0;
  TABjak = INDkro = 0;
  PODczyt[0] = PODwie[0] = 0;
  WYKON1z();
  nrind = YPisoN1 = WSKmas = 0;
  for (int k = 0; k < 6; ++k) wskdop4[k] = 0;
  std::memset(OPIindI1, 0, sizeof OPIindI1);
  PODppK[0] = EinsiZ;
  ILEgwz = 1;
  MACnr = 1;
  DRUjak[0] = 0;
  std::snprintf(DRUbatW, sizeof DRUbatW, "vzawbaz.bat");
  std::snprintf(DRUbatP, sizeof DRUbatP, "pzawbaz.bat");
  std::snprintf(DRUbatK, sizeof DRUbatK, "32katkka.bat");
  std::snprintf(DRUbatB, sizeof DRUbatB, "32katbia.bat");
  MenSpec(-1);
}

void WYKON1c() {
  const int32_t m = MENdru, o = OPIorg.printSettings;
  if (printWidth(m)) DRUdlw = printWidth(m);
  else if (o && printWidth(o)) DRUdlw = printWidth(o);
  if (printSpacing(m)) DRUods = printSpacing(m);
  else if (o && printSpacing(o)) DRUods = printSpacing(o);
  if ((m & 7) >= 4) DRUwsk3 = printNumbering(m);
  else if (o) DRUwsk3 = printNumbering(o);
}

// ------------------------------------------------------------ synonyms

// ------------------------------------------------------------- opening

int WYKON2s(int slot) {
  // Reading documents from the database they are being written into would
  // meet its own new documents again; a copy onto itself only doubles it.
  if (!sameDatabase(0, slot)) return 0;
  BLAN(655);
  return -1;
}

namespace {

// The first main element from `from` (to `to`, exclusive) of the kind whose
// name equals the auxiliary mask-0 name of element j; -1 none.
int findByName(int j, bool sub, int from, int to) {
  const MaskElement& a = OPInaz.el[j];
  for (int m = from; m < to; ++m) {
    const MaskElement& b = OPInazP->el[m];
    if ((b.flags != 0) != sub) continue;
    if (PORNAZ(b.name, a.name, b.nameLen, a.nameLen) == 0) return m;
  }
  return -1;
}

// The end of main field f's subfields in the mask-0 copy.
int fieldEnd(int f) {
  int m = f + 1;
  while (m < OPInazP->count && OPInazP->el[m].flags != 0) ++m;
  return m;
}

}  // namespace

int WYKON2xy(int slot) {
  if (wskop2 != 'w' || wskzgo[slot] != 2 || !OPInazP) return 0;
  int16_t* map = new (std::nothrow) int16_t[kMaxElements];
  if (!map) return 0;
  OPN[slot] = map;
  wskzgo[slot] = 1;
  bool any = false;
  int field = -1;  // the main field the last auxiliary field was mapped to
  for (int j = 0; j < OPIstr.count && j < kMaxElements; ++j) {
    map[j] = -1;
    if (!isSubfield(j)) field = findByName(j, false, 0, OPInazP->count);
    else if (field >= 0) map[j] = static_cast<int16_t>(findByName(j, true, field + 1, fieldEnd(field)));
    if (!isSubfield(j)) map[j] = static_cast<int16_t>(field);
    any = any || map[j] >= 0;
  }
  if (!any) {
    delete[] OPN[slot];
    OPN[slot] = nullptr;
    wskzgo[slot] = 2;
  }
  return 0;
}

int WYKON2a(int slot) {
  // The next name comes to the name buffer's start.
  std::memmove(BUFOR, BUFOR + kNameGroup, kNameGroup * kAuxNames);
  std::memset(BUFOR + kNameGroup * kAuxNames, 0, kNameGroup);
  if (USTnazB(1) != 7) return -1;
  if (int rc = OTWbaz0(slot, 'r', 'r', 'r'); rc != 0) return rc;
  if (CZYTopio(slot) != 0 || CZYTopis(slot) != 0 || CZYTopii(slot, &OPIind1) != 0) return -1;
  if (WYKON2m(slot) != 0 && wskop2 == 'w') return -1;
  OPIstrL[slot] = OPIstr.count;
  unsigned char* bits = elementBits();
  for (int j = 0; j < OPIstr.count && j < DLBUF; ++j)
    if (isSubfield(j)) bits[j] |= static_cast<unsigned char>(1 << slot);
  ZAMbazO(slot);
  return 0;
}

namespace {

bool auxNameWaiting() {
  const unsigned char c = BUFOR[kNameGroup];
  return c != 0 && c != ' ';
}

// Whether the auxiliary structure of the slot reads as the main one.
bool sameStructure(int slot) {
  if (OPIstrL[slot] > OPIstrL[0]) return false;
  const unsigned char* bits = elementBits();
  for (int j = 0; j < OPIstrL[slot]; ++j)
    if (((bits[j] >> slot) & 1) != (bits[j] & 1)) return false;
  return true;
}

// Opens the next auxiliary database into slot (a failed open offers to go
// on without it), refused when it is a database a lower slot holds, and
// notes whether its structure reads as the main one's: 0 opened (or none
// left), -1 give up.
int openAuxiliary(int slot) {
  while (auxNameWaiting()) {
    if (WYKON2a(slot) == 0) break;
    ZAMbaz(slot);
    const int k = RAMAodp(MZ("NIE MOŻNA OTWORZYĆ BAZY POMOCNICZEJ"), MZ("Otworzyć bez bazy pomocniczej - duże T"),
                          MZ("Zrezygnować#r- \"Enter\""), 10);
    if (k != 'T') return -1;
  }
  if (id[slot][0] == 0) return 0;
  WYKON1f(1);
  if (WYKON2d(slot) != 0) return -1;
  wskzgo[slot] = sameStructure(slot) ? 0 : 2;
  WYKON2xy(slot);
  return 0;
}

// Keeps a copy of mask 0, each element flagged when it is a subfield.
void keepMaskCopy() {
  OPInazP.reset(new (std::nothrow) MaskRecord(OPInaz));
  if (!OPInazP) return;
  for (int e = 0; e < OPInazP->count && e < OPIstr.count; ++e)
    OPInazP->el[e].flags = isSubfield(e) ? 1 : 0;
}

// Clears the element table and the slot states before the auxiliary
// databases are opened.
void startElementTable() {
  std::memset(BUFOR1, 0, static_cast<size_t>(DLBUF));
  OPIstrL[0] = OPIstr.count;
  for (int s = 1; s < kSlots; ++s) {
    if (s >= 2) OPIstrL[s] = 0;
    wskzgo[s] = 3;
    delete[] OPN[s];
    OPN[s] = nullptr;
  }
  wskzgo[0] = 0;
  for (int e = 0; e < OPIstr.count && e < DLBUF; ++e) BUFOR1[e] = isSubfield(e) ? 1 : 0;
}

}  // namespace

int WYKON2() {
  // A structure change of NUX under way left the database half changed:
  // only NUX, finishing it, may open it.
  if (NUXtrwa()) {
    BLAN(1395);
    return -1;
  }
  // Whether this workstation may write at all.
  if (Sema(256) != 0) wskop1 = wskop2 = 'r';
  else Sema(1);
  const char m = wskop2;
  // The description first, from the structure file opened for reading;
  // the documents and the indexes only then, in the entry's mode: a write
  // open marks a file's header, and a description that cannot be read
  // leaves every file of the database as it was.
  if (OTWbaz0(0, 'r', 0, 0) != 0 || CZYTopi(0, nrmas0) != 0 || OTWbaz0(0, 0, m, m) != 0) return -1;
  nrmas0 = nrmas;
  const bool named = WYKON2m(0) == 0;
  if (wskop2 == 'w' && OPIorg.maskRec[0] != 0 && named) keepMaskCopy();
  if (wskmen0 == 1) {
    wskmen0 = OPIorg.menu1 ? OPIorg.menu1 : 316;
    wskmen1 = OPIorg.menu2 ? OPIorg.menu2 : 12404;
  }
  if (CZYTopiz(0) != 0) return -1;
  WYKON1f(0);
  if ((MENwskI1 & kMenI1NeedLoans) && FDjox < 0) {
    BLAN(1270);
    return -1;
  }
  startElementTable();
  for (int slot = 2; slot < kSlots && auxNameWaiting(); ++slot) {
    if (openAuxiliary(slot) != 0) {
      OPInazP.reset();
      return -1;
    }
  }
  OPInazP.reset();
  if (CZYTopi1(0, nrmas0) != 0) return -1;
  for (int e = 0; e < OPIstr.count && e < DLBUF; ++e) OPIstr.el[e].rowMask = BUFOR1[e];
  if (CZYTopip(0) != 0) OPIorg.questionRec = 0;
  return 0;
}

int WYKONend(int row) {
  if (qeld == 3) return 0;
  const bool empty = LISPOL == 0;
  if (qeld == 4 && empty) return 0;
  if (qeld == 2 || qeld == 4) return LIS1(row, 1);
  if (LISwsk && !empty) {
    const int k = RAMAodp(MZ("Nie zapisałeś listy"), "#O", MZ("kasować - duże T     zapisać - \"Enter\""), 0);
    if (k == 'T') return qeld == 1 ? LIS1(row, 2) : 0;
    return LIS1(row, 0);
  }
  return qeld == 1 ? LIS1(row, 2) : 0;
}

int WYKON1a() {
  Ramka(12, 28, 17, 46);
  EKRpri1(1431, "otwieranie bazy");
  EKRpri1(1531, "#P");
  if (WYKON2() != 0) return -1;
  WYKON1c();
  USTsynT();
  if (USTautT() != 0) TABaut[0] = -1;
  WYKONset(OPIorg.settings);
  MACsta = 0;
  MAClic = 0;
  for (;;) {
    while (WYKON3() == 0) {
    }
    if (WYKONend(23) == 0) break;
  }
  MACsta = 8;
  recordUserChanges();
  return 0;
}

int WYKON1() {
  WYKON1b();
  MACsta = 8;
  const int r = argcM > 1 ? MENU0b() : MENU0a(1);
  // In one-database mode the list is not shown: a failed choice is the one
  // database that could not be opened.
  if (r != 0) return argcM > 1 && baz0 == 1 ? 1 : r;
  const int saved = DLBUF;
  const int a = WYKON1a();
  DLBUF = saved;
  BUFWY = DLBUF / 80;
  MAXpe = BUFWY - 20;
  Sema(1);
  ZAMbazX();
  HLPzam();
  for (int s = 1; s < kSlots; ++s) {
    delete[] OPN[s];
    OPN[s] = nullptr;
  }
  return argcM > 1 && a != 0 ? 1 : 0;
}

// ------------------------------------------------------------- the run

namespace {

// The start-up: the cataloguing program keeps a document list, opens
// qelv.hlp and keeps the input history.
constexpr ProgramStart kStart = {
    .word = "QEL", .ident = "0QEL", .area = 3, .help = ".\\qelv.hlp", .noHelp = 2,
    .list = true, .keys = true, .history = true, .call = nullptr, .own = nullptr};

// The state words of the run, after the shared start-up.
void startState() {
  CZYsysH = WskSygnMod = HLPmas = STAwsk = 0;
  pollit = 0;
  EKRpoc = 0;
  ROBszu[0] = 0;
  wsklit4 = qeld = baz0 = DRUnrw = NRba = 0;
  Has[0] = 0;
  EKRdlw = 80;
  WskKod1a = 1;
  dzwon = 1;
  wskdop2 = 4;
  for (auto& b : BufRob) b[0] = 0;
  KURSOR(20);
  PTRppB = new uint16_t[20000]();
}

// Ends a run: the console put back and the screen cleared.  A run in which
// a write failed (a save that did not reach the disk) does not end with 0.
int endRun(int code) {
  STARTkon();
  CLREKR0();
  GOTOXY2(0x3000);
  return BLAwewyKod(code);
}

}  // namespace

int QELmain(int argc, char** argv) {
  if (const int started = STARTprog(kStart, argc, argv); started != kStartGoOn) return started;
  startState();
  int code = 0;
  for (;;) {
    const int r = WYKON1();
    if (r == -1) break;
    if (!Has[0] && baz0 == 1) {
      code = r;
      break;
    }
    baz0 = 2;
  }
  return endRun(code);
}

// ------------------------------------------------------------ main menu

namespace {

// The item of each menu letter and the menu-mask bit that hides it (0: the
// item cannot be hidden).
struct MenuItem {
  char letter;
  int item;
  int bit;
};
constexpr MenuItem kItems[] = {
    {'H', 1, 0x001}, {'U', 2, 0x002}, {'D', 3, 0x080}, {'K', 4, 0x040}, {'N', 5, 0x020},
    {'Z', 6, 0x100}, {'M', 7, 0x008}, {'I', 8, 0x010}, {'E', 8, 0x010}, {'W', 9, 0x004},
    {'F', 9, 0x004}, {'R', 10, 0x200}, {'C', 11, 0}, {'Y', 12, 0}, {'A', 13, 0},
};
constexpr int kMenuItems = 11;  // Up and Down cycle through items 1 to 11

const MenuItem* itemOfLetter(int letter) {
  for (const MenuItem& m : kItems)
    if (m.letter == letter) return &m;
  return nullptr;
}

const MenuItem* itemOfNumber(int item) {
  for (const MenuItem& m : kItems)
    if (m.item == item) return &m;
  return nullptr;
}

// Whether the open mode lets new documents be entered.
bool enteringAllowed() { return wskop1 != 'r' && !(wskop1 == 'c' && (wskop3 & 0x01)); }

// Item 12: the screen colours.
void colours() {
  CLREKRj(16, 25);
  EKRpri1(2000, MZ("Podaj symbol kolorów (\"?\" - wyświetlić kolory):"));
  char code[12] = {};
  GOTOXY2(0x1000 + 2050);
  scanjw(code, 8);
  if (code[0] == '?' || code[0] == '/') WYBkol();
  else EKRust1(code);
}

// Item 3: the index browser, and the search it may ask for.
void browseIndexes() {
  ogrind = 1;
  const int k = PIN();
  if (k == 113 && !(wskmen0 & 0x040) && KRYTdb() == 0) SZk(2);
}

void arrow(bool on) { EKRpri1((9 + NRoper) * 100 + 7, on ? "->" : "  "); }

}  // namespace

int WYKONa(int scan) {
  switch (scan) {
    case kKeyF1: return HLPwsk == 1 ? 'U' : 'H';
    case kKeyShiftF1: return HLPwsk == 1 ? 'H' : 'U';
    case kKeyF2: return 'W';
    case kKeyCtrlF2: return 'F';
    case kKeyF3: return 'M';
    case kKeyF4: return wskop1 == 'w' ? 'I' : 'E';
    case kKeyF5: return 'N';
    case kKeyF6: return 'K';
    case kKeyF7: return 'D';
    case kKeyF8: return 'Z';
    case kKeyF9: return 'R';
    case kKeyF10: return (MENwskI1 & kMenI1NoF10) ? 'X' : 'C';
    case kKeyAltK: return 'Y';
    case kKeyAltT: return 'A';
    case kKeyUp: NRoper = (NRoper + 9) % kMenuItems + 1; return 'X';
    case kKeyDown: NRoper = (NRoper + 11) % kMenuItems + 1; return 'X';
    default: return 'X';
  }
}

int WYKONb(int letter) {
  wprmod1 = -1;
  if (letter == '?' || letter == '/') letter = 'A';
  letter = asciiUpper(letter);
  if (letter == 'F') wprmod1 = 0;
  if (letter == 'E' && wskop1 == 'w') return 0;
  if (letter == 'I' && wskop1 != 'w') return 0;
  const MenuItem* m = itemOfLetter(letter);
  if (!m || (m->bit & wskmen0)) return 0;
  if (m->item == 9 && !enteringAllowed()) return 0;
  NRoper = m->item;
  return 1;
}

int WYKONcc() {
  if (!(MACsta & 0x04) && keyboardNext()) WypDat(2330);
  const int k = getzn("*", "*", 0);
  if (k == kKeyEnter) return 1;
  if (k < 0) return WYKONb(WYKONa(k));
  return WYKONb(k);
}

namespace {

// Runs menu item n: 1 the menu ends (leave the database), 0 redraw it, 2 go
// on without redrawing.
int runItem(int n) {
  const MenuItem* m = itemOfNumber(n);
  if (m && (m->bit & wskmen0)) return 2;
  switch (n) {
    case 1: HLPmas = 1; HLPszu("qel", 0); HLPmas = 0; return 2;
    case 2: HLPmas = 1; HLPszu("qel", 1); HLPmas = 0; return 2;
    case 3: browseIndexes(); return 0;
    case 4: SZk(0); return 0;
    case 5: SZn(); return 0;
    case 6: LIS(); return 0;
    case 7: MAS(); return 0;
    case 8: if (wskop1 == 'w') WPZ(); else WYJ(); return 0;
    case 9:
      if (!enteringAllowed()) return 2;
      return WPR(0) == -1 ? 1 : 0;
    case 10: wskmen0 = 512; return 0;
    case 11: return 1;
    case 12: colours(); return 0;
    case 13: TestKod(0); return 0;
    default: return 2;
  }
}

}  // namespace

int WYKON3() {
  KURSOR(0);
  MENU1();
  if (MACnr < 0) {
    MACnr = -MACnr;
    if (MACnr <= 99) MACwyg();
    MACnr %= 100;
  }
  for (;;) {
    wskmen2 = 0;
    bool leaveAfter = false;
    int item;
    if (NRoper < 0) {
      leaveAfter = -NRoper >= 100;
      item = -NRoper % 100;
      NRoper = item;
    } else {
      arrow(true);
      const int chosen = WYKONcc();
      arrow(false);
      if (!chosen) continue;
      item = NRoper;
    }
    const int r = runItem(item);
    if (r == 2) continue;
    if (r == 1 || leaveAfter) return -1;
    return 0;
  }
}
