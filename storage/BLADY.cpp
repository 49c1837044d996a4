// Numbered messages: the table, its look-up and display on row 24, the
// routing of errors to the screen or the session log, document check
// errors, and the fatal stop.
#include "storage/BLADY.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/ROZNE.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "platform/stop.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"

const char* const TabBla[] = {
    MZ("0005 NIE MOŻNA OTWORZYĆ BAZY: baza otwarta do czytania"),
    MZ("0010 NIE MOŻNA OTWORZYĆ BAZY: za dużo zbiorów lub indeksów"),
    MZ("0015 Błąd odczytu, zbiór dalej nie czytany"),
    MZ("0020 Błąd przy czytaniu buforów"),
    MZ("0025 Błąd przy czytaniu dokumentu"),
    MZ("0035 Błąd przy modyfikacji liczby dok. podrzędnych"),
    MZ("0045 Błąd przy otwieraniu zbioru"),
    MZ("0046 NIE MOŻNA OTWORZYĆ BAZY: nie można założyć kroniki"),
    MZ("0047 NIE MOŻNA OTWORZYĆ BAZY: baza nie zamknięta po modyfikacji"),
    MZ("0048 NIE MOŻNA OTWORZYĆ BAZY: rc = $$$$"),
    MZ("0049 NIE MOŻNA OTWORZYĆ BAZY: zbiór uszkodzony (rc = $$$$)"),
    MZ("0050 Błąd przy pisaniu listy"),
    MZ("0055 Błąd przy usuwaniu zbioru roboczego do sortowania"),
    MZ("0060 Błąd przy wyprowadzaniu dokumentu"),
    MZ("0065 Błąd przy zakładaniu zbioru roboczego do sortowania"),
    MZ("0070 Błąd przy zapisywaniu dokumentu"),
    MZ("0075 Błąd przy zapisywaniu kryterium"),
    MZ("0080 Błąd przy zapisywaniu zbioru"),
    MZ("0085 Błąd wyszukiwania (dokument $$$$$$$)"),
    MZ("0090 Baza główna i pomocnicze muszą być różne"),
    MZ("0095 Baza nie zawiera indeksów"),
    MZ("0100 Brak indeksu dokumentów podrzędnych"),
    MZ("0105 Brak pamięci dyskowej"),
    MZ("0110 Brak papieru lub błąd drukarki"),
    MZ("0115 Brak szukanego tekstu"),
    MZ("0120 Dla listy zewnętrznej operacja niedozwolona"),
    MZ("0125 Dokument (lub jego nadrzędny) jest zaznaczony"),
    MZ("0130 Dokument jest pobrany z innej bazy"),
    MZ("0135 Dokument jest podrzędny"),
    MZ("0140 Dokument jest pusty"),
    MZ("0145 Dokument nie mieści się w buforze"),
    MZ("0150 Dokument niedostępny, być może modyfikowany przez kogoś innego"),
    MZ("0155 Dokument poprawny"),
    MZ("0160 Dokument pusty, zostanie skreślony"),
    MZ("0165 Dokument zawiera dokumenty podrzędne"),
    MZ("0170 Dokument zawiera podpole, którego wartość jest w indeksie"),
    MZ("0175 Dokumenty wejściowe nie mają części wspólnej z dokumentami bazy"),
    MZ("0180 Dokumenty wynikowe nie mają części wspólnej z dokumentami bazy"),
    MZ("0185 Dopisywanie do istniejącego zbioru jest niedozwolone"),
    MZ("0190 Dopisywanie do istniejącej bazy jest niedozwolone"),
    MZ("0191 Dopisywanie do niepustej bazy jest niedozwolone"),
    MZ("0195 Drukarka niedostępna"),
    MZ("0200 Indeks nie został ustawiony"),
    MZ("0205 Indeks synonimów jest pusty"),
    MZ("0210 Jakiś błąd, zbiór dalej nie czytany"),
    MZ("0215 Koniec dokumentów podrzędnych"),
    MZ("0220 Koniec indeksu"),
    MZ("0225 Koniec listy dokumentów - ciąg dalszy od początku"),
    MZ("0230 Koniec zbioru"),
    MZ("0235 Kryterium dotyczy innej bazy"),
    MZ("0240 Kryterium puste"),
    MZ("0245 Na dysku pozostało mało miejsca"),
    MZ("0250 Nazwa zawiera spację"),
    MZ("0255 Nie ma dopisywanych pól (podpól)"),
    MZ("0260 Nie ma takich dokumentów"),
    MZ("0265 Nie ma takiego indeksu"),
    MZ("0270 Nie ma takiego podpola"),
    MZ("0275 Nie ma takiego pola"),
    MZ("0280 Nie ma takiego pytania"),
    MZ("0285 Nie ma takiego zbioru"),
    MZ("0290 Nie ma takiego zestawu"),
    MZ("0295 Nie ma takiej bazy"),
    MZ("0300 Nie ma takiej maski"),
    MZ("0305 Nie można dodać opisu indeksów"),
    MZ("0310 Nie można dodać opisu katalogu"),
    MZ("0315 Nie można dodać opisu nazw"),
    MZ("0320 Nie można dodać opisu struktury"),
    MZ("0325 Nie można odczytać kopiowanego dokumentu"),
    MZ("0330 Nie można odczytać makrooperacji"),
    MZ("0335 Nie można odczytać maski 0"),
    MZ("0340 Nie można odczytać tego dokumentu"),
    MZ("0345 Nie można odczytać wybranej maski - będzie wybrana maska 0"),
    MZ("0350 Nie można otworzyć zbioru wejściowego"),
    MZ("0355 Nie można otworzyć zbioru wyjściowego"),
    MZ("0360 Nie można otworzyć zbioru z nazwami"),
    MZ("0370 Nie można otworzyć zbioru \"qel.log\""),
    MZ("0375 Nie można pobierać z tego samego podpola"),
    MZ("0380 Nie można usunąć opisu nazw"),
    MZ("0385 Nie można założyć bazy"),
    MZ("0390 Nie można założyć indeksu hierarchii"),
    MZ("0395 Niezgodność kodów"),
    MZ("0400 Nie można założyć \"qeld.par\""),
    MZ("0405 Nie można zmodyfikować dokumentu nadrzędnego"),
    MZ("0410 Nie można zmodyfikować opisu indeksów"),
    MZ("0415 Nie można zmodyfikować opisu katalogu"),
    MZ("0420 Nie można zmodyfikować opisu nazw"),
    MZ("0425 Nie można zmodyfikować opisu struktury"),
    MZ("0430 Niektóre dokumenty nie zostaną przepisane"),
    MZ("0435 Niepoprawna maska (wykonaj NUX, Shift + F9, F7)"),
    MZ("0440 Niepoprawne łączenie warunków"),
    MZ("0445 Niepoprawnie ustawione kryteria (patrz \"help\")"),
    MZ("0450 Niepoprawnie zaznaczone dokumenty"),
    MZ("0455 Niepoprawny numer maski"),
    MZ("0460 Niepoprawny numer pytania"),
    MZ("0465 Niepoprawny numer zestawu"),
    MZ("0470 Niepoprawny opis bazy"),
    MZ("0475 Niepoprawny opis indeksów (wykonaj NUX, Shift + F9, F7)"),
    MZ("0480 Niepoprawny opis kluczy sortowania (wykonaj NUX, Shift + F9, F7)"),
    MZ("0485 Niepoprawny opis makrooperacji"),
    MZ("0490 Niepoprawny opis pytań (wykonaj NUX, Shift + F9, F7)"),
    MZ("0495 Niepoprawny opis struktury dokumentu"),
    MZ("0500 Niepoprawny zbiór zawierający kryterium"),
    MZ("0505 Niepoprawny zbiór"),
    MZ("0510 Niepoprawny znak"),
    MZ("0515 Niezgodna liczba znaków"),
    MZ("0520 Niezgodna struktura pól"),
    MZ("0525 Nrdok nie równy 5"),
    MZ("0530 Numer dokumentu usunięty z listy"),
    MZ("0535 Operacja niedozwolona"),
    MZ("0540 Operację przerwano"),
    MZ("0545 Pamiętaj o aktualizacji indeksów w bazie wynikowej"),
    MZ("0550 Pamiętaj o aktualizacji indeksów"),
    MZ("0555 Podpola identyczne"),
    MZ("0560 Przed końcem trzeba wprowadzić lub zrezygnować"),
    MZ("0565 Przepełnienie buforu"),
    MZ("0570 Przepełnienie dokumentu"),
    MZ("0575 Przepełnienie listy"),
    MZ("0580 Pusta lista zaznaczonych dokumentów"),
    MZ("0585 Pusty dokument, nie można modyfikować"),
    MZ("0590 Taki zbiór istnieje"),
    MZ("0595 Takie zbiory nie tworzą bazy"),
    MZ("0600 Takiej bazy nie ma"),
    MZ("0605 Tej wartości nie wprowadzono do indeksu!!! popraw ten błąd"),
    MZ("0610 Tekstu brak"),
    MZ("0612 Nie ma (do końca dokumentu) niepoprawnych znaków"),
    MZ("0615 Ustaw właściwą datę"),
    MZ("0620 W bazie podglądanej operacja niedozwolona"),
    MZ("0625 W odpowiedzi podano tekst nie kończący się cyfrą"),
    MZ("0627 Za długi prefiks (do 3 znaków) lub część numeryczna (do 9 znaków)"),
    MZ("0630 W tej masce są pomijane wszystkie pola - zmień maskę"),
    MZ("0640 Włącz drukarkę"),
    MZ("0645 Wszystkie indeksy są puste"),
    MZ("0650 Wszystkie maski są niedozwolone"),
    MZ("0655 Wybranie tej samej bazy jest niedozwolone"),
    MZ("0660 Wystąpił błąd wejścia - wyjścia"),
    MZ("0665 Za długi dokument"),
    MZ("0670 Za długi wyraz (wiersz nie zawiera spacji)"),
    MZ("0675 Za dużo kryteriów"),
    MZ("0680 Za dużo pól i podpól"),
    MZ("0685 Za dużo pól w dokumencie"),
    MZ("0695 Zbiór ORG jest niepoprawny"),
    MZ("0696 Dysk nie przyjął zapisu - bazę należy naprawić programem GOZ"),
    MZ("0700 znaku nie można dopisać (przepełnienie buforu)"),
    MZ("0705 Nie można wykonać operacji"),
    MZ("0710 Podpole należy do indeksu złożonego"),
    MZ("0715 Książka wypożyczona"),
    MZ("0716 Zmienia tylko wpis z bazą książek: Czytelnicy CWMU czytelnicy ksiazki"),
    MZ("0717 Zbiór wypożyczeń niespójny - napraw go programem GOZ"),
    MZ("0718 Z indeksu identyfikatora korzystają wypożyczenia lub rezerwacje"),
    MZ("0720 Baza pusta"),
    MZ("0725 Koniec"),
    MZ("0730 BARDZO MAŁO MIEJSCA NA DYSKU; PROGRAM ZOSTANIE ZAKOŃCZONY"),
    MZ("0735 PO ZAKOŃCZENIU SPRAWDŹ INDEKSY DLA OST. WPROWADZONEGO DOKUMENTU"),
    MZ("0740 KONIEC PROGRAMU"),
    MZ("0750 Wprowadzono $$$$$$  dokumentów"),
    MZ("0751 Nie wczytano żadnego dokumentu z pliku "),
    MZ("0752 Nazwy maski nie są etykietami pól i kodami podpól: "),
    MZ("0753 Rekord w UNICODE (poz. 09 'a') pominięty: wybierz USMARC (Z), UNICODE (U)"),
    MZ("0755 Wyprowadzono $$$$$$ dokumentów"),
    MZ("0760 Indeks zawiera $$$$$$$$ rekordów"),
    MZ("0765 Zasygnalizowano $$$$ błędów"),
    MZ("0770 BŁĄD FATALNY; PROGRAM ZOSTANIE ZAKOŃCZONY ($$$$)"),
    MZ("0775    $$$$"),
    MZ("0780 Znaleziono $$$$$$ dokumentów"),
    MZ("0785 Zaznaczono $$$$$$ dokumentów"),
    MZ("0790 Przepełnienie listy; dok. $$$$$$ nie można zaznaczyć"),
    MZ("0801 Za długie podpole (powyżej 5000 znaków)"),
    MZ("0802 Za długi dokument (powyżej 16000 znaków)"),
    MZ("0803 Zła długość podpola"),
    MZ("0804 Nie można przeczytać wymienianego dokumentu"),
    MZ("0805 Dokument zawiera podpole, którego wartość już jest w indeksie"),
    MZ("0806 Tej wartości nie wprowadzono do indeksu!!! popraw ten błąd"),
    MZ("0807 Brak ojca"),
    MZ("0808 Ojciec nie ma tego syna"),
    MZ("0809 Brak syna"),
    MZ("0810 Syn ma innego ojca"),
    MZ("0811 Brak synów"),
    MZ("0812 Za dużo synów"),
    MZ("0813 Niezgodność pola z ojcem"),
    MZ("0814 Niezgodność pola z synem"),
    MZ("0850 Brak takiego zestawu"),
    MZ("0855 Koniec wypełniania indeksów"),
    MZ("0860 Nie można dodać makrooperacji"),
    MZ("0865 Nie można dodać opisu kluczy"),
    MZ("0870 Nie można dodać pytań"),
    MZ("0875 Nie można dopisać opisu indeksu duplikatów"),
    MZ("0880 Nie można dopisać standardów wypożyczeń"),
    MZ("0885 Nie można odczytać opisu duplikatów"),
    MZ("0890 Nie można odczytać standardów wypożyczeń"),
    MZ("0895 Nie można usunąć makrooperacji"),
    MZ("0900 Nie można usunąć opisu kluczy"),
    MZ("0905 Nie można usunąć pytań"),
    MZ("0910 Nie można zmodyfikować makrooperacji"),
    MZ("0915 Nie można zmodyfikować opisu indeksu duplikatów"),
    MZ("0920 Nie można zmodyfikować opisu kluczy"),
    MZ("0925 Nie można zmodyfikować pytań"),
    MZ("0930 Nie można zmodyfikować standardów wypożyczeń"),
    MZ("0935 Niepoprawny numer"),
    MZ("0940 Takiej maski nie ma"),
    MZ("0950 Bazę założono, można ją teraz zmodyfikować"),
    MZ("0955 Bazy mają różną strukturę"),
    MZ("0960 Brak indeksów"),
    MZ("0965 Brak indeksu dla tego podpola lub indeks nie jest jednoznaczny"),
    MZ("0970 Brak indeksu duplikatów"),
    MZ("0975 Brak miejsca na nową maskę"),
    MZ("0980 Brak miejsca na nowy zestaw kluczy"),
    MZ("0985 Brak miejsca na nowy zestaw pytań"),
    MZ("0990 Brak pola 001n w dokumencie"),
    MZ("1000 Brak pola 001n"),
    MZ("1005 Brak pola 020a w dokumencie"),
    MZ("1010 Brak pola 020a"),
    MZ("1015 Brak w/wym wartości w dokumencie $$$$$$$$"),
    MZ("1020 Brak w/wym wartości w indeksie"),
    MZ("1025 Dodatkowe linie usunięto"),
    MZ("1030 Dok. $$$$$$$$: za dużo wartości, część nie sprawdzana"),
    MZ("1035 Dokument musi zawierać jakieś pola"),
    MZ("1040 Indeks dla tego podpola jest za długi"),
    MZ("1045 Indeks usunięto"),
    MZ("1048 Indeks założono"),
    MZ("1050 Indeks usunięto, ale były błędy przy usuwaniu"),
    MZ("1060 Jest taka maska"),
    MZ("1065 Koniec dopisywania"),
    MZ("1070 Koniec sprawdzania indeksu"),
    MZ("1075 Koniec wypełniania indeksu duplikatów"),
    MZ("1080 Koniec zamiany kodu"),
    MZ("1085 Makrooperacja pusta"),
    MZ("1090 Maski 0 obu baz nie mają pól o tej samej nazwie"),
    MZ("1095 Nazwy i hasła makrooperacji zmieniono"),
    MZ("1100 Nazwy indeksów zmieniono"),
    MZ("1105 Nazwy masek zmieniono"),
    MZ("1110 Nazwy pól i podpól zmieniono"),
    MZ("1115 Nazwy pytań zmieniono"),
    MZ("1120 Nazwy zestawów sortowania zmieniono"),
    MZ("1125 Nie było spacji w nazwach"),
    MZ("1130 Nie ma takiej makrooperacji"),
    MZ("1135 Nie można otworzyć zbioru roboczego"),
    MZ("1140 Nie można przeczytać pytań"),
    MZ("1145 Nie wolno usuwać elementów z indeksu konkatenowanego"),
    MZ("1150 Nie wolno usuwać elementów z niepustego indeksu"),
    MZ("1155 Nie wszystkie spacje zamieniono (niejednoznaczność nazw)"),
    MZ("1160 Niepoprawny operator"),
    MZ("1165 Numer zajęty"),
    MZ("1170 Numeru zero zmieniać nie wolno"),
    MZ("1175 Podpole nie jest indeksowane"),
    MZ("1180 Pole musi zawierać co najmniej jedno podpole"),
    MZ("1185 Porównanie maski 0 z maską 0 nie ma sensu"),
    MZ("1190 Skreślane pola / podpola nie są puste"),
    MZ("1195 Stary indeks usunięto, ale były błędy przy usuwaniu"),
    MZ("1200 Taka nazwa już istnieje"),
    MZ("1205 Taki indeks już istnieje"),
    MZ("1210 Tej maski nie wolno skreślać"),
    MZ("1215 Tylko niektóre zbiory istnieją, dalsze działanie niemożliwe"),
    MZ("1220 Usuń indeks duplikatów"),
    MZ("1225 W tej bazie nie ma makrooperacji"),
    MZ("1230 W tej bazie nie ma pytań"),
    MZ("1235 Wszystkie spacje zamieniono na \"_\""),
    MZ("1240 Wyjątki od reguł wyświetlania usunięto"),
    MZ("1245 Z tego pola do tego indeksu już niczego dopisać nie można"),
    MZ("1250 Zła długość pola 001n w dokumencie"),
    MZ("1255 Złe pole 020a w dokumencie"),
    MZ("1260 Źle zbudowany dokument"),
    MZ("1265 Bazy nie można modyfikować; sprawdź uprawnienia sieciowe"),
    MZ("1270 Nie można otworzyć zbioru wypożyczeń"),
    MZ("1275 Za długi dokument kartoteki wzorcowej"),
    MZ("1280 Jest taki zestaw"),
    MZ("1285 Niepoprawna nazwa pola / podpola w bazospisie (nr.kol.: $$$)"),
    MZ("1295 Drukarka niedostępna"),
    MZ("1300 Wymianę haseł zakończono, obejrzyj khw.log"),
    MZ("1305 Niepoprawna kolejność podpól w dokumencie"),
    MZ("1310 Poprawne wywołanie programu: TEVA bazospis"),
    MZ("1315 Nie podano bazy KHW"),
    MZ("1320 Nie można otworzyć bazy KHW"),
    MZ("1325 Jeden z wierszy HW nie dotyczy pierwszej bazy"),
    MZ("1330 Deklaracje kopiowania numeru z KHW nie są takie same"),
    MZ("1335 Kopiowane numery z KHW nie należą do tego samego indeksu"),
    MZ("1340 Brak deklaracji kopiowania numerów z KHW"),
    MZ("1345 Brak indeksu dla kopiowanych numerów z KHW"),
    MZ("1350 Nie określono listy zaznaczonych w KHW dokumentów; przeczytaj help"),
    MZ("1355 Poprawne wywołanie programu: kalo  bazospis"),
    MZ("1360 Nie podano bazy KHW"),
    MZ("1365 NIE MOŻNA OTWORZYĆ BAZY POMOCNICZEJ"),
    MZ("1370 Indeksy muszą być różne"),
    MZ("1375 Indeksy muszą być tej samej długości"),
    MZ("1380 Nie można usunąć zawartości indeksu, spróbuj programem NUX"),
    MZ("1385 Niepoprawna data"),
    MZ("1390 Niepoprawna nazwa"),
    MZ("1395 Baza w trakcie zmiany struktury; dokończ ją programem NUX"),
    MZ("1400 Zestaw sortowania nr $$: klucz malejący poza elementem 8191"),
    MZ("1405 Liczenie niepełne lub nieaktualne, pól nie usunięto"),
    MZ("1410 Indeksu nie usunięto, pozostaje w opisie bazy"),
    MZ("1415 Nazwa bazy dłuższa niż 45 znaków (liczą się też katalogi)"),
    MZ("1420 Nazwa katalogu bazy nie może zawierać kropki"),
    MZ("1425 W nazwie bazy jest znak, którego nie ma w kodzie Mazovia"),
    MZ("1430 Bazospis zapisano w UTF-8; ma być w kodzie "),
    MZ("1440 Baza jest w innym kodzie niż podany"),
    MZ("1445 Przerwana zamiana kodu ma inne kody; wznów ją z tymi samymi"),
    MZ("1450 Baza w trakcie zmiany kodu; dokończ ją (Shift + F9)"),
    MZ("1455 Nazwy w tej masce już zmieniono"),
    MZ("1480 Nie ma skryptu drukowania: "),
    MZ("1481 Bajty bez znaku w kodowaniu pliku (zapisane ~N): "),
    MZ("1482 Rekordów z bajtami bez znaku w kodowaniu: $$$$$$"),
    MZ("1483 Znaki spoza kodowania zastąpione w $$$$$$ dok.: "),
    MZ("1485 Skrypt drukowania zakończył się błędem ($$$): "),
    MZ("1486 Znaki sterujące zapisane jako spacja: "),
    MZ("1487 Rekordów ze znakami sterującymi (zapisanymi jako spacja): $$$$$$"),
    MZ("1490 Zbiór dłuższy, niż może być zbiór tego rodzaju: "),
    MZ("1491 To nie jest zwykły zbiór (potok, urządzenie lub katalog): "),
    MZ("1510 Znaki niedozwolone we wskaźnikach zapisane jako spacja: "),
    MZ("1511 Rekordów ze wskaźnikami zapisanymi jako spacja: $$$$$$"),
    MZ("1560 Indeksu brak w zbiorze indeksów - załóż go ponownie w NUX: "),
    MZ("9999 Drukarka niedostępna"),
    "q",
};

