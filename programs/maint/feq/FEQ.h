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
#include <vector>

#include "programs/qelshell/SHELL.h"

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

// Appends the marker Rzna (a blank and its two characters) to a value.
void WPIzna(std::string& text);
// Marks an identifier value: 1 the marker appended, 0 it carries this
// marker already, -1 it carries another (its two characters in present).
int DOPzna(std::string& text, std::string& present);
// Appends the marker to the first entry of element extra (-1 none) in the
// field occurrence of entry i, unless it ends with the marker already;
// true when it did.
bool DOPzna1(std::vector<DocEntry>& d, size_t i, int extra);
// Takes the marker off an identifier value; true when it had one.
bool USU1(std::string& text);
// Takes the marker off a value of the extra subfield, never its first
// character; true when it had one.
bool USU2(std::string& text);
// The condition of the conditional marking on the condition subfield:
// letter I present, B absent, T its value begins with text, R it does
// not (upper-cased; with sameCase the case must agree too).
bool DOPwar2(int letter, bool present, const std::string& value, const std::string& text, bool sameCase);
// Writes document n with the entries after in place of before, under the
// database lock with its keys, today as its date: 1 written; -2 refused
// (template 13: no room, read-only, a copy the loans file holds); -3 a
// write failed since said (the run's failed writes then) ends the run.
int MODdok(int32_t n, const std::vector<DocEntry>& after, const std::vector<DocEntry>& before, int said);
