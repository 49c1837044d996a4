// Export writer and import driver.
#include "retrieval/WEWY2.h"

int32_t yyy = 0;
char SEPwe[4] = {'0', '0', '1', 0};
int EKSdlw = 80;