char BLAtek[84];
char ROBtmp[256];
int BLwe = 1;
int BLwe1 = 0;
int BLwe2 = 0;
int BLAbezEsc = 0;
int BLAkazdyKlawisz = 0;

const char* BLAszu(const char* const* table, int count, int n) {
  for (int i = 0; count < 0 || i < count; ++i) {
    const char* t = table[i];
    if (t[0] == 'q') return nullptr;
    int32_t number = 0;
    plat::number_digits(std::string_view(t, 4), 9999, &number);
    if (number == n) return t + 5;
    if (number > n) return nullptr;
  }
  return nullptr;
}

int BLAN1(int n) {
  if (BLAN2(n) == 0) return 0;
  std::strcpy(BLAtek, MZ("Nieznany błąd (    )"));
  int low = (n % 10000 + 10000) % 10000;
  char* p = std::strchr(BLAtek, '(') + 1;
  for (int i = 3; i >= 0; --i) {
    p[i] = static_cast<char>('0' + low % 10);
    low /= 10;
  }
  return 0;
}

int BLAN(int n) {
  BLAN1(n);
  BLAD(BLAtek);
  return -1;
}

int BLANa(int n, int32_t value) {
  BLAN1(n);
  BLADa(BLAtek, value);
  return -1;
}

namespace {

// The cells of GETesc's prompt " naciśnij "Esc" ".
constexpr int kEscPromptWidth = 16;
// The same for " naciśnij jakiś klawisz " (BLAkazdyKlawisz).
constexpr int kAnyKeyPromptWidth = 24;

// The run's failed writes (plat::write_failures) when a message in a run
// without a terminal last went to standard error.
int g_failuresSaid = 0;

// A message on its row in a run without a terminal, where nobody reads the
// screen: when a write failed since the last one said (the message says
// that failure, shown where it was met), the row goes to standard error
// too, where cron keeps a night job's output.  Once the console has ended
// (the end work of a stop: the history's write among it) nobody sees the
// screen whatever the console was, and the message goes there as well.
void sayUnwatched(int row) {
  if (plat::console_ended()) {
    plat::console_say_rows(row, row);
    return;
  }
  if (plat::write_failures() == g_failuresSaid || !plat::console_input_closed()) return;
  g_failuresSaid = plat::write_failures();
  plat::console_say_rows(row, row);
}

}  // namespace

