// The index browser's index name: none shown.
// The default for a program that gives it no body (CMakeLists.txt here).

int WYPnind() { return 0; }
