// DAQ: start-up, the database loop, the main menu, search by number with
// browsing and marking, the marked list, the element maps (see DAQ.h).
#include "programs/daq/DAQ.h"

#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/DRUK.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/START.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MAS.h"
#include "document/OPISTR.h"
#include "programs/daq/EKS.h"
#include "programs/daq/WPZ.h"
#include "retrieval/OPRKRY.h"
#include "retrieval/SOR.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "retrieval/OPRBUF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/VER.h"

int LDRnropP[14] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int P008qq[22];
int32_t iii = 0;

namespace {

// Message numbers.
constexpr int kMsgEndOfFile = 230;   // "Koniec zbioru"
constexpr int kMsgNoDocuments = 260;  // "Nie ma takich dokumentów"
constexpr int kMsgNoFile = 285;      // "Nie ma takiego zbioru"


}  // namespace

// ------------------------------------------------------------ element maps

int USTLDR() {
  static const unsigned char kLdr[] = "LDR";
  static const char kSubs[] = "bcdefghijklma";
  for (int& x : LDRnropP) x = -1;
  const int f = SZSTRP(kLdr, 3);
  LDRnropP[0] = f;
  if (f < 0) return 0;
  int found = 0;
  for (int k = 0; k < 13; ++k) {
    const unsigned char name[1] = {static_cast<unsigned char>(kSubs[k])};
    LDRnropP[k + 1] = SZSTRQ(name, 1, f);
    if (LDRnropP[k + 1] >= 0) ++found;
  }
  if (found == 0) LDRnropP[0] = -1;
  return 0;
}

int UST008() {
  static const unsigned char k008[] = "008";
  for (int& x : P008qq) x = -1;
  const int f = SZSTRP(k008, 3);
  if (f < 0) {
    BLAD(MZ("W strukturze brak pola 008"));
    return -1;
  }
  P008qq[0] = f;
  for (int k = 0; k < 21; ++k) {
    const unsigned char name[1] = {static_cast<unsigned char>('a' + k)};
    P008qq[k + 1] = SZSTRQ(name, 1, f);
    if (P008qq[k + 1] < 0) {
      char text[64];
      std::snprintf(text, sizeof text, MZ("W strukturze brak podpola 008 / %c"), 'a' + k);
      BLAD(text);
      return -1;
    }
  }
  return 0;
}

int WPRldr1(int index, int character) {
  if (LDRnropP[0] < 0) return 0;
  if (index >= 0 && (index > 12 || LDRnropP[index + 1] < 0)) return 0;
  // The edit form's own marks (252, 253, 255) cannot stand as themselves:
  // a byte not read, "~N?", said with the record (1481), as in a value.
  const bool mark = character == kNameFiller || character == kTextEnd || character == 255;
  if (iii >= kDocEntryRoom || yyy + (mark ? 5 : 3) > DLBUF) return 0;
  ElementEntry& e = OPIdok.e[iii];
  e.position = static_cast<uint16_t>(yyy);
  ++iii;
  if (index < 0) {
    e.element = LDRnropP[0];
    return 0;
  }
  e.element = LDRnropP[index + 1];
  BUFOR[yyy++] = kNameFiller;
  if (mark) {
    WPRbzn(static_cast<uint8_t>(character));
    for (const char c : {'~', 'N', '?'}) BUFOR[yyy++] = static_cast<unsigned char>(c);
  } else {
    BUFOR[yyy++] = static_cast<unsigned char>(character);
  }
  BUFOR[yyy++] = kTextEnd;
  return 0;
}

// -------------------------------------------------------- the marked list

int LIS() {
  CLREKR();
  std::snprintf(ROZdom, sizeof ROZdom, "zaz");
  for (;;) {
    CLREKRj(21, 22);
    const int r = CZYTnaz1(21, 2, 0);
    if (r == -1) return -1;
    if (r == 0) {
      BLAN(kMsgNoFile);
      continue;
    }
    if (r != 1) continue;
    return LISnrC(0) == 0 ? 0 : -1;
  }
}

// ------------------------------------------------------ search by number

namespace {

// The mask keys of the browse screen: the document laid out again.
void relayout() { BUFDPR(0); }

// A count asked on row 24 with prompt 1 ("ile dokumentów pominąć").
int32_t askCount() { return TEKSTn(1); }

}  // namespace

