// NUXW's entry: the program itself is NUXWmain.
#include "programs/maint/nuxw/NUXW.h"

int main(int argc, char** argv) { return NUXWmain(argc, argv); }
