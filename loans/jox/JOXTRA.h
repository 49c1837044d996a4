// The desk's transaction states: lend, return or cancel, prolongation (and
// the change of a loan's comment), reminder, reservation, receipt, the
// group return and prolongation of a reader's loans, and on-site use.  Each
// acts on the focused panel's selected item and the document shown on the
// other panel, and leaves the panel in a state it goes on from (NRop,
// JOXOPE.h), as a rule 7.  0 stays at the desk, nonzero leaves it.
#pragma once

#include <cstdint>

#include "loans/lib/JOXPLIK.h"

namespace loans {

// Element 2: the reserved copies met in a group run (returned, or
// prolonged); message 0720 at the run's end when any.  Elements 0 and 1
// are not used by the desk.
extern int WSKbaz[3];

int WYKope10();          // lend the selected copy to the shown reader
int WYKope11();          // return the selected loan, or cancel the reservation
int WYKope12(int kind);  // 0 prolong the selected loan, 1 change only its comment
int WYKope13();          // reminder for the selected overdue loan
int WYKope16();          // reserve the selected copy for the shown reader
int WYKope22();          // receipt for the selected copy and the shown reader
int WYKope24();          // group return
int WYKope25();          // group prolongation
int WYKope26();          // on-site use of the selected copy by the shown reader

// ---- the steps of the lend
// The loan period of the status pair's category: its first period under
// default periods (CzyTer 0), else asked in a frame (WYKop10b, WYKop10c).
// 0 with *period, -1 cancelled.
int WYKop10a(int16_t* period);
// The proposed periods of the category row (up to 4, to the first 0) and
// "INNE" on row 9, chosen with Left, Right, Home, End and Enter: 0 with
// *period, 1 "INNE" taken (type the number), -1 Esc or F10.
int WYKop10b(const int16_t* row, int16_t* period);
// The typed period (WYKope25d at 9,38): 0 with *period (30000 for "*"),
// -1 Enter on an empty line.
int WYKop10c(int16_t* period);
// The loan date typed by hand (list option I letter D or "*"): 0 with
// *day (0: today), -1 cancelled.
int WYKop10d(int32_t* day);
// The lend's comment in a 44 x 12 frame (32 characters and a NUL into
// comment).  0.
int WYKop10e(uint8_t* comment);

// ---- the steps of the return
// Returns the books panel's selected copy, lent to the shown reader.  0.
int WYKop11a();
// Cancels the reservation of the readers panel's selected item (with a
// log line) and sets the books panel's copy letter again.  0.
int WYKop11b();
// The return's frame: the overdue line and fine (WYKop11d), the comment,
// and the question "Czy na pewno ZWROT" unless returns are not confirmed
// (then a key wait).  0 return, 1 return and ask a comment (K), -1 not;
// the fine's text in fine, *computed when a fine was computed.
int WYKop11c(const LoanBlock& b, int32_t d, uint16_t perDay, char fine[8], bool* computed);
// The overdue line, the fine and the reminders sent: true when a fine was
// computed, its seven characters (or "  ???  ") in fine.
bool WYKop11d(int32_t d, uint16_t perDay, const LoanBlock& b, char fine[8]);

// ---- the steps of the prolongation
// The checks of a prolongation: a lent copy (590), the same copy on both
// panels (360), lent to this reader (175, 365).  0, -1.
int WYKop12a();
// A reserved copy counted for the group message; outside a group run the
// question "PROLONGOWAĆ ?": 0 go on, -1 not.
int WYKop12a1();
// The number of days from today (WYKope25b) into *period: "*" open-ended,
// n days from today; a period past the range gives message 290 (and
// ends a group run).  0, -1 cancelled.
int WYKop12b(int32_t today, const LoanBlock& b, int16_t* period);
// Rewrites the loan of the pw image: kind 0 with the new period and no
// reminders (both panels' letters 'W'), kind 1 its comment only.  0.
int WYKop12c(int kind, int16_t period);

// ---- the steps of the reservation
// The shown reader has the copy's book among the items already: message
// 595 and -1; else 0.
int WYKop16a(const uint8_t* copy);
// A reservation at queue place `place` past the limit of list option J
// letter T: "Jesteś ... w kolejce" and "REZERWOWAĆ ?", 0 on T, else -1;
// 0 within the limit.
int WYKop16b(int place);

// ---- group runs
// The group return (kind 24) or prolongation (25) of the reader's loans,
// one item per call through the key queue.  0.
int WYKope25a(int kind);
// "O ile dni (od dziś) przedłużamy" and its hint, the number at 8,37
// (WYKope25d): its result.
int WYKope25b(int* days);
// The confirmation point of a group run: 0 go on (always outside a run
// with confirmations), -1 skip this item.
int WYKope25c();
// Up to three digits at pos: 0 with *value, 1 for "*" alone (open-ended),
// -1 for Enter on an empty line; anything else message 290 and asked
// again.  topic: the help pages F1 shows at the prompt (none when null).
int WYKope25d(int pos, int* value, const char* topic = nullptr);

}  // namespace loans
