// Print hand-off: the parameter file ".\qeld.par" and the document list
// ".\tmp.zaz" for the print-out program, and the site's print script.
#pragma once

#include <cstdint>

// Print scripts by kind (names including ".bat"); DRUbatW and DRUbatP are
// in MENU.h with the options that set them.
extern char DRUbatK[108];
extern char DRUbatB[108];
extern int DRUwsk2;   // number the pages
extern int DRUwsk3;   // number the documents
extern int DRUdlw;    // print line width
extern int DRUods;    // blank lines between documents
extern int NrMARC;    // the MARC layout is in use (mask number 00)
// Lines written to the print output so far (PRIdokV counts each); the
// programs clear it at their start.
extern int DRUnrw;

// Hands the current document (even kind) or the list (odd kind) to the
// print-out program: writes qeld.par and tmp.zaz, runs the kind's print
// script (0-1 the list script, 2-3 the card script, else DRUbatB) from the
// current directory, with no arguments.  0 after "Przekazano do
// drukowania" (or nothing to do: kinds 0-1 without a script); -1 when the
// hand-off files failed (their message) or the script is not there (message
// 1480) or ended with a code other than 0 (message 1485, -1 when it could
// not be started or was killed), each naming the script.  A print not made
// is noted in the run's latch (plat::note_write_failure): the program does
// not end with 0 after it.
int PRIdok(int kind);
// Writes the parameter file .\qeld.par: the database, the list file, the
// numbering (for a list), line width, spacing, mask: 0, or -1 (message 400).
int PRIdok1(int list);
// Writes .\tmp.zaz: the database path (digits as "?") and the current
// document's number, or those of the list: 0, or -1 after its message.
int PRIdok2(int list);
// Writes the current document, laid out for display under the current
// mask, to the output file FDwy: each line of the layout cut to EKRdlw
// characters, the filler and end marks as blanks, trailing blanks dropped,
// ended by CR LF; then DRUods empty lines.  Every line counts in DRUnrw.
// Nothing is written for a document with no element shown.  0, or -1 after
// message 60 when a write fails (the rest of the document is not written).
int PRIdokV();
