// Numbered messages: the table of texts "NNNN text" (Mazovia), shown on
// screen row 24 with a wait for Esc; the routing of errors to the screen or
// the session log; document check errors; the fatal stop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The message texts, by ascending number; an entry beginning with 'q' ends
// the table.
extern const char* const TabBla[];
// The text of the message being shown.
extern char BLAtek[84];
// Scratch text line: an error line being assembled, a picked name (length
// byte, then the characters), a file name.
extern char ROBtmp[256];
// Where reported errors go: 1 the screen, 2 the session log, else nowhere;
// the count written to the log; nonzero: the import asks whether to go on.
extern int BLwe;
extern int BLwe1;
extern int BLwe2;
// Set by a program run unattended (GOZ with /P or /R, XEB given both
// names): a message is shown and left on its row, and the program goes on
// without waiting for Esc or any key (GETesc, GETdow), so that no key is
// ever needed.  0 by default.
extern int BLAbezEsc;
// Set by a program that tells its user to answer every message with any
// key (GOZ: "Po każdym wypisanym komunikacie naciśnij jakiś klawisz"): a
// message waits for any key, not Esc alone (GETesc).  0 by default.
extern int BLAkazdyKlawisz;

// Copies the text of message n into BLAtek: 0, or -1 when the table has
// none (alone in its file, so that QELD may define its own).
int BLAN2(int n);
// The text of message n in a table of "NNNN text" entries sorted by number
// (behind the number and its blank): searched in table order, a greater
// number or an entry beginning with 'q' ends the search, and so does the
// count of entries when it is not negative.  nullptr when n is missing.
const char* BLAszu(const char* const* table, int count, int n);
int BLAN1(int n);
int BLAN(int n);
int BLANa(int n, int32_t value);
int BLAD(const char* text);
// The text of message n with its run of "$" replaced by the number (as a
// log line gives it).
std::string BLAliczba(int n, int32_t value);
// Shows a message on row 24 (its "$" run replaced by value) and waits for
// Esc beside it; a message too long to leave room for the prompt takes row
// 23, the prompt row 24 alone, and row 23 is given back after Esc.  0.
int BLADa(const char* text, int32_t value);
// The placing of such a message, for a program that writes its texts its
// own way: print writes the message on the row it is given from column 0
// and returns the column after it.  0.
int BLADwiersz(const std::function<int(int row)>& print);
int GETesc(int column);
int GETdow(int position);
int BlaWej(const char* text);
int BlaMov(int position, const char* text);
int blawej99(int n);
// A key the index refused during an import: with BLwe 2 messages 805 and 806
// go to the log as one error.  0.  (Whether the import goes on is the
// import's question, WPRkont: the messages' layer asks nothing.)
int blawej9();
int bladok(int element, int subelement, int kind);
// Says a failed write by errno: message 105 when there is no room for the
// data (plat::disk_full), else 660 followed by the system's reason
// (BLAsys: a file past its size limit, a read-only disk, a disk error);
// the failure is noted in the run's latch (plat::note_write_failure), so
// that the run does not end with 0.  0.
int BLAwewy();
// Says a failed read (a record that cannot be read, a damaged chain) with
// the message BLAwewy would show; nothing was to be written, so nothing is
// noted in the run's latch.  0.
int BLAczyt();
// The system's error number err said in Polish (Mazovia), for the reports
// that name a file the system refused: "nie ma takiego zbioru" and the like,
// "błąd systemu nr N" for a number without its own text.
std::string BLAsys(int err);
// A path fitted into a screen row of width columns after a text of n: as
// it is when it fits, else "..." and its end (the name of the file).
std::string NAZkrot(const std::string& path, int n, int width = 79);
// Message n followed by a file's name (fitted to the row as NAZkrot fits
// it), its run of "$" replaced by value: the messages that name the file
// they are about (1480, 1485, 1490, 1491, and 360 the list that cannot be
// opened); ": " between a message that does not end in a blank and the
// name.  -1.
int BLANnaz(int n, const std::string& name, int32_t value = 0);
// Says why an outside input named name was not opened or not read, by
// errno (platform/dosfile.h, "Outside inputs"): 1491 naming it when it is
// no plain file (a pipe, a device, a folder: plat::not_plain), 1490 naming
// it when it is longer than its format allows (EFBIG), else the caller's
// own message n (350 an input, 360 a list, ...; 0 none).  -1.
int BLAwejN(int n, const std::string& name);
// Message n for a failed write of a user's output that has a message of
// its own (the export's 60, "cannot create" of an output), noted in the
// run's latch as BLAwewy notes it.  0.
int BLAwewyN(int n);
// Closes an output file written for the user.  A close that fails (on a
// network disk the last data may fail only there) is reported with BLAwewy
// unless `reported` says that a failed write of the file was reported
// already.  0, or -1 when the close failed.
int ZAMwyj(int h, bool reported = false);
// Whether nobody watches the run: it has no terminal (the closed console),
// or its keys come from a key script (the list's WS=, Alt+W), whose next
// keys were written for a run in which nothing failed.
bool BLAbezNadzoru();
// Ends such a run at the failure its screen shows (a database that could
// not be opened), whatever keys the script holds: rows 20-24 go to the
// session log (qel.log, a line each) and to standard error (the closed
// console says its whole screen there), and the run ends as a stop does,
// its locks removed and its files closed, with exit code 1 (kStopFailed).
[[noreturn]] void BLAkoniecBezNadzoru();
// The one rule for a database, or one of its files, that could not be
// opened, whichever program opens it and whatever the reason: say shows
// the reason with the file's name on rows 20-24 (its message, which waits
// for Esc unless BLAbezEsc is set).  In a run nobody watches (BLAbezNadzoru)
// or one left with no other database to go to (alone: a one-database list
// without an access word, "SYS 1"; the database named on the command line)
// the message waits for nothing and the run ends at it
// (BLAkoniecBezNadzoru: nothing more done, exit code 1, the rows on
// standard error and in the session log).  Otherwise -1 once the reader
// has read the message, its rows in the session log as well.
int BLAotwNie(bool alone, const std::function<void()>& say);
// How many opens failed in this run (each said by BLAotwNie): a run of one
// database whose open failed does not end with 0.
extern int BLAotwNieudane;
// Whether such a failure ends the run (the test of BLAotwNie), for an open
// whose message is said inside it (a refused name): its message is then
// shown under BLAbezEsc, and BLAotwNie follows with the screen as it is.
bool BLAotwKonczy(bool alone);
// An open whose failure says itself (its messages shown as it fails), run
// under the same rule: where a failure would end the run its messages wait
// for nobody, and a failure (open's result not 0) ends the run there.
// open's result.
int BLAotwaj(bool alone, const std::function<int()>& open);
// The exit code of a program's normal end: code, or 5 when code is 0 and
// a write failed in this run (the latch, plat::write_failure), a journal
// was left after its commit (BLAkronikaPozostala), as after the fatal stop,
// or a database file was left needing the repair (said first, BLAnaprawa).
int BLAwewyKod(int code);
// Says every database file this run left needing the repair (a save or a
// close the disk refused to its end, its undo refused too: state M,
// btLeftForRepair): "Bazę należy naprawić programem GOZ; zbiór:", the
// file's path, and message 696 below them; the rows go to the session
// log.  In a run nobody watches the message waits for nothing, and its
// rows go to standard error too; so too in a run that a stop ends (stopped: nobody reads
// its screen any more).  How many such files.
int BLAnaprawa(bool stopped = false);
// Rows 20-24 of the screen as they stand into the session log, a line
// each: the failure a run nobody watches ended with (BLAkoniecBezNadzoru,
// and a program's own failed end).
void BLAlogWiersze();
// The errno of a journal that its commit could not remove (0: none), set
// by the session log's report of it: the run does not end with 0.
extern int BLAkronikaPozostala;
int32_t RDFDwe(char* buffer, int32_t size);
[[noreturn]] void FATAL(int status, int place);
// Called by every program at its start: a closed terminal (SIGHUP), SIGTERM
// and the end of the keys end the program at its next key read, with its
// locks removed and its database files closed (a save under way undone
// through the journal); an exception or abort that would end the program
// closes them as the fatal stop does and ends with its exit code 5.
void STOPinst();
// The program's own end work that F10 does after the database is closed
// (the help file closed, the input history saved), given once there is
// something to save: a stop from outside runs it too, the last handler and
// the fatal stop do not.
void STOPend(void (*programEnd)());
// What a long pass keeps of its progress when a stop from outside ends the
// program in it (where it got to, for its resume): run first, before the
// files are closed; null when the pass ends.  The stop is taken at a key
// read or poll, never inside a write, so the note may write a log.
void STOPnote(void (*note)());
