// Stand-ins for services of the document model and of the database-list
// code that the database layer calls before those services exist.  Each is
// defined weak (dbstandins.cpp): the real definition, once linked, takes its
// place without a change here.
#pragma once

#include <cstdint>

// Document model: the edit buffer's line-count table (document/BUFOR) and
// its clearing, the name-area width of an element in the edit form
// (document/OPISTR), the 150000-byte scratch area, and the conditional mask
// applied when a mask is read (document/MAS).
extern unsigned char BUFCNT[820];
extern int BUFWY;
int CLRbuf();
int DLNstr(int element);
extern unsigned char rob[150000];
int MAS8();
extern int WARpp;
extern int WARqq;

// The stored form of the current document: entry i of OPIdok1 (storage/DOKUM.h).
#include "storage/DOKUM.h"
bool DOKentry1(int i, int32_t* element, int32_t* position);

// Direction of stepping to the next document: +1 or -1.
extern int KIERsz;
// 1 while a batch operation writes documents (it shows its own progress).
extern int WskSygnMod;

// Database-list entry (defined with the list-entry options, console/MENU):
// option switches of J= (0x40 of MENwskIm: a numbering placeholder's number
// replaces the symbol's last character; 0x40 of MENwskI2: the numbers given
// are shown after a write).
extern int MENwskIm;
extern int MENwskI2;
// Per slot: 1 when its element numbers are mapped onto slot 0's through
// OPN (a table of 10000 element numbers, -1 none).
extern int wskzgo[6];
extern int16_t* OPN[6];

// Exchange layer: the open input file, -1 while none.
extern int FDwe;

// Database-list entry (defined with the list-entry options, console/MENU):
// keep flag of the name reading (1 while a second database is chosen), the
// second options word (0x400: do not limit the index list), the conditional
// mask (-1 none) and its preset (1 read).
extern int wskmen;
extern int MENwskI1;
extern int WARmm;
extern int WARws2;

// The running program's identification: a code character and the program
// word (for example "1NUX").
extern char NazwaP[16];

// Hook of the program: where the ISO 2709 leader lives in the structure.
int USTLDR();
