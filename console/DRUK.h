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

int PRIdok(int kind);
int PRIdok1(int list);
int PRIdok2(int list);
