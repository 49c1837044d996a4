// Fatal errors of the print-out program.
#include "print/qeld/BLADFA.h"

#include <cerrno>
#include <cstdlib>

#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "print/qeld/QELDkon.h"

// Ends the run on a fatal code, or shows a message and lets the run go on. The fatal path leads
// from BLADwej through BLADFA to BLADkon: the first two add their part of the message, and BLADkon
// waits for the key and exits, so their callers never get control back. LICBRA and BLADINF wait
// for a key too, but return 0. LICtek is the state shared with the callers: it has to be filled
// before LICBRA is called, and LICBRA empties it.
std::string LICtek;

namespace {

// The texts of codes 0-97 (teksty); the numbers some of them give in
// parentheses are not the limits that apply.
const char* const teksty[kFatalTexts] = {
    /* 0 */ MZ("nie można otworzyć zbioru QELD.PAR"),
    /* 1 */ MZ("Przekroczono maksymalną liczbę pól i podpól w formacie (770)"),
    /* 2 */ MZ("Przekroczono maksymalną liczbę pól i podpól w formacie (770)"),
    /* 3 */ MZ("Przekroczono maksymalną liczbę pól i podpól w dokumencie (1700)"),
    /* 4 */ MZ("Przekroczono maksymalną liczbę pól i podpól w dokumencie (1700)"),
    /* 5 */ MZ("Liczba pól i podpól w formacie większa od markera końca (1777)"),
    /* 6 */ MZ("Liczba pól i podpól w dokumencie większa od markera końca (1777)"),
    /* 7 */ MZ("Przepełnienie bufora TBbufn"),
    /* 8 */ MZ("Przekroczono maksymalną liczbę pól i podpól w dokumencie (1700)"),
    /* 9 */ MZ("Przekroczono maksymalną liczbę pól i podpól w dokumencie (1700)"),
    /* 10 */ nullptr,
    /* 11 */ MZ("Niemożliwe"),
    /* 12 */ MZ("nieznany typ formatu"),
    /* 13 */ MZ("Liczba pól i podpól porządkowanych (<Pob>) - za duża (D_sor=250)"),
    /* 14 */ nullptr,
    /* 15 */ MZ("za długi tekst po zamianach (350) w <Ozbuf>"),
    /* 16 */ MZ("Błąd zapisu; prawdopodobnie nie ma miejsca na dysku"),
    /* 17 */ MZ("nie numer wskaźnika określony przez <Owsk>"),
    /* 18 */ MZ("Przekroczono maksymalną liczbę pól i podpól w dokumencie (1700)"),
    /* 19 */ MZ("format starego typu - zastosuj HOLT"),
    /* 20 */ MZ("Liczba pól i podpól porządkowanych (<PPo>) - za duża (D_sor=250)"),
    /* 21 */ MZ("nieprawidłowy nr maski w <Omas>"),
    /* 22 */ MZ("Za duży nr TBbuf w <Orsto>"),
    /* 23 */ MZ("Błąd fatalny 23"),
    /* 24 */ MZ("Przekroczono maksymalną liczbę zapisów na stosie (250) podczas wyk. <Otbst>"),
    /* 25 */ MZ("za długa liczba (9) w <Oaryt>"),
    /* 26 */ MZ("Przekroczono pojemność stosu (4400b.) przy <Otbst>"),
    /* 27 */ MZ("nie znana operacja w <Oaryt>"),
    /* 28 */ MZ("brak <sep> w instrukcji warunkowej"),
    /* 29 */ MZ("Nie można otworzyć zbioru (<Oczb>)"),
    /* 30 */ MZ("za długa nazwa zbioru (28) w <Oczb>"),
    /* 31 */ MZ("nie znana instrukcja"),
    /* 32 */ MZ("nie znana funkcja <Ofun>"),
    /* 33 */ MZ("za długi tekst (31) w <Ozlad>"),
    /* 34 */ MZ("za długi tekst (31) w <Ozirow>"),
    /* 35 */ MZ("za długi tekst (28) w <Ocekr>"),
    /* 36 */ MZ("nie można otworzyć zbioru wyj. (.PRN/.TEX)"),
    /* 37 */ MZ("nie można zamknąć zbioru wyj. (.PRN/.TEX)"),
    /* 38 */ MZ("Podczas pobierania informacji z formatu wystąpił KONIEC ZBIORU"),
    /* 39 */ MZ("nie można otworzyć zbioru QELD.PAR"),
    /* 40 */ MZ("przekroczono liczbę pól/podpól w dokumencie"),
    /* 41 */ MZ("nie można zamknąć bazy"),
    /* 42 */ MZ("Błąd w ustalaniu ścieżki dostępu do zbioru"),
    /* 43 */ MZ("za długi tekst w <Obstr>"),
    /* 44 */ MZ("nie można zamknąć zbioru wyj. (.PRN/.TEX)"),
    /* 45 */ MZ("nie można otworzyć formatu"),
    /* 46 */ MZ("nie można zamknąć formatu"),
    /* 47 */ MZ("Błąd wyszukiwania w bazie"),
    /* 48 */ MZ("nie można otworzyć formatu"),
    /* 49 */ MZ("nie można otworzyć zbioru wyj. (.PRN/.TEX)"),
    /* 50 */ MZ("nie można otworzyć formatu"),
    /* 51 */ MZ("nie można zamknąć formatu"),
    /* 52 */ MZ("nie można otworzyć zbioru UID.PAR"),
    /* 53 */ MZ("nie można otworzyć formatu"),
    /* 54 */ MZ("błąd fseek"),
    /* 55 */ MZ("nie można zamknąć formatu"),
    /* 56 */ nullptr,
    /* 57 */ MZ("<Ocrt> - za duży rt"),
    /* 58 */ MZ("<Ocrt> - za długi komentarz(75)"),
    /* 59 */ MZ("<Ocrt> - za długi tekst(250)"),
    /* 60 */ MZ("Przekroczenie TEKSTU KOŃCZĄCEGO pola"),
    /* 61 */ MZ("Błąd w <Ofun><14> - brak separatora (]) po liczbie"),
    /* 62 */ MZ("Za duży numer TBuf"),
    /* 63 */ MZ("Błędna struktura <OzmT>"),
    /* 64 */ MZ("Podpole porządkujące zawiera nie-liczbę"),
    /* 65 */ MZ("Błędna dł. nazwy (DMgtnaz)"),
    /* 66 */ MZ("Błędna dł. nazwy (gtnazwa)"),
    /* 67 */ MZ("Błąd w <Ofun><16> - brak separatora (]) po kluczu"),
    /* 68 */ MZ("Błąd w <Odwie> - za długa liczba"),
    /* 69 */ MZ("Błąd w <Odwie> - nie-cyfra w liczbie"),
    /* 70 */ MZ("Błąd w <Ofun><16> - za długi klucz (29)"),
    /* 71 */ MZ("Błąd w <Okwie>l.<Odkol> - za długa liczba"),
    /* 72 */ MZ("Błąd w <Okwie>l.<Odkol> - nie-cyfra w liczbie"),
    /* 73 */ MZ("Błąd w <Ofun><19> - za dlugie slowo"),
    /* 74 */ MZ("Błedne wywolanie gtnazwa"),
    /* 75 */ MZ("Błedne wywolanie gtnazwa"),
    /* 76 */ MZ("<Ozbstr> - za duzy rt"),
    /* 77 */ MZ("nie mozna otworzyc QELD.LOG"),
    /* 78 */ MZ("za dlugi tekst konczacy pole (3000)"),
    /* 79 */ MZ("ujemna zaw. rejestru w tr21 lub tr22"),
    /* 80 */ nullptr,
    /* 81 */ MZ("<Ozbuf> za dlugi ogon (49950)"),
    /* 82 */ MZ("<Ofun><23> l. znakow nie 8"),
    /* 83 */ MZ("<Obrdd> za duzo cyfr"),
    /* 84 */ MZ("<Obrdr> za duza liczba"),
    /* 85 */ MZ("PUTCKN - nieistnijace wyjscie alternatyw."),
    /* 86 */ MZ("<Open> - otwieranie otworzonego"),
    /* 87 */ MZ("<Open> - dl.nazwy zbioru>70"),
    /* 88 */ MZ("<Open> - nie mozna otworzyc"),
    /* 89 */ MZ("<Oclose> - zamykanie zamknietego"),
    /* 90 */ MZ("<Owyj> - przelaczanie na zamkniety"),
    /* 91 */ MZ("<Open>,<Oclose>,<Owyj> - nieprawidl.parametry"),
    /* 92 */ MZ("<Ofun><24> l. znakow nie 7, lub nie cyfra"),
    /* 93 */ MZ("<Ozerm>,<Odrm>,<Oarytm> za duzy 2gi wskaznik"),
    /* 94 */ MZ("<Odrx> p>10"),
    /* 95 */ MZ("<Owyst> d>69"),
    /* 96 */ MZ("<Oarytm> - nieznana operacja"),
    /* 97 */ MZ("<Oaryt> - dzielenie przez 0"),
    /* 98 */ MZ("za duża liczba"),
};

}  // namespace

