// Subfield statistics: the dialog, the counting of each document and the
// results screen.
#include "retrieval/SZUSUM.h"

#include <cstring>

#include "batch/GRUMOD1.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MAS.h"
#include "document/OPISTR.h"
#include "platform/number.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

int32_t qq[2] = {-1, -1};

namespace {

constexpr int64_t kValueCap = 1000000000000LL;  // past every count's limit

int& counter(int which, int k = 0) { return ZMrob[which + k]; }

// The digits of a text, in order, as one number.
int64_t valueOf(const uint8_t* text, int n) {
  plat::DigitRun run(INT64_MAX);
  for (int i = 0; i < n; ++i)
    if (text[i] >= '0' && text[i] <= '9') run.add(static_cast<char>(text[i]));
  int64_t v = 0;
  // A run past what a number holds is past every count's limit all the
  // same: the sum it joins is marked as passed (SZUdod), never wrapped.
  return run.result(&v) == plat::kNumberRefused ? kValueCap : v;
}

bool available(int v) { return v >= 0; }

// Field and subfield names of a chosen subfield on a row.
void showChoice(int row, int32_t e) {
  EKRpri1(row * 100 + 10, "pole:");
  DISPnap(row * 80 + 16, DAJPPS(e), EnoriZ);
  EKRpri1(row * 100 + 41, "podpole:");
  DISPnap(row * 80 + 50, e, EnoriZ);
}

// Asks one subfield on a row: its element, or -1 for an empty field name.
int32_t askSubfield(int row) {
  for (;;) {
    CLREKRi(row);
    const int f = LISpp(row - 8, 10, 16);
    if (f == -2 || f == -3) return -1;
    if (f < 0) continue;
    EKRpri1(row * 100 + 41, "podpole:");
    const int s = LISqq1(f, row * 100 + 50);
    if (s >= 0) return s;
  }
}

// Asks both subfields (message 555 for two equal ones): false when the
// first was not given.
bool askChoice() {
  for (;;) {
    CLREKRj(3, 6);
    EKRpri1(300, "#K#N (#H, #B)");
    const int32_t a = askSubfield(4);
    if (a < 0) return false;
    const int32_t b = askSubfield(5);
    if (b >= 0 && b == a) {
      BLAN(555);
      continue;
    }
    qq[0] = a;
    qq[1] = b;
    return true;
  }
}

int chosen() { return qq[1] >= 0 ? 2 : 1; }

// A value right-aligned in its column, the second subfield ten columns on.
void showValue(int row, int column, int width, int k, int64_t v) {
  prinld1(row * 100 + column + 10 * k, width, static_cast<int32_t>(v));
}

}  // namespace

void SZUdod(int64_t value, int* sum) {
  if (*sum < 0) return;
  if (value > kStatLimit || *sum + value > kStatLimit) *sum = -1;
  else *sum += static_cast<int>(value);
}

void SZUsum4(int zero) {
  ++counter(kStatA);
  int occurrences[2] = {0, 0};
  int64_t last[2] = {0, 0};
  const int n = OPIdok1.h.count;
  bool skip = false;
  for (int i = 0; i < n; ++i) {
    const int e = OPIdok1.e[i].element;
    // Under a conditional mask an occurrence of its field that fails the
    // condition is passed over with its subfields.
    if (!CZYpole(e)) skip = WARpp >= 0 && e == WARpp && WARspelP(i) != 0;
    if (skip) continue;
    for (int k = 0; k < 2; ++k) {
      if (qq[k] < 0 || e != qq[k]) continue;
      int len = 0;
      const uint8_t* t = KRYtext(i, &len);
      const int64_t v = t ? valueOf(t, len) : 0;
      ++occurrences[k];
      SZUdod(v, &counter(kStatD1, k));
      if (v > kStatSquareMax) counter(kStatE1, k) = -1;
      else SZUdod(v * v, &counter(kStatE1, k));
      last[k] = v;
    }
  }
  for (int k = 0; k < chosen(); ++k) {
    counter(kStatC1, k) += occurrences[k];
    if (occurrences[k] == 0) ++counter(kStatB1, k);
    else if (occurrences[k] == 1) ++counter(kStatOne1, k);
    else ++counter(kStatMany1, k);
  }
  if (zero)
    for (int k = 0; k < 2; ++k)
      if (occurrences[k] == 0) occurrences[k] = 1;
  if (occurrences[0] != 1 || occurrences[1] != 1) {
    counter(kStatP) = -1;
  } else if (last[0] != 0 && last[1] != 0) {
    if (last[0] > kStatSquareMax || last[1] > kStatSquareMax) counter(kStatP) = -1;
    else SZUdod(last[0] * last[1], &counter(kStatP));
  }
}

