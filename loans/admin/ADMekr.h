// The screens of the administrator's operations: each asks its questions
// on the screen, answers the operations' callbacks with real prompts, and
// ends with its closing message.
#pragma once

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
void ADMmon();   // removal of reminder data
void ADMrewZ();  // the receipt queue created
void ADMrewU();  // the receipt queue emptied
void ADMkom();   // compression of the loans file

}  // namespace loans
