// The search engine.
#include "retrieval/SZU.h"

int szulic = 0;
int czylicS = 0;
int czylicI = 0;
__attribute__((weak)) int32_t ktory = 0;
__attribute__((weak)) int32_t zilu = 0;
__attribute__((weak)) uint8_t OPIpod[1 + 20 * 3];
__attribute__((weak)) int EKRpoc = 0;
// Until the document display keys are linked: the editor's search keeps
// its text here.
__attribute__((weak)) uint8_t ROBszu[3 + kSzuText];
