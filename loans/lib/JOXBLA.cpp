#include "loans/lib/JOXBLA.h"

#include <cstdio>
#include <cstdlib>

#include "console/mazovia.h"
#include "loans/lib/JOXIND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

namespace loans {

int BLAnr = 0;

namespace {

struct Text {
  int n;
  const char* text;
};

const Text kTexts[] = {
    {10, MZ("BARDZO MAŁO MIEJSCA NA DYSKU; PROGRAM ZOSTANIE ZAKOŃCZONY")},
    {40, MZ("Błąd przy otwieraniu zbioru dla wypożyczeń")},
    {110, MZ("Brak pamięci dyskowej")},
    {155, MZ("BŁĄD FATALNY; PROGRAM ZOSTANIE ZAKOŃCZONY")},
    {165, MZ("Dokument zapisany w indeksie, drugi raz nie można wpisać")},
    {175, MZ("Egzemplarz nie jest wypożyczony temu czytelnikowi")},
    {230, MZ("KONIEC PROGRAMU")},
    {270, MZ("Niepoprawna data")},
    {275, MZ("Niepoprawna data systemowa")},
    {445, MZ("Nie można otworzyć zbioru rewersów")},
    {485, MZ("Nie można skreślić wypożyczenia (czytelnik)")},
    {490, MZ("Nie można skreślić wypożyczenia (książka)")},
    {495, MZ("Nie można wpisać rewersu")},
    {510, MZ("Nie można założyć indeksu")},
    {520, MZ("Nie można założyć zbioru dla rewersów")},
    {525, MZ("Nie można założyć zbioru dla wypożyczeń")},
    {535, MZ("Nie można zmodyfikować wypożyczenia (czytelnik)")},
    {540, MZ("Nie można zmodyfikować wypożyczenia (książka)")},
    {570, MZ("Rewers wypisano")},
    {635, MZ("Wystąpił błąd wejścia - wyjścia")},
    {690, MZ("Zbiór dla wypożyczeń założono")},
    {695, MZ("Zbiór założono")},
};

}  // namespace

const char* BLAtxt(int n) {
  for (const Text& t : kTexts)
    if (t.n == n) return t.text;
  return MZ("Nieznany błąd");
}

int BLAN(int n) {
  BLAnr = n;
  BLAD(BLAtxt(n));
  return -1;
}

void FATALj(int code, int place) {
  // The files are closed (a journaled write open put back as it was at its
  // open) before the lock goes, so no other desk sees them half changed.
  char text[120];
  std::snprintf(text, sizeof text, "%s (%d)", BLAtxt(155), code + 1000 * place);
  BLAnr = 155;
  BLAD(text);
  ZAMjoxF();
  BLAN(230);
  std::exit(0);
}

}  // namespace loans