int KLFUNSDAQ(int key) {
  switch (key) {
    case kKeyF1:
    case kKeyShiftF1: HLPszu("sz1", key == kKeyF1 ? 0 : 1); return 0;
    case kKeyF2:
    case kKeyShiftF2:
    case kKeyCtrlF2:
    case kKeyAltF2: MAS4(-1); relayout(); return 'M';
    case kKeyF3:
    case kKeyAltF3: MAS4(1); relayout(); return 'M';
    case kKeyShiftF3: MAS6(); relayout(); return 'M';
    case kKeyCtrlF3: MAS(); relayout(); return 'M';
    case kKeyF4: return '>';
    case kKeyF5: return '?';
    case kKeyShiftF4: return 'W';
    case kKeyShiftF5: return 'X';
    case kKeyF6:
      if (LISPOL != -1) {
        if (DAJlis() >= 0) {
          USUlis();
          EKRpri1(2016, " ");
        } else if (DOPlis(0) == 0) {
          EKRpri1(2016, "*");
        }
      }
      return 0;
    case kKeyF10:
    case kKeyCtrlF10: return 'D';
    default: return 0;
  }
}

int ESCAPEDAQ(int key) {
  if (key < 0 && key != kKeyHome && key != kKeyEnd && key != kKeyUp && key != kKeyDown && key != kKeyPgUp &&
      key != kKeyPgDn && key != kKeyCtrlHome && key != kKeyCtrlEnd && key != kKeyCtrlPgUp && key != kKeyCtrlPgDn)
    return KLFUNSDAQ(key);
  const int lines = BUFmy / 80;
  if (lines <= 20) return 0;
  const int last = lines - 20;
  int to = BUFpe;
  switch (key) {
    case kKeyHome:
    case kKeyCtrlHome: to = 0; break;
    case kKeyEnd:
    case kKeyCtrlEnd: to = last; break;
    case kKeyUp: to = BUFpe - 1; break;
    case kKeyDown: to = BUFpe + 1; break;
    case kKeyPgUp:
    case kKeyCtrlPgUp: to = BUFpe - 10; break;
    case kKeyPgDn:
    case kKeyCtrlPgDn: to = BUFpe + 10; break;
    default: return 0;
  }
  const bool beyond = (to < 0 && BUFpe == 0) || (to > last && BUFpe == last);
  if (beyond && key != kKeyHome && key != kKeyCtrlHome && key != kKeyEnd && key != kKeyCtrlEnd) {
    BUCZ();
    return 0;
  }
  BUFpe = to < 0 ? 0 : (to > last ? last : to);
  DISPBpe();
  return 0;
}

int OPRbufDAQ() {
  DISPdok(1);
  DISPB0();
  for (;;) {
    int k = getzn("-+\n", "*", 0);
    if (k == '-') k = kKeyF4;
    else if (k == '+' || k == kKeyEnter) k = kKeyF5;
    const int r = ESCAPEDAQ(k);
    if (r != 0) return r;
  }
}

int WYPdokDAQ() {
  for (;;) {
    MENUsep(MZ("   WYSZUKIWANIE   "), 1, 1);
    EKRpriNR(2210, " F2", " MAS-", 0);
    EKRpriNR(2219, " F3", " MAS+", 0);
    EKRpriNR(2228, " F4", " POPRZ ", 0);
    EKRpriNR(2239, " F5", " NAST ", 0);
    EKRpriNR(2249, " F6", " ZNACZ ", 0);
    const int k = OPRbufDAQ();
    if (k == 'M') continue;
    KIERsz = 0;
    ILEop = 0;
    if (k == '?') KIERsz = 1;
    else if (k == '>') KIERsz = -1;
    else if (k == 'X' || k == 'W') {
      KIERsz = k == 'X' ? 1 : -1;
      ILEop = askCount();
    }
    return k;
  }
}

int SZn() {
  zilu = 0;
  wsksz = 0;
  for (;;) {
    CLREKR();
    EKRpri1(1200, MZ("Podaj numer dokumentu (\"Enter\" gdy kończyć)"));
    if (scanjwnL(1300, 1) <= 0 || nrdok == 0) return 0;
    KIERsz = 1;
    ktory = 0;
    ILEop = 0;
    int shown = 0;
    for (;;) {
      const int r = SZUnrDAQ();
      if (r == 67) break;
      if (r == -1 && shown == 0) {
        BLAN(kMsgNoDocuments);
        break;
      }
      int key = 0;
      if (r != 0) {
        BLAN(kMsgEndOfFile);
        KIERsz = -KIERsz;
        ILEop = 0;
        shown = 0;
      } else {
        ++shown;
        key = WYPdokDAQ();
        if (key == 'D') break;
        if (KIERsz == 0) KIERsz = 1;
      }
      nrdok += KIERsz;
      if (nrdok < 1) nrdok = 1;
    }
  }
}

