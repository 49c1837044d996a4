// Batch list modification, the shared dialogs and edits: the prompts that
// ask for a field or a subfield by name, the option menu drawn from a table
// of strings with the option tables of the batch operations, and the edits
// of the working copy of a document (the stored form: texts in BUFOR1, each
// ended by 0xFD, BUFmy1 bytes in use, entries in OPIdok1).  The masks
// module, the subfield sums and the import dialogs use the prompts and the
// menu as well.
//
// Screen positions are RRCC (row * 100 + column).
#pragma once

// The work record of the parameter dialogs: chosen element numbers, a list
// being ended by -1, and further numbers as each operation needs.  Filled
// once per run by the dialogs, read by the per-document steps.
constexpr int kZMrobSize = 64;
extern int ZMrob[kZMrobSize];

// Where the prompts keep the names typed: the field name at rob + 0, the
// subfield name at rob + kLISqqName (each NUL-ended, at most 12 characters).
constexpr int kLISqqName = 16;

// ------------------------------------------------------------- prompts

// Flags of LISnrqq.
constexpr int kNrqqFieldStar = 1;  // the field name "*" answers -2
constexpr int kNrqqSubStar = 2;    // the subfield name "*" answers the field
constexpr int kNrqqFieldOnly = 4;  // ask for the field only
constexpr int kNrqqHistory = 8;    // the field name on history list 2, 88 columns

// Asks for an element on screen row `row`: "pole:" at column 10 and the
// field name at column 16, then "podpole:" at column 41 and the subfield
// name at column 51 ("?" picks from the names).  Unknown names are answered
// by message 275 or 270 and the question starts again; an empty subfield
// name asks for the field again.  The element number of the subfield (of
// the field with kNrqqFieldOnly, or kNrqqSubStar and "*"); -1 for an empty
// field name; -2 for the field name "*" with kNrqqFieldStar.
int LISnrqq(int row, int flags);
// LISnrqq(row, 0) stored in ZMrob[index]: 0, or -1 when the answer was -1.
int LISnrwk(int index, int row);

// Asks for a field name on screen row 8 + n: "pole:" at column col1, the
// answer (at most 12 characters; "?" picks from the fields) at column col2.
// The field's element number; -1 after message 275 for an unknown name;
// for an empty answer -3 when n is 0, else -2 with ZMrob[2n] set to -1.
int LISpp(int n, int col1, int col2);

// Reads a subfield name of field f at RRCC position pos ("?" picks from the
// field's subfields).  The subfield's element number; -2 for an empty
// answer; -1 after message 270 for an unknown name.
int LISqq1(int f, int pos);

// ---------------------------------------------------------- table menus

// The option menu of a table of strings: row 0 the title, row 1 the keys
// row (its first character is what Enter means when a line end is among
// the keys), rows 2 .. last the options up to a row beginning with "q".
// An option row is a code byte, then the text; its key stands right after
// the text's last "(" and, for a second key, right before its last ")".
// Rows whose key is in `excluded` are neither shown nor accepted; "?" (when
// in the keys row) shows the help pages of topic `help`.  With row >= 0
// the menu is drawn at the left margin from that row; with row < 0 from
// row -row at column 16, inside the box of rows -row .. -row + 6, columns
// 16 to 61.  Stores the chosen row's index in *chosen (the index of the
// "q" row when no row carries the key) and returns the key; a key row
// beginning with a line end makes Enter return 10, leaving the menu.
int LIStabE(int row, int last, const char* const* table, int* chosen, const char* help, const char* excluded);

// The option tables of the batch operations, in the form LIStabE draws;
// the first byte of an option row is the operation code of the row (TABprze,
// TABsys) or "." where the caller uses the row's index.
extern const char* const TABprze[24];  // restructuring menu
extern const char* const TABcomo[10];  // what a text modification changes
extern const char* const TABwarm[10];  // the condition of a text modification
extern const char* const TABjakT[9];   // the kind of document test
extern const char* const TABsys[9];    // hierarchy and dates menu

// The question groups of the add operation: a flat array of groups, each a
// title row and its option rows.  An option row is a byte giving the
// position of the key letter counted from the row's third byte, a blank,
// and the text.  kTABmovGroup[g] is the index of group g's title row and
// kTABmovGroup[g + 1] - 1 its last option row; group 3 is unused (a single
// row "0").  kTABmovRows rows in all.
constexpr int kTABmovRows = 42;
extern const char* const TABmov[kTABmovRows];
constexpr int kTABmovGroups = 8;
extern const int kTABmovGroup[kTABmovGroups + 1];

// -------------------------------------------- edits of the working copy

// Inserts an entry for `element` at index `at` of the entry list (at the
// end when `at` is the count); a subfield gets an empty text (one 0xFD) at
// the place of the entry that held `at` (BUFmy1 at the end).  -1, with
// nothing changed, when the document has 20000 entries (message 680) or its
// texts reach DLBUF - 2 bytes (message 665).
int LISdopq(int element, int at);
// Inserts `count` bytes taken from rob[from] onwards at text position pos:
// every entry offset above pos moves up by count, so the entry whose text
// starts at pos begins with the new bytes (at a 0xFD: they are appended to
// the text ending there).  The caller adds count to BUFmy1.  -1, with
// nothing changed, when BUFmy1 + count would reach DLBUF (message 665).
int LISdott(int count, int pos, int from);
// An entry index of the working copy: 'K' the end of the list; 'S' the
// first field entry whose element is above `element` (the place in
// structure order; the end when none); 'D' the first entry holding
// `target` (-1 none); 'Z' the place after the last occurrence of `target`,
// the next field entry after it or the end (-1 when `target` does not
// occur); any other letter 0.
int LISgdzie(int how, int element, int target);
// The record buffer's growth rule, kept by every step that lengthens or
// shortens the texts of the working copy in place.  Texts are kept padded
// with blanks in whole 80-byte lines, as the packed edit form leaves them:
// BUFmy1 grows by count rounded up to whole lines (the new bytes blank) and
// drops the last line again when it is then all blanks; it shrinks by count
// and by one line more when the last line is then all blanks.  No text ever
// ends in the part dropped, since every text ends with 0xFD.
//
// The two edits of a text in place, by which every text of the batch
// operations grows and shrinks.
// LISmod5a opens count bytes (blank) at text position pos: the bytes from pos on
// move up and every entry offset above pos grows by count, so the entry
// whose text starts at pos now starts with the opened bytes.  When the
// texts would reach DLBUF: message 665, -1, nothing changed.  0 done.
int LISmod5a(int pos, int count);
// LISmod5b takes out the count bytes at text position pos: the bytes behind them
// move down, the vacated end is blanked, and every entry offset above pos
// shrinks by count.  0.
int LISmod5b(int pos, int count);
// Rewrites the texts in entry order: with copy nonzero BUFOR1 is first
// copied into the edit buffer BUFOR, which otherwise already holds the
// copy the entries' offsets point into.  Each subfield entry gets its own
// copy of its text, a field entry the place where its first subfield's
// text now begins; BUFmy1 becomes the bytes written, so dead bytes
// disappear.  0; -1, with nothing changed, when the texts would not fit.
int LISbb1(int copy);
