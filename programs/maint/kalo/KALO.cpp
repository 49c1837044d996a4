// KALO: start-up, the database cycle, the opening of the catalogue and its
// authority database with one joint index list, the main menu and the
// index choice (see KALO.h).
#include "programs/maint/kalo/KALO.h"

#include <algorithm>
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
#include "programs/maint/kalo/KALOint.h"
#include "programs/qelshell/SHELL.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/ascii.h"

// Runs the reference program for each chosen database and lets the user pick the indexes to work
// on. WYKONprog calls WYKON1, which resets state, takes the database choice, opens both databases
// through WYKON2 and stays in the menu WYKON3 until it is left. The indexes of both databases
// share one list in OPIind and OPIindI, and NryInd leads from an item back to its number in its
// own database. WYBOR leaves the accepted choice in INDhead, INDsrc and INDnew, which EPIN and NIP
// then read, so it has to succeed before they start work.
int32_t NryInd[64] = {};
int INDhead = -1, INDsrc = -1, INDnew = -1, INDzer = 0;
std::string NazwKHW;
StructureTable EOPIstr;
IndexTable EOPIind;

namespace {

bool isSub(int e) { return e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); }

// The slot's index table appended to the joint list (slot 0 starts it).
int CZYTopiv(int slot) {
  // Slot 0 clears the joint list, so it must be loaded before slot 2, whose items are appended
  // behind the catalogue's.
  if (slot == 0) {
    OPIindI.count = 0;
    OPIind.count = 0;
  }
  std::vector<uint8_t> rec(kIndexRoom);
  int32_t len = static_cast<int32_t>(rec.size());
  IndexTable t{};
  if (GETREC(id[slot][2], OPIorg.indexRec, rec.data(), &len) != ST_OK || !unpackIndexTable(rec.data(), len, t)) {
    BLAN(475);
    return -1;
  }
  // OPIind holds the joint list, so the authority database's table is also kept whole, in its own
  // numbering, for the key building in KALOind.cpp.
  if (slot == 2) {
    EOPIind = t;
    for (int d = 0; d < t.count && d < kMaxIndexes; ++d) KODbaze(slot, EOPIind.e[d].name, 12);
  }
  int added = 0;
  // Entry 0 and entries without a key length are left out, so item and index numbers drift apart:
  // if slot 0 has entries 1 and 3 in use and 2 empty, they become items 0 and 1, with NryInd 1 and
  // 3.
  for (int d = 1; d < t.count && OPIindI.count < kMaxIndexes; ++d) {
    if (t.e[d].keyLen == 0) continue;
    const int item = OPIindI.count++;
    OPIindI.index[item] = static_cast<uint8_t>(item);
    OPIindI.slot[item] = static_cast<uint8_t>(slot);
    NryInd[item] = d;
    OPIind.e[item] = t.e[d];
    KODbaze(slot, OPIind.e[item].name, 12);
    ++added;
  }
  OPIind.count = OPIindI.count;
  llind[slot] = added;
  return 0;
}

int WYKON2() {
  wskop1 = wskop2 = 'r';
  if (OTWbaz0(0, 'r', 'r', 'r') != 0 || CZYTopi1(0, nrmas0) != 0) return -1;
  nrmas0 = nrmas;
  if (CZYTopiv(0) != 0) return -1;
  WYKON2m(0);
  const int mainCount = OPIstr.count;
  std::vector<uint8_t> bits(kMaxElements, 0);
  // Bit 0 marks a subfield of the catalogue; bit 2 is added below for a subfield of the authority
  // database. An element that is a subfield in both ends with mask 5.
  for (int e = 0; e < mainCount; ++e) bits[static_cast<size_t>(e)] = isSub(e) ? 1 : 0;
  wskzgo[0] = 0;
  for (int s = 1; s < kSlots; ++s) wskzgo[s] = 3;
  // The name is copied out of BUFOR before USTnazBn runs, because BUFOR is read again after that
  // call for the index file's path.
  const char* first = reinterpret_cast<const char*>(BUFOR) + kNameGroup;
  std::string name(first, strnlen(first, kNameGroup));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) {
    BLAN(1360);
    return -1;
  }
  bool opened = USTnazBn(name, 1) == 7;
  if (opened) NazwKHW = reinterpret_cast<const char*>(BUFOR) + kNameInd;
  opened = opened && OTWbaz0(2, 'r', 'r', 'r') == 0 && CZYTopio(2) == 0 && CZYTopis(2) == 0;
  // Saved now, since OPIstr is loaded with the catalogue's structure again before this method
  // ends.
  if (opened) EOPIstr = OPIstr;
  opened = opened && CZYTopiv(2) == 0 && WYKON2m(2) == 0;
  if (!opened) {
    BLAN(1365);
    return -1;
  }
  // The structures agree when the authority database has no more elements than the catalogue and
  // each of them has the same subfield flag as the catalogue element at that position.
  bool same = OPIstr.count <= mainCount;
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e) {
    if (isSub(e)) bits[static_cast<size_t>(e)] |= 1 << 2;
    if (same && isSub(e) != (bits[static_cast<size_t>(e)] & 1)) same = false;
  }
  ZAMbazO(2);
  if (WYKON2d(2) != 0) return -1;
  wskzgo[2] = same ? 0 : 2;
  // OPIstr still describes the authority database here; the catalogue's structure must be back
  // before the masks are stored in it.
  if (CZYTopi1(0, nrmas0) != 0) return -1;
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e) OPIstr.el[e].rowMask = bits[static_cast<size_t>(e)];
  OPIorg.questionRec = 0;
  return 0;
}

