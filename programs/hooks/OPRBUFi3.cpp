// The index browser's menu of special operations: none.
// The default for a program that gives it no body (CMakeLists.txt here).

int OPRBUFi3() { return 0; }
