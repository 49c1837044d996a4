// The database-list entry of the loans programs: the list file (bazospis)
// read and prepared with the core's lexing, its grid of labels and the
// choice, the entry password and the list's access word, and the loans
// form of an entry: a books and a readers database (up to three names
// each), masks, index tokens, access letters and the {KEY=value,...}
// option groups whose keys are the loans programs' own, also in the
// program's second argument.
//
// Work areas: the entry table lives in the record buffer PTRB2 (64 bytes
// per entry: label +0, password +20, the entry's offset in the list as a
// decimal text +40); the parsed entry in PTRB0 (names +0 +100 +200 books,
// +300 +400 +500 readers, index choice +280 and +580: count and numbers,
// label +4000, loans file name +2000).
//
// Everything the parser stores is counted: an entry that would overflow
// the entry table, a name, a value, the index choice, the highlighted
// fields, the status letters or the deferred element names is refused with
// the message "Niepoprawny opis bazy; nr.kol.:" and the column (counted
// from 1 in the entry's line) where it stopped.
#pragma once

#include <cstdint>

namespace loans {

// ---- the program and the list header
// The program's code character (NazwaP[0]: '6' JOX); JOX alone takes the
// first main-menu item from the index token, LAX alone accepts an entry
// without a readers database.
extern char Has[13];   // access word; empty: none; '#' first: asked in a frame
extern int wskcen;     // labels centred
extern int baz0;       // 1 one-database mode; 2 already used (reset at the header)
extern int wsklitO;    // code page of the list texts
extern int wsklit1;    // printer code page (header D I / D J)
extern int DRUmar, DRUlpt, DRUdlt, DRUdlw;
extern int NRba;       // the highlighted entry
extern int CZYsysH;    // option J letter Q seen: F10 leaves without the word

// ---- the entry
extern int NRoper;       // main-menu item; negative: taken at once
extern int nrmas0[2];    // mask per database, -1 the default
extern uint8_t MISTA[2][32];  // 1: mask barred
extern int liind[2];     // index limit per database
// The access letters go to the settings the loans file's operations read:
// W, M or U the core's wskop3 bit 0x40 (lock files), Z JOXopc.journal.

// ---- option settings (reset before each entry unless kept per pair)
extern char NAZpod[59];   // B2: the second loans file ("" none)
extern int WARmonC1, WARmonC2;
extern char REWbuf[41];   // D, T, F (kept per pair)
extern int DRUpfi[3];
extern int PolWar1;
extern char PolWar2[6];
extern char JOXhasT[10];
extern int JOXhasL;
extern char JOXhasTx[2][10];
extern int JOXhasLx[2];
extern int NIEdru2, NIEdru3, DATjox, POTWopu;
extern int REWjox[2];
extern int REWovr;
extern int CyfKod;
extern char OPImon[40];
extern int JAKmon;
extern int PODpps;               // highlighted fields: count
extern int PODppsT[20][3];       // database, n, m
extern int PODppsW;
extern int REJbr;
extern uint8_t StatuK2[10], StatuC2[10];
extern int DRUdlwS[3];
extern int DRUkomS[1];
extern char NAZmon[49];          // US: reminder template ("" none)
extern int DRUmonS;
extern int CyfK;                 // kept per pair
extern int OGRwsk;
extern char NAZskr[100];         // WS: key script (per pair)
extern int IdStK, IdSt;          // per pair
extern int NazZaz, NazZaz1;

// ---- deferred element names
struct DeferredName {
  char name[4];  // FFF and '.', '^' or the subfield
  int db;        // 0 books, 1 readers
  int* target;
};
constexpr int kMenNaz3 = 64;
extern DeferredName MenNazR[kMenNaz3];
extern int MenNaz3;  // total length of the records in bytes (12 each)

// The list: 0 an entry chosen and parsed (its books files exist), -1 the
// choice ended.
int MENU0b();
// Parses the highlighted entry: 0, -1 malformed (reported by the caller),
// -2 refused with its column already shown.
int MENUb9();
// One option group at position p of the entry's text; returns the position
// after it (p itself when there is no group there).
int MENUb9c(int p);
// Parses the option text as the entry's group would be (tests, second
// argument): 0 or -2.
int MENUb9text(const char* text);
// The number of entries of the table.
int MENUile();
// Resets every setting the entry sets (before each parse).
void MENUzer();
// Resets the settings kept per pair.
void MENUzerP();
// Asks the chosen entry's password, when it has one: 0 right, -1 wrong.
int MENUb8b();
// Asks the list's access word, when it has one ("#" first: in a box): true
// when right or not asked.
bool MENUb8c();

}  // namespace loans
