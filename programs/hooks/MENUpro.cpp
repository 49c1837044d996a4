// The program's title line: none.
// The default for a program that gives it no body (CMakeLists.txt here).

int MENUpro() { return 0; }
