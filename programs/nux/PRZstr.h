// The structure viewing menu (F1 of NUX's main menu): the structure on
// screen page by page, its listing to the standard output, the element
// number of a name and the name of a number, the document-structure
// template, the index descriptions, and the sample document appended to
// the session log qel.log.  Nothing here changes the database.
//
// Element numbers are the 0-based positions in the structure, fields and
// subfields counted together.  The listings go to the standard output
// (not the screen) in the program's code page; the printed forms (Shift+F1)
// go through output primitives that write nothing.
//
// The sample document (WpiQelLog) uses only the structure and the mask
// names held in memory: mask 0 as read when the main menu was entered, or
// the mask another viewing operation read last.
#pragma once

#include <cstdint>

// The viewing menu; returns 0.
int PRZstr();
// Draws it.  0.
int PRZstr1();
// Reads one key of it and runs the operation: 0 draw again, -1 F10.
int PRZstr2();

// The structure for one mask after another: kind 69 the screen pages, 80
// the listing to the standard output, 68 the printed form.  0, or -1 when
// the database could not be opened, read or closed.
int STRbaz(int kind);
// The listing to the standard output of the mask in OPInaz (its number
// given); the document file's block length is kept by STRbaz.
int vSTRpri(int mask);
// Lists the index at position of the ordered list: its name and the
// elements that feed it.
int vSTRpri1(int position);
// Lists the field/subfield names linked to the simple index index.
int vSTRpri1a(int index);
// Lists the fields linked to the composite index index with their groups.
int vSTRpri1b(int index);
// Lists field field's subfields in the composite index by their place in
// the key, groups split by commas; the column reached.
int vSTRpri1c(int index, int field, int column);
// Lists the document structure: numbered fields, five subfields a line.
int vSTRpri2();
// The printed form: the listing's content through the output primitives
// (which write nothing, so it prints nothing).  -1 when a primitive
// reports a failure, else 0.
int STRpri(int mask);
// The printed form of the index at position of the ordered list.  0 or -1.
int STRpri1(int position);
// The printed form of the subfields that feed the simple index index.  0
// or -1.
int STRpri1a(int index);
// The printed form of the fields that feed the composite index index.  0
// or -1.
int STRpri1b(int index);
// The printed form of field field's subfields in the composite index: the
// column reached, or -1 when a primitive reports a failure.
int STRpri1c(int index, int field, int column);
// The document structure of the printed form from element from to to
// (not included): before a field a new line, its number among the fields
// and ". ", each name padded to 14, four subfields a line; through the
// output primitives.  -1 when one reports a failure, else 0.
int STRpri2(int from, int to);
// Text to the printer: writes nothing (the structure program prints
// nothing).  0.
int pris(const char* text);
// One character to the printer: writes nothing.
int pricc(char c);
// A number in four digits to the printer: writes nothing.
int prin(int number);
// The document-structure template to the standard output.  0 or -1.
int PriDok();
// Writes the template of the structure in memory: per field a new line,
// the first three characters of its name and three blanks, then its
// subfields (PriDok2), seven a line, continued after six blanks.  0.
int PriDok1();
// Writes one subfield of the template: "  %", the first character of its
// name, the first three of its field's, "/" and its first character
// again (fillers as blanks).  0, or -1 for an element not a subfield.
int PriDok2(int element);
// The element-number lookup: byName 1 the number of a name, 0 the name of
// a number.  0, or -1 when the description cannot be read.
int ZamNaz(int byName);
// The index descriptions, display only.  0 or -1.
int STRind();
// The sample document appended to qel.log: 0, or -1 when the log cannot
// be opened.
int WpiQelLog();
// Appends the names of all subfields (field/subfield, indicators left out)
// to the sample in qel.log.
int WpiQelLog1();
