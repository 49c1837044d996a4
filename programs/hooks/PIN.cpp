// The index chooser and browser: nothing browsed.
// The default for a program that gives it no body (CMakeLists.txt here).

int PIN() { return 0; }
