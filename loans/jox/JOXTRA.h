// The desk's transaction states: lend, return or cancel, prolongation (and
// the change of a loan's comment), reminder, reservation, receipt, the
// group return and prolongation of a reader's loans, and on-site use.  Each
// acts on the focused panel's selected item and the document shown on the
// other panel, and leaves the panel in a state it goes on from (NRop,
// JOXOPE.h), as a rule 7.  0 stays at the desk, nonzero leaves it.
#pragma once

namespace loans {

int WYKope10();          // lend the selected copy to the shown reader
int WYKope11();          // return the selected loan, or cancel the reservation
int WYKope12(int kind);  // 0 prolong the selected loan, 1 change only its comment
int WYKope13();          // reminder for the selected overdue loan
int WYKope16();          // reserve the selected copy for the shown reader
int WYKope22();          // receipt for the selected copy and the shown reader
int WYKope24();          // group return
int WYKope25();          // group prolongation
int WYKope26();          // on-site use of the selected copy by the shown reader

}  // namespace loans
