// GOZ, the recovery program: checks and repairs a catalogue database after
// a failure, one database at a time, as a running protocol on the screen
// (and, with /D, in goz.log).
//
// Modules:
//   GOZ.cpp      start-up, options, warning screen, the main loop over the
//                databases, the protocol output and the log
//   GOZrep.cpp   repair of one block file (.baz, .org, .ind): length,
//                header, free chain through btREST, record chains, index
//                re-definition; the raw block access and the salvage file
//                (its parts GOZrepblk.cpp, GOZrepkro.cpp, GOZrepnag.cpp,
//                and what they share, GOZrepint.h)
//   GOZjox.cpp   the loans file: its block-layer repair and the check of
//                its six indexes, with the rebuild of a broken statistics
//                index
//   SPRind.cpp   the detailed check of the catalogue indexes
//   GOZklu.cpp   the keys of the indexes compared with the documents
//
// Order of the work on one database: GOZ(.baz, 0), GOZ(.org, 1),
// GOZ(.ind, 2), GOZjox(); then, on request, SPRind and btREST on the .ind
// again; then, after a write left open, documents freed, indexes emptied
// or the detailed check, GOZklu, which fills what the run emptied and
// rebuilds broken trees; then, when there is a loans file and on request,
// SPRjox and btREST on the .jox.  No database is held open between steps.
// A repair that owes the keys marks itself (<db>.gzk) before its first
// change and clears the mark once the keys are mended: a run stopped in
// between is finished by the next, whatever its answers.
//
// Protocol texts passed to the Lprintf family are in IBM Latin 2 (CP852),
// unlike the core's Mazovia screen texts.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "console/mazovia.h"
#include "storage/btree.h"

// ------------------------------------------------------ protocol texts

namespace goz {

// The IBM Latin 2 (CP852) byte of a character of a protocol text.
constexpr unsigned char latin2_byte(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  switch (c) {
    case U'ą': return 0xA5;
    case U'ć': return 0x86;
    case U'ę': return 0xA9;
    case U'ł': return 0x88;
    case U'ń': return 0xE4;
    case U'ó': return 0xA2;
    case U'ś': return 0x98;
    case U'ź': return 0xAB;
    case U'ż': return 0xBE;
    case U'Ą': return 0xA4;
    case U'Ć': return 0x8F;
    case U'Ę': return 0xA8;
    case U'Ł': return 0x9D;
    case U'Ń': return 0xE3;
    case U'Ó': return 0xE0;
    case U'Ś': return 0x97;
    case U'Ź': return 0x8D;
    case U'Ż': return 0xBD;
    default: break;
  }
  throw "character not in the IBM Latin 2 code page";
}

// A program text turned into IBM Latin 2 bytes at compile time.
template <::qel::Utf8Lit L>
consteval std::array<char, ::qel::mazovia_size<L>()> latin2_text() {
  std::array<char, ::qel::mazovia_size<L>()> out{};
  std::size_t n = 0;
  ::qel::utf8_each(L.s, [&](char32_t c) { out[n++] = static_cast<char>(latin2_byte(c)); });
  out[n] = 0;
  return out;
}

template <::qel::Utf8Lit L>
struct Latin2Text {
  static constexpr auto text = latin2_text<L>();
};

}  // namespace goz

// A protocol text in IBM Latin 2, zero-terminated, with static storage.
#define L2(s) (::goz::Latin2Text<::qel::Utf8Lit(s)>::text.data())

// ------------------------------------------------------------ program state

// The program: start-up, the run, the end; its exit code (main.cpp).
int GOZmain(int argc, char** argv);
// The command line's options (/D, /N, /P, /R) and database name into the
// globals below, as the program takes them (the benchmark runs GOZ so).
void GOZopcje(int argc, char** argv);

