// The duplicate check of an edited document: nothing checked.
// The default for a program that gives it no body (CMakeLists.txt here).

int SprDupl(int) { return 0; }
