// HUV's entry: the program itself is HUVmain.
#include "programs/maint/huv/HUV.h"

int main(int argc, char** argv) { return HUVmain(argc, argv); }
