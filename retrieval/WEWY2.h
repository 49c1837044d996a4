// Export writer and import driver.
#pragma once

#include <cstdint>

// Write position in the edit buffer while input is laid out.
extern int32_t yyy;
// Document separator of a STANDARD export (three characters).
extern char SEPwe[4];
// Line width of text exports.
extern int EKSdlw;
// 1 while an import or a batch operation writes documents: it shows its own
// progress, so the document and key writers show no status line.
extern int WskSygnMod;
// Characters written on the current line of the export output (FDwy).
extern int NrKol;
// The import kind: index into "PSWDFT" (P full, S short, W replace or
// append, D append fields or document, F replace, T append fields); set by
// the import options dialog.
extern int RDimp;

// In log mode (BLwe 2) writes the session-log line naming the import: its
// kind and the source, the other database (fromDatabase 1, its name in the
// name buffer) or the file in ROBtmp.  0.
int WEJlog(int fromDatabase);
