// The work buffers: the record buffer, the edit buffer of 80-column lines,
// and the current document's number.
#pragma once

#include <cstdint>

// The edit buffer (820 lines of 80 characters; the first DLBUF bytes used).
extern unsigned char BUFOR[65600];
// The record buffer: element texts of the current document, stored form.
extern unsigned char* BUFOR1;
// Capacity of the record buffer and of the used part of the edit buffer.
extern int DLBUF;
// The current document of slot 0.
extern int nrdok;
// The cursor of the edit buffer, a position line*80 + column.
extern int BUFxy;
// Bytes of element texts in the record buffer (after a write: the record).
extern int BUFmy1;
// The last line at which the 20-row document window may start.
extern int MAXpe;
// One step of the allocation of the work buffers; step 0: the record
// buffer (65520 bytes, or the second half of the edit buffer, 32760 bytes,
// when memory is refused), DLBUF, BUFWY and MAXpe.  Returns 0.
int DAJAREB(int step, int withList);
