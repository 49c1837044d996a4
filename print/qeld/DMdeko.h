// Output character conversion of element text, typed text and copied files
// for the target of the print file.  The module is still a stand-in
// (DMdeko.cpp): every byte passes unchanged.
#pragma once

// Conversion mode 0-5 (from the parameters, changed by "Odek") and the
// mode kept while a 0xAE ... 0xAF stretch switches conversion off.
extern int DTdEk;
extern int MDTdEk;
// The replacement string of the last conversion (result 1).
extern char DBstr[16];

// Converts DBch (element text: the next bytes at BUFOR1 + td1 may be
// taken too).  0 output the byte, 1 output DBstr instead, -1 nothing.
int DMdeko();
