// The pair of databases opened in process as the desk opens them: the
// books "kat" as database 0 and the readers "czyt" as database 1, each with
// the loans file "kat.jox" and its description for loan views, over the
// desk's work buffers.
#pragma once

namespace loanstest {

// The work buffers (taken once per run: the program keeps them to its
// end), the menus cleared and no open receipt file.
void prepareDesk();

// Opens database d under name as the desk does: 0, or -1 when it failed.
int openPairDb(int d, const char* name);

// Gives back the blocks the work buffers took from the allocation (those
// outside the static area) at the end of a suite.
void freeDeskBuffers();

}  // namespace loanstest
