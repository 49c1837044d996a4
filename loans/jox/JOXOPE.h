// The loans desk (main-menu item 3 of JOX): two panels side by side, the
// books database's and the readers database's, divided by a double line on
// column 39 (the panel ends are those of loans/lib/JOXPAN.h).  In each
// panel the librarian finds a document (by an index and a key, by criteria,
// or by typing an identifier) and then acts on its items: the copies of a
// title, or a reader's loans and reservations.  Each panel runs its own
// state machine; Tab gives the focus to the other panel, whose state is
// kept.
//
// States (NRop of each panel):
//    0 prepare the panel's index list              14 the panel's summary box
//    1 pick an index (F10 leaves the desk)         15 identifier entry
//    2 type a key of the index                     16 reserve           (*)
//    3 browse the index (F6 searches)              17 the document's own copy
//    4 prepare the search (count on '=')           18 loans view
//    5 step to the next or previous hit            19 loan list into "joxo.txt"
//    6 read and show the document                  20 show the document again
//    7 read an action (Ctrl+F10 leaves the desk)   21 change a loan's comment (*)
//    8 details of the selected item                22 receipt           (*)
//    9 show the other side of the selected item    23 register a visit
//   10 lend (*)  11 return / cancel (*)            24 group return      (*)
//   12 prolong (*)  13 reminder (*)                25 group prolongation (*)
//                                                  26 on-site use       (*)
// (*) the transaction states, loans/jox/JOXTRA.h.
//
// Under restricted access (NIEczyt) the actions are filtered (WYKop07a)
// and the reader identifier is shown as stars wherever the desk shows it:
// in the panel, in the details, the loans view, the loan list and while it
// is typed.
#pragma once

#include <cstdint>

namespace loans {

// Each panel's state and its return state after an identifier entry.
extern int32_t NRop[2];
extern int NRopB[2];

// Runs the desk until the user leaves it: -1.
int WYKope();

// One function per state: 0 stays at the desk, nonzero leaves it.
int WYKope00();
int WYKope01();
int WYKope02();
int WYKope03();
int WYKope04();
int WYKope05();
int WYKope06();
int WYKope07();
int WYKope08();
int WYKope09();
int WYKope14();
int WYKope15();
int WYKope17();
int WYKope18();
int WYKope19();
int WYKope20();
int WYKope23();

// The restricted-access filter of an action code read in state 7: the code,
// or 0 when the action is not allowed.
int WYKop07a(int code);
// Details on the books panel (the copy's loan and reservations), on the
// readers panel (the book of the loan or reservation), and the frame.
int WYKop08a();
int WYKop08b();
int WYKop08p();
// The other side of the selected item: the reader of a copy, the book of a
// loan or reservation; the other panel shows it in state 20.
int WYKop09a();
int WYKop09b();
int WYKop09c(int32_t document);
// Reads the identifier and looks it up: the state to go to.
int WYKop15a();
// Loans view: one item, the window from an item, the keys.
int WYKop18a(int item, int row);
int WYKop18b(int first);
int WYKop18c();
// Loan list into "joxo.txt": the head, one item, the end.
int WYKop19a();
int WYKop19b();
int WYKop19c(int item);
int WYKop19d();
int WYKop19e();
int WYKop19f();
int WYKop19g();

// Makes the focused panel's state machine go on from state s.
void USTop(int s);

}  // namespace loans
