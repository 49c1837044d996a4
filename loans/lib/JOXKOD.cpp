/*
 * Converts letters by their place in one table: WGtab finds a byte in a run of rows and returns
 * the byte at the same place of another run. KODmlac and KodZnak are that search with chosen rows
 * and keep the input when nothing is found. TK supplies the cells.
 */
#include "loans/lib/JOXKOD.h"

#include "console/KODUJ.h"

namespace loans {

namespace {

// Rows 8 and 9 exist only in the loans numbering.
constexpr uint8_t kRows89[2][9] = {
    {0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98},
    {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88},
};

// The core's row of a loans row (-1 for rows 8 and 9).
int coreRow(int row) {
  static const int kMap[kTKrows] = {0, 0, 1, 2, 3, 4, 5, 6, -1, -1, 11, 7, 8, 9, 10};
  return kMap[row];
}

}  // namespace

int TK(int row, int column) {
  if (row < 0 || row >= kTKrows || column < 0 || column > 8) return 0;
  const int r = coreRow(row);
  // Only rows 8 and 9 map to -1, so row - 8 is 0 or 1 here.
  return r < 0 ? kRows89[row - 8][column] : ::TK[r][column];
}

int TKwiersz(int codepage) {
  switch (codepage) {
    case 1: return 6;
    case 2: return 11;
    case 3: return 13;
    default: return 4;
  }
}

int KODmlac(int c, int row) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  const int plain = WGtab(c, row, 2, 2);
  return plain < 0 ? c : plain;
}

int WGtab(int byte, int from, int to, int rows) {
  for (int i = 0; i < rows; ++i) {
    // TK gives 0 outside the table, so without this stop a byte of 0 would match past the last
    // row.
    if (from + i >= kTKrows || to + i >= kTKrows || from + i < 0 || to + i < 0) break;
    for (int j = 0; j < 9; ++j)
      if (TK(from + i, j) == byte) return TK(to + i, j);
  }
  return -1;
}

int KodZnak(int c, int kind) {
  if (kind == 0 || kind == 3) return c;
  // With code page 1 the search starts at row 6: a byte in row 7, column 3 becomes the one in row
  // 14, column 3.
  const int from = kind == 2 ? TKwiersz(wsklitM) : 4;
  const int to = WGtab(c, from, 13, 2);
  return to < 0 ? c : to;
}

int KODbn(const uint8_t* text, int* pos, int* rest) {
  const int p = *pos;
  if (wsklitM == 1 || *rest <= 0) return text[p];
  const int single = KODwyswS(text[p + 1]);
  if (single >= 0) {
    *pos = p + 1;
    *rest -= 1;
    return single;
  }
  if (*rest < 2) {
    *pos = p + 1;
    *rest -= 1;
    return 0;
  }
  const int accent = text[p + 1], letter = text[p + 2];
  *pos = p + 2;
  *rest -= 2;
  const int byte = KODwysw(accent, letter);
  return byte >= 0 ? byte : letter;
}

int TOSP(int c) {
  if (c == 251) return ',';
  return (c == 252 || c == 253) ? ' ' : c;
}

}  // namespace loans
