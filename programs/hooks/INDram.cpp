// The index browser's frame of special operations: none.
// The default for a program that gives it no body (CMakeLists.txt here).

int INDram() { return 0; }