// ---- the main menu

constexpr int kItems = 4;

void MENUkal() {
  CLREKR();
  MENUn();
  if (NAZzew[0]) EKRpri1(163, NAZzew);
  Ramka(8, 14, 18, 62);
  EKRpri1(1016, MZ("Opis działnia programu (help)           F1"));
  EKRpri1(1216, MZ("Wybieranie aktywnych odsyłaczy          F7"));
  EKRpri1(1416, MZ("Budowanie indeksu wg naszej bazy        F8"));
  EKRpri1(1616, "KONIEC PRACY");
  if (!(MENwskI1 & kMenI1NoF10)) EKRpri1(1656, "F10");
}

// Screen positions are row * 100 + column, so item 1 gets its arrow at 1007, beside the text at
// 1016.
void arrow(int item, bool on) { EKRpri1((8 + 2 * item) * 100 + 7, on ? "=>" : "  "); }

// Positive results are items, with 5 the one that has no menu line; -1, -2 and -3 are up, down and
// Enter, and 0 is ignored. A read error counts as item 4, so a failed keyboard leaves the menu
// instead of looping.
int itemOf(int k) {
  k = asciiUpper(k);
  if (k == 'H' || k == kKeyF1) return 1;
  if (k == 'W' || k == kKeyF7) return 2;
  if (k == 'B' || k == kKeyF8) return 3;
  if (k == 'C' || k == kKeyF10 || k == kKeyAltF10 || k == kKeyReadError) return 4;
  if (k == 'Y' || k == kKeyAltK) return 5;
  if (k == kKeyUp) return -1;
  if (k == kKeyDown) return -2;
  if (k == kKeyEnter) return -3;
  return 0;
}

// Runs an item: true when the menu is left.
bool runItem(int item) {
  switch (item) {
    case 1: HLPszu("kal", 0); return false;
    case 2: EPIN(); return false;
    case 3: NIP(); return false;
    case 5: {
      // Not shown: the screen colours from a typed symbol.
      EKRpri1(2000, MZ("Podaj symbol kolorów:"));
      char code[12] = {};
      GOTOXY2(0x1000 + 2022);
      scanjw(code, 8);
      EKRust1(code);
      return false;
    }
    default: return true;
  }
}

void WYKON3() {
  KURSOR(0);
  MENUkal();
  // A negative MACnr is made positive, and MACwyg runs only up to 99: -5 runs it and leaves 5,
  // while -105 skips it and also leaves 5.
  if (MACnr < 0) {
    MACnr = -MACnr;
    if (MACnr <= 99) MACwyg();
    MACnr %= 100;
  }
  // A negative NRoper asks for an operation without a key press. -4 runs F8 and then shows the
  // menu, -104 runs F8 and returns at once. It is set to 1 first, so the request is served once.
  if (NRoper < 0) {
    const int k = -NRoper;
    NRoper = 1;
    if (k % 100 == 4) {
      runItem(3);
      if (k >= 100) return;
      MENUkal();
    }
  }
  int marked = 1;
  for (;;) {
    arrow(marked, true);
    if (!(MACsta & 0x04) && keyboardNext()) WypDat(2030);
    const int k = getzn("*", "*", 0);
    arrow(marked, false);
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
    // Item 5 has no line to point at, so the arrow stays where it was.
    if (item <= kItems) marked = item;
    if (runItem(item)) return;
    MENUkal();
  }
}

