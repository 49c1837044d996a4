// Questions and the criteria editor.
#include "retrieval/USTKRY.h"

__attribute__((weak)) uint8_t OPIpyt[116];
