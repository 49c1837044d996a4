// The operations on the entries of a browsed index: none.
// The default for a program that gives it no body (CMakeLists.txt here).

int OPRBUFi() { return 0; }
