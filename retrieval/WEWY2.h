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
// The top document of a hierarchy walk (the walk stays below it).
extern int32_t NrNaj;
// The next document of the hierarchy walk from nrdok, depth-first with
// subordinates in ascending number, into nrdok: 0; -1 at the end of the
// walk; -2 after a read error (message 430, the walk ends).
int WYPzbh();
