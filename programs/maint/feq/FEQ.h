// FEQ, the stocktaking program: two-character stocktaking markers appended
// to the copy identifiers of a catalogue database (the loans identifier,
// structure flag 0x04), from the loans file, the keyboard or a file, where
// missing, under a condition, and removed again.
//
// The life of one run:
//   start-up (record buffers and the document list, feqv.hlp, the input
//   history, feq.log opened: 16 when it cannot be)
//   -> per database chosen (the list's menu, or a name asked): slot 0
//      opened with read opens (each changed document written under its
//      lock with its keys as one save group: access c), the identifier and
//      its index found, the loans file opened when there is one, the main
//      menu until F10
//   -> end (help closed, input history saved, feq.log closed).
// Ctrl+C ends the run where it next reads a key: between documents, never
// within a write.
//
// Modules:
//   FEQ.cpp     start-up, the database cycle, the menu, the search by
//               number, the log and its templates
//   FEQzna.cpp  the marker operations
//   hooks.cpp   the title hook and the authority look-up hooks
#pragma once

#include <cstdint>
#include <string>

// [0] the identifier subfield, [1] its index's item in the ordered list,
// [2] the identifier's field, [3] the current field occurrence's entry.
extern int nrjoxx[4];
// The marker as appended: a blank, the two characters, NUL.
extern char Rzna[4];
// 1: the marker operations' error lines are shown on screen too.
extern int WskSyg;

// The program: start-up, the database cycles, the end; the exit code.
int FEQmain(int argc, char** argv);

// A log line from template code: "$" the document number (10 wide), "#"
// the current identifier, "@" the marker, "?" n bytes of data.  -1.
int WYKblad(int code, const char* data = "", int n = 0);
// The current identifier text for "#".
extern std::string FEQident;

// The marker operations: from the loans file (0), the keyboard (1) or a
// file (2); removal; where missing; under a condition.
int ZNACZ(int source);
int USU();
int DOPbra();
int DOPwar();
