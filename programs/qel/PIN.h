// QEL's index browsing: the helpers that the browse, the index operations
// and the marking by values share.
#pragma once

// The highlighted entry (the saved key of IND0) as a criterion row of the
// current index (range 1: a range bound).  0.
int KLUsz(int range);
