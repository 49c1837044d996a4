// The dialog of a statistic's description: loaded from a description file
// or entered row by row (database, field and subfield, classifier,
// parameter), optionally saved, shown and confirmed; for a statistic of a
// database, whether documents or occurrences of one subfield are counted.
// It ends only with a description whose classes fit the counters.  Reads
// the statistics kind (LAXrodz) and the two databases' structures and
// masks; sets LAXopis and LAXele.
#pragma once

namespace loans {

// 0 the description is ready and accepted, -1 given up (F10, or no row).
int LAXdef();
// One round of the dialog: 0 ready, -1 given up, -2 start again (a load
// failed, or the description was not accepted).
int LAXqqq();
// The subfield whose occurrences are counted (answer P), asked on the
// screen row given until a known one or an empty field name: LAXele gets
// it (left as it is when the field name is empty).
void LAXqqP(int row);
// The rows entered from screen row 8 on: 0 at least one, -1 none.
int LAXqqU();
// One row (LAXopis.n its index): 0 complete, -1 the rows end.
int LAXqqU1();
// The database of the row: 0, or -1 (Enter: the rows end).
int LAXqqU2();
// Field and subfield names asked at (row, column): the subfield's element,
// -1 no such name (asked again), -2 an empty field name.
int LAXqqU3(int row, int column);
// Classifier and parameter of the row: 0, or -1 (nothing entered, or no
// such classifier).
int LAXqqU4();
// Shows the description from row 4.
int DISPlax();
// The name of element e of database d as its mask gives it (fillers as
// blanks, at most 12 characters), NUL-ended; empty for no such element.
void LAXnazEl(int d, int e, char out[13]);
// The field that holds element e of database d (e itself for a field).
int LAXpole(int d, int e);

}  // namespace loans
