// NUX's standards screens F5 to F9 and Ctrl+F9: printer defaults, the
// internal code page, the operations allowed in mode P and for the marked
// list, the defaults word and date form, and the forced macro.  Each
// changes the OrgRecord in memory; the standards menu stores it.
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/DRUK.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "platform/number.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXstnd.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"

namespace {

// The question convention of F7 to F9: the current answer shown, then T,
// N or Enter.  The key read.
int ask(const char* question, bool yes) {
  printN(1);
  printw(question);
  NUXtani(yes ? 0 : 1);
  return CZYtak2();
}

// A question whose T sets the bit (sense yes-when-set).
void yesWhenSet(uint16_t* word, uint16_t bit, const char* question) {
  const int k = ask(question, (*word & bit) != 0);
  if (k == 'T') *word |= bit;
  else if (k == 'N') *word &= static_cast<uint16_t>(~bit);
}

// A question whose T clears the bit (sense no-when-set; also the allowed
// operations, whose set bit means "not allowed").
void noWhenSet(uint16_t* word, uint16_t bit, const char* question) {
  const int k = ask(question, (*word & bit) == 0);
  if (k == 'T') *word &= static_cast<uint16_t>(~bit);
  else if (k == 'N') *word |= bit;
}

}  // namespace

// Up to 3 digits typed at the cursor: the number, -1 when none.
int NUXdru1() {
  char text[8] = {};
  const int n = scanjw(text, 3);
  if (n <= 0) return -1;
  int32_t v = 0;
  size_t used = 0;
  if (plat::number_digits(std::string_view(text, static_cast<size_t>(n)), INT32_MAX, &v, &used) != plat::kNumberRead ||
      used != static_cast<size_t>(n))
    return -1;
  return v;
}

namespace {

struct Bit {
  uint16_t bit;
  const char* text;
};

}  // namespace

int32_t NUXdruWord(int width, int blank, bool documents, bool pages) {
  if (width < 30) width = 30;
  if (width > 80) width = 80;
  if (blank < 0 || blank > 5) blank = 1;
  return (width * 10 + blank) * 256 + (documents ? 4 : 0) + (pages ? 2 : 0);
}

int NUXdru0(int* width, int* blank, bool* documents, bool* pages) {
  // The list entry's values when it gives them, else the database's when
  // it has a word, else those held so far.
  *width = DRUdlw;
  *blank = DRUods;
  *pages = DRUwsk2 != 0;
  *documents = DRUwsk3 != 0;
  auto take = [&](int32_t word, bool onlySet) {
    const int w = (word / 256 % 10000) / 10, b = (word / 256) % 10;
    if (w != 0 || !onlySet) *width = w;
    if (b != 0 || !onlySet) *blank = b;
    if ((word & 4) || !onlySet) *documents = (word & 4) != 0;
    if ((word & 2) || !onlySet) *pages = (word & 2) != 0;
  };
  if (OPIorg.printSettings != 0) take(OPIorg.printSettings, false);
  if (MENdru != 0) take(MENdru, true);
  return 0;
}

int NUXdru2(int width, int blank, bool documents, bool pages) {
  printN(2);
  printw(MZ("Odpowiedz \"t\" lub \"n\":"));
  printN(1);
  // Enter keeps the current answer.
  printw(MZ("Czy numerować strony:"));
  printw(" ");
  pages = NUXtak(pages ? 1 : 0) == 0;
  printN(1);
  printw(MZ("Czy numerować dokumenty:"));
  printw(" ");
  documents = NUXtak(documents ? 1 : 0) == 0;
  OPIorg.printSettings = NUXdruWord(width, blank, documents, pages);
  return 0;
}

int NUXdru() {
  int width = 0, blank = 0;
  bool pages = false, documents = false;
  NUXdru0(&width, &blank, &documents, &pages);
  CLREKR();
  EKRpri2(226, "USTAW PARAMETRY DRUKARKI");
  GOTOXY2(500);
  KURSOR(1);
  printw(MZ("Podaj liczbę znaków w wierszu"));
  printw1(" ($$$):", width);
  int v = NUXdru1();
  if (v >= 0) width = v;
  printN(1);
  printw(MZ("Podaj liczbę wierszy między dokumentami"));
  printw1(" ($$$):", blank);
  v = NUXdru1();
  if (v >= 0) blank = v;
  printN(1);
  printw(MZ("Podaj dozwoloną liczbę drukowanych dok."));
  printw1(" ($$$):", OPIorg.printSetting2);
  v = NUXdru1();
  if (v >= 0) OPIorg.printSetting2 = static_cast<int16_t>(v);
  NUXdru2(width, blank, documents, pages);
  KURSOR(0);
  return 0;
}

