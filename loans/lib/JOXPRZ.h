// Item 4 of the loans desk's main menu: the menu of the reports over many
// loans (PRZegl: the selection conditions, browsing and export, reminders,
// statements) and its second menu (PRZjox: the loan browser, the history,
// the export into "joxo.txt", the rankings), with the export itself.
// Reports that this program does not offer yet come back to the menu.
#pragma once

namespace loans {

// The first menu: 0 back to the main menu, -1 back and leave the pair.
int PRZegl();
// The second menu: 0 back, -1 back and leave.
int PRZjox();
// The export into "joxo.txt" (appended; CR LF lines).
int EXPjox();
// Loan counts by reader (the pw walk under the selection conditions).
int EXPjoxA();
// Loans in reader (readerOrder 1) or book order (0).  When the books
// structure has associated subfields (loans flag 0x20) and the operator
// asks for them, each line is followed by those of the lent copy: in the
// book's document, the field occurrence whose identifier subfield codes to
// the loan's book identifier gives each of its subfields with the flag, in
// the document's order, as two blanks and the text as stored; nothing when
// the document or that occurrence is not found.
int EXPjoxB(int readerOrder);
// Reservations in book order (the lr walk).
int EXPjoxC();

}  // namespace loans