// ---- the database cycle

void WYKON1b() {
  WYKON1z();
  MACnr = 1;
  // A request to empty the target must not carry over to the next database.
  INDzer = 0;
}

int WYKON1a() {
  Ramka(12, 28, 17, 46);
  EKRpri1(1430, "otwieranie bazy");
  if (WYKON2() != 0) return -1;
  // Failure here does not stop the opening; it is only recorded as -1 in TABaut[0].
  if (USTautT() != 0) TABaut[0] = -1;
  TABjak = wskdop1 = wskdop2 = wskdop3 = wskdop5 = wprnast = wprtst = czylicS = czylicI = wsklog = wsklic = HLPwsk = 0;
  if (DATjak < 0) DATjak = static_cast<int8_t>(OPIorg.dateSetting);
  WYKON3();
  return 0;
}

int WYKON1() {
  WYKON1b();
  MACsta = 8;
  const int r = MENU0b();
  if (r != 0) return baz0 == 1 ? 1 : r;
  const int a = WYKON1a();
  // The closing steps run even when WYKON1a failed, since WYKON2 may have opened part of the files
  // by then.
  ZAMbazX();
  HLPzam();
  return a != 0 ? 1 : 0;
}

constexpr ProgramStart kStart = {
    .word = "KALO", .ident = "EKALO", .area = 3, .help = ".\\khwv.hlp", .noHelp = 2,
    .list = true, .keys = true, .history = false,
    .call = MZ("Poprawne wywołanie programu: kalo  bazospis"), .own = nullptr};

// ---- choosing one index

std::vector<int> itemsOf(int slot) {
  std::vector<int> out;
  for (int p = 0; p < OPIindI.count; ++p)
    if (OPIindI.slot[p] == slot && static_cast<int>(out.size()) < llind[slot]) out.push_back(p);
  return out;
}

std::string nameOf(int item) {
  const IndexEntry& x = OPIind.e[item];
  return std::string(x.name, std::min<int>(x.nameLen, 12));
}

void showName(int row, int item) {
  std::string n = nameOf(item);
  // Padding to 12 columns overwrites what is left of a longer name.
  n.resize(12, ' ');
  EKRpri(row, 60, n.c_str(), EreviZ, 0);
}

// Chooses one of the slot's indexes: the item, or -1 abandoned.
int USTtabi(int slot) {
  const std::vector<int> items = itemsOf(slot);
  CLREKRj(5, 24);
  EKRpri1(2200, "============================#x============================");
  EKRpri1(2231, "  WYBIERZ INDEKS  ");
  EKRpri1(2300, " ?  HELP ");
  EKRpri1(2330, "Enter  AKCEPTUJ ");
  EKRpri1(2370, MZ("F10 KOŃCZ "));
  if (items.empty()) return -1;
  const int n = static_cast<int>(items.size());
  // Names fill columns of 16 rows, 20 positions apart. With one column the pointer stands at 15,
  // otherwise at 13; the eighteenth name (i = 17) is at 637 and its pointer at 633.
  const int pointerAt = n <= 16 ? 15 : 13;
  for (int i = 0; i < n; ++i) EKRpri1((5 + i % 16) * 100 + 20 * (i / 16) + 17, nameOf(items[static_cast<size_t>(i)]).c_str());
  int at = 0;
  for (;;) {
    const int pos = (5 + at % 16) * 100 + 20 * (at / 16) + pointerAt;
    EKRpri1(pos, "->");
    const int k = getzn("*", "*", 0);
    EKRpri1(pos, "  ");
    // Movement stops at the first and last name; it does not wrap as in the main menu.
    if (k == kKeyUp || k == kKeyShiftTab || k == kKeyF4 || k == kKeyCtrlTab) at = std::max(0, at - 1);
    else if (k == kKeyDown || k == kKeyTab || k == kKeyF5) at = std::min(n - 1, at + 1);
    else if (k == kKeyHome || k == kKeyPgUp || k == kKeyCtrlHome) at = 0;
    else if (k == kKeyEnd || k == kKeyPgDn || k == kKeyCtrlEnd) at = n - 1;
    else if ((k == '?' || k == '/') && !(MACsta & 1)) HLPszu("kal", 0);
    else if (k == kKeyEnter) return items[static_cast<size_t>(at)];
    else if (k == kKeyF10 || k == kKeyCtrlF10 || k == kKeyAltF10 || k == kKeyReadError) return -1;
  }
}

}  // namespace

