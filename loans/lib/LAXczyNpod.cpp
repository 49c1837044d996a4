// Stand-in until the search by identifier reads the book for the subfield
// filter: every loan passes.
#include "loans/lib/JOXSTA.h"

namespace loans {

__attribute__((weak)) int LAXczyNpod() { return 0; }

}  // namespace loans
