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
// The printed comparison: its output primitives write nothing.  0.
int PORmas4(int mask, int options);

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
