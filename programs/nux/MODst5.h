// The element-by-element settings of the mask in OPInaz: which fields and
// subfields are shown, extra lines before chosen elements and exceptions
// to the name rules (the exceptions menu).  In memory; the masks menu
// writes the mask.
#pragma once

// One question about element e (its field `field`) on the flag bit:
// returns '+', '-', '#', '=', '\n' (Enter), 'G' (Home), 'D' (F10), '?'
// (F5) or '>' (F4).
int MODczyZ(int field, int element, int bit);
// F6: asks for each field whether the mask shows it.  0.
int MODst5a();
// The screen of F6: the mask screens' header, the question about a field
// and the key bar titled " USTAWIENIE ZESTAWU PÓL ".  0.
int MODst5a1();
// F7: asks for each subfield whether the mask shows it.  0.
int MODst5b();
// The exceptions menu (Shift+F2).  0.
int MODst9();
// Draws the exceptions menu: the F5, F6 and F8 lines by the flag word.  0.
int MODst9a();
// Reads one key of the exceptions menu and runs its operation: -1 on F10,
// else 0.
int MODst9b();
// Extra lines (exceptions 0) or name exceptions (1) for fields or
// subfields.  0.
int MODwyj(int exceptions, int subfields);
// The question and key bar of an element dialog: kind 0 which elements
// are shown, 1 extra lines, 2 name exceptions (the question by whether
// names of the kind are written); fields (subfields 0) or subfields (1).
// The output goes on at row 8.  0.
int MODwypM(int kind, int subfields);
// F4 (exceptions 0) or F7 (1) of the exceptions menu: the extra line
// (0x01) or the name exception (0x04) of every element cleared, message
// 1025 or 1240.  0.
int MODwy0(int exceptions);
