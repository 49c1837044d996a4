// The hooks of the core library, as a program without use for them
// defines them.
int USTLDR() { return 0; }
