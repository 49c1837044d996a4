// The index browser's synonym and reference look-up: none.
// The default for a program that gives it no body (CMakeLists.txt here).

int OPRBsynX2(int, int, int) { return 0; }
