// NUX's system actions: the menu, the distinct values of an index, the
// notice on the old organisation and the document numbers by index (see
// NUX9S.h).
#include "programs/nux/NUX9S.h"

#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXzmk.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"

namespace {

constexpr int kMsgNoSuchIndex = 265;  // "Nie ma takiego indeksu"

// The database choice's paths at the start of the name buffer, kept while
// the menu runs: an action may use the buffer as its work area.
char g_paths[kNameListAt];

void keepPaths() { std::memcpy(g_paths, BUFOR, sizeof g_paths); }
void restorePaths() { std::memcpy(BUFOR, g_paths, sizeof g_paths); }

// Opens the description and index files of slot 0 for reading (the
// documents are not needed) and reads the description.  0 or -1 (slot 0
// closed).
int openForIndex() {
  if (OTWbaz0(0, 'r', 0, 'r') != 0) {
    ZAMbaz(0);
    return -1;
  }
  return NUXotw5(1);
}

// The index prompt at row 17 with its answer: the index's entry in the
// index table, -1 when the answer is empty or names no index (message
// 265).
int askIndex() {
  CLREKRi(17);
  GOTOXY2(1700);
  KURSOR(1);
  printw(MZ("podaj nazwę indeksu (\"?\" - help, \"Enter\" - rezygnować)      "));
  char name[16] = {};
  const int n = scanjwh(name, 12, 0);
  KURSOR(0);
  if (n <= 0) return -1;
  const int position = SZUind(reinterpret_cast<const unsigned char*>(name), n);
  if (position < 0) {
    BLAN(kMsgNoSuchIndex);
    return -1;
  }
  return OPIindI.index[position];
}

// The symbol of an index entry as the B-tree calls take it.
struct Symbol {
  char s[3];
  explicit Symbol(int index) : s{OPIind.e[index].symbol[0], OPIind.e[index].symbol[1], 0} {}
};

using Action = int (*)();

int convertDocuments() { return NUXzmk(0); }
int convertNames() { return NUXzmn(0); }

// The keys of the menu.
struct SysKey {
  int key;
  Action action;
};
constexpr SysKey kSysKeys[] = {
    {kKeyF2, NUXlic},
    {kKeyF3, NUXlii},
    {kKeyF4, NUXzmG},
    {kKeyF5, convertDocuments},
    {kKeyF6, convertNames},
    {kKeyF7, REOorg},
    {kKeyF8, DruNum},
};

}  // namespace

int NUXsys1() {
  CLREKR();
  EKRpri2(427, MZ(" DZIAŁANIA SYSTEMOWE "));
  EKRpri1(616, MZ("wybierz operację, którą chcesz wykonywać"));
  EKRpri1(816, MZ("F2: obliczenie dł. dokumentów i liczby wystąpień pól i podpól"));
  EKRpri1(916, MZ("F3: obliczenie liczby różnych wartości w indeksie"));
  EKRpri1(1016, MZ("F4: wykonanie F5 i F6 (patrz niżej, cała baza, wszystkie nazwy)"));
  EKRpri1(1116, Ildok == 0 ? MZ("F5: ustawienie wewnętrznego kodu bazy") : MZ("F5: zmiana wewnętrznego kodu bazy"));
  EKRpri1(1216, MZ("F6: zmiana kodu dla nazw pól, podpól, indeksów, ..."));
  EKRpri1(1316, MZ("F7: aktualizacja starej struktury bazy"));
  EKRpri1(1416, MZ("F8: wypisz numery dokumentów wg indeksu"));
  EKRpri1(1516, "F10:koniec");
  return 0;
}

int NUXsys2() {
  KURSOR(0);
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyF10) return -1;
    for (const SysKey& s : kSysKeys) {
      if (s.key != k) continue;
      s.action();
      ZAMbaz(0);
      restorePaths();
      return 0;
    }
  }
}

int NUXsys() {
  keepPaths();
  do {
    NUXsys1();
  } while (NUXsys2() == 0);
  restorePaths();
  return 0;
}

// ------------------------------------------------------- distinct keys

