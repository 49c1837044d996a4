// Names of the bits of the loans programs' option words opcje.NIEdru1,
// NIEdru2 (letters of option I of the database-list entry) and NIEdru3
// (letters of option J), JOXLST.h.  The values are the ones the letters
// have always set; the option strings of the list files rely on them.
// A name says what the set bit switches; the comment gives the letter.
#pragma once

namespace loans {

// ---- NIEdru1 (option I)
constexpr int kOpt1IgnoreShiftF8 = 1 << 0;    // T: the search dialog ignores code '[' (T, Shift+F8)
constexpr int kOpt1IgnoreShiftF9 = 1 << 1;    // Q: it ignores code '\' (Q, Shift+F9)
constexpr int kOpt1IgnoreCodeV = 1 << 2;      // V: it ignores code 'f' (V, order) and the bar shows no order key
constexpr int kOpt1VisitOnRes = 1 << 3;       // L: prolongations and reservations also record a visit
constexpr int kOpt1NoReminderCount = 1 << 4;  // M: the reader's "Wysłano monitów:" notice is not shown
constexpr int kOpt1ConfirmCommented = 1 << 5; // K: a return confirms also when the comment is not blank
constexpr int kOpt1RemindersRaw = 1 << 6;     // U: reminders: no date header, own code page, "~" escapes kept
constexpr int kOpt1ListNoFormFeed = 1 << 7;   // F: the loan list in "joxo.txt" ends without a form feed
constexpr int kOpt1GroupOffered = 1 << 8;     // G: group return and prolongation are offered
constexpr int kOpt1RemindersNew = 1 << 10;    // J: the reminders file is rewritten, not appended to
constexpr int kOpt1HistOnProlong = 1 << 11;   // I: a prolongation also writes a history (st) entry
constexpr int kOpt1NoReceiptLent = 1 << 12;   // #: a receipt for a lent copy is refused (message 725)
constexpr int kOpt1MarkAfterReturn = 1 << 13; // XZ, ZX: a return or prolongation marks a reader whose card lapsed
// The desk's own switches in the same word, set by its group operations,
// not by a letter:
constexpr int kGroupPro = 1 << 9;    // the group run under way is a prolongation
constexpr int kPotwierdz = 1 << 14;  // a queued '?' asks the operator (T, N, or Enter for no) instead of being dropped

// ---- NIEdru2 (option I)
constexpr int kOpt2NoCardNotice = 1 << 0;     // W: "Karta nieaktualna!" is not shown
constexpr int kOpt2MarkLapsedCard = 1 << 1;   // Z: a reader shown with a lapsed card gets a mark of kind 1
constexpr int kOpt2MaxReminders = 1 << 2;     // S: a reader's reminder count is his loans' largest, not their sum
constexpr int kOpt2MarkAfterLend = 1 << 3;    // X: a lend or on-site use marks a lapsed card also without option R
constexpr int kOpt2LogLoh = 1 << 4;           // H: the loans log is <books>.loh instead of <books>.log
constexpr int kOpt2LogLetter = 1 << 5;        // A: the log's operation word is cut to one character
constexpr int kOpt2Statement = 1 << 6;        // Y: the readers panel's loan list goes out as a statement (MD, MF)
constexpr int kOpt2StatTmpWyn = 1 << 7;       // C: statistics results go to "tmp.wyn"
constexpr int kOpt2LogFine = 1 << 8;          // E: a return's fine is written to the loans log as a second line
constexpr int kOpt2ReserveFree = 1 << 9;      // P: a free copy can be reserved too
constexpr int kOpt2SmallLetters = 1 << 10;    // !: the confirmation prompts accept small letters
constexpr int kOpt2BookToBorrower = 1 << 11;  // @: a book found by its identifier shows its borrower, not itself
constexpr int kOpt2NoSeparator = 1 << 12;     // N: composed panel lines get no subfield separator (251)
constexpr int kOpt2NoOtherDb = 1 << 13;       // O: a typed identifier is not tried on the other database
constexpr int kOpt2StripZeros = 1 << 14;      // -: leading zeros of a typed identifier are removed

// ---- NIEdru3 (option J)
constexpr int kOpt3GroupComment = 1 << 1;     // G: the end of a group return asks the return comment
constexpr int kOpt3StatDate = 1 << 2;         // D: statistics results begin with "Opracowano dnia:" and the date
constexpr int kOpt3ReceiptMessage = 1 << 3;   // R: message 570 "Rewers wypisano" after a receipt is printed
constexpr int kOpt3StatusInField = 1 << 4;    // S: a copy's status is looked for only in its own field
constexpr int kOpt3MarkEveryLend = 1 << 5;    // X: every lend writes a reader mark of kind 4 (.aaa)
constexpr int kOpt3CondSkipMissing = 1 << 6;  // B: the selection conditions pass a missing identifier over silently
constexpr int kOpt3LogTime = 1 << 8;          // C: the loans log line carries the time as well as the date
constexpr int kOpt3HistSkipMissing = 1 << 9;  // P: history and browsing pass a missing identifier over silently
constexpr int kOpt3NoEditMonity = 1 << 10;    // N1: the system editor is not started on "monity.txt"
constexpr int kOpt3NoEditRewersy = 1 << 11;   // N2: nor on "rewersy.txt"
constexpr int kOpt3NoEditJoxo = 1 << 12;      // N3: nor on "joxo.txt"

}  // namespace loans
