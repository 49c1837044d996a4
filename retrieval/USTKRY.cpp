// Questions and the criteria editor.
#include "retrieval/USTKRY.h"

// Stand-in, weak until the criteria editor is built here: no question.
__attribute__((weak)) uint8_t OPIpyt[116];
