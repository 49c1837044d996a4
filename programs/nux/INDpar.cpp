// The properties of an index and the steps every index screen shares.
//
// The flag byte of an IndexTable entry and the questions that set it:
//   0x01 LePr  values right-adjusted in the key
//   0x02 UKD   special characters (comma, full stop ...) kept in keys
//   0x04       composite index (asked by INDkon)
//   0x08 Slo   each word a key of its own
//   0x10 Naw   text in round brackets left out
//   0x20 Sre   a semicolon separates values as a repetition would
//   0x40 Konk  composite keys joined as single runs only (N sets it)
//   0x80       keys out of date: set elsewhere, never asked, not kept
// The conditions under which each question is asked exclude, for an index
// that does not have them yet: special characters with duplicates not
// allowed or with right adjustment; brackets, semicolon or concatenation
// with special characters; semicolon with words or with a composite index;
// adjustment with a composite index; concatenation with a simple index.
// Words are asked with special characters too: a title index keeps its
// punctuation in each word.  A property the index has is always asked,
// Enter keeping it, so that no answer the user did not give changes an
// index (a unique ISBN index keeping its hyphens, say).
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "programs/nux/NUXind.h"
#include "programs/nux/NUXusu.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/NUXF.h"

int Iii = 0, Ijj = 0, Ikk = 0;
int dkl = 0;
char sym[3] = {' ', ' ', 0};
char dupl = 'D';
int LePr = 0, UKD = 0, Slo = 0, Sre = 0, Naw = 0, Konk = 0;

namespace {

// A T/N question on a new line of the output area, its keys named and
// Enter the answer `current` (what the index has, or a new index's
// default); true for T.
bool ask(const char* question, bool current) {
  printN(1);
  printw(question);
  return NUXtak(current ? 1 : 0) == 0;  // echoes the answer
}

bool entryComposite() { return Iii >= 0 && Iii < kMaxIndexes && (OPIind.e[Iii].flags & kIdxComposite); }

}  // namespace

int INDdup() {
  dupl = ask(MZ("czy wartości w indeksie mogą występować wielokrotnie  "), dupl != 'N') ? 'D' : 'N';
  return 0;
}

int INDkon() { return ask(MZ("czy indeks ma być złożeniem wielu podpól  "), false) ? 1 : 0; }

int INDadj() {
  LePr = (!entryComposite() || LePr) &&
                 ask(MZ("czy wartości w indeksie mają być adiustowane do prawej strony  "), LePr != 0)
             ? 1
             : 0;
  return 0;
}

int INDukd() {
  UKD = ((dupl != 'N' && LePr != 1) || UKD) &&
                ask(MZ("czy do ind. wprowadzać znaki specjalne (przecinek, kropka itp.) "), UKD != 0)
            ? 1
            : 0;
  return 0;
}

int INDslo() {
  Slo = ask(MZ("czy do indeksu wpisywać poszczególne słowa (zamiast całego tekstu) "), Slo != 0) ? 1 : 0;
  return 0;
}

int INDsre(int words) {
  Sre = ((!UKD && words == 0 && !entryComposite()) || Sre) && ask(MZ("czy średnik zastępuje powtórzenie podpola  "), Sre != 0)
            ? 1
            : 0;
  return 0;
}

int INDnaw() {
  Naw = (!UKD || Naw) && ask(MZ("czy przy wpisywaniu do indeksu pomijać tekst w nawiasach   "), Naw != 0) ? 1 : 0;
  return 0;
}

int INDkok(int composite) {
  // N sets the bit: single runs only.
  Konk = ((!UKD && composite) || Konk) && !ask(MZ("czy konkatenować pojedyncze ciągi  "), Konk == 0) ? 1 : 0;
  return 0;
}

int INDdkl(int change) {
  printN(1);
  printw("podaj ");
  if (change) printw(MZ("nową "));
  printw(MZ("długość w indeksie (zero gdy rezygnować "));
  printw(change ? "ze zmiany)  " : "z indeksu)   ");
  const int v = NUXczytN();
  dkl = v < 0 ? 0 : v > 71 ? 72 : v;
  return 0;
}

void INDname(int k, char out[13]) {
  for (int i = 0; i < 12; ++i) {
    const char c = k >= 0 && k < kMaxIndexes ? OPIind.e[k].name[i] : ' ';
    out[i] = c == 0 ? ' ' : c;
  }
  out[12] = 0;
}

uint8_t INDflags(int composite) {
  uint8_t f = composite ? kIdxComposite : 0;
  if (LePr) f |= kIdxRightAlign;
  if (UKD) f |= kIdxPunct;
  if (Slo) f |= kIdxPerWord;
  if (Naw) f |= kIdxSkipParens;
  if (Sre) f |= kIdxSemicolon;
  if (Konk) f |= kIdxSeparator;
  return f;
}

// ----------------------------------------------------------- the openings

int OPRindO() {
  Irc = -1;
  if (OTWbaz0(0, 'v', 0, 'v') != 0 || CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    return -1;
  }
  Irc = 0;
  return 0;
}

int OPRindO1() { return NUXotw3(1) == 0 ? 0 : -1; }

int OPRindX(int flag) {
  int rc = 0;
  if (flag && ZAPopiY(1) != 0) rc = -1;
  if (ZAMbaz(0) != 0) rc = -1;
  return rc;
}

// ---------------------------------------------------------------- bars

int INDmen() {
  CLREKRj(20, 25);
  MENUsep(MZ("      INDEKSY     "), 0, 0);
  return 0;
}

int INDmen1() {
  MENUsep(MZ("USUWANIE  INDEKSÓW"), 0, 0);
  EKRpriNR(2105, " T   ", MZ(" USUŃ INDEKS "), 1);
  EKRpriNR(2130, " Q   ", MZ(" KOŃCZ "), 1);
  EKRpriNR(2150, " inny znak ", " NIE USUWAJ ", 1);
  return 0;
}

int INDmen2() {
  MENUsep(MZ(" MODYFIKACJA IND. "), 0, 0);
  EKRpri1(2100, MZ("Modyfikacja usuwa i ponownie zakłada indeks; należy go potem wypełnić"));
  EKRpriNR(2205, " T   ", MZ(" ZMIEŃ INDEKS "), 1);
  EKRpriNR(2230, " Q   ", MZ(" KOŃCZ "), 1);
  EKRpriNR(2250, " inny znak ", MZ(" NIE ZMIENIAJ "), 1);
  return 0;
}

int INDmen2a() {
  MENUsep(MZ("OGLĄDANIE INDEKSÓW"), 0, 0);
  EKRpriNR(2130, " Q   ", MZ(" KOŃCZ "), 1);
  EKRpriNR(2150, " inny znak ", MZ(" CIĄG DALSZY "), 1);
  return 0;
}

int INDmen3() {
  MENUsep(MZ(" ZAKŁADANIE  IND. "), 0, 0);
  return 0;
}

int INDmen5() {
  MENUsep(MZ("KOLEJNOŚĆ INDEKSÓW"), 0, 0);
  EKRpri1(2100, MZ("Zmiana kolejności polega na podaniu numeru indeksu, który ma być \"przeniesiony\""));
  EKRpri1(2200, MZ("oraz numeru indeksu, po którym ma on być wyświetlany"));
  return 0;
}