extern int CZYlog;       // /D: every protocol message is also logged to goz.log
extern int CZYkom;       // /N: no warning screen
extern int CZYpyt;       // 0 ask, 1 every question yes (/P), 2 every question no (/R)
extern std::string CZYnaz;  // the database name from the command line ("" none)
extern int CZYjoxRR;     // 1 when the database has a loans file (set by GOZjox)
extern int RRrc;         // result of the last step
extern int NrWie;        // screen row (times 100) of the next protocol line
extern int RRwskok;      // 1 when the file being repaired was found damaged
// 1 when a file of the database was left for a later run (its journal
// could not be replayed for a failed file call, its header was refused
// unchanged, or its length or chains could not be mended for a failed
// write) or refused as it lies (cut to or inside its header, or a
// description that lost records the database needs, to be restored from
// a copy): the database cannot be taken as repaired until then.
extern int GOZodlozony;
// 1 when the keys of the indexes are to be compared with the documents
// after the repair: a file of the database was found left open by a write
// (or with a journal beside it), or documents were freed.
extern int GOZklucze;
// The keys are owed: GOZklucze set and, before the first change that owes
// them, the database's mark of a repair under way made (<db>.gzk, empty):
// a run stopped before the keys are mended leaves it, and the next run
// compares the keys whatever the answers.  GOZklu removes it once every
// index is mended.  false when the mark cannot be made (reported).
bool GOZdoPorownania();
// At the start of a database: a mark left by a stopped run is said, and on
// T to the question whether to finish that repair (Enter, /P, no terminal)
// sets GOZklucze and GOZdokoncz; N (/R) leaves the mark and the database as
// they lie for a later run, the database looked at as without the mark,
// and the run ends with 1.
void GOZznacznik();
// 1 when a repair a stopped run left unfinished is taken up: the record
// chains of every file are checked whatever the answers (the run may have
// been stopped before a freeing it had decided on), then the keys
// compared.
extern int GOZdokoncz;
// The indexes emptied in this run ("*": every index of the index file):
// the comparison fills them from the documents; those no element feeds it
// reports as to be filled.
extern std::set<std::string> GOZpuste;
// The indexes that held no key when the index file was emptied in this run
// (their symbols, upper case, as its directory gave them): emptied, they
// lost nothing, and no fill is owed for them.  Set by the emptying.
extern std::set<std::string> GOZbezKluczy;
// The broken indexes the user would not have emptied in this run (N to
// the index check's question): the comparison leaves them as they are.
extern std::set<std::string> GOZodmowy;
// The run's exit code: 0, or 1 when a repair could not be finished for a
// failed write (a full disk) or file call: the protocol says so, and GOZ
// is to be run again once the cause is gone.
extern int GOZkod;

// ---------------------------------------------------------- protocol output
// A "$" run in a message takes the next number, right-aligned, leading zeros
// blank, the last digit always shown.  Each prints at row NrWie (which then
// grows by 100) when row >= 0 is asked, else after the previous output; with
// /D the message is also logged as a continuation line.  Past row 24 the
// protocol area (rows 5 to 24) scrolls up a line.  Texts are IBM Latin 2
// (write them as L2("...")); they are shown converted for the screen and
// logged as they are.

// A name on the disk (a database's path, a file's name) in IBM Latin 2,
// for a protocol text: its folders as the system names them (UTF-8), its
// last part in Mazovia, as every program puts a database's name; a
// character Latin 2 has not becomes "?".
std::string L2nazwa(const std::string& name);
// A protocol message with no, one and two numbers.
int Lprintf0(int row, const char* text);
int Lprintf1(int row, const char* text, int32_t n);
int Lprintf2(int row, const char* text, int32_t n1, int32_t n2);
// A message with "%s" filled with name, written to the log only (/D).
int Sprintf(const char* text, const char* name);
// Logs text as a new entry (newEntry) or a continuation; nothing without /D.
int GOZlog(const char* text, bool newEntry);
// The run ends with 1, for the reason the protocol's last lines give
// (lines: 1 or 2), which is also shown on standard error at its end.
void GOZpowod(int lines = 2);
// Waits for a key with a beep after an error or a repair; not with /P or
// /R, nor without a terminal.
int GOZkom();
// Prints text followed by "; naciśnij jakiś klawisz" and waits (not with /P
// or /R, nor without a terminal).
int PriGet(const char* text);
// A T/N question at the cursor: true for T; Enter gives enter (T for a
// question whether to check, N for one whether to change an index).  /P
// answers T and /R answers N without reading a key, unless always is set
// (questions that change an index are always asked).  Without a terminal
// the answer is enter; a change so refused is said with what to do, and
// the run ends with 1 (GOZkod).
bool GOZtak(bool always, bool enter);
// The current database's three paths put back into the name buffer (the
// edit buffer, which the steps may use for other work) before a step opens
// the database through the storage engine (OTWbaz0 reads them there); the
// existence mask of USTnazB (7: all three files), -2 refused.
int GOZnazwy();
// The current database's path without extension, as typed or given.
extern std::string GOZbaza;