int BLADwiersz(const std::function<int(int row)>& print) {
  // The screen as it was, for a message that has to take the row above.
  unsigned char saved[4000];
  const bool waits = BLAbezEsc == 0;
  if (waits) EKRscaTb(saved);
  const int w = print(24);
  const int promptWidth = BLAkazdyKlawisz ? kAnyKeyPromptWidth : kEscPromptWidth;
  if (waits && w + 1 + promptWidth > 80) {
    // Too long to stand beside the prompt to press Esc: the message takes
    // row 23 and the prompt row 24 alone; after Esc row 23 is given back.
    // (A stop from outside keeps the message on the screen.)
    CLREKRi(24);
    CLREKRi(23);
    print(23);
    sayUnwatched(23);
    GETesc(0);
    if (plat::stop_requested() == 0) {
      EKRdisTb(saved);
      CLREKRi(24);
    }
    return 0;
  }
  sayUnwatched(24);
  EKRpri(24, w, " ", EreviZ, 0);
  GETesc(w + 1);
  return 0;
}

int BLADa(const char* text, int32_t value) {
  wskmen2 = 0;
  return BLADwiersz([&](int row) { return EKRpri(row, 0, text, EreviZ, value); });
}

int BLAD(const char* text) { return BLADa(text, 0); }

