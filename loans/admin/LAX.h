// LAX, the loans statistics program: one catalogue database of a list
// entry, opened read-only, whose documents (all of them, a marked list read
// from a file, or a range of numbers) are counted by the classes of up to
// six subfields, with the description files, classifiers, counting and
// results files of the loans desk's statistics (loans/lib JOXLAX, JOXALG,
// JOXSTA, JOXWYN, JOXDEF).  Where LAX differs from the desk (the
// description dialog, the walk, the results header and limits) its own
// versions live here, in namespace lax.
//
// The command line is "LAX bazospis [options]"; the entry may name the books
// database alone.  Exit codes: 0 normal, 2 the help file "laxv.hlp" cannot
// be opened, 5 a fatal stop or a nearly full disk (loans/lib/JOXBLA.h).
//
// The counters: the product of the rows' class counts stays below
// kLaxLicz, the results scan kLaxLicz counters and the browser shows at
// most kLaxLinie lines.  They are the first kLaxLicz counters of the shared
// counter array (LAXlicz), which the walk's classification adds to; the
// shared array also holds what classifier 12 counts (indexes up to
// 990 099), so its co-occurrence listing is written as in the desk.
#pragma once

#include <cstdint>

namespace lax {

constexpr int32_t kLaxLicz = 16384;
constexpr int32_t kLaxLinie = 16374;
// The marked list's capacity.
constexpr int32_t kLIPlis = 16000;

// The marked documents: LISTA[0 .. LISPOL-1]; LISPOL 0 no list, -1 the
// range LISTAp .. LISTAk.
extern int32_t LISTA[kLIPlis];
extern int32_t LISPOL;
extern int32_t LIPlis;
extern int32_t LISTAp, LISTAk;
// The main menu's position is the core's NRoper (console/MENU.h), as in
// JOX: 2 the marked list, 4 statistics, 6 end; set to 4 once the entry is
// chosen.
// The results' column width: 13 with more than four rows, else 17.
extern int Szer;

// The marked-list menu; 0.
int LIS();
// Loads a list from a file whose name is asked: 0, or -1 (given up, or the
// file cannot be opened).
int LIS2();
// Asks the list file's name into ROBtmp (default extension "zaz"): 0, or -1
// when nothing was typed.
int LIS2a();
// The next number of the open list file FDwe: 0 (the number in *number),
// -1 at the end of the file.  Every run of decimal digits is a number (a
// run past the largest document number is passed over); any other byte
// separates.
int LIS2b(int32_t* number);
// Resets the reading of LIS2b (a new file).
void LIS2bZer();
// Replaces the list by the numbers of the open file fd, each once, in the
// order read: 0, or 1 when the list filled up (the first LIPlis kept).
int LIS2c(int fd);
// Marks a range of document numbers; 0.
int LISgru();
// Appends a number to the list unless it is there already: 0, 1 already
// there, -1 the list is full.
int LISdod(int32_t number);

// The description dialog, LAX's: 0 ready, -1 given up.
int LAXdef();
// Reads a stored description (T) or asks a new one and offers to store it
// (N), shows it and asks whether documents (D) or subfield occurrences (P)
// are counted: 0, -1 given up, -2 ask again.
int LAXqqq();
// Asks the rows of a new description, up to six; 0, or -1 when none was
// given.
int LAXqqU();
// Asks one row (field, subfield, classifier and its parameter); -1 when an
// empty field name ends the rows.
int LAXqqU1();
// Asks the current row's classifier number (1-99) and, when it takes one,
// its parameter; 0, -1 given up.
int LAXqqU4();
// Shows the description: per row field, subfield, classifier, parameter.
int DISPlax();

// The statistic: description, counting, results; 0 or -1.
int LAXtys();
// The walk over the documents (all, the range or the list): 0, also when
// the operator stopped it (what was counted is written).
int LAXtysB();
// The results: the header (LAXwyp0), the lines and the browser.
int LAXwyp();
// Writes the results' header: the date, the database, the subfield counted
// and the rows' column heads; 0 or -1 (a write failed).
int LAXwyp0();

// One database: 0 choose again, -1 the list choice ended.
int WYKON1();
// Opens the chosen entry's database: 0, or -1 (closed again).
int WYKON2();
// The main menu: 0 an action ran, -1 end.
int WYKON3();

}  // namespace lax

constexpr int kLaxOk = 0;
constexpr int kLaxNoHelp = 2;

// The whole run of LAX (its main): the usage text without a list, the
// start, the counters, then the databases one after another; the exit code.
int LAXmain(int argc, char** argv);
