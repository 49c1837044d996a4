// The import's choice of the documents of a source database: none.
// The default for a program that gives it no body (CMakeLists.txt here).

int WPRbjak() { return 0; }
