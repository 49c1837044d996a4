// Ordering and de-duplication of the occurrences inside a packed document.
#pragma once

// Puts the repeated occurrences of the elements that the structure marks as
// kept sorted (list 0) in order in the document of the record buffer
// (mode 1 sorts, 2 also drops repeated values).  0 when the document
// changed, -1 when it was left as it was.
int LISprzW3(int list, int mode);
