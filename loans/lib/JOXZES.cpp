// The statements menu and its reports: see JOXZES.h.
#include "loans/lib/JOXZES.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/CzytJox.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXPRZ.h"
#include "loans/lib/JOXSTA.h"
#include "loans/lib/JOXTYS.h"
#include "platform/dosfile.h"
#include "storage/btree.h"

namespace loans {

namespace {

// A YYMMDD date of the loans file as DD.MM.CCYY (the window's century).
void showDate6(int pos, const uint8_t* d) {
  char t[7];
  std::memcpy(t, d, 6);
  t[6] = 0;
  WYPdat1(t, pos);
}

// A CCYYMMDD date as DD.MM.CCYY.
void showDate8(int pos, const char* d) {
  const char text[11] = {d[6], d[7], '.', d[4], d[5], '.', d[0], d[1], d[2], d[3], 0};
  EKRpri1(pos, text);
}

// A reader identifier decoded for the screen; under restricted access a
// star for each of its characters, as the readers panel shows it.
void readerText(const uint8_t* id32, char* out) {
  KLUdek(id32, out, kIdLen);
  out[kIdLen] = 0;
  if (!NIEczyt) return;
  int end = kIdLen;
  while (end > 0 && out[end - 1] == ' ') --end;
  for (int i = 0; i < end; ++i) out[i] = '*';
}

// The loans file has an index of this symbol.
bool hasIndex(const char* symbol) {
  int32_t count = 0;
  return INFORB(FDjox, symbol, &count) != ST_NOINDEX;
}

// The frame and the period lines of the two counts.
void countFrame(const char* title) {
  CLREKR();
  MENUsep2("     LICZENIE     ");
  EKRpri1(131, title);
  Ramka(3, 20, 13, 60);
  EKRpri1(522, "Od:                 do:");
  showDate8(526, LAXopis.from);
  showDate8(546, LAXopis.to);
  EKRpri1(722, "Do dnia:");
}

// The next entry of st after the one in its image (reference ref), in the
// order of the loan days: false at the end.
bool nextSt(int32_t* ref) { return INDgetDni("st", ref, 'N') == 0; }

// The work file of the readers count.
const char kSor[] = "jox.sor";
int32_t FDsor = 0;
// This run made jox.sor: only then is it removed (one found there belongs
// to another count, perhaps of a live program).
bool sorMade = false;

}  // namespace

// ---- the menu

int ZEStaw() {
  int pos = 0;
  for (;;) {
    CLREKR();
    MENU2c();
    EKRpri1(324, MZ("Zestawienia, statystyka, ..."));
    int key = 0;
    while (LAXustcc(&pos, &key) == 0) {
    }
    if (key == 'V') PoId0 = 2;
    const int item = pos;
    switch (item) {
      case 0: HLPszu("zes", 0); break;
      case 1: HLPszu("zes", 1); break;
      case 2: ZSTjox(); break;
      case 3: LAXlic(); break;
      case 4: LAXczy(); break;
      case 5: LAXtys(); break;
      case 6: JoxZwr(); break;
      default: return 0;
    }
  }
}

// ---- current loans

int ZSTjox() {
  EKRllpp = 1;
  return ZSTjox1();
}

int ZSTjox1() {
  // Counted over pw, its twin judged with it: an emptied index would give
  // a statement of no loans.
  if (JOXspojnyPrzed("LWPW") != 0) return 0;
  CLREKR();
  MENUsep2(MZ("ZEST.WYPOŻYCZONYCH"));
  EKRpri1(129, MZ("ZESTAWIENIE  WYPOŻYCZEŃ"));
  Ramka(3, 20, 13, 60);
  int32_t all = 0;
  INFORB(FDjox, "pw", &all);
  EKRpri1(622, MZ("Wypożyczonych ogółem:"));
  prid5(645, all);
  EKRpri1(822, MZ("W tym spełniających warunki:"));
  EKRpri1(926, MZ("wypożyczeń:            0"));
  EKRpri1(1126, MZ("czytelników:           0"));
  uint8_t previous[kIdLen] = {};
  int32_t loans = 0, readers = 0;
  for (char mode = 'A'; CzytJoxP(mode) == 0; mode = 'N') {
    char shown[kIdLen + 1] = {};
    readerText(PTRideWP, shown);
    EKRpri1(522, shown);
    if (std::memcmp(previous, PTRideWP, kIdLen) != 0) ++readers;
    std::memcpy(previous, PTRideWP, kIdLen);
    ++loans;
    prid5(945, loans);
    prid5(1145, readers);
  }
  CZYpotw1(2228);
  return 0;
}

// ---- visits

void LAXlic1(VisitGroup* groups, int* n, const uint8_t* id32) {
  char label[8] = {};
  int k = 0;
  for (int i = 0; i < kIdLen && k < 7; ++i)
    if (id32[i] >= 1 && id32[i] <= 63) label[k++] = static_cast<char>(DEKODz(id32[i]));
  if (k == 0) return;
  for (int g = 0; g < *n; ++g)
    if (std::memcmp(groups[g].label, label, static_cast<size_t>(k) + 1) == 0) {
      if (groups[g].count < kVisitTop) ++groups[g].count;
      return;
    }
  if (*n >= kVisitGroups) return;
  std::memcpy(groups[*n].label, label, sizeof label);
  groups[*n].count = 1;
  ++*n;
}

void LAXlic2(const VisitGroup* groups, int n) {
  if (n <= 0) return;
  EKRpri1(1400, "w tym:");
  for (int i = 0; i < n; ++i) {
    const int pos = (15 + i / 5) * 100 + 15 * (i % 5);
    EKRpri1(pos, groups[i].label);
    prild0(6, pos + 8, groups[i].count);
  }
}

int LAXlic() {
  if (!hasIndex("so")) {
    BLAN(545);  // "Odwiedziny nie były dotychczas rejestrowane"
    return 0;
  }
  if (JOXspojnyPrzed("SO") != 0) return 0;
  CLREKR();
  EKRpri1(19, MZ("LICZENIE  ODWIEDZIN (wypożyczenia i zwroty)"));
  if (LAXokr() != 0) return 0;
  countFrame("LICZENIE  ODWIEDZIN");
  EKRpri1(822, "Liczba odwiedzin:");
  EKRpri1(852, "0");
  VisitGroup groups[kVisitGroups] = {};
  int n = 0;
  int32_t visits = 0;
  // The visits in the order of their days (a 1999 visit before those of 2000).
  const bool any = LAXpocz(OPIindO, static_cast<int>(sizeof OPIindO), LAXopis.from);
  int32_t ref = 0;
  while (any && INDgetDni("so", &ref, 'N') == 0) {
    if (LAXdaj3(PTRdatSO, LAXopis.to) == 2) break;
    LAXlic1(groups, &n, PTRideSO);
    showDate6(746, PTRdatSO);
    ++visits;
    prid1(852, visits);
    if (CZYkon() != 0) break;
  }
  showDate8(746, LAXopis.to);
  LAXlic2(groups, n);
  CZYpotw1(2228);
  return 0;
}

// ---- readers

int LAXczy1() {
  sorMade = MAKEX(kSor, 2048) == ST_OK;
  if (!sorMade || OPENX(kSor, 'W', &FDsor) != ST_OK || CREATXa(FDsor, "aa", kIdLen, "a ", 'N', 0) != ST_OK) {
    BLAN(530);  // "Nie można założyć zbioru roboczego"
    return -1;
  }
  return 0;
}

int LAXczy2() {
  if (FDsor != 0) CLOSEX(FDsor);
  FDsor = 0;
  if (sorMade && plat::remove(kSor) != 0) BLAN(55);  // "Błąd przy usuwaniu zbioru roboczego"
  sorMade = false;
  return 0;
}

int LAXczy() {
  if (!hasIndex("st")) {
    BLAN(630);  // "Wypożyczenia nie były dotychczas rejestrowane"
    return 0;
  }
  if (JOXspojnyPrzed("ST") != 0) return 0;
  if (LAXczy1() != 0) {
    LAXczy2();
    return 0;
  }
  CLREKR();
  EKRpri1(20, MZ("LICZENIE CZYTELNIKÓW (tylko wypożyczenia)"));
  if (LAXokr() != 0) {
    LAXczy2();
    return 0;
  }
  countFrame(MZ("LICZENIE CZYTELNIKÓW"));
  DajPoId(15, 0, 1);
  EKRpri1(922, MZ("Liczba czytelników:"));
  EKRpri1(952, "0");
  int32_t readers = 0;
  const bool any = LAXpocz(OPIindS, static_cast<int>(sizeof OPIindS), LAXopis.from);
  int32_t ref = 0;
  while (any && nextSt(&ref)) {
    if (LAXdaj3(PTRdrwST, LAXopis.to) == 2) break;
    if (LAXczyN(1) != 0) continue;
    showDate6(746, PTRdrwST);
    if (ADDKEY(FDsor, "aa", PTRideST, 0, nullptr) == ST_OK) {
      ++readers;
      prid1(952, readers);
    }
    if (CZYkon() != 0) break;
  }
  CZYpotw1(2228);
  LAXczy2();
  return 0;
}

// ---- loans or returns of a period

int JoxZwr2(int32_t a) {
  const int w = EKRpri1(1042, "(");
  const int v = prid1(1042 + w, a);
  EKRpri1(1042 + w + v - 1, ")");
  char id[kIdLen + 1] = {};
  readerText(PTRideST, id);
  EKRpri1(1300, id);
  KLUdek(PTRsygST, id, kIdLen);
  EKRpri1(1340, id);
  EKRpri1(1500, MZ("Wypożyczono:"));
  showDate6(1515, PTRdrwST);
  if (std::memcmp(PTRdrzST, "000000", 6) == 0) {
    EKRpri1(1700, MZ("Nie zwrócono   "));
  } else {
    EKRpri1(1700, MZ("Zwrócono:   "));
    showDate6(1715, PTRdrzST);
  }
  EKRpri1(2218, MZ(" Naciśnij jakiś klawisz (F10 - koniec) "));
  if (getzn("*", "*", 0) == kKeyF10) return -1;
  EKRpri1(1042, "                    ");
  for (int r : {13, 15, 17, 22}) CLREKRi(r);
  return 0;
}

int JoxZwr1(bool* returns, bool* any) {
  CLREKR();
  EKRpri1(0, MZ("Wypożyczenia (W) czy zwroty (Z) (\"?\" - help, \"Enter\" - rezygnować)"));
  DISPpod(0, 14);
  DISPpod(0, 29);
  int k = 0;
  for (;;) {
    GOTOXY2(0x1000 + 70);
    k = getzn("*", "*", 2);
    if (k == kKeyF1) k = '?';
    if (k == kKeyF10 || k == kKeyEnter) return -1;
    if (k == '?') HLPszu("zes", 0);
    if (k == 'W' || k == 'Z') break;
  }
  *returns = k == 'Z';
  if (LAXokr() != 0) return -1;
  // Returns from the first loan on (one made before the period may come
  // back inside it), loans from the period's first day.
  *any = LAXpocz(OPIindS, static_cast<int>(sizeof OPIindS), *returns ? nullptr : LAXopis.from);
  return 0;
}

int JoxZwr() {
  bool returns = false, any = false;
  if (JOXspojnyPrzed("ST") != 0) return 0;
  if (JoxZwr1(&returns, &any) != 0) return 0;
  CLREKR();
  EKRpri2(25, MZ(" WYPOŻYCZENIA / ZWROTY "));
  EKRpri1(200, returns ? " Zwroty:" : MZ("Wypożyczenia:"));
  showDate8(214, LAXopis.from);
  EKRpri1(225, "-");
  showDate8(227, LAXopis.to);
  EKRpri1(1000, MZ("Opracowanie wypożyczeń z dnia"));
  int32_t a = 1;
  int32_t ref = 0;
  while (any && nextSt(&ref)) {
    showDate6(1031, PTRdrwST);
    const uint8_t* tested = returns ? PTRdrzST : PTRdrwST;
    // An open loan's return date "000000" lies before every period.
    if (LAXdaj3(tested, LAXopis.from) != 1 && LAXdaj3(tested, LAXopis.to) != 2) {
      if (JoxZwr2(a) != 0) return 0;
      ++a;
    } else if (!returns && LAXdaj3(tested, LAXopis.to) == 2) {
      return 0;
    }
    if (CZYkon() != 0) return 0;
  }
  return 0;
}

}  // namespace loans
