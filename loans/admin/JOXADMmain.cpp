// JOXADM's entry: the program itself is JOXADMmain.
#include "loans/admin/JOXADM.h"

int main(int argc, char** argv) { return JOXADMmain(argc, argv); }