std::string BLAliczba(int n, int32_t value) {
  BLAN1(n);
  std::string t = BLAtek;
  const size_t at = t.find('$');
  if (at == std::string::npos) return t;
  size_t to = at;
  while (to < t.size() && t[to] == '$') ++to;
  return t.replace(at, to - at, std::to_string(value));
}

namespace {

// The message rows (20-24) of a message that a stop from outside answered
// while it was held back for a save under way: the save runs to its end
// and the screens after it may cover the message before the stop is
// taken; they are shown again when it is, so that a run that ends at a
// failure's message ends with it on the screen whenever the stop came.
// Empty while none.
std::string g_messageForStop;
constexpr int kMessageRows = 20;

// The work of a stop done before the console ends (below).
void beforeConsoleEnds();

// Set by BLAotwNie while a failed open is said to a reader who goes on
// (a terminal, another database to choose): its rows go to the session
// log as its message begins to wait (GETesc), as those of a run that ends
// at it do.
bool g_otwDoLogu = false;

void showMessageForStop() {
  if (g_messageForStop.empty()) return;
  EKRdisT(kMessageRows * 80, g_messageForStop.data(), static_cast<int>(g_messageForStop.size()));
  g_messageForStop.clear();
}

}  // namespace

int GETesc(int column) {
  // Unattended: the message stays on its row and the program goes on.
  if (BLAbezEsc) return 0;
  if (g_otwDoLogu) {
    // A log the disk refuses too (full, read-only) is not said over the
    // failure shown: noted for the run only, the screen kept as it is.
    g_otwDoLogu = false;
    unsigned char screen[4000];
    EKRscaTb(screen);
    const int unattended = BLAbezEsc;
    BLAbezEsc = 1;
    {
      const LOGcicho quiet;
      BLAlogWiersze();
    }
    BLAbezEsc = unattended;
    EKRdisTb(screen);
  }
  EKRpriM(2400 + column, BLAkazdyKlawisz ? MZ(" naciśnij jakiś klawisz ") : MZ(" naciśnij \"Esc\" "));
  BUCZ();
  int k;
  do {
    k = getzn("*", "*", 0);
  } while (!BLAkazdyKlawisz && k != 27 && k != -1 && k != -113);
  // A message answered for a stop from outside (a save under way is let
  // finish, its questions answered with Esc) stays on its row: the program
  // ends with it on the screen.
  if (plat::stop_requested() == 0) CLREKRi(24);
  if (plat::stop_requested() != 0 && plat::stop_held()) {
    g_messageForStop.assign(static_cast<size_t>(5 * 80), ' ');
    EKRscaT(kMessageRows * 80, g_messageForStop.data(), 5 * 80);
    plat::set_stop_prelude(beforeConsoleEnds);
  }
  if (k < 0) CZYeof = 2;
  return 0;
}

