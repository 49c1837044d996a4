// The results of a statistic: the counters turned into the lines of the
// results file (".wyn", JOXLAX.h), with a subtotal line ("RAZEM") whenever
// a group of leading rows changes, and the browser of the file, 20 lines a
// screen.  Shared by the loans desk and the statistics program; reads only
// the description (LAXopis) and the counters (LAXlicz).
#pragma once

#include <cstdint>

namespace loans {

// The column width of one row's labels: 15 in the loans desk.
extern int WYNszer;
// The counters written (1 000 000 in the loans desk, 16 384 in the
// statistics program) and the lines the browser can show (999 990 and
// 16 374).
extern int32_t WYNlicz;
extern int32_t WYNmaxLin;
// The name the text viewer is started on (F9): "tmp.wyn" or the name given.
extern char WYNnaz[64];

// 1 under list option J letter "D": the results begin with the date line.
// Set by the options of the list entry.
extern int WYNdata;

// The whole of the results: clears the screen, writes the header, the
// result lines and browses the file.  0, or -1 when a write failed or the
// file cannot be browsed.
int LAXwyp();
// The header of the results file (shown on rows 0-5 as written): the date
// line (WYNdata), the title, the counted subfield of a statistic of a
// database (LAXele), the lines of the databases, fields and subfields, and
// the rule.  0, or -1 when a write failed.
int LAXwyp0();

// The lines of the header built in the work line WYNlin (its length
// given): the databases of the rows, "K" or "C" at each row's column
// (LAXwyp4); the field names of the rows and "liczba" after them, or with
// subfields the subfield names and, for a loans statistic, "wypożyczeń"
// (LAXwyp5); the rule of "-" over the rows and the count (LAXwyp6).
int LAXwyp4();
int LAXwyp5(int subfields);
int LAXwyp6();

// The result lines and the subtotals into the open results file (FDwyn):
// for every counter that is not 0, the labels of its classes and its count;
// a subtotal line for each level whose group closes; the totals of every
// level at the end.  The first row of classifier 12 writes its
// co-occurrence listing instead.  0, or -1 when a write failed.
int LAXwyp1();
// The subtotal lines of the levels n-1 down to k+1 (k = -1: all, the grand
// total last).  0 or -1.
int LAXwyp1a(int k);

// The line table of the results file fd: entry i the byte offset of line
// i's start, the entry after the last line -1.  The number of lines (at
// most max: message 685 and only that many), or -1 when the file cannot
// be positioned.
int32_t LAXwyp2a(int fd, int32_t* table, int32_t max);
// Browses the results file fd, 20 lines a screen at rows 0-19, with the
// key bar of the results; F9 opens WYNnaz in the text viewer; F10 ends.
// The line table is built in the counters (no longer needed).  0, or -1
// when the file cannot be positioned.
int LAXwyp2(int fd);
// The top line after key at top line b, last top line a: the new top line,
// or -1 to end.
int32_t LAXwyp2b(int key, int32_t b, int32_t a);

}  // namespace loans
