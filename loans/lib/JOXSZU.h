// The search of a desk panel: by index criteria (all, any, or the keys
// beginning like a key), by identifier, the mask change and the action
// keys read while a panel shows a document, and the check whether the
// title shown was ever lent to the reader shown.
//
// A criterion row stands on a document number (its search position).  A
// row with no further entry is marked with kSzuKoniec, a value no document
// number reaches (document numbers are positive 32-bit numbers below it).
#pragma once

#include <climits>
#include <cstdint>

#include "retrieval/SZU.h"
#include "storage/description.h"

namespace loans {

constexpr int kKryMax = 14;   // criteria a panel can have
constexpr int kKryRows = 15;  // with the working row after them
constexpr int32_t kSzuKoniec = INT32_MAX;

// One criterion (kept in memory only).
struct KryRow {
  int16_t index;     // position in the panel's index list
  uint8_t kind;
  uint8_t state;
  char op[2];        // "= " or ">="
  uint8_t key[72];   // coded key
  int32_t position;  // document number the row stands on
};
// The criteria table of a panel: at most 14 criteria and the working row
// a beginning-alike search keeps its bound in.
struct KryTable {
  int16_t count;
  uint8_t header[4];
  KryRow row[kKryRows];
};
extern KryTable KRYT[2];
// Per panel: 0 every criterion must hold, 1 any.
extern int wsklub[2];
// The direction of the step is the core's KIERsz (retrieval/SZU.h): 1
// forward, -1 backward, 0 the same document.

// The desk's panel states (0-26), kept by the desk; 7 while a panel
// shows a document.
extern int32_t NRop[2];

// The entry of index position pos of database d's index list, or null.
const IndexEntry* INDopis(int d, int pos);
// One lookup of index position pos of database d with a mode letter of the
// positioned search: 0 found (key, zero-filled after the key length, and
// reference replaced; mode E leaves the key), -1 none, else the engine's
// code.  key holds 72 bytes.
int INDszu(int d, int pos, uint8_t* key, int32_t* ref, char mode);
// The number of the document of database d whose identifier is the 32
// coded bytes id32, through the database's identifier index (exact key):
// 0 with *ref set, -1 no such identifier, or the lookup's failure status.
int SZUnr(int d, const uint8_t* id32, int32_t* ref);
// Whether the last look-up of SZUnr in database d that found a document
// found the identifier id32 leading to document ref: *root and *keys then
// get the identifier index's root page and key count in the state of the
// index file it was found in.
bool SZUnrZnaleziony(int d, const uint8_t* id32, int32_t ref, int32_t* root, int32_t* keys);
// Codes n bytes of text as a key of index position pos of database d
// (that index's coding options and punctuation, right-aligned when it says
// so) into key (room bytes, zero-filled): the number of codes.
int INDkod(int d, int pos, const uint8_t* text, int n, uint8_t* key, int room);
// Search positions of panel d back to the start (criteria made, a count
// run).
void SZUstart(int d);

// Right-aligns row r's key for an index with right-aligned keys.
void SZUadj1(int r);
// One lookup for row r with a mode letter (G C M R F N P): 0 found (the
// row's key and position replaced), -1 none.
int SZUdajo(int r, char mode);

// The next hit of the focused panel in direction KIERsz from nrdok (which
// the caller has already moved one step): 0 with nrdok set and the
// position among the hits (ktoryD) moved, -1 none (ktoryD unchanged).
int SZUkry();
// The next document all criteria rows hold (an AND of the rows): the rows
// stepped in turn until they stand on one document.  0, -1 none.
int SZUkry1();
// The next document any criteria row holds, in direction KIERsz (the rows
// seated at the document when the direction turns).  0, -1 none.
int SZUkry2();
// SZUkry2 forwards: the lowest document above the last hit.  0, -1 none.
int SZUkry2m();
// SZUkry2 backwards: the highest document below the last hit.  0, -1 none.
int SZUkry2r();
// The next key beginning as the first row's key, as far as the panel shows
// it, in direction KIERsz.  0, -1 none.
int SZUkry3();
// Counts the hits from the start: the count, its negative when F10
// stopped it.
int SZUlic();
// Finds the panel's document by the identifier in the first criterion's
// key: 0 (nrdok set), else the lookup's result (message 0125 when report).
int SZUide(int report);
// The same with a 32-byte coded identifier, without a message.
int SZUide1(const uint8_t* key);
// Reads keys until one gives an action code, and returns it.
int SZUopr();
// Mask change of the focused panel by key (F2, F3, Shift+F3, Ctrl+F3): 0
// changed, -1 kept.
int MAS(int key);
// Shows the latest loan of the books panel's title to the readers panel's
// reader: 0.
int CzyBylo();
// The search of CzyBylo: 0 found (the loan and return dates as YYMMDD
// texts of 7 bytes, the return date "000000" while the copy is out), -1
// never lent (or a panel without its document), 1 stopped by the
// operator.
int CzyByloSzu(char* loanDate, char* returnDate);

}  // namespace loans
