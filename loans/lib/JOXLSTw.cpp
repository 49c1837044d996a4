// Stand-ins for the list entry's option settings that the selection
// conditions read, until the list entry's module (JOXLST) defines them.
#include "loans/lib/JAKwyb.h"

namespace loans {

[[gnu::weak]] int OGRwsk = 0;
[[gnu::weak]] int WARmonC1 = 0;
[[gnu::weak]] int WARmonC2 = 0;
[[gnu::weak]] int NIEdru3 = 0;

}  // namespace loans
