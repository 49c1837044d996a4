// The document loop: the documents the selection mode chooses (0 in
// number order, 1 by an index, 2 by the marked list, 3 by a number file),
// skipping the first "from" asks for, stopping after "count", each printed
// once or several times.  A document that is missing or cannot be read is
// skipped with a message and counted in the run log; it is never printed
// from what the record buffer held before.
#pragma once

#include <cstdint>
#include <cstdio>

// Selection mode 0-3.
extern int DMsposob;
// Documents passed (printed or skipped by "from"), the skip count, the
// count limit.
extern int32_t Dlidok;
extern int32_t Doddok;
extern int32_t Dliczd;
// Set by "Ostop": the run stops after this document.
extern bool Dstop;
// Set by "Ondok": the next document to print (0 none; modes 0 and 2).
extern int32_t Dnnrdok;
// The copies question is on.
extern bool DMpytKop;
// Mode 1: the chosen index's symbol; mode 2: the next list entry; mode 3:
// the number file.
extern char DMindSym[3];
extern int32_t Dilist;
extern std::FILE* DMnrPlik;
// The message of a number file that cannot be used.
extern const char* const kNrPlikBlad;
// Documents skipped because they are missing or unreadable.
extern int32_t DMpomin;

// Reads the number file through once and puts it back to its start: 0, or
// -1 when it holds a number outside the document numbers (the file is then
// refused) or cannot be read.
int DMnrSprawdz();

// The loop; 0.
int DMWYP();
