// Exchange layer, names and files: the file-name prompt with its "@", "*"
// and default-extension rules, the second database's name, opening the
// output and input files of an exchange, document-number list files and
// keystroke-buffer files.
//
// DocumentNumberListFile (text, written by LISnrP with CR LF line ends):
//   line 1     the current database name as held (NAZbaz), every decimal
//              digit replaced by '?', then a line end
//   then       the numbers in decimal, ", " between them; a number joins the
//              current line while the line so far (with its ", ") is at
//              most 64 characters, and a line ends right after its last
//              number
//   reading    any run of digits is a number, anything else separates (so
//              the header line gives nothing); read with occurrences, a '/'
//              right after a number introduces its occurrence digits; a
//              number past the largest document number (kDocNumberMax) is
//              no document's and is passed over with its occurrence
//   bound      kNumberListMax bytes: a longer file is refused whole (1490)
//
// KeystrokeBuffers file (binary, 2084 bytes; packed and unpacked only by
// BUFrobP and BUFrobC):
//   0           "BUF\n" (the reader checks the three letters)
//   4 + 130k    buffer k (k = 0..15): its 129 bytes (length byte, text)
//   133 + 130k  '\n'
//
// No output of an exchange ever lands on a file of an open database: the
// three data files, their journals, the loans file, the change logs, the
// lock files and the session log are refused (WYPbaza, through the
// database's list of files, CZYzbB) wherever an output is opened, after
// symbolic links are followed.
#pragma once

#include <cstdint>

// Default extension of file-name prompts (three letters; empty = none).
extern char ROZdom[4];
// The open output file of an exchange, a print to a file or a list, -1
// while none; opened by the file dialogs, closed by their caller.
extern int FDwy;
// 1 while FDwy was opened in text mode ("\n" is written as CR LF).
extern int FDwyTxt;
// The document-number list file read number by number (LISnrC mode 2), -1
// while none.
extern int FDlis;
// The occurrence number read after a '/' by LISnrC1 (0 none).
extern int32_t NrWyst;
// 1 when the list file holds index keys (read by LISnrC3) rather than
// document numbers; set by the list dialogs.
extern int OczyQ;

// ---- names

// Asks a file name on row `row` (kind: the file-kind text shown; explain:
// show the meaning of "@" and "*") into ROBtmp and expands it.  -1 empty
// answer, 0 the file does not exist, 1 it exists, 2 it cannot be opened
// (message 45).  Alone in its file (CZYTnaz1.cpp): a program that asks no
// file names (GOZ) defines CZYTnaz1 itself, and this member is then never
// linked.
int CZYTnaz1(int row, int kind, int explain);
// The file-kind text shown after "Nazwa zbioru " (kind 0..14; even kinds
// are inputs), "" for another kind.
const char* CZYTrodz(int kind);
// Expands ROBtmp: a leading '*' becomes the current database's directory,
// a leading '@' makes the name the database's name.  0.
int CZYTnaz2();
// Applies the default extension ROZdom to ROBtmp: a name ending in '.'
// loses it and stays without extension, a name with a '.' among its last
// four characters keeps its own, any other gets ROZdom.  0.
int CZYTnaz3();
// Asks the name of another database (kind 0 input .. 5 comparison
// partner) and builds its three paths in the name buffer: the existence
// bits (1 .baz, 2 .ind, 4 .org; 7 a complete database), -1 refused.
int CZYTnazW(int kind);
// 1 when the path names a file of an open database (data file, journal,
// loans file, change log, lock file: CZYzbB) or the session log, else 0.
int WYPbaza(const char* path);

// ---- opening

