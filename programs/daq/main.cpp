// DAQ's entry: the program itself is DAQmain.
#include "programs/daq/DAQ.h"

int main(int argc, char** argv) { return DAQmain(argc, argv); }
