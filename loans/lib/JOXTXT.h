// Text templates of reminders and receipts, and the receipts file.
//
// A template is a text file in which "$" codes stand for the data of the
// current loan (the lw and pw images), the reader's and the book's
// documents and the date.  It is compiled once into its own buffer (the
// compiled form never grows) and then filled, section by section, into the
// receipt text buffer REWwyn (JOXREW.h), from which it goes to the
// reminders channel, to "rewersy.txt" or to the receipt queue.
//
// Compiled form of the codes: "$$", "$*", "$F", "$I", "$N", "$P", "$Z" as
// written; "$R" and C or K; "$W" followed by its rate as text; "$D" and its
// letter; "$L" and "$S" followed by their counts as text; "$C"/"$K", the
// element (two bytes: value / 128, value % 128), the occurrence selector
// ('1'-'9', 'N', 'I') and the width byte (n indents continuation lines, 255
// - n cuts at column n, 0 none); "$?I"/"$?B", the database letter and the
// field element (two bytes); "$?K".  "$T" settings, comments ("$:"),
// skipped blanks ("$_") and hexadecimal bytes ("$/hh", "$\hh"; a "$" byte
// is kept as "$$") leave no code.  A code that cannot be compiled is
// dropped and the characters after its letter stay as text.
//
// Filling never writes past REWwyn's 19998th character: the fill stops
// there with message 0735 and the text so far is kept.  A fine ("$W")
// is never negative, and an open-ended loan (period 30000) is never fined
// and has no due date: "$DZ" prints "bezterminowo".
#pragma once

#include <cstdint>

namespace loans {

constexpr int32_t kTxtRoom = 20000;  // template buffer and REWwyn's bound
constexpr int32_t kTxtMax = 19998;   // characters REWwyn takes

// The compiled templates: 0 reminders, 1 receipts; length -1 none.
struct TextTemplate {
  uint8_t text[kTxtRoom + 1];
  int32_t length = -1;
};
extern TextTemplate TXTszab[2];

// Template settings (compiled from "$T" and "/N" codes).
extern int DRUszer;  // copy width (1000)
extern int DRUwilu;  // copies side by side (1)
extern int DRUlam;   // wrap words at a cut width (0)
extern int REWsep;   // separator kind of "/N": 0 " ", 1 "; ", 2 " ; ", 3 " * "
// The lend's data for a receipt: its period (-1 none) and comment.
extern int REWokr;
extern char REWkom[33];
// 0 reminder, 1 receipt; JAKtxt1 1: subfield values not converted to
// Windows 1250.
extern int JAKtxt, JAKtxt1;
// The open template file that TXTczyt reads (a platform handle, -1 none).
extern int TXTfd;

// Compiles the template in TXTfd for kind 0 (reminder) or 1 (receipt)
// into TXTszab[kind], with the settings for the current channel: 0, -1
// (its message shown).
int TXTczyt(int kind);
// Fills template JAKtxt into REWwyn from REWlic: section 0 whole, 1 the
// opening (reader), 2 the per-loan part (book), 3 the closing.  0, -1
// when a code failed, 1 when REWwyn filled up (message 0735).
int TXTwypi(int section);
// Loans printed so far in the current collective reminder (the closing
// section's "$P" pads up to its count).
extern int TXTlic;

// REWwyn's primitives on the current channel DRUwsk: one character, a new
// line, a new page, and a new line with indent when width more characters
// would reach the line width.
void PRIchZ(int c);
// A database text into REWwyn as it stands in the record: "|" and the
// byte 0xBA skipped, and with bit 0 of flag a "~" and the byte after it;
// no code-page conversion.
void PRItek2Z(const char* text, int flag);
// A text into REWwyn unchanged.
void PRItek3Z(const char* text);
// A new line (and a new page when the page is full), the margin after it.
void PRIfnl();
// A new page: a form feed unless at the page's start, the margin after it.
void PRIfff();
// A new line with indent blanks when width more characters would reach
// the line width.
void TXTwypiY(int width, int indent);

// REWwyn printed through the current channel, copies side by side; flag 1
// adds message 0570 under option J letter R.  0.
int PRIrew(int flag);
// REWwyn written to "rewersy.txt" under the books database's lock: -1 the
// lock refused (nothing written) or the file could not be written
// (message 0430), else 0.
int PRIrew2();
// The receipt template named by the entry (D=, F=, T=): opened, channel 2
// set up and compiled; 0, or -1 (message 0465; receipts stay off).
int REWlad();
// Whether a receipt template is loaded.
bool REWjest();
// The receipt of the loan in the lw/pw images: filled and queued (F=) or
// written to "rewersy.txt"; the kept period forgotten.  0, -1.
int REWwyk();

}  // namespace loans
