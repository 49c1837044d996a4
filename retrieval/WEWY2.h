// Export writer and import driver.
//
// ExchangeTextFile, as the export writes it (text mode: every "\n" is CR
// LF on the disk; a continuation line starts with five blanks):
//   document     "\n" (MARC with CzyNum 1: then "\n" "nrdok =" and the
//                number in 8 places)
//   field        STANDARD: one "\n" (one more under mask flag 0x01, one
//                less under name switch 0x200; none left: a blank), the
//                mask's name of the field and a blank when the name rule
//                shows it.  MARC: "\n" (CzyNum 2: "\n", the number, two
//                blanks and a blank), the three-character tag and two
//                indicators.
//   subfield     a blank between subfields (STANDARD: not under 0x2000);
//                STANDARD: nothing, the name and a blank, or a blank and
//                the label bytes, by the name rule; MARC: '%' and the code
//   text         word by word; 0xBA dropped, '%' as "~R", '~' as "~~" (so
//                that a text holding "~R" comes back as it was); MARC drops
//                '|' in fields with an indicator 1 rule of the table, and
//                in every field under bit 0x100 of TABjak
//   end          under option bit 0x10 of MENwskIm "\n000  %a" and the
//                entry date
// Lines are broken before a subfield head whose first word would pass the
// width - 4 and before a word that would pass the width - 2 (MARC: not
// before a field's first word); with CzyNum 2 a break is one blank.
//
// Output: each document is gathered in memory and written with one checked
// write, so a disk that fills stops the export at a document boundary.
//
// The input buffer of exchange readers (WEczytR): rob holds rob3 bytes, the
// first unconsumed at rob1; WEkon says the input's end is in the buffer.
#pragma once

#include <cstdint>
#include <string>

class JOXzapis;  // the write guard (retrieval/OPRBUF.h)

// Write position in the edit buffer while input is laid out.
extern int32_t yyy;
// Document separator of a STANDARD export (three characters).
extern char SEPwe[4];
// Line width of text exports (80; STANDARD may ask another, at least 40).
extern int EKSdlw;
// 1 while an import or a batch operation writes documents: it shows its own
// progress, so the document and key writers show no status line.
extern int WskSygnMod;
// Characters written on the current line of the export output (FDwy).
extern int NrKol;
// The separator field's element of a STANDARD export, -1 none (pp0 -1).
extern int NrSep;
extern int pp0;
// The import kind: index into "PSWDFT" (P full, S short, W replace or
// append, D append fields or document, F replace, T append fields); set by
// the import options dialog.
extern int RDimp;

// ---- the text export

// The rows of the indicator table: indicator '1' or '2', a bit mask of the
// tables (0-7) it holds in, the tag, the subfield codes; a row starting
// with 'q' ends it.
extern const char* const TABpom[];
// Prepares a text export: the width (STANDARD asks it) and, for STANDARD
// unless name switch 0x4000, the document separator field.  0, or -1 after
// message 275 when the separator names no field.
int WYP1pre();
// Writes the current document (record buffer) to FDwy.  0; 67 when it
// could not be laid out under the mask (skip it); -2 when the output could
// not be written (the disk is full): the caller shows message 60 and ends
// the export.
int WYP1wpr();
// The TABpom row for indicator 1 or 2 and the three-character tag that
// holds in the current table (TABjak); -1 none or a table above 7.
int SZUtabP(const char* tag, int indicator);
// MARC indicator 1 or 2 of the field at stored entry `field` of the
// document in the record buffer, from the TABpom row for its tag: the first
// of the row's subfield codes present in the field gives '0' + the
// characters before its first '|' ('0' without '|'; blank for ten or more);
// blank when no row holds or none of its subfields is present.
char WYP1wpr5(int field, int indicator);

// The steps of WYP1wpr, each adding to the document being gathered and
// keeping NrKol, the column, up to date:
// Adds n bytes.
void WYP1wri(const char* bytes, int n);
// Adds n blanks, at most six.
void WYP1sp(int n);
// Starts a new line indented by n blanks (at most six).
void WYP1nl(int n);
// A line break indented by n (WYP1nl), or one blank when CzyNum is 2.
void WYP1nl1(int n);
// Adds the two MARC indicators of the field at entry `field`: those given
// in the first two characters of its subfield with an empty name ('.' or
// none: not given), else WYP1wpr5's.
void WYP1wpr3(int field);
// The field at entry `field` with its head and subfields; nothing when none
// of its subfields is written.
void WYP1wpr1(int field);
// The field head: STANDARD its line breaks and its name as the name rule
// shows it; MARC a break, the tag and the indicators.
void WYP1wpr2(int field);
// A subfield head of element e whose text's first word is wordLen long:
// kind -1 MARC ('%' and the code), 0 nothing, 1 the name and a blank, 2 a
// blank and the label; it starts a continuation line when the word would
// pass the width - 4 (MARC's first subfield, ordinal 0, never).
void WYP1wpr6(int e, int wordLen, int kind, int ordinal);
// The text of the subfield at `entry` word by word, a word that would pass
// the width - 2 on a continuation line (MARC: not the first); '|' dropped
// under noBars.
void WYP1wpr7(int entry, bool noBars);
// The document number: a new line, then "nrdok =" and the number in 8
// places (CzyNum 1) or the number and two blanks (CzyNum 2).
void WYP1wprn();

