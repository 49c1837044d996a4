// LAX's entry: the program itself is LAXmain.
#include "loans/admin/LAX.h"

int main(int argc, char** argv) { return LAXmain(argc, argv); }
