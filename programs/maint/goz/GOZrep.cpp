// Repair of one block file of a database (see GOZ.h).
#include "programs/maint/goz/GOZ.h"

int GOZ(const char*, int) { return 0; }
int GOZbt(const char*) { return 0; }