void SZUsum5(int zero) {
  CLREKRj(16, 25);
  if (zero) {
    counter(kStatC1) += counter(kStatB1);
    counter(kStatC2) += counter(kStatB2);
  }
  EKRpri1(700, MZ("Liczba przeczytanych dokumentów (a):"));
  EKRpri1(804, MZ("w tym: bez wystąpienia podpola (b):"));
  EKRpri1(911, MZ("z jednym wystąpieniem podpola:"));
  EKRpri1(1011, MZ("z co najmniej dwoma wystąpieniami podpola:"));
  EKRpri1(1100, MZ("Łączna liczba wystąpień podpola"));
  EKRpri1(1132, zero ? MZ("(uwzględniając b) (c):") : "(c):");
  EKRpri1(1200, MZ("Suma wartości podpola (d):"));
  EKRpri1(1300, MZ("Średnia wartość podpola (d / c):"));
  EKRpri1(1400, MZ("Suma kwadratów wartości podpola (e):"));
  EKRpri1(1500, "Wariancja (((e - (d * d) / c) / (c - 1))):");
  for (int k = 0; k < chosen(); ++k) SZUsum6(k);
  SZUsum7();
}

void SZUsum6(int k) {
  const int64_t c = counter(kStatC1, k), d = counter(kStatD1, k), e = counter(kStatE1, k);
  showValue(7, 57, 5, k, counter(kStatA));
  showValue(8, 57, 5, k, counter(kStatB1, k));
  showValue(9, 57, 5, k, counter(kStatOne1, k));
  showValue(10, 57, 5, k, counter(kStatMany1, k));
  showValue(11, 57, 5, k, c);
  if (available(d)) showValue(12, 54, 8, k, d);
  if (c > 0 && available(d)) showValue(13, 54, 8, k, d / c);
  if (available(e)) showValue(14, 54, 8, k, e);
  if (c > 1 && available(d) && available(e)) showValue(15, 54, 8, k, (e - d * d / c) / (c - 1));
}

void SZUsum7() {
  // The covariance needs both sums as well as the sum of products.
  const int64_t p = counter(kStatP), c1 = counter(kStatC1), d1 = counter(kStatD1), d2 = counter(kStatD2);
  if (available(p) && c1 > 0) {
    EKRpri1(1600, MZ("Suma iloczynów"));
    showValue(16, 58, 8, 0, p);
    if (available(d1) && available(d2)) {
      EKRpri1(1700, "Kowariancja:");
      showValue(17, 58, 8, 0, (p - d1 * d2 / c1) / c1);
    }
  }
}

int SZUsum3() {
  for (int k = 0; k < kStatCount; ++k) ZMrob[k] = 0;
  // T or N only (Enter neither): said beside the question.
  EKRpri1(600, MZ("Czy brak podpola traktować jako zero [T/N]"));
  GOTOXY2(643 | 0x1000);
  const int zero = CZYtak1() == 0 ? 1 : 0;
  SZUbar(3, "Dotychczas opracowano#J");
  if (KRYTtest() == -1) {
    SZUkryL();
    for (int i = 0;; ++i) {
      const int32_t n = SZUlis(i);
      if (n < 0) break;
      nrdok = n;
      if (SZUkryK() == 0) SZUsum4(zero);
      SZUile(counter(kStatA));
      if (KONczy() != 0) break;
    }
  } else {
    SZUkryJ0(0);
    while (SZUkryJ() == 0) {
      // A hit that cannot be read is passed over.
      if (CZYTbaz(0, nrdok) == 0) {
        SZUsum4(zero);
        SZUile(counter(kStatA));
      }
      ++nrdok;
      if (KONczy() != 0) break;
    }
  }
  SZUsum5(zero);
  return 0;
}

int SZUsum() {
  CLREKR();
  EKRpri1(0, MZ("Ta funkcja oblicza sumę, średnią wartość i tp. dla jednego lub dwóch podpól;"));
  EKRpri1(100, MZ("podpola powinny być numeryczne (znaki, które nie są cyframi są pomijane)"));
  bool ask = qq[0] < 0;
  while (!ask) {
    EKRpri1(300, MZ("Jeśli akceptujesz poniższe podpola #F, jeśli nie - naciśnij \"Esc\""));
    for (int k = 0; k < chosen(); ++k) showChoice(4 + k, qq[k]);
    const int key = EntEsc1();
    if (key == 13) break;
    if (key == scanOf(kKeyF10)) return 0;
    if (key == kKeyEsc) ask = true;
  }
  if (ask && !askChoice()) return 0;
  SZUsum3();
  GOTOXY2(1840);
  getzn("*", "*", 0);
  return 0;
}
