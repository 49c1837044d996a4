// Output character conversion of element text, typed text and copied files
// for the target of the print file: mode 0 plain printers (Polish letters
// as Latin ones), 1 printers with the code page's letters, 2 TeX, 3 none,
// 4 "%" escaped as "~R", 5 "{" and "}" escaped with a backslash.  In modes
// 0 and 1 a "~" in element text begins a sequence (Greek letters, accents,
// printer effects) that takes the bytes after it; in mode 2 a "~" passes
// itself and the byte after it unchanged.  The byte 0xAE switches
// conversion off (mode 3) until 0xAF.
#pragma once

// Conversion mode 0-5 (from the parameters, changed by "Odek") and the
// mode kept while a 0xAE ... 0xAF stretch switches conversion off.
extern int DTdEk;
extern int MDTdEk;
// The replacement string of the last conversion (result 1), NUL-ended.
extern char DBstr[16];

// Converts DBch (element text: while td1 >= 0 the bytes at BUFOR1 + td1
// may be taken too, td1 moving past them).  0 output the byte, 1 output
// DBstr instead, -1 nothing.
int DMdeko();
// The number of bytes at the start of text (at most n, up to the element
// end byte) that the current mode passes unchanged and without a change of
// state, none of them "mlf" or "mcr": they may be output as they are.
int DMdekoBez(const unsigned char* text, int n);
// Converts a text as DMdeko does, byte by byte, to the output path (typed
// text and copied files, where "~" takes no following bytes); the runs that
// pass unconverted go out whole.
void DMdekoT(const unsigned char* text, int n);
// The Polish letters of IBM Latin 2 become those of Mazovia, in place.
void DLMxxxx(char* text);
