// The functions of the cataloguing program that the maintenance programs
// working on a catalogue and its authority databases (TEVA, KALO, FEQ)
// link as they are.  They call only the core library, so that each
// program links them without the cataloguing program's own modules.
//
//   WYKON2.cpp    WYKON2d, WYKON2m, USTsynT, USTautT (opening)
//   USTinwi.cpp   USTinwi (the offered indexes)
//   LISgru.cpp    LISgru (a range as the list)
//   SZnA.cpp      SZnA (the last existing document)
//   SZnwalk.cpp   SZnwalk, SZnpyt (the walk from a number, the number asked)
//   WYKON1z.cpp   WYKON1z (the settings a database cycle starts from)
//   DOKent.cpp    takeEntries, entriesFit, putEntries, PISZent (the record buffer
//                 as entries, and a document written from them)
//   WYKONprog.cpp WYKONprog (the run of TEVA, KALO and FEQ over their databases)
//   REFS.cpp      OPRBsynX2, OPRBsynT: the hooks of the authority look-ups
//                 (one archive member, so both come together; a program
//                 that wants other bodies defines both itself, and the
//                 member is then never linked)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProgramStart;

// How TEVA, KALO and FEQ run (WYKONprog).
struct ShellProgram {
  const ProgramStart* start;  // the program's start (STARTprog)
  int (*entry)();             // one database's work (WYKON1): -1 ends the run
  bool clearIndexModes;       // MENwskI and MENwskI1 cleared before each database
  bool oneDatabaseEndsAlways;  // one database (baz0 1) ends the run after it, even
                               // under the list's access word
  int (*prepare)();           // after the buffers: 0, or the code the run ends with
                              // at once (null: none)
  void (*finish)();           // after the last database, before the screen is put
                              // back (null: none)
};
// The run of TEVA, KALO and FEQ: the start (STARTprog), the edit buffers
// made ready, the program's work for one database after another until it
// ends the run (or, in one-database mode, after the first), and the screen
// put back.  The exit code: STARTprog's when it ends the run at once,
// prepare's, else the last database's result, never 0 after a write that
// failed.
int WYKONprog(const ShellProgram& program, int argc, char** argv);

// Whether two slots hold files of one database (one handle per file name).
bool sameDatabase(int a, int b);

// Refuses auxiliary slot n when it is the database of slot 0 or of slots 2
// to n - 1: message 0090 and -1; else 0.
int WYKON2d(int slot);
// Reads mask 0 of the slot and resolves the option element names
// registered for that slot (an unknown one shown with message 1285 and
// taken as -1); -1 only when mask 0 cannot be read.
int WYKON2m(int slot);
// The synonym table and the preview table of the list options checked
// against the opened databases; USTautT: 0, or -1 when unusable.
int USTsynT();
int USTautT();

// flag 0: the number among the offered indexes of list position n, -1 when
// it is not offered; flag 1: the list position of offered number n, -1
// when there is none.
int USTinwi(int flag, int n);

// Marks a range asked on rows 18 and 19.  0.
int LISgru();

// The last readable document from nrdok upwards into nrdok.  0.
int SZnA();

// The walk through the documents from nrdok, one browse screen each, back
// from the end; ends when a screen is left with F9 or F10 or the menu
// asks, or when there is nothing (message 0260).
void SZnwalk();
// Finding by number: the number asked on rows 12 and 13 ("*": the last
// readable document, looked for from documents, the count the file has)
// and the walk from it, again until no number is given or the menu asks
// (wskmen2).
void SZnpyt(int32_t documents);

// The settings every database cycle starts from: the list, the option
// tables, the barred masks, the print and menu defaults.
void WYKON1z();

// The list position, plus 1, from which the last authority look-up
// started (the position mask of the authority-relation rows tests it).
extern int vvv1;

// One document as entries: element and text (without the end byte 0xFD;
// a field's entry has none).
struct DocEntry {
  int32_t element;
  std::string text;
};

// The record buffer's entries, texts taken where sub says the element is a
// subfield; disorder (when given) tells whether the texts stand out of
// order in the buffer.
std::vector<DocEntry> takeEntries(bool (*sub)(int32_t), bool* disorder);
// Whether the entries fit a stored document of the catalogue.
bool entriesFit(const std::vector<DocEntry>& d);
// The entries into the record buffer (texts of the catalogue's subfields).
void putEntries(const std::vector<DocEntry>& d);
class SaveGroup;
class JOXzapis;
// What PISZent did: written; not written (a write failed); or nothing
// written because the entries lack a copy the loans file holds.
enum class EntriesSave { kWritten, kNotWritten, kHeld };
// Writes document n of slot 0 with the entries after in place of before
// (the record buffer's, its stored version), within the caller's save
// group, under the database's lock of the caller's guard (taken before the
// save group): its keys out, the entries in, today as its date of change,
// written, its keys in again.  kHeld, nothing written: after lacks a copy
// that the loans file holds, lent or reserved, in the stored version read
// again under the lock (the guard's look).  kNotWritten: the entries
// before and their keys are put back.  Either way the record buffer holds
// the entries before, the save group is ended and the caller says why (for
// kHeld the message JOXodmowa names, as for the deletion of a lent copy).
EntriesSave PISZent(int32_t n, const std::vector<DocEntry>& after, const std::vector<DocEntry>& before,
                    SaveGroup& save, JOXzapis& guard);
