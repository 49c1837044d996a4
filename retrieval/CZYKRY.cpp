// The criteria table and the document test.
#include "retrieval/CZYKRY.h"

int wsklub = 0;
