// The search engine.
#include "retrieval/SZU.h"

int szulic = 0;
int czylicS = 0;
int czylicI = 0;
