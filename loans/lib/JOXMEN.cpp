/*
 * Draws text screens and key bars from a few shared layers, reading no keys. Most positions are
 * row * 100 + column, so 1016 is row 10, column 16. The main menus start from mainFrame, the boxed
 * sub-menus mostly from MENU2x, and the bars mostly from MENUsep3, reached through MENUsep2,
 * MENUsep1 or MENUsep. The layer that clears must come first, since later texts are written over
 * it. What appears also depends on shared state set elsewhere: the barred items, the focused
 * panel, the panel sides and restricted access.
 */
#include "loans/lib/JOXMEN.h"

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXSZU.h"
#include "loans/lib/optionbits.h"
#include "storage/VER.h"

namespace loans {

int wskmen0 = 0;
int LewPra = 0;
// Any nonzero value means restriction, and MENU07 also tests bits 2 and 4. A value of 1 therefore
// restricts access without barring the reservation key.
int NIEczyt = 0;

namespace {

const char* const kF10 = "KONIEC PRACY                            F10";
const char* const kChoose = MZ("wybierz operację, którą chcesz wykonywać");

// The main menus' common part: title, arrow, entry name, frame, prompt.
void mainFrame() {
  // Must come first: it clears the whole screen, so anything drawn earlier would be lost.
  MENUn();
  StrzP(1, 54, 7);
  EKRpri1(163, NAZzew);
  Ramka(8, 15, 21, 60);
  EKRpri1(616, kChoose);
}

// A text of 21 characters fills columns 0 to 20 and 59 to 79, leaving 21 to 58 free for the frame
// of MENU21 or the title of MENU22.
void bar20(const char* text) {
  EKRpri1(2000, text);
  EKRpri1(2059, text);
}

}  // namespace

int MENUn() {
  CLREKR();
  switch (NazwaP[0]) {
    case '6': EKRpri2(126, MZ(" PROGRAM OBSŁUGI WYPOŻYCZEŃ ")); break;
    case 'B': EKRpri2(119, MZ(" PROGRAM DLA ADMINISTRATORA WYPOŻYCZALNI ")); break;
    case 'A': EKRpri2(129, " PROGRAM STATYSTYKI "); break;
    // Another program letter gets no title, but the version is still drawn.
    default: break;
  }
  WERSJA();
  return 0;
}

int MENU1() {
  mainFrame();
  // Each bit removes one item and leaves its row blank; the others do not move up. With wskmen0 at
  // 5, rows 10 and 14 stay empty.
  if (!(wskmen0 & 1)) EKRpriN2(1016, "HELP operatora                          F1", 0, -40);
  if (!(wskmen0 & 2)) EKRpriN2(1216, MZ("HELP użytkownika (jeśli jest)   Shift + F1"), 5, -32);
  if (!(wskmen0 & 4)) EKRpriN1(1416, MZ("Udostępnianie"), -1);
  if (!(wskmen0 & 8)) EKRpriN1(1616, MZ("Przeglądanie, monity, statystyka, ..."), 0);
  EKRpriN2(1816, kF10, 5, -40);
  return 0;
}

int MENU1lax() {
  mainFrame();
  EKRpriN1(1216, MZ("OBSŁUGA listy zaznaczonych dokumentów "), -14);
  EKRpriN1(1616, "Statystyka", 0);
  EKRpriN1(2016, kF10, -5);
  return 0;
}

// The frame is centred on row 13 and grows by h both ways. With h = 6 it spans rows 6 to 20, the
// helps stand on rows 7 and 9 and the end on row 19, so the caller's items fit on rows 10 to 18. A
// caller that changes h must recheck its own fixed rows.
int MENU2x(int h) {
  Ramka(12 - h, 15, 14 + h, 60);
  EKRpriN1((13 - h) * 100 + 16, "HELP operatora                          F1", 0);
  EKRpriN1((15 - h) * 100 + 16, MZ("HELP użytkownika (jeśli jest)   Shift + F1"), -5);
  EKRpriN1((13 + h) * 100 + 16, "Koniec                                  F10", -5);
  return 0;
}

int MENU2a() {
  MENU2x(6);
  EKRpriN1(1116, MZ("Określenie warunków wybierania"), 0);
  EKRpriN1(1316, MZ("Przeglądanie, eksport, ..."), 0);
  EKRpriN1(1516, MZ("Wypisanie monitów lub zawiadomień"), 0);
  EKRpriN1(1716, "Zestawienia, statystyka, ...", 0);
  return 0;
}

int MENU2b() {
  MENU2x(7);
  EKRpriN1(1016, MZ("Przeglądanie wypożyczeń"), 0);
  EKRpriN1(1216, MZ("Historia czytelnika, książki, ..."), -1);
  EKRpriN1(1416, MZ("Eksport wypożyczeń"), 0);
  EKRpriN1(1616, MZ("Przegl. czytelników wg liczby wypożyczeń (Y)"), -42);
  // Continues the item on row 16, one row below it and indented; row 19 does the same for row 18.
  EKRpriN1(1734, "wg ident. (patrz help) (Z)", -24);
  EKRpriN1(1816, MZ("Przegl. książek     wg liczby wypożyczeń (V)"), -42);
  EKRpriN1(1934, "wg ident. (patrz help) (W)", -24);
  return 0;
}

int MENU2c() {
  MENU2x(7);
  EKRpriN1(1016, MZ("Zestawienie bieżących wypożyczeń"), 0);
  EKRpriN1(1216, "Liczba odwiedzin", 0);
  EKRpriN1(1416, MZ("Liczba czytelników"), -17);
  EKRpriN1(1524, "wg ident. (patrz help) (V)", -24);
  EKRpriN1(1616, "Statystyka", 0);
  EKRpriN1(1816, MZ("Wypożyczenia / zwroty w okresie"), -24);
  return 0;
}

int MENU2d() {
  CLREKR();
  Ramka(4, 15, 22, 60);
  EKRpri3(516, MZ("HELP operatora                          F1"), 0);
  EKRpri3(716, MZ("HELP użytkownika (jeśli jest)   Shift + F1"), 5);
  EKRpri3(916, MZ("Sprawdzenie poprawności zapisów"), 12);
  EKRpri3(1116, MZ("Usuwanie błędnych wypożyczeń"), 9);
  EKRpri3(1316, MZ("Usuwanie zapisów z indeksów historycznych"), 31);
  EKRpri3(1516, MZ("Wpisanie poprawnych numerów dokumentów"), 20);
  EKRpri3(1716, MZ("Grupowe przedłużenie wypożyczeń"), 0);
  EKRpri3(1916, MZ("Monity, rewersy, kompresja ..."), 0);
  EKRpri3(2116, MZ("Koniec                                  F10"), 5);
  EKRpriS(226, MZ("Działania administratora"));
  return 0;
}

int MENU2e() {
  CLREKR();
  Ramka(6, 15, 20, 60);
  EKRpri3(716, MZ("HELP operatora                          F1"), 0);
  EKRpri3(916, MZ("HELP użytkownika (jeśli jest)   Shift + F1"), 5);
  EKRpri3(1116, MZ("Usuwanie informacji o monitach"), 22);
  EKRpri3(1316, MZ("Założenie zbioru dla rewersów"), 0);
  EKRpri3(1516, MZ("Usuwanie przygotowanych rewersów"), 9);
  EKRpri3(1716, MZ("Kompresowanie zbioru JOX"), 0);
  EKRpri3(1916, MZ("Koniec                                  F10"), 5);
  EKRpriS(525, MZ("Monity, rewersy, kompresja"));
  return 0;
}

int MENU2f() {
  MENU2x(5);
  EKRpriN2(1216, "Historia czytelnika (wpisz do zbioru)", 1, -21);
  EKRpriN2(1416, MZ("Historia książki    (wpisz do zbioru)"), 9, -21);
  EKRpriN1(1616, "Historia odwiedzin", -9);
  return 0;
}

int MENUsep3() {
  // Wipes the whole bar area, so callers add their titles and keys afterwards.
  CLREKR1O(0, 80, 20, 25);
  EKRpri1(2000, "========================================");
  EKRpri1(2040, "========================================");
  EKRpri7(7473, " F10", MZ(" KOŃCZ "));
  return 0;
}

int MENUsep2(const char* title) {
  MENUsep3();
  EKRpri2(2030, title);
  return 0;
}

int MENUsep1(const char* title) {
  MENUsep3();
  const bool booksLeft = LewPra != 0;  // 1: books on the left
  // Panel 0 is on the left when LewPra is nonzero, panel 1 when it is zero.
  const bool left = (EKRllpp == 0) == booksLeft;
  const int base = left ? 0 : 40;
  // The hint replaces the title, but callers go on to draw their keys.
  if (NIEczyt && EKRllpp == 1) {
    EKRpriS(2400, MZ("Dla wyszukania Czytelnika: wpisz Esc i identyfikator"));
    return 0;
  }
  // Opens a gap of 20 in the double line. An 18-character title set one column in keeps a blank on
  // both sides; a longer one would use up the right-hand blank.
  EKRpri1(2000 + base + 9, "                    ");
  EKRpri2(2000 + base + 10, title);
  return 0;
}

int MENUsep(const char* title) {
  MENUsep1(title);
  EKRpri7(100, " F1", " HELP ");
  return 0;
}

int MENU01() {
  MENUsep("  WYBIERZ INDEKS  ");
  EKRpri7(2521, "F4", " POPRZEDNI ");
  EKRpri7(5147, "F5", MZ(" NASTĘPNY "));
  return 0;
}

int MENU03() {
  MENUsep(" PRZEGL. INDEKSU  ");
  EKRpri7(1210, "F4", MZ(" USUŃ "));
  EKRpri7(2220, "F5", " USTAW ");
  EKRpri7(3330, "F6", " SZUKAJ ");
  EKRpri7(4441, "F7", " LICZ ");
  EKRpri7(6461, "F9", " REZYGN.");
  return 0;
}

int MENU07() {
  MENUsep("   WYSZUKIWANIE   ");
  const int d = EKRllpp == 1 ? 1 : 0;
  if (!CzyMen) {
    EKRpri7(908, " F2", " MAS- ");
    EKRpri7(1615, " F3", " MAS+ ");
    if (KRYT[d].count > 0) {
      EKRpri7(2322, " F4", " POPRZ");
      EKRpri7(3029, " F5", " NAST ");
    }
  }
  const bool left = (d == 0) == (LewPra != 0);
  // The same shift is held twice, 8 and 8 or 36 and 36, so adding it moves both two-digit halves
  // of a key's position: 100 becomes 908 or 3736. The left place is free only under CzyMen, when
  // the mask and criteria keys are not drawn.
  const int a = CzyMen && left ? 808 : 3636;
  const bool restricted = NIEczyt != 0;
  EKRpri7(a + 100, " ? ", " INFO ");
  if (!(restricted && d == 1)) EKRpri7(a + 807, " * ", MZ(" WOŁAJ"));
  // The remaining keys need a document in the other panel.
  if (NRop[1 - d] != 7) return 0;
  if (restricted) {
    // List option V: the desk ignores the order key, so the bar has none.
    if (!(NIEczyt & 4) && !(opcje.NIEdru1 & kOpt1IgnoreCodeV)) EKRpri7(a + 2322, " V", MZ(" ZAMÓW."));
    if (!(NIEczyt & 2)) EKRpri7(a + 1514, " R", " REZER.");
  } else {
    EKRpri7(a + 1514, " F6", " MODYF ");
    EKRpri7(a + 2322, " F7", " ZWROT");
    EKRpri7(a + 3029, " F8", " WYPO ");
  }
  return 0;
}

int MENU18() {
  MENUsep1(MZ("   WYPOŻYCZENIA   "));
  EKRpri1(2100, "Przesuwanie tekstu:");
  EKRpri1(2200, MZ("Home (do początku), strzałki (o jeden opis)"));
  EKRpri1(2300, MZ("PgUp (cofnięcie o jeden opis), PgDn (ciąg dalszy)"));
  return 0;
}

int MENU21() {
  CLREKR();
  Ramka(17, 21, 23, 58);
  // EKRdisC takes a cell number, row * 80 + column, unlike the other calls here. The divider runs
  // down column 39 and, drawn after the frame, joins its top edge on row 17.
  for (int r = 0; r <= 17; ++r) EKRdisC(r * 80 + 39, 186);
  bar20("=====================");
  EKRpri7(200, "F1", " HELP ");
  EKRpri7(707, "F2/F3", " MAS ");
  EKRpri7(1413, "F4/F5", "<==/==>");
  EKRpri7(6461, "S", " SZUKAJ ");
  EKRpri7(7573, "F10", MZ(" KOŃCZ "));
  return 0;
}

int MENU22() {
  MENUsep2(MZ("PRZEGL. WG L.WYPOŻ."));
  bar20("=====================");
  EKRpri7(200, "F1", " HELP ");
  EKRpri7(808, "F2/F3", " MAS ");
  EKRpri7(1915, "F4", " POPRZEDNI ");
  EKRpri7(3228, "F5", MZ(" NASTĘPNY "));
  EKRpri7(4341, "F6", " ???? ");
  EKRpri7(5450, "F7", " PIERWSZY ");
  EKRpri7(6562, "F8", " OSTATNI ");
  return 0;
}

// Draws its own line and F10 instead of using MENUsep3, leaving room for the title at column 30.
int MENUlax(int hint) {
  CLREKR1O(0, 80, 20, 25);
  EKRpri1(2000, "=============================");
  EKRpri1(2030, "S T A T Y S T Y K A");
  EKRpri1(2050, "==============================");
  if (hint) EKRpri1(2200, MZ("Przesuwanie tekstu: Home, PgUp, PgDn, strzałki"));
  EKRpri7(6360, "F9", " DRUKUJ ");
  EKRpri7(7473, "F10", MZ(" KOŃCZ "));
  return 0;
}

int MENUusW1() {
  MENUsep2("USUWANIE  WYMUSZONE");
  EKRpri7(100, " F1", " HELP ");
  return 0;
}

// Clears nothing, so the keys are added to the bar already on screen, such as that of MENUusW1.
int MENUusW2() {
  EKRpri7(1915, "F4", " POPRZEDNI ");
  EKRpri7(3935, "F5", MZ(" NASTĘPNY "));
  EKRpri7(5956, "F7", MZ(" USUNĄĆ "));
  return 0;
}

int MENUusW3(int level) {
  CLREKR1O(0, 80, 20, 25);
  MENUsep2(MZ("USUWANIE Z INDEKSÓW"));
  // Other levels show just the title and F10.
  if (level == 1 || level == 2) {
    EKRpri1(2230, "Enter: ");
    EKRpri2(2237, " REZYGNACJA ");
  }
  if (level == 2) EKRpri7(100, " F1", " HELP ");
  return 0;
}

}  // namespace loans
