// The search engine.
#include "retrieval/SZU.h"

// Stand-ins, weak until the search engine is built here: the state other
// modules read, at its values before any search.
__attribute__((weak)) int szulic = 0;
__attribute__((weak)) int czylicS = 0;
__attribute__((weak)) int czylicI = 0;
__attribute__((weak)) int KIERsz = 1;
__attribute__((weak)) int32_t ktory = 0;
__attribute__((weak)) int32_t zilu = 0;
__attribute__((weak)) uint8_t OPIpod[1 + 20 * 3];
__attribute__((weak)) int EKRpoc = 0;