// ---- hierarchies in an export

// The hierarchy rule: WskHie1 0 not asked, 1 one rule, 2 per document;
// WskHie2 the rule (1 walk from top documents, 2 copy as independent, 3
// skip) or the last answer.
extern int WskHie1;
extern int WskHie2;
// The top document of the walk, its depth, and the selection mode of the
// export loop with its saved value (0 = hierarchy walk).
extern int32_t NrNaj;
extern int PozLic;
constexpr int kHieDepth = 64;  // deepest level a walk descends to
extern int32_t NrPoz[kHieDepth + 1];
extern int RodSzu;
extern int RodSzu1;
// What happens to a selected document with links: 0 copy, -1 skip, 2 start
// a walk at it (copied first).
int WYPhie();
// The export loop's step for a selected document just read (not one of a
// walk): the walk's position is reset; a document with neither a superior
// in this database (a link above 0) nor subordinates is written as it is,
// any other as WYPhie decides, a walk started at it keeping the choice in
// RodSzu1.  0 write it, -2 skip it.
int WYPhieZb();
// The next document of the walk below NrNaj into nrdok, depth-first with
// subordinates in ascending number (called with nrdok == NrNaj it starts
// the walk): 0, -1 at its end, -2 after a read error (message 430).  A
// document met twice in one walk (a cycle of links) and levels below
// kHieDepth are not entered.
int WYPzbh();
// Ends a walk: the selection mode back from RodSzu1, nrdok from NrNaj.  -1.
int WYPzbhE();

// ---- the input buffer of exchange readers

// Bytes held in rob and whether the input's end is among them.
extern int32_t rob3;
extern int WEkon;
// Refills rob from FDwe: the unconsumed bytes move to the start, the rest
// is read (a read error ends the input like its end), CR becomes '\n' and
// TAB a blank.  When the file's end is read, the run of Ctrl+Z bytes that
// ends it (the DOS end mark) is dropped; a Ctrl+Z with other bytes behind
// it stays in the data, and a part that happens to end in one is no end.
// 0, or -1 when the end was reached already.
int WEczytR();
// Whether the bytes from rob[at] (at >= rob1) to the end of the input are
// all Ctrl+Z, or none is left: then a Ctrl+Z the reader met just before
// them ends the file as its DOS end mark; otherwise it is a byte of the
// data, which the reader says.  Reads on (WEczytR, which moves rob1 to 0)
// as far as it must to tell.
bool WEkoniecZ(int32_t at);

// In log mode (BLwe 2) writes the session-log line naming the import: its
// kind and the source, the other database (fromDatabase 1, its name in the
// name buffer) or the file in ROBtmp.  0.
int WEJlog(int fromDatabase);

// ---- the import driver

// Hooks, defined by each program: WPRjedc reads the next input document
// into the edit buffer with its header (0; -1 at the end of the input;
// another value skips the input); WPRbjak chooses the next batch of an
// import from another database (-1 ends the import).
int WPRjedc();
int WPRbjak();

// The identifier subfield of kinds W, D, F, T.
extern int RDimp1;
// The field ranges are held in ZMrob (batch/GRUMOD1.h): up to 7 pairs
// (first field element, the element after the last named field) ended by
// -1.  W, F: the stored document's fields that are kept; D, T: the input's
// fields that are appended.
// The lowest number given to a new document in this import (2147000000
// before the first).
extern int32_t NRmin;
// The hierarchy of a MARC import: the current top (G) and part (P)
// documents, [0] the number and [1] the subordinates added to it so far.
extern int32_t ojc[2];
extern int32_t syn[2];

