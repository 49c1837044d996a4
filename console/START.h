// The start-up the programs share, and its end work.
//
// STARTprog runs the steps every program takes before its first database,
// in this order:
//   1. the stop handlers (STOPinst): a hang-up, a stop signal or the end of
//      a key script ends the run at its next key read, files closed;
//   2. the argument count and the program's own path, and, for a program
//      that takes them, the database-list file and the option block
//      (argvM, argvD; null otherwise);
//   3. the work areas (DAJAREA), the screen attributes and code pages
//      (EKRust), the program word (NAZprog) and its identification string
//      (NazwaP); the screen cleared, the cursor hidden;
//   4. without the required list file, the call shown, exit code 0; with a
//      single argument "?", "/?" or "-?", the substituted keys (TestKod)
//      and exit code 0;
//   5. the system help file opened (HLPotw); when it cannot be, the
//      program's exit code for it;
//   6. Ctrl+C ignored, the line editor's input history loaded from qel.ini
//      (IniBuf) where the program keeps one, and STARTkon given to STOPend
//      as the end work a stop from outside runs.
// Each program then sets its own state and runs its main loop; at its
// normal end it calls STARTkon itself.
#pragma once

// What tells one program's start-up from another's.
struct ProgramStart {
  const char* word;   // the program word for NAZprog ("QEL")
  const char* ident;  // the identification string NazwaP: code character
                      // and word ("0QEL")
  int area;           // DAJAREA's options: 1 the record buffers, 3 with the
                      // document list as well
  const char* help;   // the system help file (".\\qelv.hlp")
  int noHelp;         // the exit code when the help file cannot be opened
  bool list;          // arguments 1 and 2 are the database-list file and
                      // the option block
  bool keys;          // a lone "?", "/?" or "-?" shows the substituted keys
  bool history;       // the input history is loaded from qel.ini and saved
                      // back by STARTkon
  const char* call;   // when set, the list file is required: without it
                      // this call (Mazovia) is shown, exit code 0
  void (*own)();      // the program's own end work after the shared one
                      // (STARTkon), or null
};

// The result of STARTprog when the program goes on.
constexpr int kStartGoOn = -1;

// The shared start-up (above) for argc and argv as the program takes them.
// kStartGoOn, or the exit code with which the program ends at once.
int STARTprog(const ProgramStart& program, int argc, char** argv);

// Whether a word of the command line is an option of a program whose
// options begin with "/" (GOZ /N, HUV /N, RIXV /S): it begins with "/" and
// is not a path.  "/" and one letter (or "?") alone is always an option,
// whatever the disk holds (a database named so at the root of the disk is
// given with its folder: //p, /./p).  A longer word that names an existing
// file or folder is a path,
// and so is one that holds a second "/" (/srv/bazy/katalog): so a database
// or a list named by its absolute path is never taken for an option, in any
// place among the options.  The one exception is an option whose argument
// is free text, whose letter (either case) is in wholeArg (RIXV's /Z: a
// prompt, a variable and a file name, "/" in any of them, as in
// "/ZData^(dd/mm/rr)#DATA#wyniki/ustaw#"): such a word is that option, kept
// whole, unless it names an existing file or folder.
bool STARTopcja(const char* word, const char* wholeArg = "");

// The end work of a normal end, which a stop from outside runs too: the
// help file closed (opened where it lies, never copied, so no copy is left
// to remove), the input history saved where it was loaded, then the
// program's own end work.
void STARTkon();

// What the maintenance programs take after a database is chosen, whatever
// the list entry says: every index and every mask offered, no conditional
// mask; with write set, write access as well.
void STARTall(bool write);

// The database-choice loop of the programs that work on one database at a
// time, after STARTprog: each round the input macros are reset and choose
// picks the database (-1 ends the run, 0 a database chosen, another value
// none this round); step then does the program's work with that result,
// and the help file's topic index is closed.  In one-database mode the run
// ends after its database unless the list has an access word.  The normal
// end follows: STARTkon, the screen cleared, the cursor at its foot.  The
// program's exit code: 0, or 5 when a write failed in the run (BLAwewyKod).
int STARTloop(int (*choose)(), void (*step)(int chosen));
