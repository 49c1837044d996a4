#include "programs/nux/NUXstnd.h"

int NUXmac() { return 0; }
