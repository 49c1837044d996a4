// A found document with its action menu: modify, delete, enter subordinate
// documents, switch masks, the views of its superior and of its
// subordinates, marking into the DocumentList, printing, and the step to
// the next or previous hit.
#pragma once

#include <cstdint>

// Shows the current document's action menu and turns the key that ended it
// into a browse step: direction *d (+1 next, -1 previous, 0 the same
// again) and *k further hits to skip.  The key.
int WYPdok(int* d, int* k);
// The action menu on the current document; *entered gets the number of
// subordinate documents entered with F2.  The key that ended it (68 when a
// sub-screen asked to end, wskmen2).
int WYPdok1(int* entered);

// Hooks, defined by each program: modify the current document (result not
// used); delete it (0 deleted, -1 refused); enter new documents, as
// subordinates of `parent` when it is not 0 (the number entered); append
// the current document to the list-view buffer (0, or -1 when full).
int MOD();
int SKR();
int WPR(int32_t parent);
int LISdsp3();
