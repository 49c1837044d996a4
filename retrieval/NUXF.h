// Index filling and the console kit of the structure editor.
//
// Filling (NUXF.cpp) writes the keys of stored documents into indexes: the
// elements chosen carry the index-fill mark (flag 0x02 of their structure
// element, in memory only); the keys of one document are gathered in the
// key queue XKLUCZ, each key once per index, and added in one burst with
// the document's number as reference.  A long run watches the block
// library's list of journaled blocks and, past 193 of them, closes and
// reopens the database (ending one journal and starting the next), so that
// a run never outgrows the list: after a crash the repair rolls back only
// the blocks of the last stretch, and the run can be repeated over the same
// range (a key already present for the document passes).
//
// The console kit (NUXF1.cpp) prints into the scrolling output area (rows
// 0-19), draws the bars and reads the answers of the structure editor, and
// opens the current database in the ways the structure program needs.
#pragma once

#include <cstdint>

// ---- the key queue

constexpr int kQueueRoom = 120;
struct KeyQueueEntry {
  int16_t index;     // IndexTable entry
  uint8_t key[72];   // the first key-length bytes count
};
struct KeyQueue {
  int16_t count;
  KeyQueueEntry e[kQueueRoom];
};
// The keys of the document being worked on.
extern KeyQueue XKLUCZ;
// The index whose keys are being generated.
extern int Xnrind;
// The last document number of a fill (2147000000 unless asked for).
extern int32_t NrKonD;

// ---- filling

// The fill command (mode bits 0-2: 0 choose indexes, 1 all indexes one
// after another, 2 the same from a chosen index; bit 3: ask the last
// document number too).  -1 when the database cannot be opened or closed,
// or a write failed (said where it failed; "Koniec wypełniania indeksów"
// is then not shown), else 0.
int DOPindw(int mode);
// The choice, the questions, the run and its report: -1 refused, -2 a
// write failed on the way (said where it failed: the fill stopped there).
// The report, "Ostatni opracowany dokument" on the screen and in qel.log
// (also when the program is stopped from outside), names the last document
// whose keys are on the disk: a journal's stretch that a failed close put
// back is not counted.  Mode 2 shows the one the log names, so that the
// resume starts at the document after it.  Each index of a run commits
// before the next one begins, and the last at the end of the run.
int DOPindwA(int mode);
// The steps of the choice.  Asks index by index whether to fill it (T its
// elements marked, Esc element by element, Q ends), then how errors are
// told (BLwe 1 screen, 2 the log); -1 when nothing is marked.
int DOPindw1();
// Marks the elements feeding index k; the number marked.
int DOPindw3(int k);
// Asks element by element of index k (its fields for a field-level index,
// else its subfields) whether to mark it; Q ends.
void DOPindw4(int k);
// The next index after the current one of an all-indexes run that has
// elements, its elements alone marked and errors to the log; -1 none left.
int DOPindw7();
// Asks from which index with elements to start (T starts there, Enter
// gives up) and takes the first step of the run there (DOPindw7); -1 none.
int DOPindw8();
// The run over documents nrdok..NrKonD (withLinks: hierarchy keys too): 0
// at the end of the range or database, -1 stopped, a write failed, or the
// journal restart failed.
int DOPindB(int withLinks);
// Closes slot 0, committing the journal's stretch, and reopens it to start
// a new journal.  0, or -1 (the close failed and put the stretch back,
// said; or the open failed, said).
int DOPkron();
// Makes sure the hierarchy index exists.  0 or -1.
int CZYhie();
// Defines the hierarchy index and adds the key of every document that
// names a superior.  0.
int INDhie1();
// The keys of the marked elements of the document in the record buffer
// (target 0: the indexes of slot 0; 1: the hook XOPRkey4).  0, or -1 when
// an index refused a key as a second document.
int XKLbaz(int target);
int XKLba1(int entry, int target);
int XKLba2(const uint8_t* text, int keepWhenFull, int target);
// Queues the key in KLUCZ for index Xnrind unless queued already.
int XOPRkey1(int keepWhenFull, int target);
// Flushes the queue (target 0: XOPRkey3; 1: XOPRkey4).
int XOPRkey2(int target);
int XOPRkey3();
// Reports a value of nrdok not added because the index holds it.
int DOPindw5();
// Prints the line asking about index `index`.
int INDnaz(int index);
// The menu bars of the fill and of the structure program's index screens.
int INDmen4a();
int INDmen4b();
int INDmen4c();
int INDmen4d(int warning);
int INDmen4e(int linking);
int INDmen4f();

// Hook, defined by each program: takes the queued keys elsewhere (the
// staged filling program writes them to its work file) and empties the
// queue.  0.
int XOPRkey4();

// ---- the console kit

// Output area: print at the cursor (the cursor advances by the text's
// stored length), with a number in the text's "$" field; n lines down (the
// area scrolls at row 19); 8 blanks; the cursor to row and column.
int printw(const char* text);
int printw1(const char* text, int32_t number);
int printN(int n);
int printT();
int GOTOXY(int row, int column);

// Bars and answers of the structure editor.
int NUXmen00(const char* title, int withSubfields);
int NUXodp();
int NUXodp1();
int NUXescp(int current);
int NUXescq(int current);
int NUXtani(int no);
// A T/N question's answer keys, printed after it with the one Enter gives
// in capitals ("[T/n] " when Enter answers yes, "[t/N] " when no), and its
// answer: T, N or Enter, echoed as its letter.  0 yes, 1 no.
int NUXtak(int enterYes);
int NUXplmi(int minus);
int NUXdisR(int element);

// Prompts.
int NUXczytN();
int NUXmasY(int position);
int NUXmas(int model);
int NUXmas1(int position);
int NUXzesXX(int sortSets);
int scanjww(char* buffer, int length);
int JAKnazI(int* previous);

// Elements.
int NUXpole(int element, int blanks, int compare);
int NUXpolk(int element, int count, int blanks);
int NUXpolx(int field, int subfield, int flags);
int wypnawx(int field, int subfield);
int MODpopP(int n);
int MODnasP(int n);
int MODpopQ(int n);
int MODnasQ(int n);

// Databases, macros and keys.  The openings use the paths in the name
// buffer; 0 or -1.
int NUXotw1(int read);
int NUXotw2(int read);
int NUXotw3(int read);
int NUXotw4(char indexMode, int read);
int NUXotw5(int read);
int JAKApom(int openIt);
int MACwybV();
// The unsigned number as exactly width decimal digits, no terminator.
int ltoa1(uint32_t number, char* buffer, int width);
// "błąd nr" with the number, then the text of the status of the last
// description write (rcnux) under the tag NUX, and the bell; 0.
int nuxblad(int number);
