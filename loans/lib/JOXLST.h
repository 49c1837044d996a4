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

#include "console/MENU.h"

#include "loans/lib/optionbits.h"

namespace loans {

// ---- the program and the list header
// The program's code character (NazwaP[0]: '6' JOX); JOX alone takes the
// first main-menu item from the index token, LAX alone accepts an entry
// without a readers database.
// The list's state is the core's (console/MENU.h): the access word Has
// ('#' first: asked in a frame), wskcen (labels centred), baz0 (1
// one-database mode, 2 already used, reset at the header), wsklitO (code
// page of the list texts), NRba (the highlighted entry) and CZYsysH
// (option J letter Q seen: F10 leaves without the word).
extern int wsklit1;    // printer code page (header D I / D J)
extern int DRUmar, DRUlpt, DRUdlt, DRUdlw;

// ---- the entry
// The main-menu item is the core's NRoper (console/MENU.h): JOX's first
// item, negative when taken at once; LAX's position in its own menu.
extern int nrmas0[2];    // mask per database, -1 the default
extern uint8_t MISTA[2][32];  // 1: mask barred
extern int liind[2];     // index limit per database
// The access letters go to the settings the loans file's operations read:
// W, M or U the core's wskop3 bit 0x40 (lock files), Z JOXopc.journal.

// ---- option settings
// The settings of the entry's option groups ({KEY=value,...}, the keys and
// letters below) and of the program's second argument, in one instance,
// opcje.  MENUzer resets them to these values before each entry is parsed,
// except those marked "kept per pair": MENUzerP resets those at the
// program's start on a database pair.  An element given by name ("FFF/s")
// is filled in after the database's description is read (MenNazR).  The
// letters of I and J set bits of NIEdru1, NIEdru2 and NIEdru3, named in
// optionbits.h.
struct LoansOptionGroup {
  char NAZpod[59] = {};        // B2: path of the second loans file, opened read-only ("" none)
  int WARmonC1 = 0;            // C: element WARmonC2 required (+) or forbidden (-) in the
                               // document of books (1) or readers (2); 0 off
  int WARmonC2 = 0;            // C: the element WARmonC1 requires or forbids
  char REWbuf[41] = {};        // D, T, F: receipt template file ("" none; kept per pair)
  int DRUpfi[3] = {};          // per output channel, 1: it writes to a file; F sets element 2
                               // (receipts to the receipt queue), D and T clear it
  int PolWar1 = -1;            // G1: book element tested by G2 (-1 none)
  char PolWar2[6] = {};        // G2: '-', '+', '=' or '#' and a text: the book panel's occurrence filter on G1
  char JOXhasT[10] = {};       // H: suffix a typed identifier must end with (removed)
  int JOXhasL = 0;             // H: its length (0 none)
  char JOXhasTx[2][10] = {};   // HK, HC: prefix put before a typed book / reader identifier
  int JOXhasLx[2] = {};        // HK, HC: their lengths
  int NIEdru1 = 0;             // I: letters T Q V L M K U F G J I # XZ (bits: optionbits.h);
                               // the desk's group operations keep two switches here too
  int NIEdru2 = 0;             // I: letters W Z S X H A Y C E P ! @ N O - (bits: optionbits.h)
  int NIEdru3 = 0;             // J: letters G D R S X B C P N1-N3 (bits: optionbits.h)
  int DATjox = 0;              // I: letter D 1, * 2: the loan date is typed at lending (0 today)
  int POTWopu = 0;             // I: digit after G: rows the group run's confirmation frame moves down
  int REWjox[2] = {};          // [0] I letter R 1: after a lend go on to the receipt step;
                               // [1] J T1-T9: a reservation beyond this queue place asks first
  int REWovr = 0;              // J: letter V 1: receipts appended to the output file
  int CyfKod = 0;              // K: fixed identifier length in keys (0 none, -1 no digits)
  char OPImon[40] = {};        // MD, MF: fixed reminder template file ("" none)
  int JAKmon = 0;              // MD, MF: 'D' or 'F' (0 none)
  int PODpps = 0;              // P K:n:m, C:n:m: rows of PODppsT in use (kept per pair)
  int PODppsT[20][3] = {};     // P: highlighted fields: database (0 books), element n, colour m (0: intense)
  int PODppsW = 0;             // P W:n: the colour of DISPpot (0 the intense one)
  int REJbr = -1;              // R: reader element of the card's validity (-1 none)
  uint8_t StatuK2[10] = {};    // S K:d: per book status d, 2 bits per operation (return, prolongation,
                               // loan, reservation): 3 refused, 1 confirmed first
  uint8_t StatuC2[10] = {};    // S C:d: the same per reader status
  int DRUdlwS[3] = {-1, -1, -1};  // UC, UH, UM: line width of output channel 0, 1, 2 (-1 ask)
  int DRUkomS[1] = {-1};       // UE: extra-text switch of channel 0 (-1 ask)
  char NAZmon[49] = {};        // US: reminder template file ("" none)
  int DRUmonS = -1;            // US: reminder kind, 0 standard, 1 the template, -1 ask
  int CyfK = 0;                // V, VK, VC: check characters cut off a typed identifier, high byte
                               // books, low byte readers (kept per pair)
  int OGRwsk = 0;              // W: group bits of the selection conditions hidden in their form
  char NAZskr[100] = {};       // WS: key script file ("" none; kept per pair)
  int IdStK = 0;               // X: book element of the previous identifier (0 none; kept per pair)
  int IdSt = 0;                // Z: reader element of the previous identifier (0 none; kept per pair)
  int NazZaz = 0;              // Y: last character of the first marks file's extension (0 as named)
  int NazZaz1 = 0;             // Y1: the same for the second marks file
};
extern LoansOptionGroup opcje;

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
// -2 refused with its column already shown, -3 a database's name refused
// (its message shown).
int MENUb9();
// One option group at position p of the entry's text; returns the position
// after it (p itself when there is no group there).
int MENUb9c(int p);
// Parses the option text as the entry's group would be (tests, second
// argument): 0 or -2.
int MENUb9text(const char* text);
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
