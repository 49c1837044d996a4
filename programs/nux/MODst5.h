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
// F7: asks for each subfield whether the mask shows it.  0.
int MODst5b();
// The exceptions menu (Shift+F2).  0.
int MODst9();
// Extra lines (exceptions 0) or name exceptions (1) for fields or
// subfields.  0.
int MODwyj(int exceptions, int subfields);