// The range is tested before the indexing, so a negative code or one from 99 up gives nullptr
// instead of a read outside the table. Codes 10, 14, 56 and 80 are in range but have a null entry,
// so a caller has to test the pointer before it prints the text.
const char* BLADtek(int code) { return code >= 0 && code < kFatalTexts ? teksty[code] : nullptr; }

// A code without a text still ends the run: BLADFA(10) skips the text and shows just the "Dok."
// line with 10 in it.
void BLADFA(int code) {
  if (const char* t = BLADtek(code)) {
    DMpriT("\n");
    DMpriT(t);
  }
  // The document number is whatever nrdok holds at the moment of the failure; the cast gives %d
  // the int it expects.
  DMpri(MZ("\nDok. %d, Bląd fatalny - %d, naciśnij esc\n"), static_cast<int>(nrdok), code);
  BLADkon();
}

// Has to be called straight after the failed open or read, while errno still tells why it failed.
void BLADwej(int code, const std::string& path) {
  // Copied before anything else, because the calls below may change errno and the EFBIG test would
  // then see another value.
  const int err = errno;
  // An errno that fits neither test adds no line, and the message is that of the code alone. With
  // EFBIG and code 45 the user sees the length message with the path, then the text of code 45.
  if (plat::not_plain(err)) DMpri("\nto nie jest zwykly zbior: %s", path.c_str());
  else if (err == EFBIG) DMpri("\nzbior dluzszy niz dopuszczalny: %s", path.c_str());
  BLADFA(code);
}

// The caller shows its message first; nothing here tells what went wrong.
void BLADkon() {
  // The wait comes before the exit so that the message can be read while the program still runs.
  CZYTznX0();
  // A night job's failure is never silent: the screen goes to standard
  // error, as every program's unanswered question does.
  plat::console_say_failure();
  // std::exit flushes and closes the C streams still open, but it does not unwind the stack:
  // destructors of the callers' local objects do not run.
  std::exit(1);
}

// With LICtek empty the prompt is still shown and a key still waited for, so a caller with nothing
// to report should not call it.
int LICBRA() {
  DMpri("\n%s", LICtek.c_str());
  DMpri(MZ("\nnaciśnij Esc"));
  CZYTznX0();
  // Emptied after it was shown, so that names appended for a later message do not follow the old
  // ones.
  LICtek.clear();
  return 0;
}

// The text goes through "%s" both times, so a percent sign in it is printed and not taken as a
// format; it must not be null.
int BLADINF(const char* text) {
  DMpri("\n%s", text);
  DMpri(MZ("\nWystapilo odwolanie do: %s, naciśnij esc\n"), text);
  CZYTznX0();
  return 0;
}
