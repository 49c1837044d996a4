// RIXV's entry: the program itself is RIXVmain.
#include "programs/maint/rixv/MENU.h"

int main(int argc, char** argv) { return RIXVmain(argc, argv); }
