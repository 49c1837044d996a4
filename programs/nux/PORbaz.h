// The comparisons of the structure viewing menu: the names another mask
// gives the elements beside those of mask 0 (F2), and a second database
// (the auxiliary one, slot 1, its description file only, read-only) checked
// against the open one (the active one, slot 0): whether documents can be
// copied from it, whether every field and subfield of one has a namesake in
// the other, whether their masks 0 are identical (F9).  Nothing is changed.
//
// Mask 0 of the active database is kept in IOPInaz while the other mask or
// database is read into the ordinary globals; in both the element's flags
// byte is overwritten with its kind (1 subfield, 0 field) from the
// structure of its database.  Names compare by length and characters, a
// filler counting as a blank.
#pragma once

// F2 of the viewing menu.  0.
int PORmas();
// Its key: 0 a comparison ran or an other key, -1 F10.
int PORmas2();
// Asks the mask and compares it (kind 69 on screen, 68 printed; options 1
// only the elements the mask shows, 2 fields only).  0 or -1.
int PORmas3(int kind, int options);
// Shows the mask's structure in pages of whole fields, turned by the keys
// until the user leaves.  0.
int PORekr(int options);
// Draws one page: the elements from to to (not included) that the options
// show, numbered fields with their subfields.  0.
int PORekr1(int from, int to, int options);
// The printed comparison: headed by the path and the mask number, in
// pages of whole fields (PORmas5) each ended by a form feed.  Its output
// primitives write nothing.  0, or -1 when one reports a failure.
int PORmas4(int mask, int options);
// One printed page: the elements from to to (not included) that the
// options show (2: fields only), numbered fields with their subfields four
// items a line, continuation lines after 26 blanks.  0 or -1.
int PORmas5(int from, int to, int options);

// F9 of the viewing menu.  0.
int PORbaz();
// Opens the active description and asks and opens the auxiliary one.  0
// or -1 (message 0600 or 0595 for a wrong name).
int PORbaz1();
// The copy check: whether documents can be copied from the auxiliary
// database (same field and subfield layout).  0.
int ZGObaz1();
// The exchange check: reports, key by key, the fields and subfields of one
// database (direction 0 the active one) that the other lacks by name.  0.
int ZGObaz2(int direction);
// The identity of the masks 0: shows the first difference, or that the
// structures agree.  0, or -1 when a description cannot be read.
int ZGObaz3();
// Asks the mask of each database: 0 or -1 (left without a report).
int ZGOmas();
// Whether element target of the target mask and element source of the
// source mask (by the direction of the exchange check running: 0 the
// active mask is the source) have one name: 0 equal, else 1.
int ZGObaz2a(int target, int source);
// One report of the exchange check: the missing field `element` of the
// source (subfield -1), or the missing subfield `subfield` of the source
// under the target field `element`, at row 19 onward (state: the reports
// before it; 0 writes the heading first) and a key: 1 go on, 0 Esc.
// State -1 writes the verdict that nothing is missing and waits for a
// key.
int ZGObla(int element, int subfield, int direction, int state);