// Set by WYBOR2 and compared by WYBOR3, so the source has to be chosen before the target.
int INDdlk = 0;

int WYBOR1() {
  EKRpri1(100, MZ("Wybierz indeks dla którego budujemy odsyłacze"));
  const int head = USTtabi(0);
  if (head < 0) return -1;
  CLREKRi(1);
  EKRpri1(100, MZ("Indeks (w bazie głównej) dla którego budujemy odsyłacze:"));
  showName(1, head);
  return head;
}

int WYBOR2() {
  EKRpri1(200, MZ("Wybierz indeks (w KHW) z którego pobierane są odsyłacze"));
  const int src = USTtabi(2);
  if (src < 0) return -1;
  CLREKRi(2);
  EKRpri1(200, MZ("Indeks (w KHW) z którego pobierane są odsyłacze:"));
  showName(2, src);
  INDdlk = OPIind.e[src].keyLen;
  return src;
}

int WYBOR3(int src) {
  for (;;) {
    CLREKRi(3);
    EKRpri1(300, MZ("Do którego indeksu (w KHW) wpisywać aktywne odsyłacze"));
    const int target = USTtabi(2);
    if (target < 0) return -1;
    if (target == src) {
      BLAN(1370);
      continue;
    }
    // EOPRBUFi writes source keys to the target unchanged, so both indexes need the same key
    // length.
    if (OPIind.e[target].keyLen != INDdlk) {
      BLAN(1375);
      continue;
    }
    const char symbol[3] = {OPIind.e[target].symbol[0], OPIind.e[target].symbol[1], 0};
    int32_t count = 0;
    INFORB(id[2][1], symbol, &count);
    // Cleared for each candidate, so a TAK given for an earlier target does not apply to this one.
    INDzer = 0;
    if (count > 0) {
      Ramka(7, 18, 13, 62);
      EKRpri1(828, "TEN INDEKS NIE JEST PUSTY");
      EKRpri1(1024, MZ("Czy usunąć zawartość indeksu?"));
      EKRpri1(1221, MZ("tak - duże TAK      nie - inny klawisz"));
      // The keys are not upper-cased, and the first wrong one ends the question, so a small t
      // already refuses. Nothing is deleted here; OPRBUFi1 does that when INDzer is set.
      bool yes = getzn("*", "*", 0) == 'T' && getzn("*", "*", 0) == 'A' && getzn("*", "*", 0) == 'K';
      CLREKRj(7, 13);
      if (!yes) continue;
      INDzer = 1;
    }
    CLREKRi(3);
    EKRpri1(300, MZ("Indeks do którego wpisywane są aktywne odsyłacze:"));
    showName(3, target);
    return target;
  }
}

int WYBOR(int kind) {
  CLREKR();
  EKRpri1(12, MZ("Wybieranie aktywnych odsyłaczy z kartoteki wzorcowej"));
  EKRpri1(65, kind ? "(B)" : "(W)");
  for (;;) {
    CLREKRj(1, 24);
    // Giving up at this first step leaves the choice; giving up at a later one starts again from
    // the heading index.
    const int head = WYBOR1();
    if (head < 0) return -1;
    const int src = WYBOR2();
    if (src < 0) continue;
    const int target = WYBOR3(src);
    if (target < 0) continue;
    CLREKRj(4, 24);
    EKRpri1(400, MZ("Czy akceptujesz powyższe ustawienia (T/N)"));
    GOTOXY2(0x1000 + 460);
    int k;
    do {
      k = getzn("*", "*", 0);
      k = asciiUpper(k);
    } while (k != 'T' && k != 'N' && k != kKeyReadError);
    // N and a read error both restart the choice. The three globals are set only after T, so an
    // abandoned choice keeps their previous values.
    if (k != 'T') continue;
    INDhead = head;
    INDsrc = src;
    INDnew = target;
    TABsynL = 3;
    TABsynN[0] = static_cast<int16_t>(head);
    TABsynN[1] = 2;
    TABsynN[2] = static_cast<int16_t>(src);
    return 0;
  }
}

int KALOmain(int argc, char** argv) {
  return WYKONprog({&kStart, WYKON1, true, true, nullptr, nullptr}, argc, argv);
}
