#include "loans/admin/LAX.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDEF.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSTA.h"
#include "loans/lib/JOXSTART.h"
#include "loans/lib/JOXWYN.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/VER.h"

namespace lax {

int32_t LISTA[kLIPlis];
int32_t LISPOL = 0;
int32_t LIPlis = kLIPlis;
int32_t LISTAp = 0, LISTAk = 0;
int Szer = 17;

namespace {

using loans::EKRpri;
using loans::EKRpri1;

// ---------------------------------------------------------------- the list

// The list file being read and the state of its number reader.
int fdLista = -1;
char blok[2048];
int32_t blokN = 0, blokP = 0;

int nastBajt() {
  if (blokP >= blokN) {
    blokN = plat::read_input(fdLista, blok, sizeof blok);
    blokP = 0;
    if (blokN <= 0) {
      blokN = 0;
      return -1;
    }
  }
  return static_cast<uint8_t>(blok[blokP++]);
}

bool cyfra(int c) { return c >= '0' && c <= '9'; }

}  // namespace

void LIS2bZer() { blokN = blokP = 0; }

int LIS2b(int32_t* number) {
  for (;;) {
    int c = nastBajt();
    while (c >= 0 && !cyfra(c)) c = nastBajt();
    if (c < 0) return -1;
    // A run of digits past the largest document number is no document's:
    // passed over, never wrapped into a small one.
    plat::DigitRun run(kDocNumberMax);
    for (; c >= 0 && cyfra(c); c = nastBajt()) run.add(static_cast<char>(c));
    if (run.result(number) == plat::kNumberRead) return 0;
  }
}

int LISdod(int32_t number) {
  for (int32_t i = 0; i < LISPOL; ++i)
    if (LISTA[i] == number) return 1;
  if (LISPOL >= LIPlis) return -1;
  LISTA[LISPOL++] = number;
  return 0;
}

int LIS2a() {
  std::memcpy(ROZdom, "zaz", 4);
  for (;;) {
    CLREKRi(22);
    EKRpri1(2100, MZ("Podaj nazwę listy (\"?\" - help, \"Enter\" - rezygnować):"));
    GOTOXY2(0x1000 + 2200);
    char answer[64] = {};
    if (loans::scanjw(answer, 60) == 0) return -1;
    if (std::strchr(answer, ' ')) {
      loans::BLAD(MZ("Nazwa zawiera spację"));
      continue;
    }
    std::strcpy(ROBtmp, answer);
    int n = static_cast<int>(std::strlen(ROBtmp));
    if (n > 0 && ROBtmp[n - 1] == '?') {
      loans::HLPdir();
      continue;
    }
    // The default extension: a trailing '.' means none, a '.' among the
    // last five characters keeps the name's own.
    if (ROBtmp[n - 1] == '.') {
      ROBtmp[n - 1] = 0;
    } else {
      bool own = false;
      for (int i = n > 5 ? n - 5 : 0; i < n; ++i) own = own || ROBtmp[i] == '.';
      if (!own) std::strcat(ROBtmp, ".zaz");
    }
    return 0;
  }
}

int LIS2c(int fd) {
  fdLista = fd;
  LISPOL = 0;
  LIS2bZer();
  int full = 0;
  int32_t number = 0;
  while (LIS2b(&number) == 0) {
    if (LISdod(number) < 0) {
      full = 1;
      break;
    }
  }
  fdLista = -1;
  return full;
}

int LIS2() {
  if (LIS2a() != 0) return -1;
  const int fd = plat::open_input(ROBtmp, kNumberListMax);
  if (fd < 0) {
    if (plat::not_plain(errno) || errno == EFBIG) loans::BLAwejN(0, ROBtmp);
    else loans::BLAD(MZ("Nie można otworzyć zbioru"));
    CLREKRi(24);
    return -1;
  }
  if (LIS2c(fd) != 0) {
    loans::BLAD(MZ("Przepełnienie listy"));
    CLREKRi(24);
  }
  plat::close_settled(fd);
  return 0;
}

int LISgru() {
  EKRpri1(1800, MZ("Od którego dokumentu zaznaczyć (zero gdy rezygnować)"));
  GOTOXY2(0x1000 + 1855);
  int od = 0;
  loans::scanjwn(&od);
  if (od <= 0) return 0;
  EKRpri1(1900, MZ("Do którego dokumentu zaznaczyć (zero gdy rezygnować)"));
  GOTOXY2(0x1000 + 1955);
  int doN = 0;
  loans::scanjwn(&doN);
  if (doN <= 0) return 0;
  if (doN < od) {
    loans::BLAD(MZ("Numer końcowy mniejszy od początkowego"));
    return 0;
  }
  LISTAp = od;
  LISTAk = doN;
  LISPOL = -1;
  return 0;
}

int LIS() {
  for (;;) {
    CLREKR();
    KURSOR(0);
    loans::EKRpri2(218, MZ(" Działania na liście zaznaczonych dokumentów "));
    const bool jest = LISPOL != 0;
    loans::EKRpri3(505, MZ("wczytaj listę"), 0);
    if (jest) EKRpri1(518, MZ(" (kasuj poprzednią)"));
    if (!jest) loans::EKRpri3(705, MZ("zaznacz grupę dokumentów"), 0);
    if (jest) loans::EKRpri3(905, MZ("kasuj listę"), 0);
    loans::EKRpri4(1105, "koniec", 0, 3);
    GOTOXY2(1200);
    const int k = loans::getzn("*", "*", 2);
    switch (k) {
      case 'W': LIS2(); break;
      case 'Z':
        if (!jest) LISgru();
        break;
      case 'K': LISPOL = 0; break;
      case 'C':
      case kKeyF10: return 0;
      default: break;
    }
  }
}

// ---------------------------------------------------------- the description

namespace {

// The row being entered.
int cur = 0;

// A text shown directly on the message line with the wait for Esc; -1.
int tekst(const char* t) {
  loans::BLAD(t);
  CLREKRi(24);
  return -1;
}

}  // namespace

// Classifier and parameter of the row being entered; as the desk's, the
// texts of a refusal shown directly.
int LAXqqU4() {
  const int r = cur + 8;
  EKRpri(23, 7, "numer algorytmu: 1 ... 99,", EnoriZ);
  EKRpri(23, 34, "\"Enter\" - rezygnacja, \"?\" - help", EnoriZ);
  int alg = 0;
  for (;;) {
    EKRpri(r, 50, "algorytm:   ", EnoriZ);
    GOTOXY2(r * 100 + 60);
    if (loans::scanjwn2(&alg, "alg") == 0) return -1;
    if (alg != 0) break;
    tekst("Niepoprawny numer");
  }
  loans::LAXopis.classifier[cur] = static_cast<uint8_t>(alg);
  loans::LAXopis.parameter[cur] = 0;
  const int q = loans::ALGOR(cur, -2);
  if (q == -1) return -1;
  if (q == 0) return 0;
  CLREKRi(23);
  EKRpri(23, 7, MZ("\"?\" - help, \"Enter\" - rezygnacja"), EnoriZ);
  EKRpri(r, 64, "parametr:", EnoriZ);
  GOTOXY2(r * 100 + 74);
  char topic[4] = {'a', 'l', static_cast<char>('0' + alg), 0};
  int par = 0;
  if (loans::scanjwn2(&par, topic) == 0) return -1;
  loans::LAXopis.parameter[cur] = static_cast<int16_t>(par);
  CLREKRi(23);
  return 0;
}

// One row: no database question (every row is of the one database); an
// empty field name ends the rows, an unknown name or an empty subfield
// name asks the row again.
int LAXqqU1() {
  const int r = cur + 8;
  for (;;) {
    CLREKRi(r);
    CLREKRi(23);
    loans::LAXopis.database[cur] = 0;
    loans::EKRllpp = 0;
    const int e = loans::LAXqqU3(r, 8);
    if (e == -2) return -1;
    if (e == -1) continue;
    loans::LAXopis.element[cur] = static_cast<int16_t>(e);
    if (LAXqqU4() == 0 && loans::ALGOR(cur, -1) != -1) {
      CLREKRi(23);
      return 0;
    }
  }
}

int LAXqqU() {
  EKRpri(6, 0, MZ("Podaj podpola, dla których przygotować statystykę"), EnoriZ);
  int n = 0;
  while (n < loans::kLaxRows) {
    cur = n;
    loans::LAXopis.n = static_cast<int16_t>(n + 1);
    if (LAXqqU1() != 0) break;
    ++n;
    // The co-occurrence classifier counts one subfield by itself: the rows
    // after it would count nothing.
    if (n == 1 && loans::LAXopis.classifier[0] == 12) break;
  }
  loans::LAXopis.n = static_cast<int16_t>(n);
  return n == 0 ? -1 : 0;
}

int DISPlax() {
  CLREKR1O(0, 80, 4, 25);
  EKRpri(4, 0, MZ("Do statystyki wybrano następujące podpola:"), EnoriZ);
  EKRpri(6, 0, "      pole          podpole       algorytm  parametr", EnoriZ);
  for (int i = 0; i < loans::LAXopis.n && i < loans::kLaxRows; ++i) {
    const int e = loans::LAXopis.element[i];
    char name[13];
    loans::LAXnazEl(0, loans::LAXpole(0, e), name);
    EKRpri(7 + i, 6, name, EnoriZ);
    loans::LAXnazEl(0, e, name);
    EKRpri(7 + i, 20, name, EnoriZ);
    char num[3] = "  ";
    loans::itoa0(loans::LAXopis.classifier[i], num, 2);
    EKRpri(7 + i, 37, num, EnoriZ);
    std::memcpy(num, "  ", 2);
    loans::itoa0(static_cast<uint32_t>(loans::LAXopis.parameter[i]), num, 2);
    if (loans::LAXopis.parameter[i] == 0) num[1] = '0';
    EKRpri(7 + i, 47, num, EnoriZ);
  }
  return 0;
}

int LAXqqq() {
  const int asked = EKRpri(3, 0, MZ("Czy wczytać opis statystyki [T/N, Enter = rezygnacja]"), EnoriZ);
  EKRpri(4, 5, MZ("(F1 - help operatora, Shift + F1 - help użytkownika,"), EnoriZ);
  EKRpri(4, 58, "F10 - rezygnuj)", EnoriZ);
  KURSOR(1);
  int k = 0;
  for (;;) {
    GOTOXY2(300 + asked + 1);
    k = loans::getzn("*", "*", 2);
    if (k == kKeyF1) loans::HLPszu("stb", 0);
    else if (k == kKeyShiftF1) loans::HLPszu("stb", 1);
    else if (k == kKeyF10 || k == kKeyEnter || k == '\r') return -1;
    else if (k == 'T' || k == 'N') break;
  }
  if (k == 'N') {
    if (LAXqqU() != 0) return -1;
    const int n = loans::LAXopis.n;
    CLREKRi(23);
    EKRpri(n + 10, 0, MZ("Czy zapisać opis statystyki [T/N]"), EnoriZ);
    GOTOXY2((n + 10) * 100 + 37);
    if (loans::getzn("TN", "", 2) == 'T') loans::PISZlax(n + 12);
  } else if (loans::CZYTlax() != 0) {
    return -2;
  } else {
    // A description made on another database may name a subfield this one
    // lacks: said, and the description is not taken.
    for (int i = 0; i < loans::LAXopis.n && i < loans::kLaxRows; ++i)
      if (!loans::CZYpole(loans::LAXopis.element[i], 0)) {
        loans::BLAN(135);  // "Brak takiego podpola"
        return -2;
      }
  }
  DISPlax();
  const int n = loans::LAXopis.n;
  const int counted = EKRpri(n + 9, 0, MZ("Liczyć dokumenty (D) czy wystąpienia podpola (P), Enter = rezygnacja"), EnoriZ);
  EKRpri(n + 9, 18, "D", EreviZ);
  EKRpri(n + 9, 46, "P", EreviZ);
  for (;;) {
    GOTOXY2((n + 9) * 100 + counted + 1);
    k = loans::getzn("*", "*", 2);
    if (k == kKeyF1 || k == '?') {
      loans::HLPszu("stb", 0);
      continue;
    }
    if (k == kKeyF10 || k == kKeyEnter || k == '\r') return -2;
    if (k == 'D' || k == 'P') break;
  }
  loans::LAXele = 0;
  if (k == 'P') loans::LAXqqP(n + 9);
  return 0;
}

int LAXdef() {
  for (;;) {
    CLREKR1O(0, 80, 3, 25);
    const int r = LAXqqq();
    if (r == -1) return -1;
    if (r == 0 && loans::LAXprz(kLaxLicz) == 0) return 0;
  }
}

// ------------------------------------------------------- the walk, results

namespace {

// Reads document n of the database and hands it to the classification as
// the core's current document: its texts in BUFOR1, its entries in
// OPIdok1 (the structure was put in OPIstr when the database was opened).
// loans::CZYTbaz's result: 0 read, 1 deleted or unreadable, -1 beyond.
int czytaj(int32_t n) {
  const int r = loans::CZYTbaz(0, n);
  if (r != 0) return r;
  BUFOR1 = reinterpret_cast<unsigned char*>(loans::PTRB2);
  const int count = loans::OPIdokD.count < kDocEntryRoom ? loans::OPIdokD.count : kDocEntryRoom;
  OPIdok1.h.count = static_cast<int16_t>(count);
  for (int i = 0; i < count; ++i) {
    OPIdok1.e[i].element = loans::OPIdokD.element[i];
    OPIdok1.e[i].position = static_cast<uint16_t>(loans::OPIdokD.position[i]);
  }
  return 0;
}

// Classifies and counts the document just read; -1 when the operator
// stopped the walk.
int jeden(int32_t n) {
  loans::prild0(9, 2123, n);
  loans::OPRdokB();
  return loans::CZYkon();
}

}  // namespace

int LAXtysB() {
  bool lista = false;
  if (LISPOL != 0) {
    EKRpri1(1900, MZ("Statystyka dla całej bazy "));
    EKRpri1(1926, MZ("czy tylko zaznaczonych dokumentów"));
    loans::EKRpriS(1921, "b");
    loans::EKRpriS(1936, "z");
    GOTOXY2(1962);
    lista = loans::getzn("BZ", "", 2) == 'Z';
  }
  EKRpri1(2100, "Opracowanie dokumentu");
  if (lista && LISPOL > 0) {
    for (int32_t i = 0; i < LISPOL; ++i) {
      const int32_t n = LISTA[i];
      if (czytaj(n) != 0) {
        loans::BLAD(MZ("Nie można odczytać dokumentu"));
        CLREKRi(24);
        continue;
      }
      if (jeden(n) != 0) return 0;
    }
    return 0;
  }
  const int32_t od = lista ? LISTAp : 1;
  const int32_t doN = lista ? LISTAk : INT32_MAX;
  for (int32_t n = od; n <= doN && n > 0; ++n) {
    const int r = czytaj(n);
    if (r < 0) break;
    if (r != 0) continue;
    if (jeden(n) != 0) break;
  }
  return 0;
}

namespace {

void put(int col, const char* text) { std::memcpy(loans::WYNlin + col, text, std::strlen(text)); }

// The work line cut at len, written from Mazovia and shown on row (none
// when -1).
int naglowek(int row, int len) {
  loans::WYNlin[len] = 0;
  if (row >= 0) EKRpri(row, 0, loans::WYNlin, EnoriZ);
  return loans::PISZwyn1(0, 1);
}

void puste() { std::memset(loans::WYNlin, ' ', loans::kWynLine - 1); }

}  // namespace

// LAX's header: always the date line, the title of one database, the
// counted subfield, a blank database line, the names of the fields and
// subfields with the count's heading, the rule.
int LAXwyp0() {
  using loans::LAXopis;
  const int n = LAXopis.n;
  const int w = Szer;
  char d[8];
  loans::ALGdzis(d);
  puste();
  put(0, "Opracowano dnia:");
  const char form[11] = {d[0], d[1], d[2], d[3], '.', d[4], d[5], '.', d[6], d[7], 0};
  put(17, form);
  if (naglowek(-1, 27) != 0 || loans::PISZwyn1(-1, 0) != 0) return -1;
  // The title names the counted database: its path's last part, without
  // folders and extension.
  puste();
  std::string title = std::string("Statystyka dla bazy ") + plat::base_name(loans::NAZbazK);
  title.resize(std::min<size_t>(title.size(), loans::kWynLine - 1));
  put(0, title.c_str());
  if (naglowek(0, static_cast<int>(title.size())) != 0 || loans::PISZwyn1(-1, 0) != 0) return -1;
  if (loans::LAXele > 0) {
    char field[13], sub[13];
    loans::LAXnazEl(0, loans::LAXpole(0, loans::LAXele), field);
    loans::LAXnazEl(0, loans::LAXele, sub);
    std::memset(loans::WYNlin, 0, loans::kWynLine);
    std::strcpy(loans::WYNlin, MZ("Wyniki dotyczą pola "));
    std::strcat(loans::WYNlin, field);
    std::strcat(loans::WYNlin, " podpola ");
    std::strcat(loans::WYNlin, sub);
    if (naglowek(1, static_cast<int>(std::strlen(loans::WYNlin))) != 0 || loans::PISZwyn1(-1, 0) != 0) return -1;
  }
  puste();
  if (naglowek(2, n * w) != 0) return -1;
  for (int line = 1; line <= 2; ++line) {
    puste();
    for (int k = 0; k < n; ++k) {
      const int e = LAXopis.element[k];
      char name[13];
      loans::LAXnazEl(0, line == 1 ? loans::LAXpole(0, e) : e, name);
      std::memcpy(loans::WYNlin + k * w, name, std::strlen(name));
    }
    if (line == 1) put(n * w, "    liczba");
    if (naglowek(2 + line, n * w + 10) != 0) return -1;
  }
  std::memset(loans::WYNlin, '-', static_cast<std::size_t>(n * w + 16));
  return naglowek(5, n * w + 16);
}

int LAXwyp() {
  CLREKR();
  if (LAXwyp0() != 0 || loans::LAXwyp1() != 0) return -1;
  return loans::LAXwyp2(loans::FDwyn);
}

int LAXtys() {
  CLREKR();
  GOTOXY2(0x1000 + 63);
  loans::LAXrodz = 1;
  if (LAXdef() != 0) return -1;
  loans::LAXzer();
  Szer = loans::LAXopis.n > 4 ? 13 : 17;
  loans::WYNszer = Szer;
  loans::WYNlicz = kLaxLicz;
  loans::WYNmaxLin = kLaxLinie;
  loans::WYNdata = 1;
  if (loans::PISZwyn0(loans::LAXopis.n + 11) != 0) return -1;
  const std::size_t l = strnlen(ROBtmp, sizeof loans::WYNnaz - 1);
  std::memcpy(loans::WYNnaz, ROBtmp, l);
  loans::WYNnaz[l] = 0;
  KURSOR(0);
  LAXtysB();
  const int r = LAXwyp();
  loans::PISZwyn2();
  return r;
}

// ----------------------------------------------------------------- menus

namespace {

void strzalka(int pos, bool on) {
  const int row = 2 * pos + 8;
  if (on) loans::StrzP(row, 7, 5);
  else EKRpri1(row * 100 + 7, "     ");
}

// One key of the main menu: 1 take the highlighted item, 0 move only.
int WYKONcc() {
  if (keyboardNext() && loans::macro[0] == 0) loans::WypDat(2330);
  GOTOXY2(2479);
  const int k = loans::getzn("*", "*", 2);
  switch (k) {
    case kKeyEnter: return 1;
    case 'C': case 'X': case kKeyF10: case kKeyCtrlF10: NRoper = 6; return 1;
    case 'S': NRoper = 4; return 1;
    case 'Z': NRoper = 2; return 1;
    case kKeyAltK: NRoper = 7; return 1;
    case kKeyHome: NRoper = 2; return 0;
    case kKeyEnd: NRoper = 6; return 0;
    case kKeyUp:
      if (NRoper > 2) NRoper -= 2;
      return 0;
    case kKeyDown:
      if (NRoper < 6) NRoper += 2;
      return 0;
    default: return 0;
  }
}

}  // namespace

int WYKON3() {
  KURSOR(0);
  loans::MENU1lax();
  for (;;) {
    strzalka(NRoper, true);
    const int take = WYKONcc();
    for (int p = 2; p <= 6; p += 2) strzalka(p, false);
    if (!take) continue;
    switch (NRoper) {
      case 2: LIS(); return 0;
      case 4: LAXtys(); return 0;
      case 6: return -1;
      default: {
        char sym[12] = {};
        CLREKRi(22);
        EKRpri1(2200, MZ("Podaj symbol kolorów:"));
        GOTOXY2(0x1000 + 2222);
        loans::scanjw(sym, 8);
        if (sym[0]) EKRust1(sym);
        NRoper = 4;
        return 0;
      }
    }
  }
}

int WYKON2() {
  loans::EKRllpp = 0;
  // A night job's keys: the entry's key script, played as JOX and JOXADM
  // play theirs, from the opening's first message on.
  loans::STAskr();
  loans::WYKON2b();
  // The loans file is opened read-only beside the database when it is
  // there; the statistics never read it, so a missing one is not made.
  const int fd = plat::open_plain(loans::PTRB0 + 2000);
  const bool jox = fd >= 0;
  if (jox) plat::close_settled(fd);
  if (loans::OTWbaz0(0, 'r', 'r', 'r', jox ? 'r' : 0) != 0) return -1;
  loans::WYKON2m(0);
  if (loans::CZYTopi(0, loans::nrmas0[0]) != 0) {
    loans::ZAMbaz(0);
    return -1;
  }
  loans::OPIust(0);
  loans::WYKON2c();
  // The classification reads the structure where the core keeps it.
  OPIstr = loans::OPIstrD[0];
  return 0;
}

int WYKON1() {
  LISPOL = 0;
  LIPlis = kLIPlis;
  loans::MENUzerP();
  loans::MACzer();
  if (loans::MENU0b() != 0) return -1;
  // The entry's options may have set JOX's first item meanwhile.
  NRoper = 4;
  if (WYKON2() == 0) {
    while (WYKON3() == 0) {
    }
  }
  loans::ZAMbaz(0);
  return 0;
}

}  // namespace lax

int LAXmain(int argc, char** argv) {
  return loans::STAmain(
      argc, argv, "ALAX", "LAX",
      [] {
        loans::EKRpri1(300, "Poprawne wywolanie programu: LAX bazospis");
        GOTOXY2(0x1000 + 400);
      },
      [] {
        loans::DajBufory();
        // The counters the statistics of this program use: the first
        // 16 384 of the shared counter array.
        loans::PTRBS = reinterpret_cast<char*>(loans::LAXlicz);
      },
      lax::WYKON1);
}
