// The screens of the administrator's operations: each asks its questions
// on the screen, answers the operations' callbacks with real prompts, and
// ends with its closing message.
#pragma once

#include <cstdint>

#include "loans/admin/ADM.h"

namespace loans {

// The two databases of the open pair as the operations see them: an
// identifier looked up in the database's identifier index, a document
// read by number.
AdmBazy ADMbazy();

void ADMspr();   // check and repair of the loans file
void ADMusu();   // forced deletion of loans and reservations
void ADMhis();   // purge of the history indexes
void ADMnum();   // rewriting document numbers and book identifiers
void ADMgru();   // group prolongation
// The group prolongation's questions on row 7: the number of days (up to 3
// digits; anything else message 290 and asked again) and the day (a typed
// date later than today; else message 270 and asked again).  0 with the
// answer, -1 when nothing was typed.
int GRUmod1(int32_t* days);
int GRUmod2(int32_t* day);
void ADMmon();   // removal of reminder data
void ADMrewZ();  // the receipt queue created
void ADMrewU();  // the receipt queue emptied
void ADMkom();   // compression of the loans file

}  // namespace loans
