// The hook functions the core library calls, as a program without any use
// for them defines them.  Test programs and test executables link this set
// (target qeltesthooks); a test that needs a hook to do something defines
// its own set instead.
int USTLDR() { return 0; }
int MENUpro() { return 0; }
int OPRBsynT() { return -1; }
// Weak, so that a test of the preview window can define its own.
__attribute__((weak)) int OPRBUFi1a(int) { return 0; }
int CzytISO() { return 0; }
int ISOczytN() { return 0; }
int SprDupl(int) { return 0; }
int INDram() { return 0; }
int OPRBUFi() { return 68; }
int PIN() { return 0; }
int WYPnind() { return 0; }
int OPRBsynX2(int, int, int) { return 0; }
int XOPRkey4() { return 0; }
// The import driver's hooks: no input, no batch.  Weak, so that an import
// test can give its own documents.
__attribute__((weak)) int WPRjedc() { return -1; }
__attribute__((weak)) int WPRbjak() { return -1; }
