// JOX's entry: the program itself is JOXmain.
#include "loans/jox/JOX.h"

int main(int argc, char** argv) { return JOXmain(argc, argv); }
