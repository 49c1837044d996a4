// The two panels of the loans desk: the composition of a panel's document
// into its display buffer (BUFDPR), the panel's item list, and the drawing
// of a panel (header, document window, criteria-free views of one loan or
// one reservation and the date printers they use).
//
// Panel ends, decided once here and used by everything that draws a panel:
// a panel occupies screen rows 0-19.  Rows 0 and 1 are its header; text
// rows are 2-18 (17 rows); row 19 is the panel's bottom row and stays
// clear.  The left panel takes columns 0-38, the right one columns 40-78
// (LewPra 1: the books panel, database 0, on the left; 0: the readers
// panel); column 39 is the divider between them and column 79 stays
// clear.  A display buffer line holds 39 characters of
// which 38 are used for text (the last is kept free so that a word never
// touches the divider).
//
// The item list of a panel holds at most 700 items (the copies of a title,
// or the loans and reservations of a reader).  A title with more copies is
// shown up to its 700th copy: at the 701st the composition stops, message
// 0005 is shown, and no copy is shown without its item and status letter.
// The same message stops the composition when the text comes within 80
// characters of the end of the display buffer, or when the composed
// directory is full.
//
// Under restricted access (NIEczyt) the reader identifier is shown as
// stars wherever a panel shows it; the stored text stays unchanged
// (MASKide).
#pragma once

#include <cstdint>

#include "loans/lib/JOXDOC.h"

namespace loans {

constexpr int kPanelTop = 2;       // first text row
constexpr int kPanelBottom = 19;   // last row of a panel (kept clear)
constexpr int kPanelRows = 17;     // text rows: 2-18
constexpr int kPanelDivider = 39;  // the column between the panels
constexpr int kPanelWidth = 39;    // characters per display buffer line
constexpr int kPanelUsable = 38;   // usable characters of a line

// The focused panel's geometry: columns left..right, first text row top,
// last row bottom.
struct PanelGeometry {
  int left, right, top, bottom;
};
extern PanelGeometry EKRind;
extern int EKRindWY;  // text rows

// Sets the geometry (and EKRindSZ, EKRdlw) for database d's panel and the
// display buffers of both panels from the work buffers when not yet set.
void USTpanel(int d);

// One item of a panel: the composed directory entry of the identifier, the
// row and column of its text in the display buffer, the position after its
// status mark, the status letter (' ' free, 'W' lent, 'P' lent and
// overdue, 'R' reserved) and the identifier coded as a loans key.  Rows
// are kept wide: a title with hundreds of copies runs past row 255 of its
// buffer.
//
// The key is coded when the item is composed, from what the panel shows:
// on the books panel the copy identifier's subfield text as stored (as its
// status letter is looked up), on the readers panel the book identifier of
// the loan's or reservation's key.  Never from the laid-out text: an
// identifier may hold a "(" of its own (B(2)01, II(2)-123), and the laid-out
// text has lost what the coding passes over ("|", "~" escapes, Polish
// letters shown plain).
struct PanelItem {
  int16_t entry;
  int32_t row;
  int16_t column;
  int32_t end;
  char status;
  bool keyed;           // key holds the identifier (its text codes to something)
  uint8_t key[32];
};
struct PanelItems {
  int16_t count;
  int16_t selected;  // -1 none; -2 before a composition: the searched copy
  PanelItem item[kSygMax];
};
extern PanelItems OPIsygD[2];

// Per database: first displayed buffer line, used length, position among
// the hits and their number (0 or less: not counted), the reader
// identifier's composed entry (-1 none).
extern int32_t BUFpeD[2], BUFmyD[2];
extern int32_t ktoryD[2], ziluD[2];
extern int BUFide;
// 1 when the last composition was cut (message 0005).
extern int BUFcut;

// The coded identifier of item i of panel d (PanelItem): false when there
// is no such item or its identifier codes to nothing.
bool PANklucz(int d, int i, uint8_t* key32);
// The coded reader identifier of the readers panel's document, from its
// first composed identifier subfield as stored: false when it has none or
// it codes to nothing.
bool PANide(uint8_t* key32);
// The coded copy identifier that the books panel's document refers to, from
// its first composed subfield with the reference flag as stored: false
// when it has none or it codes to nothing.
bool PANodsylacz(uint8_t* key32);
// The position in panel d's display buffer of the "(" that opens item i's
// status mark (the laid-out identifier ends before it, less its blank);
// -1 when there is no such item.
int32_t PANznak(int d, int i);

// Composes the current document (OPIdokD in PTRB2) of the panel's database
// EKRllpp into its display buffer under its mask: 0.
int BUFDPR();
// The field filter of list options G1 and G2 on the books panel: true when
// the stored field occurrence at directory index i (its subfields up to
// j) is left out ("-" the subfield present, "+" absent, "=" absent or not
// beginning with the G2 text, "#" present and beginning with it, compared
// case-blind); always false on the readers panel.
bool BUFDPR2a(int i, int j);
// The colour of subfield element e of the focused panel's database: the
// colour of the first P= row naming it or its field (intense when the row
// gives none), else normal; the identifier subfield (ident) always normal.
uint8_t BUFDPR4a(int e, bool ident);
// The status letter of the copy whose identifier subfield is stored at
// directory index i, coded as a loans key into key (*keyed when it codes
// to something): 'W' lent ('P' when overdue on *today; 'W' when today is
// null), 'R' reserved, ' ' free or uncodable; *lent when lent.
char BUFDPR4b(int i, const int32_t* today, bool* lent, uint8_t* key, bool* keyed);
// p at a line start, else the start of the next line.
int32_t BUFnl(int32_t p);

// The copy whose identifier was typed (n characters): on the books panel
// the first item whose laid-out identifier, compared by key codes (case
// and characters without a code left aside), ends exactly where the typed
// text ends, before the "(" of its status mark (a "(" inside the
// identifier is compared as any character); none, and on the readers
// panel always, item 0.
int USTsyg(const char* typed, int n);

// Replaces (on) or puts back (off) the characters of the reader
// identifier's text in the readers display buffer by "*" when access is
// restricted; a no-op otherwise.  Calls pair up.
void MASKide(bool on);

// Header, window and lines of the focused panel (EKRllpp).
// The header's label "CO?" (books) or "KTO?" (readers) from column c.
int DisKtoCo(int c);
// The header: the label, the document number and (unless brief) the hit's
// place among the hits.
int DISPB0(int brief);
// The window: the lines of the composed document from the panel's first
// shown line (the reader identifier masked under restricted access).
int DISPBpe();
// One line of the window from the display buffer, the selected item
// marked.
int DISPB1(int32_t line);

// The loan views from the lw image (kind 'l') or pw image ('p') and the
// reservation view (lr for books, pr for readers) of the focused panel.
// The loan view at pos: loan day, due day, reminders.
int DISPjoxW(int pos, char kind);
// The loan view in two columns from row (the comment too); the last row
// used, -1 when it did not fit above row 19.
int DISPjoxX(int row);
// The reservation view at pos: date, time and comment.
int DISPjoxR(int pos);
// Dates: the day number in Daty as DD.MM.YYYY; a key's YYMMDD text as
// DD.MM.CCYY, its century the desk's window's (JOXDAT.h: 99 is 1999, not
// 2099); the common writer (kind 0 YYMMDD, kind 1 YYYYMMDD; pos -1 leaves
// the cursor).
int DISPdat1(int pos);
int WYPdat1(const char* text, int pos);  // YYMMDD as DD.MM.CCYY
int DISdat1(int pos, const char* text, int kind);  // the common writer

}  // namespace loans
