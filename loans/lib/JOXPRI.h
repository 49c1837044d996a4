// The output channels of the loans desk: 0 reminders and notices
// ("monity.txt"), 1 loan lists and summaries ("joxo.txt"), 2 receipts.
// Each channel keeps its page length, line width, margin, file flag and
// extra-text switch; the character routines write to the current channel
// (DRUwsk) and convert the Polish letters to the output code page; the
// parameter dialog sets a channel up before reminders or a loan list are
// written, and chooses between the standard reminder and a template.
//
// The list-header print settings (JOXLST.h: DRUdlt, DRUdlw, DRUmar) are
// the defaults; the per-channel state lives in namespace loans::kan so as
// not to collide with them.
#pragma once

#include <cstdint>

namespace loans {

namespace kan {
extern int DRUdlt[3];  // lines per page
extern int DRUdlw[3];  // line width; 0 for channel 0: not set up yet
extern int DRUmar[3];  // left margin
extern int DRUkom[3];  // 1: the standard reminder asks for one extra line
extern int DRUnrw;     // current line of the channel being written
extern int DRUnrk;     // current column
}  // namespace kan

// The current channel (0-2).  The file flags are DRUpfi (JOXLST.h).
extern int DRUwsk;
// The open reminder template file (-1 or 0: none).
extern int FDmon;

// One byte to the current channel's file, the column advanced; without
// the file flag a margin before the first character of a line.  LF ends
// the line (a page break after the page's last line without the file
// flag); CR moves nothing.
void PRIch(int c);
// The line end: LF, CR LF without the file flag.
void PRInl();
// A form feed when the page holds anything (a line ended or characters on
// the current one), then LF; line and column 0.
void PRIff();
// The byte c of a text of this kind as the current channel writes it.
int PRIKznak(int c, int kind);
// One byte converted for its kind (0 and 3 raw, 1 program text in
// Mazovia, 2 database text) to the output code page, written by PRIch.
void PRIKch(int c, int kind);
// A program text (kind 1).
void PRIKtek1(const char* text);
// A database text (kind 2), "|" and 0xBA skipped; with bit 0 of flag a
// "~" and the byte after it skipped too.
void PRIKtek2(const char* text, int flag);
// Raw bytes.
void PRIKtek3(const char* text);
// A database text written as it stands (no conversion), "|" and 0xBA
// skipped; with bit 0 of flag a "~" and the byte after it skipped too.
void PRItek2(const char* text, int flag);
// The bytes of a database text that PRItek2 and its kin write, each handed
// to put: "|" and 0xBA left out, and with bit 0 of flag a "~" and the
// byte after it (a "~" at the end alone).
void PRItek2a(const char* text, int flag, void (*put)(int c));
// Hands what the current channel holds to its file: 0, or -1 when a write
// to it failed since the last flush (or it has no file), its errno left in
// PRIerrno; a failed piece is cut off the file again.  The caller says so
// (BLANzapis(PRIerrno)) and claims no success.
int PRIflush();
// What PRIflush answers, without handing over what the channel holds (it
// goes at a line's end past 4 KiB, at its page's end or at the next
// PRIflush): 0, or -1 when a write to it failed since the last flush, its
// errno left in PRIerrno.
int PRIblad();
extern int PRIerrno;
// One key at pos (the cursor shown there): a letter among those given
// (letters upper-cased), Enter, or Esc when esc; other keys are passed
// over.  The key.
int PRIodp(int pos, const char* letters, bool esc);
// The parameter dialog: kind 0 reminders, 1 loan lists, -1 asks which.
// 0, or -1 when cancelled, when a file cannot be opened, or for a kind
// above 1.
int PRIust(int kind);
// Channel 0 with the fixed reminder template of the entry (MD=, MF=):
// 0 or -1.
int PRIust5();

}  // namespace loans
