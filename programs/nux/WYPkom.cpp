// The forced-macro choice: whether a macro is played when the operator ends
// entering or modifying a document with F8, and whether programs older
// than this setting may still open the database.  The value is OrgRecord
// byte 53: 0 none, n (macro n, older programs refused) or n + 50 (allowed).
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "programs/nux/NUXstnd.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

// Explains the setting on screen, offers choices that depend on whether a macro is already forced,
// and returns the resulting byte value. OPIorg is only read here, so a new value takes effect only
// if the caller stores what is returned. Leaving the setting alone and a rejected macro number
// both return the value found at entry.
int WYPkom() {
  const int current = OPIorg.forcedMacro;
  CLREKR();
  KURSOR(0);
  EKRpriS(0, "Uwaga: ");
  EKRpri1(7, MZ("Wymuszenie makrooperacji przed zakończeniem wprowadzania i modyfikacji"));
  EKRpri1(100, MZ("powoduje wykonanie określonej makrooperacji po naciśnięciu F8; celem tego"));
  EKRpri1(200, MZ("jest wpisanie do dokumentu określonych danych bez udziału operatora i tak,"));
  EKRpri1(300, MZ("żeby on nie mógł ich zmienić; może to być np. identyfikator operatora."));
  EKRpri1(500, MZ("Wskazana makrooperacja powinna zawierać najprostsze czynności, takie jak ruch"));
  EKRpri1(600, MZ("kursora, wywołanie pola i podpola i dopisanie danych. Jeśli makrooperacja"));
  EKRpri1(700, MZ("nie kończy się klawiszem F8, to program sam dopisze F8. Wymuszenie wykonania"));
  EKRpri1(800, MZ("makrooperacji może spowodować, że programy z datą przed 27.09.2010 nie będą"));
  EKRpri1(900, MZ("tej bazy otwierać (żeby nie zmienić dopisanych danych)."));
  const bool forced = current != 0;
  if (forced) {
    // The remainder drops the 50 that marks older programs as allowed: 62 shows macro 12, and so
    // does 12.
    EKRpri1a(1100, MZ("Ta baza wymusza wykonanie makr. $$; stare programy "), current % 50);
    // The quotient holds the permission: 62 / 50 is 1, allowed; 12 / 50 is 0, refused.
    const bool older = (current / 50) & 7;
    EKRpri1(1151, older ? MZ("mogą na bazie działać.") : MZ("nie mogą na bazie działać."));
  }
  EKRpri1(1300, MZ("Wybierz jedną z opcji:"));
  if (forced) {
    EKRpri1(1404, MZ("Usunąć wymuszanie makrooperacji (U)"));
    EKRpri1(1504, MZ("Pozostawić bez zmian (P)"));
    EKRpri1(1604, MZ("Zmienić wykonywaną makrooperację i/lub:"));
  } else {
    EKRpri1(1404, MZ("Zrezygnować z wymuszania makrooperacji (N)"));
    EKRpri1(1504, MZ("Wymuszać makrooperację i"));
  }
  EKRpri1(1708, MZ("zezwolić na działanie starych programów (Z)"));
  EKRpri1(1808, MZ("zabronić działania starych programów (V)"));
  // Starting from the present value makes P need no branch below.
  int result = current;
  const int k = getznA(forced ? "UPZV" : "NZV", 2);
  if (k == 'U' || k == 'N') {
    result = 0;
  } else if (k == 'Z' || k == 'V') {
    EKRpri1(2100, "Podaj numer makrooperacji");
    GOTOXY2(2128);
    KURSOR(1);
    int n = 0;
    const int typed = scanjwn(&n);
    KURSOR(0);
    // Nothing typed, or a number outside 1 to 40, keeps the old setting. The upper limit must stay
    // below 50, or the number and the added 50 could no longer be told apart.
    if (typed > 0 && n >= 1 && n <= 40) {
      result = k == 'Z' ? n + 50 : n;
    } else {
      EKRpri1(2300, "Niepoprawny numer makrooperacji");
      GETesc(0);
    }
  }
  CLREKR();
  return result;
}