// The import options dialog: kind, error reporting, the duplicate signal,
// the identifier and the field ranges.  0, or -1 when cancelled.
int WPRjak0();
// Imports every batch: 0, or -1 when a write failed (said where it failed)
// and the import stopped there.  A record whose reader met control
// characters (WPRster) is said through the import's error reporting
// (message 1486: its number in the input and the bytes), and the count of
// such records at the end of each input (1487) on the screen and in the
// session log, whatever the error reporting.
int WPRall();
// After a key the index refused (the pair 805/806 reported by blawej9),
// when the duplicate signal is on (BLwe2 1): the question on row 24
// whether the import goes on ("(T/N, Enter = N)"): T leaves BLwe2 0 (go
// on, not asked again), any other answer sets it to 2 (the import stops
// after this document and is not asked again).  0.
int WPRkont();
// The control characters (kodwar::isControl) of the record being read:
// every reader stores one as a blank (in the form a blank takes where it
// stands) and notes it here, each byte once.
void WPRster(uint8_t byte);
// A byte of a value as a reader takes it: a control character is a blank,
// noted (WPRster); any other byte itself.
int WPRzn(int c);
// The report of the control characters noted since the last one: message
// 1486, where (the record's place in its input), ", bajty" and the bytes;
// "" when none were noted.  The notes are cleared.
std::string WPRsterTekst(const std::string& where);
// An indicator's byte as every reader stores it: a blank as ".", the fill
// character "|" as "!" (packing would drop a "|" or a blank at a value's
// end), a control character a blank (".", noted by WPRzn); a "." or "!"
// as it came, or a byte beyond ASCII, which the indicator's one place
// cannot hold as it came (those are the stored forms of a blank and of
// "|"), is a blank too, noted for the record's report: message 1510, and
// the count of such records at the end of each input (1511) on the
// screen and in the session log, whatever the error reporting.  Any other
// byte is itself.
int WPRwsk(int c);
// The report of the indicator bytes noted since the last one: message
// 1510, where, ", bajty" and the bytes; "" when none were noted.  The
// notes are cleared.
std::string WPRwskTekst(const std::string& where);
// The bytes of the record being read that its coding does not read (a
// malformed UTF-8 sequence, a byte no table or MARC-8 set in force reads):
// every reader stores one as "~N" and the byte and notes it here, each
// byte once.  The import says a record with such bytes through its error
// reporting (message 1481: its number in the input and the bytes), and
// the count of such records at the end of each input (1482) on the screen
// and in the session log, whatever the error reporting.
void WPRbzn(uint8_t byte);
// The report of the bytes noted since the last one: message 1481, where
// (the record's place in its input), ", bajty" and the bytes; "" when none
// were noted.  The notes are cleared.
std::string WPRbznTekst(const std::string& where);
// Where the record being read stands, as the import's reports name it
// (1486, 1481 and the readers' skip messages): ": rekord nr " and its
// number in the current input (1 for the first).
std::string WPRgdzie();
// One batch: the stored documents (those on the disk: a group whose
// commit failed is not counted) and those with errors are added to the
// counts.  0, or -1 when a write failed (said where it failed): the batch
// stopped at it.
int WPRall1(int32_t* count, int32_t* errors);
// The hierarchy level of a MARC input from 001 $b: G 0, P 1, S 2, else -1.
int WPRall2();
// Writes the pending subordinate counts of the levels from this one to 1
// and clears them.
int WPRall3(int level);
// Stores the input document: 0 stored, -1 not stored, another value a
// storing failure.  guard is the run's write guard (WPRall1's), holding the
// database's lock from before the stored document a record replaces or
// merges with is found and read until the group its write joins commits:
// it looks at the copies of that document the loans file holds.
int WPRjedp(JOXzapis& guard);
int WPRjedpW(JOXzapis& guard);
int WPRjedp0(int replace, int byKey, int withKeys, JOXzapis& guard);
int WPRjedp1();
int WPRjedp2(int byKey);
// Reopens slot 0's document and index files for writing (a new journal).
// 0 or -1.
int WPRstkro();
// Ends an import: the log lines, the closing report, BLwe back to 1.
int WEJkon();
// The dialog's steps: prints rows first .. first + count - 1 of the dialog
// table from the row and reads an answer of row first + count: its index,
// or the length of the answers when cancelled.
int WPRjak01(int row, int first, int count);
// One key of the answers (upper case, echoed): -1 F10 or Ctrl+F10; F1 and
// Shift+F1 show the help pages of the dialog's topic (helpTopic 0-5) and
// read on; with position 0 another special key is returned as it is.
int WPRjak00(const char* answers, int position, int helpTopic);
// Prints the label at the position (RRCC) and reads a field name (12
// characters) after it: the field's element, -2 for an empty answer, -1
// after message 275 "Nie ma takiego pola".
int WEWYpp(int position, const char* label);
