// Stand-ins for services of the document model and of the database-list
// code that the database layer calls before those services exist.  Each is
// defined weak (dbstandins.cpp): the real definition, once linked, takes its
// place without a change here.
#pragma once

#include <cstdint>

// Document model: the edit buffer's line-count table and its clearing, the
// name-area width of an element in the edit form, the 150000-byte scratch
// area, and the conditional mask applied when a mask is read.
extern unsigned char BUFCNT[820];
extern int BUFWY;
int CLRbuf();
int DLNstr(int element);
extern unsigned char rob[150000];
int MAS8();
extern int WARpp;
extern int WARqq;

// The stored form of the current document (OPIdok1 over the record buffer
// BUFOR1): entry i's element number and the position of its text; false
// when the document has no entry i.
bool DOKentry1(int i, int32_t* element, int32_t* position);

// Exchange layer: the open input file, -1 while none.
extern int FDwe;

// Database-list entry: keep flag of the name reading (1 while a second
// database is chosen), the second options word (0x400: do not limit the
// index list), the conditional mask (-1 none) and its preset (1 read).
extern int wskmen;
extern int MENwskI1;
extern int WARmm;
extern int WARws2;

// The running program's identification: a code character and the program
// word (for example "1NUX").
extern char NazwaP[16];

// Hook of the program: where the ISO 2709 leader lives in the structure.
int USTLDR();