int GETdow(int position) {
  if (BLAbezEsc) return 0;
  EKRpriS(position, MZ(" Naciśnij jakiś klawisz "));
  getzn("*", "*", 0);
  return 0;
}

int BlaMov(int position, const char* text) {
  int n = static_cast<int>(std::strlen(text));
  if (position < 0) position = 0;
  int room = static_cast<int>(sizeof ROBtmp) - 1 - position;
  if (n > room) n = room > 0 ? room : 0;
  std::memcpy(ROBtmp + position, text, static_cast<size_t>(n));
  ROBtmp[position + n] = 0;
  return position + n;
}

std::string BLAsys(int err) {
  if (plat::disk_full(err)) return MZ("brak miejsca na dysku");
  switch (err) {
    // A name relative to a working folder removed under the program takes
    // no file: said by its cause.
    case ENOENT:
      return plat::working_folder_gone() ? MZ("bieżący katalog usunięto") : MZ("nie ma takiego zbioru lub katalogu");
    case ENOTDIR: return MZ("nie ma takiego katalogu");
    case EACCES:
    case EPERM: return MZ("brak uprawnień do zbioru");
    case EROFS: return MZ("dysk tylko do odczytu");
    case EFBIG: return MZ("zbiór przekroczył dopuszczalną wielkość");
    case EISDIR: return MZ("to jest katalog, nie zbiór");
    case ENXIO: return MZ("to nie jest zwykły zbiór (potok lub urządzenie)");
    case EMFILE:
    case ENFILE: return MZ("za dużo otwartych zbiorów");
    // A block file's path is refused before the system sees it, past the
    // 64 characters of its field: said with that limit.
    case ENAMETOOLONG:
      return btPathTooLong() ? MZ("ścieżka zbioru z bieżącym katalogiem dłuższa niż 64 znaki")
                             : MZ("za długa nazwa zbioru");
    case EIO: return MZ("błąd odczytu lub zapisu dysku");
    default: return MZ("błąd systemu nr ") + std::to_string(err);
  }
}