// Flags of WYPope and WYPotw: binary (else text mode), append, truncate.
constexpr int kWypBinary = 1;
constexpr int kWypAppend = 2;
constexpr int kWypTrunc = 4;
// Asks a file name on row `row` until a usable one is given (kind as for
// CZYTnaz1; an odd kind is an output).  An output must not exist yet
// (message 590 and the question again) and is created for binary writing
// as FDwy; an input must exist (message 285 and the question again) and is
// opened for binary reading as FDwe.  Rows row to row + 2 are cleared.
// 0 opened; -1 the question was left or the open failed (message 355 or
// 350); 2 the name could not be tested (CZYTnaz1's message 45).
int WEWYotw(int row, int kind);
// Opens ROBtmp as FDwy (created when missing, permissions 0664); ask 1
// first reads a yes/no answer at row 16, column 45 (no: -1).  Without
// append or truncate an existing file is written over from its start.
// 0, or -1 after message 355.
int WYPope(int ask, int flags);
// Opens ROBtmp for binary reading as FDwe.  0, or -1 after message 350.
int WEJope();
// Ends the output FDwy: its last n bytes of tail written whole (in text
// mode when FDwy was so opened), the file closed, FDwy -1.  A failed write
// or close is reported (BLAwewy: message 105 on a full disk, else 660);
// with `reported` (a failed write of this output was reported already)
// nothing more is written or said.  0, or -1 when the end failed.
int WYPzam(const char* tail, uint32_t n, bool reported);
// ---- the output's documents
//
// Each writer of an export hands a document's whole text (a record, its
// lines) to FDwy through outputPiece.  Outside a choice of documents it is
// written at once.  Within one (outputBlocksBegin to outputBlocksEnd) the
// documents are gathered and written a block at a time (plat::BlockWriter):
// one checked write per block, not one write and one look at the file per
// document; the file still ends with a whole document whatever fails.  A
// stop from outside during the choice writes what is gathered first.
//
// A document's text of n bytes to FDwy (text: each "\n" as CR LF).  0;
// -1 (errno set) when it, or a block before it within the choice, could
// not be written: the documents of the failed block are not in the file.
int outputPiece(const void* data, uint32_t n, bool text);
// Starts a choice of documents on FDwy: the documents are gathered.
void outputBlocksBegin();
// Ends the choice: what is gathered goes to the file.  0, or -1 (errno
// set) when a write of the choice failed (said by the caller).
int outputBlocksEnd();
// The documents handed over within the current or last choice, and those
// of them in the file (fewer only after a failed write).
int64_t outputPieces();
int64_t outputLanded();
// The export target dialog (kind "do eksportu" at row 14): a new file is
// created after a question, an existing one appended to after a question,
// as the access options allow.  0 opened (NrKol reset), -1 refused.
int WYPotw(int flags);
// The import source dialog (kind "do importu" at row 14): the file must
// exist; it is opened as FDwe and written to the log as the source.  0, or
// -1 refused.
int WEJotw();

// ---- document-number lists

// The most bytes a document-number list file (or a list of index keys) may
// hold: some 1.3 million numbers of ten digits, far past the 64000 a
// marked list takes.
constexpr int64_t kNumberListMax = 16 << 20;

// Opens the list file named in ROBtmp as FDlis (message 350 and -1 when it
// cannot be opened; 1491 when it is no plain file, 1490 when it is longer
// than kNumberListMax: BLAwejN).  Mode 2 leaves it open for reading number by number.
// Modes 0 and 1 (0 first empties the document list) add every number read
// that the list does not hold yet (LISwsk set), stop at a full list
// (message 575) and close the file; a program that keeps no list fills
// nothing.  0.  Alone in its file (LISnrC.cpp): a program that keeps no
// document list (GOZ) defines LISnrC itself, and this member is then never
// linked.
int LISnrC(int mode);
// Closes the list file FDlis (when open) and drops what was read ahead.
void LISzam();
// The next number of FDlis into *number, NrWyst cleared; with occurrences,
// a '/' right after the number is followed by occurrence digits stored in
// NrWyst (without it the '/' separates; occurrence digits past INT32_MAX
// give 0).  A number past kDocNumberMax is passed over.  0, or -1 at the end of the file.
// The byte that ended the number is left unread, so that a reader of the
// text after the number (LISnrCb) starts right behind it.
int LISnrC1(int32_t* number, int occurrences);
// The next byte of FDlis as it stands, -1 at the end of the file.
int LISnrCb();
// One character of FDlis: a digit's value, -2 for '/', -1 at the end, -3
// for anything else.
int LISnrC2();
// The next key word of FDlis searched exactly in the current index (nrind):
// the document of its first entry goes to *number and nrdok.  A key that is
// not found is passed over with the rest of its line.  0, or -1 at the end
// of the file.
int LISnrC3(int32_t* number);
// Writes the document list to ROBtmp as a document-number list file (the
// file is shortened first, so nothing of an older file is left behind).
// 0; -1 after message 50 when a write fails (the file is removed) or after
// message 355 when the file cannot be opened.
int LISnrP();

// ---- keystroke buffers

// Saves (save 1) or loads (save 0) the sixteen keystroke buffers through a
// keystroke-buffers file asked on row 21 (default extension "buf"), then
// redraws the editor's bar.  0, or -1 (message 80 or 505 when the file
// fails).
int BUFrob(int save);
// The size of a keystroke-buffers file: the magic and 16 buffers.
constexpr int kBufFileSize = 4 + 130 * 16;  // 2084
// Reads a keystroke-buffers file from the open descriptor fd into BufRob.
// 0, or -1 when the magic is wrong or a read falls short (BufRob is then
// unchanged).  Alone in its file (BUFrobC.cpp): a program without
// keystroke buffers (GOZ) defines BUFrobC itself, and this member is then
// never linked.
int BUFrobC(int fd);
// Writes the keystroke-buffers file to FDwy.  0 or -1.
int BUFrobP();
