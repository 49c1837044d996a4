// The hooks of the core library that these tests reach, as a program
// without any use for them defines them.
int USTLDR() { return 0; }
