// Stand-in, weak until the duplicate check is built here: nothing checked.
#include "document/MODBUF.h"

__attribute__((weak)) int SprDupl(int /*report*/) { return 0; }
