// The export driver of DAQ (main-menu F4): the export kind, the mask, the
// kind's preparation, then output file after output file, each taking one
// selection after another (by number, a number range or the marked list,
// a document with hierarchy links optionally walked with its
// subordinates), every selected document read, laid out under the export
// mask and packed back, and handed to the kind's writer, with counters.
//
// Kinds (RDwy, kept for the run; the menu opens on the last one):
//   3 A TUVO, 4 I ISO 2709, 5 S ISIS, 6 U ISO with the leader, 7 D ISO in
//   fixed blocks, 8 R relational, 9 M MARC text, 10 H HTML, 11 T text.
// Kinds 4 to 7 are written by WYP4.h in binary; the others in text mode
// (every "\n" as CR LF): 3 by WYP3.h, 8 by WYP8.h, 9 by the core's MARC
// text export (retrieval/WEWY2.h), 10 by HTML.h, 11 by TEXT.h.
//
// Failures: a document not read is reported (by number and list) and
// skipped; a document too long for the record's digit fields or for the
// edit buffer is reported (message 665) and counted as not written; a
// writer that reported its own failure (67) is skipped silently; a write
// that fails stops the export with message 60, the file ending with the
// last whole document.
#pragma once

#include <string>

// The export operation.  0.
int EKSwyp();
// Kind menu, mask, title, preparation: 0 go on, -1 abandoned.
int EKSwyp0();
// The kind menu: 0 with RDwy set, -1 on F10.
int WPRjakE();
// Draws the kind menu: its title, the nine kinds with their letters (none
// highlighted) and the notes beside ISIS and HTML.
void WPRjakE1();
// Highlights the line of the current kind (RDwy), the line of kind
// `previous` back in normal video (any other number: none).
void WPRjakE2(int previous);
// Kind 7 with the empty first block asked for (REKdlu4 bits 0 and 1): when
// the output file is empty (at its end), one block of the fill byte.  0, or
// kIsoWriteFailed (the file cut back).
int WYPzb1a();
// Kind 9: blanks that pad the last line to the text export's width
// (EKSdlw - NrKol, none at or past it), appended to out.
void WYP1nlI(std::string& out);
// One output file: -1 when none was given (or the export stopped), else 0.
int WYPzb1();
// One selection: -1 when the selection menu was left with F10, else 0.
int WYPzb2();
// The selection menu: 1 by number, 3 a range, 4 the marked list, -1 F10.
int WYPjak();
// The next document: 0 write it, -2 skip it, -1 the selection ended.
int WYPzbin();
// Writes the current document: 0, or -2 (not written).
int WYPzbou();
