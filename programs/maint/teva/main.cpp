// TEVA's entry: the program itself is TEVAmain.
#include "programs/maint/teva/TEVA.h"

int main(int argc, char** argv) { return TEVAmain(argc, argv); }
