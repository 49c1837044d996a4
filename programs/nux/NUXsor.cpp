#include "programs/nux/NUXstnd.h"

int NUXsor() { return 0; }