int NUXlii() {
  if (openForIndex() != 0) return -1;
  const int index = askIndex();
  if (index < 0) {
    ZAMbaz(0);
    return 0;
  }
  const Symbol sym(index);
  EKRpriM(1915, "liczenie: ");
  uint8_t key[kMaxKeyLength + 8] = {};
  int32_t reference = 0;
  int32_t count = 0;
  // The first key, then each time the first entry whose key is greater
  // than the current one: entries repeating a key are passed over.
  for (int rc = DAJods(0, sym.s, key, &reference, 'A'); rc == 0; rc = DAJods(0, sym.s, key, &reference, '>')) {
    ++count;
    if (count % 50 == 0) EKRpri1a(1926, "$$$$$", count);
    if (KONczy() != 0) {
      EKRpri1(1933, "...");
      break;
    }
  }
  EKRpri1a(1908, MZ("liczba wartości:  $$$$$"), count);
  ZAMbaz(0);
  EKRpri1(2100, MZ("Naciśnij jakiś klawisz"));
  getzn("*", "*", 0);
  return 0;
}

// -------------------------------------------------------------- notice

namespace {

// The notice: row letter (screen row = letter - 64), attribute (1 normal,
// S intense), a blank, the text; "q" ends it.
const char* const TABkom[] = {
    MZ("BS Uwaga! przed wykonaniem tej operacji uważnie przeczytaj poniższy tekst"),
    MZ("D1    Wewnętrzna (niewidzialna dla użytkownika) organizacja bazy jest czasem"),
    MZ("E1 zmieniana; ostatnia taka zmiana była wykonana w 1997r."),
    MZ("G1    Wszystkie programy pakietu QEL umiały naprawiać tę strukturę dla własnych"),
    MZ("H1 potrzeb, a program NUX naprawiał ją trwale; od wersji 4.3 programy nie mogą"),
    MZ("I1 już odczytać takich baz i zalecają ich trwałe naprawienie."),
    MZ("K1    Prawdopodobnie nie ma już baz o starej strukturze, ale na wszelki wypadek"),
    MZ("L1 istnieje możliwość przetworzenia starej struktury na nową; powinno się to"),
    MZ("M1 robić tylko po zasygnalizowaniu przez jakiś program konieczności wykonania"),
    MZ("N1 Taka operacje należy wykonac starym programem NUX."),
    MZ("US NaciŚnij jakiŚ klawisz"),
    "q",
};

}  // namespace

int REOorg() {
  CLREKR();
  for (const char* const* row = TABkom; (*row)[0] != 'q'; ++row) {
    const char* r = *row;
    const int position = (r[0] - 64) * 100;
    if (r[1] == 'S') EKRpriS(position, r + 3);
    else EKRpri1(position, r + 3);
  }
  GOTOXY2(2155);
  KURSOR(1);
  getzn("*", "*", 0);
  KURSOR(0);
  return 0;
}

// ------------------------------------------------ numbers by an index

int DruNum() {
  if (openForIndex() != 0) return -1;
  const int index = askIndex();
  if (index < 0) return ZAMbaz(0) == 0 ? 0 : -1;
  const Symbol sym(index);
  GOTOXY2(1800);
  printw(MZ("podaj tekst poprzedzający numer (zamiast spacji wpisz ^) "));
  KURSOR(1);
  char text[48] = {};
  scanjw(text, 40);
  KURSOR(0);
  for (char* c = text; *c; ++c)
    if (*c == '^') *c = ' ';
  // From before the first entry (an all-zero key, reference 0), every
  // entry in the order of key and document number: a document once per
  // key it has.
  uint8_t key[kMaxKeyLength + 8] = {};
  int32_t reference = 0;
  char line[80];
  while (DAJods(0, sym.s, key, &reference, 'N') == 0) {
    std::snprintf(line, sizeof line, "%s  %10d", text, static_cast<int>(reference));
    printN(1);
    printw(line);
    if (KONczy() != 0) break;
  }
  if (ZAMbaz(0) != 0) return -1;
  BLAD(MZ("Zakończono wypisywanie numerów"));
  return 0;
}
