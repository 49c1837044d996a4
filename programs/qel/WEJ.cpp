// Stand-ins, weak until the import is built here: no input.
#include "programs/qel/WEJ.h"

__attribute__((weak)) int WPZ() { return 0; }
__attribute__((weak)) int WPRjedc() { return -1; }
__attribute__((weak)) int WPRbjak() { return -1; }
