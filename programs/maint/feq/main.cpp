// FEQ's entry: the program itself is FEQmain.
#include "programs/maint/feq/FEQ.h"

int main(int argc, char** argv) { return FEQmain(argc, argv); }
