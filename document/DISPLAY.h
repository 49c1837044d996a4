// The document on the screen: the 20-row window over the edit buffer with
// element names in the reverse attribute, search hits and chosen elements
// highlighted, the header rows under it, the rows of the criteria table and
// the legend of the special batch actions.  Every cell goes through the
// shadow screen: linear positions (row*80 + column) for cells, RRCC
// positions (row*100 + column) for texts.
#pragma once

#include <cstdint>

// The edit-buffer line shown on row 0 of the window (0 .. MAXpe).
extern int BUFpe;

// Labels of the special criteria: "dowolne podpole" (8192), then 10001 ..
// 10007; each blank-padded to 26 characters.
extern const char* const TABkryS1;
// Their pick keys, in the same order after Enter (which cancels the pick).
extern const char* const TABkryS2;
// Shown value widths of the system variables 10001 .. 10007.
extern const char* const TABkryS3;
// The legend of special batch actions, ended by the item "q"; an item that
// begins with "-" continues the previous item's row.
extern const char* const TABspec[10];

// Clears the window, hides the cursor, BUFpe = 0 and shows the laid-out
// document; an empty layout shows " DOKUMENT PUSTY " (flag set and the
// stored document empty too) or "DOKUMENT NIE ZAWIERA WYBRANYCH W MASCE
// PÓL".  0.
int DISPdok(int mayBeEmpty);
// Shows the 20 lines from BUFpe and highlights the texts of the elements of
// list option P=.  0.
int DISPBpe();
// Shows edit-buffer line `line` on window row line - BUFpe (a line at or
// beyond BUFmy clears the row), with its highlight spans and names.  0.
int DISPB1(int line);
// Colours the name of edit-form entry i, whose row starts at linear
// position rowStart.  0.
int DISPB1a(int i, int rowStart);
// When `line` is inside the window: shows it and every line below it to
// the window's bottom.  0.
int DISPBn(int line);
// Shows the 20 window lines with every name coloured (display flags 0),
// then restores wsknaz.  0.
int DISPmas();
// The header rows 20, 21 and 23 (number, list mark, place among the hits,
// mask, dates, hierarchy link, subordinates, database label).  0.
int DISPB0();
// "maska nr $$:  " with nrmas at RRCC 2100, the mask's name at 2113.  0.
int DISPmasn();
// Shows the 6-character YYMMDD date as CCYY.MM.DD from column `col` of
// row 23.  0.
int DISdat(int col, const char* date);

// The criteria table: every row (screen row 4 + r) and the question line.
int DISPkry();
// Clears screen row r + 4 and shows criteria row r there.  0.
int DISPkry1(int r);
// The two operator characters of row r at columns 28 and 29.  0.
int DISPkry2(int r);
// Width of the value field of row r.
int DISPkry3(int r);
// The value of row r, `width` characters from column 31.  0.
int DISPkry4(int r, int width);
// Field and subfield names of element e from linear position pos; pos + 28.
int DISPkrnk(int e, int pos);
// The label of special criterion n (8192, 10001 .. 10007); pos + 28.
int DISPkrns(int n, int pos);
// The name of index k (position in the ordered index list) at linear
// position pos in the reverse attribute; style 1 first the auxiliary
// database's digit, style 2 first "*" for an index fed by subfields.  0.
int DISnazI(int k, int pos, int style);
// The 12-character name of element n (n >= 0) or of index ~n (n < 0) at
// linear position pos in attribute attr.  0.
int DISPnap(int pos, int n, int attr);
// The legend of special batch actions from RRCC position rrcc.  0.
int DispSpec(int rrcc);
