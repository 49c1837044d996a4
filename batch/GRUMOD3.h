// Batch list modification: document tests, hierarchy links and dates, and
// the special bibliographic actions.  Dialogs answer 0 to go on with the
// run and -1 when they were left; per-document steps 0 when they changed
// the document, else -1.
#pragma once

// Test the documents (code 10): the dialog and the per-document step.
int LIStst0();
int LIStst3();
// Asks from screen row `row` where the reports of a check go (E the
// screen, R the session log, which it opens): 0 chosen, -1 left.
int LISsyg(int row);
// The hierarchy and dates menu (code 11; it replaces RDpro by the chosen
// operation's code), the step of setting a superior document and what
// follows its last document, and the step of the operations 71 to 75.
int LISsys0();
int LISwia3();
int LISwia5();
int LISiba3();
// Special bibliographic actions (code 100): the dialog (0 go on, -1 left),
// the per-document step and what follows the last document.
int LISspeX1();
int LISspeX3();
int LISspeX9();
