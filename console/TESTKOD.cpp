// The start screen and the code-page tests.
#include "console/TESTKOD.h"
#include "console/keys.h"

#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "platform/console.h"
#include "platform/number.h"
#include "storage/BLADY.h"

namespace {

// Row, column, attribute and text of the start screen; "q" ends it.
const char* const TabKom[] = {
    "0200 0 W programie QELV niektore klawisze (ze wzgledow technicznych) zastapiono innymi",
    "0400 2 czego dotyczy           zamiast                    naciskamy",
    "0500 0 tabulator powrotny      Shift + Tab                Ctrl + Tab",
    "0600 0 powtorzenie makro       Ctrl + szara gwiazdka      Ctrl + R",
    "0700 0 male <==> duze litery   Alt + U                    Ctrl + U",
    "1630 2 Nacisnij jakis klawisz",
    "q",
};

// The index is the code-page number used throughout: the value put in wsklitE and wsklitK, the
// digit typed in TestKodM minus 1, and the key to the pair of TK rows that TestKodK compares with.
const char* const kPageNames[4] = {"Mazovia", "IBM Latin 2", "ISO Latin 2", "Windows 1250"};

}  // namespace

// The screen contents and wsklitM are put back at the end, but a code page chosen in the tests
// stays in force.
int TestKod(int start_only) {
  int8_t keepM = wsklitM;
  wsklitM = 0;
  unsigned char save[4000];
  EKRscaTb(save);
  CLREKR();
  for (int i = 0; TabKom[i][0] != 'q'; ++i) {
    const char* e = TabKom[i];
    // Each row of TabKom has fixed columns: "1630 2 Nacisnij" gives row 16, column 30, the digit 2
    // at offset 5 (EinsiZ) and the text from offset 7.
    int32_t row = 0, col = 0;
    plat::number_digits(std::string_view(e, 2), 99, &row);
    plat::number_digits(std::string_view(e + 2, 2), 99, &col);
    int a = e[5] - '0';
    int attr = a == 1 ? EreviZ : a == 2 ? EinsiZ : EnoriZ;
    EKRpri(row, col, e + 7, attr, 0);
  }
  getzn("*", "*", 0);
  if (!start_only) {
    if (TestKodM() == 0) TestKodK();
  }
  wsklitM = keepM;
  NRoper = 1;
  KURSOR(0);
  EKRdisTb(save);
  return 0;
}

// The same two Mazovia sentences are drawn four times, each time with another value in wsklitE, so
// the pair that reads well tells the code page of the screen. Positions given to EKRpri1 are row *
// 100 + column.
int TestKodM() {
  CLREKR();
  EKRpri1(0, "Ktory tekst jest poprawnie wyswietlony (zero gdy zaden): ");
  int8_t before = wsklitE;
  int8_t keepE = wsklitE;
  for (int i = 0; i < 4; ++i) {
    wsklitE = static_cast<int8_t>(i);
    int row = 2 + 3 * i;
    char num[4] = {'(', static_cast<char>('1' + i), ')', 0};
    EKRpriN1(row * 100, num, 1);
    if (i == before) EKRpri1(row * 100 + 3, "+");
    EKRpri1(row * 100 + 5, MZ("słoń i żółw choć dość małe ciągle dźwigają ciężary"));
    EKRpri1((row + 1) * 100 + 5, MZ("SŁOŃ I ŻÓŁW CHOĆ DOŚĆ MAŁE CIĄGLE DŹWIGAJĄ CIĘŻARY"));
    EKRpri1(row * 100 + 60, kPageNames[i]);
  }
  // The question is asked under the setting found on entry; the answer then replaces it: '1' gives
  // 0, '4' gives 3 and '0' gives -1.
  wsklitE = keepE;
  GOTOXY2(0x1000 + 57);
  int k = getznA("01234", 0);
  wsklitE = static_cast<int8_t>(k - '0' - 1);
  int result = 0;
  if (k >= '1' && k <= '4') {
    char line[64];
    std::snprintf(line, sizeof line, MZ("wyświetlanie w kodzie %s"), kPageNames[k - '1']);
    EKRpri1(1400, line);
  } else {
    result = -1;
    EKRpri1(60, "beznadziejna sprawa");
    for (int c = 0; c < 16; ++c) {
      char n[12];
      std::snprintf(n, sizeof n, "%4d", c);
      EKRpri1(1404 + 4 * c, n);
    }
    for (int r = 0; r < 8; ++r) {
      char n[12];
      std::snprintf(n, sizeof n, "%4d", 128 + 16 * r);
      EKRpri1((15 + r) * 100, n);
      // EKRdisCi takes a cell offset, row * 80 + column, unlike EKRpri1. Column 7 + 4 * c puts the
      // character under the last digit of its four-wide heading: r = 2, c = 3 shows code 163 in
      // row 17, column 19.
      for (int c = 0; c < 16; ++c) EKRdisCi((15 + r) * 80 + 7 + 4 * c, 128 + 16 * r + c, EnoriZ);
    }
  }
  KURSOR(0);
  GETdow(2300);
  return result;
}

