// The hooks of the core library that the print-out program defines itself.
// It has no main menu, editor or index browser: an index browse ends as F10
// would end it, nothing is entered, deleted or listed through the document
// actions, the import driver gets no input and no batch; the other hooks
// are the defaults (qelhooks).
int OPRBUFi() { return 68; }
int OPRBUFi3() { return 68; }
int SKR() { return -1; }
int LISdsp3() { return -1; }
int WPRjedc() { return -1; }
int WPRbjak() { return -1; }