// ------------------------------------------------------- block file repair

// Repairs one file of the database: kind 0 documents, 1 description, 2
// indexes.  0 when processed, -1 when it cannot be opened (or another
// process holds it open for writing: it is left alone).
int GOZ(const char* path, int kind);
// Runs the storage engine's repair routine on path in the progress frame;
// its result (4, a mended free chain, is reported and becomes 0).  A file
// left for a later run is not touched: RS_OPEN.
int GOZbt(const char* path);
// GOZbt where nothing else reports a failed file call of the repair (a full
// disk, a write refused): the file is not damaged, and the run says to be
// made again (GOZponownie).
int GOZbtPonownie(const char* path);
// A file of the database left for a later run (refused unchanged, or its
// journal not replayed): GOZodlozony is set, and no step of this run opens
// the file for writing again (gozrep::pozostaw marks it).
// GOZpozostawiony asks; GOZpozostawZapomnij starts a new database.
bool GOZpozostawiony(const char* path);
void GOZpozostawZapomnij();

// The closing line of such a step's report: "Zwolnij miejsce na dysku i
// uruchom program GOZ ponownie" after a full disk, "Uruchom program GOZ
// ponownie" after another failure; the run's exit code becomes 1.
void GOZponownie(int err);
// A file of the database refused or left for a later run: the line that
// names it (its last path component) and why, then what to do next:
// restore it from a copy (restore), else GOZponownie(err).  The run's exit
// code becomes 1.
void GOZniezrobione(const std::string& file, const std::string& why, int err, bool restore);
// Marks the block file at path open (state M) on the disk, a byte written
// in place (no new space): the next run takes the file up as one a write
// left open, whatever the answers (its chains checked, the keys compared
// with the documents and broken trees rebuilt without a question).  true
// when the file is so marked; a file another process writes is left.
bool GOZoznacz(const char* path);

// -------------------------------------------------------------- loans file

// The repair of the loans file as GOZ repairs a file before its record
// chains: the length, the block count, the closed mark and the storage engine's repair routine, without the question
// and without the record-chain check.  GOZbt's result, or -1 when the file
// cannot be opened ("BŁĄD PRZY OTW. ZBIORU" shown, a key awaited), or
// kJoxBezKatalogu when its index directory cannot be found (nothing
// written).
int GOZnapraw(const char* path);
constexpr int kJoxBezKatalogu = -5;

// basePath: the database's path without extension (GOZbaza).
int GOZjox(const char* basePath);   // block-layer repair of <db>.jox
// The loans file the last GOZjox refused (its indexes cannot be found): it
// is left as it is, its indexes unchecked.
bool GOZjoxNienaprawiony();
// The loans file the last GOZjox found with an index whose first key
// cannot be read: its indexes are checked without the question.
bool GOZjoxBledny();
// The check of its six indexes; without changes (bezZmian: the answer N)
// it only says what is wrong, and the run ends with 1 when anything is.
int SPRjox(const char* basePath, bool bezZmian = false);

// ------------------------------------------------- keys and documents

// Compares the keys of the indexes with the keys the documents give and
// mends what differs, fills the indexes emptied in the run and rebuilds
// the broken ones (GOZklu.cpp).  0, or -1 when the database cannot be
// opened or an index could not be written (GOZkod is then 1).
// Without changes (bezZmian: the answer N to the detailed check, nothing
// owed) it only says what differs, and the run ends with 1 when anything
// does.
int GOZklu(bool bezZmian = false);

