// QEL's export to text files and into another database (main menu F4 when
// the database is not writable).
//
// The chosen documents (by number, by criteria, a range or the marked list)
// go to a text file in the STANDARD or MARC text form through the core's
// text export, or are copied into another database of the system (slot 1),
// which is created with the open database's structure when it does not
// exist.  A text file takes the documents of a selection a block at a time
// (retrieval/WEWY1.h, outputPiece): after a failed block the file ends with
// the last whole document before it, and the count said is of the
// documents in the file.  A superior document can take its subordinates along; their links
// are rebuilt in the target from the new numbers (NrPoz along the walk).
//
// A target database gets documents only: no index keys besides its empty
// hierarchy index, so the user is reminded to fill its indexes.  A new
// target's description is built from a copy of the open description; the
// open database's description in memory is the same after the export as
// before it.
#pragma once

#include <cstdint>

// The whole export.  A target database opened in slot 1 passes WYKON2s
// (QEL.h) before anything is written to it.
int WYJ();

// One output (0; -1 when none was opened or the export must stop), one
// selection (0, -1 ends the output), the next document (0 ready, -1 the
// end, -2 skip it) and writing it (0, or -2 when not written).
int WYPzb1();
int WYPzb2();
int WYPzbin();
int WYPzbou();
// The selection by criteria: the criteria asked (0, -1 cancelled) and the
// next matching document after nrdok (0, -1 the end).
int WEWYzbk0();
int WEWYzbk();

// The target database: opened into slot 1 (0, -1 given up), created (0 or
// -1), the yes/no question about appending to an existing one (1) or
// creating a missing one (0) (0 yes, -1 no), one document written (0; 67
// nothing of it belongs to the target; another value an error), closed.
int WYP2otw();
int WYP2zal();
int WYPczyOK(int exists);
int WYP2wpr(int32_t* link, int32_t subordinates);
int WYP2zam();
