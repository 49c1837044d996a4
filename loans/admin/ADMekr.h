// The screens of the administrator's operations: each asks its questions
// on the screen, answers the operations' callbacks with real prompts, and
// ends with its closing message.
#pragma once

#include <cstdint>
#include <string>

#include "loans/admin/ADM.h"

namespace loans {

// The two databases of the open pair as the operations see them: an
// identifier looked up in the database's identifier index, a document
// read by number.
AdmBazy ADMbazy();

void ADMspr();   // check and repair of the loans file
// The check's screen head (title and the report's name).
void vPOPspr0();
// The damaged-index question at the index's rows from row: T empties it
// (true), N leaves it.
bool vPOPspr2(const char* index, int row, int code);
// The faulty-entry question on rows 14 to 17 for the kind letter: the
// answer N, Z, T, Y or Q.
char vPOPspr6(const char* index, char kind);
// Forced deletion of loans and reservations: kinds chosen until Enter.
void POPbla();
// The kind of the forced deletion: 1 to 4, or 0 (Enter, F10).
int POPbla1();
// The entries of one identifier typed for the kind, shown one by one and
// deleted after TAK.
void POPbla2(int kind);
// The decision on the entry shown: 'P' previous (F4), 'N' next (F5), 1
// deletion confirmed with TAK (F7), 0 not confirmed, -1 leave (Enter, F10,
// Esc); F1 and Shift+F1 show the help and read on.
int USUwym1();
void ADMhis();   // purge of the history indexes
// The history index to purge among those that hold entries (st, so): 0
// st, 1 so, -1 neither or Enter.
int LAXusu1(bool st, bool so);
// The date to purge up to (rrrrmmdd), asked until it is right (desk
// message 21 otherwise): 0 with its key characters YYMMDD, -1 Enter.
int LAXusu2(char* yymmdd);
void ADMnum();   // rewriting document numbers and book identifiers
// The loan of the identifier correction shown: the reader's and the book's
// identifiers on rows 12 and 13.
void POPide2(const std::string& czytelnik, const std::string& ksiazka);
void ADMgru();   // group prolongation
// The group prolongation's questions on row 7: the number of days (up to 3
// digits; anything else message 290 and asked again) and the day (a typed
// date later than today; else message 270 and asked again).  0 with the
// answer, -1 when nothing was typed.
int GRUmod1(int32_t* days);
int GRUmod2(int32_t* day);
void ADMmon();   // removal of reminder data
// What the reminder removal does: 'M' the latest, 'W' all, -1 Enter.
int USUmon1();
void ADMkom();   // compression of the loans file
// The compression's screen: the title and the text group from entry first
// (0 the explanation, 20 the failure, 22 the success).
void DOPjedK(int first);

}  // namespace loans