std::string NAZkrot(const std::string& path, int n, int width) {
  const size_t room = width > n + 3 ? static_cast<size_t>(width - n) : 3;
  if (path.size() <= room) return path;
  return "..." + path.substr(path.size() - (room - 3));
}

int BLANnaz(int n, const std::string& name, int32_t value) {
  BLAN1(n);
  // A message that does not end in a blank gets ": " before the name.
  std::string head = BLAtek;
  if (!head.empty() && head.back() != ' ') head += ": ";
  const std::string text = head + NAZkrot(name, static_cast<int>(head.size()), 78);
  BLADa(text.c_str(), value);
  return -1;
}

int BLAwejN(int n, const std::string& name) {
  const int err = errno;
  if (plat::not_plain(err)) return BLANnaz(1491, name);
  if (err == EFBIG) return BLANnaz(1490, name);
  if (n != 0) BLAN(n);
  return -1;
}

int BLAwewy() {
  const int err = errno;
  plat::note_write_failure(err);
  if (plat::disk_full(err) || err == 0) {
    BLAN(plat::disk_full(err) ? 105 : 660);
    return 0;
  }
  // Which failure it was, in the words of the other reports of a refused
  // write: a size limit and a read-only disk are not a damaged disk.
  BLAN1(660);
  BLAD((std::string(BLAtek) + ": " + BLAsys(err)).c_str());
  return 0;
}

int BLAczyt() {
  BLAN(plat::disk_full(errno) ? 105 : 660);
  return 0;
}

int BLAwewyN(int n) {
  plat::note_write_failure(errno);
  BLAN(n);
  return 0;
}

int ZAMwyj(int h, bool reported) {
  if (plat::close(h) == 0) return 0;
  if (!reported) BLAwewy();
  return -1;
}

int BLAkronikaPozostala = 0;

int BLAwewyKod(int code) {
  const bool left = BLAnaprawa() > 0;
  return code == 0 && (left || plat::write_failure() != 0 || BLAkronikaPozostala != 0) ? 5 : code;
}

