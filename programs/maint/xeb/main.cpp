// XEB's entry: the program itself is XEBmain.
#include "programs/maint/xeb/XEB.h"

int main(int argc, char** argv) { return XEBmain(argc, argv); }
