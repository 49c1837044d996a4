// The desk's checks before it lends, returns, prolongs or reserves: the
// state of the selected copy, that both panels show the same loan, the
// statuses of the copy and the reader with their permission flags, the
// reader's limits, the ranking of existing reservations, the reader's
// card; and after a change the status letters of the panels.  Also the
// arithmetic of fines and prolongations the transactions show and store.
//
// Status texts.  The status subfield (loans flag 0x40) of a copy or a
// reader holds a status name of its side, or a digit, optionally followed
// by "-" and letters: Z return, M prolong, W lend, R reserve; a capital
// refuses the operation (3), a small letter only warns (1).  The list
// option S= gives default flags per status index.  Each operation owns
// two bits: return 0-1, prolong 2-3, lend 4-5, reserve 6-7.
//
// Fines.  The fine per day of a category entry is stored as an unsigned
// 16-bit value F: F div 10 is the amount per day in the smallest unit and
// F mod 10 (k) places a decimal point before the last k - 1 digits.  The
// amount is computed in 64 bits and is never negative; one that does not
// fit its seven characters shows "  ???  " (and "???" in the log line).
//
// An open-ended loan (period 30000) is never overdue and never fined.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace loans {

struct LoansDocument;

// The record buffer, its split document and which document it holds
// (BUF1baz, BUF1nrd), kept while a check or a view reads
// another document into it and put back when the keep goes out of scope,
// with the focused panel's database current again (OPIust(EKRllpp)): the
// desk's views and the panels' compositions read them.
struct RecordKeep {
  RecordKeep();
  ~RecordKeep();
  RecordKeep(const RecordKeep&) = delete;
  RecordKeep& operator=(const RecordKeep&) = delete;

 private:
  std::vector<char> bytes;
  std::unique_ptr<LoansDocument> doc;
  int baz;
  int32_t nrd;
};

// Status indexes of the last USTsts: the copy's, the reader's and the
// category entry 10 * copy + reader; the flags read from the two texts.
extern int StatuK, StatuC, StatuW;
extern uint8_t StatuK1, StatuC1;

// ---- pure rules (no screen, no files)

// The status index (0-9) of a status text of n bytes for side 0 (copy,
// names 0-9 of the loan standards) or 1 (reader, names 10-19); *flags gets
// the letters after the text's last "-" behind the matched name.
int USTsts2(const uint8_t* text, int n, int side, uint8_t* flags);
// The shift of an operation's two bits ('w' 4, 'm' 2, 'z' 0, 'r' 6; -1
// for another letter).
int STSshift(char op);
// Whether a limit of the reader status is reached (limits 0: not set).
int CZYstdL(int maxLoans, int maxOverdue, int maxDays, int loans, int overdue, int days);
// The fine per day of category entry w, read unsigned.
uint16_t KARdzien(int w);
// An amount (not negative) in decimal digits with a point before the last
// `after` of them (after 0: after the last digit), zeros put in front so
// that one digit at least stands before the point.
std::string KARkwota(int64_t amount, int after);
// The fine for d overdue days at F per day, right-aligned in 7 characters
// and a NUL: 0, or -1 when it does not fit (the text "  ???  ").  No
// overdue days (d <= 0) is an amount of 0.
int KARtekst(int32_t d, uint16_t perDay, char out[8]);
// The operation word of the fine's log line (list option I letter E): the
// fine's seven characters, or "???" when it did not fit (never the last
// digits of an amount too long to show).
const char* KARslowo(const char fine[8]);
// The period of a loan made on loanDay prolonged to n days from today:
// 0 and *period, or -1 when it would reach 30000 or leave 0-32767.
int OKRprz(int32_t today, int32_t loanDay, int32_t n, int16_t* period);
// Whether a card text (n bytes) is current in the year of today's
// CCYYMMDD: its first four characters equal the year.
bool KARTakt(const uint8_t* text, int n, const char* ccyymmdd);

// ---- checks over the panels and the loans file

