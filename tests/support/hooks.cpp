// The hook functions the core library calls, as a program without any use
// for them defines them.  Test programs and test executables link this set
// (target qeltesthooks); a test that needs a hook to do something defines
// its own set instead.
int USTLDR() { return 0; }
int MENUpro() { return 0; }
int OPRBsynT() { return -1; }
// Weak, so that a test of the batch deletion can define its own.
__attribute__((weak)) int SKR() { return -1; }
// Weak, so that a test of the preview window can define its own.
__attribute__((weak)) int OPRBUFi1a(int) { return 0; }