// ------------------------------------------------------------ the menu

namespace {

struct MenuItem {
  int item;
  char letter;
  const char* text;
  const char* key;
  int hot;  // offset of the hot letter in the text
};
const MenuItem kItems[] = {
    {1, 'H', "HELP operatora", "F1", 0},
    {2, 'U', MZ("HELP użytkownika (jeśli jest)"), "F1", 5},
    {5, 'N', "SZUKANIE wg numeru", "F5", 12},
    {6, 'Z', MZ("WCZYTAJ listę zaznaczonych dokumentów"), "F8", 32},
    {8, 'I', "IMPORT danych", "F3", 0},
    {9, 'E', "EKSPORT danych", "F4", 0},
    {11, 'C', "KONIEC PRACY", "F10", 2},
};

void arrow(bool on) { EKRpri1((9 + NRoper) * 100 + 7, on ? "->" : "  "); }

void drawMenu() {
  MENUn();
  // The chosen database's label after the title, as QEL's and JOX's
  // title bars name it: at column 63, after the title's "DO BAZY" (which
  // ends at column 61, so no arrow stands between them).
  if (NAZzew[0]) EKRpri1(163, NAZzew);
  KURSOR(0);
  Ramka(8, 14, 22, 60);
  EKRpri1(716, MZ("wybierz operację, którą chcesz wykonywać"));
  for (const MenuItem& m : kItems) {
    char line[64];
    std::snprintf(line, sizeof line, "%-40s%s", m.text, m.key);
    // The padding counts bytes; the Polish letters are one byte each here.
    EKRpriN1((9 + m.item) * 100 + 16, line, m.hot);
  }
  EKRpri1((HLPwsk == 1 ? 10 : 11) * 100 + 48, "Shift +");
}

// Runs an item: 2 the key loop goes on, 0 the menu is drawn again, -1 the
// work with the database ends.
int runItem(int n) {
  switch (n) {
    case 1:
    case 2:
      HLPmas = 1;
      HLPszu("qel", n == 1 ? 0 : 1);
      HLPmas = 0;
      return 2;
    case 5: SZn(); return 0;
    case 6: LIS(); return 0;
    case 8: DAQwpz(); return 0;
    case 9: EKSwyp(); return 0;
    case 11: return -1;
    default: return 2;
  }
}

}  // namespace

int WYKONa(int scan) {
  switch (scan) {
    case kKeyF1: return HLPwsk == 1 ? 'U' : 'H';
    case kKeyShiftF1: return HLPwsk == 1 ? 'H' : 'U';
    case kKeyF3: return 'I';
    case kKeyF4: return 'E';
    case kKeyF5: return 'N';
    case kKeyF8: return 'Z';
    case kKeyF10: return 'C';
    case kKeyUp:
      if (NRoper == 1) NRoper = 11;
      else if (NRoper == 5) NRoper = 2;
      else if (NRoper == 8) NRoper = 6;
      else if (NRoper == 11) NRoper = 9;
      else --NRoper;
      return 'X';
    case kKeyDown:
      if (NRoper == 11) NRoper = 1;
      else if (NRoper == 2) NRoper = 5;
      else if (NRoper == 6) NRoper = 8;
      else if (NRoper == 9) NRoper = 11;
      else ++NRoper;
      return 'X';
    default: return 'X';
  }
}

int WYKONb(int letter) {
  for (const MenuItem& m : kItems)
    if (m.letter == letter) {
      NRoper = m.item;
      return 1;
    }
  return 0;
}

int WYKONcc() {
  if (!(MACsta & 2) && keyboardNext()) WypDat(2330);
  const int k = getzn("*", "*", 2);
  if (k == kKeyEnter) return 1;
  if (k < 0) return WYKONb(WYKONa(k));
  return WYKONb(k);
}

