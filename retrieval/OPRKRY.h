// The criteria editor: the screen on which the rows of a question get
// their operators and values.
//
// While the user edits, the rows live on the screen; KRYT holds each row's
// kind and element (and the state of the last take-in).  Criterion row r is
// screen line r + 4: its name in columns 0-27, the operator in 28, the
// second operator in 29, a blank in 30 and the value from 31, as wide as
// the row allows (40 for fields and subfields, the variable's width for
// system variables, the key length, at most 40, for indexes).  An empty
// cell shows the filler 176; a row without an operator shows it in both
// operator cells.  MOVkry takes the screen back into KRYT.
//
// Typing on the operator cell: a character that cannot be coded (or the
// digit 1) is an operator, taken when the row's kind admits it (fields and
// subfields: all; indexes: blank = < >; system variables: blank = < > # !,
// ^ @ for the dates 10002 10003 10007, - + for 10003..10006), else
// ignored; a codable character starts a value with the operator '='.
#pragma once

#include <cstdint>

// Column offset of the criteria view's index names (and of the index
// browser's list of names).
extern int EKRpoc;
// The cursor of the criteria editor: screen line, column, line * 160 +
// column * 2, and one past the last value cell of its line.
extern int EKRx, EKRy, EKRxy, EKRmy;

// Draws the whole criteria screen (rows, origin line, key bar, status
// lines, typing mode insert) and puts the cursor on the first row: on its
// value when it has an operator, else on the operator.  0.
int USTdisp();
// The key loop: 66 Enter (search), 67 F9 (also F8 and Alt+F8 on an empty
// question, F8 on an invalid one), 68 F10 and Ctrl+F10.
int OPRkry();
// Takes the screen into KRYT.  check 1: drops rows without an operator and
// rows whose value is empty where the operator needs one, then plans and
// validates (0, or -1 after message 445); check 0: every row, 0.
int MOVkry(int check);
// The value of a pattern row or a system variable as typed in its n cells:
// up to the last cell that is not the filler 176, the filler read as a
// blank, every character upper-cased, leading blanks dropped and each run
// of blanks kept as one.  Writes it to out (n bytes at most, no
// terminator) and returns its length.
int MOVt1(const uint8_t* cells, int n, uint8_t* out);
// The form the user left at the last take-in with the check: FORMzap
// remembers the table searched by after it (planned, synonyms put in);
// FORModt puts the form's rows back into KRYT, those the check dropped
// (no condition yet) included, with their values as typed, and returns 1:
// with always 0 only while KRYT is still that table (the same rows and
// values, as the search leaves them), so that a search repeated after its
// hits shows the whole form, every row reachable; with always 1 at once
// (the editor goes on after an invalid combination).  0 when nothing was
// put back.
void FORMzap();
int FORModt(int always);
// Appends a row (blank operators, empty value) and draws it; reuse 1 puts
// it in place of a last row that is not an index row and has no operator
// yet.  0, or -1 after message 675 when 15 rows stay in use even after the
// screen was taken in.
int DOPkry(int kind, int element, int reuse);
// Moves the cursor to the row of that kind and element, appending it when
// there is none.  0, or -1 when it could not be appended.
int SZUwie(int kind, int element);

// The steps of the editor (exposed for the tests): the cursor brought back
// within the rows, the operators and the value; typing a character;
// inserting it; deleting at the cursor.
int USTKURK();
int REPLACK(int c);
int INSERTK(int c);
int DELK();
// Control characters, extended keys and function keys: 0 to go on, or the
// editor's result.
int STERK(int c);
int ESCAPEK(int key);
int KLFUNK(int key);
// F2 / F3 (step -1 / +1): the previous or next stored question.
int KLFUNK1(int step);
// Ctrl+F2: the value picked from the row's index.
int KLFUNK2();
// F4 / F5 (step -1 / +1), with Shift only through the current field.
int NASPOPk(int step, int shift);
// Esc: a row added by its typed name.
int NASesc();
// Shift+F6: the current row repeated.
int POWTkry();

// Hooks, defined by each program: prepare the index window for a browse
// from an editor (0); let the user browse the current index nrind until 64
// (Enter on an entry, which is then IND0), 68 (F10) or -1 (nothing to
// browse).
int INDram();
int OPRBUFi3();
