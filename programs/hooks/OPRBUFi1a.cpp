// The index browser's copy mode: nothing copied.
// The default for a program that gives it no body (CMakeLists.txt here).

int OPRBUFi1a(int) { return 0; }
