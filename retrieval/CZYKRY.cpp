// The criteria table and the document test.
#include "retrieval/CZYKRY.h"

// Stand-ins, weak until the criteria table and its test are built here: an
// empty table combined by AND.
__attribute__((weak)) int wsklub = 0;
__attribute__((weak)) uint8_t KRYT[kKrytHead + kKrytRows * kKrytRowSize];
