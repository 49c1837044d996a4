// The import's reader of one document: nothing read.
// The default for a program that gives it no body (CMakeLists.txt here).

int WPRjedc() { return 0; }
