// KALO's entry: the program itself is KALOmain.
#include "programs/maint/kalo/KALO.h"

int main(int argc, char** argv) { return KALOmain(argc, argv); }
