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

// Runs the desk until the user leaves it: -1.  A clock outside 1992-2099
// shows message 275 and the desk is not entered.
int WYKope();

// One function per state: 0 stays at the desk, nonzero leaves it.
// State 0: builds the panel's index list, then state 1.
int WYKope00();
// State 1: the index choice; Tab the other panel, Esc identifier entry, F10
// leaves the desk (a reader under restricted access only by identifier).
int WYKope01();
// State 2: reads the key to look for in the chosen index: state 3, or 0
// when given up.
int WYKope02();
// State 3: browses the index; F6 searches (state 4), Esc identifier entry,
// F10 back to the index choice.
int WYKope03();
// State 4: counts the hits of a search starting with "=" (none: back to
// state 3) and starts the stepping from the first (state 5).
int WYKope04();
// State 5: steps to the next or previous hit in the direction KIERsz
// (state 6); with none, says so and stays at the document or the index.
int WYKope05();
// State 6: reads and shows the document found, selecting on the books panel
// the copy searched by identifier; then state 7.
int WYKope06();
// State 7: reads a panel action (filtered under restricted access) and
// goes to its state; Ctrl+F10 leaves the desk.
int WYKope07();
// State 8: shows the details of the selected item in a frame; back to 7.
int WYKope08();
// State 9: shows the other side of the selected item on the other panel.
int WYKope09();
// State 14: a box with the counts of the panel's items: identifiers, lent,
// overdue, reserved.
int WYKope14();
// State 17: on the books panel, selects the copy whose identifier the
// document itself holds.
int WYKope17();
// State 18: the loans view of the panel's lent items, paged by the keys.
int WYKope18();
// State 19: the loan list into "joxo.txt", or on the readers panel under
// the reminder option the statement through the reminder template.
int WYKope19();
// State 20: reads and shows the panel's document again (after the other
// panel chose it): state 7, or 0 when it cannot be read.
int WYKope20();
// State 23: registers a visit of the reader shown (an so entry), message
// 660.
int WYKope23();

// The restricted-access filter of an action code read in state 7: the code,
// or 0 when the action is not allowed.
int WYKop07a(int code);
// Details on the books panel: the reader and loan of the selected copy,
// then each reader who reserved it, a key between them (F10 stops).
int WYKop08a();
// Details on the readers panel: the book of the selected loan or
// reservation with its loan or reservation data.
int WYKop08b();
// Draws the frame of the details.
int WYKop08p();
// The other side of the selected copy on the books panel: its reader (of
// the loan, or of the first reservation).  -1 when there is none.
int WYKop09a();
// The other side of the selected loan or reservation on the readers panel:
// its book, with the copy selected.  -1 when there is none.
int WYKop09b();
// Gives the other panel document document to show (state 20) and the
// focus.
int WYKop09c(int32_t document);
// Reads the identifier and looks it up: the state to go to.
int WYKop15a();
// State 15 is its step alone: one routine, both names.
inline constexpr auto& WYKope15 = WYKop15a;
// Loans view: shows lent item item from row row (identifier, the other
// side's fields, loan data); the next free row, -1 when it did not fit.
int WYKop18a(int item, int row);
// Loans view: fills the window with the lent items from first on.
int WYKop18b(int first);
// Loans view: pages through the lent items by the keys until Esc or F10.
int WYKop18c();
// Loan list: the head, the panel document's shown fields.
int WYKop19a();
// Loan list: every lent item of the panel, one after another.
int WYKop19b();
// Loan list: one lent item: identifier, the other side's fields, loan and
// due dates, reminders and the comment.
int WYKop19c(int item);
// Loan list: the end: form feed, the file flushed (message 625), shown in
// the text editor unless an option says not.
int WYKop19d();
// The statement of the reader's loans through the reminder template
// (opening, one section per loan, closing).  0, or -1 when the template or
// the output cannot be opened.
int WYKop19e();
// Sets output channel 1 up for the loan list: 0, or -1 when the dialog was
// left.
int WYKop19f();
// The loan list: channel set up, the head, the items, the end.
int WYKop19g();

// Makes the focused panel's state machine go on from state s.
void USTop(int s);

}  // namespace loans
