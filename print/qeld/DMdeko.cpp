// Stand-in for the output character conversion, a later task's module:
// until it is built every byte passes unchanged.
#include "print/qeld/DMdeko.h"

__attribute__((weak)) int DTdEk = 0;
__attribute__((weak)) int MDTdEk = 2;
__attribute__((weak)) char DBstr[16] = {};

__attribute__((weak)) int DMdeko() { return 0; }
