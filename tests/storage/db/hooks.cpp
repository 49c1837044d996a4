// The hooks the core library calls, as a program without use for them
// defines them.
int USTLDR() { return 0; }
