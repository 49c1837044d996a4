// The statistics of the loans desk: the run from its first question to the
// results browser (the kinds W, Z, V, X, Y over the loan history, K and C
// over a database), the period dialog, the identifier filter dialog, and
// the look-ups through which the classifiers read the documents of a loan
// in the open database pair.  The counting itself, the description and the
// results are the statistics modules' (JOXSTA, JOXDEF, JOXWYN), which know
// nothing of the desk.
#pragma once

#include <cstdint>

namespace loans {

// The whole statistic: 0.
int LAXtys();

// The period dialog (rows 1-5): 0 the period is set in LAXopis, -1 given
// up (Enter).
int LAXokr();
// The typed period (choice 4): the form on row 2 until the dates are
// accepted (LAXokr3a); 0.
int LAXokr3();

// The identifier filter dialog at row r, only in filter mode 2 (PoId0):
// for the books the subfield ("*" the identifier itself) and the text; for
// the readers (readers nonzero) the text alone; askFull adds the question
// of a full browse (P sets mode 3).  Sets PoIdN and PoId.  0.
int DajPoId(int r, int askFull, int readers);

// Points the statistics modules at the open pair: the look-up of a loan's
// documents (LAXczytId), the copy's identifier subfield (LAXsygEl) and the
// core's record buffer.  Called before every run.
void LAXwiaz();
// Makes database db's structure the one the core's document reads and the
// classifiers use (OPIstr).
void LAXbaza(int db);

}  // namespace loans
