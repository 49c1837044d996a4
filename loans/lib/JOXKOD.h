// Key coding and code-page tables of the loans programs, as thin wrappers
// over the core's one letter table and coder (console/KODUJ.h): the same
// letters, key codes and punctuation, so that a key made here equals the
// catalogue's own.  What the loans programs add: their numbering of the
// table's rows, the conversion for output files, the fold to plain
// letters and the display of name bytes.
//
// Rows of the letter table as the loans programs number them (nine
// columns, the letters ą ć ę ł ń ó ś ź ż):
//   0, 1   key codes            2, 3   plain letters small, capital
//   4, 5   Mazovia              6, 7   IBM Latin 2
//   8, 9   0x90.. and 0x80..    10     scan codes of Alt + A C E L N O S X Z
//   11, 12 ISO 8859-2           13, 14 Windows 1250
// Code page c (0 Mazovia, 1 IBM Latin 2, 2 ISO 8859-2, 3 Windows 1250) has
// its small letters and capitals in rows TKwiersz(c) and TKwiersz(c) + 1.
#pragma once

#include <cstdint>

// Upper-casing, the key coder and its way back, and the national letters
// on the screen are the core's: TOUP, KODz, KODt0, DEKODz, KODnala.
#include "console/KODUJ.h"

namespace loans {

constexpr int kTKrows = 15;
// The byte of the loans row and column (0-8); 0 outside the table.
int TK(int row, int column);
// The first of the two rows of code page c (4, 6, 11, 13); 4 for another c.
int TKwiersz(int codepage);

// The byte looked up in `rows` consecutive rows from row `from`: the byte
// at the same place of the rows from row `to`; -1 when not found.
int WGtab(int byte, int from, int to, int rows);
// A letter of rows row and row + 1 to its plain letter from rows 2 and 3;
// ASCII letters, digits and anything else unchanged.
int KODmlac(int c, int row);
// For output files: kinds 0 and 3 unchanged; kind 2 from the text code
// page to Windows 1250; any other kind from Mazovia to Windows 1250.
int KodZnak(int c, int kind);
// The display byte of the escape at text[*pos] (a "~"), *rest bytes
// following it; *pos is left on the escape's last byte and *rest counts
// down.  With the text code page 1, or nothing following, the "~" itself.
// Otherwise a single escape gives its byte (one byte more); a lone last
// byte gives 0 (consumed); else the next two bytes: an accent pair of the
// core's table gives its byte, any other pair its second byte.
int KODbn(const uint8_t* text, int* pos, int* rest);
// For showing names: 251 ",", 252 and 253 a blank.
int TOSP(int c);

}  // namespace loans
