// The authority database the current index relates to: none (-1).
// The default for a program that gives it no body (CMakeLists.txt here).

int OPRBsynT() { return -1; }