int NUXkod() {
  if (Ildok != 0) return 0;
  CLREKR();
  EKRpri2(226, MZ(" USTAWIENIE WEWNĘTRZNEGO KODU BAZY "));
  EKRpri1(500, MZ("Podaj kod: Mazovia (M), IBM Latin 2 (L), ISO Latin 2 (I) lub Windows 1250 (W):"));
  // The question fills its row: Enter's answer on the row below.
  GOTOXY2(0x1000 + 600 + EKRpri1(600, MZ("(Enter = bez zmian)")) + 1);
  KURSOR(1);
  const int k = getznA("MLIW\n", 2);
  KURSOR(0);
  const char* const codes = "MLIW";
  const char* at = k != kKeyEnter ? std::strchr(codes, k) : nullptr;
  if (at == nullptr) return 0;
  const int page = static_cast<int>(at - codes);
  OPIorg.codePage = static_cast<uint16_t>(page);
  wsklitB[0] = static_cast<int8_t>(page);
  return 0;
}

namespace {

void operationsHeader(const char* title) {
  CLREKR();
  EKRpri2(126, title);
  GOTOXY2(300);
  KURSOR(1);
  printw(MZ("Czy umożliwić wykonanie operacji "));
  printN(1);
  printw(MZ("(\"T\" - tak, \"N\" - nie, \"Enter\" - bez zmian):"));
  printN(1);
}

}  // namespace

namespace {

// The operations of mode P (OrgRecord +26) in screen order; a set bit
// means the operation is not allowed.
const Bit kOperations[] = {
    {1, MZ("HELP operatora")},          {2, MZ("HELP użytkownika")},
    {128, MZ("PRZEGLĄDANIE indeksów")}, {64, MZ("SZUKANIE wg kryterium")},
    {32, MZ("SZUKANIE wg numeru")},     {256, MZ("OBSŁUGA listy zaznaczonych dokumentów")},
    {8, MZ("MASKOWANIE (prezentacja dokumentów)")}, {16, MZ("EKSPORT danych")},
    {512, MZ("ROZSZERZENIE menu")},
};

// The operations of the marked list (+28) in screen order; the last one,
// the full menu, is asked only when one before it is taken away.
constexpr uint16_t kFullMenu = 0x4000;
const Bit kListOperations[] = {
    {1, MZ("help operatora")},
    {2, MZ("help użytkownika")},
    {4, MZ("szukanie w bazie lub na liście")},
    {8, MZ("wczytanie listy")},
    {16, MZ("zaznaczenie grupy dokumentów")},
    {32, MZ("doczytanie listy znaczonych dokumentów")},
    {64, MZ("zamiana zazn. grupowego na indywid.")},
    {128, MZ("zapisanie listy")},
    {256, MZ("kasowanie listy")},
    {512, MZ("sortowanie listy")},
    {1024, MZ("przeglądanie wg listy")},
    {2048, MZ("przeglądanie listy jako jednego dok.")},
    {4096, MZ("drukowanie dokumentów")},
    {8192, MZ("zmiana parametrów drukowania")},
    {kFullMenu, MZ("rozwijanie menu do pełnego")},
};

// The one-bit questions of the defaults word (+32).
const Bit kDefaults[] = {
    {1, MZ("Czy zamienić znaczenie F1 i Shift + F1   ")},
    {2, MZ("Czy wypisywać licznik wystąpień w indeksach   ")},
    {4, MZ("Czy liczyć dokumenty przed szukaniem wg indeksów   ")},
    {256, MZ("Czy po liczeniu wypisać liczbę dokumentów   ")},
    {8, MZ("Czy liczyć dokumenty przed szukaniem wg kryterium   ")},
    {128, MZ("Czy testować dokument przed wprowadzeniem   ")},
    {512, MZ("Czy kolejność pól i podpól wg maski   ")},
    {16, MZ("Czy pytać przed kopiowaniem dokumentu wg indeksu   ")},
    {1024, MZ("Czy pytać o kopiowanie dokumentu z numerem   ")},
    {8192, MZ("Czy prowadzić kronikę zmian w bazie   ")},
};

// The text of bit in a table; nullptr when the table has none.
template <size_t N>
const char* textOf(const Bit (&table)[N], int bit) {
  for (const Bit& b : table)
    if (b.bit == bit) return b.text;
  return nullptr;
}

// One question of a table on word: yes-when-set or not.  0, or -1 for a
// bit the table has no question for (nothing asked).
template <size_t N>
int askBit(const Bit (&table)[N], uint16_t* word, int bit, bool setMeansYes) {
  const char* text = textOf(table, bit);
  if (text == nullptr) return -1;
  if (setMeansYes) yesWhenSet(word, static_cast<uint16_t>(bit), text);
  else noWhenSet(word, static_cast<uint16_t>(bit), text);
  return 0;
}

}  // namespace

int NUXope1(int bit) { return askBit(kOperations, &OPIorg.menu1, bit, false); }

