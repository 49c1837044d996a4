// Stand-ins, weak until index browsing, synonyms and authority references
// are built here: nothing to browse, no authority relation.
#include "console/MENU.h"
#include "document/MODBUF.h"
#include "document/PODGLAD.h"

__attribute__((weak)) int PIN() { return 0; }
__attribute__((weak)) int OPRBUFi() { return 68; }
__attribute__((weak)) int OPRBUFi1a(int /*slot*/) { return 0; }
__attribute__((weak)) int OPRBUFi3() { return 68; }
__attribute__((weak)) int WYPnind() { return 0; }
__attribute__((weak)) int INDram() { return 0; }
__attribute__((weak)) int OPRBsynT() { return -1; }
__attribute__((weak)) int OPRBsynX2(int /*a*/, int /*b*/, int /*c*/) { return 0; }