// Eighteen characters are gathered with wsklitK at 0 and matched by position, so they must be
// typed in the order of the prompt; one letter out of place fails the match.
int TestKodK() {
  for (;;) {
    CLREKR();
    EKRpri1(100, MZ("Wprowadź znaki ą ć ę ł ń ó ś ź ż oraz Ą Ć Ę Ł Ń Ó Ś Ź Ż"));
    EKRpri1(205, MZ("(q - kończ, * - test klawiszy): "));
    GOTOXY2(0x1000 + 400);
    int8_t keepK = wsklitK;
    wsklitK = 0;
    unsigned char kept[18];
    int n = 0;
    int stop = 0;
    while (n < 18) {
      int k = getzn("*", "", 0);
      if (k == 'q' || k == 'Q' || k == '*') {
        stop = k;
        break;
      }
      if (k <= 0) continue;
      pric0(k);
      // Plain letters, digits, blanks and Enter are echoed but not kept, so the letters may be
      // typed with spaces or words between them.
      if ((k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9') || k == ' ' ||
          k == kKeyEnter || k == 13)
        continue;
      kept[n++] = static_cast<unsigned char>(k);
    }
    wsklitK = keepK;
    if (stop == '*') TestKodK1();
    // Without a stop key all 18 places of kept are filled, which the comparison needs. Page 2 (ISO
    // Latin 2), for example, is compared with TK rows 7 and 8, small letters first.
    if (!stop) {
      int found = -1;
      for (int cp = 0; cp < 4 && found < 0; ++cp) {
        bool same = true;
        for (int j = 0; j < 9 && same; ++j)
          same = kept[j] == TK[2 * cp + 3][j] && kept[9 + j] == TK[2 * cp + 4][j];
        if (same) found = cp;
      }
      if (found >= 0) {
        char line[64];
        std::snprintf(line, sizeof line, "klawiatura w kodzie %s", kPageNames[found]);
        EKRpri1(600, line);
        wsklitK = static_cast<int8_t>(found);
        break;
      }
      EKRpri1(600, "beznadziejna sprawa");
    }
    EKRpri1(800, MZ("Czy powtórzyć próbę (T/N)"));
    GOTOXY2(0x1000 + 827);
    int a = getznA("TN", 2);
    if (a != 'T') break;
  }
  KURSOR(0);
  GETdow(2000);
  return 0;
}

// Bytes come straight from plat::getch, not through getzn. A zero byte announces the second byte
// of a special key, which goes on the same row 8 columns further: F1 shows 0 at column 0 and 59 at
// column 8.
int TestKodK1() {
  CLREKR();
  EKRpri1(0, "Naciskaj dowolne klawisze, program poda wczytana wartosc; zakoncz znakiem \"q\"");
  int row = 1, col = 0;
  for (;;) {
    int c = plat::getch();
    if (c < 0 || c == 'q') break;
    char line[16];
    bool prefix = c == 0;
    std::snprintf(line, sizeof line, "%c%4d", c >= 32 && c < 255 ? c : ' ', c);
    if (row > 23) {
      CLREKR();
      row = 1;
    }
    EKRpri1(row * 100 + col, line);
    if (prefix) {
      col += 8;
    } else {
      ++row;
      col = 0;
    }
  }
  CLREKR();
  return 0;
}
