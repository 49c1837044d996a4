/*
 * Leads the operator through setting up a statistic, whose rows of database, subfield, algorithm
 * and parameter are kept in LAXopis. LAXdef repeats LAXqqq until a description is accepted and
 * LAXprz returns 0, or the operator gives up. LAXqqq loads a description or has LAXqqU take it row
 * by row; LAXqqU1 fills one row by asking for the database, the subfield and the algorithm in that
 * order. These steps share the row index cur, which LAXqqU sets before each row and which also
 * fixes the screen line.
 */
#include "loans/lib/JOXDEF.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSTA.h"
#include "storage/BLADY.h"

namespace loans {

// The result is always terminated: an element out of range gives an empty name, and longer names
// are cut to the 12 characters that fit.
void LAXnazEl(int d, int e, char out[13]) {
  out[0] = 0;
  const MaskRecord& m = OPInazD[d];
  if (e < 0 || e >= m.count) return;
  int n = m.el[e].nameLen;
  if (n > 12) n = 12;
  for (int i = 0; i < n; ++i) out[i] = static_cast<char>(TOSP(static_cast<uint8_t>(m.el[e].name[i])));
  out[n] = 0;
}

// Steps back from a subfield to the field element before it; a field gives itself, and element 0
// ends the walk.
int LAXpole(int d, int e) {
  while (e > 0 && CZYpole(e, d)) --e;
  return e;
}

namespace {

// Reads a name of at most 12 characters at (row, column); "?" lists the
// names (kind 1 the fields, kind 2 the subfields of field) and takes the
// one picked.  The length.
int readName(int row, int column, char name[13], int kind, int field) {
  GOTOXY2(row * 100 + column);
  int n = scanjw(name, 12);
  if (n == 1 && name[0] == '?') {
    HLPstr(kind, field);
    // ROBtmp holds the picked name as a length byte followed by the characters. The cut to 12
    // leaves room for the NUL in name.
    n = static_cast<uint8_t>(ROBtmp[0]);
    if (n > 12) n = 12;
    std::memcpy(name, ROBtmp + 1, static_cast<std::size_t>(n));
    name[n] = 0;
    EKRpri(row, column, "            ", EnoriZ);
    EKRpri(row, column, name, EnoriZ);
  }
  return n;
}

// The row index being entered.
int cur = 0;

}  // namespace

// An empty field name gives -2 and an empty subfield name -1, so that callers can tell leaving the
// question from asking it again. The subfield is looked up only within the field found.
int LAXqqU3(int row, int column) {
  EKRpri(23, 7, MZ("\"?\" - help, \"Enter\" - rezygnacja"), EnoriZ);
  EKRpri(row, column, "pole:", EnoriZ);
  char name[13];
  const int n = readName(row, column + 6, name, 1, 0);
  if (n == 0) return -2;
  const int f = SZSTRP(name, n);
  if (f < 0) return BLAN(140);  // "Brak takiego pola"
  EKRpri(row, column + 20, "podpole:", EnoriZ);
  char sub[13];
  const int m = readName(row, column + 29, sub, 2, f);
  if (m == 0) return -1;
  const int e = SZSTRQ(sub, m, f);
  if (e < 0) return BLAN(135);  // "Brak takiego podpola"
  CLREKRi(23);
  return e;
}

int LAXqqU4() {
  const int r = cur + 8;
  EKRpri(23, 7, "numer algorytmu: 1 ... 99,", EnoriZ);
  EKRpri(23, 34, "\"Enter\" - rezygnacja, \"?\" - help", EnoriZ);
  int alg = 0;
  for (;;) {
    EKRpri(r, 50, "algorytm:   ", EnoriZ);
    GOTOXY2(r * 100 + 60);
    if (scanjwn2(&alg, "alg") == 0) return -1;
    if (alg != 0) break;
    BLAN(315);  // "Niepoprawny numer"
  }
  // Stored before ALGOR is called, since the call passes only the row number and no algorithm.
  LAXopis.classifier[cur] = static_cast<uint8_t>(alg);
  LAXopis.parameter[cur] = 0;
  const int q = ALGOR(cur, -2);
  // -1 turns the algorithm down, 0 finishes the row without a parameter, and any other value leads
  // to the parameter question.
  if (q == -1) return -1;
  if (q == 0) return 0;
  CLREKRi(23);
  EKRpri(23, 7, MZ("\"?\" - help, \"Enter\" - rezygnacja"), EnoriZ);
  EKRpri(r, 64, "parametr:", EnoriZ);
  GOTOXY2(r * 100 + 74);
  char topic[4] = {'a', 'l', static_cast<char>('0' + alg), 0};
  int par = 0;
  if (scanjwn2(&par, topic) == 0) return -1;
  LAXopis.parameter[cur] = static_cast<int16_t>(par);
  CLREKRi(23);
  return 0;
}

// Asks only when LAXrodz is 0; otherwise 1 fixes the books database and any other value the
// readers.
int LAXqqU2() {
  const int r = cur + 8;
  int d = LAXrodz == 1 ? 0 : 1;
  if (LAXrodz == 0) {
    EKRpri(23, 10, MZ("K - baza \"Książki\", C - baza \"Czytelnicy\","), EnoriZ);
    EKRpri(23, 53, "\"Enter\" -", EnoriZ);
    EKRpri(23, 63, cur == 0 ? "rezygnacja" : "koniec", EnoriZ);
    EKRpri(r, 0, "baza [K/C]:", EnoriZ);
    GOTOXY2(r * 100 + 12);
    const int k = getzn("KC\n", "", 2);
    if (k == kKeyEnter || k == '\n') return -1;
    d = k == 'K' ? 0 : 1;
  }
  LAXopis.database[cur] = static_cast<uint8_t>(d);
  // The name searches and lists that follow are given no database, so the focus is set to the
  // row's own before they run.
  EKRllpp = d;
  EKRpri(r, 5, d == 0 ? "K     " : "C     ", EnoriZ);
  return 0;
}

// Starts the row over until it is complete. Leaving the subfield empty asks again; leaving the
// field empty does so only when the database is open to choice, and otherwise ends the entry. A
// row that ALGOR finally refuses is asked again as well.
int LAXqqU1() {
  const int r = cur + 8;
  for (;;) {
    CLREKRi(r);
    CLREKRi(23);
    if (LAXqqU2() != 0) return -1;
    const int e = LAXqqU3(r, 8);
    if (e == -1) continue;
    if (e == -2) {
      if (LAXrodz == 0) continue;
      return -1;
    }
    LAXopis.element[cur] = static_cast<int16_t>(e);
    if (LAXqqU4() == 0 && ALGOR(cur, -1) != -1) {
      CLREKRi(23);
      return 0;
    }
  }
}

int LAXqqU() {
  EKRpri(6, 0, MZ("Podaj podpola, dla których przygotować statystykę"), EnoriZ);
  int n = 0;
  while (n < kLaxRows) {
    cur = n;
    // The row in progress is already counted while its questions run, and the count is cut back
    // after the loop: with two rows done and the third abandoned, n goes from 3 to 2.
    LAXopis.n = static_cast<int16_t>(n + 1);
    if (LAXqqU1() != 0) break;
    // Algorithm 12 in the first row stands alone, so no further rows are asked for.
    if (n == 0 && LAXopis.classifier[0] == 12) {
      n = 1;
      break;
    }
    ++n;
  }
  LAXopis.n = static_cast<int16_t>(n);
  return n == 0 ? -1 : 0;
}

int DISPlax() {
  CLREKR1O(0, 80, 4, 25);
  EKRpri(4, 0, MZ("Do statystyki wybrano następujące podpola:"), EnoriZ);
  EKRpri(6, 0, "Baza  pole          podpole       algorytm  parametr", EnoriZ);
  for (int i = 0; i < LAXopis.n && i < kLaxRows; ++i) {
    const int d = LAXopis.database[i];
    const int e = LAXopis.element[i];
    char name[13];
    EKRpri(7 + i, 1, d == 0 ? "K" : "C", EnoriZ);
    LAXnazEl(d, LAXpole(d, e), name);
    EKRpri(7 + i, 6, name, EnoriZ);
    LAXnazEl(d, e, name);
    EKRpri(7 + i, 20, name, EnoriZ);
    char num[3] = "  ";
    itoa0(LAXopis.classifier[i], num, 2);
    EKRpri(7 + i, 37, num, EnoriZ);
    std::memcpy(num, "  ", 2);
    itoa0(static_cast<uint32_t>(LAXopis.parameter[i]), num, 2);
    // A zero parameter is written by hand so that it shows as "0" in the second place.
    if (LAXopis.parameter[i] == 0) num[1] = '0';
    EKRpri(7 + i, 47, num, EnoriZ);
  }
  return 0;
}

// Returns 0 for an accepted description, -1 when the operator gives up and -2 to begin again,
// which covers a failed load and a refused description alike.
int LAXqqq() {
  EKRpri(3, 0, MZ("Czy wczytać opis statystyki [T/N]"), EnoriZ);
  EKRpri(4, 5, MZ("(F1 - help operatora, Shift + F1 - help użytkownika,"), EnoriZ);
  EKRpri(4, 58, "F10 - rezygnuj)", EnoriZ);
  int k = 0;
  for (;;) {
    // Positions are row * 100 + column, so this is row 3, column 37.
    GOTOXY2(337);
    k = getzn("TN", "*", 2);
    if (k == kKeyF1) HLPszu("lax", 0);
    else if (k == kKeyShiftF1) HLPszu("lax", 1);
    else if (k == kKeyF10) return -1;
    else if (k == 'T' || k == 'N') break;
  }
  if (k == 'N') {
    if (LAXqqU() != 0) return -1;
    const int n = LAXopis.n;
    CLREKRi(23);
    EKRpri(n + 10, 0, MZ("Czy zapisać opis statystyki [T/N]"), EnoriZ);
    GOTOXY2((n + 10) * 100 + 37);
    if (getzn("TN", "", 2) == 'T') PISZlax(n + 12);
  } else if (CZYTlax() != 0) {
    return -2;
  }
  DISPlax();
  const int n = LAXopis.n;
  EKRpri(n + 7, 0, MZ("Czy akceptujesz ustawiony opis [T/N]"), EnoriZ);
  GOTOXY2((n + 7) * 100 + 38);
  if (getzn("TN", "", 2) == 'N') return -2;
  if (LAXrodz == 0) return 0;
  EKRpri(n + 9, 0, MZ("Liczyć dokumenty (D) czy wystąpienia podpola (P)"), EnoriZ);
  EKRpri(n + 9, 18, "D", EreviZ);
  EKRpri(n + 9, 46, "P", EreviZ);
  for (;;) {
    GOTOXY2((n + 9) * 100 + 51);
    k = getzn("DP?", "*", 2);
    if (k == kKeyF1 || k == '?') {
      HLPszu("lax", 0);
      continue;
    }
    if (k == 'D' || k == 'P') break;
  }
  // 0 stands for counting documents. LAXqqP replaces it with the chosen subfield, and if its field
  // question is left empty the 0 remains.
  LAXele = 0;
  if (k == 'P') LAXqqP(n + 9);
  return 0;
}

// Only an empty field name or a valid subfield ends the loop; an empty subfield name clears the
// line and asks again.
void LAXqqP(int row) {
  for (;;) {
    CLREKRi(row);
    EKRpri(row, 0, "Statystyka dla:", EnoriZ);
    const int e = LAXqqU3(row, 17);
    if (e == -2) return;
    if (e >= 0) {
      LAXele = e;
      return;
    }
  }
}

// A nonzero result of LAXprz also sends the operator back to the start, with the dialog area
// cleared.
int LAXdef() {
  for (;;) {
    CLREKR1O(0, 80, 3, 25);
    const int r = LAXqqq();
    if (r == -1) return -1;
    if (r == 0 && LAXprz() == 0) return 0;
  }
}

}  // namespace loans
