// Stand-in, weak until the export is built here: nothing is written.
#include "programs/qel/WYJ.h"

__attribute__((weak)) int WYJ() { return 0; }
