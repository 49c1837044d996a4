// The display settings of the mask in OPInaz (the mask modification
// menu): the name display rules and the characters ~ and | (the mask's
// flag word), and the display order numbers of its fields and subfields.
// Everything is changed in memory; the masks menu writes the mask.
#pragma once

// A question whose bit of the flag word means "no" (T clears it, N sets
// it, Enter keeps it), and one whose bit means "yes": 1 when the bit
// changed, else 0.
int MODstCZY(unsigned bit);
// The question whose bit means "yes": T sets it, N clears it, Enter keeps it;
// 1 when the bit changed.
int MODstCZX(unsigned bit);
// The state and keys of a yes/no question: "(tak)" when yes, else
// "(nie)", the keys with Enter's answer; reads T, N or Enter: 'T', 'N' or
// the Enter key.
int MODstCZZ(bool yes);
// The name display rules (F2).  0.
int MODst4();
// Field names: 1 when the first answer changed its bit.
int MODst4a();
// Subfield names: the number of changed bits among its first two
// questions.
int MODst4b();
// Indentation.  0.
int MODst4c();
// The characters ~ and | (F3).  0.
int MODst8();
// The field order (F8).  0.
int MODst6a();
// The fields by ascending order number (equal ones in structure order)
// from row 4, in columns of MODst6a3() + 8, pages of 14 rows (Home from
// the start, Enter on, F10 stops).  0.
int MODst6a1();
// The width of a field name in that list: 3 when the longest field name
// has at most 3 characters, 4 for 4, 8 for 5 to 8, else 12.
int MODst6a3();
// The subfields of field field by ascending order number, after "Pole: "
// and its name: "$$$: ", the name and three blanks each.  0.
int MODst6b1(int field);
// The subfield order (F9).  With flag 1 it returns after one field's
// dialog with the field's position, or -1 on Enter; with 0 it asks field
// after field and returns 0.
int MODst6b(int flag);
// One change of the order: field -1 for fields, else the field whose
// subfields are ordered.  0 a change was made (or refused), -1 Enter.
int MODst6x1(int field);
// Asks the order number for element e ("999" moves it and the later ones
// of its set by 5).  0.
int MODst6xy(int e, int field);
// The bar of the order dialogs.  0.
int MODst6me(int subfields);