// A write of the index file of slot 0 refused: the line what, and why (a
// full disk, or the system's error number), with "Zwolnij miejsce na dysku
// i uruchom program GOZ ponownie" (or "Uruchom program GOZ ponownie"); the
// run's exit code becomes 1.
void GOZodmowa(const std::string& what, int err);
// Lets go of the write open of slot 0's index file without its commit:
// put back from its journal as it was at the open, and opened for reading
// again.  errno kept.
void GOZcofnij();

// Whether elements of the structure read into slot 0 feed index number
// index (the hierarchy index, 0, always counts): its keys are the ones
// the documents give, and the comparison can fill it or rebuild it.
bool GOZzasilany(int index);

// ------------------------------------------------------------- index check

// ask 0: every index; 1: asks before each.  0 done, -1 the database cannot
// be opened or has no index.
int SPRind(int ask);
// Whether the last SPRind found the index symbol's tree sound (its pages,
// its key count, its walk in key order) in the index file at path, and the
// file is still as it was then (its length, its last change, its header):
// the comparison with the documents then walks the tree once, in key
// order, and does not check its pages again.
bool SPRpoprawny(const std::string& path, const char* symbol);
// After the detailed check, btREST's result rc on the index file at path:
// what the check found sound stands when btREST found the file closed and
// sound (RS_OK) and wrote nothing but its header as it was; else nothing
// stands.
void SPRpoOdtworzeniu(const std::string& path, int rc);
// The screen of the index check.
int MENUspr();

// ------------------------------------------- shared by the index checks
// (SPRind.cpp; the loans file's check in GOZjox.cpp uses them too)

// One index walked through the storage engine: its height (INFORi1) and the
// tree check (INFORi2).  code 0 with the key and page counts, else the
// check's code as a positive number, with the page where the walk failed
// and that page's parent (0 for the root).
struct SPRwynik {
  int height = 0;
  int code = 0;
  int32_t keys = 0;
  int32_t pages = 0;
  int32_t failed = 0;
  int32_t parent = 0;
};
// Codes of a catalogue index whose pages each pass the tree check, beyond
// the tree check's own (1 to 10): its key count is not the number of keys
// its pages hold; a walk in key order does not meet every key of its
// pages (keys out of order from one page to another, which no search
// finds where they stand).
constexpr int kSPRliczba = kTreeCount;
constexpr int kSPRkolejnosc = kTreeWalk;
// One index of an open index file checked: its height and the tree check,
// and with whole the key count and the walk in key order as well (codes
// 11 and 12).  Nothing is shown or logged.
SPRwynik SPRdrzewo(int32_t handle, const char* symbol, bool whole);
// SPRdrzewo with the index check's log lines: with /D the result goes to
// the log, and a failed walk is walked again with goz.log as its trace file.
SPRwynik SPRbadaj(int32_t handle, const char* symbol, bool whole = false);
// SPRpusty and SPRwlasne, the safe emptying, are the engine's (btree.h).
// Whether another process holds a block file open for writing (the check
// would wait for it to end): then "Zbiór jest zapisywany przez inny
// program - pominięto" is shown, as the repair shows it, and true.
bool SPRzajety(const char* path);
// The end of a check's screen: waits for a key (not with /P or /R) with the
// protocol still shown, then clears the protocol area and the warning.
void SPRkoniec();
// Copies blocks of an open index file (handle; path as it was opened) to
// the salvage file <db>.goz beside it, before they are freed: true when
// every copy that holds data is on the disk (blocks of zeros are not
// copied); false, reported, when they cannot be written, and then nothing
// may be freed.
bool GOZzachowaj(int32_t handle, const char* path, const std::vector<int32_t>& blocks);
// The same for the pages that emptying the index would free (SPRpusty's).
bool GOZzachowajIndeks(int32_t handle, const char* path, const char* symbol);
// Removes the journal of a block file (its name with the last character
// replaced by '~').  1 removed, 0 there was none, -1 it could not be.
int SPRkron(const char* path);
