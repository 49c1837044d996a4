// GOZ's entry: the program itself is GOZmain.
#include "programs/maint/goz/GOZ.h"

int main(int argc, char** argv) { return GOZmain(argc, argv); }