namespace {

// The fatal stop has begun: a stop asked meanwhile must not close the files
// as clean.
bool g_fatal = false;

// The locks go first, then the files.  undo: a file open for writing is
// put back from its journal (or left marked for the repair), never closed
// as clean in the middle of a change; otherwise only a group of saves under
// way is undone and the rest is closed as usual.
void closeForStop(bool undo) {
  if (FDsem != -1) Sema(1);
  if (FDnrd != -1) SemaNr(1);
  SemaInneZwolnij();
  if (undo) ZAMbazF();
  else ZAMbazS();
}

// The program's own end work after its database is closed (STOPinst).
void (*g_programEnd)() = nullptr;
// The running pass's note of its progress (STOPnote).
void (*g_stopNote)() = nullptr;

// The stop's own work, once: the session log's line for a run without a
// terminal, the running pass's note, and the files closed.  Done before
// the console ends when the run has said no failure yet, so that a write
// the closes could not make (the closing header, the index directory of
// the last write open) is said on the screen the run ends with, as F10
// says it; its message waits for no key.
bool g_endedForStop = false;

void endForStop(int reason) {
  if (g_endedForStop) return;
  g_endedForStop = true;
  // Without a terminal a question nobody can answer ended the run: the
  // session log says so too, with what to do.
  if (reason == plat::kStopNoInput && !g_fatal)
    LOGwpi(0, "Brak terminala: pytanie bez odpowiedzi; program przerwany, uruchom go na terminalu", 0);
  if (!g_fatal && g_stopNote) {
    void (*note)() = g_stopNote;
    g_stopNote = nullptr;
    note();
  }
  const int unattended = BLAbezEsc;
  BLAbezEsc = 1;
  closeForStop(g_fatal);
  BLAbezEsc = unattended;
}

void beforeConsoleEnds() {
  showMessageForStop();
  // After a failure said already (its message may be the one the run
  // ended at, and stays the last thing on the screen) the closes come after
  // the console has ended; the run's exit tells their failure all the same.
  if (plat::write_failures() == 0) endForStop(plat::stop_requested());
}

// The failure rows of BLAkoniecBezNadzoru, said on standard error once the
// console is put back (a terminal's screen mode would swallow them).
bool g_sayFailureRows = false;

// A stop asked from outside, taken at a key read.
void onStop(int reason) {
  if (g_sayFailureRows) plat::console_say_rows(20, 24);
  endForStop(reason);
  // A file the closes could not bring back from its state M is named
  // where the stopped run's output is kept.
  BLAnaprawa(true);
  if (!g_fatal && g_programEnd) g_programEnd();
  std::exit(plat::stop_exit_code(reason));
}

// The last handler: an exception nobody caught, or an abort, may have come
// in the middle of a write.  Nothing is shown and nothing waited for; a
// second failure on the way out ends the process at once.
[[noreturn]] void lastStop() {
  static volatile sig_atomic_t entered = 0;
  if (entered) std::_Exit(5);
  entered = 1;
  g_fatal = true;
  // A close that hangs must not keep the process alive.
  alarm(30);
  closeForStop(true);
  plat::console_end();
  std::fflush(nullptr);
  std::_Exit(5);
}

extern "C" void onAbort(int) { lastStop(); }

}  // namespace

bool BLAbezNadzoru() { return FDskr != nullptr || plat::console_input_closed(); }

// Rows 20-24 of the screen as they stand into the session log, a line each
// (the log opened for them when the run has none open).
void BLAlogWiersze() {
  const bool opened = FDwl == -1 && OTWlog() == 0;
  // A line the program left open (a number list) keeps its text apart.
  if (!opened) LOGnowaLinia();
  for (int r = 20; r < 25; ++r) {
    // The screen holds the memory code page; the log, as its other lines,
    // the program's own texts.
    std::string text(80, ' ');
    EKRscaT(r * 80, text.data(), 80);
    for (char& c : text) c = static_cast<char>(WGtab(static_cast<unsigned char>(c), 2 * wsklitM + 3, 3, 4));
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) continue;
    LOGwpi(0, text.substr(from, text.find_last_not_of(' ') - from + 1).c_str(), 0);
  }
  if (opened) ZAMlog();
}

int BLAnaprawa(bool stopped) {
  const std::vector<std::string> left = btLeftForRepair();
  if (left.empty()) return 0;
  const bool unattended = stopped || BLAbezNadzoru() || plat::console_ended();
  const int keep = BLAbezEsc;
  if (unattended) BLAbezEsc = 1;
  const char* const head = MZ("Bazę należy naprawić programem GOZ; zbiór:");
  for (const std::string& file : left) {
    // The session log keeps it whoever reads the screen: the file stays
    // refused until the repair, long after the screen is gone.
    {
      const bool opened = FDwl == -1 && OTWlog() == 0;
      if (!opened) LOGnowaLinia();
      LOGwpi(0, head, 0);
      LOGwpi(0, file.c_str(), 0);
      if (BLAN1(696) == 0) LOGwpi(0, BLAtek, 0);
      if (opened) ZAMlog();
    }
    CLREKRj(20, 25);
    EKRpri1(2100, head);
    EKRpri1(2203, NAZkrot(file, 3).c_str());
    BLAN(696);
    if (!unattended) continue;
    // Standard error: at once on the closed console; a key script's
    // terminal is put back first (its screen mode would swallow the rows),
    // as the run ends here.
    if (!plat::console_input_closed()) plat::console_end();
    plat::console_say_rows(20, 24);
  }
  BLAbezEsc = keep;
  return static_cast<int>(left.size());
}

void BLAkoniecBezNadzoru() {
  BLAlogWiersze();
  // The closed console says its screen itself; another (a key script at a
  // terminal) says the rows once it is put back.
  if (plat::console_input_closed()) plat::console_say_failure();
  else g_sayFailureRows = true;
  plat::stop_program(plat::kStopFailed);
}

