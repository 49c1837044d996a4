// The outside sink for queued index keys: none.
// The default for a program that gives it no body (CMakeLists.txt here).

int XOPRkey4() { return 0; }
