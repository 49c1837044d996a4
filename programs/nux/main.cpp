// NUX's entry: the program itself is NUXmain.
#include "programs/nux/NUX.h"

int main(int argc, char** argv) { return NUXmain(argc, argv); }
