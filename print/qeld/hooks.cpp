// The hooks of the core library.  The print-out program has no main menu,
// editor or index browser, so each hook returns its constant.
int MENUpro() { return 0; }
int USTLDR() { return 0; }
int OPRBsynT() { return -1; }
int OPRBUFi1a(int) { return 0; }
