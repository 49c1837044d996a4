#include "loans/lib/JOXBLA.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/mazovia.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

namespace loans {

const char* const TabBla[kTabBla] = {
    MZ("0005 Bardzo dużo wypożyczeń, nie wszystkie będą wyświetlone"),
    MZ("0010 BARDZO MAŁO MIEJSCA NA DYSKU; PROGRAM ZOSTANIE ZAKOŃCZONY"),
    MZ("0015 Błąd odczytu zbioru typu \"hlp\""),
    MZ("0020 Błąd odczytu, zbiór dalej nie czytany"),
    MZ("0025 Błąd przy czytaniu tekstu monitów"),
    MZ("0030 Błąd przy czytaniu tekstu rewersów"),
    MZ("0035 Błąd przy otwieraniu zbioru"),
    MZ("0040 Błąd przy otwieraniu zbioru dla wypożyczeń"),
    MZ("0045 Błąd przy usuwaniu"),
    MZ("0055 Błąd przy usuwaniu zbioru roboczego"),
    MZ("0060 Błąd przy zapisywaniu opisu statystyki"),
    MZ("0065 Błąd wyszukiwania"),
    MZ("0070 Brak algorytmu"),
    MZ("0075 Brak identyfikatora"),
    MZ("0080 Brak identyfikatora w bazie czytelników"),
    MZ("0085 Brak identyfikatora w bazie książek"),
    MZ("0090 Brak indeksu identyfikatorów dla bazy \"Czytelnicy\""),
    MZ("0095 Brak indeksu identyfikatorów dla bazy \"Książki\""),
    MZ("0105 Brak odwiedzin dla tego czytelnika"),
    MZ("0110 Brak pamięci dyskowej"),
    MZ("0115 Brak papieru lub błąd drukarki"),
    MZ("0120 Brak takich dokumentów"),
    MZ("0125 Brak takiego identyfikatora"),
    MZ("0130 Brak takiego identyfikatora lub nie ma niczego do wypisania"),
    MZ("0135 Brak takiego podpola"),
    MZ("0140 Brak takiego pola"),
    MZ("0145 Brak wypożyczeń dla tego identyfikatora"),
    MZ("0155 BŁĄD FATALNY; PROGRAM ZOSTANIE ZAKOŃCZONY"),
    MZ("0160 Były blędy w fazie 3"),
    MZ("0165 Dokument zapisany w indeksie, drugi raz nie można wpisać"),
    MZ("0170 Drukarka niedostępna"),
    MZ("0175 Egzemplarz nie jest wypożyczony temu czytelnikowi"),
    MZ("0180 Indeksy dla statystyki puste, albo ich brak"),
    MZ("0185 Jakiś błąd, zbiór dalej nie czytany"),
    MZ("0190 Koniec"),
    MZ("0195 Koniec danych dla tego czytelnika"),
    MZ("0205 Koniec danych dla tego identyfikatora"),
    MZ("0210 Koniec danych dla tej książki"),
    MZ("0215 Koniec eksportu"),
    MZ("0220 Koniec indeksu"),
    MZ("0225 Koniec poprawiania"),
    MZ("0230 KONIEC PROGRAMU"),
    MZ("0235 Koniec przeglądania"),
    MZ("0240 Koniec sprawdzania"),
    MZ("0245 Koniec wypisywania"),
    MZ("0255 Koniec zbioru"),
    MZ("0260 Monit wpisano do zbioru \"monity.txt\""),
    MZ("0265 Nazwa zawiera spację"),
    MZ("0270 Niepoprawna data"),
    MZ("0275 Niepoprawna data systemowa"),
    MZ("0280 Niepoprawna długość dokumentu w zbiorze ORG"),
    MZ("0285 Niepoprawna maska"),
    MZ("0290 Niepoprawna odpowiedź"),
    MZ("0295 Niepoprawne dane"),
    MZ("0305 Niepoprawnie określone bazy"),
    MZ("0310 Niepoprawnie określony stary identyfikator"),
    MZ("0315 Niepoprawny numer"),
    MZ("0320 Niepoprawny numer maski"),
    MZ("0325 Niepoprawny opis bazy"),
    MZ("0330 Niepoprawny opis indeksów"),
    MZ("0335 Niepoprawny opis struktury dokumentu"),
    MZ("0340 Niepoprawny parametr dla algorytmu"),
    MZ("0345 Niepoprawny zbiór"),
    MZ("0355 Niepoprawny zbiór z opisem statystyki"),
    MZ("0360 Niezgodność identyfikatorów książki"),
    MZ("0365 Niezgodność w zapisie wypożyczeń"),
    MZ("0370 Nie ma bazy Czytelników"),
    MZ("0375 Nie ma takiego zbioru"),
    MZ("0380 Nie ma takiej bazy"),
    MZ("0385 Nie ma takiej maski"),
    MZ("0390 Nie można odczytać maski 0"),
    MZ("0395 Nie można odczytać opisu indeksów"),
    MZ("0405 Nie można odczytać opisu struktury dokumentu"),
    MZ("0410 Nie można odczytać standardów wypożyczeń"),
    MZ("0415 Nie można odczytać wybranej maski - będzie wybrana maska 0"),
    MZ("0420 Nie można otworzyć bazospisu"),
    MZ("0425 Nie można otworzyć opisu monitów"),
    MZ("0430 Nie można otworzyć rewersów"),
    MZ("0435 Nie można otworzyć zbiorów roboczych"),
    MZ("0440 Nie można otworzyć zbioru"),
    MZ("0445 Nie można otworzyć zbioru rewersów"),
    MZ("0455 Nie można otworzyć zbioru wejściowego"),
    MZ("0460 Nie można otworzyć zbioru wyjściowego"),
    MZ("0465 Nie można otworzyć zbioru z opisem rewersów"),
    MZ("0470 Nie można otworzyć zbioru \"joxo.txt\""),
    MZ("0475 Nie można otworzyć zbioru \"jox.hlp\""),
    MZ("0480 Nie można otworzyć zbioru \"jox.log\""),
    MZ("0485 Nie można skreślić wypożyczenia (czytelnik)"),
    MZ("0490 Nie można skreślić wypożyczenia (książka)"),
    MZ("0495 Nie można wpisać rewersu"),
    MZ("0505 Nie można wypisywać zestawień wg wzoru"),
    MZ("0510 Nie można założyć indeksu"),
    MZ("0515 Nie można założyć zbiorów roboczych"),
    MZ("0516 Nie można założyć listy dokumentów z licznikiem zero"),
    MZ("0520 Nie można założyć zbioru dla rewersów"),
    MZ("0525 Nie można założyć zbioru dla wypożyczeń"),
    MZ("0530 Nie można założyć zbioru roboczego"),
    MZ("0535 Nie można zmodyfikować wypożyczenia (czytelnik)"),
    MZ("0540 Nie można zmodyfikować wypożyczenia (książka)"),
    MZ("0545 Odwiedziny nie były dotychczas rejestrowane"),
    MZ("0555 Operację przerwano"),
    MZ("0560 Przy wywołaniu programu trzeba podać parametr"),
    MZ("0565 Rewers wpisano do zbioru \"rewersy.txt\""),
    MZ("0570 Rewers wypisano"),
    MZ("0575 Statystyka pusta"),
    MZ("0580 Taki zbiór istnieje"),
    MZ("0585 Ten egzemplarz jest wypożyczony"),
    MZ("0590 Ten egzemplarz nie jest wypożyczony"),
    MZ("0595 Ten symbol już występuje"),
    MZ("0605 Termin zwrotu jeszcze nie nadszedł"),
    MZ("0610 Ustaw właściwą datę"),
    MZ("0615 Włącz drukarkę"),
    MZ("0620 Wszystkie maski są niedozwolone"),
    MZ("0625 Wpisano do zbioru \"joxo.txt\""),
    MZ("0630 Wypożyczenia nie były dotychczas rejestrowane"),
    MZ("0635 Wystąpił błąd wejścia - wyjścia"),
    MZ("0640 Zakończono modyfikację wypożyczeń"),
    MZ("0645 Zakończono poprawianie"),
    MZ("0655 Zakończono sprawdzanie, nie było błędów"),
    MZ("0660 Zarejestrowano"),
    MZ("0665 Za długa ścieżka do bazy"),
    MZ("0670 Za dużo możliwych wartości"),
    MZ("0675 Za dużo pól w strukturze dokumentu"),
    MZ("0680 Za dużo stron helpa - nie wszystkie będą wczytane"),
    MZ("0685 Za dużo wyników, nie wszystkie wyświetlane"),
    MZ("0690 Zbiór dla wypożyczeń założono"),
    MZ("0695 Zbiór założono"),
    MZ("0705 Zestawienie wypisano"),
    MZ("0710 Brak algorytmu $$"),
    MZ("0715 Niepoprawny parametr dla algorytmu $$"),
    MZ("0720 Co najmniej jedna z książek jest przez kogoś rezerwowana"),
    MZ("0725 Książka jest wypożyczona"),
    MZ("0730 Za mało pamięci operacyjnej, długie dok. mogą być niedostępne"),
    MZ("0735 Za długi tekst monitu / rewersu, będzie obcięty"),
    MZ("0740 Niepoprawne hasło - działania administratora niedostępne"),
    MZ("0750 Zbiory robocze są używane przez inny program"),
    MZ("0755 Indeksy wypożyczeń niespójne - wykonaj sprawdzenie zapisów w programie JOXADM"),
    MZ("0757 Indeksy rezerwacji niespójne - napraw zbiór wypożyczeń programem GOZ"),
    MZ("0760 Indeks historii wypożyczeń błędny - napraw zbiór wypożyczeń programem GOZ"),
    MZ("0765 To nie jest zwykły zbiór (potok, urządzenie lub katalog)"),
    MZ("0770 Zbiór dłuższy, niż może być zbiór tego rodzaju"),
    MZ("1550 Baza chwilowo zajęta - nie wypożyczono"),
    MZ("1551 Indeks identyfikatorów zapisuje inny program - wypożycz po jego zamknięciu"),
    MZ("9999 Koniec"),
};

char BLAtek[96];
int BLAnr = 0;

namespace {

// The text for a number the table lacks; its run receives the number.
const char* const kUnknown = MZ("Nieznany błąd ($$$$)");

// The desk's error codes 0-22 and their messages.
const int kDeskMessage[23] = {120, 255, 65,  75,  585, 290, 590, 360, 175, 365, 485, 490,
                              535, 540, 605, 125, 595, 675, 170, 385, 320, 270, 295};

// Copies the text of message n into BLAtek; false when the table lacks it
// (BLAtek then holds the unknown-number text, its run unfilled).
bool fetch(int n) {
  const char* text = BLAtxt(n);
  const bool found = text != nullptr;
  std::snprintf(BLAtek, sizeof BLAtek, "%s", found ? text : kUnknown);
  BLAnr = n;
  return found;
}

// Fills the runs of "$" in BLAtek with the value, each from its right end.
void fillRuns(int32_t value) {
  uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const int len = static_cast<int>(std::strlen(BLAtek));
  for (int i = 0; i < len;) {
    if (BLAtek[i] != '$') {
      ++i;
      continue;
    }
    int end = i;
    while (end < len && BLAtek[end] == '$') ++end;
    for (int p = end - 1; p >= i; --p) {
      BLAtek[p] = v ? static_cast<char>('0' + v % 10) : ' ';
      v /= 10;
    }
    i = end;
  }
}

// The end shared by FATAL and OVDYSK: everything closed as after a fatal
// error (a write open put back from its journal), the lock released.
void closeFatal() {
  KURSOR(0);
  ZAMjoxF();
}

// An operation of the run not done (NIEwyk).
bool g_niewykonane = false;

// The fatal stop (FATAL, OVDYSK) came first: it closed every file itself,
// and the end that follows (KONIEC) closes nothing again and ends with 5.
bool g_fatalEnd = false;

// Message 230 and the end of the process; an end that would be 0 is 1 when
// a write of the run failed or an operation was not done.  A file of the
// pair that the run's refused writes left for the repair is named first,
// with GOZ, as every program's end names it (::BLAnaprawa): the process
// ends at once, so its rows go to standard error as well, where they stay
// once the screen is gone.
[[noreturn]] void finish(int exitCode) {
  if (exitCode == 0 && (plat::write_failure() != 0 || g_niewykonane)) exitCode = 1;
  BLAN(230);
  GOTOXY2(0x3000);
  if (::BLAnaprawa(true) > 0 && exitCode == 0) exitCode = 1;
  std::exit(exitCode);
}

}  // namespace

const char* BLAtxt(int n) { return BLAszu(TabBla, kTabBla, n); }

namespace {

// Texts met while this program held the books database's lock, in order.
std::vector<std::string> g_later;

void show(const char* text) {
  if (text != BLAtek) std::snprintf(BLAtek, sizeof BLAtek, "%s", text);
  // Placed as the core places its messages (one too long for the prompt
  // beside it takes row 23).
  BLADwiersz([text](int row) { return EKRpri(row, 0, text, EreviZ); });
}

}  // namespace

int BLAD(const char* text) {
  // A message waits for its reader's Esc: never with the lock held, which
  // would keep every other desk waiting as long.  One that waits for
  // nobody (BLAbezEsc) is shown at once.
  if (FDsem != -1 && BLAbezEsc == 0) {
    if (g_later.empty() || g_later.back() != text) g_later.emplace_back(text);
    return 0;
  }
  BLADpo();
  show(text);
  return 0;
}

void BLADpo() {
  if (FDsem != -1) return;
  std::vector<std::string> texts;
  texts.swap(g_later);
  for (const std::string& t : texts) show(t.c_str());
}

int BLADa(const char* text, int32_t number) {
  char line[160];
  std::snprintf(line, sizeof line, "%s %d", text, static_cast<int>(number < 0 ? 0 : number));
  BLAD(line);
  CLREKRi(24);
  return 0;
}

int BLAN(int n) {
  if (!fetch(n)) fillRuns(n);
  BLAD(BLAtek);
  return -1;
}

int BLANnaz(int n, const std::string& name) {
  if (!fetch(n)) fillRuns(n);
  const std::string head = std::string(BLAtek) + ": ";
  BLAD((head + ::NAZkrot(name, static_cast<int>(head.size()), 78)).c_str());
  return -1;
}

int BLAwejN(int n, const std::string& name) {
  const int err = errno;
  if (plat::not_plain(err)) return BLANnaz(765, name);
  if (err == EFBIG) return BLANnaz(770, name);
  return n != 0 ? BLAN(n) : -1;
}

int BLANzapis(int err) { return BLAN(plat::disk_full(err) ? 110 : 635); }

int BLANlog(int err) {
  BLAD(plat::disk_full(err) ? MZ("Wykonano; nie zapisano wiersza dziennika (brak miejsca)")
                             : MZ("Wykonano; nie zapisano wiersza dziennika (błąd zapisu)"));
  return -1;
}

int BLAN1(int n, int32_t value) {
  fillRuns(fetch(n) ? value : n);
  BLAD(BLAtek);
  return -1;
}

int WYKblad(int code) {
  if (code < 0 || code > 22) return -1;
  return BLAN(kDeskMessage[code]);
}

int BLAwewy() {
  BLANzapis(errno);
  return 0;
}

void OVDYSK() {
  closeFatal();
  BLAN(10);
  g_fatalEnd = true;
  KONIEC();
}

void FATAL(int code, int place) {
  closeFatal();
  BLAN(155);
  EKRpri2(2400, MZ("Wystąpił błąd      (  );"));
  prild0(4, 2414, code);
  prild0(2, 2420, place);
  EKRpri2(2424, MZ("naciśnij jakiś klawisz"));
  BUCZ();
  while (getzn("*", "", 0) < 0) {
  }
  CLREKRi(24);
  g_fatalEnd = true;
  KONIEC();
}

void NIEwyk() { g_niewykonane = true; }

bool NIEwykonano() { return g_niewykonane; }

void KONIEC() {
  KURSOR(0);
  // The books database with the loans file, then the readers database;
  // after a fatal stop they are closed already (every write open put back
  // from its journal), and closing them again could take a journal the
  // repair needs.
  if (!g_fatalEnd) {
    ZAMbaz(0);
    ZAMbaz(1);
  }
  finish(g_fatalEnd ? 5 : 0);
}

}  // namespace loans
