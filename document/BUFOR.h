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