// The state check of the selected item of a panel (type 0-4, 9): 0, -1.
int BADsta(int panel, int type);
// Status permissions for op ('w', 'm', 'z', 'r'): 0 allowed, -1 refused.
int USTsts(char op);
// Reader limits (info 1 only shows them): 0, -1.
int BADsta2(int info);
// 1 when a limit of the reader status StatuC is reached.
int CZYstd(int loans, int overdue, int days);
// Reservations of the selected copy before a lend: 0 go on, -1 stop.
int BADsta1();
// The books panel's copy is the readers panel's selected item: 0, -1.
int CZYsyg();
// The coded identifier of the books panel's copy item (the selected one
// when item is -1): 0, -1.
int BudKll(int item, uint8_t* key32);
// The coded identifier of the book of a readers panel item.
int BudKlr(int item, uint8_t* key32);
// The coded identifier of the reader (its identifier occurrence `entry`,
// the first when -1) read from its document: 0, -1.
int BudIde(int entry, uint8_t* key32);
// Builds the pw key (reservation 0) or pr key (1) in its image: the book
// of the readers panel's item `item` (-1 the selected one), the reader
// from the reader document's identifier occurrence `entry` (-1 the
// first).  0, -1.
int BudKlp(int reservation, int item, int entry);
// Builds the lw key (reservation 0) or lr key (1): copy of the books
// panel's selected item, reader from the reader document.  0, -1.
int KLUbuWR(int reservation, int entry);
// The selected copy is lent to the shown reader: 0, and the pw image
// holds that loan; -1 with its message.
int PRZYop1(int type);
// The loan of item `item` of the focused panel (-1 the selected one), read
// exactly from the loans file: a copy's lw entry on the books panel, the
// reader's pw entry of the book on the readers panel, into its image.  0
// with the other side's document number in *reference, -1 none.
int PRZYop2(int item, int32_t* reference);
// The pw entry (pr for a reservation, 'R') of the readers panel's selected
// item, read exactly into its image: 0 with the book's document number in
// *reference, -1 none.
int PRZYop3(int32_t* reference);
// The selected item's status letter in the list and the laid-out text;
// redraw shows both panels again.
int WPIsta(int panel, char letter, int redraw);
// The reader's notices (reminders, card).
int INFmon();
// 0 when the reader's card is current.
int INFmon1();

// Reads the lw entry of the copy key (32 bytes) from the loans file now,
// not from a panel's image: 0 lent (the lw image holds the loan), -1 not.
int SPRwyp(const uint8_t* key32);
// Stores the loan of the lw image (WPIindW) after reading the copy's loan
// and reservations again under the books database's lock, which the store
// then keeps until the loan is written: a copy another desk lent since it
// was shown is refused (0585), one reserved meanwhile asks first (unless
// reservedShown, the desk having shown and passed it).  Under the lock the
// reader's and the copy's identifiers are looked up again through their
// identifier indexes, and the documents read again: one the index no
// longer leads to the document shown (the index emptied or dropped, the
// reader deleted or renumbered, the copy's identifier changed) is refused
// (0080 the reader, 0125 the copy).  An index another program holds open
// for writing (which waits for this lock at its save) is not waited for:
// the document is judged by its number, as that program finds the loan.
// A state still changing after the last attempt says 1550: never a loan
// on a state not judged.  0, -1.
int SPRwpi(int reservedShown);
// The number of reservations of the copy key in the loans file.
int LICrez(const uint8_t* key32);
// One reservation of a copy's queue: its date and time (12 characters)
// and its reader's document number.
struct REZwpis {
  uint8_t kiedy[12];
  int32_t czytelnik;
};
// The reservations of the copy key32 in queue order: by their dates read
// in the desk's window (JOXDAT.h) and then their times, the oldest first -
// not in the order of the keys, in which a reservation of 1999 comes after
// one of 2000.
std::vector<REZwpis> REZkolejka(const uint8_t* key32);
// The k-th (from 0) reservation of the copy key32 in queue order read into
// the lr image: its reader's document number, 0 when there is none.
int32_t REZwKolejce(const uint8_t* key32, int k);
// Whether the copy of the lw image (its book identifier) has a
// reservation: the first lr entry from it with zero date and time.  0
// reserved, -1 not.
int CZYrez();

// The panel redraw the checks call (the desk binds it; a no-op until it
// is set).
extern void (*SPRrysuj)();

}  // namespace loans
