// Stand-in, weak until the occurrence ordering is built here: the document
// is left as it is.
#include "batch/GRUMOD4.h"

__attribute__((weak)) int LISprzW3(int /*list*/, int /*mode*/) { return -1; }
