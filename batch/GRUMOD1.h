// Batch list modification: the prompts that ask for a field or a subfield
// by name, and the option menu drawn from a table of strings.  The
// conditional-mask dialog of the masks module uses them as well.
#pragma once

// The work record of the parameter dialogs: chosen element numbers, a list
// being ended by -1, and further numbers as each operation needs.
constexpr int kZMrobSize = 64;
extern int ZMrob[kZMrobSize];

// Where the prompts keep the names typed: the field name at rob + 0, the
// subfield name at rob + kLISqqName (each NUL-ended, at most 12 characters).
constexpr int kLISqqName = 16;

// Asks for a field name on screen row 8 + n: "pole:" at column col1, the
// answer (at most 12 characters; "?" picks from the fields) at column col2.
// The field's element number; -1 after message 275 for an unknown name;
// for an empty answer -3 when n is 0, else -2 with ZMrob[2n] set to -1.
int LISpp(int n, int col1, int col2);

// Reads a subfield name of field f at RRCC position pos ("?" picks from the
// field's subfields).  The subfield's element number; -2 for an empty
// answer; -1 after message 270 for an unknown name.
int LISqq1(int f, int pos);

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
