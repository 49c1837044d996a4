// QEL's entry: the program itself is QELmain.
#include "programs/qel/QEL.h"

int main(int argc, char** argv) { return QELmain(argc, argv); }