int NUXlis1(int bit) { return askBit(kListOperations, &OPIorg.menu2, bit, false); }

int NUXdom1(int bit) { return askBit(kDefaults, &OPIorg.settings, bit, true); }

int NUXdom2(int bit) { return askBit(kDefaults, &OPIorg.settings, bit, false); }

int NUXope() {
  operationsHeader(MZ(" USTAWIENIE ZESTAWU OPERACJI "));
  for (const Bit& b : kOperations) NUXope1(b.bit);
  KURSOR(0);
  return 0;
}

int NUXlis() {
  operationsHeader(MZ(" ZESTAW OPERACJI DLA LISTY ZAZNACZONYCH DOKUMENTÓW "));
  for (const Bit& b : kListOperations)
    if (b.bit != kFullMenu) NUXlis1(b.bit);
  // Extending the menu to the full one is asked only when something was
  // taken away.
  if (OPIorg.menu2 & 0x3FFF) NUXlis1(kFullMenu);
  else OPIorg.menu2 &= static_cast<uint16_t>(~kFullMenu);
  KURSOR(0);
  return 0;
}

// Bits 11-12: display before copying by an index, with all subfields.
void NUXdom4(uint16_t* w) {
  const bool any = (*w & 0x1800) != 0;
  const int k = ask(MZ("Czy przed kopiowaniem wg indeksu wyświetlać dokument  "), any);
  if (k == 'T' || (k == kKeyEnter && any)) {
    const bool all = (*w & 0x1000) != 0;
    const int k2 = ask(MZ("Czy wyświetlać wszystkie podpola (także o niezgodnych nazwach)  "), all);
    const bool setAll = k2 == 'T' || (k2 == kKeyEnter && all);
    *w = static_cast<uint16_t>((*w & ~0x1800) | (setAll ? 0x1000 : 0x0800));
  } else {
    *w &= static_cast<uint16_t>(~0x1800);
  }
}

// Bits 5-6: what is copied by default.
void NUXdom3(uint16_t* w) {
  int v = *w & 0x60;
  int k = ask(MZ("Czy (domyślnie) kopiować cały dokument (zamiast pola/podpola)   "), v == 0);
  if (k == 'T') v = 0;
  else if (k == 'N' && v == 0) v = 0x20;
  if (v != 0) {
    k = ask(MZ("Czy (domyślnie) kopiować podpole (zamiast pola)   "), (v & 0x40) != 0);
    if (k == 'T') v = 0x40;
    else if (k == 'N') v = 0x20;
    if (v != 0x20) {
      k = ask(MZ("Czy (domyślnie) kopiować tylko wskazaną wartość   "), (v & 0x20) != 0);
      if (k == 'T') v = 0x60;
      else if (k == 'N') v = 0x40;
    }
  }
  *w = static_cast<uint16_t>((*w & ~0x60) | v);
}

void NUXdom5() {
  printN(1);
  printw(MZ("Podaj standardową postać daty (dla makrooperacji i Alt + R) ("));
  printw1("$)", OPIorg.dateSetting % 10);
  printN(1);
  printw("    0: rr.mm.dd      1: rrmmdd        2: rrrr.mm.dd    3: rrrr/mm/dd");
  printN(1);
  printw("    4: rrrr-mm-dd    5: rrrr.mm       6: rrrrmmdd      7: mmddrr    ");
  printN(1);
  printw("    8: rrrr          9: dd.mm.rrrr      ");
  const int k = getznA("0123456789\n", 2);
  if (k >= '0' && k <= '9') {
    pric0(k);
    OPIorg.dateSetting = static_cast<uint8_t>(k - '0');
  }
}

int NUXdom() {
  CLREKR();
  EKRpri2(126, MZ(" USTALENIE DOMYŚLNOŚCI (LICZENIE, PYTANIA itp) "));
  EKRpri1(300, MZ("Na każde pytanie odpowiedz: \"T\" - tak, \"N\" - nie, \"Enter\" - bez zmian"));
  GOTOXY2(400);
  KURSOR(1);
  uint16_t* w = &OPIorg.settings;
  NUXdom1(1);
  NUXdom1(2);
  NUXdom2(4);
  if ((*w & 4) == 0) NUXdom2(256);
  NUXdom1(8);
  NUXdom1(128);
  NUXdom1(512);
  NUXdom2(16);
  NUXdom4(w);
  NUXdom3(w);
  NUXdom2(1024);
  NUXdom1(8192);
  NUXdom5();
  KURSOR(0);
  return 0;
}

int NUXdomM() {
  CLREKR();
  EKRpri2(126, MZ(" WYMUSZENIE MAKROOPERACJI PRZED F8 "));
  OPIorg.forcedMacro = static_cast<uint8_t>(WYPkom());
  return 0;
}
