// Questions: the structure of the current question (its image), the stored
// questions of the description, the standard question built from the
// indexes, and question files; the criteria editor works on the rows.
//
// A QuestionFile (extension "pyt") is text of fixed-length lines; numbers
// are written in decimal, each followed by one NUL byte, and every other
// byte is a blank:
//   head (80)   "PYT" at 0; wsklub at 10; szulic at 14 (10 written as 0);
//               row count at 18; '\n' at 79
//   row (200)   element at 0 (a five-digit element's NUL at 5 is
//               overwritten by the kind, so a reader takes the element from
//               the characters before 5); kind at 5; state at 8; operator
//               at 12; second operator at 13; the 40 value bytes as numbers
//               0..255 at 15 + 4j; '\n' at 199
// Written and read as text: "\n" is CR LF on the disk.  Lines are packed
// and unpacked only by the functions below.
#pragma once

#include <cstdint>

// The image of the current question, in the layout of a StoredQuestion
// entry: a row-count byte, 15 rows of five bytes {element low, element
// high, kind, operator, second operator} and the 40-byte name from offset
// 76.  Index rows hold their position in the ordered index list.  A '@' or
// '^' row whose value begins with '*' repeats its operator as the second
// operator, so that the star survives.  It keeps no values.
constexpr int kOPIpytName = 76;
constexpr int kOPIpytSize = 116;
extern uint8_t OPIpyt[kOPIpytSize];

// Copies stored question NRszu into the image (reload 1: reads the record
// again first; a failed read sets the record number to 0 and NRszu to -1
// and returns -1); KRYT's row count becomes 0.  A row naming an index the
// database no longer has is dropped.  0 or -1.
int USTkry3(int reload);
// The standard question: an index row for each index of the current
// database in display order, at most 15; the name blank; then the image.
int USTkry4();
// KRYT into the image, and the image back into KRYT (values empty).  0.
int USTkry8();
int USTkry9();
// Takes the screen into KRYT (with check 1 also planned and validated) and
// writes it to a new question file, then redraws the criteria screen: -1
// when the question is empty (message 240) or invalid (message 445), else
// 0 (also when no name was given, or the write failed: message 75).
int PISZkry(int check);
// Reads a question file into KRYT with its values, wsklub and (unless
// szulic is fixed at 10) szulic.  The file is checked whole before any of
// it is taken: a short or wrong file shows message 500 and leaves the
// table empty and the settings as they were.  0, or -1 (also for no name).
int USTkry6();

// 1 when the search command searches within the DocumentList only (set by
// the caller before the dialog; a question without index rows then tests
// the list's documents).
extern int wskbaz;

// The question dialog: chooses a question while KRYT has no rows, runs the
// criteria editor on it, plans the search and asks the scope of a
// sequential one.  0 a search can start (nrdok at the start number, or
// list mode: tested rows -1); 67 the scope question was declined; -1 the
// editor was left with F9 (or F8, Alt+F8 on a question that cannot be
// written); 68 the choice or the editor was left (Esc, F10).
int USTkry();
// Choosing a question (NRszu, the image, KRYT): 0, or -1 when the choice
// was left or the question came out empty.
int USTkry1();
// An own question put together row by row (at most 10 steps); the image
// made of it.  0.
int USTkry5();
// Asks an index name on screen line `line` and makes the row after the
// last one an index row of it (the row count is the caller's): its list
// position, or -1 for an empty answer.
int USTkry5b(int line);
// The field (and subfield) row and the system variable row of an own
// question, appended: 0, or -1 when no row was given.
int USTkry5c();
int USTkry5d();

// ---- question file lines
constexpr int kPytHead = 80;
constexpr int kPytRow = 200;
struct PytRow {
  int32_t element;
  int32_t kind;
  int32_t state;
  uint8_t op, op2;
  int32_t value[40];  // bytes as read: 0..255 when valid
};
struct PytHead {
  int32_t mode;
  int32_t action;
  int32_t count;
};
// The head line ("PYT", mode, action, row count) and one row line of a
// question file, written as the text the file holds.
void packPytHead(const PytHead& h, char out[kPytHead]);
void packPytRow(const PytRow& r, char out[kPytRow]);
// False when the line is not one of its kind: the magic missing or a
// number without digits.  The numbers' ranges are the reader's to check.
bool unpackPytHead(const char in[kPytHead], PytHead& h);
bool unpackPytRow(const char in[kPytRow], PytRow& r);