bool BLAotwKonczy(bool alone) { return alone || BLAbezNadzoru(); }

int BLAotwNieudane = 0;

int BLAotwNie(bool alone, const std::function<void()>& say) {
  ++BLAotwNieudane;
  const bool ends = BLAotwKonczy(alone);
  const int unattended = BLAbezEsc;
  if (ends) BLAbezEsc = 1;
  g_otwDoLogu = !ends;
  say();
  g_otwDoLogu = false;
  if (ends) BLAkoniecBezNadzoru();
  BLAbezEsc = unattended;
  return -1;
}

int BLAotwaj(bool alone, const std::function<int()>& open) {
  const bool ends = BLAotwKonczy(alone);
  const int unattended = BLAbezEsc;
  if (ends) BLAbezEsc = 1;
  const int rc = open();
  BLAbezEsc = unattended;
  if (rc != 0) {
    if (ends) BLAotwNie(alone, [] {});
    else ++BLAotwNieudane;
  }
  return rc;
}

void STOPend(void (*programEnd)()) { g_programEnd = programEnd; }

void STOPnote(void (*note)()) { g_stopNote = note; }

void STOPinst() {
  plat::install_stop_signals();
  plat::set_stop_handler(onStop);
  plat::set_stop_prelude(beforeConsoleEnds);
  std::set_terminate(lastStop);
  struct sigaction sa {};
  sa.sa_handler = onAbort;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  sigaction(SIGABRT, &sa, nullptr);
}

void FATAL(int status, int place) {
  g_fatal = true;
  KURSOR(0);
  if (status == 0 || status == ST_FEWFREE) {
    BLAN(730);
    if (status == ST_FEWFREE) BLAN(735);
  } else {
    BLANa(770, status + 1000 * place);
  }
  closeForStop(true);
  CLREKR();
  BLAN(740);
  GOTOXY2(0x1000);
  std::exit(5);
}

int BlaWej(const char* text) {
  if (BLwe == 1) {
    BLAD(text);
  } else if (BLwe == 2) {
    LOGwpi(0, text, 0);
    ++BLwe1;
  }
  return 0;
}

int blawej99(int n) {
  if (n == 0) {
    BlaWej(ROBtmp);
    return -1;
  }
  // The hierarchy checks count their messages from 806; they are 807 on.
  BLAN1(n > 805 ? n + 1 : n);
  BlaWej(BLAtek);
  if (n == 805) {
    BLAN1(806);
    BlaWej(BLAtek);
  }
  return -1;
}

int blawej9() {
  if (BLwe == 2) {
    blawej99(805);
    --BLwe1;  // the pair is one error
  }
  return 0;
}

namespace {

// The name of an element under the current mask, filler bytes as blanks.
int element_name(int position, int element) {
  if (element < 0 || element >= OPInaz.count || element >= kMaxElements) return position;
  const MaskElement& e = OPInaz.el[element];
  char name[kElementNameSize + 1];
  int n = e.nameLen > kElementNameSize ? kElementNameSize : e.nameLen;
  for (int i = 0; i < n; ++i) name[i] = static_cast<char>(TOSP(static_cast<unsigned char>(e.name[i])));
  name[n] = 0;
  return BlaMov(position, name);
}

// The field an element belongs to (itself for a field).
int field_of(int element) {
  while (element > 0 && element < OPIstr.count && (OPIstr.el[element].flags & kElemSubfield)) --element;
  return element;
}

}  // namespace

int bladok(int element, int subelement, int kind) {
  if (BLwe == 2 && BLwe1 == 0) LOGnrd(0);
  int32_t value_at = -1;
  if (kind > 10) {
    int32_t entry_element = -1, position = -1;
    if (DOKentry1(subelement, &entry_element, &position)) {
      subelement = entry_element;
      element = field_of(entry_element);
      value_at = position;
    } else {
      element = subelement = -1;
    }
  }
  int p = 0;
  ROBtmp[0] = 0;
  if (kind == 4) {
    BlaMov(0, MZ("Za długi"));
  } else {
    p = element_name(p, element);
    if (subelement != element) {
      p = BlaMov(p, " / ");
      p = element_name(p, subelement);
    }
    p = BlaMov(p, ": ");
    switch (kind) {
      case 1: BlaMov(p, MZ("brak")); break;
      case 2: BlaMov(p, MZ("występuje wiele razy")); break;
      case 3: BlaMov(p, MZ("występują niedozwolone znaki")); break;
      case 11: p = BlaMov(p, MZ("niedozwolona wartość: ")); break;
      case 12: p = BlaMov(p, MZ("zła długość: ")); break;
      case 14: BlaMov(p, MZ("powtórzona wartość")); break;
      case 15: BlaMov(p, MZ("złe uporządkowanie")); break;
      default: break;
    }
    if ((kind == 11 || kind == 12) && value_at >= 0 && BUFOR1) {
      char value[19];
      int n = 0;
      while (n < 15 && BUFOR1[value_at + n] != 0xFD) {
        value[n] = static_cast<char>(BUFOR1[value_at + n]);
        ++n;
      }
      if (n == 15) {
        std::memcpy(value + n, "...", 3);
        n += 3;
      }
      value[n] = 0;
      BlaMov(p, value);
    }
  }
  return blawej99(0);
}

int32_t RDFDwe(char* buffer, int32_t size) {
  if (FDwe < 0) {
    BLAN(15);
    return 0;
  }
  // An outside input: a stop asked meanwhile is taken before each block.
  int32_t n = plat::read_input(FDwe, buffer, static_cast<uint32_t>(size));
  if (n < 0) {
    BLAN(210);
    return 0;
  }
  return n;
}
