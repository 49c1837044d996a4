// The criteria table and the document test.
#include "retrieval/CZYKRY.h"

int wsklub = 0;
__attribute__((weak)) uint8_t KRYT[kKrytHead + kKrytRows * kKrytRowSize];
