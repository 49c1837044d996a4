/*
 * Prints texts, numbers and arrows and recolours cells by turning row and column into an index of
 * the shadow screen and passing each cell to the core's routines. The colour variants go through
 * EKRpri, the numbers through prild0, and the highlights through paint, which changes only the
 * attribute. Cells outside the screen are dropped here, before the core is called.
 */
#include "loans/lib/JOXEKR.h"

#include <cstdio>

#include "console/DOS-EKR.h"
#include "console/ROZNE.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXPAN.h"
#include "platform/console.h"

namespace loans {

namespace {

// 25 rows of 80 columns.
constexpr int kCells = 2000;

// Position 1205 is row 12, column 5, hence cell 965.
int cellOf(int pos) { return (pos / 100) * 80 + pos % 100; }

// Repaints cells of a row in an attribute, characters kept.
void paint(int row, int from, int to, int attribute) {
  for (int c = from; c < to; ++c) {
    const int cell = row * 80 + c;
    // Only the whole screen bounds the range: a column of 80 or more continues on the next row.
    if (cell < 0 || cell >= kCells) continue;
    EKRdisCi(cell, ekranZ[cell], attribute);
  }
}

}  // namespace

int EKRpri(int row, int column, const char* text, int attribute) {
  if (!text) return 0;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  // The tests stop at the first mismatch, so a text shorter than three characters is not read past
  // its NUL.
  if (t[0] == '#' && t[1] == '?' && t[2] == '*') return 0;
  const int start = row * 80 + column;
  int n = 0;
  // Characters that fall outside the screen are not drawn but still count in the result.
  for (; t[n]; ++n)
    if (start + n >= 0 && start + n < kCells) EKRdisNa(start + n, t[n], attribute, 1);
  return n;
}

int EKRpri1(int pos, const char* text) { return EKRpri(pos / 100, pos % 100, text, EnoriZ); }
int EKRpri2(int pos, const char* text) { return EKRpri(pos / 100, pos % 100, text, EreviZ); }
int EKRpriS(int pos, const char* text) { return EKRpri(pos / 100, pos % 100, text, EinsiZ); }
int EKRpriM(int pos, const char* text) { return EKRpri(pos / 100, pos % 100, text, EmrniZ); }

int EKRpri3(int pos, const char* text, int k) {
  const int w = EKRpri1(pos, text);
  // A width of 0 means nothing was printed, so no cell is marked either.
  if (w) paint(pos / 100, pos % 100 + k, pos % 100 + k + 1, EinsiZ);
  return w;
}

int EKRpri4(int pos, const char* text, int k1, int k2) {
  const int w = EKRpri3(pos, text, k1);
  if (w) paint(pos / 100, pos % 100 + k2, pos % 100 + k2 + 1, EinsiZ);
  return w;
}

// One number packs both columns: 512 puts the key at column 5 and the label at column 12.
int EKRpri7(int a, const char* key, const char* label) {
  EKRpri(21, a / 100, key, EnoriZ);
  return EKRpri(22, a % 100, label, EreviZ);
}

int prild0(int w, int pos, int32_t value) {
  if (pos == -1) return 0;
  char digits[16];
  const int len = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  char out[32];
  const int width = w > len ? w : len;
  std::snprintf(out, sizeof out, "%*s", width, digits);
  EKRpri1(pos, out);
  // The result counts the digits and sign, not the padding: 37 in width 4 prints two blanks and 37
  // but returns 3.
  return len + 1;
}

int prid1(int pos, int32_t value) { return prild0(0, pos, value); }
int prid2(int pos, int32_t value) { return prild0(2, pos, value); }
int prid3(int pos, int32_t value) { return prild0(3, pos, value); }
int prid4(int pos, int32_t value) { return prild0(4, pos, value); }
int prid5(int pos, int32_t value) { return prild0(5, pos, value); }

int prib() {
  ::prib1(1);
  return 0;
}

int pricc(int pos, int c) {
  if (pos == -1) return 0;
  const int cell = cellOf(pos);
  if (cell >= 0 && cell < kCells) EKRdisNa(cell, c, EnoriZ, 1);
  return 1;
}

int DISPon(int row, int from, int to) {
  paint(row, from, to, EreviZ);
  return 0;
}
int DISPoff(int row, int from, int to) {
  paint(row, from, to, EnoriZ);
  return 0;
}
int DISPpod(int row, int column) {
  paint(row, column, column + 1, EinsiZ);
  return 0;
}
int DISPpot(int row, int from, int to) {
  paint(row, from, to, opcje.PODppsW ? opcje.PODppsW : EinsiZ);
  return 0;
}
int DISPrev(int flag, int row, int from, int to) {
  paint(row, from, to, flag ? EinsiZ : EnoriZ);
  return 0;
}

int EKRmov1(int n) { return EKRmovO(EKRind.left, EKRind.right + 1, EKRind.top, EKRind.top + EKRindWY, n); }

namespace {

// A negative head blanks all n cells. Otherwise headFirst puts the head at the first cell or the
// last: StrzP with n 5 draws four cells of 205 and then 16.
int arrow(int row, int column, int n, int head, bool headFirst) {
  for (int i = 0; i < n; ++i) {
    const bool isHead = headFirst ? i == 0 : i == n - 1;
    const int cell = row * 80 + column + i;
    if (cell >= 0 && cell < kCells) EKRdisCi(cell, head < 0 ? ' ' : (isHead ? head : 205), EnoriZ);
  }
  return 0;
}

}  // namespace

int StrzP(int row, int column, int n) { return arrow(row, column, n, 16, false); }
int StrzL(int row, int column, int n) { return arrow(row, column, n, 17, true); }
int Strz0(int row, int column, int n) { return arrow(row, column, n, -1, false); }

int DTIM(int pos, int flags) {
  char d[8];
  DatDzis(plat::local_time(), d);
  // DatDzis gives CCYYMMDD, so 20240307 becomes 07/03/2024. The array has exactly 10 characters
  // and no closing NUL.
  const char date[10] = {d[6], d[7], '/', d[4], d[5], '/', d[0], d[1], d[2], d[3]};
  return ::DTIMd(pos, flags, date);
}

// The waiting loop is the core's; it is handed this namespace's DTIM so that each redraw keeps the
// four-digit year.
int WypDat(int pos) { return ::WypZegR(pos, 7, DTIM); }

}  // namespace loans