int WYKON3() {
  drawMenu();
  if (NRoper < 0) NRoper = -NRoper;
  if (MACnr < 0) {
    MACnr = -MACnr;
    if (MACnr <= 99) MACwyg();
    MACnr %= 100;
  }
  for (;;) {
    arrow(true);
    const int chosen = WYKONcc();
    arrow(false);
    if (!chosen) continue;
    const int r = runItem(NRoper);
    if (r == 2) continue;
    return r;
  }
}

// ------------------------------------------------------------ databases

namespace {

// The per-database state before each choice.
void resetDatabaseState() {
  RDwe3 = 0;
  TABjak = 0;
  MENwskIm = MENwskI1 = MENwskI = 0;
  LISPOL = 0;
  WSKmas = 0;
  nrind = 0;
  LIklu = 0;
  LISwsk = 0;
  std::memset(MISTA, 0, sizeof MISTA);
  wskmen0 = 512;
  wskmen1 = 0x4000;
  WARmm = -1;
  nrmas0 = -1;
  NRszu = -1;
  llind[0] = 64;
  MACnr = 1;
  MACsta = 8;
}

}  // namespace

int WYKON2() {
  if (OTWbaz0(0, 'r', 'r', 'r') != 0) return -1;
  if (CZYTopi(0, nrmas0) != 0) return -1;
  nrmas0 = nrmas;
  if (CZYTopiz(0) != 0 || CZYTopi1(0, nrmas0) != 0) return -1;
  // The loans file beside the database: an import keeps every copy it
  // holds (a replaced document keeps their identifiers); of the readers
  // database, the one of the books database its entry names next, so that
  // a reader who holds a loan keeps the identifier.
  JOXotw(0);
  JOXotwPary();
  LISPOL = 0;
  // Writes of an import go through the before-image journal unless J=K.
  if (!(MENwskIm & kMenImNoJournal)) wskop4 = 1;
  // T= gives the table + 1 (9 for no table); without it the database's.
  TABjak = TABjak > 0 ? TABjak - 1 : OPIorg.maskDisplay;
  USTLDR();
  return 0;
}

int WYKON1() {
  resetDatabaseState();
  const int r = argcM > 1 ? MENU0b() : MENU0a(0);
  if (r == -1) return -1;
  if (r == 0) {
    NRoper = 1;
    CLREKRj(12, 17);
    Ramka(12, 28, 17, 46);
    EKRpri1(1430, "otwieranie bazy");
    EKRpri1(1531, "#P");
    if (WYKON2() == 0) {
      MACsta = 0;
      MAClic = 0;
      while (WYKON3() == 0) {
      }
      MACsta = 8;
    }
  }
  ZAMbazX();
  HLPzam();
  return 0;
}

// ------------------------------------------------------------------ the run

namespace {

// The start-up: a document list, its own help file daqv.hlp (without it the
// program ends at once, and with exit code 0) and the input history.
constexpr ProgramStart kStart = {
    .word = "DAQ", .ident = "5DAQ", .area = 3, .help = ".\\daqv.hlp", .noHelp = 0,
    .list = true, .keys = true, .history = true, .call = nullptr, .own = nullptr};

// The program-wide switches, once before the first database.
void startState() {
  RDwe = 3;
  RDwy = 3;
  EKRdlw = 80;
  wsklic = 1;
  dzwon = 1;
  czylicS = 1;
  wprtst = wskdop1 = wskdop2 = HLPwsk = HLPmas = 0;
  pollit = 0;
  WskSygnMod = baz0 = DRUnrw = NRba = RodSzu = 0;
  EKRpoc = 0;
  czylicI = 0;
  Has[0] = 0;
}

}  // namespace

int DAQmain(int argc, char** argv) {
  if (const int started = STARTprog(kStart, argc, argv); started != kStartGoOn) return started;
  startState();
  KURSOR(20);
  int code = 0;
  for (int failed = BLAotwNieudane; WYKON1() == 0; failed = BLAotwNieudane) {
    if (!Has[0] && baz0 == 1) {
      // The one database of the run could not be opened: its work was not
      // done, and the run does not end with 0.
      if (BLAotwNieudane != failed) code = 1;
      break;
    }
    baz0 = 2;
  }
  STARTkon();
  CLREKR0();
  KURSOR(20);
  GOTOXY2(0x1000);
  // A write that failed (an export, a list) ends the run with 5.
  return BLAwewyKod(code);
}
